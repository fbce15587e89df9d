#include "platform/objects/TypInfo.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/objects/Classes.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo_p.h"

namespace nephora {

namespace internal {

/// Every registered class and type. Built during static initialisation and whenever an
/// application registers a class; never destroyed, so that lookups stay valid while other
/// static objects are torn down.
class TRegistry {
 public:
  // Recursive because ClassOf holds it while InheritsFrom calls ClassParent, which takes it again
  // in ClassByType; a plain mutex would deadlock there.
  std::recursive_mutex Lock;
  // ClassOf's fallback search and RegisteredClasses read this list; its pointers are owned by
  // ByType.
  std::vector<TClass*> Classes;  // registration order
  // Owns every TClass. Because each sits behind a unique_ptr, the raw pointers kept in the other
  // maps survive rehashing.
  std::unordered_map<std::type_index, std::unique_ptr<TClass>> ByType;
  std::unordered_map<std::string, TClass*> ByQualifiedName;
  // Short names may repeat across units, so each name maps to every class bearing it, in
  // registration order; lookups by short name take the first.
  std::unordered_map<std::string, std::vector<TClass*>> ByName;
  std::unordered_map<std::type_index, std::unique_ptr<TTypeInfo>> Enums;
  // Names set by AddTypeName. ResolveType applies them to the types it builds, unless a
  // per-property override is given.
  std::unordered_map<std::type_index, std::string> TypeNames;
  // Cache of built descriptors, keyed by C++ type and name override. It owns them so the pointers
  // handed out stay valid. A std::map is used because std::pair has no standard hash.
  std::map<std::pair<std::type_index, std::string>, std::unique_ptr<TTypeInfo>> Resolved;
};

namespace {

TRegistry& Registry() {
  // A function-local static makes the first caller create the registry, whatever order the
  // translation units initialise in.
  static TRegistry* registry = new TRegistry;
  return *registry;
}

// ASCII only: a letter or underscore first, then letters, digits or underscores. So "a1" passes
// while "1a", "" and any byte of 128 or more fail.
bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // A non-letter is allowed only when it is a digit outside the first position.
    if (!letter && (i == 0 || c < '0' || c > '9')) return false;
  }
  return true;
}

/// Reads an identifier, or with Dotted several joined by ".", then the arguments of a generic
/// instance in angle brackets when they follow; false when the text does not fit.
bool ReadTypeName(std::string_view s, std::size_t& i, bool Dotted, int Depth) {
  // Each pass reads one dotted segment, and only Dotted allows more than one. For
  // "TList<System.string>" the top level reads "TList", sees '<', reads "System.string" one level
  // deeper, then consumes '>'.
  for (;;) {
    const std::size_t start = i;
    while (i < s.size() && (IsIdentifier(s.substr(i, 1)) || (s[i] >= '0' && s[i] <= '9'))) ++i;
    // An empty segment, or one starting with a digit, fails here; "A..B" and "A<>" are both
    // refused.
    if (!IsIdentifier(s.substr(start, i - start))) return false;
    if (!Dotted || i >= s.size() || s[i] != '.') break;
    ++i;
  }
  if (i >= s.size() || s[i] != '<') return true;
  // Caps nesting at eight levels so hostile text cannot recurse without bound.
  if (Depth >= 8) return false;
  // Arguments are comma-separated with no spaces allowed, so "A<B, C>" fails at the space.
  do {
    ++i;
    if (!ReadTypeName(s, i, true, Depth + 1)) return false;
  } while (i < s.size() && s[i] == ',');
  // When the closing bracket is missing, or stray text follows the arguments, it fails.
  if (i >= s.size() || s[i] != '>') return false;
  ++i;
  return true;
}

/// An identifier, or a generic instance: an identifier and its arguments in angle brackets,
/// each a dotted name or a generic instance ("TList<System.string>",
/// "TDictionary<System.string,Unit1.TShape>").
bool IsClassName(std::string_view s) {
  std::size_t i = 0;
  // The whole text must be consumed; a dotted top-level name stops at the first '.' and so is
  // rejected.
  return ReadTypeName(s, i, false, 0) && i == s.size();
}

TOrdType UnsignedOrdType(int bits) {
  // Picks the narrowest unsigned width for a bit count: 3 gives otUByte, 9 gives otUWord and 33
  // gives otUQWord.
  return bits <= 8 ? otUByte : bits <= 16 ? otUWord : bits <= 32 ? otULong : otUQWord;
}

/// The description of a type that needs no declaration: Boolean, Char, the integers, the
/// floating-point types, strings and events.
TTypeInfo BuiltinInfo(const TTypeRef& Ref) {
  TTypeInfo t;
  t.Kind = Ref.Kind;
  if (Ref.Kind == tkEnumeration) {  // bool, the one enumeration without a declaration
    t.Name = "Boolean";
    t.OrdType = otUByte;
    t.MaxValue = 1;
    t.EnumNames = {"False", "True"};
    t.IsBoolean = true;
  } else if (Ref.Kind == tkChar) {
    t.Name = "Char";
    t.OrdType = otUByte;
    t.MaxValue = 255;
  } else if (Ref.Kind == tkInteger || Ref.Kind == tkInt64) {
    // Rows are unsigned and signed; columns are 1, 2, 4 and 8 bytes.
    static constexpr TOrdType types[2][4] = {{otUByte, otUWord, otULong, otUQWord},
                                             {otSByte, otSWord, otSLong, otSQWord}};
    static constexpr const char* names[2][4] = {{"Byte", "Word", "Cardinal", "UInt64"},
                                                {"ShortInt", "SmallInt", "Integer", "Int64"}};
    const int s = Ref.Signed ? 1 : 0;
    // Any size other than 1, 2 or 4 falls into the 64-bit column.
    const int w = Ref.Size == 1 ? 0 : Ref.Size == 2 ? 1 : Ref.Size == 4 ? 2 : 3;
    t.OrdType = types[s][w];
    t.Name = names[s][w];
    // 64-bit types keep TTypeInfo's default bounds, since 1 << 64 cannot be formed in int64.
    if (w < 3) {
      const int bits = 8 * Ref.Size;
      // For a 2-byte type, signed gives -32768..32767 and unsigned gives 0..65535. A 4-byte
      // unsigned type reaches 4294967295, which still fits int64.
      t.MinValue = Ref.Signed ? -(std::int64_t{1} << (bits - 1)) : 0;
      t.MaxValue = Ref.Signed ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    }
  } else if (Ref.Kind == tkFloat) {
    // Any float size other than 4 is treated as Double.
    t.Name = Ref.Size == 4 ? "Single" : "Double";
    t.FloatType = Ref.Size == 4 ? ftSingle : ftDouble;
  } else if (Ref.Kind == tkUString) {
    t.Name = "string";
  } else if (Ref.Kind == tkMethod) {
    t.Name = "TEvent";
  }
  return t;
}

}  // namespace

