#pragma once
// Run-time type information of the class-library stand-in: the class registry (find a class
// by name, create an object from its class, the class of an object and its ancestors) and
// the published properties and methods of each class, read and written through their
// descriptors. Classes declare themselves with the builder of platform/objects/Rtti.h.
//
// Threads: look-ups and property access may run on any thread. Classes are registered while
// the library loads (static registration objects) or by the application before other threads
// use them; a class's declaration is not changed once it is in use.

#include <any>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/objects/Events.h"
#include "platform/objects/Exceptions.h"

namespace nephora {

class TObject;
class TComponent;
class TClass;

/// No class is registered under the name asked for (FindClass).
class EClassNotFound : public Exception {
 public:
  using Exception::Exception;
};

/// A property is used in a way it does not allow: read-only, write-only, of another kind, on
/// an object of another class, or its type was never registered.
class EPropertyError : public Exception {
 public:
  using Exception::Exception;
};

/// A value does not fit a property: out of range, an unknown enumeration name, unreadable text,
/// an object of the wrong class, a handler of the wrong event type.
class EPropertyConvertError : public EPropertyError {
 public:
  using EPropertyError::EPropertyError;
};

/// The kind of a type, as the persistence layer and its hooks see it. Text properties are
/// tkUString (UTF-8 std::string); integers of up to 32 bits tkInteger, 64-bit ones tkInt64;
/// Booleans are enumerations whose type says IsBoolean; date-time types are tkFloat named
/// "TDateTime", "TDate" or "TTime"; objects, owned or referenced, are tkClass; events tkMethod.
/// The other kinds exist for code that handles every kind; no declared property has them.
enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure
};

/// Width and signedness of an ordinal type.
enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otSQWord, otUQWord };
enum TFloatType { ftSingle, ftDouble };

/// The description of one type. Made and owned by the registry; handed out as const pointers
/// that stay valid for the life of the process.
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  /// The declared type name ("Integer", "string", "Boolean", "TDateTime", "TCloudLocale",
  /// "TCloudApp", "TNotifyEvent", ...).
  std::string Name;
  /// Ordinal kinds (tkInteger, tkChar, tkEnumeration, tkSet, tkInt64).
  TOrdType OrdType = otSLong;
  /// Value range of the ordinal kinds except tkInt64 (for a set: its bit masks).
  std::int64_t MinValue = 0;
  std::int64_t MaxValue = 0;
  TFloatType FloatType = ftDouble;
  /// Value names of an enumeration, by ordinal; "False", "True" for Booleans.
  std::vector<std::string> EnumNames;
  bool IsBoolean = false;
  /// Element enumeration of a set.
  const TTypeInfo* CompType = nullptr;
  /// Declared class of a tkClass type.
  const TClass* ClassType = nullptr;
};

/// The name of value Value of an enumeration type; empty when out of range or when TypeInfo is
/// not an enumeration.
std::string GetEnumName(const TTypeInfo* TypeInfo, int Value);
/// The ordinal of the value named Name (ASCII letter case ignored); -1 when there is none.
int GetEnumValue(const TTypeInfo* TypeInfo, std::string_view Name);

/// An event handler of any event type, as a published event property holds it. Compares equal
/// to another when both are unassigned or both hold equal handlers of the same event type.
class TMethod {
 public:
  TMethod() = default;
  template <class... A>
  TMethod(const TEvent<A...>& Handler)
      : FHandler(Handler), FAssigned(&IsAssigned<A...>), FEqual(&AreEqual<A...>) {}

  bool Assigned() const noexcept { return FAssigned != nullptr && FAssigned(FHandler); }
  /// typeid of the event type held (typeid(void) for a default-constructed TMethod).
  const std::type_info& EventType() const noexcept { return FHandler.type(); }
  /// The handler as event type Ev; nullptr when another type is held.
  template <class Ev>
  const Ev* As() const noexcept {
    return std::any_cast<Ev>(&FHandler);
  }

  friend bool operator==(const TMethod& A, const TMethod& B) {
    if (!A.Assigned() || !B.Assigned()) return !A.Assigned() && !B.Assigned();
    return A.EventType() == B.EventType() && A.FEqual(A.FHandler, B.FHandler);
  }

 private:
  template <class... A>
  static bool IsAssigned(const std::any& H) {
    return std::any_cast<const TEvent<A...>&>(H).Assigned();
  }
  template <class... A>
  static bool AreEqual(const std::any& X, const std::any& Y) {
    return std::any_cast<const TEvent<A...>&>(X) == std::any_cast<const TEvent<A...>&>(Y);
  }

