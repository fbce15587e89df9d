/*
 * Keeps the in-memory records of the sync storage and routes the storage's calls to its targets.
 * Items live in one collection per category, with a case-folded multimap from path views to items;
 * SetPath, the item destructor and the look-ups keep that map in step. Categories live in one
 * collection per target and are found by a linear, lower-cased scan of Service and Username.
 * TWebDavSyncStorageBase sends changes, tokens, clears and saves to every target through
 * EachTarget, and sends reads to the one target that GetDefault picks for the component type.
 * TWebDavSyncBase links a synchroniser to an assigned storage through ConnectComponents and
 * DisconnectComponents, falls back to its own internal storage when none is set, and leaves the
 * storage before it is destroyed.
 */
#include "webdav/storage/CloudWebDavStorage.h"

#include <cstdint>

#include "platform/markup/Xml.h"
#include "platform/objects/SysUtils.h"
#include "webdav/tree/CloudWebDavDataSetOwner_p.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {

// ---------------------------------------------------------------------------------------------
// Records

namespace internal {

// Folds 'A'..'Z' to lower case by adding 32 before each FNV-1a step, so "Event.ICS" and
// "event.ics" hash alike. TFoldedEqual needs this to find them in one bucket. All other bytes,
// including non-ASCII ones, are hashed unchanged.
std::size_t TFoldedHash::operator()(std::string_view Text) const noexcept {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char ch : Text) {
    const auto b = static_cast<unsigned char>(ch);
    hash ^= (b >= 'A' && b <= 'Z') ? b + 32u : b;
    hash *= 1099511628211ull;
  }
  // On a 32-bit size_t the cast keeps only the low half of the 64-bit hash.
  return static_cast<std::size_t>(hash);
}

// Must agree with TFoldedHash: two texts called equal here have to hash alike, or the multimap
// would miss them.
bool TFoldedEqual::operator()(std::string_view A, std::string_view B) const noexcept {
  return SameText(A, B);
}

}  // namespace internal

// Takes the item out of its index so the map keeps no view of a path about to be freed. When the
// whole collection goes, its destructor has already cleared FIndexedIn, so this step is skipped.
TWDSyncItem::~TWDSyncItem() {
  if (FIndexedIn != nullptr) FIndexedIn->UnindexItem(this);
}

// Copies the path through SetPath rather than assigning FPath, so this item is re-keyed in its own
// collection's index. A source of any other class goes to the base Assign.
void TWDSyncItem::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TWDSyncItem*>(Source);
  if (source == nullptr) return TCollectionItem::Assign(Source);
  SetPath(source->FPath);
  Data = source->Data;
  ETag = source->ETag;
  ContentType = source->ContentType;
  ItemState = source->ItemState;
  CreationDateTime = source->CreationDateTime;
  ModifiedDateTIme = source->ModifiedDateTIme;
}

void TWDSyncItem::SetPath(const std::string& Value) {
  // Returns early only when the item is already indexed and the path is unchanged. An unindexed
  // item with the same path still runs on, which is how it joins the index.
  if (FIndexedIn != nullptr && FPath == Value) return;
  // The index holds a view of the path: out before it changes, in again after.
  if (FIndexedIn != nullptr) FIndexedIn->UnindexItem(this);
  FPath = Value;
  // An item held outside a TWdSyncItemCollection stays unindexed, with FIndexedIn left nullptr.
  if (auto* items = dynamic_cast<TWdSyncItemCollection*>(Collection())) items->IndexItem(this);
}

TWdSyncItemCollection::TWdSyncItemCollection(TWDSyncCategory* AOwner) : TCollectionOf(AOwner) {}

// Members are destroyed before the base destructor frees the items. Clearing FIndexedIn here keeps
// each item's destructor from calling UnindexItem on the already destroyed FIndex.
TWdSyncItemCollection::~TWdSyncItemCollection() {
  // The items are freed by the base, after the index is gone.
  for (TWDSyncItem* item : *this) item->FIndexedIn = nullptr;
}

