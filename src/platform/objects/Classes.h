#pragma once
// Objects, persistent objects, components, collections and the non-owning list of the
// class-library stand-in.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/objects/Exceptions.h"

namespace nephora {

/// Raised for invalid component names and name clashes among the components of one owner.
class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

namespace internal {
/// Raises EListError "List index out of bounds (<Index>)".
[[noreturn]] void RaiseListIndexError(int Index);

/// Keeps a BeginUpdate/EndUpdate pair (of a collection, a string list) balanced when the work
/// in between raises. EndUpdate runs the target's change hooks, which are the application's:
/// when the work ended normally, a hook that raises there raises to the caller of the scope's
/// function; while another exception unwinds, the hook's is not heard (that one goes on), so
/// that a hook never ends the process.
template <class T>
class TUpdateScope {
 public:
  explicit TUpdateScope(T& Target) : FTarget(Target), FUnwinding(std::uncaught_exceptions()) {
    FTarget.BeginUpdate();
  }
  ~TUpdateScope() noexcept(false) {
    if (std::uncaught_exceptions() == FUnwinding) {
      FTarget.EndUpdate();
      return;
    }
    try {
      FTarget.EndUpdate();
    } catch (...) {
      // The exception already under way is the one to report.
    }
  }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  T& FTarget;
  int FUnwinding;
};
}  // namespace internal

/// A set of values of a plain enumeration whose values lie in 0..63, as the platform's set
/// types: Contains tests a value, Include adds one, Exclude removes one.
template <class E>
class TSet {
 public:
  constexpr TSet() noexcept = default;
  constexpr TSet(std::initializer_list<E> Values) noexcept {
    for (E v : Values) Include(v);
  }
  constexpr bool Contains(E Value) const noexcept { return (FBits & Bit(Value)) != 0; }
  constexpr TSet& Include(E Value) noexcept {
    FBits |= Bit(Value);
    return *this;
  }
  constexpr TSet& Exclude(E Value) noexcept {
    FBits &= ~Bit(Value);
    return *this;
  }
  constexpr bool Empty() const noexcept { return FBits == 0; }
  friend constexpr TSet operator+(TSet A, TSet B) noexcept { return FromBits(A.FBits | B.FBits); }
  friend constexpr TSet operator-(TSet A, TSet B) noexcept { return FromBits(A.FBits & ~B.FBits); }
  friend constexpr TSet operator*(TSet A, TSet B) noexcept { return FromBits(A.FBits & B.FBits); }
  friend constexpr bool operator==(TSet A, TSet B) noexcept { return A.FBits == B.FBits; }

 private:
  static constexpr std::uint64_t Bit(E Value) noexcept {
    return std::uint64_t{1} << (static_cast<unsigned>(Value) & 63u);
  }
  static constexpr TSet FromBits(std::uint64_t Bits) noexcept {
    TSet s;
    s.FBits = Bits;
    return s;
  }
  std::uint64_t FBits = 0;
};

/// Root of the class hierarchy. ClassName() gives each class's own name as a literal.
class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  virtual std::string ClassName() const { return "TObject"; }

 protected:
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
};

class TFiler;

/// An object whose content can be copied into another with Assign.
class TPersistent : public TObject {
 public:
  std::string ClassName() const override { return "TPersistent"; }

  /// Copies Source's content into this object. The base asks Source's AssignTo; when that
  /// does not know this class either, EConvertError "Cannot assign a X to a Y" is raised
  /// (X is Source's class name or "nil", Y this object's class name). Overrides handle the
  /// sources they know and call the inherited Assign for the others.
  virtual void Assign(const TPersistent* Source);

  /// The object this one belongs to (a collection for an item, the owner for a component);
  /// nullptr when none.
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  /// Copies this object's content into Dest; the base raises the conversion error. A class
  /// overrides it to copy itself into classes that do not know it.
  virtual void AssignTo(TPersistent* Dest) const;
  [[noreturn]] void AssignError(const TPersistent* Source) const;

