#include "platform/objects/Classes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/objects/Events.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

namespace internal {

void RaiseListIndexError(int Index) {
  throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

std::uint64_t NextEventHandlerId() noexcept {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

void ComponentConstruction::Run(TComponent* Component) {
  Component->AfterConstruction();
}

void ComponentConstruction::KeepsBaseNotification(TComponent* Component) noexcept {
  Component->FBaseNotification = true;
  // Listed while it was being built (its class was not known yet): leave the list unless
  // its constructor gave it something to pass on.
  if (Component->FListed && !Component->MayReact()) Component->FOwner->Unlisten(Component);
}

}  // namespace internal

namespace {

bool IsValidIdent(const std::string& S) {
  if (S.empty()) return false;
  auto isAlpha = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  if (!isAlpha(S[0])) return false;
  return std::all_of(S.begin() + 1, S.end(),
                     [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9'); });
}

// Removes the one entry equal to Value (members, items and free-notification links are each
// listed once). Owners and collections free their members from the last one backwards, so
// the entry is looked for from the end: clearing and destroying stay linear.
template <class T>
void EraseMember(std::vector<T*>& List, const T* Value) noexcept {
  const auto it = std::find(List.rbegin(), List.rend(), Value);
  if (it != List.rend()) List.erase(std::next(it).base());
}

// The blocks TComponent::operator new handed out on this thread whose component has not been
// constructed yet (a new whose arguments make another component nests them).
thread_local std::vector<std::pair<std::uintptr_t, std::size_t>> GUnbuilt;

// Whether Object lies in a block handed out for a component not yet constructed; that block
// is then taken off the list.
bool TakeUnbuilt(const void* Object) noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(Object);
  for (auto it = GUnbuilt.rbegin(); it != GUnbuilt.rend(); ++it)
    if (at >= it->first && at - it->first < it->second) {
      GUnbuilt.erase(std::next(it).base());
      return true;
    }
  return false;
}

}  // namespace

// An owner's index of its components by name (ASCII letter case ignored), kept from
// kIndexFrom components on; below that a scan is as quick. Open addressing with linear
// probing over the names' hashes: no allocation per name, and a look-up of a name that is
// not there usually reads a single slot.
struct TComponentNameIndex {
  static constexpr std::size_t kIndexFrom = 16;

  struct TSlot {
    std::uint64_t Hash = 0;
    TComponent* Component = nullptr;  // nullptr: a free slot
  };

  // FNV-1a over the upper-cased bytes, then mixed so that the low bits spread.
  static std::uint64_t HashOf(std::string_view Name) noexcept {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : Name) {
      const auto u = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      h = (h ^ u) * 1099511628211ull;
    }
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }

  TComponent* Find(std::string_view Name) const noexcept {
    if (Slots.empty()) return nullptr;
    const std::uint64_t hash = HashOf(Name);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const TSlot& slot = Slots[i];
      if (slot.Component == nullptr) return nullptr;
      if (slot.Hash == hash && SameText(slot.Component->Name(), Name)) return slot.Component;
    }
  }

  // Adds AComponent under its name unless that name is already taken.
  void Add(TComponent* AComponent) {
    if ((Count + 1) * 2 > Slots.size()) Grow();
    const std::uint64_t hash = HashOf(AComponent->Name());
    std::size_t i = hash & Mask();
    for (; Slots[i].Component != nullptr; i = (i + 1) & Mask())
      if (Slots[i].Hash == hash && SameText(Slots[i].Component->Name(), AComponent->Name())) return;
    Slots[i] = {hash, AComponent};
    ++Count;
  }

  // Removes AComponent, looked up by its name; later slots of the run move back so that no
  // probe stops early.
  void Remove(const TComponent* AComponent) noexcept {
    if (Slots.empty()) return;
    std::size_t i = HashOf(AComponent->Name()) & Mask();
    for (; Slots[i].Component != AComponent; i = (i + 1) & Mask())
      if (Slots[i].Component == nullptr) return;
    for (std::size_t j = (i + 1) & Mask(); Slots[j].Component != nullptr; j = (j + 1) & Mask()) {
      const std::size_t home = Slots[j].Hash & Mask();
      // Slot j may fill the hole at i when its home is not within (i, j] (cyclically).
      if (((j - home) & Mask()) >= ((j - i) & Mask())) {
        Slots[i] = Slots[j];
        i = j;
      }
    }
    Slots[i] = TSlot();
    --Count;
  }

 private:
  std::size_t Mask() const noexcept { return Slots.size() - 1; }

  void Grow() {
    std::vector<TSlot> old(std::max<std::size_t>(64, Slots.size() * 2));
    old.swap(Slots);
    for (const TSlot& slot : old) {
      if (slot.Component == nullptr) continue;
      std::size_t i = slot.Hash & Mask();
      while (Slots[i].Component != nullptr) i = (i + 1) & Mask();
      Slots[i] = slot;
    }
  }

  std::vector<TSlot> Slots;  // a power of two in size, at most half full
  std::size_t Count = 0;
};

// ---------------------------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(const TPersistent* Source) {
  if (Source != nullptr)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* Source) const {
  const std::string sourceName = Source != nullptr ? Source->ClassName() : std::string("nil");
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

// ---------------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* AOwner) {
  // Only a component on the heap is freed by a delete, which runs BeforeDestruction first.
  if (!TakeUnbuilt(this))
    throw EInvalidOperation("A component is made with CreateComponent or MakeComponent");
  if (AOwner == nullptr) return;
  try {
    AOwner->InsertComponent(this);
  } catch (...) {
    // The destructor will not run for a half-built object: leave no pointer to it behind.
    if (FOwner != nullptr) FOwner->Unlist(this);
    for (TComponent* c : FFreeNotifies) EraseMember(c->FFreeNotifies, this);
    throw;
  }
}

