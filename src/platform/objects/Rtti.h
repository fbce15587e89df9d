#pragma once
// Declaring classes, enumerations and published properties for the run-time type information
// of platform/objects/TypInfo.h. A class declares itself once, in a source file, with a static
// registration object built at load time:
//
//   const TTypeInfo* const KindType = RegisterEnum<TShapeKind>("TShapeKind", {"skBox", "skRound"});
//   const TClass* const ShapeClass =
//       RegisterClass<TShape, TPersistent>("TShape")
//           .Property("Caption", &TShape::Caption)                      // a public field
//           .Property("Kind", &TShape::Kind).Default(skBox)
//           .Property("Lines", &TShape::Lines, &TShape::SetLines)       // getter and setter
//           .Property("Modified", &TShape::Modified).TypeName("TDateTime")
//           .Property("Password", &TShape::Password, &TShape::SetPassword).Secret()
//           .Property("OnClick", &TShape::OnClick)                      // an event field
//           .Method("ShapeClick", &TShape::ShapeClick);                 // a published method
//
// The parent class may be declared in another source file: parents, enumerations and class
// types are looked up when first used, so the order of static initialisation does not matter.

// Each Property call costs little to compile: the member pointer is kept as bytes, and the
// code that reads or writes it is a plain function shared by every property of the same class
// and member type; the rest of the work is done by non-template functions (TypInfo.cpp).

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