  /// Declares the properties this class stores in form files itself, beside its published
  /// ones, with Filer.DefineProperty or Filer.DefineBinaryProperty (platform/markup/FormFiles.h).
  /// Overrides call the inherited one. The base declares none.
  virtual void DefineProperties(TFiler& /*Filer*/) {}

 private:
  friend class TFiler;
};

enum TOperation { opInsert, opRemove };
enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateItem>;

class TComponent;
struct TComponentNameIndex;
namespace internal {
/// Runs the second construction phase; used only by CreateComponent and MakeComponent.
struct ComponentConstruction {
  static void Run(TComponent* Component);
  /// The component's class keeps the base Notification (set once it is built).
  static void KeepsBaseNotification(TComponent* Component) noexcept;
};
}  // namespace internal

/// A component of the platform's component model.
///
/// Ownership: a component made with an owner (CreateComponent) is freed by that owner; one
/// made without (MakeComponent) belongs to the caller's std::unique_ptr. Deleting an owned
/// component directly is allowed: it leaves its owner first.
///
/// Two-phase construction: constructors never rely on virtual dispatch. Work that needs
/// the most derived class goes into an AfterConstruction override, which runs once the
/// whole object is built; every component is made through CreateComponent or
/// MakeComponent, which run it.
///
/// Notifications: when a component is inserted into or removed from an owner, the owner's
/// Notification runs and forwards to every component the owner owns. When a component is
/// destroyed, the components that asked for FreeNotification and its owner (hence its
/// siblings) receive Notification(component, opRemove) so that they can clear references
/// to it. The component passed may be under construction or mid-destruction: receivers only
/// compare the pointer, never call it. The forwarding skips a component made by
/// CreateComponent or MakeComponent whose class keeps the base Notification while it has
/// nothing to pass on (no free-notification links, no component that would react), since
/// it would do nothing; so an owner of many plain components inserts and frees each in
/// constant time.
///
/// Destruction: an owner marks every component it owns (recursively) with csDestroying
/// before freeing them, so a component can test ComponentState().Contains(csDestroying) in
/// its destructor and Notification. A component deleted on its own gets the flag in the
/// base destructor only, after the derived destructors ran.
///
/// Two-phase destruction: every delete of a component (by its owner, its std::unique_ptr or
/// the caller) first runs the virtual BeforeDestruction, while the whole object still exists,
/// and then the destructors. Work that needs the most derived class on the way out (virtual
/// calls, unlinking from other components) goes there. Components live on the heap only, so
/// that each leaves this way: one made elsewhere raises EInvalidOperation when constructed.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The one way a component is freed: BeforeDestruction, then the destructors.
  // Out of line: GCC pairs an inline ::operator new or delete with the other forms and warns.
  static void* operator new(std::size_t Size);
  static void operator delete(TComponent* Component, std::destroying_delete_t) noexcept;
  static void operator delete(void* Memory) noexcept;

  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const noexcept { return FOwner; }
  TPersistent* GetOwner() const override;

  const std::string& Name() const noexcept { return FName; }
  /// Renames the component. The name must be empty or an identifier (a letter or "_", then
  /// letters, digits, "_"), and unique (without regard to case) among the owner's
  /// components; otherwise EComponentError is raised and the name is unchanged.
  void SetName(const std::string& NewName);

  int ComponentCount() const noexcept { return static_cast<int>(FComponents.size()); }
  /// The Index-th owned component; EListError when Index is out of range.
  TComponent* Components(int Index) const;
  /// This component's position in its owner's list, -1 without an owner.
  int ComponentIndex() const noexcept;
  /// The owned component named AName (ASCII letter case ignored); nullptr for an empty name
  /// or none. An owner of many components keeps their names indexed, so that looking up or
  /// renaming one does not scan them all.
  TComponent* FindComponent(std::string_view AName) const;

  TComponentState ComponentState() const noexcept { return FComponentState; }

  /// Makes this component the owner of AComponent (taking it from its previous owner).
  void InsertComponent(TComponent* AComponent);
  /// Releases AComponent from this owner; the caller is then responsible for freeing it.
  void RemoveComponent(TComponent* AComponent);

  /// Asks that this component be notified (Notification opRemove) when AComponent is
  /// destroyed. The link is mutual: AComponent is also told when this one goes.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  /// Runs after loading from a stream; the base clears csLoading.
  virtual void Loaded();

  /// Sets or clears csDesigning, for owned components too when SetChildren is true.
  void SetDesigning(bool Value, bool SetChildren = true);
  /// A subcomponent is one its owner makes for itself and publishes as a property: a form
  /// file stores it inside that property, never as an owned component of its own.
  bool IsSubComponent() const noexcept { return FSubComponent; }
  void SetSubComponent(bool Value) noexcept { FSubComponent = Value; }
  /// Flags set by the streaming layer while it reads or writes this component.
  void SetLoading(bool Value) { SetStateFlag(csLoading, Value); }
  void SetReading(bool Value) { SetStateFlag(csReading, Value); }
  void SetWriting(bool Value) { SetStateFlag(csWriting, Value); }

 protected:
  /// Second construction phase: runs once the most derived constructor has finished, inside
  /// CreateComponent or MakeComponent. Overrides call the inherited one first. When it
  /// raises, the component is freed and the exception passes on.
  virtual void AfterConstruction() {}

  /// First step of freeing: runs once the component is deleted and before any destructor,
  /// so virtual calls reach the most derived class. Overrides call the inherited one last.
  /// An exception it raises is ignored.
  virtual void BeforeDestruction() {}

  /// AComponent was inserted (opInsert) or is being removed or destroyed (opRemove). The
  /// base drops free-notification links to a removed component and forwards to every owned
  /// component. Overrides clear their references and call the inherited one.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  friend struct internal::ComponentConstruction;

  void SetStateFlag(TComponentStateItem Flag, bool Value);
  void MarkDestroying();
  void DestroyComponents();
  void RemoveFromOwner();
  void ValidateRename(const TComponent* AComponent, const std::string& NewName) const;
  void Unlist(TComponent* AComponent) noexcept;
  void IndexName(TComponent* AComponent) noexcept;
  void UnindexName(const TComponent* AComponent) noexcept;
  bool MayReact() const noexcept;
  void Listen();
  void Unlisten(TComponent* AComponent) noexcept;

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
  // Names of the owned components, upper-cased, once there are many of them.
  std::unique_ptr<TComponentNameIndex> FNameIndex;
  std::vector<TComponent*> FFreeNotifies;
  // The owned components that Notification forwards to: those that may react, in the order
  // of FComponents (by FOrder). A component in it has FListed set.
  std::vector<TComponent*> FListeners;
  std::uint64_t FNextOrder = 0;  // FOrder of the next component inserted
  std::uint64_t FOrder = 0;      // insertion rank among the owner's components
  TComponentState FComponentState;
  bool FSubComponent = false;
  bool FBaseNotification = false;  // the class keeps the base Notification
  bool FListed = false;            // in the owner's FListeners
};