void* TComponent::operator new(std::size_t Size) {
  void* memory = ::operator new(Size);
  try {
    GUnbuilt.emplace_back(reinterpret_cast<std::uintptr_t>(memory), Size);
  } catch (...) {
    ::operator delete(memory);
    throw;
  }
  return memory;
}

// Frees the block of a component whose construction failed.
void TComponent::operator delete(void* Memory) noexcept {
  TakeUnbuilt(Memory);
  ::operator delete(Memory);
}

void TComponent::operator delete(TComponent* Component, std::destroying_delete_t) noexcept {
  try {
    Component->BeforeDestruction();
  } catch (...) {
  }
  // The address of the whole object, for the deallocation after the destructors ran.
  void* memory = dynamic_cast<void*>(Component);
  Component->~TComponent();
  ::operator delete(memory);
}

TComponent::~TComponent() {
  MarkDestroying();
  // Exceptions cannot leave a destructor; a handler that raises while others are told
  // about this component's end is ignored so that every reference still gets cleared.
  while (!FFreeNotifies.empty()) {
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    EraseMember(c->FFreeNotifies, this);
    try {
      c->Notification(this, opRemove);
    } catch (...) {
    }
  }
  DestroyComponents();
  RemoveFromOwner();
}

void TComponent::MarkDestroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->MarkDestroying();
}

void TComponent::DestroyComponents() {
  // Each child leaves this list in its own destructor (RemoveFromOwner), telling its
  // siblings on the way out.
  while (!FComponents.empty()) delete FComponents.back();
}

void TComponent::RemoveFromOwner() {
  if (FOwner == nullptr) return;
  TComponent* owner = FOwner;
  try {
    owner->Notification(this, opRemove);
  } catch (...) {
  }
  owner->Unlist(this);
  FOwner = nullptr;
}

TPersistent* TComponent::GetOwner() const {
  return FOwner;
}

void TComponent::SetName(const std::string& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  if (FOwner != nullptr) FOwner->ValidateRename(this, NewName);
  if (FOwner != nullptr) FOwner->UnindexName(this);
  FName = NewName;
  if (FOwner != nullptr) FOwner->IndexName(this);
}

