/*
 * Implements the persistence type tests by walking a class's parent chain and comparing each class
 * name, either against fixed name tables or against the generic "TList<...>" and
 * "TDictionary<...>" forms whose argument is looked up in the class registry. CreateObject turns a
 * class name into a new object, checks it against a required base class, and either raises or
 * returns nullptr depending on IgnoreExceptions. The load and save entry points build a reader or
 * writer on a stream and hand it the process-wide IO reference, root object and the static hook
 * forwarders. Those forwarders pass each call on to the process-wide hooks. TCloudPersistenceLinks
 * setters mirror each value into the matching process-wide static, so later saves and loads pick
 * it up.
 */
#include "persistence/CloudPersistence.h"

#include <string>

#include "persistence/CloudJSONReader.h"
#include "persistence/CloudJSONWriter.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {
namespace {

// IsDescendingClass compares these tables exactly against every name in a class's chain, so a
// class matches when it or any ancestor bears one of the listed names.
constexpr std::string_view kComponentNames[] = {"TComponent", "TCloudCustomComponent"};
constexpr std::string_view kCollectionNames[] = {"TCollection"};
constexpr std::string_view kControlNames[] = {"TControl"};
constexpr std::string_view kListNames[] = {"TList"};
constexpr std::string_view kBitmapNames[] = {"TBitmap", "TPicture", "TCloudBitmap"};
constexpr std::string_view kStringsNames[] = {"TStrings"};

// substr clamps to the text's length, so a text shorter than the prefix compares unequal: "TList"
// against "TList<" compares "TList" with "TList<" and gives false.
bool StartsWith(std::string_view AText, std::string_view APrefix) {
  return AText.substr(0, APrefix.size()) == APrefix;
}

// Only the generic forms carrying "<" match here, so the untyped "TList" is left to IsList.
bool IsGenericListName(std::string_view AName) {
  return StartsWith(AName, "TList<") || StartsWith(AName, "TObjectList<");
}

bool IsGenericDictionaryName(std::string_view AName) {
  return StartsWith(AName, "TDictionary<") || StartsWith(AName, "TObjectDictionary<");
}

/// The first registered class a dotted name gives: the whole name, then without its first
/// part, and so on; nullptr when none.
const TClass* FindDottedClass(std::string_view ADotted) {
  // Tries ever shorter suffixes: "Unit.Sub.TItem" tries "Unit.Sub.TItem", then "Sub.TItem", then
  // "TItem", and gives nullptr once the last part is not registered either.
  for (std::size_t start = 0;;) {
    if (const TClass* c = GetClass(ADotted.substr(start))) return c;
    const std::size_t dot = ADotted.find('.', start);
    if (dot == std::string_view::npos) return nullptr;
    start = dot + 1;
  }
}

/// The class a generic class's arguments name (after the first "," for a dictionary);
/// nullptr when they name no registered class.
const TClass* GenericArgumentClass(std::string_view AName, bool ADictionary) {
  // The first '<' and the first '>' bound the arguments, e.g.
  // "TObjectDictionary<String,Unit.TItem>" gives "String,Unit.TItem"; for a dictionary only the
  // text after the first comma, "Unit.TItem", is looked up.
  const std::size_t open = AName.find('<');
  const std::size_t close = AName.find('>');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return nullptr;
  std::string_view args = AName.substr(open + 1, close - open - 1);
  if (ADictionary) {
    const std::size_t comma = args.find(',');
    if (comma == std::string_view::npos) return nullptr;
    args = args.substr(comma + 1);
  }
  return FindDottedClass(args);
}

// Being noreturn lets CreateObject's failure branches fall through to the next check without a
// return after the raise.
[[noreturn]] void RaiseCreateError(const std::string& AMessage) {
  throw ECloudReaderException(AMessage);
}

}  // namespace

// A function-local static is built once, on the first call, and every later call gets the same
// instance.
const TCloudPersistence& TCloudPersistence::Tests() {
  static const TCloudPersistence tests;
  return tests;
}