TClass* AddClass(std::string_view Name, const TClassHooks& Hooks) {
  auto Decl = std::make_unique<TClassDecl>();
  // The unit is what comes before the last dot outside a generic instance's arguments.
  const std::size_t dot = Name.substr(0, Name.find('<')).rfind('.');
  Decl->Name = std::string(dot == std::string_view::npos ? Name : Name.substr(dot + 1));
  if (dot != std::string_view::npos) Decl->Unit = std::string(Name.substr(0, dot));
  Decl->Hooks = Hooks;
  TRegistry& r = Registry();
  // The lock is taken before the duplicate checks, so checking and inserting happen as one step
  // against concurrent registrations.
  std::lock_guard lock(r.Lock);
  const std::string qualified = Decl->Unit.empty() ? Decl->Name : Decl->Unit + "." + Decl->Name;
  // Only the short name is validated; the unit text is taken as it stands.
  if (!IsClassName(Decl->Name))
    throw EInvalidOperation("\"" + qualified + "\" is not a valid class name");
  // One TClass per C++ type, and each qualified name is unique. Short names may still repeat
  // across units.
  if (r.ByType.count(Decl->Hooks.Type) != 0)
    throw EInvalidOperation("Class " + qualified + " is registered already");
  if (r.ByQualifiedName.count(qualified) != 0)
    throw EInvalidOperation("A class named " + qualified + " already exists");
  Decl->TypeInfo.Kind = tkClass;
  Decl->TypeInfo.Name = Decl->Name;
  const std::type_index type = Decl->Hooks.Type;
  auto owned = std::make_unique<TClass>(std::move(Decl));
  TClass* cls = owned.get();
  // The class's own descriptor points back to it, which lets SetObjectProp and ResolveType reach
  // the TClass from a tkClass type.
  cls->Decl().TypeInfo.ClassType = cls;
  // Ownership moves into ByType. The TClass object itself does not move, so cls stays valid.
  r.ByType.emplace(type, std::move(owned));
  r.ByQualifiedName.emplace(qualified, cls);
  r.ByName[cls->ClassName()].push_back(cls);
  r.Classes.push_back(cls);
  return cls;
}

TPropInfo& AddProperty(TClass& Class, std::unique_ptr<TPropDecl> Decl) {
  std::lock_guard lock(Registry().Lock);
  if (!IsIdentifier(Decl->Name))
    throw EInvalidOperation("\"" + Decl->Name + "\" is not a valid property name");
  // The duplicate test ignores case and covers only this class. A parent's property of the same
  // name may be redeclared, and it then replaces the parent's entry in Properties().
  for (const auto& p : Class.Decl().Properties)
    if (SameText(p->Name(), Decl->Name))
      throw EInvalidOperation("Property " + Class.ClassName() + "." + Decl->Name +
                              " is declared twice");
  // The back pointer feeds error messages and the instance check in CheckTarget.
  Decl->Class = &Class;
  Class.Decl().Properties.push_back(std::make_unique<TPropInfo>(std::move(Decl)));
  // The reference stays valid after later additions because each TPropInfo is heap-allocated and
  // never removed.
  return *Class.Decl().Properties.back();
}

void AddMethod(TClass& Class, TMethodDecl Decl) {
  std::lock_guard lock(Registry().Lock);
  if (!IsIdentifier(Decl.Name))
    throw EInvalidOperation("\"" + Decl.Name + "\" is not a valid method name");
  // Case-insensitive duplicate check within this class only; a derived class may publish a name
  // its parent already has.
  for (const auto& m : Class.Decl().Methods)
    if (SameText(m.Name, Decl.Name))
      throw EInvalidOperation("Method " + Class.ClassName() + "." + Decl.Name +
                              " is declared twice");
  Class.Decl().Methods.push_back(std::move(Decl));
}

