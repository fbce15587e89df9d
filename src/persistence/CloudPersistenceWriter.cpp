/*
 * Turns an object graph into one JSON document through a TCloudJSONWriter that the writer owns.
 * Write enters WriteObject, which picks a form by class tests: typed and untyped generic lists,
 * dictionaries, lists, collections, pictures, string lists, or a reference from the IOReference
 * provider. Anything else falls through to WriteSingleObject. That writes the class-name member
 * and then WriteProperties, which walks each class's sorted property list (cached in FProperties)
 * through WriteProperty and WritePropInfoValue. Class-typed properties recurse back into
 * WriteObject, and the file-local helpers turn colour integers into "#" hex text.
 */
#include "persistence/CloudPersistenceWriter.h"

#include <cfloat>
#include <cstdint>

#include "persistence/CloudJSONWriter.h"
#include "persistence/CloudPersistence.h"
#include "persistence/CloudPersistence_p.h"
#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"
#include "platform/objects/StringList.h"

namespace nephora {
namespace {

// Upper-case hex, high nibble first, using only the low 8 bits, e.g. 0xA5 gives "A5" and 0x1A5
// also gives "A5".
void AppendHexByte(std::string& AText, unsigned AByte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  AText += digits[(AByte >> 4) & 15u];
  AText += digits[AByte & 15u];
}

/// "gcNull" for -1, else "#RRGGBB" of the colour resolved through ColorToRGB.
std::string ColorText(std::int64_t AValue) {
  // -1 is the only value that skips ColorToRGB, and the channels of the resolved colour are
  // written in red, green, blue order.
  if (AValue == -1) return "gcNull";
  const TColor rgb = ColorToRGB(static_cast<TColor>(AValue));
  std::string text = "#";
  AppendHexByte(text, GetRValue(rgb));
  AppendHexByte(text, GetGValue(rgb));
  AppendHexByte(text, GetBValue(rgb));
  return text;
}

/// An alpha colour (0xAARRGGBB) from its own channels: "#RRGGBB" when opaque, else
/// "#AARRGGBB".
std::string AlphaColorText(std::int64_t AValue) {
  const auto c = static_cast<std::uint32_t>(AValue);
  std::string text = "#";
  // The alpha byte appears only when it is not fully opaque: 0xFF336699 gives "#336699", while
  // 0x80336699 gives "#80336699". The cast above keeps the low 32 bits.
  if ((c >> 24) != 0xFFu) AppendHexByte(text, c >> 24);
  AppendHexByte(text, (c >> 16) & 0xFFu);
  AppendHexByte(text, (c >> 8) & 0xFFu);
  AppendHexByte(text, c & 0xFFu);
  return text;
}

}  // namespace

// The JSON writer is built on the caller's stream, and the writer keeps only the owning pointer to
// it.
TCloudWriter::TCloudWriter(TStream& AStream)
    : FWriter(std::make_unique<TCloudJSONWriter>(AStream)) {}

TCloudWriter::~TCloudWriter() = default;

void TCloudWriter::Write(TObject* AObject) {
  WriteObject(AObject);
}

// Produces {"AName":[...]}, with every item in the object form even when it is a list or a
// picture, and each nil item written as null.
void TCloudWriter::WriteArray(std::string_view AName, std::span<TObject* const> AArray) {
  FWriter->WriteBeginObject();
  FWriter->WriteName(AName);
  FWriter->WriteBeginArray();
  for (TObject* item : AArray) WriteSingleObject(item);
  FWriter->WriteEndArray();
  FWriter->WriteEndObject();
}

void TCloudWriter::WriteObject(TObject* AObject) {
  if (AObject == nullptr) {
    FWriter->WriteNull();
    return;
  }
  // The order of tests matters. The String, Integer and Double generic lists are tried before the
  // untyped ("") generic list, and each test also needs its dynamic_cast to succeed, otherwise the
  // next test is tried.
  const TCloudPersistence& tests = TCloudPersistence::Tests();
  const TClass* cls = ClassOf(AObject);
  if (tests.IsGenericList(cls, "String"))
    if (auto* list = dynamic_cast<const generics::TList<std::string>*>(AObject))
      return WriteGenericStringList(*list);
  if (tests.IsGenericList(cls, "Integer"))
    if (auto* list = dynamic_cast<const generics::TList<std::int32_t>*>(AObject))
      return WriteGenericIntegerList(*list);
  if (tests.IsGenericList(cls, "Double"))
    if (auto* list = dynamic_cast<const generics::TList<double>*>(AObject))
      return WriteGenericDoubleList(*list);
  if (tests.IsGenericList(cls, ""))
    if (auto* list = dynamic_cast<const generics::IObjectListAccess*>(AObject))
      return WriteGenericObjectList(*list);
  if (tests.IsGenericDictionary(cls))
    if (auto* dictionary = dynamic_cast<const generics::IObjectDictionaryAccess*>(AObject))
      return WriteGenericDictionary(*dictionary);
  if (tests.IsList(cls))
    if (auto* list = dynamic_cast<const TList*>(AObject)) return WriteList(*list);
  if (tests.IsCollection(cls))
    if (auto* collection = dynamic_cast<const TCollection*>(AObject))
      return WriteCollection(*collection);
  if (tests.IsBitmap(cls)) return WriteBitmap(AObject);
  if (tests.IsStrings(cls))
    if (auto* strings = dynamic_cast<const TStrings*>(AObject)) return WriteStrings(*strings);
  // References are checked only after every content form. An object passes only when FIOReference
  // implements ICloudPersistenceIO and claims its class, and it is then replaced by the identifier
  // text.
  if (auto* io = dynamic_cast<ICloudPersistenceIO*>(FIOReference))
    if (io->IsReferenceClass(cls)) {
      FWriter->WriteString(io->GetObjectReference(AObject));
      return;
    }
  WriteSingleObject(AObject);
}

void TCloudWriter::WriteSingleObject(TObject* AObject) {
  // The object form needs a class: a nil item of a list is written as null, which the reader
  // skips.
  if (AObject == nullptr) {
    FWriter->WriteNull();
    return;
  }
  FWriter->WriteBeginObject();
  // With an empty ClassTypeVariable, no class member is written and the object holds only its
  // properties.
  if (!TCloudPersistence::ClassTypeVariable.empty()) {
    FWriter->WriteName(TCloudPersistence::ClassTypeVariable);
    FWriter->WriteString(AObject->ClassName());
  }
  WriteProperties(AObject);
  FWriter->WriteEndObject();
}

// The first request for a class stores AClass->SortedProperties() in the map, and later requests
// return that vector. The returned reference stays valid because std::map never moves its nodes on
// insert.
const std::vector<const TPropInfo*>& TCloudWriter::SortedProperties(const TClass* AClass) {
  auto it = FProperties.find(AClass);
  if (it == FProperties.end()) it = FProperties.emplace(AClass, AClass->SortedProperties()).first;
  return it->second;
}

void TCloudWriter::WriteProperties(TObject* AObject) {
  if (AObject == nullptr) return;
  const TClass* cls = ClassOf(AObject);
  // An object without class information is written as an empty object.
  if (cls == nullptr) return;
  for (const TPropInfo* prop : SortedProperties(cls)) WriteProperty(AObject, prop);
}

void TCloudWriter::WriteProperty(TObject* AObject, const TPropInfo* APropInfo) {
  const TCloudPersistence& tests = TCloudPersistence::Tests();
  const std::string name = tests.GetPropInfoName(APropInfo);
  const TTypeKind kind = tests.GetPropInfoType(APropInfo);
  // Filters run in order: secrets, then either the object's own CanWriteProperty (when it
  // implements ICloudPersistence) or the global exclusion list, never both, and finally the custom
  // event. When the event clears canWrite, nothing at all is written for the property, not even
  // its name.
  if (APropInfo->IsSecret() && !StoreSecrets) return;
  if (auto* self = dynamic_cast<ICloudPersistence*>(AObject)) {
    if (!self->CanWriteProperty(AObject, name, kind)) return;
  } else if (TCloudUtils::IndexOfTextInArray(name, TCloudPersistence::FExcludeProperties) >= 0) {
    return;
  }
  bool canWrite = true;
  if (OnCustomWriteProperty) OnCustomWriteProperty(AObject, name, kind, *FWriter, canWrite);
  if (!canWrite) return;

  // The name goes first, and each path below then writes exactly one value. A write-only class
  // property falls through to WritePropInfoValue, which writes null.
  FWriter->WriteName(name);
  if (kind == tkClass && !tests.IsWriteOnly(APropInfo)) {
    TObject* current = GetObjectProp(AObject, APropInfo);
    // An assignable property refers to a component and is written by that component's Name, or as
    // "" when the value is nil or not a component. The event can overturn the decision either way.
    bool assignable = tests.IsAssignableProperty(AObject, APropInfo);
    if (OnCustomIsAssignableProperty) OnCustomIsAssignableProperty(AObject, name, assignable);
    if (assignable) {
      const auto* component = dynamic_cast<const TComponent*>(current);
      FWriter->WriteString(component != nullptr ? component->Name() : std::string());
    } else {
      WriteObject(current);
    }
  } else {
    WritePropInfoValue(AObject, APropInfo);
  }
  // Fonts carry their size in points; the marker tells readers which platform wrote it.
  if (name == "Size" && dynamic_cast<const TFont*>(AObject) != nullptr) {
    FWriter->WriteName("IsFMX");
    FWriter->WriteBoolean(false);
  }
}

void TCloudWriter::WritePropInfoValue(TObject* AObject, const TPropInfo* APropInfo) {
  if (TCloudPersistence::Tests().IsWriteOnly(APropInfo)) {
    FWriter->WriteNull();
    return;
  }
  const TTypeInfo* type = APropInfo->PropType();
  switch (type->Kind) {
    case tkInteger: {
      const std::int64_t value = GetOrdProp(AObject, APropInfo);
      // Only integer types named TAlphaColor, TColor or TGraphicsColor become colour text, and
      // every other integer stays a number.
      switch (internal::ColorKindOf(type->Name)) {
        case internal::TColorKind::Alpha:
          FWriter->WriteString(AlphaColorText(value));
          break;
        case internal::TColorKind::Rgb:
          FWriter->WriteString(ColorText(value));
          break;
        case internal::TColorKind::None:
          FWriter->WriteInteger(value);
          break;
      }
      return;
    }
    case tkInt64:
    case tkSet:
      FWriter->WriteInteger(GetOrdProp(AObject, APropInfo));
      return;
    case tkChar:
    case tkWChar: {
      // A byte of 0x80 or more is no UTF-8 text of its own: it is written as the character
      // of that code (U+0080 to U+00FF), which the reader turns back into the byte.
      std::string text;
      // For example, 0xE9 becomes U+00E9, which is encoded as the two UTF-8 bytes C3 A9.
      AppendUTF8(text, static_cast<char32_t>(GetOrdProp(AObject, APropInfo) & 0xFF));
      FWriter->WriteString(text);
      return;
    }
    case tkString:
    case tkLString:
    case tkUString:
      FWriter->WriteString(GetStrProp(AObject, APropInfo));
      return;
    case tkEnumeration: {
      const std::int64_t value = GetOrdProp(AObject, APropInfo);
      if (type->IsBoolean)
        FWriter->WriteBoolean(value != 0);
      else
        FWriter->WriteInteger(value);
      return;
    }
    case tkFloat:
      // The 15 significant digits of TCloudUtils::FloatToStrDot, within the type's range.
      FWriter->WriteFloatProperty(GetFloatProp(AObject, APropInfo),
                                  type->FloatType == ftSingle ? FLT_MAX : DBL_MAX);
      return;
    case tkMethod: {
      const TMethod handler = GetMethodProp(AObject, APropInfo);
      // A handler is written as its method name resolved against FRootObject, and an unassigned
      // handler, or one with no root object, is written as null.
      if (handler.Assigned() && TCloudPersistence::FRootObject != nullptr)
        FWriter->WriteString(MethodName(TCloudPersistence::FRootObject, handler));
      else
        FWriter->WriteNull();
      return;
    }
    // Any type kind not handled above is written as null.
    default:
      FWriter->WriteNull();
      return;
  }
}

void TCloudWriter::WriteList(const TList& AList) {
  FWriter->WriteBeginArray();
  // Items go in the object form, so a nil entry becomes null.
  for (TObject* item : AList) WriteSingleObject(item);
  FWriter->WriteEndArray();
}

void TCloudWriter::WriteCollection(const TCollection& ACollection) {
  FWriter->WriteBeginArray();
  for (TCollectionItem* item : ACollection) WriteSingleObject(item);
  FWriter->WriteEndArray();
}

void TCloudWriter::WriteStrings(const TStrings& AStrings) {
  FWriter->WriteBeginArray();
  for (int i = 0; i < AStrings.Count(); ++i) FWriter->WriteString(AStrings.Strings(i));
  FWriter->WriteEndArray();
}

// The TPicture case is checked before TGraphic. An empty image, an object of neither type, or a
// save that produced no bytes all give "" instead of hex text.
void TCloudWriter::WriteBitmap(TObject* ABitmap) {
  TMemoryStream bytes;
  if (const auto* picture = dynamic_cast<const TPicture*>(ABitmap)) {
    if (!IsBitmapEmpty(picture)) picture->SaveToStream(bytes);
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(ABitmap)) {
    if (!graphic->Empty()) graphic->SaveToStream(bytes);
  }
  FWriter->WriteString(bytes.Size() == 0 ? std::string() : TCloudUtils::SaveStreamToHexStr(bytes));
}

void TCloudWriter::WriteGenericStringList(const generics::TList<std::string>& AList) {
  FWriter->WriteBeginArray();
  for (const std::string& item : AList) FWriter->WriteString(item);
  FWriter->WriteEndArray();
}

void TCloudWriter::WriteGenericIntegerList(const generics::TList<std::int32_t>& AList) {
  FWriter->WriteBeginArray();
  for (std::int32_t item : AList) FWriter->WriteInteger(item);
  FWriter->WriteEndArray();
}

void TCloudWriter::WriteGenericDoubleList(const generics::TList<double>& AList) {
  FWriter->WriteBeginArray();
  // Doubles use the DBL_MAX cap, just like double properties.
  for (double item : AList) FWriter->WriteFloatProperty(item, DBL_MAX);
  FWriter->WriteEndArray();
}

void TCloudWriter::WriteGenericObjectList(const generics::IObjectListAccess& AList) {
  FWriter->WriteBeginArray();
  for (int i = 0; i < AList.ObjectCount(); ++i) WriteSingleObject(AList.ObjectAt(i));
  FWriter->WriteEndArray();
}

// Each entry becomes a one-member object {"key":{...}} inside an array, in the order that
// ObjectEntries yields them.
void TCloudWriter::WriteGenericDictionary(const generics::IObjectDictionaryAccess& ADictionary) {
  FWriter->WriteBeginArray();
  for (const auto& [key, value] : ADictionary.ObjectEntries()) {
    FWriter->WriteBeginObject();
    FWriter->WriteName(key);
    WriteSingleObject(value);
    FWriter->WriteEndObject();
  }
  FWriter->WriteEndArray();
}

}  // namespace nephora
