#pragma once
// Declaring classes, enumerations and published properties for the run-time type information
// of platform/TypInfo.h. A class declares itself once, in a source file, with a static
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

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Classes.h"
#include "platform/Events.h"
#include "platform/TypInfo.h"

namespace nephora {

namespace internal {

/// A property value in transit: ordinal kinds as int64, floats as double, then strings,
/// objects and event handlers.
using TPropValue = std::variant<std::int64_t, double, std::string, TObject*, TMethod>;

/// How to find a property's type once every declaration has run.
struct TTypeRef {
  std::type_index Type = typeid(void);  // the C++ type; for objects the class itself
  TTypeKind Kind = tkUnknown;
  TTypeInfo (*MakeInfo)() = nullptr;       // types whose description needs no declaration
  std::type_index Element = typeid(void);  // element enumeration of a set
};

struct TPropDecl {
  std::string Name;
  TTypeRef Type;
  std::string TypeName;  // declared type name that replaces the C++ type's own
  std::function<TPropValue(const TObject&)> Get;
  std::function<void(TObject&, const TPropValue&)> Set;
  bool Stored = true;
  std::function<bool(const TObject&)> StoredIf;
  bool HasDefault = false;
  std::int64_t Default = 0;
  bool Secret = false;
  const TClass* Class = nullptr;
};

struct TMethodDecl {
  std::string Name;
  std::type_index EventType = typeid(void);
  std::function<TMethod(TObject&)> Bind;
};

struct TClassDecl {
  std::string Name;
  std::string Unit;
  std::type_index Type = typeid(void);
  std::type_index ParentType = typeid(void);
  bool HasParent = false;
  std::function<bool(const TObject*)> IsInstance;
  std::function<std::unique_ptr<TObject>()> Create;
  std::function<TComponent*(TComponent*)> CreateComponent;
  std::vector<std::unique_ptr<TPropInfo>> Properties;
  std::vector<TMethodDecl> Methods;
  TTypeInfo TypeInfo;
};

// Registry entry points used by the templates below (TypInfo.cpp).
TClass* AddClass(std::unique_ptr<TClassDecl> Decl);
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

/// Index of the TPropValue alternative that carries a value of kind K.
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

/// The type description of the types that need no declaration.
template <class V>
TTypeInfo MakeBuiltinInfo() {
  TTypeInfo t;
  t.Kind = KindOf<V>();
  if constexpr (std::is_same_v<V, bool>) {
    t.Name = "Boolean";
    t.OrdType = otUByte;
    t.MaxValue = 1;
    t.EnumNames = {"False", "True"};
    t.IsBoolean = true;
  } else if constexpr (std::is_same_v<V, char>) {
    t.Name = "Char";
    t.OrdType = otUByte;
    t.MaxValue = 255;
  } else if constexpr (std::is_integral_v<V>) {
    constexpr bool s = std::is_signed_v<V>;
    constexpr TOrdType types[2][4] = {{otUByte, otUWord, otULong, otUQWord},
                                      {otSByte, otSWord, otSLong, otSQWord}};
    constexpr const char* names[2][4] = {{"Byte", "Word", "Cardinal", "UInt64"},
                                         {"ShortInt", "SmallInt", "Integer", "Int64"}};
    constexpr int w = sizeof(V) == 1 ? 0 : sizeof(V) == 2 ? 1 : sizeof(V) == 4 ? 2 : 3;
    t.OrdType = types[s][w];
    t.Name = names[s][w];
    if constexpr (sizeof(V) < 8) {
      t.MinValue = static_cast<std::int64_t>(std::numeric_limits<V>::min());
      t.MaxValue = static_cast<std::int64_t>(std::numeric_limits<V>::max());
    }
  } else if constexpr (std::is_floating_point_v<V>) {
    t.Name = std::is_same_v<V, float> ? "Single" : "Double";
    t.FloatType = std::is_same_v<V, float> ? ftSingle : ftDouble;
  } else if constexpr (KindOf<V>() == tkUString) {
    t.Name = "string";
  } else if constexpr (IsEventType<V>::value) {
    t.Name = "TEvent";
  }
  return t;
}

template <class V>
TTypeRef TypeRefOf() {
  constexpr TTypeKind kind = KindOf<V>();
  static_assert(kind != tkUnknown, "a published property cannot have this type");
  TTypeRef r;
  r.Kind = kind;
  if constexpr (kind == tkClass) {
    r.Type = typeid(std::remove_cv_t<std::remove_pointer_t<V>>);
  } else {
    r.Type = typeid(V);
    if constexpr (kind == tkSet)
      r.Element = typeid(typename SetTraits<V>::Element);
    else if constexpr (!std::is_enum_v<V>)
      r.MakeInfo = &MakeBuiltinInfo<V>;
  }
  return r;
}

/// A C++ value as a TPropValue.
template <class V>
TPropValue ToValue(const V& Value) {
  if constexpr (std::is_same_v<V, bool>) {
    return std::int64_t{Value ? 1 : 0};
  } else if constexpr (std::is_same_v<V, char>) {
    return std::int64_t{static_cast<unsigned char>(Value)};
  } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
    return static_cast<std::int64_t>(Value);
  } else if constexpr (std::is_floating_point_v<V>) {
    return static_cast<double>(Value);
  } else if constexpr (KindOf<V>() == tkUString) {
    return std::string(Value);
  } else if constexpr (IsObjectPointer<V>) {
    static_assert(!std::is_const_v<std::remove_pointer_t<V>>,
                  "an object property's getter returns a non-const pointer");
    return static_cast<TObject*>(Value);
  } else if constexpr (IsEventType<V>::value) {
    return TMethod(Value);
  } else {
    using E = typename SetTraits<V>::Element;
    const int count = EnumValueCount(typeid(E));
    std::int64_t bits = 0;
    for (int i = 0; i < count; ++i)
      if (Value.Contains(static_cast<E>(i))) bits |= std::int64_t{1} << i;
    return bits;
  }
}

/// A TPropValue as the C++ type P that a setter takes or a field holds; the range was checked
/// before by the caller.
template <class P>
auto FromValue(const TPropValue& Value, const TClass* DeclaredClass) {
  if constexpr (std::is_same_v<P, bool>) {
    return std::get<0>(Value) != 0;
  } else if constexpr (std::is_same_v<P, char>) {
    return static_cast<char>(static_cast<unsigned char>(std::get<0>(Value)));
  } else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) {
    return static_cast<P>(std::get<0>(Value));
  } else if constexpr (std::is_floating_point_v<P>) {
    return static_cast<P>(std::get<1>(Value));
  } else if constexpr (KindOf<P>() == tkUString) {
    return std::get<2>(Value);
  } else if constexpr (IsObjectPointer<P>) {
    using C = std::remove_cv_t<std::remove_pointer_t<P>>;
    TObject* obj = std::get<3>(Value);
    C* result = dynamic_cast<C*>(obj);
    if (obj != nullptr && result == nullptr) RaiseObjectMismatch(obj, DeclaredClass);
    return result;
  } else if constexpr (IsEventType<P>::value) {
    const TMethod& m = std::get<4>(Value);
    if (!m.Assigned()) return P();
    const P* handler = m.As<P>();
    if (handler == nullptr) RaiseEventMismatch();
    return *handler;
  } else {
    using E = typename SetTraits<P>::Element;
    const int count = EnumValueCount(typeid(E));
    const std::int64_t bits = std::get<0>(Value);
    P result;
    for (int i = 0; i < count; ++i)
      if ((bits >> i) & 1) result.Include(static_cast<E>(i));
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

}  // namespace internal

/// The fluent builder that RegisterClass returns: each Property call adds a published property
/// to class T; Default, Stored, Secret and TypeName qualify the property added last. Member
/// pointers may be T's own or an ancestor's (a descendant publishing an inherited property).
template <class T>
class TClassBuilder {
 public:
  explicit TClassBuilder(TClass* AClass) : FClass(AClass) {}
  operator const TClass*() const noexcept { return FClass; }

