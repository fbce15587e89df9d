#pragma once
// The checked cast of the class library: an object seen as one of its descendants.

namespace nephora {

namespace internal {
/// Raises EInvalidCast "Invalid class typecast".
[[noreturn]] void RaiseInvalidCast();
}  // namespace internal

/// Obj as a T: nullptr for nullptr; raises EInvalidCast "Invalid class typecast" when Obj is
/// not a T.
template <class T, class U>
T* As(U* Obj) {
  if (Obj == nullptr) return nullptr;
  T* p = dynamic_cast<T*>(Obj);
  if (p == nullptr) internal::RaiseInvalidCast();
  return p;
}

/// The owner of the collection that holds Item, as a TOwner, where that collection is a
/// TList: what a record's operations reach their component through. Raises EInvalidCast
/// "Invalid class typecast" when Item is in no collection, in one of another class, or the
/// owner is no TOwner.
template <class TOwner, class TList, class TItem>
TOwner* CollectionOwnerAs(const TItem* Item) {
  auto* list = Item != nullptr ? dynamic_cast<TList*>(Item->Collection()) : nullptr;
  auto* owner = list != nullptr ? dynamic_cast<TOwner*>(list->Owner()) : nullptr;
  if (owner == nullptr) internal::RaiseInvalidCast();
  return owner;
}

}  // namespace nephora