const TTypeInfo* AddEnum(std::type_index Type, std::string_view Name,
                         std::initializer_list<std::string_view> Names) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  if (r.Enums.count(Type) != 0)
    throw EInvalidOperation("Enumeration " + std::string(Name) + " is registered already");
  // At most 65536 names, so the largest ordinal, 65535, fits otUWord.
  if (Names.size() == 0 || Names.size() > 65536)
    throw EInvalidOperation("Enumeration " + std::string(Name) + " needs 1 to 65536 values");
  auto t = std::make_unique<TTypeInfo>();
  t->Kind = tkEnumeration;
  t->Name = std::string(Name);
  // 256 names (ordinals 0..255) still fit a byte; 257 need a word.
  t->OrdType = Names.size() <= 256 ? otUByte : otUWord;
  t->MaxValue = static_cast<std::int64_t>(Names.size()) - 1;
  for (std::string_view n : Names) t->EnumNames.emplace_back(n);
  // The pointer stays valid because entries are never removed and the registry is never destroyed.
  const TTypeInfo* result = t.get();
  r.Enums.emplace(Type, std::move(t));
  return result;
}

void AddTypeName(std::type_index Type, std::string_view Name) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  // A later call replaces the name. Descriptors already cached in Resolved keep the old one.
  r.TypeNames[Type] = std::string(Name);
}

const TTypeInfo* ResolveType(const TTypeRef& Ref, const std::string& NameOverride) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  const std::type_index type(*Ref.Type);
  const auto key = std::make_pair(type, NameOverride);
  // Cached answers are returned at once. Misses are not cached, so a type registered later is
  // still found.
  if (auto it = r.Resolved.find(key); it != r.Resolved.end()) return it->second.get();

  std::unique_ptr<TTypeInfo> info;
  if (Ref.Kind == tkClass) {
    auto it = r.ByType.find(type);
    if (it == r.ByType.end()) return nullptr;
    // With no override the class's own descriptor is returned, and it is neither copied nor cached
    // here.
    if (NameOverride.empty()) return it->second->TypeInfo();
    // An override needs a copy so the shared descriptor keeps its name; ClassType still points at
    // the class.
    info = std::make_unique<TTypeInfo>(*it->second->TypeInfo());
  } else if (Ref.Kind == tkEnumeration && !Ref.Builtin) {
    auto it = r.Enums.find(type);
    if (it == r.Enums.end()) return nullptr;
    if (NameOverride.empty()) return it->second.get();
    info = std::make_unique<TTypeInfo>(*it->second);
  } else if (Ref.Kind == tkSet) {
    auto it = r.Enums.find(std::type_index(*Ref.Element));
    if (it == r.Enums.end()) return nullptr;
    const TTypeInfo* element = it->second.get();
    const int count = static_cast<int>(element->EnumNames.size());
    // A set of more than 64 elements cannot fit an int64 bit mask, so it is not resolved.
    if (count > 64) return nullptr;
    info = std::make_unique<TTypeInfo>();
    info->Kind = tkSet;
    info->Name = "set of " + element->Name;
    info->OrdType = UnsignedOrdType(count);
    // Three elements give 7 (bits 0..2). For 64 elements, a shift by 64 would be undefined, so -1
    // marks all bits allowed.
    info->MaxValue = count == 64 ? -1 : static_cast<std::int64_t>((std::uint64_t{1} << count) - 1);
    info->CompType = element;
  } else {
    info = std::make_unique<TTypeInfo>(BuiltinInfo(Ref));
  }
  // An override from the property wins over a name from AddTypeName, which wins over the built-in
  // name.
  if (auto it = r.TypeNames.find(type); it != r.TypeNames.end()) info->Name = it->second;
  if (!NameOverride.empty()) info->Name = NameOverride;
  const TTypeInfo* result = info.get();
  r.Resolved.emplace(key, std::move(info));
  return result;
}

int EnumValueCount(std::type_index Type) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  auto it = r.Enums.find(Type);
  // Throws rather than returning zero, because a set's width depends on this count.
  if (it == r.Enums.end())
    throw EPropertyError("The element enumeration of a set property is not registered");
  return static_cast<int>(it->second->EnumNames.size());
}

void RaiseObjectMismatch(const TObject* Value, const TClass* Expected) {
  // Value must be non-null; a null Expected prints as "?".
  throw EPropertyConvertError("An object of class " + Value->ClassName() +
                              " cannot be assigned to a property of type " +
                              (Expected != nullptr ? Expected->ClassName() : std::string("?")));
}

void RaiseEventMismatch() {
  throw EPropertyConvertError("The handler is of another event type than the property");
}

}  // namespace internal

using internal::Registry;
using internal::TPropValue;

// ---------------------------------------------------------------------------------------------
// TClassBuilderBase

void TClassBuilderBase::AddProp(std::string_view Name, const internal::TTypeRef* Type,
                                internal::TGetFn Get, internal::TMemberBytes Getter,
                                internal::TSetFn Set, internal::TMemberBytes Setter) {
  // The type reference is copied, so the builder's argument need not outlive the call.
  auto d = std::make_unique<internal::TPropDecl>();
  d->Name = std::string(Name);
  d->Type = *Type;
  d->Get = Get;
  d->Getter = Getter;
  d->Set = Set;
  d->Setter = Setter;
  // FLast is updated only after AddProperty succeeds. If the name is rejected, later qualifiers
  // still apply to the previous property.
  FLast = &internal::AddProperty(*FClass, std::move(d));
}

internal::TPropDecl& TClassBuilderBase::Last() {
  // Qualifiers always apply to the most recently added property of this builder.
  if (FLast == nullptr) throw EInvalidOperation("No property was declared before this qualifier");
  return FLast->Decl();
}

void TClassBuilderBase::SetDefault(std::int64_t Value) {
  internal::TPropDecl& d = Last();
  const TTypeKind kind = d.Type.Kind;
  // Chars, integers, enumerations and sets may carry a default stored as an int64 ordinal; other
  // kinds are refused.
  if (kind == tkFloat || kind == tkUString || kind == tkClass || kind == tkMethod)
    throw EInvalidOperation("Only an ordinal property can have a default: " + d.Name);
  d.HasDefault = true;
  d.Default = Value;
}