namespace internal {

/// A property value in transit. The property's kind says which member holds it: Ord for the
/// ordinal kinds (a set as the bit mask of its members), Float, Str, Obj or Method.
struct TPropValue {
  std::int64_t Ord = 0;
  double Float = 0;
  std::string Str;
  TObject* Obj = nullptr;
  TMethod Method;
};

/// A member pointer (field, getter, setter, predicate, method) kept as bits; small enough to
/// travel in registers.
struct TMemberBytes {
  std::uint64_t Lo = 0;
  std::uint64_t Hi = 0;
};

template <class M>
constexpr TMemberBytes ToBytes(M Member) {
  static_assert(sizeof(M) == 8 || sizeof(M) == 16, "unexpected member pointer size");
  if constexpr (sizeof(M) == 16)
    return std::bit_cast<TMemberBytes>(Member);
  else
    return TMemberBytes{std::bit_cast<std::uint64_t>(Member), 0};
}

template <class M>
M FromBytes(TMemberBytes B) {
  if constexpr (sizeof(M) == 16)
    return std::bit_cast<M>(B);
  else
    return std::bit_cast<M>(B.Lo);
}

using TGetFn = void (*)(const TObject& Obj, TMemberBytes Member, TPropValue& Out);
using TSetFn = void (*)(TObject& Obj, TMemberBytes Member, const TPropValue& Value);
using TStoredFn = bool (*)(const TObject& Obj, TMemberBytes Member);
using TBindFn = TMethod (*)(TObject& Obj, TMemberBytes Member);

/// How to find a property's type once every declaration has run; a constant per C++ type.
struct TTypeRef {
  const std::type_info* Type = nullptr;  // the C++ type; for objects the class itself
  TTypeKind Kind = tkUnknown;
  const std::type_info* Element = nullptr;  // element enumeration of a set
  bool Builtin = false;   // described without a declaration (not an enumeration, set or class)
  std::uint8_t Size = 0;  // bytes of an arithmetic type
  bool Signed = false;
};

struct TPropDecl {
  std::string Name;
  TTypeRef Type;
  std::string TypeName;  // declared type name that replaces the C++ type's own
  TGetFn Get = nullptr;  // nullptr: write-only
  TMemberBytes Getter;
  TSetFn Set = nullptr;  // nullptr: read-only
  TMemberBytes Setter;
  bool Stored = true;
  TStoredFn StoredIf = nullptr;
  TMemberBytes StoredPredicate;
  bool HasDefault = false;
  std::int64_t Default = 0;
  bool Secret = false;
  const TClass* Class = nullptr;
};

struct TMethodDecl {
  std::string Name;
  std::type_index EventType = typeid(void);
  TBindFn Bind = nullptr;
  TMemberBytes Method;
};

/// What a class declaration needs from the class's C++ type.
struct TClassHooks {
  std::type_index Type = typeid(void);
  std::type_index ParentType = typeid(void);
  bool HasParent = false;
  bool (*IsInstance)(const TObject*) = nullptr;
  std::unique_ptr<TObject> (*Create)() = nullptr;         // nullptr: cannot be created
  TComponent* (*CreateComponent)(TComponent*) = nullptr;  // nullptr: not a creatable component
};

struct TClassDecl {
  std::string Name;
  std::string Unit;
  TClassHooks Hooks;
  std::vector<std::unique_ptr<TPropInfo>> Properties;
  std::vector<TMethodDecl> Methods;
  TTypeInfo TypeInfo;
  const TTypeRef* Elements = nullptr;  // what a generic container holds
};

// Registry entry points used by the templates below (TypInfo.cpp).
/// Registers a class under Name ("TName" or "Unit.TName").
TClass* AddClass(std::string_view Name, const TClassHooks& Hooks);
TPropInfo& AddProperty(TClass& Class, std::unique_ptr<TPropDecl> Decl);
void AddMethod(TClass& Class, TMethodDecl Decl);
const TTypeInfo* AddEnum(std::type_index Type, std::string_view Name,
                         std::initializer_list<std::string_view> Names);
void AddTypeName(std::type_index Type, std::string_view Name);
/// The type Ref describes, named NameOverride when that is not empty; nullptr when it needs a
/// declaration (an enumeration, a class) that never ran.
const TTypeInfo* ResolveType(const TTypeRef& Ref, const std::string& NameOverride);
/// Number of values of a registered enumeration; raises EPropertyError when not registered.
int EnumValueCount(std::type_index Type);
[[noreturn]] void RaiseObjectMismatch(const TObject* Value, const TClass* Expected);
[[noreturn]] void RaiseEventMismatch();

template <class T>
struct IsEventType : std::false_type {};
template <class... A>
struct IsEventType<TEvent<A...>> : std::true_type {};

template <class T>
struct SetTraits {
  static constexpr bool IsSet = false;
};
template <class E>
struct SetTraits<TSet<E>> {
  static constexpr bool IsSet = true;
  using Element = E;
};

template <class V>
constexpr bool IsObjectPointer =
    std::is_pointer_v<V>&& std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<V>>>;

/// The kind a C++ value type gives a property; tkUnknown for types a property cannot have.
template <class V>
constexpr TTypeKind KindOf() {
  if constexpr (std::is_same_v<V, bool>)
    return tkEnumeration;
  else if constexpr (std::is_same_v<V, char>)
    return tkChar;
  else if constexpr (std::is_integral_v<V>)
    return sizeof(V) == 8 ? tkInt64 : tkInteger;
  else if constexpr (std::is_enum_v<V>)
    return tkEnumeration;
  else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>)
    return tkFloat;
  else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>)
    return tkUString;
  else if constexpr (IsObjectPointer<V>)
    return tkClass;
  else if constexpr (IsEventType<V>::value)
    return tkMethod;
  else if constexpr (SetTraits<V>::IsSet)
    return tkSet;
  else
    return tkUnknown;
}

/// Which TPropValue member carries a value of kind K (0 Ord, 1 Float, 2 Str, 3 Obj, 4 Method).
constexpr int ValueSlot(TTypeKind K) {
  switch (K) {
    case tkFloat:
      return 1;
    case tkUString:
      return 2;
    case tkClass:
      return 3;
    case tkMethod:
      return 4;
    default:
      return 0;
  }
}

