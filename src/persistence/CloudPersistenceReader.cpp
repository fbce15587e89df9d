/*
 * Reads a JSON document in the writer's form back into objects through one TCloudJSONReader that
 * the reader owns. Read, Read(AObject) and ReadArray enter at the root. ReadContainer sends a
 * value to the list, collection, dictionary, string-list or picture form when its class is one of
 * those, and otherwise to the object form, where ReadProperties matches members to published
 * properties and ReadProperty and ReadPropInfoValue convert each value. Reference identifiers go
 * into FReferences and are set only later, by SolveReferences. FMade maps each object this reader
 * made to the slice of FReferences recorded while reading it, so that freeing or replacing an
 * object can null out that slice's Instance fields first.
 */
#include "persistence/CloudPersistenceReader.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "persistence/CloudJSONReader.h"
#include "persistence/CloudPersistence.h"
#include "persistence/CloudPersistence_p.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora {
namespace {

using TJSONReader = TCloudJSONReader;

[[noreturn]] void RaiseReader(const std::string& AMessage) {
  throw ECloudReaderException(AMessage);
}

/// The bytes of "#RRGGBB" or "#AARRGGBB" (as many pairs as AText holds after "#"), most
/// significant first; raises for other text.
std::uint32_t ColorDigits(const std::string& AText, bool AAllowAlpha) {
  // Only a '#' followed by exactly 6 digits, or 8 when alpha is allowed, passes; for any other
  // text ok is false, the loop does not run and the call raises.
  const bool ok = !AText.empty() && AText[0] == '#' &&
                  (AText.size() == 7 || (AAllowAlpha && AText.size() == 9));
  std::uint32_t value = 0;
  // Each hex digit shifts the value left by 4 bits: "#102030" gives 0x10, 0x102, and so on up to
  // 0x102030. A non-digit breaks out of the loop, which then raises.
  for (std::size_t i = 1; ok && i < AText.size(); ++i) {
    const int d = HexDigitValue(static_cast<unsigned char>(AText[i]));
    if (d < 0) break;
    value = value << 4 | static_cast<std::uint32_t>(d);
    // The value is returned only after the last character has been taken in, so reaching the end
    // of the loop always means bad text.
    if (i + 1 == AText.size()) return value;
  }
  RaiseReader("Invalid colour value \"" + AText + "\"");
}

/// The component named AName that ARoot owns (ASCII letter case ignored); nullptr for an
/// empty name or none.
TComponent* FindOwnedComponent(const TComponent& ARoot, const std::string& AName) {
  return ARoot.FindComponent(AName);
}

/// Creates the object of AClassName through the provider when it offers a factory, else from
/// the class registry; the base class holds for both.
std::unique_ptr<TObject> MakeObject(TObject* AProvider, const std::string& AClassName,
                                    const TClass* ABaseClass) {
  // A provider that returns nullptr falls through to the class registry. A made object outside
  // ABaseClass raises, or gives nullptr under IgnoreExceptions without falling back.
  if (auto* factory = dynamic_cast<ICloudBasePersistenceIO*>(AProvider)) {
    if (std::unique_ptr<TObject> made = factory->CreateObjectByName(AClassName, ABaseClass)) {
      if (ABaseClass == nullptr || ABaseClass->IsInstance(made.get())) return made;
      if (TCloudPersistence::IgnoreExceptions) return nullptr;
      RaiseReader("Type \"" + AClassName + "\" does not inherit from " + ABaseClass->ClassName());
    }
  }
  return TCloudPersistence::CreateObject(AClassName, ABaseClass);
}

// Fills a list of plain values from a JSON array, taking each element with AReadItem.
template <class L>
void ReadSimpleList(TJSONReader& AReader, L& AList, auto AReadItem) {
  AReader.ReadBeginArray();
  // Clearing happens only after the opening bracket has been read, so a value that is not an array
  // raises before the list is touched. An empty array leaves the list empty, and null elements are
  // dropped rather than added.
  AList.Clear();
  while (AReader.HasNext()) {
    if (AReader.IsNull())
      AReader.ReadNull();
    else
      AList.Add(AReadItem());
  }
  AReader.ReadEndArray();
}

}  // namespace