namespace internal {
// Whether class T keeps TComponent's Notification: the member found in T is TComponent's
// own. Deriving gives access to a protected override; a class that cannot be derived or
// destroyed from here, or hides Notification privately, counts as overriding it.
template <class T>
struct TNotificationProbe : T {
  static constexpr bool KeepsBase() noexcept {
    if constexpr (requires { &TNotificationProbe::Notification; })
      return std::is_same_v<decltype(&TNotificationProbe::Notification),
                            void (TComponent::*)(TComponent*, TOperation)>;
    else
      return false;
  }
};

template <class T>
constexpr bool KeepsBaseNotification() noexcept {
  if constexpr (std::is_final_v<T> || !std::is_destructible_v<T>)
    return false;
  else
    return TNotificationProbe<T>::KeepsBase();
}

template <class T>
void MarkNotification(T* Component) noexcept {
  if constexpr (KeepsBaseNotification<T>()) ComponentConstruction::KeepsBaseNotification(Component);
}
}  // namespace internal

/// Constructs T(AOwner, args...), runs its AfterConstruction and returns it; AOwner (never
/// null) owns and frees it. If construction or AfterConstruction raises, nothing is left
/// behind and the exception passes on.
template <class T, class... A>
T* CreateComponent(TComponent* AOwner, A&&... args) {
  static_assert(std::is_base_of_v<TComponent, T>, "T must be a component");
  if (AOwner == nullptr)
    throw EInvalidOperation("CreateComponent needs an owner; use MakeComponent without one");
  T* result = new T(AOwner, std::forward<A>(args)...);
  internal::MarkNotification(result);
  try {
    internal::ComponentConstruction::Run(result);
  } catch (...) {
    delete result;
    throw;
  }
  return result;
}