template <class V>
constexpr TTypeRef TypeRefOf() {
  constexpr TTypeKind kind = KindOf<V>();
  static_assert(kind != tkUnknown, "a published property cannot have this type");
  TTypeRef r;
  r.Kind = kind;
  if constexpr (kind == tkClass) {
    r.Type = &typeid(std::remove_cv_t<std::remove_pointer_t<V>>);
  } else {
    r.Type = &typeid(V);
    if constexpr (kind == tkSet) {
      r.Element = &typeid(typename SetTraits<V>::Element);
    } else if constexpr (!std::is_enum_v<V>) {
      r.Builtin = true;
      if constexpr (std::is_arithmetic_v<V>) {
        r.Size = sizeof(V);
        r.Signed = std::is_signed_v<V>;
      }
    }
  }
  return r;
}

/// The type reference of V as a constant, so that a declaration passes only its address.
template <class V>
inline constexpr TTypeRef TypeRefConst = TypeRefOf<V>();

/// The ordinal value of an integer, character, Boolean or enumeration.
template <class V>
constexpr std::int64_t OrdinalOf(V Value) {
  if constexpr (std::is_same_v<V, bool>)
    return Value ? 1 : 0;
  else if constexpr (std::is_same_v<V, char>)
    return static_cast<unsigned char>(Value);
  else
    return static_cast<std::int64_t>(Value);
}

/// Stores a C++ value in Out.
template <class V>
void PutValue(TPropValue& Out, const V& Value) {
  if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
    Out.Ord = OrdinalOf<V>(Value);
  } else if constexpr (std::is_floating_point_v<V>) {
    Out.Float = static_cast<double>(Value);
  } else if constexpr (KindOf<V>() == tkUString) {
    Out.Str = std::string(Value);
  } else if constexpr (IsObjectPointer<V>) {
    static_assert(!std::is_const_v<std::remove_pointer_t<V>>,
                  "an object property's getter returns a non-const pointer");
    Out.Obj = static_cast<TObject*>(Value);
  } else if constexpr (IsEventType<V>::value) {
    Out.Method = TMethod(Value);
  } else {
    using E = typename SetTraits<V>::Element;
    const int count = EnumValueCount(typeid(E));
    std::int64_t bits = 0;
    for (int i = 0; i < count; ++i)
      if (Value.Contains(static_cast<E>(i))) bits |= std::int64_t{1} << i;
    Out.Ord = bits;
  }
}

/// A TPropValue as the C++ type P that a setter takes or a field holds; the range was checked
/// before by the caller.
template <class P>
auto TakeValue(const TPropValue& Value) {
  if constexpr (std::is_same_v<P, bool>) {
    return Value.Ord != 0;
  } else if constexpr (std::is_same_v<P, char>) {
    return static_cast<char>(static_cast<unsigned char>(Value.Ord));
  } else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) {
    return static_cast<P>(Value.Ord);
  } else if constexpr (std::is_floating_point_v<P>) {
    return static_cast<P>(Value.Float);
  } else if constexpr (KindOf<P>() == tkUString) {
    return Value.Str;
  } else if constexpr (IsObjectPointer<P>) {
    using C = std::remove_cv_t<std::remove_pointer_t<P>>;
    C* result = dynamic_cast<C*>(Value.Obj);
    if (Value.Obj != nullptr && result == nullptr)
      RaiseObjectMismatch(Value.Obj, ClassOfType(typeid(C)));
    return result;
  } else if constexpr (IsEventType<P>::value) {
    if (!Value.Method.Assigned()) return P();
    const P* handler = Value.Method.template As<P>();
    if (handler == nullptr) RaiseEventMismatch();
    return *handler;
  } else {
    using E = typename SetTraits<P>::Element;
    const int count = EnumValueCount(typeid(E));
    P result;
    for (int i = 0; i < count; ++i)
      if ((Value.Ord >> i) & 1) result.Include(static_cast<E>(i));
    return result;
  }
}