void TClassBuilderBase::SetStored(bool Value) {
  Last().Stored = Value;
}

void TClassBuilderBase::SetStoredIf(internal::TStoredFn Predicate, internal::TMemberBytes Member) {
  internal::TPropDecl& d = Last();
  // When set, this predicate decides IsStoredProp in place of the plain Stored flag.
  d.StoredIf = Predicate;
  d.StoredPredicate = Member;
}

void TClassBuilderBase::SetSecret() {
  Last().Secret = true;
}

void TClassBuilderBase::SetTypeName(std::string_view Name) {
  // Becomes the NameOverride in PropType. It must be set before the first PropType call, since
  // that result is cached.
  Last().TypeName = std::string(Name);
}

void TClassBuilderBase::SetElements(const internal::TTypeRef* Type) {
  // Applies to the class as a whole, not to the last property; ElementType resolves it.
  FClass->Decl().Elements = Type;
}

void TClassBuilderBase::AddMethod(std::string_view Name, const std::type_info& EventType,
                                  internal::TBindFn Bind, internal::TMemberBytes Method) {
  internal::TMethodDecl d;
  d.Name = std::string(Name);
  d.EventType = EventType;
  d.Bind = Bind;
  d.Method = Method;
  internal::AddMethod(*FClass, std::move(d));
}

namespace {
// ClassParent needs this before the definition further down, in the same unnamed namespace.
const TClass* ClassByType(std::type_index Type);
}

// ---------------------------------------------------------------------------------------------
// Enumerations

std::string GetEnumName(const TTypeInfo* TypeInfo, int Value) {
  // Null, a non-enumeration type or an ordinal outside 0..count-1 all give an empty string.
  if (TypeInfo == nullptr || TypeInfo->Kind != tkEnumeration || Value < 0 ||
      static_cast<std::size_t>(Value) >= TypeInfo->EnumNames.size())
    return std::string();
  return TypeInfo->EnumNames[static_cast<std::size_t>(Value)];
}

int GetEnumValue(const TTypeInfo* TypeInfo, std::string_view Name) {
  if (TypeInfo == nullptr || TypeInfo->Kind != tkEnumeration) return -1;
  // Case-insensitive, and the first match wins; -1 means no match or no enumeration.
  for (std::size_t i = 0; i < TypeInfo->EnumNames.size(); ++i)
    if (SameText(TypeInfo->EnumNames[i], Name)) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TPropInfo

TPropInfo::TPropInfo(std::unique_ptr<internal::TPropDecl> Decl) : FDecl(std::move(Decl)) {}
TPropInfo::~TPropInfo() = default;

const std::string& TPropInfo::Name() const noexcept {
  return FDecl->Name;
}

const TTypeInfo* TPropInfo::PropType() const {
  // Resolved once and cached. Threads racing here store the same pointer, because ResolveType
  // returns one shared descriptor per key.
  if (const TTypeInfo* t = FType.load(std::memory_order_acquire)) return t;
  const TTypeInfo* t = internal::ResolveType(FDecl->Type, FDecl->TypeName);
  // A failed resolution is not cached, so a call after the type is registered succeeds.
  if (t == nullptr)
    throw EPropertyError("The type of property " + FDecl->Class->ClassName() + "." + FDecl->Name +
                         " is not registered");
  FType.store(t, std::memory_order_release);
  return t;
}

const TClass* TPropInfo::DeclaringClass() const noexcept {
  return FDecl->Class;
}

bool TPropInfo::IsReadOnly() const noexcept {
  // Read-only and write-only mean only that the setter or getter function is absent.
  return FDecl->Set == nullptr;
}

bool TPropInfo::IsWriteOnly() const noexcept {
  return FDecl->Get == nullptr;
}

bool TPropInfo::HasDefault() const noexcept {
  return FDecl->HasDefault;
}

std::int64_t TPropInfo::Default() const noexcept {
  return FDecl->Default;
}

bool TPropInfo::IsSecret() const noexcept {
  return FDecl->Secret;
}

// ---------------------------------------------------------------------------------------------
// TClass

TClass::TClass(std::unique_ptr<internal::TClassDecl> Decl) : FDecl(std::move(Decl)) {}
TClass::~TClass() = default;

const std::string& TClass::ClassName() const noexcept {
  return FDecl->Name;
}

const std::string& TClass::UnitName() const noexcept {
  return FDecl->Unit;
}

std::string TClass::QualifiedClassName() const {
  // Same form as the keys of ByQualifiedName, so GetClass finds a class by this text.
  return FDecl->Unit.empty() ? FDecl->Name : FDecl->Unit + "." + FDecl->Name;
}

const TClass* TClass::ClassParent() const {
  // A class without a parent is a root, and chain walks stop there.
  if (!FDecl->Hooks.HasParent) return nullptr;
  if (const TClass* p = FParent.load(std::memory_order_acquire)) return p;
  const TClass* p = ClassByType(FDecl->Hooks.ParentType);
  // The parent must be registered by the first call here, not by the time the child was
  // registered.
  if (p == nullptr)
    throw EInvalidOperation("The parent class of " + FDecl->Name + " is not registered");
  FParent.store(p, std::memory_order_release);
  return p;
}

bool TClass::InheritsFrom(const TClass* AClass) const {
  // A class inherits from itself; a null argument never matches.
  if (AClass == nullptr) return false;
  for (const TClass* c = this; c != nullptr; c = c->ClassParent())
    if (c == AClass) return true;
  return false;
}

bool TClass::InheritsFromClassName(std::string_view Name) const {
  for (const TClass* c = this; c != nullptr; c = c->ClassParent())
    if (c->ClassName() == Name) return true;
  return false;
}

bool TClass::IsInstance(const TObject* Obj) const {
  return Obj != nullptr && FDecl->Hooks.IsInstance(Obj);
}

const TTypeInfo* TClass::TypeInfo() const noexcept {
  return &FDecl->TypeInfo;
}

const TTypeInfo* TClass::ElementType() const {
  if (FDecl->Elements == nullptr) return nullptr;
  // No element type gives null. An unregistered one also gives null, from ResolveType.
  return internal::ResolveType(*FDecl->Elements, std::string());
}

bool TClass::CanCreate() const noexcept {
  return FDecl->Hooks.Create != nullptr;
}

std::unique_ptr<TObject> TClass::Create() const {
  // Classes registered without a Create hook cannot be built by reflection.
  if (FDecl->Hooks.Create == nullptr)
    throw EInvalidOperation("Cannot create an instance of class " + FDecl->Name);
  return FDecl->Hooks.Create();
}

TComponent* TClass::CreateComponent(TComponent* AOwner) const {
  if (FDecl->Hooks.CreateComponent == nullptr)
    throw EInvalidOperation("Cannot create a component of class " + FDecl->Name);
  return FDecl->Hooks.CreateComponent(AOwner);
}

std::vector<const TPropInfo*> TClass::Properties() const {
  std::vector<const TPropInfo*> list;
  // Ancestors come first, through recursion. For a parent with [Left, Top] and a child declaring
  // Top and Width, the result is [Left, child's Top, Width].
  if (const TClass* parent = ClassParent()) list = parent->Properties();
  for (const auto& p : FDecl->Properties) {
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const TPropInfo* q) { return SameText(q->Name(), p->Name()); });
    // A same-named property, ignoring case, takes the inherited one's slot, so the list holds one
    // entry per name.
    if (same != list.end())
      *same = p.get();
    else
      list.push_back(p.get());
  }
  return list;
}

