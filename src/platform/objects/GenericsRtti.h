#pragma once
// Registering generic container classes (platform/objects/Generics.h) with the class registry, for
// the *Rtti.cpp files that declare them:
//
//   const TClass* const ShapeListClass = RegisterGenericClass<TObjectList<TShape>>();
//
// registers "TObjectList<Unit1.TShape>" with its parent "TList<Unit1.TShape>" (registered too
// when it is not yet) and records what it holds (TShape objects), which the persistence layer
// reads to choose a form. The element class must be registered before the container, since
// its name is part of the container's: declare both in one source file, element first.

#include <type_traits>

#include "platform/objects/Generics.h"
#include "platform/objects/Rtti.h"

namespace nephora::generics {

namespace internal {
template <class C>
struct TGenericTraits;
template <class T>
struct TGenericTraits<TList<T>> {
  using Parent = TObject;
  using Element = T;
};
template <class T>
struct TGenericTraits<TObjectList<T>> {
  using Parent = TList<T*>;
  using Element = T*;
};
template <class K, class V>
struct TGenericTraits<TDictionary<K, V>> {
  using Parent = TObject;
  using Element = V;
};
template <class K, class V>
struct TGenericTraits<TObjectDictionary<K, V>> {
  using Parent = TDictionary<K, V*>;
  using Element = V*;
};

/// Raises EInvalidOperation when the element class of a container is not registered yet.
void CheckElementRegistered(const std::type_info& Element, const std::string& Container);
}  // namespace internal

/// Registers generic container class C (TList, TObjectList, TDictionary or TObjectDictionary
/// of some types) under the name its instances give, and its generic parent when that is not
/// registered yet; gives the class. Registering a class again gives the class registered.
template <class C>
const TClass* RegisterGenericClass() {
  if (const TClass* known = ClassOf<C>()) return known;
  using Traits = internal::TGenericTraits<C>;
  using Element = typename Traits::Element;
  if constexpr (internal::IsObjectPtr<Element>)
    internal::CheckElementRegistered(typeid(std::remove_pointer_t<Element>), C::GenericClassName());
  if constexpr (!std::is_same_v<typename Traits::Parent, TObject>)
    RegisterGenericClass<typename Traits::Parent>();
  return RegisterClass<C, typename Traits::Parent>(C::GenericClassName())
      .template Elements<Element>();
}

}  // namespace nephora::generics
