// Class registrations of the generic containers the library itself uses.

#include "platform/objects/GenericsRtti.h"

#include <cstdint>
#include <string>

namespace nephora::generics {
namespace {

// These constants sit at namespace scope, so each container class is registered while this file is
// statically initialised. Their values are not used afterwards.
[[maybe_unused]] const TClass* const StringListClass = RegisterGenericClass<TList<std::string>>();
[[maybe_unused]] const TClass* const IntegerListClass = RegisterGenericClass<TList<std::int32_t>>();
[[maybe_unused]] const TClass* const DoubleListClass = RegisterGenericClass<TList<double>>();
// TObject needs no prior registration, because CheckElementRegistered exempts it. This call also
// registers the parent TList<System.TObject>.
[[maybe_unused]] const TClass* const ObjectListClass = RegisterGenericClass<TObjectList<TObject>>();
[[maybe_unused]] const TClass* const ObjectDictionaryClass =
    RegisterGenericClass<TObjectDictionary<std::string, TObject>>();

}  // namespace
}  // namespace nephora::generics