std::vector<const TPropInfo*> TClass::SortedProperties() const {
  std::vector<const TPropInfo*> list = Properties();
  std::stable_sort(list.begin(), list.end(), [](const TPropInfo* a, const TPropInfo* b) {
    const int c = CompareText(a->Name(), b->Name());
    // Case-insensitive order, with case-sensitive order breaking ties so "Name" and "name" always
    // sort the same way.
    return c != 0 ? c < 0 : CompareStr(a->Name(), b->Name()) < 0;
  });
  return list;
}

const TPropInfo* TClass::FindProperty(std::string_view Name) const {
  // Searching from the class upward makes a redeclared property shadow the inherited one, as
  // Properties() does.
  for (const TClass* c = this; c != nullptr; c = c->ClassParent())
    for (const auto& p : c->FDecl->Properties)
      if (SameText(p->Name(), Name)) return p.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Registry look-ups

namespace {
// Atomic so the handler may be replaced while other threads call GetClass.
std::atomic<internal::TClassMissHandler> gClassMissHandler{nullptr};

const TClass* RegisteredClass(const std::string& Name) {
  auto& r = Registry();
  std::lock_guard lock(r.Lock);
  // An exact, case-sensitive match on the qualified name comes first; then the short name, taking
  // the first class registered with it.
  if (auto it = r.ByQualifiedName.find(Name); it != r.ByQualifiedName.end()) return it->second;
  if (auto it = r.ByName.find(Name); it != r.ByName.end()) return it->second.front();
  return nullptr;
}
}  // namespace

const TClass* GetClass(std::string_view Name) {
  const std::string name(Name);
  // RegisteredClass releases the lock before returning, so the handler runs unlocked and may
  // register classes.
  if (const TClass* c = RegisteredClass(name)) return c;
  // An unknown name is looked up once more after the miss handler registered more classes.
  const internal::TClassMissHandler handler = gClassMissHandler.load();
  // A handler that reports nothing added skips the second lookup. The handler is called again on
  // every miss.
  if (handler == nullptr || !handler()) return nullptr;
  return RegisteredClass(name);
}

namespace internal {
void SetClassMissHandler(TClassMissHandler Handler) noexcept {
  gClassMissHandler.store(Handler);
}
}  // namespace internal

const TClass* FindClass(std::string_view Name) {
  const TClass* c = GetClass(Name);
  // Same lookup as GetClass, but a miss throws instead of returning null.
  if (c == nullptr) throw EClassNotFound("Class " + std::string(Name) + " not found");
  return c;
}

namespace {
const TClass* ClassByType(std::type_index Type) {
  auto& r = Registry();
  std::lock_guard lock(r.Lock);
  auto it = r.ByType.find(Type);
  // Returns null for an unregistered type and does not throw.
  return it == r.ByType.end() ? nullptr : it->second.get();
}
}  // namespace

const TClass* ClassOfType(const std::type_info& Type) {
  return ClassByType(std::type_index(Type));
}

const TClass* ClassOf(const TObject* Obj) {
  if (Obj == nullptr) return nullptr;
  const std::string name = Obj->ClassName();
  // The exact C++ type is checked first, so the registered class for that very type wins over any
  // same-named class.
  const std::type_index type(typeid(*Obj));
  auto& r = Registry();
  std::lock_guard lock(r.Lock);
  if (auto it = r.ByName.find(name); it != r.ByName.end()) {
    for (const TClass* c : it->second)
      if (c->Decl().Hooks.Type == type) return c;
    // An unregistered descendant that keeps its ancestor's ClassName().
    for (const TClass* c : it->second)
      if (c->IsInstance(Obj)) return c;
  }
  // A class that names itself but was not registered: its nearest registered ancestor.
  const TClass* best = nullptr;
  // A candidate replaces best only when it descends from it. With TControl and TButton registered,
  // an unregistered subclass of TButton resolves to TButton in either registration order.
  for (const TClass* c : r.Classes)
    if (c->IsInstance(Obj) && (best == nullptr || c->InheritsFrom(best))) best = c;
  return best;
}

std::vector<const TClass*> RegisteredClasses() {
  auto& r = Registry();
  std::lock_guard lock(r.Lock);
  // Returns a copy, so callers can iterate while other threads register classes.
  return std::vector<const TClass*>(r.Classes.begin(), r.Classes.end());
}

bool InheritsFromClassName(const TObject* Obj, std::string_view ClassName) {
  const TClass* c = ClassOf(Obj);
  // A null object, or one whose class cannot be found, gives false.
  return c != nullptr && c->InheritsFromClassName(ClassName);
}

const TPropInfo* GetPropInfo(const TClass* AClass, std::string_view Name) {
  return AClass == nullptr ? nullptr : AClass->FindProperty(Name);
}

const TPropInfo* GetPropInfo(const TObject* Obj, std::string_view Name) {
  return GetPropInfo(ClassOf(Obj), Name);
}

// ---------------------------------------------------------------------------------------------
// Access by descriptor

namespace {

std::string FullName(const TPropInfo* P) {
  // Messages name the declaring class, which may be an ancestor of the object's class.
  return P->DeclaringClass()->ClassName() + "." + P->Name();
}

void CheckTarget(const TObject* Instance, const TPropInfo* P) {
  if (P == nullptr) throw EPropertyError("No property given");
  if (Instance == nullptr)
    throw EPropertyError("Property " + FullName(P) + " used without an object");
  // The object must pass the declaring class's own IsInstance hook, so a descendant's object is
  // accepted.
  if (!P->DeclaringClass()->IsInstance(Instance))
    throw EPropertyError("Property " + FullName(P) + " does not belong to class " +
                         Instance->ClassName());
}

/// The property's type after checking that its kind is one of Kinds; What names the kinds.
const TTypeInfo* RequireKind(const TPropInfo* P, std::initializer_list<TTypeKind> Kinds,
                             const char* What) {
  // PropType throws first if the property's type was never registered.
  const TTypeInfo* t = P->PropType();
  if (std::find(Kinds.begin(), Kinds.end(), t->Kind) == Kinds.end())
    throw EPropertyError("Property " + FullName(P) + " is not " + What);
  return t;
}

TPropValue Read(const TObject* Instance, const TPropInfo* P) {
  CheckTarget(Instance, P);
  if (P->IsWriteOnly()) throw EPropertyError("Property " + FullName(P) + " is write-only");
  TPropValue value;
  // The getter gets the object and the member bytes saved at declaration and fills the value for
  // the property's kind.
  P->Decl().Get(*Instance, P->Decl().Getter, value);
  return value;
}

void Write(TObject* Instance, const TPropInfo* P, const TPropValue& Value) {
  CheckTarget(Instance, P);
  if (P->IsReadOnly()) throw EPropertyError("Property " + FullName(P) + " is read-only");
  // Only the range and kind checks of the typed setters run before this; Write adds the null and
  // read-only checks.
  P->Decl().Set(*Instance, P->Decl().Setter, Value);
}

constexpr std::initializer_list<TTypeKind> kOrdinalKinds = {tkInteger, tkChar, tkEnumeration, tkSet,
                                                            tkInt64};

[[noreturn]] void RaiseBadText(const TPropInfo* P, std::string_view Text) {
  // The message quotes the caller's text as given, before any trimming.
  throw EPropertyConvertError("'" + std::string(Text) + "' is not a valid value for property " +
                              FullName(P));
}

std::string SetText(const TTypeInfo* T, std::int64_t Bits, bool Brackets) {
  std::string out;
  const auto& names = T->CompType->EnumNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Bit i stands for element i. With names {A,B,C}, Bits 5 gives "A,C", or "[A,C]" with
    // brackets, and 0 gives "" or "[]". Bits past the last name are ignored.
    if (((static_cast<std::uint64_t>(Bits) >> i) & 1u) == 0) continue;
    if (!out.empty()) out += ',';
    out += names[i];
  }
  return Brackets ? "[" + out + "]" : out;
}

}  // namespace