TTypeKind TCloudPersistence::GetPropInfoType(const TPropInfo* APropInfo) const {
  return APropInfo->Kind();
}

std::string TCloudPersistence::GetPropInfoName(const TPropInfo* APropInfo) const {
  return APropInfo->Name();
}

bool TCloudPersistence::IsWriteOnly(const TPropInfo* APropInfo) const {
  return APropInfo->IsWriteOnly();
}

bool TCloudPersistence::IsReadOnly(const TPropInfo* APropInfo) const {
  return APropInfo->IsReadOnly();
}

bool TCloudPersistence::IsAssignableProperty(const TObject* AObject,
                                             const TPropInfo* APropInfo) const {
  // Write-only and non-class properties are never assignable; a property that currently holds
  // nullptr is.
  if (GetPropInfoType(APropInfo) != tkClass || IsWriteOnly(APropInfo)) return false;
  const TObject* current = GetObjectProp(AObject, APropInfo);
  return current == nullptr || IsComponent(ClassOf(current));
}

bool TCloudPersistence::IsColor(std::string_view APropertyName) const {
  return APropertyName == "TAlphaColor" || APropertyName == "TColor" ||
         APropertyName == "TGraphicsColor";
}

bool TCloudPersistence::IsStrokeKind(std::string_view APropertyName) const {
  return APropertyName == "TCloudGraphicsStrokeKind";
}

bool TCloudPersistence::IsFillKind(std::string_view APropertyName) const {
  return APropertyName == "TCloudGraphicsFillKind";
}

bool TCloudPersistence::IsDate(std::string_view APropertyName) const {
  return APropertyName == "TDate";
}

bool TCloudPersistence::IsDateTime(std::string_view APropertyName) const {
  return APropertyName == "TDateTime";
}

bool TCloudPersistence::IsTime(std::string_view APropertyName) const {
  return APropertyName == "TTime";
}

// A generic list class whose argument names no registered class is skipped, and the search goes on
// with its parent; the TObject fallback is used when the chain runs out.
const TClass* TCloudPersistence::GetGenericListType(const TClass* AClass) const {
  for (const TClass* c = AClass; c != nullptr; c = c->ClassParent())
    if (IsGenericListName(c->ClassName()))
      if (const TClass* item = GenericArgumentClass(c->ClassName(), false)) return item;
  return ClassOf<TObject>();
}

const TClass* TCloudPersistence::GetGenericDictionaryValueType(const TClass* AClass) const {
  for (const TClass* c = AClass; c != nullptr; c = c->ClassParent())
    if (IsGenericDictionaryName(c->ClassName()))
      if (const TClass* item = GenericArgumentClass(c->ClassName(), true)) return item;
  return ClassOf<TObject>();
}

bool TCloudPersistence::IsGenericList(const TClass* AClass, std::string_view AType) const {
  for (const TClass* c = AClass; c != nullptr; c = c->ClassParent()) {
    if (!IsGenericListName(c->ClassName())) continue;
    // With no type asked for, the first generic list class in the chain is enough.
    if (AType.empty()) return true;
    if (c->Decl().Elements != nullptr) {
      // What the container registered decides: a list of objects whose class name holds
      // "String" is still a list of objects.
      const TTypeInfo* element = c->ElementType();
      if (element != nullptr && element->Kind != tkClass && SameText(element->Name, AType))
        return true;
    } else if (LowerCase(c->ClassName()).find(LowerCase(AType)) != std::string::npos) {
      // Name fallback for classes without a registered element type: "TList<System.String>" with
      // AType "string" matches because "string" occurs in the lowercased name.
      return true;
    }
  }
  return false;
}

bool TCloudPersistence::IsGenericDictionary(const TClass* AClass) const {
  for (const TClass* c = AClass; c != nullptr; c = c->ClassParent())
    if (IsGenericDictionaryName(c->ClassName())) return true;
  return false;
}

bool TCloudPersistence::IsCollection(const TClass* AClass) const {
  return IsDescendingClass(AClass, kCollectionNames);
}