// The JSON reader is made over AStream here and lives as long as this reader.
TCloudReader::TCloudReader(TStream& AStream)
    : FReader(std::make_unique<TCloudJSONReader>(AStream)) {}

TCloudReader::~TCloudReader() = default;

// The result can be nullptr when IgnoreExceptions let the named class go; the end-of-document
// check still runs.
std::unique_ptr<TObject> TCloudReader::Read(const TClass* AClass) {
  std::unique_ptr<TObject> result = ReadSingleObject(AClass);
  ReadEndOfDocument();
  return result;
}

void TCloudReader::Read(TObject* AObject) {
  ReadObject(AObject);
  ReadEndOfDocument();
}

void TCloudReader::ReadEndOfDocument() {
  // Text after the root value is a second root: refused rather than silently dropped.
  FReader->Peek();
}

// The root must be an object. Each member named AName is read as an array of new objects and
// appended, so two such members add up, and every other member is skipped.
TCloudObjectArray TCloudReader::ReadArray(std::string_view AName) {
  TCloudObjectArray result;
  const TClass* base = ClassOf<TObject>();
  FReader->ReadBeginObject();
  while (FReader->HasNext()) {
    if (FReader->ReadName() != AName) {
      FReader->SkipValue();
      continue;
    }
    FReader->ReadBeginArray();
    // Elements that ReadSingleObject gives as nullptr, which happens only under IgnoreExceptions,
    // are left out of the result.
    while (FReader->HasNext())
      if (std::unique_ptr<TObject> item = ReadSingleObject(base)) result.push_back(std::move(item));
    FReader->ReadEndArray();
  }
  FReader->ReadEndObject();
  ReadEndOfDocument();
  return result;
}

// Without a provider offering ICloudPersistenceIO, no reference is resolved and the properties
// stay as they are.
void TCloudReader::SolveReferences() {
  auto* provider = dynamic_cast<ICloudPersistenceIO*>(FIOReference);
  if (provider == nullptr) return;
  for (const auto& ref : FReferences) {
    // References whose object was freed during reading have Instance set to nullptr by
    // DiscardReferences, and are skipped here along with read-only properties.
    if (ref->Instance == nullptr || ref->Prop->IsReadOnly()) continue;
    TObject* found = provider->FindObjectByReference(ref->Id);
    const TClass* declared = ref->Prop->PropType()->ClassType;
    if (found != nullptr && declared != nullptr && !declared->IsInstance(found)) continue;
    SetObjectProp(ref->Instance, ref->Prop, found);
  }
}

void TCloudReader::ReadObject(TObject* AObject) {
  if (AObject == nullptr) {
    FReader->ReadNull();
    return;
  }
  // An existing object is read in its container form when its actual class has one, and in the
  // object form otherwise.
  if (!ReadContainer(AObject, ClassOf(AObject))) ReadSingleObject(AObject);
}