std::int64_t GetOrdProp(const TObject* Instance, const TPropInfo* PropInfo) {
  // CheckTarget runs before RequireKind so that a null descriptor throws a clear error instead of
  // being dereferenced in PropType.
  CheckTarget(Instance, PropInfo);
  RequireKind(PropInfo, kOrdinalKinds, "of an ordinal type");
  return Read(Instance, PropInfo).Ord;
}

void SetOrdProp(TObject* Instance, const TPropInfo* PropInfo, std::int64_t Value) {
  CheckTarget(Instance, PropInfo);
  const TTypeInfo* t = RequireKind(PropInfo, kOrdinalKinds, "of an ordinal type");
  bool inRange = true;
  // For a 3-element set (MaxValue 7), the value 8 is refused; a 64-element set, with MaxValue -1,
  // accepts every pattern.
  if (t->Kind == tkSet)
    inRange = (static_cast<std::uint64_t>(Value) & ~static_cast<std::uint64_t>(t->MaxValue)) == 0;
  else if (t->Kind != tkInt64)
    inRange = Value >= t->MinValue && Value <= t->MaxValue;
  if (!inRange)
    throw EPropertyConvertError("Value " + IntToStr(Value) + " is out of range for property " +
                                FullName(PropInfo));
  TPropValue v;
  v.Ord = Value;
  Write(Instance, PropInfo, v);
}