// Const because look-ups index pending items. The key is a view of Item->FPath, valid only while
// the item lives and keeps that path. Callers index an item only while its FIndexedIn is nullptr,
// so no item is entered twice.
void TWdSyncItemCollection::IndexItem(TWDSyncItem* Item) const {
  FIndex.emplace(std::string_view(Item->FPath), Item);
  Item->FIndexedIn = const_cast<TWdSyncItemCollection*>(this);
}

// Several items can share a folded path, so the equal range is searched for this exact pointer and
// only that entry is erased. For example, with "a.ics" and "A.ics" both stored, unindexing one
// leaves the other. FIndexedIn is cleared even when no entry matched.
void TWdSyncItemCollection::UnindexItem(TWDSyncItem* Item) const noexcept {
  auto [at, end] = FIndex.equal_range(std::string_view(Item->FPath));
  for (; at != end; ++at)
    if (at->second == Item) {
      FIndex.erase(at);
      break;
    }
  Item->FIndexedIn = nullptr;
}

// Items made by Add() stay out of the index until their path is set. This loop catches them,
// including those whose path is still empty, which are keyed by "".
void TWdSyncItemCollection::IndexPending() const {
  // Every indexed item is a member: equal counts mean none is missing.
  if (FIndex.size() == static_cast<std::size_t>(Count())) return;
  for (TWDSyncItem* item : *this)
    if (item->FIndexedIn == nullptr) IndexItem(item);
}

TWDSyncItem* TWdSyncItemCollection::Find(const std::string& Path) const {
  // Pending items are indexed first so that no member of the collection is missed.
  IndexPending();
  auto [at, end] = FIndex.equal_range(std::string_view(Path));
  if (at == end) return nullptr;
  TWDSyncItem* first = at->second;
  // A single match returns at once. Otherwise the loop below compares collection positions,
  // because the multimap keeps equal keys in no set order: matches at indexes 5 and 2 give the
  // item at 2.
  if (++at == end) return first;
  // Items of equal paths: the first in collection order.
  int firstIndex = first->Index();
  for (; at != end; ++at) {
    const int index = at->second->Index();
    if (index < firstIndex) {
      firstIndex = index;
      first = at->second;
    }
  }
  return first;
}

int TWdSyncItemCollection::GetIndex(const std::string& Path) const {
  const TWDSyncItem* item = Find(Path);
  return item ? item->Index() : -1;
}

TWDSyncItem* TWdSyncItemCollection::GetItem(const std::string& Path) {
  TWDSyncItem* item = Find(Path);
  // A miss adds an item with an empty path. It joins the index when the caller calls SetPath, or
  // at the next look-up under the key "".
  return item ? item : Add();
}

// Each category owns its item collection, created with the category as owner and freed with it
// through the unique_ptr.
TWDSyncCategory::TWDSyncCategory() : FItems(std::make_unique<TWdSyncItemCollection>(this)) {}

TWDSyncCategory::~TWDSyncCategory() = default;

void TWDSyncCategory::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TWDSyncCategory*>(Source);
  if (source == nullptr) return TCollectionItem::Assign(Source);
  Service = source->Service;
  Username = source->Username;
  SyncToken = source->SyncToken;
  ListType = source->ListType;
  Data = source->Data;
  // The items follow through the collection's Assign, after the scalar fields are copied.
  FItems->Assign(source->FItems.get());
}

TWdSyncCategoryCollection::TWdSyncCategoryCollection(TWebDavSyncStorageTarget* AOwner)
    : TCollectionOf(AOwner) {}