bool TCloudReader::ReadContainer(TObject* AObject, const TClass* AClass) {
  const TCloudPersistence& tests = TCloudPersistence::Tests();
  // The typed generic lists are tried before the generic object list (empty element name). Each
  // test also needs the dynamic_cast to succeed, so a class that matches a test by its type
  // information but not by its C++ type falls through to the next test.
  if (tests.IsGenericList(AClass, "String"))
    if (auto* list = dynamic_cast<generics::TList<std::string>*>(AObject)) {
      ReadGenericStringList(*list);
      return true;
    }
  if (tests.IsGenericList(AClass, "Double"))
    if (auto* list = dynamic_cast<generics::TList<double>*>(AObject)) {
      ReadGenericDoubleList(*list);
      return true;
    }
  if (tests.IsGenericList(AClass, "Integer"))
    if (auto* list = dynamic_cast<generics::TList<std::int32_t>*>(AObject)) {
      ReadGenericIntegerList(*list);
      return true;
    }
  if (tests.IsGenericList(AClass, ""))
    if (auto* list = dynamic_cast<generics::IObjectListAccess*>(AObject)) {
      ReadGenericObjectList(*list, AObject);
      return true;
    }
  if (tests.IsGenericDictionary(AClass))
    if (auto* dictionary = dynamic_cast<generics::IObjectDictionaryAccess*>(AObject)) {
      ReadGenericDictionary(*dictionary, AObject);
      return true;
    }
  if (tests.IsList(AClass))
    if (auto* list = dynamic_cast<TList*>(AObject)) {
      ReadList(*list);
      return true;
    }
  if (tests.IsCollection(AClass))
    if (auto* collection = dynamic_cast<TCollection*>(AObject)) {
      ReadCollection(*collection);
      return true;
    }
  // A bitmap-class value is read only when the object is a TPicture or a TGraphic.
  if (tests.IsBitmap(AClass) && (dynamic_cast<TPicture*>(AObject) != nullptr ||
                                 dynamic_cast<TGraphic*>(AObject) != nullptr)) {
    ReadBitmap(AObject);
    return true;
  }
  if (tests.IsStrings(AClass))
    if (auto* strings = dynamic_cast<TStrings*>(AObject)) {
      ReadStrings(*strings);
      return true;
    }
  return false;
}

// When TCloudPersistence::ClassTypeVariable is set, the document must name the class in the
// object's first member; with the setting empty, AClassName stays as it is and nothing is read.
void TCloudReader::CheckClassMember(std::string& AClassName) {
  const std::string& member = TCloudPersistence::ClassTypeVariable;
  if (member.empty()) return;
  // A class member that appears later in the object, under another name, or not at all raises
  // here.
  if (!FReader->HasNext() || FReader->Peek() != jstoName || FReader->PeekName() != member)
    RaiseReader("\"" + member + "\" property not found in Object descriptor.");
  FReader->ReadName();
  AClassName = FReader->ReadString();
}

// The class name in the document is read and ignored: the existing object keeps its class.
void TCloudReader::ReadSingleObject(TObject* AObject) {
  FReader->ReadBeginObject();
  std::string ignored;
  CheckClassMember(ignored);
  ReadProperties(AObject);
  FReader->ReadEndObject();
}

// The object is made before any member is read, so its class must be known from the first member
// or from ABaseClass.
std::unique_ptr<TObject> TCloudReader::ReadSingleObject(const TClass* ABaseClass) {
  FReader->ReadBeginObject();
  std::string className;
  CheckClassMember(className);
  // A document without the class member makes an object of ABaseClass itself.
  if (className.empty() && ABaseClass != nullptr) className = ABaseClass->ClassName();
  std::unique_ptr<TObject> made = MakeObject(FIOReference, className, ABaseClass);
  // References recorded from index first onward belong to this object and to the objects made
  // inside it; that range is stored in FMade on success and nulled out if reading fails.
  const std::size_t first = FReferences.size();
  try {
    ReadProperties(made.get());
    FReader->ReadEndObject();
  } catch (...) {
    // The object is freed: what was recorded inside it must not be set later.
    for (std::size_t i = first; i < FReferences.size(); ++i) FReferences[i]->Instance = nullptr;
    throw;
  }
  // A nullptr object, allowed by IgnoreExceptions, had all its members skipped by ReadProperties
  // and recorded no references, so it has no entry.
  if (made != nullptr) FMade[made.get()] = {first, FReferences.size()};
  return made;
}