  std::any FHandler;
  bool (*FAssigned)(const std::any&) = nullptr;
  bool (*FEqual)(const std::any&, const std::any&) = nullptr;
};

namespace internal {
struct TPropDecl;
struct TMethodDecl;
struct TClassDecl;
class TRegistry;
}  // namespace internal

/// The descriptor of one published property. Owned by its class; valid for the life of the
/// process.
class TPropInfo {
 public:
  explicit TPropInfo(std::unique_ptr<internal::TPropDecl> Decl);
  ~TPropInfo();
  TPropInfo(const TPropInfo&) = delete;
  TPropInfo& operator=(const TPropInfo&) = delete;

  const std::string& Name() const noexcept;
  /// The property's type; raises EPropertyError when that type (an enumeration, a class) was
  /// never registered.
  const TTypeInfo* PropType() const;
  TTypeKind Kind() const { return PropType()->Kind; }
  /// The declared type name ("TDateTime", "TColor", "TCloudApp", ...).
  const std::string& TypeName() const { return PropType()->Name; }
  /// The class whose declaration holds this descriptor.
  const TClass* DeclaringClass() const noexcept;

  bool IsReadOnly() const noexcept;
  bool IsWriteOnly() const noexcept;
  /// The declared default value of an ordinal property; HasDefault is false without one.
  bool HasDefault() const noexcept;
  std::int64_t Default() const noexcept;
  /// The property holds a secret (an application secret, a password, a token text).
  bool IsSecret() const noexcept;

  const internal::TPropDecl& Decl() const noexcept { return *FDecl; }
  internal::TPropDecl& Decl() noexcept { return *FDecl; }

 private:
  std::unique_ptr<internal::TPropDecl> FDecl;
  mutable std::atomic<const TTypeInfo*> FType{nullptr};  // resolved once
};

/// A class as the registry knows it: its name, parent, published properties and methods, and
/// how to make an instance. Declared with RegisterClass (platform/objects/Rtti.h); owned by the
/// registry for the life of the process.
class TClass {
 public:
  explicit TClass(std::unique_ptr<internal::TClassDecl> Decl);
  ~TClass();
  TClass(const TClass&) = delete;
  TClass& operator=(const TClass&) = delete;

  /// The name ClassName() of an instance gives ("TCloudBase").
  const std::string& ClassName() const noexcept;
  /// The unit (module) name given at registration; empty when none was given.
  const std::string& UnitName() const noexcept;
  /// "Unit.TName", or the class name alone when no unit was given.
  std::string QualifiedClassName() const;
  /// The parent class; nullptr for TObject.
  const TClass* ClassParent() const;
  /// This class is AClass or descends from it; false for nullptr.
  bool InheritsFrom(const TClass* AClass) const;
  /// This class or one of its ancestors is named Name (letter case counting).
  bool InheritsFromClassName(std::string_view Name) const;
  /// Obj is an instance of this class (or of a descendant); false for nullptr.
  bool IsInstance(const TObject* Obj) const;
  /// The tkClass type of this class.
  const TTypeInfo* TypeInfo() const noexcept;
  /// The type of the values a generic container class holds, as its registration declared
  /// it (platform/objects/Rtti.h, Elements); nullptr for other classes, for classes derived from a
  /// container (ask the ancestor), and for an element class that is not registered.
  const TTypeInfo* ElementType() const;

  /// False for abstract classes and classes without a usable constructor.
  bool CanCreate() const noexcept;
  /// A new instance that the caller owns: a component is made without an owner (its
  /// AfterConstruction has run), any other class by its default constructor. Raises
  /// EInvalidOperation when CanCreate is false.
  std::unique_ptr<TObject> Create() const;
  /// A new component owned and freed by AOwner (not null). Raises EInvalidOperation for a
  /// class that is not a component or that cannot be created.
  TComponent* CreateComponent(TComponent* AOwner) const;

  /// The published properties, inherited ones first, each in declaration order; a property
  /// declared again by a descendant keeps its ancestor's place.
  std::vector<const TPropInfo*> Properties() const;
  /// The same, sorted by name (ASCII letter case ignored, then counting).
  std::vector<const TPropInfo*> SortedProperties() const;
  /// The property named Name (ASCII letter case ignored), the most derived declaration;
  /// nullptr when there is none.
  const TPropInfo* FindProperty(std::string_view Name) const;