int TWdSyncCategoryCollection::GetIndex(const std::string& Service,
                                        const std::string& Username) const {
  // Both keys are lower-cased once, but each stored category is lower-cased at every comparison,
  // so a look-up is a linear scan. For example, ("CALDAV;/Cal/Home/", "Bob") matches a stored
  // ("caldav;/cal/home/", "BOB"), the first such in collection order.
  const std::string service = LowerCase(Service);
  const std::string username = LowerCase(Username);
  for (int i = 0; i < Count(); ++i) {
    const TWDSyncCategory* category = Items(i);
    if (LowerCase(category->Username) == username && LowerCase(category->Service) == service)
      return i;
  }
  return -1;
}

TWDSyncCategory* TWdSyncCategoryCollection::GetCategory(const std::string& Service,
                                                        const std::string& Username) {
  const int index = GetIndex(Service, Username);
  if (index != -1) return Items(index);
  // A miss adds a category that keeps the caller's letter case; later look-ups match it in any
  // case.
  TWDSyncCategory* category = Add();
  category->Service = Service;
  category->Username = Username;
  return category;
}

TWebDavSyncStorageTargetCollection::TWebDavSyncStorageTargetCollection(
    TWebDavSyncStorageBase* AOwner)
    : TCollectionOf(AOwner), FStorage(AOwner) {}

TWebDavSyncStorageTarget* TWebDavSyncStorageTargetCollection::GetDefault(
    TWDComponentType ComponentType) const {
  // Two passes: a default target that serves the type wins, else the first serving target whatever
  // its IsDefault. For targets A (CalDAV), B (default, CardDAV) and C (default, CalDAV), CalDAV
  // gives C; without C it gives A; WebDAV gives nullptr.
  for (TWebDavSyncStorageTarget* target : *this)
    if (target->IsDefault() && target->SupportedComponents.Contains(ComponentType)) return target;
  for (TWebDavSyncStorageTarget* target : *this)
    if (target->SupportedComponents.Contains(ComponentType)) return target;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Storage base

TWebDavSyncStorageBase::TWebDavSyncStorageBase(TComponent* AOwner)
    : TBaseConnectedComponent(AOwner),
      FStorageTargets(std::make_unique<TWebDavSyncStorageTargetCollection>(this)) {}

// The synchronisers were unlinked in BeforeDestruction; the targets go now (each saves its
// file on the way), before the storage finishes as a connected component.
TWebDavSyncStorageBase::~TWebDavSyncStorageBase() {
  FStorageTargets.reset();
}

void TWebDavSyncStorageBase::SetStorageTargets(TWebDavSyncStorageTargetCollection* Value) {
  FStorageTargets->Assign(Value);
}

template <class F>
void TWebDavSyncStorageBase::EachTarget(F&& Operation) {
  // By index: a handler may add targets while the loop runs.
  for (int i = 0; i < FStorageTargets->Count(); ++i) Operation(*FStorageTargets->Items(i));
}

void TWebDavSyncStorageBase::SynchronizeItem(const std::string& Service,
                                             const std::string& Username, TWebDavItem* Item) {
  // wdisDoneInServer is handled as an update, the same as wdisUpdatedInServer.
  switch (Item->ItemState()) {
    case wdisUpdatedInServer:
    case wdisDoneInServer:
      UpdateItem(Service, Username, Item);
      break;
    case wdisInsertedInServer:
      InsertItem(Service, Username, Item);
      break;
    case wdisDeletedInServer:
      DeleteItem(Service, Username, Item);
      break;
    default:
      break;
  }
}

std::string TWebDavSyncStorageBase::ToXml() {
  // A summary over every target; nothing reads it back.
  TXmlDocument document;
  // Each target writes one "storage" node, each category its token, user name and service, and
  // each item only its path and data. ListType, category Data, ETag, content type, state and dates
  // are left out.
  TXmlNode root = document.AddChild("webdav-storage");
  for (const TWebDavSyncStorageTarget* target : *FStorageTargets) {
    TXmlNode storage = root.AddChild("storage");
    for (const TWDSyncCategory* category : *target->Categories()) {
      TXmlNode node = storage.AddChild("category");
      node.AddChild("sync-token").SetText(category->SyncToken);
      node.AddChild("username").SetText(category->Username);
      node.AddChild("service").SetText(category->Service);
      for (const TWDSyncItem* stored : *category->Items()) {
        TXmlNode item = node.AddChild("item");
        item.AddChild("path").SetText(stored->Path());
        item.AddChild("data").SetText(stored->Data);
      }
    }
  }
  return document.XML();
}

void TWebDavSyncStorageBase::Save(TWDComponentType ComponentType) {
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.Save(ComponentType, false); });
}