// An object property that holds nothing takes null here; the object is not made.
void TCloudReader::ReadExistingObject(TObject* AObject) {
  if (AObject == nullptr) {
    FReader->ReadNull();
    return;
  }
  ReadSingleObject(AObject);
}

// A nullptr object has no class, so every member is skipped while the JSON still stays in step.
void TCloudReader::ReadProperties(TObject* AObject) {
  const TClass* cls = AObject != nullptr ? ClassOf(AObject) : nullptr;
  while (FReader->HasNext()) {
    const std::string name = FReader->ReadName();
    // Members with no published property of that name are skipped, so documents with extra members
    // still load.
    const TPropInfo* prop = cls != nullptr ? cls->FindProperty(name) : nullptr;
    if (prop == nullptr) {
      FReader->SkipValue();
      continue;
    }
    ReadProperty(AObject, prop);
  }
}

// Decides whether a member is read, then reads a class-typed property by one of its four forms
// (container, reference identifier, component name, nested object) and any other property through
// ReadPropInfoValue.
void TCloudReader::ReadProperty(TObject* AObject, const TPropInfo* APropInfo) {
  const TCloudPersistence& tests = TCloudPersistence::Tests();
  const std::string name = tests.GetPropInfoName(APropInfo);
  const TTypeKind kind = tests.GetPropInfoType(APropInfo);
  // ICloudPersistence on the object replaces the exclusion list entirely: an excluded name is
  // still read when CanReadProperty says so.
  bool canRead;
  if (auto* self = dynamic_cast<ICloudPersistence*>(AObject))
    canRead = self->CanReadProperty(AObject, name, kind);
  else
    canRead = TCloudUtils::IndexOfTextInArray(name, TCloudPersistence::FExcludeProperties) < 0;
  if (!canRead) {
    FReader->SkipValue();
    return;
  }
  // The hook starts from true each time; clearing it means the hook has already consumed the
  // value, so nothing is skipped here.
  canRead = true;
  if (OnCustomReadProperty) OnCustomReadProperty(AObject, name, kind, *FReader, canRead);
  if (!canRead) return;

  // A write-only class property goes to ReadPropInfoValue, which takes its null.
  if (kind == tkClass && !tests.IsWriteOnly(APropInfo)) {
    const TClass* declared = APropInfo->PropType()->ClassType;
    TObject* current = GetObjectProp(AObject, APropInfo);
    const bool container = tests.IsGenericList(declared, "") ||
                           tests.IsGenericDictionary(declared) || tests.IsList(declared) ||
                           tests.IsCollection(declared) || tests.IsBitmap(declared) ||
                           tests.IsStrings(declared);
    if (container) {
      // A container property that holds nothing has nothing to fill: its value is dropped.
      if (current == nullptr || !ReadContainer(current, declared)) FReader->SkipValue();
      return;
    }
    // A reference-class property gets only an identifier string here; the object is set later by
    // SolveReferences, after every object it could point to has been read.
    auto* provider = dynamic_cast<ICloudPersistenceIO*>(FIOReference);
    if (provider != nullptr && provider->IsReferenceClass(declared)) {
      if (FReader->IsNull()) {
        FReader->ReadNull();
        if (!tests.IsReadOnly(APropInfo)) SetObjectProp(AObject, APropInfo, nullptr);
      } else {
        FReferences.push_back(
            std::make_unique<TCloudObjectReference>(AObject, APropInfo, FReader->ReadString()));
      }
      return;
    }
    // The OnCustomIsAssignableProperty hook may overrule the test in either direction, and the
    // hook's answer decides whether the value is a component name or a nested object.
    bool assignable = tests.IsAssignableProperty(AObject, APropInfo);
    if (OnCustomIsAssignableProperty) OnCustomIsAssignableProperty(AObject, name, assignable);
    if (assignable) {
      const std::string componentName = FReader->ReadString();
      const auto* root = dynamic_cast<const TComponent*>(FRootObject);
      // Without a root component, or for a read-only property, the name is still consumed but the
      // property keeps its value. A name with no owned component sets nullptr.
      if (root != nullptr && !tests.IsReadOnly(APropInfo)) {
        TComponent* found = FindOwnedComponent(*root, componentName);
        if (found == nullptr || declared == nullptr || declared->IsInstance(found))
          SetObjectProp(AObject, APropInfo, found);
        else
          RaiseReader("Component \"" + componentName + "\" does not fit property " + name);
      }
    } else {
      // The object form is read into the object the property already holds; its class is not
      // changed.
      ReadExistingObject(current);
    }
    return;
  }
  ReadPropInfoValue(AObject, APropInfo);

  // A font written by a platform that measures sizes in pixels of 1/96 inch says so.
  if (name == "Size" && FReader->HasNext() && FReader->Peek() == jstoName &&
      FReader->PeekName() == "IsFMX")
    if (auto* font = dynamic_cast<TFont*>(AObject)) {
      // The member is consumed whether it says true or false. With true, a size of 16 becomes
      // nearbyint(16 / 96 * 72) = 12.
      FReader->ReadName();
      if (FReader->ReadBoolean())
        font->SetSize(static_cast<int>(std::nearbyint(font->Size() / 96.0 * 72.0)));
    }
}