/// Constructs T(nullptr, args...) and runs its AfterConstruction; the caller owns it.
template <class T, class... A>
std::unique_ptr<T> MakeComponent(A&&... args) {
  static_assert(std::is_base_of_v<TComponent, T>, "T must be a component");
  std::unique_ptr<T> result(new T(nullptr, std::forward<A>(args)...));
  internal::MarkNotification(result.get());
  internal::ComponentConstruction::Run(result.get());
  return result;
}

class TCollection;
class TClass;

/// One item of a TCollection, which owns it. Deleting an item removes it from its
/// collection. Items are made by the collection (Add, Insert), never on their own.
class TCollectionItem : public TPersistent {
 public:
  TCollectionItem() = default;
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  std::string ClassName() const override { return "TCollectionItem"; }

  TCollection* Collection() const noexcept { return FCollection; }
  /// Position in the collection, -1 when in none.
  int Index() const noexcept;
  /// Moves the item to position Value of its collection, the items between shifting by one.
  /// Nothing happens for an item in no collection; a Value outside 0..Count-1 raises
  /// EListError "List index out of bounds (<Value>)".
  void SetIndex(int Value);
  TPersistent* GetOwner() const override;

 protected:
  /// Tells the collection that this item (or, with AllItems, every item) changed.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

/// An owning, ordered collection of TCollectionItem. The item class is chosen by the
/// virtual CreateItem, which typed collections (TCollectionOf) override. Indexes out of
/// range raise EListError "List index out of bounds (%d)".
class TCollection : public TPersistent {
 public:
  explicit TCollection(TPersistent* AOwner = nullptr) : FOwner(AOwner) {}
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  std::string ClassName() const override { return "TCollection"; }

  TPersistent* Owner() const noexcept { return FOwner; }
  TPersistent* GetOwner() const override { return FOwner; }

  /// Appends a new item of the item class and returns it (owned by the collection).
  TCollectionItem* Add();
  /// Inserts a new item at Index (0..Count) and returns it.
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int Index) const;
  /// The class of the items this collection makes, as the class registry knows it
  /// (platform/objects/TypInfo.h): ClassOf a new item, made and freed outside the collection.
  const TClass* ItemClass() const;
  /// Assigns Value into the existing item at Index (the item stays the same object).
  void SetItem(int Index, const TCollectionItem* Value);
  /// Takes every item out, in order, leaving the collection empty (with room for as many
  /// items); the items keep their state and belong to no collection until RestoreItems gives
  /// them back (or they are freed).
  std::vector<std::unique_ptr<TCollectionItem>> TakeItems();
  /// Frees the items the collection holds and puts Items (taken by TakeItems) back, in order;
  /// Update runs once, after they are back.
  void RestoreItems(std::vector<std::unique_ptr<TCollectionItem>> Items);

  /// From another collection: clears this one, then adds an item per source item and
  /// assigns it from that item. Assigning a collection to itself changes nothing.
  void Assign(const TPersistent* Source) override;

  /// Update runs once when the outermost EndUpdate is reached instead of after each change.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  using const_iterator = std::vector<TCollectionItem*>::const_iterator;
  const_iterator begin() const noexcept { return FItems.begin(); }
  const_iterator end() const noexcept { return FItems.end(); }