void TWebDavSyncStorageBase::InsertItem(const std::string& Service, const std::string& Username,
                                        TWebDavItem* Item) {
  // Item changes carry no component type, so every target receives them whatever its
  // SupportedComponents.
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.InsertItem(Service, Username, Item); });
}

void TWebDavSyncStorageBase::UpdateItem(const std::string& Service, const std::string& Username,
                                        TWebDavItem* Item) {
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.UpdateItem(Service, Username, Item); });
}

void TWebDavSyncStorageBase::DeleteItem(const std::string& Service, const std::string& Username,
                                        TWebDavItem* Item) {
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.DeleteItem(Service, Username, Item); });
}

void TWebDavSyncStorageBase::InsertItem(const std::string& Service, const std::string& Username,
                                        TWebDavDataSetItem* Item) {
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.InsertItem(Service, Username, Item); });
}

void TWebDavSyncStorageBase::UpdateItem(const std::string& Service, const std::string& Username,
                                        TWebDavDataSetItem* Item) {
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.UpdateItem(Service, Username, Item); });
}

void TWebDavSyncStorageBase::DeleteItem(const std::string& Service, const std::string& Username,
                                        TWebDavDataSetItem* Item) {
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.DeleteItem(Service, Username, Item); });
}

void TWebDavSyncStorageBase::SetSyncToken(const std::string& Service, const std::string& Username,
                                          const std::string& SyncToken,
                                          TWDComponentType ComponentType) {
  // Every target is called. The component type goes along with the call instead of filtering
  // targets here, as the three-argument ClearItems does.
  EachTarget([&](TWebDavSyncStorageTarget& t) {
    t.SetSyncToken(Service, Username, SyncToken, ComponentType);
  });
}

std::string TWebDavSyncStorageBase::GetSyncToken(const std::string& Service,
                                                 const std::string& Username,
                                                 TWDComponentType ComponentType) {
  // Tokens are written to every target but read back from the default target alone.
  TWebDavSyncStorageTarget* target = FStorageTargets->GetDefault(ComponentType);
  return target ? target->GetSyncToken(Service, Username, ComponentType) : std::string();
}

bool TWebDavSyncStorageBase::Exists(const std::string& /*Service*/, const std::string& /*Username*/,
                                    const std::string& /*Path*/) {
  return true;
}

void TWebDavSyncStorageBase::LoadItem(const std::string& /*Service*/,
                                      const std::string& /*Username*/, const std::string& /*Path*/,
                                      TWebDavItem*& /*Item*/) {}

void TWebDavSyncStorageBase::QueryItems(const std::string& Service, const std::string& Username,
                                        TWebDavItemCollection* Items,
                                        TWDComponentType ComponentType) {
  if (TWebDavSyncStorageTarget* target = FStorageTargets->GetDefault(ComponentType))
    target->QueryItems(Service, Username, Items, ComponentType);
}

void TWebDavSyncStorageBase::QueryItems(const std::string& Service, const std::string& Username,
                                        TWebDavDataSetItemCollection* Items,
                                        TWDComponentType ComponentType) {
  if (TWebDavSyncStorageTarget* target = FStorageTargets->GetDefault(ComponentType))
    target->QueryItems(Service, Username, Items, ComponentType);
}

void TWebDavSyncStorageBase::ClearItems(const std::string& Service, const std::string& Username) {
  // Every target is cleared, whatever kind it serves; the overload below filters by
  // SupportedComponents.
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.ClearItems(Service, Username); });
}