  const internal::TClassDecl& Decl() const noexcept { return *FDecl; }
  internal::TClassDecl& Decl() noexcept { return *FDecl; }

 private:
  std::unique_ptr<internal::TClassDecl> FDecl;
  mutable std::atomic<const TClass*> FParent{nullptr};  // resolved once
};

/// The registered class named Name ("TName" or "Unit.TName"); nullptr when there is none.
const TClass* GetClass(std::string_view Name);
/// As GetClass, but raises EClassNotFound "Class <Name> not found".
const TClass* FindClass(std::string_view Name);
/// The class of Obj: the class registered under Obj->ClassName() for Obj's type, else the
/// most derived registered class Obj is an instance of; nullptr for nullptr.
const TClass* ClassOf(const TObject* Obj);
/// The registered class of C++ type Type; nullptr when it was not registered.
const TClass* ClassOfType(const std::type_info& Type);
/// Every registered class, in registration order.
std::vector<const TClass*> RegisteredClasses();

/// Obj's class or one of its ancestors is named ClassName (letter case counting).
bool InheritsFromClassName(const TObject* Obj, std::string_view ClassName);

/// The published property of Obj's (or AClass's) class named Name; nullptr when none.
const TPropInfo* GetPropInfo(const TObject* Obj, std::string_view Name);
const TPropInfo* GetPropInfo(const TClass* AClass, std::string_view Name);

// Access by descriptor. Each raises EPropertyError when Instance is null or not of the
// property's class, when the property cannot be read (getters) or written (setters), or when
// it is of another kind; EPropertyConvertError when a value does not fit.

/// tkInteger, tkChar, tkEnumeration (a Boolean gives 0 or 1), tkSet (the bit mask of its
/// members) and tkInt64 (an unsigned 64-bit value travels as its bit pattern). Setting
/// checks the range of the property's type.
std::int64_t GetOrdProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetOrdProp(TObject* Instance, const TPropInfo* PropInfo, std::int64_t Value);
double GetFloatProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetFloatProp(TObject* Instance, const TPropInfo* PropInfo, double Value);
std::string GetStrProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetStrProp(TObject* Instance, const TPropInfo* PropInfo, std::string_view Value);
/// The value name of an enumeration property; setting takes a name (letter case ignored).
std::string GetEnumProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetEnumProp(TObject* Instance, const TPropInfo* PropInfo, std::string_view Value);
/// The member names of a set property joined by ",", in brackets when Brackets is true;
/// setting takes that form with or without brackets (blanks ignored).
std::string GetSetProp(const TObject* Instance, const TPropInfo* PropInfo, bool Brackets = false);
void SetSetProp(TObject* Instance, const TPropInfo* PropInfo, std::string_view Value);
/// The object a tkClass property holds. Setting an owned object (App, Scopes) copies the
/// value into it through the property's setter; setting a reference stores the pointer.
TObject* GetObjectProp(const TObject* Instance, const TPropInfo* PropInfo);
void SetObjectProp(TObject* Instance, const TPropInfo* PropInfo, TObject* Value);
TMethod GetMethodProp(const TObject* Instance, const TPropInfo* PropInfo);
/// An unassigned Value clears the handler; a handler of another event type raises.
void SetMethodProp(TObject* Instance, const TPropInfo* PropInfo, const TMethod& Value);

/// The value as text: integers in decimal, floats as FloatToStr (15 significant digits),
/// strings as they are, a character as itself, Booleans and enumerations by value name, sets
/// as GetSetProp with brackets. tkClass and tkMethod properties have no text form and raise.
std::string GetPropText(const TObject* Instance, const TPropInfo* PropInfo);
/// Sets the value from the text form of GetPropText (integers also in hexadecimal with "$"
/// or "0x", Booleans also as 0 and 1).
void SetPropText(TObject* Instance, const TPropInfo* PropInfo, std::string_view Value);

/// Whether the property's value is stored (the declared "stored" flag or predicate).
bool IsStoredProp(const TObject* Instance, const TPropInfo* PropInfo);

/// The name of the method that Root's class publishes and Handler is bound to (on Root);
/// empty when Handler is unassigned or no such method is published.
std::string MethodName(const TObject* Root, const TMethod& Handler);
/// A handler bound to the method that Root's class publishes as Name (ASCII letter case
/// ignored); unassigned when there is none.
TMethod MethodAddress(TObject* Root, std::string_view Name);

}  // namespace nephora