template <class M>
struct GetterTraits;
template <class B, class R>
struct GetterTraits<R (B::*)() const> {
  using Class = B;
  using Value = std::remove_cvref_t<R>;
};
template <class B, class R>
struct GetterTraits<R (B::*)() const noexcept> : GetterTraits<R (B::*)() const> {};

template <class M>
struct SetterTraits;
template <class B, class R, class P>
struct SetterTraits<R (B::*)(P)> {
  using Class = B;
  using Value = std::remove_cvref_t<P>;
};
template <class B, class R, class P>
struct SetterTraits<R (B::*)(P) noexcept> : SetterTraits<R (B::*)(P)> {};

template <class M>
struct FieldTraits;
template <class B, class V>
struct FieldTraits<V B::*> {
  using Class = B;
  using Value = V;
};

template <class M>
struct MethodTraits;
template <class B, class R, class... A>
struct MethodTraits<R (B::*)(A...)> {
  using Class = B;
  using Event = TEvent<A...>;
};

// The accessors: one instance per class T and member pointer type, whatever the number of
// properties that share them.
template <class T, class M>
void GetField(const TObject& Obj, TMemberBytes Member, TPropValue& Out) {
  PutValue<typename FieldTraits<M>::Value>(Out, static_cast<const T&>(Obj).*FromBytes<M>(Member));
}
template <class T, class M>
void SetField(TObject& Obj, TMemberBytes Member, const TPropValue& Value) {
  static_cast<T&>(Obj).*FromBytes<M>(Member) = TakeValue<typename FieldTraits<M>::Value>(Value);
}
template <class T, class G>
void CallGetter(const TObject& Obj, TMemberBytes Member, TPropValue& Out) {
  PutValue<typename GetterTraits<G>::Value>(Out,
                                            (static_cast<const T&>(Obj).*FromBytes<G>(Member))());
}
template <class T, class S>
void CallSetter(TObject& Obj, TMemberBytes Member, const TPropValue& Value) {
  (static_cast<T&>(Obj).*FromBytes<S>(Member))(TakeValue<typename SetterTraits<S>::Value>(Value));
}
template <class T, class F>
bool CallPredicate(const TObject& Obj, TMemberBytes Member) {
  return static_cast<bool>((static_cast<const T&>(Obj).*FromBytes<F>(Member))());
}
template <class T, class M>
TMethod BindMethod(TObject& Obj, TMemberBytes Member) {
  using Ev = typename MethodTraits<M>::Event;
  return TMethod(Ev(&static_cast<T&>(Obj), FromBytes<M>(Member)));
}

template <class T>
bool IsInstanceOf(const TObject* Obj) {
  return dynamic_cast<const T*>(Obj) != nullptr;
}
template <class T>
std::unique_ptr<TObject> CreateObject() {
  if constexpr (std::is_base_of_v<TComponent, T>)
    return std::unique_ptr<TObject>(MakeComponent<T>());
  else
    return std::unique_ptr<TObject>(std::make_unique<T>());
}
template <class T>
TComponent* CreateOwnedComponent(TComponent* AOwner) {
  return nephora::CreateComponent<T>(AOwner);
}

}  // namespace internal

/// The part of the class builder that does not depend on the class (TypInfo.cpp).
class TClassBuilderBase {
 public:
  operator const TClass*() const noexcept { return FClass; }

 protected:
  explicit TClassBuilderBase(TClass* AClass) noexcept : FClass(AClass) {}

  void AddProp(std::string_view Name, const internal::TTypeRef* Type, internal::TGetFn Get,
               internal::TMemberBytes Getter, internal::TSetFn Set, internal::TMemberBytes Setter);
  void SetDefault(std::int64_t Value);
  void SetStored(bool Value);
  void SetStoredIf(internal::TStoredFn Predicate, internal::TMemberBytes Member);
  void SetSecret();
  void SetTypeName(std::string_view Name);
  void SetElements(const internal::TTypeRef* Type);
  void AddMethod(std::string_view Name, const std::type_info& EventType, internal::TBindFn Bind,
                 internal::TMemberBytes Method);