 protected:
  /// Makes a new item of this collection's item class, not yet in any collection. The base
  /// makes a plain TCollectionItem.
  virtual std::unique_ptr<TCollectionItem> CreateItem() const;
  /// Item changed, was added or is being removed; nullptr: several or all items changed.
  virtual void Update(TCollectionItem* /*Item*/) {}
  void Changed(TCollectionItem* Item = nullptr);

 private:
  friend class TCollectionItem;
  TCollectionItem* InsertNew(int Index);
  void Detach(TCollectionItem* Item) noexcept;

  TPersistent* FOwner;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
};

/// Iterator over pointers of a base type that yields them cast to T*.
template <class T, class It>
class TCastIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = T*;
  using difference_type = std::ptrdiff_t;
  using pointer = T* const*;
  using reference = T*;
  TCastIterator() = default;
  explicit TCastIterator(It I) : FIt(I) {}
  T* operator*() const { return static_cast<T*>(*FIt); }
  TCastIterator& operator++() {
    ++FIt;
    return *this;
  }
  TCastIterator operator++(int) {
    TCastIterator r = *this;
    ++FIt;
    return r;
  }
  friend bool operator==(const TCastIterator& A, const TCastIterator& B) { return A.FIt == B.FIt; }

 private:
  It FIt{};
};

/// A collection typed to item class T, over Base (TCollection or a descendant of it whose
/// constructors it takes over): Add, Insert, Items and range-for give T*. A class that
/// overrides CreateItem further must still return T or a descendant of T.
template <class T, class Base = TCollection>
class TCollectionOf : public Base {
  static_assert(std::is_base_of_v<TCollectionItem, T>, "T must be a collection item");
  static_assert(std::is_base_of_v<TCollection, Base>, "Base must be a collection");

 public:
  using Base::Base;

  T* Add() { return static_cast<T*>(Base::Add()); }
  T* Insert(int Index) { return static_cast<T*>(Base::Insert(Index)); }
  T* Items(int Index) const { return static_cast<T*>(Base::Items(Index)); }

  using const_iterator = TCastIterator<T, TCollection::const_iterator>;
  // The untyped iterators, also over a Base that is itself typed.
  const_iterator begin() const { return const_iterator(TCollection::begin()); }
  const_iterator end() const { return const_iterator(TCollection::end()); }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override { return std::make_unique<T>(); }
};

/// A non-owning ordered list of T* (nullptr entries allowed). Indexes out of range raise
/// EListError "List index out of bounds (%d)".
template <class T>
class TListOf : public TObject {
 public:
  std::string ClassName() const override { return "TList"; }

  int Add(T* Item) {
    FItems.push_back(Item);
    return Count() - 1;
  }
  void Insert(int Index, T* Item) {
    if (Index < 0 || Index > Count()) internal::RaiseListIndexError(Index);
    FItems.insert(FItems.begin() + Index, Item);
  }
  void Delete(int Index) {
    Check(Index);
    FItems.erase(FItems.begin() + Index);
  }
  /// Removes the first entry equal to Item; gives its former index, -1 when absent.
  int Remove(T* Item) {
    const int i = IndexOf(Item);
    if (i >= 0) Delete(i);
    return i;
  }
  /// Removes the first entry equal to Item and gives it; nullptr when absent.
  T* Extract(T* Item) { return Remove(Item) >= 0 ? Item : nullptr; }
  int IndexOf(const T* Item) const noexcept {
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == Item) return static_cast<int>(i);
    return -1;
  }
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  T* Items(int Index) const {
    Check(Index);
    return FItems[static_cast<std::size_t>(Index)];
  }
  void SetItems(int Index, T* Item) {
    Check(Index);
    FItems[static_cast<std::size_t>(Index)] = Item;
  }
  void Clear() noexcept { FItems.clear(); }

  using const_iterator = typename std::vector<T*>::const_iterator;
  const_iterator begin() const noexcept { return FItems.begin(); }
  const_iterator end() const noexcept { return FItems.end(); }

 private:
  void Check(int Index) const {
    if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
  }
  std::vector<T*> FItems;
};

/// The platform's untyped list, of TObject pointers.
using TList = TListOf<TObject>;

}  // namespace nephora