bool TCloudPersistence::IsComponent(const TClass* AClass) const {
  return IsDescendingClass(AClass, kComponentNames);
}

bool TCloudPersistence::IsControl(const TClass* AClass) const {
  return IsDescendingClass(AClass, kControlNames);
}

bool TCloudPersistence::IsList(const TClass* AClass) const {
  return IsDescendingClass(AClass, kListNames);
}

bool TCloudPersistence::IsDescendingClass(
    const TClass* AClass, std::span<const std::string_view> AClassParentList) const {
  for (const TClass* c = AClass; c != nullptr; c = c->ClassParent())
    for (std::string_view name : AClassParentList)
      if (c->ClassName() == name) return true;
  return false;
}

bool TCloudPersistence::IsBitmap(const TClass* AClass) const {
  return IsDescendingClass(AClass, kBitmapNames);
}

bool TCloudPersistence::IsStrings(const TClass* AClass) const {
  return IsDescendingClass(AClass, kStringsNames);
}

std::unique_ptr<TObject> TCloudPersistence::CreateObject(std::string_view AClassName,
                                                         const TClass* BaseClass) {
  // A std::string copy serves both the registry lookup and the error texts built below.
  const std::string name(AClassName);
  const TClass* cls = GetClass(name);
  // GetClass gives one class per name; when that one misses BaseClass, the registry is scanned and
  // the first class with the same name that descends from BaseClass is used instead.
  if (cls != nullptr && BaseClass != nullptr && !cls->InheritsFrom(BaseClass)) {
    // Classes of several units may share a short name: take one that fits.
    for (const TClass* other : RegisteredClasses())
      if (other->ClassName() == name && other->InheritsFrom(BaseClass)) {
        cls = other;
        break;
      }
  }
  // The base always holds: an object of another class would be used as one of the base.
  if (cls == nullptr) {
    // The checks run in a fixed order (not found, wrong base, not creatable), so the first failing
    // one decides the message; IgnoreExceptions turns each of them into nullptr.
    if (IgnoreExceptions) return nullptr;
    RaiseCreateError("Type \"" + name + "\" not found");
  }
  if (BaseClass != nullptr && !cls->InheritsFrom(BaseClass)) {
    if (IgnoreExceptions) return nullptr;
    RaiseCreateError("Type \"" + name + "\" does not inherit from " + BaseClass->ClassName());
  }
  if (!cls->CanCreate()) {
    if (IgnoreExceptions) return nullptr;
    RaiseCreateError("Type \"" + name + "\" cannot be created");
  }
  // Reached only with a registered class that descends from BaseClass when one is given, and that
  // can be created.
  return cls->Create();
}

void TCloudPersistence::GetEnumValues(TStrings& AValues, const TPropInfo* APropInfo) {
  const TTypeInfo* type = APropInfo->PropType();
  // A set property is examined through its element type; when that is nullptr, nothing is added.
  if (type->Kind == tkSet) type = type->CompType;
  if (type == nullptr || type->Kind != tkEnumeration) return;
  // Names are appended in the type's order; AValues is not cleared first.
  for (const std::string& name : type->EnumNames) AValues.Add(name);
}

std::string TCloudPersistence::GetPropInfoTypeName(const TPropInfo* APropInfo) {
  return APropInfo->TypeName();
}

const TTypeInfo* TCloudPersistence::GetPropInfoDataTypeInfo(const TPropInfo* APropInfo) {
  const TTypeInfo* type = APropInfo->PropType();
  // Boolean properties are of enumeration kind, so their type is returned too.
  return type->Kind == tkEnumeration ? type : nullptr;
}

const TClass* TCloudPersistence::GetPropInfoDataTypeInfoClassType(const TPropInfo* APropInfo) {
  const TTypeInfo* type = APropInfo->PropType();
  return type->Kind == tkClass ? type->ClassType : nullptr;
}