 private:
  internal::TPropDecl& Last();

  TClass* FClass;
  TPropInfo* FLast = nullptr;
};

/// The fluent builder that RegisterClass returns: each Property call adds a published property
/// to class T; Default, Stored, Secret and TypeName qualify the property added last. Member
/// pointers may be T's own or an ancestor's (a descendant publishing an inherited property).
template <class T>
class TClassBuilder : public TClassBuilderBase {
 public:
  explicit TClassBuilder(TClass* AClass) noexcept : TClassBuilderBase(AClass) {}

  /// A property that reads and writes a public field.
  template <class M>
  requires std::is_member_object_pointer_v<M> TClassBuilder& Property(std::string_view Name,
                                                                      M Field) {
    using B = typename internal::FieldTraits<M>::Class;
    using V = typename internal::FieldTraits<M>::Value;
    static_assert(std::is_base_of_v<B, T>, "the field belongs to another class");
    const internal::TMemberBytes member = internal::ToBytes(Field);
    AddProp(Name, &internal::TypeRefConst<V>, &internal::GetField<T, M>, member,
            &internal::SetField<T, M>, member);
    return *this;
  }

  /// A read-only property with a getter.
  template <class G>
  requires std::is_member_function_pointer_v<G> TClassBuilder& Property(std::string_view Name,
                                                                        G Getter) {
    return Property(Name, Getter, nullptr);
  }

  /// A property with a getter (nullptr for a write-only property) and a setter (nullptr for a
  /// read-only property).
  template <class G, class S>
  requires(std::is_member_function_pointer_v<G> ||
           std::is_null_pointer_v<G>) TClassBuilder& Property(std::string_view Name, G Getter,
                                                              S Setter) {
    static_assert(!std::is_null_pointer_v<G> || !std::is_null_pointer_v<S>);
    using V = typename AccessTraits<G, S>::Value;
    internal::TGetFn get = nullptr;
    internal::TMemberBytes getter;
    internal::TSetFn set = nullptr;
    internal::TMemberBytes setter;
    if constexpr (!std::is_null_pointer_v<G>) {
      static_assert(std::is_base_of_v<typename internal::GetterTraits<G>::Class, T>);
      get = &internal::CallGetter<T, G>;
      getter = internal::ToBytes(Getter);
    }
    if constexpr (!std::is_null_pointer_v<S>) {
      using P = typename internal::SetterTraits<S>::Value;
      static_assert(std::is_base_of_v<typename internal::SetterTraits<S>::Class, T>);
      static_assert(
          internal::ValueSlot(internal::KindOf<P>()) == internal::ValueSlot(internal::KindOf<V>()),
          "the getter and the setter take different kinds of value");
      set = &internal::CallSetter<T, S>;
      setter = internal::ToBytes(Setter);
    }
    AddProp(Name, &internal::TypeRefConst<V>, get, getter, set, setter);
    return *this;
  }

  /// The declared default of the ordinal property added last.
  template <class V>
  requires(std::is_integral_v<V> || std::is_enum_v<V>) TClassBuilder& Default(V Value) {
    SetDefault(internal::OrdinalOf<V>(Value));
    return *this;
  }
  /// The property added last is stored (or not) with the object.
  TClassBuilder& Stored(bool Value) {
    SetStored(Value);
    return *this;
  }
  /// The property added last is stored when T's predicate answers true.
  template <class F>
  requires std::is_member_function_pointer_v<F> TClassBuilder& Stored(F Predicate) {
    SetStoredIf(&internal::CallPredicate<T, F>, internal::ToBytes(Predicate));
    return *this;
  }
  /// The property added last holds a secret; the persistence writer leaves it out by default.
  TClassBuilder& Secret() {
    SetSecret();
    return *this;
  }
  /// The declared type name of the property added last, for an alias such as TDateTime
  /// (a double) or TColor (an Integer).
  TClassBuilder& TypeName(std::string_view Name) {
    SetTypeName(Name);
    return *this;
  }