void TCloudReader::ReadPropInfoValue(TObject* AObject, const TPropInfo* APropInfo) {
  const TCloudPersistence& tests = TCloudPersistence::Tests();
  // A null member leaves the property unchanged; ReadNull consumes that null.
  if (tests.IsWriteOnly(APropInfo) || FReader->IsNull()) {
    FReader->ReadNull();
    return;
  }
  // A read-only property's value is skipped rather than raising, so documents written from objects
  // with computed properties still load.
  if (tests.IsReadOnly(APropInfo)) {
    FReader->SkipValue();
    return;
  }
  const TTypeInfo* type = APropInfo->PropType();
  switch (type->Kind) {
    case tkInteger: {
      // Integer properties whose type name marks a colour are stored as "#..." text or "gcNull",
      // and the others as plain numbers.
      const internal::TColorKind colorKind = internal::ColorKindOf(type->Name);
      if (colorKind == internal::TColorKind::None) {
        SetOrdProp(AObject, APropInfo, FReader->ReadInt64());
        return;
      }
      const std::string text = FReader->ReadString();
      std::int64_t value;
      if (text == "gcNull") {
        // -1 in the property's own width (0xFFFFFFFF for an alpha colour).
        value = (type->OrdType == otULong) ? type->MaxValue : -1;
      } else if (colorKind == internal::TColorKind::Alpha) {
        // An alpha colour written with six digits is made opaque: "#102030" becomes 0xFF102030,
        // while "#80102030" stays as read.
        const std::uint32_t digits = ColorDigits(text, true);
        value = text.size() == 7 ? (0xFF000000u | digits) : digits;
      } else {
        const std::uint32_t digits = ColorDigits(text, false);
        // A colour without alpha takes its red, green and blue bytes from the top, middle and low
        // byte of the digits: "#102030" gives red 0x10, green 0x20, blue 0x30.
        value = RGB(static_cast<std::uint8_t>(digits >> 16), static_cast<std::uint8_t>(digits >> 8),
                    static_cast<std::uint8_t>(digits));
      }
      SetOrdProp(AObject, APropInfo, value);
      return;
    }
    case tkChar:
    case tkWChar: {
      // One character up to U+00FF: the writer gives a byte of 0x80 or more as the
      // character of that code.
      const std::string text = FReader->ReadString();
      std::size_t pos = 0;
      // Empty text is turned into 0x100 so that it fails the range check below. "é" is two UTF-8
      // bytes that decode to 0xE9, and pos then equals the text size.
      const char32_t c = text.empty() ? 0x100 : DecodeUTF8Char(text, pos);
      // A second character left after the first, or a code above U+00FF, raises.
      if (pos != text.size() || c > 0xFF)
        RaiseReader("Invalid character value for property " + APropInfo->Name());
      SetOrdProp(AObject, APropInfo, static_cast<std::int64_t>(c));
      return;
    }
    case tkString:
    case tkLString:
    case tkUString:
      SetStrProp(AObject, APropInfo, FReader->ReadString());
      return;
    case tkEnumeration: {
      if (type->IsBoolean) {
        SetOrdProp(AObject, APropInfo, FReader->ReadBoolean() ? 1 : 0);
        return;
      }
      // An ordinal outside the enumeration would be no value of it.
      const std::int64_t value = FReader->ReadInteger();
      // For an enumeration with MinValue 0 and MaxValue 3, the value 4 raises here instead of
      // setting an ordinal that names no member.
      if (value < type->MinValue || value > type->MaxValue)
        RaiseReader("Value " + std::to_string(value) + " is out of range for property " +
                    APropInfo->Name());
      SetOrdProp(AObject, APropInfo, value);
      return;
    }
    case tkFloat:
      SetFloatProp(AObject, APropInfo, FReader->ReadDouble());
      return;
    case tkSet: {
      const std::int64_t value = FReader->ReadInteger();
      // A set is read as its bit mask as a whole number, which must lie between 0 and the type's
      // MaxValue.
      if (value < 0 || value > type->MaxValue)
        RaiseReader("Value " + std::to_string(value) + " is out of range for property " +
                    APropInfo->Name());
      SetOrdProp(AObject, APropInfo, value);
      return;
    }
    case tkInt64:
      SetOrdProp(AObject, APropInfo, FReader->ReadInt64());
      return;
    case tkMethod: {
      // Event handlers are found by method name on TCloudPersistence's root object, not on this
      // reader's RootObject; with no root object the member is consumed as null.
      TObject* root = TCloudPersistence::FRootObject;
      if (root == nullptr) {
        FReader->ReadNull();
        return;
      }
      SetMethodProp(AObject, APropInfo, MethodAddress(root, FReader->ReadString()));
      return;
    }
    // Kinds with no form here are consumed as null.
    default:
      FReader->ReadNull();
      return;
  }
}