void TComponent::ValidateRename(const TComponent* AComponent, const std::string& NewName) const {
  if (NewName.empty()) return;
  const TComponent* c = FindComponent(NewName);
  if (c != nullptr && c != AComponent)
    throw EComponentError("A component named " + NewName + " already exists");
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
  if (AName.empty()) return nullptr;
  if (FNameIndex != nullptr) return FNameIndex->Find(AName);
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::IndexName(TComponent* AComponent) noexcept {
  try {
    if (FNameIndex == nullptr) {
      if (FComponents.size() < TComponentNameIndex::kIndexFrom) return;
      auto index = std::make_unique<TComponentNameIndex>();
      for (TComponent* c : FComponents)
        if (!c->FName.empty()) index->Add(c);
      FNameIndex = std::move(index);
      return;
    }
    if (!AComponent->FName.empty()) FNameIndex->Add(AComponent);
  } catch (...) {
    FNameIndex.reset();  // no memory for the index: names are scanned until it is rebuilt
  }
}

void TComponent::UnindexName(const TComponent* AComponent) noexcept {
  if (FNameIndex != nullptr && !AComponent->FName.empty()) FNameIndex->Remove(AComponent);
}

void TComponent::Unlist(TComponent* AComponent) noexcept {
  UnindexName(AComponent);
  if (AComponent->FListed) Unlisten(AComponent);
  EraseMember(FComponents, AComponent);
  if (FComponents.empty()) FNameIndex.reset();
}

// A component reacts to a notification unless its class keeps the base Notification and
// that would neither drop a free-notification link nor reach an owned component that reacts.
bool TComponent::MayReact() const noexcept {
  return !FBaseNotification || !FFreeNotifies.empty() || !FListeners.empty();
}

// This component may now react: its owner (and theirs, up the chain) forward to it.
void TComponent::Listen() {
  for (TComponent* c = this; c->FOwner != nullptr && !c->FListed; c = c->FOwner) {
    auto& list = c->FOwner->FListeners;
    const auto at = std::upper_bound(
        list.begin(), list.end(), c->FOrder,
        [](std::uint64_t order, const TComponent* other) { return order < other->FOrder; });
    list.insert(at, c);
    c->FListed = true;
  }
}

// An owner that lost its last reacting component stays listed with its own owner: that
// costs one call per notification and saves walking up the chain.
void TComponent::Unlisten(TComponent* AComponent) noexcept {
  EraseMember(FListeners, AComponent);
  AComponent->FListed = false;
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) internal::RaiseListIndexError(Index);
  return FComponents[static_cast<std::size_t>(Index)];
}

int TComponent::ComponentIndex() const noexcept {
  if (FOwner == nullptr) return -1;
  const auto& list = FOwner->FComponents;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->FOwner == this) return;
  // An owner chain that loops would free its members twice.
  for (const TComponent* c = this; c != nullptr; c = c->FOwner)
    if (c == AComponent) throw EComponentError("A component cannot own itself or its owner");
  ValidateRename(AComponent, AComponent->FName);
  if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  IndexName(AComponent);
  AComponent->FOwner = this;
  AComponent->FOrder = FNextOrder++;
  if (AComponent->MayReact()) AComponent->Listen();
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->FOwner != this) return;
  Notification(AComponent, opRemove);
  Unlist(AComponent);
  AComponent->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  auto& other = AComponent->FFreeNotifies;
  if (std::find(other.begin(), other.end(), this) == other.end()) other.push_back(this);
  // Both ends now drop the link when the other is removed.
  Listen();
  AComponent->Listen();
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  EraseMember(FFreeNotifies, AComponent);
  EraseMember(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
  // Only the components that may react are told (the others would do nothing). A receiver
  // may free or add components: walk from the end and re-check the bound.
  std::size_t i = FListeners.size();
  while (i > 0) {
    --i;
    FListeners[i]->Notification(AComponent, Operation);
    if (i > FListeners.size()) i = FListeners.size();
  }
}