double GetFloatProp(const TObject* Instance, const TPropInfo* PropInfo) {
  CheckTarget(Instance, PropInfo);
  RequireKind(PropInfo, {tkFloat}, "of a floating-point type");
  return Read(Instance, PropInfo).Float;
}

void SetFloatProp(TObject* Instance, const TPropInfo* PropInfo, double Value) {
  CheckTarget(Instance, PropInfo);
  const TTypeInfo* t = RequireKind(PropInfo, {tkFloat}, "of a floating-point type");
  // Double properties, infinities and NaN pass unchecked; only a finite value above FLT_MAX on a
  // Single property is examined.
  if (t->FloatType == ftSingle && std::isfinite(Value) && std::fabs(Value) > FLT_MAX) {
    // A text of FLT_MAX (its shortest one, or 15 digits rounded up) lies just above it as a
    // double; everything that rounds to it as a single is taken as it.
    constexpr double kSingleOverflow = 0x1.ffffffp127;  // half a step above FLT_MAX
    if (std::fabs(Value) >= kSingleOverflow)
      throw EPropertyConvertError("Value " + FloatToStr(Value) + " is out of range for property " +
                                  FullName(PropInfo));
    // Values between FLT_MAX and the half step are clamped, keeping their sign, so
    // -3.4028234664e38 is written as -FLT_MAX.
    Value = std::copysign(static_cast<double>(FLT_MAX), Value);
  }
  TPropValue v;
  v.Float = Value;
  Write(Instance, PropInfo, v);
}

std::string GetStrProp(const TObject* Instance, const TPropInfo* PropInfo) {
  CheckTarget(Instance, PropInfo);
  RequireKind(PropInfo, {tkUString}, "of a string type");
  return Read(Instance, PropInfo).Str;
}

void SetStrProp(TObject* Instance, const TPropInfo* PropInfo, std::string_view Value) {
  CheckTarget(Instance, PropInfo);
  RequireKind(PropInfo, {tkUString}, "of a string type");
  TPropValue v;
  v.Str = std::string(Value);
  Write(Instance, PropInfo, v);
}

std::string GetEnumProp(const TObject* Instance, const TPropInfo* PropInfo) {
  CheckTarget(Instance, PropInfo);
  const TTypeInfo* t = RequireKind(PropInfo, {tkEnumeration}, "of an enumeration type");
  // A stored ordinal outside the enumeration's names comes back as an empty string.
  return GetEnumName(t, static_cast<int>(Read(Instance, PropInfo).Ord));
}

void SetEnumProp(TObject* Instance, const TPropInfo* PropInfo, std::string_view Value) {
  CheckTarget(Instance, PropInfo);
  const TTypeInfo* t = RequireKind(PropInfo, {tkEnumeration}, "of an enumeration type");
  const int v = GetEnumValue(t, Value);
  if (v < 0) RaiseBadText(PropInfo, Value);
  // Names match regardless of case. SetOrdProp then repeats the range check and performs the
  // write.
  SetOrdProp(Instance, PropInfo, v);
}

std::string GetSetProp(const TObject* Instance, const TPropInfo* PropInfo, bool Brackets) {
  CheckTarget(Instance, PropInfo);
  const TTypeInfo* t = RequireKind(PropInfo, {tkSet}, "of a set type");
  // The stored bits are read back as element names in declaration order.
  return SetText(t, Read(Instance, PropInfo).Ord, Brackets);
}

void SetSetProp(TObject* Instance, const TPropInfo* PropInfo, std::string_view Value) {
  CheckTarget(Instance, PropInfo);
  const TTypeInfo* t = RequireKind(PropInfo, {tkSet}, "of a set type");
  std::string text = Trim(Value);
  // Only one outer pair of brackets is removed, and the inner text is trimmed again.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
    text = Trim(std::string_view(text).substr(1, text.size() - 2));
  std::int64_t bits = 0;
  std::size_t start = 0;
  // An empty text gives the empty set. Testing start <= size also examines the segment after a
  // final comma, which is empty and so throws, as does "A,,B".
  while (!text.empty() && start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string name = Trim(std::string_view(text).substr(start, comma - start));
    const int v = GetEnumValue(t->CompType, name);
    if (v < 0) RaiseBadText(PropInfo, Value);
    // "[A, C]" over {A,B,C} sets bits 0 and 2, giving 5; a repeated name sets its bit again.
    bits |= std::int64_t{1} << v;
    start = comma + 1;
  }
  SetOrdProp(Instance, PropInfo, bits);
}

TObject* GetObjectProp(const TObject* Instance, const TPropInfo* PropInfo) {
  CheckTarget(Instance, PropInfo);
  RequireKind(PropInfo, {tkClass}, "of a class type");
  return Read(Instance, PropInfo).Obj;
}

void SetObjectProp(TObject* Instance, const TPropInfo* PropInfo, TObject* Value) {
  CheckTarget(Instance, PropInfo);
  const TTypeInfo* t = RequireKind(PropInfo, {tkClass}, "of a class type");
  // Null is always accepted; otherwise the object must be an instance of the property's class.
  if (Value != nullptr && !t->ClassType->IsInstance(Value))
    internal::RaiseObjectMismatch(Value, t->ClassType);
  TPropValue v;
  v.Obj = Value;
  Write(Instance, PropInfo, v);
}

TMethod GetMethodProp(const TObject* Instance, const TPropInfo* PropInfo) {
  CheckTarget(Instance, PropInfo);
  RequireKind(PropInfo, {tkMethod}, "an event");
  return Read(Instance, PropInfo).Method;
}