  /// A property that reads and writes a public field.
  template <class M>
  requires std::is_member_object_pointer_v<M> TClassBuilder& Property(std::string_view Name,
                                                                      M Field) {
    using B = typename internal::FieldTraits<M>::Class;
    using V = typename internal::FieldTraits<M>::Value;
    static_assert(std::is_base_of_v<B, T>, "the field belongs to another class");
    auto d = NewProp<V>(Name);
    d->Get = [Field](const TObject& o) {
      return internal::ToValue<V>(static_cast<const T&>(o).*Field);
    };
    d->Set = [Field](TObject& o, const internal::TPropValue& v) {
      static_cast<T&>(o).*Field = internal::FromValue<V>(v, FieldClass<V>());
    };
    return Add(std::move(d));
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
    auto d = NewProp<V>(Name);
    if constexpr (!std::is_null_pointer_v<G>) {
      static_assert(std::is_base_of_v<typename internal::GetterTraits<G>::Class, T>);
      d->Get = [Getter](const TObject& o) {
        return internal::ToValue<V>((static_cast<const T&>(o).*Getter)());
      };
    }
    if constexpr (!std::is_null_pointer_v<S>) {
      using P = typename internal::SetterTraits<S>::Value;
      static_assert(std::is_base_of_v<typename internal::SetterTraits<S>::Class, T>);
      static_assert(
          internal::ValueSlot(internal::KindOf<P>()) == internal::ValueSlot(internal::KindOf<V>()),
          "the getter and the setter take different kinds of value");
      d->Set = [Setter](TObject& o, const internal::TPropValue& v) {
        (static_cast<T&>(o).*Setter)(internal::FromValue<P>(v, FieldClass<P>()));
      };
    }
    return Add(std::move(d));
  }