void TComponent::Loaded() {
  FComponentState.Exclude(csLoading);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetStateFlag(csDesigning, Value);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::SetStateFlag(TComponentStateItem Flag, bool Value) {
  if (Value)
    FComponentState.Include(Flag);
  else
    FComponentState.Exclude(Flag);
}

// ---------------------------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::~TCollectionItem() {
  if (FCollection == nullptr) return;
  TCollection* collection = FCollection;
  collection->Detach(this);
  try {
    collection->Changed();
  } catch (...) {
    // An Update hook that raises cannot leave a destructor; the item is gone either way.
  }
}

int TCollectionItem::Index() const noexcept {
  if (FCollection == nullptr) return -1;
  const auto& items = FCollection->FItems;
  const auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  const int current = Index();
  if (current < 0 || current == Value) return;
  if (Value < 0 || Value >= FCollection->Count()) internal::RaiseListIndexError(Value);
  auto& items = FCollection->FItems;
  const auto from = items.begin() + current;
  const auto to = items.begin() + Value;
  if (Value < current)
    std::rotate(to, from, from + 1);
  else
    std::rotate(from, from + 1, to + 1);
  Changed(true);
}

TPersistent* TCollectionItem::GetOwner() const {
  return FCollection;
}

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection != nullptr) FCollection->Changed(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------------------------
// TCollection

TCollection::~TCollection() {
  ++FUpdateCount;  // no Update calls while the items go
  while (!FItems.empty()) delete FItems.back();
}

std::unique_ptr<TCollectionItem> TCollection::CreateItem() const {
  return std::make_unique<TCollectionItem>();
}

TCollectionItem* TCollection::InsertNew(int Index) {
  std::unique_ptr<TCollectionItem> item = CreateItem();
  if (!item) throw EInvalidOperation(ClassName() + " made no item");
  FItems.insert(FItems.begin() + Index, item.get());
  item->FCollection = this;
  TCollectionItem* result = item.release();
  Changed();
  return result;
}

TCollectionItem* TCollection::Add() {
  return InsertNew(Count());
}

TCollectionItem* TCollection::Insert(int Index) {
  if (Index < 0 || Index > Count()) internal::RaiseListIndexError(Index);
  return InsertNew(Index);
}

void TCollection::Delete(int Index) {
  delete Items(Index);
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  EndUpdate();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)];
}

const TClass* TCollection::ItemClass() const {
  const std::unique_ptr<TCollectionItem> probe = CreateItem();
  return ClassOf(probe.get());
}

void TCollection::SetItem(int Index, const TCollectionItem* Value) {
  Items(Index)->Assign(Value);
}

std::vector<std::unique_ptr<TCollectionItem>> TCollection::TakeItems() {
  std::vector<std::unique_ptr<TCollectionItem>> taken;
  taken.reserve(FItems.size());
  for (TCollectionItem* item : FItems) {
    item->FCollection = nullptr;
    taken.emplace_back(item);
  }
  FItems.clear();
  try {
    Changed();
  } catch (...) {
    // A change hook that refuses: the items stay where they were.
    for (std::unique_ptr<TCollectionItem>& item : taken) {
      item->FCollection = this;
      FItems.push_back(item.release());
    }
    throw;
  }
  return taken;
}

void TCollection::RestoreItems(std::vector<std::unique_ptr<TCollectionItem>> Items) {
  const internal::TUpdateScope<TCollection> update(*this);
  while (!FItems.empty()) delete FItems.back();
  // TakeItems left the room for the items, so this normally takes no memory.
  FItems.reserve(Items.size());
  for (std::unique_ptr<TCollectionItem>& item : Items) {
    item->FCollection = this;
    FItems.push_back(item.release());
  }
}

void TCollection::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TCollection*>(Source);
  if (source == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this) return;
  BeginUpdate();
  try {
    Clear();
    for (const TCollectionItem* item : source->FItems) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) Changed();
}

void TCollection::Changed(TCollectionItem* Item) {
  if (FUpdateCount == 0) Update(Item);
}

void TCollection::Detach(TCollectionItem* Item) noexcept {
  EraseMember(FItems, Item);
  Item->FCollection = nullptr;
}

}  // namespace nephora
