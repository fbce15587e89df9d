/*
 * Out-of-line helpers of the generic containers. They build the dotted element names that
 * GenericClassName strings are made of. They also refuse a container whose element class is not
 * registered yet, and raise the dictionaries' key errors.
 */
#include "platform/objects/Generics.h"

#include "platform/objects/GenericsRtti.h"
#include "platform/objects/TypInfo.h"

namespace nephora::generics::internal {

std::string ObjectTypeName(const std::type_info& Type) {
  const TClass* cls = ClassOfType(Type);
  // A class with no parent (TObject itself) and a type with no registered class both read as
  // System.TObject.
  if (cls == nullptr || cls->ClassParent() == nullptr) return "System.TObject";
  return cls->QualifiedClassName();
}

std::string IntegerTypeName(std::size_t Size, bool Signed) {
  static const char* const names[2][4] = {{"Byte", "Word", "Cardinal", "UInt64"},
                                          {"ShortInt", "SmallInt", "Integer", "Int64"}};
  // Any size other than 1, 2 or 4 falls into the 64-bit column. For example, a signed 4-byte
  // integer gives row 1, column 2: System.Integer.
  const int w = Size == 1 ? 0 : Size == 2 ? 1 : Size == 4 ? 2 : 3;
  return std::string("System.") + names[Signed ? 1 : 0][w];
}

void CheckElementRegistered(const std::type_info& Element, const std::string& Container) {
  // TObject's name does not depend on its registration, which may come later.
  if (Element != typeid(TObject) && ClassOfType(Element) == nullptr)
    throw EInvalidOperation("Register the element class of " + Container + " before the container");
}

void RaiseDuplicateKey() {
  throw EListError("Duplicates not allowed");
}

void RaiseKeyNotFound() {
  throw EListError("Item not found");
}

}  // namespace nephora::generics::internal