void SetMethodProp(TObject* Instance, const TPropInfo* PropInfo, const TMethod& Value) {
  CheckTarget(Instance, PropInfo);
  RequireKind(PropInfo, {tkMethod}, "an event");
  TPropValue v;
  v.Method = Value;
  Write(Instance, PropInfo, v);
}

std::string GetPropText(const TObject* Instance, const TPropInfo* PropInfo) {
  CheckTarget(Instance, PropInfo);
  const TTypeInfo* t = PropInfo->PropType();
  switch (t->Kind) {
    case tkInteger:
    case tkInt64: {
      const std::int64_t v = GetOrdProp(Instance, PropInfo);
      // An unsigned 64-bit value is kept as a signed bit pattern, so it is cast back to print
      // 18446744073709551615 rather than -1.
      return t->OrdType == otUQWord ? IntToStr(static_cast<std::uint64_t>(v)) : IntToStr(v);
    }
    case tkChar:
      // A char is returned as the single byte it holds.
      return std::string(1, static_cast<char>(GetOrdProp(Instance, PropInfo)));
    case tkEnumeration:
      return GetEnumProp(Instance, PropInfo);
    case tkSet:
      return GetSetProp(Instance, PropInfo, true);
    case tkFloat:
      return FloatToStr(GetFloatProp(Instance, PropInfo));
    case tkUString:
      return GetStrProp(Instance, PropInfo);
    default:
      // Class and event properties have no text form.
      throw EPropertyError("Property " + FullName(PropInfo) + " has no text form");
  }
}

void SetPropText(TObject* Instance, const TPropInfo* PropInfo, std::string_view Value) {
  CheckTarget(Instance, PropInfo);
  const TTypeInfo* t = PropInfo->PropType();
  switch (t->Kind) {
    case tkInteger:
    case tkInt64: {
      std::int64_t v = 0;
      // Signed parsing comes first, so negative text works for signed properties and fails for
      // unsigned ones at the range check.
      if (!TryStrToInt64(Value, v)) {
        // Decimal text above the signed range of an unsigned 64-bit property.
        std::uint64_t u = 0;
        const std::string text = Trim(Value);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), u);
        // from_chars accepts neither signs nor surrounding spaces, hence the trim. Only otUQWord
        // properties may use this path; "18446744073709551615" is stored as the bit pattern of -1.
        if (t->OrdType != otUQWord || ec != std::errc() || end != text.data() + text.size())
          RaiseBadText(PropInfo, Value);
        v = static_cast<std::int64_t>(u);
      }
      SetOrdProp(Instance, PropInfo, v);
      return;
    }
    case tkChar:
      // The text must be exactly one byte and is not trimmed, so " " sets a space.
      if (Value.size() != 1) RaiseBadText(PropInfo, Value);
      SetOrdProp(Instance, PropInfo, static_cast<unsigned char>(Value[0]));
      return;
    case tkEnumeration:
      // Booleans also accept untrimmed "0" and "1"; other text must be an enumeration name, which
      // is trimmed and matched ignoring case.
      if (t->IsBoolean && (Value == "0" || Value == "1")) {
        SetOrdProp(Instance, PropInfo, Value == "1" ? 1 : 0);
        return;
      }
      SetEnumProp(Instance, PropInfo, Trim(Value));
      return;
    case tkSet:
      SetSetProp(Instance, PropInfo, Value);
      return;
    case tkFloat: {
      double v = 0;
      // A parsed value still goes through SetFloatProp's Single clamp and overflow check.
      if (!TryStrToFloat(Value, v)) RaiseBadText(PropInfo, Value);
      SetFloatProp(Instance, PropInfo, v);
      return;
    }
    case tkUString:
      // Strings are stored verbatim, without trimming.
      SetStrProp(Instance, PropInfo, Value);
      return;
    default:
      throw EPropertyError("Property " + FullName(PropInfo) + " has no text form");
  }
}

bool IsStoredProp(const TObject* Instance, const TPropInfo* PropInfo) {
  CheckTarget(Instance, PropInfo);
  const internal::TPropDecl& d = PropInfo->Decl();
  // A StoredIf predicate, when present, overrides the plain Stored flag.
  return d.StoredIf != nullptr ? d.StoredIf(*Instance, d.StoredPredicate) : d.Stored;
}

// ---------------------------------------------------------------------------------------------
// Published methods

std::string MethodName(const TObject* Root, const TMethod& Handler) {
  // A null root or an unassigned handler gives an empty name, as does a handler that matches
  // nothing.
  if (Root == nullptr || !Handler.Assigned()) return std::string();
  // Binding needs a mutable root; the bound handler is only compared, never called.
  TObject* root = const_cast<TObject*>(Root);
  // The walk starts at the most derived class, and the first method of the same event type whose
  // bound handler equals Handler wins.
  for (const TClass* c = ClassOf(Root); c != nullptr; c = c->ClassParent())
    for (const auto& m : c->Decl().Methods)
      if (m.EventType == std::type_index(Handler.EventType()) && m.Bind(*root, m.Method) == Handler)
        return m.Name;
  return std::string();
}

TMethod MethodAddress(TObject* Root, std::string_view Name) {
  // Names match regardless of case, and a derived class's method shadows an ancestor's. No match
  // gives an unassigned TMethod.
  if (Root == nullptr) return TMethod();
  for (const TClass* c = ClassOf(Root); c != nullptr; c = c->ClassParent())
    for (const auto& m : c->Decl().Methods)
      if (SameText(m.Name, Name)) return m.Bind(*Root, m.Method);
  return TMethod();
}

}  // namespace nephora