// Called before an object this reader made is freed or replaced: nulling Instance makes
// SolveReferences skip those entries, and erasing the entry keeps a later object at the same
// address from reusing the old range.
void TCloudReader::DiscardReferences(const TObject* AObject) {
  auto it = FMade.find(AObject);
  if (it == FMade.end()) return;
  for (std::size_t i = it->second.first; i < it->second.second; ++i)
    FReferences[i]->Instance = nullptr;
  FMade.erase(it);
}

void TCloudReader::DiscardReferences(const std::vector<TObject*>& AObjects) {
  for (const TObject* object : AObjects) DiscardReferences(object);
}

// Clearing is put off until the first element that gives an object. An array of only nulls or
// refused elements leaves the container untouched; an empty array clears it.
void TCloudReader::ReadObjectElements(const TClass* AItemClass, const std::function<void()>& AClear,
                                      const std::function<void(std::unique_ptr<TObject>)>& AAdd) {
  FReader->ReadBeginArray();
  if (!FReader->HasNext()) AClear();
  bool cleared = false;
  while (FReader->HasNext()) {
    if (FReader->IsNull()) {
      FReader->ReadNull();
      continue;
    }
    // ReadSingleObject recorded the item's reference range in FMade, which DiscardReferences and
    // ReadCollection rely on.
    std::unique_ptr<TObject> item = ReadSingleObject(AItemClass);
    if (item == nullptr) continue;
    if (!cleared) {
      AClear();
      cleared = true;
    }
    TObject* added = item.get();
    // If AAdd throws, the item it was handed is freed, so its recorded references are discarded
    // before the exception leaves.
    try {
      AAdd(std::move(item));
    } catch (...) {
      DiscardReferences(added);
      throw;
    }
  }
  FReader->ReadEndArray();
}

