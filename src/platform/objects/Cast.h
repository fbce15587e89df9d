#pragma once
// The checked cast of the class library: an object seen as one of its descendants; and the
// look-ups from a collection's record to its component and from an identifier to its record.

#include <string>
#include <string_view>

#include "platform/objects/Classes.h"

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
/// TList: what a record's operations reach their component through. nullptr when Item is in
/// no collection, in one of another class, or the owner is no TOwner.
template <class TOwner, class TList, class TItem>
TOwner* CollectionOwnerOf(const TItem* Item) {
  auto* list = Item != nullptr ? dynamic_cast<TList*>(Item->Collection()) : nullptr;
  return list != nullptr ? dynamic_cast<TOwner*>(list->Owner()) : nullptr;
}

/// CollectionOwnerOf, but raising EInvalidCast "Invalid class typecast" where that answers
/// nullptr.
template <class TOwner, class TList, class TItem>
TOwner* CollectionOwnerAs(const TItem* Item) {
  auto* owner = CollectionOwnerOf<TOwner, TList>(Item);
  if (owner == nullptr) internal::RaiseInvalidCast();
  return owner;
}

/// The first record of Items (a typed collection, or any range of T*) whose Field equals
/// Value exactly (letter case counts); nullptr when none: a record found by its identifier.
template <class T, class TItems>
T* FindItemBy(const TItems& Items, std::string T::*Field, std::string_view Value) {
  for (T* item : Items)
    if (item->*Field == Value) return item;
  return nullptr;
}

/// A typed collection (TCollectionOf) of records that carry their identifier in the text
/// member ID, and are found by it.
template <class T, class Base = TCollection>
class TCollectionByIDOf : public TCollectionOf<T, Base> {
 public:
  using TCollectionOf<T, Base>::TCollectionOf;
  /// The first record whose ID equals ID exactly (letter case counts); nullptr when none.
  T* Find(std::string_view ID) const { return FindItemBy(*this, &T::ID, ID); }
  /// Find of the decimal text of ID.
  T* Find(int ID) const { return Find(std::to_string(ID)); }
};

}  // namespace nephora