  /// Declares the type of the values a generic container class holds (E: a string, a number,
  /// or a pointer to a registered class), so that the persistence layer chooses its form by
  /// what the container holds rather than by words in its name.
  template <class E>
  TClassBuilder& Elements() {
    SetElements(&internal::TypeRefConst<E>);
    return *this;
  }

  /// A published method: an event handler that persistence can bind by name.
  template <class M>
  requires std::is_member_function_pointer_v<M> TClassBuilder& Method(std::string_view Name,
                                                                      M AMethod) {
    using B = typename internal::MethodTraits<M>::Class;
    using Ev = typename internal::MethodTraits<M>::Event;
    static_assert(std::is_base_of_v<B, T>, "the method belongs to another class");
    AddMethod(Name, typeid(Ev), &internal::BindMethod<T, M>, internal::ToBytes(AMethod));
    return *this;
  }

 private:
  template <class G, class S>
  struct AccessTraits {
    using Value = typename internal::GetterTraits<G>::Value;
  };
  template <class S>
  struct AccessTraits<std::nullptr_t, S> {
    using Value = typename internal::SetterTraits<S>::Value;
  };
};

/// Registers class T, child of Parent (void only for TObject), under Name ("TName", or
/// "Unit.TName" to give a unit name as well; a generic instance may be named with its
/// arguments, "TList<System.string>"), and returns the builder of its published
/// properties. Raises EInvalidOperation when T or the name is registered already.
template <class T, class Parent = void>
TClassBuilder<T> RegisterClass(std::string_view Name) {
  static_assert(std::is_base_of_v<TObject, T>, "only TObject descendants can be registered");
  if constexpr (std::is_void_v<Parent>)
    static_assert(std::is_same_v<T, TObject>, "name the parent class");
  else
    static_assert(std::is_base_of_v<Parent, T> && !std::is_same_v<Parent, T>,
                  "Parent must be an ancestor of T");
  internal::TClassHooks h;
  h.Type = typeid(T);
  if constexpr (!std::is_void_v<Parent>) {
    h.ParentType = typeid(Parent);
    h.HasParent = true;
  }
  h.IsInstance = &internal::IsInstanceOf<T>;
  if constexpr (!std::is_abstract_v<T>) {
    if constexpr (std::is_base_of_v<TComponent, T>) {
      if constexpr (std::is_constructible_v<T, TComponent*>) {
        h.Create = &internal::CreateObject<T>;
        h.CreateComponent = &internal::CreateOwnedComponent<T>;
      }
    } else if constexpr (std::is_default_constructible_v<T>) {
      h.Create = &internal::CreateObject<T>;
    }
  }
  return TClassBuilder<T>(internal::AddClass(Name, h));
}

/// Registers enumeration E under TypeName with the names of its values 0, 1, 2, ... in order.
/// Raises EInvalidOperation when E is registered already.
template <class E>
requires std::is_enum_v<E>
const TTypeInfo* RegisterEnum(std::string_view TypeName,
                              std::initializer_list<std::string_view> ValueNames) {
  return internal::AddEnum(typeid(E), TypeName, ValueNames);
}

/// Gives type T (an event type, a set type) its declared name.
template <class T>
void RegisterTypeName(std::string_view Name) {
  internal::AddTypeName(typeid(T), Name);
}

/// The registered class of T; nullptr when T was not registered.
template <class T>
const TClass* ClassOf() {
  return ClassOfType(typeid(T));
}

/// The type description of T; nullptr for an enumeration or class that was not registered.
template <class T>
const TTypeInfo* TypeInfoOf() {
  return internal::ResolveType(internal::TypeRefConst<T>, std::string());
}

}  // namespace nephora