// The element base class is TObject unless the list names one through ICloudBaseListIO.
void TCloudReader::ReadList(TList& AList) {
  const TClass* itemClass = ClassOf<TObject>();
  if (auto* io = dynamic_cast<ICloudBaseListIO*>(&AList)) itemClass = io->GetItemClass();
  auto* provider = dynamic_cast<ICloudPersistenceIO*>(FIOReference);
  // A pointer list does not own its objects: clearing frees nothing.
  ReadObjectElements(
      itemClass, [&] { AList.Clear(); },
      [&](std::unique_ptr<TObject> AItem) {
        if (provider != nullptr) provider->ObjectAddedToList(AItem.get(), &AList);
        // The provider hears of each object before the pointer list takes the raw pointer; the
        // list does not free it.
        AList.Add(AItem.release());
      });
}

// Each element is read as a temporary object that a new collection item copies by Assign; the
// temporary is freed when the add step returns.
void TCloudReader::ReadCollection(TCollection& ACollection) {
  const TClass* itemClass = ACollection.ItemClass();
  if (auto* io = dynamic_cast<ICloudBaseListIO*>(&ACollection)) itemClass = io->GetItemClass();
  auto* adder = dynamic_cast<ICloudBaseCollectionIO*>(&ACollection);
  auto clear = [&] {
    // The references recorded inside the items being cleared are dropped before Clear frees them.
    DiscardReferences(std::vector<TObject*>(ACollection.begin(), ACollection.end()));
    ACollection.Clear();
  };
  ReadObjectElements(itemClass, clear, [&](std::unique_ptr<TObject> ARead) {
    // The temporary's reference range is taken out of FMade, because the temporary does not
    // outlive this step.
    const auto range = FMade[ARead.get()];
    FMade.erase(ARead.get());
    TPersistent* item = nullptr;
    try {
      if (const auto* source = dynamic_cast<const TPersistent*>(ARead.get())) {
        // A read object that is not a TPersistent adds no item, and all its references are dropped
        // below.
        item = adder != nullptr ? adder->AddCollectionItem(ARead.get()) : ACollection.Add();
        if (item != nullptr) item->Assign(source);
      }
    } catch (...) {
      for (std::size_t i = range.first; i < range.second; ++i) FReferences[i]->Instance = nullptr;
      throw;
    }
    // The object read is freed: its references move to the item that copied it, when the
    // item has the property; the others (inside objects it owned) are dropped.
    for (std::size_t i = range.first; i < range.second; ++i) {
      TCloudObjectReference& ref = *FReferences[i];
      const bool moves = ref.Instance == ARead.get() && item != nullptr &&
                         ref.Prop->DeclaringClass()->IsInstance(item);
      ref.Instance = moves ? item : nullptr;
    }
    // The item takes over the range, so a later clear of this collection discards the references
    // that moved to it.
    if (item != nullptr) FMade[item] = range;
  });
}

void TCloudReader::ReadStrings(TStrings& AStrings) {
  ReadSimpleList(*FReader, AStrings, [this] { return FReader->ReadString(); });
}

void TCloudReader::ReadBitmap(TObject* ABitmap) {
  // null keeps the picture as it is.
  if (FReader->IsNull()) {
    FReader->ReadNull();
    return;
  }
  // An empty string also keeps the picture as it is.
  const std::string text = FReader->ReadString();
  if (text.empty()) return;
  TMemoryStream bytes;
  TCloudUtils::LoadStreamFromHexStr(text, bytes);
  // The position is reset after the hex text is written into the stream, so loading starts from
  // the first byte.
  bytes.SetPosition(0);
  if (auto* picture = dynamic_cast<TPicture*>(ABitmap))
    picture->LoadFromStream(bytes);
  else if (auto* graphic = dynamic_cast<TGraphic*>(ABitmap))
    graphic->LoadFromStream(bytes);
}