std::string TCloudPersistence::GetEnumName(const TTypeInfo* ATypeInfo, int AValue) {
  // The qualified name reaches the namespace-level function; unqualified, it would resolve to this
  // static member and call itself.
  return nephora::GetEnumName(ATypeInfo, AValue);
}

}  // namespace nephora

namespace nephora {

void TCloudPersistenceLinks::SetIOReference(TObject* Value) {
  FIOReference = Value;
  // The field and the class variable are set together, so saves and loads started through
  // TCloudPersistence use this value.
  TCloudPersistence::FIOReference = Value;
}

void TCloudPersistenceLinks::SetRootObject(TObject* Value) {
  FRootObject = Value;
  TCloudPersistence::FRootObject = Value;
}

void TCloudPersistenceLinks::SetExcludeProperties(const TCloudExcludePropertyListArray& Value) {
  FExcludeProperties = Value;
  TCloudPersistence::FExcludeProperties = Value;
}

void TCloudPersistence::LoadSettingsFromStream(TObject* AObject, TStream& AStream) {
  // Rewinding makes the whole stream be read wherever its position was left.
  AStream.SetPosition(0);
  TCloudReader reader(AStream);
  reader.SetIOReference(FIOReference);
  reader.SetRootObject(FRootObject);
  // The hook handed over is the static forwarder, which reads FOnCustomReadProperty at each call
  // rather than when the reader is built.
  reader.OnCustomReadProperty = &TCloudPersistence::DoCustomReadProperty;
  reader.Read(AObject);
}

void TCloudPersistence::LoadSettingsFromFile(TObject* AObject, const std::string& AFileName) {
  TMemoryStream stream;
  // The whole file is read into memory before parsing begins.
  stream.LoadFromFile(AFileName);
  LoadSettingsFromStream(AObject, stream);
}

void TCloudPersistence::SaveSettingsToStream(TObject* AObject, TStream& AStream) {
  TCloudWriter writer(AStream);
  writer.SetIOReference(FIOReference);
  writer.SetRootObject(FRootObject);
  writer.OnCustomWriteProperty = &TCloudPersistence::DoCustomWriteProperty;
  writer.Write(AObject);
}

void TCloudPersistence::SaveSettingsToFile(TObject* AObject, const std::string& AFileName) {
  TMemoryStream stream;
  // Serializing into memory first means a failure while writing raises before WriteFileAtomic is
  // reached, so the target file is not touched.
  SaveSettingsToStream(AObject, stream);
  WriteFileAtomic(AFileName,
                  std::string_view(stream.Memory(), static_cast<std::size_t>(stream.Size())));
}

void TCloudPersistence::DoCustomReadProperty(TObject* AObject, const std::string& APropertyName,
                                             TTypeKind APropertyKind, TCloudJSONReader& AReader,
                                             bool& ACanRead) {
  // With no hook assigned, ACanRead keeps whatever value the reader passed in.
  if (FOnCustomReadProperty)
    FOnCustomReadProperty(AObject, APropertyName, APropertyKind, AReader, ACanRead);
}

void TCloudPersistence::DoCustomWriteProperty(TObject* AObject, const std::string& APropertyName,
                                              TTypeKind APropertyKind, TCloudJSONWriter& AWriter,
                                              bool& ACanWrite) {
  if (FOnCustomWriteProperty)
    FOnCustomWriteProperty(AObject, APropertyName, APropertyKind, AWriter, ACanWrite);
}

std::string TCloudObjectPersistence::SaveObjectToString(TObject* AObject) {
  TStringStream stream;
  TCloudPersistence::SaveSettingsToStream(AObject, stream);
  // Memory and Size together cover everything the writer put into the stream; Size is cast because
  // the stream reports it as a signed count.
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

void TCloudObjectPersistence::LoadObjectFromString(TObject* AObject, std::string_view AString) {
  // The text is copied into the stream, and LoadSettingsFromStream rewinds it before reading.
  TStringStream stream{std::string(AString)};
  TCloudPersistence::LoadSettingsFromStream(AObject, stream);
}

}  // namespace nephora