  /// The declared default of the ordinal property added last.
  template <class V>
  requires(std::is_integral_v<V> || std::is_enum_v<V>) TClassBuilder& Default(V Value) {
    const TTypeKind kind = Last().Type.Kind;
    if (kind == tkFloat || kind == tkUString || kind == tkClass || kind == tkMethod)
      throw EInvalidOperation("Only an ordinal property can have a default: " + Last().Name);
    Last().HasDefault = true;
    Last().Default = std::get<0>(internal::ToValue<V>(Value));
    return *this;
  }
  /// The property added last is stored (or not) with the object.
  TClassBuilder& Stored(bool Value) {
    Last().Stored = Value;
    return *this;
  }
  /// The property added last is stored when T's predicate answers true.
  template <class F>
  requires std::is_member_function_pointer_v<F> TClassBuilder& Stored(F Predicate) {
    Last().StoredIf = [Predicate](const TObject& o) {
      return static_cast<bool>((static_cast<const T&>(o).*Predicate)());
    };
    return *this;
  }
  /// The property added last holds a secret; the persistence writer leaves it out by default.
  TClassBuilder& Secret() {
    Last().Secret = true;
    return *this;
  }
  /// The declared type name of the property added last, for an alias such as TDateTime
  /// (a double) or TColor (an Integer).
  TClassBuilder& TypeName(std::string_view Name) {
    Last().TypeName = std::string(Name);
    return *this;
  }

  /// A published method: an event handler that persistence can bind by name.
  template <class M>
  requires std::is_member_function_pointer_v<M> TClassBuilder& Method(std::string_view Name,
                                                                      M AMethod) {
    using B = typename internal::MethodTraits<M>::Class;
    using Ev = typename internal::MethodTraits<M>::Event;
    static_assert(std::is_base_of_v<B, T>, "the method belongs to another class");
    internal::TMethodDecl d;
    d.Name = std::string(Name);
    d.EventType = typeid(Ev);
    d.Bind = [AMethod](TObject& o) { return TMethod(Ev(&static_cast<T&>(o), AMethod)); };
    internal::AddMethod(*FClass, std::move(d));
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

  /// The registered class of an object-pointer type V, looked up when a value is set.
  template <class V>
  static const TClass* FieldClass() {
    if constexpr (internal::IsObjectPointer<V>)
      return ClassOfType(typeid(std::remove_cv_t<std::remove_pointer_t<V>>));
    else
      return nullptr;
  }

  template <class V>
  static std::unique_ptr<internal::TPropDecl> NewProp(std::string_view Name) {
    auto d = std::make_unique<internal::TPropDecl>();
    d->Name = std::string(Name);
    d->Type = internal::TypeRefOf<V>();
    return d;
  }
  TClassBuilder& Add(std::unique_ptr<internal::TPropDecl> Decl) {
    FLast = &internal::AddProperty(*FClass, std::move(Decl));
    return *this;
  }
  internal::TPropDecl& Last() {
    if (FLast == nullptr) throw EInvalidOperation("No property was declared before this qualifier");
    return FLast->Decl();
  }

  TClass* FClass;
  TPropInfo* FLast = nullptr;
};

/// Registers class T, child of Parent (void only for TObject), under Name ("TName", or
/// "Unit.TName" to give a unit name as well), and returns the builder of its published
/// properties. Raises EInvalidOperation when T or the name is registered already.
template <class T, class Parent = void>
TClassBuilder<T> RegisterClass(std::string_view Name) {
  static_assert(std::is_base_of_v<TObject, T>, "only TObject descendants can be registered");
  if constexpr (std::is_void_v<Parent>)
    static_assert(std::is_same_v<T, TObject>, "name the parent class");
  else
    static_assert(std::is_base_of_v<Parent, T> && !std::is_same_v<Parent, T>,
                  "Parent must be an ancestor of T");
  auto d = std::make_unique<internal::TClassDecl>();
  const std::size_t dot = Name.rfind('.');
  d->Name = std::string(dot == std::string_view::npos ? Name : Name.substr(dot + 1));
  if (dot != std::string_view::npos) d->Unit = std::string(Name.substr(0, dot));
  d->Type = typeid(T);
  if constexpr (!std::is_void_v<Parent>) {
    d->ParentType = typeid(Parent);
    d->HasParent = true;
  }
  d->IsInstance = [](const TObject* o) { return dynamic_cast<const T*>(o) != nullptr; };
  if constexpr (!std::is_abstract_v<T>) {
    if constexpr (std::is_base_of_v<TComponent, T>) {
      if constexpr (std::is_constructible_v<T, TComponent*>) {
        d->Create = [] { return std::unique_ptr<TObject>(MakeComponent<T>()); };
        d->CreateComponent = [](TComponent* AOwner) -> TComponent* {
          return nephora::CreateComponent<T>(AOwner);
        };
      }
    } else if constexpr (std::is_default_constructible_v<T>) {
      d->Create = [] { return std::unique_ptr<TObject>(std::make_unique<T>()); };
    }
  }
  return TClassBuilder<T>(internal::AddClass(std::move(d)));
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
  return internal::ResolveType(internal::TypeRefOf<T>(), std::string());
}

}  // namespace nephora