void TCloudReader::ReadGenericStringList(generics::TList<std::string>& AList) {
  ReadSimpleList(*FReader, AList, [this] { return FReader->ReadString(); });
}

void TCloudReader::ReadGenericIntegerList(generics::TList<std::int32_t>& AList) {
  ReadSimpleList(*FReader, AList, [this] { return FReader->ReadInteger(); });
}

void TCloudReader::ReadGenericDoubleList(generics::TList<double>& AList) {
  ReadSimpleList(*FReader, AList, [this] { return FReader->ReadDouble(); });
}

// The element class comes from ICloudBaseListIO when the list offers it, and otherwise from the
// list's generic type.
void TCloudReader::ReadGenericObjectList(generics::IObjectListAccess& AList, TObject* AListObject) {
  const TClass* itemClass;
  if (auto* io = dynamic_cast<ICloudBaseListIO*>(AListObject))
    itemClass = io->GetItemClass();
  else
    itemClass = TCloudPersistence::Tests().GetGenericListType(ClassOf(AListObject));
  auto* provider = dynamic_cast<ICloudPersistenceIO*>(FIOReference);
  auto clear = [&] {
    std::vector<TObject*> items;
    for (int i = 0; i < AList.ObjectCount(); ++i) items.push_back(AList.ObjectAt(i));
    DiscardReferences(items);
    AList.ClearObjects();
  };
  ReadObjectElements(itemClass, clear, [&](std::unique_ptr<TObject> AItem) {
    if (provider != nullptr) provider->ObjectAddedToList(AItem.get(), AListObject);
    TObject* added = AItem.get();
    // AddObject returning false means the object does not fit the list's element type; its
    // references are dropped before raising.
    if (!AList.AddObject(AItem)) {
      DiscardReferences(added);
      RaiseReader("Type \"" + added->ClassName() + "\" does not fit " + AListObject->ClassName());
    }
  });
}

void TCloudReader::ReadGenericDictionary(generics::IObjectDictionaryAccess& ADictionary,
                                         TObject* ADictionaryObject) {
  const TClass* valueClass;
  if (auto* io = dynamic_cast<ICloudBaseListIO*>(ADictionaryObject))
    valueClass = io->GetItemClass();
  else
    valueClass =
        TCloudPersistence::Tests().GetGenericDictionaryValueType(ClassOf(ADictionaryObject));
  // Unlike the lists, the dictionary is cleared as soon as the array opens, even when every
  // element turns out to be null or refused.
  FReader->ReadBeginArray();
  {
    std::vector<TObject*> values;
    for (const auto& entry : ADictionary.ObjectEntries()) values.push_back(entry.second);
    DiscardReferences(values);
    ADictionary.ClearObjects();
  }
  while (FReader->HasNext()) {
    if (FReader->IsNull()) {
      FReader->ReadNull();
      continue;
    }
    FReader->ReadBeginObject();
    // Each element is an object with one member: the key is its name and the value, in the object
    // form, is that member's value.
    const std::string key = FReader->ReadName();
    std::unique_ptr<TObject> value = ReadSingleObject(valueClass);
    if (value != nullptr) {
      TObject* added = value.get();
      bool fits = false;
      try {
        fits = ADictionary.AddObject(key, value);
      } catch (...) {
        DiscardReferences(added);  // a duplicate key: the object is freed
        throw;
      }
      // A value that AddObject refuses for its class raises after its recorded references are
      // dropped.
      if (!fits) {
        DiscardReferences(added);
        RaiseReader("Type \"" + added->ClassName() + "\" does not fit " +
                    ADictionaryObject->ClassName());
      }
    }
    FReader->ReadEndObject();  // a second member raises
  }
  FReader->ReadEndArray();
}

}  // namespace nephora