void TWebDavSyncStorageBase::ClearItems(const std::string& Service, const std::string& Username,
                                        TWDComponentType ComponentType) {
  EachTarget([&](TWebDavSyncStorageTarget& t) {
    if (t.SupportedComponents.Contains(ComponentType)) t.ClearItems(Service, Username);
  });
}

void TWebDavSyncStorageBase::ClearStorage() {
  EachTarget([](TWebDavSyncStorageTarget& t) { t.ClearStorage(); });
}

void TWebDavSyncStorageBase::QueryUsersAndFolder(TWebDavDataSetUserCollection* Accounts) {
  // Returns at once when Accounts is null or has no data set. The component type comes from the
  // data set's QueryComponent, not from the caller.
  const internal::IWebDavDataSetOwner* dataSet = Accounts ? Accounts->DataSet() : nullptr;
  if (dataSet == nullptr) return;
  if (TWebDavSyncStorageTarget* target = FStorageTargets->GetDefault(dataSet->QueryComponent()))
    target->QueryUsersAndFolder(Accounts);
}

void TWebDavSyncStorageBase::SaveCalDav(TCustomCalDav* CalDav) {
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.SaveCalDav(CalDav); });
}

void TWebDavSyncStorageBase::SaveCardDav(TCustomCardDav* CardDav) {
  EachTarget([&](TWebDavSyncStorageTarget& t) { t.SaveCardDav(CardDav); });
}

void TCustomWebDavStorage::AfterConstruction() {
  TWebDavSyncStorageBase::AfterConstruction();
  const TComponentState state = ComponentState();
  // Outside this reading-and-designing state, this method adds no target.
  if (state.Contains(csReading) && state.Contains(csDesigning))
    StorageTargets()->Add()->SupportedComponents = TWDComponentTypes{wdctCalDav, wdctCardDav};
}

// ---------------------------------------------------------------------------------------------
// Synchroniser

TWebDavSyncBase::TWebDavSyncBase(TComponent* AOwner)
    : TBaseConnectedComponent(AOwner), FInternalStorage(MakeComponent<TWebDavSyncStorageBase>()) {}

TWebDavSyncBase::~TWebDavSyncBase() {
  // Normally done in BeforeDestruction; this covers a component freed some other way.
  LeaveStorage();
}

// Disconnects before the base's BeforeDestruction, while FStorage is still set. The destructor's
// LeaveStorage then finds nullptr and does nothing.
void TWebDavSyncBase::BeforeDestruction() {
  LeaveStorage();
  TBaseConnectedComponent::BeforeDestruction();
}

TWebDavSyncStorageBase* TWebDavSyncBase::Storage() const noexcept {
  // Callers get the internal storage while none is assigned, so the synchroniser's storage calls
  // still have a storage to go to.
  return FStorage ? FStorage : FInternalStorage.get();
}

// The old storage is disconnected first. Setting the same storage again disconnects and then
// reconnects it.
void TWebDavSyncBase::SetStorage(TWebDavSyncStorageBase* Value) {
  if (FStorage != nullptr) FStorage->DisconnectComponents(this);
  FStorage = Value;
  if (FStorage != nullptr) FStorage->ConnectComponents(this);
}

void TWebDavSyncBase::UnlinkTarget(TBaseConnectedComponent* Target) {
  // The link is dropped only when Target is the assigned storage, and through SetStorage so the
  // storage's list is updated as well. The cast compares both pointers as TBaseConnectedComponent.
  if (FStorage != nullptr && static_cast<TBaseConnectedComponent*>(FStorage) == Target)
    SetStorage(nullptr);
}

// A second call finds FStorage nullptr and returns, so BeforeDestruction and the destructor can
// both call it.
void TWebDavSyncBase::LeaveStorage() {
  if (FStorage == nullptr) return;
  FStorage->DisconnectComponents(this);
  FStorage = nullptr;
}

}  // namespace nephora::webdav
