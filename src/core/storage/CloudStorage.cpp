/*
 * Implements the shared storage shape: items that can own a sub-folder collection and hand out
 * references that learn of their freeing, collections that make sub-collections of their own
 * class, and the storage component whose root collection Drive is made after construction through
 * a virtual call. Folder listings go through ListFolder, ListFolderTree and WalkFolderTree, which
 * use FillWhole so that a collection that is refilled keeps its former items when a listing
 * raises. The base operations answer nullptr or false for a service to override, and connection
 * changes are passed on to a registered adapter held as a plain pointer.
 */
#include "core/storage/CloudStorage.h"

#include <typeinfo>

#include "core/base/CloudEvents.h"
#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"

namespace nephora {

// ---------------------------------------------------------------------------------------------
// TCloudItem

TCloudItem::TCloudItem() = default;

TCloudItem::~TCloudItem() = default;

// FAlive is made on the first Ref and holds this item's address; references keep only a weak_ptr
// to it, so once the destructor drops FAlive every Get answers nullptr, even when a later item
// takes the same address.
TCloudItemRef TCloudItem::Ref() {
  if (!FAlive) FAlive = std::make_shared<TCloudItem* const>(this);
  return TCloudItemRef(FAlive);
}

void TCloudItem::SetFolder(std::unique_ptr<TCloudItems> Value) {
  // Move-assigning the same pointer would free the collection FFolder goes on holding; releasing
  // Value leaves FFolder its only owner.
  if (Value.get() == FFolder.get()) {
    (void)Value.release();  // the same collection: keep the one owner
    return;
  }
  FFolder = std::move(Value);
}

TCloudStorage* TCloudItem::CloudStorage() const noexcept {
  // dynamic_cast answers nullptr both for an item without a collection and for one in a collection
  // that is not a TCloudItems, and both give nullptr here.
  const auto* items = dynamic_cast<const TCloudItems*>(Collection());
  return items != nullptr ? items->CloudStorage() : nullptr;
}

TCloudItem* TCloudItem::ParentFolder() const noexcept {
  const auto* items = dynamic_cast<const TCloudItems*>(Collection());
  return items != nullptr ? items->Folder() : nullptr;
}

void TCloudItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TCloudItem*>(Source);
  // LocalFileName, Resumeurl, StartRange, EndRange and the sub-folder collection are not copied,
  // so the target keeps its own transfer state and children.
  if (src == nullptr || src == this) return;
  FileName = src->FileName;
  Size = src->Size;
  ModifiedDate = src->ModifiedDate;
  CreationDate = src->CreationDate;
  ItemType = src->ItemType;
  Tag = src->Tag;
}

void TCloudItem::CheckFolder() {
  if (FFolder) return;
  const auto* items = dynamic_cast<const TCloudItems*>(Collection());
  if (items == nullptr) throw EInvalidOperation("The item belongs to no collection");
  std::unique_ptr<TCloudItems> folder = items->CreateSameClass(items->CloudStorage(), this);
  // A collection class that forgot to override CreateSameClass would silently give its
  // sub-folders the wrong item class.
  const TCloudItems* made = folder.get();
  // typeid of the dereferenced objects compares their dynamic classes; the check runs before
  // FFolder is set, so on a throw the item keeps no sub-collection and the made one is freed with
  // folder.
  if (made == nullptr || typeid(*made) != typeid(*items))
    throw EInvalidOperation(items->ClassName() + " does not make collections of its own class");
  FFolder = std::move(folder);
}

// ---------------------------------------------------------------------------------------------
// TCloudItems

TCloudItems::TCloudItems(TCloudStorage* AOwner, TCloudItem* AFolder)
    : TCollection(AOwner), FCloudStorage(AOwner), FFolder(AFolder) {}

std::unique_ptr<TCloudItems> TCloudItems::CreateSameClass(TCloudStorage* AOwner,
                                                          TCloudItem* AFolder) const {
  return std::make_unique<TCloudItems>(AOwner, AFolder);
}

std::unique_ptr<TCollectionItem> TCloudItems::CreateItem() const {
  return std::make_unique<TCloudItem>();
}

// ---------------------------------------------------------------------------------------------
// TCloudStorage

TCloudStorage::TCloudStorage(TComponent* AOwner) : TCloudBase(AOwner) {}

TCloudStorage::~TCloudStorage() {
  FAdapter = nullptr;
  FDrive.reset();
}

void TCloudStorage::AfterConstruction() {
  TCloudBase::AfterConstruction();
  // Made here rather than in the constructor: a virtual call from a constructor reaches only
  // TCloudStorage's CreateCloudItems, never a service's override.
  FDrive = CreateCloudItems();
}

void TCloudStorage::DoConnected() {
  // The OnConnected handler may free the storage; the watch stops the method before FAdapter is
  // read from a freed object.
  TFreedWatch watch(*this);
  TCloudBase::DoConnected();
  if (watch.Freed()) return;  // freed by its handler
  if (FAdapter != nullptr) FAdapter->ConnectAdapter();
}

namespace {

// The folder entries List added to Items get their sub-collections and are listed in turn.
void WalkFolders(TCloudStorage& Storage, TCloudItems& Items, int From, int Depth,
                 const std::function<void(TCloudItem*, TCloudItems&)>& List,
                 const std::function<bool(const TCloudItem&)>& Descend, int MaxDepth) {
  const int count = Items.Count();
  for (int i = From; i < count; ++i) {
    TCloudItem* folder = Items.Items(i);
    if (folder->ItemType != ciFolder) continue;
    // Each folder entry gets a fresh sub-collection of its collection's class, freeing any it had,
    // even one past the depth limit or refused by Descend, which thus stays empty.
    folder->SetFolder(Items.CreateSameClass(&Storage, folder));
    // Root entries are depth 0; with kMaxFolderTreeDepth 256, folders at depths 0 to 255 are
    // listed and those at depth 256 keep an empty sub-collection, which bounds the recursion.
    if (Depth >= MaxDepth || (Descend && !Descend(*folder))) continue;
    TCloudItems& into = *folder->Folder();
    // The folder is listed before its entries are walked, giving depth-first order; the walk
    // starts at 0 because the new sub-collection held nothing before List.
    List(folder, into);
    WalkFolders(Storage, into, 0, Depth + 1, List, Descend, MaxDepth);
  }
}

}  // namespace

void TCloudStorage::ListFolderTree(TCloudItems& Root, const TFolderLister& List,
                                   const std::function<bool(const TCloudItem& Folder)>& Descend) {
  // from marks where List's new root entries start, so entries Root held before the call are
  // neither given new sub-collections nor listed again.
  const int from = Root.Count();
  List(nullptr, Root);
  WalkFolders(*this, Root, from, 0, List, Descend, kMaxFolderTreeDepth);
}

void TCloudStorage::WalkFolderTree(TCloudItems& Root, TListingFill Fill, const TFolderLister& List,
                                   const std::function<bool(const TCloudItem& Folder)>& Descend) {
  // ListFolderTree only appends; FillWhole with Fill decides whether the tree replaces Root's
  // former items or follows them, and keeps Root as it was when a listing raises.
  FillWhole(
      *this, Root, [&] { ListFolderTree(Root, List, Descend); }, Fill);
}

std::unique_ptr<TCloudItems> TCloudStorage::CreateCloudItems() {
  return std::make_unique<TCloudItems>(this, nullptr);
}

std::unique_ptr<TCloudItems> TCloudStorage::CreateCloudItemsFolder(TCloudItem* AFolder) {
  return std::make_unique<TCloudItems>(this, AFolder);
}

void TCloudStorage::Disconnect() {
  if (FAdapter != nullptr) FAdapter->DisconnectAdapter();
}

void TCloudStorage::RegisterAdapter(ICloudStorageAdapter* Adapter) {
  FAdapter = Adapter;
}

void TCloudStorage::UnregisterAdapter() {
  FAdapter = nullptr;
}

void TCloudStorage::GetDriveInfo() {
  if (FDrive) FDrive->Clear();
}

TCloudItems* TCloudStorage::GetFolderList(TCloudItem* Folder) {
  return GetFolderListInt(Folder, false, false);
}

TCloudItems* TCloudStorage::GetFolderListHierarchical(TCloudItem* Folder, bool IsRootFolder) {
  return GetFolderListInt(Folder, true, IsRootFolder);
}

TCloudItems* TCloudStorage::GetFolderListInt(TCloudItem* /*Folder*/, bool /*Hierarchical*/,
                                             bool /*IsRootFolder*/) {
  return nullptr;
}

TCloudItems& TCloudStorage::TFolderListTarget::Items() {
  // The sub-collection is made on the first call only and then cached; with FItems unset, FFolder
  // must be set.
  if (FItems == nullptr) {
    FFolder->CheckFolder();
    FItems = FFolder->Folder();
  }
  return *FItems;
}

TCloudItems* TCloudStorage::ListFolder(TCloudItem* Folder, bool Hierarchical, TCloudItems& Flat,
                                       const TFolderFill& Fill, bool AsRoot, bool LazySubFolder) {
  TFolderListTarget target;
  // Example: not Hierarchical refills Flat; Hierarchical with AsRoot or no Folder refills Drive;
  // otherwise Folder's sub-collection is the target.
  if (!Hierarchical || AsRoot || Folder == nullptr) {
    TCloudItems& items = !Hierarchical ? Flat : *Drive();
    target.FItems = &items;
    bool found = false;
    // Folder may be one of the items this refill frees, so nothing from it may be read once
    // FillWhole starts.
    FillWhole(*this, items, [&] { found = Fill(target); });
    return found ? &items : nullptr;
  }
  target.FFolder = Folder;
  if (Folder->Folder() == nullptr) {
    // A sub-collection made for a listing that fails goes again.
    bool found = false;
    try {
      // Without LazySubFolder the sub-collection exists before Fill, so a listing that finds
      // nothing still leaves an empty one; with it, one is made only when Fill asks for Items.
      if (!LazySubFolder) target.Items();
      found = Fill(target);
    } catch (...) {
      // Frees whatever sub-collection Items made, leaving the folder with none, as before the
      // call.
      Folder->SetFolder(nullptr);
      throw;
    }
    // A lazy Fill that never asked for Items leaves FItems nullptr, so even a true answer then
    // gives nullptr.
    return found ? target.FItems : nullptr;
  }
  target.FItems = Folder->Folder();
  bool found = false;
  FillWhole(
      *this, *target.FItems, [&] { found = Fill(target); }, lfAppend);
  return found ? target.FItems : nullptr;
}

TCloudItem* TCloudStorage::CreateFolder(TCloudItem* /*ci*/, const std::string& /*FolderName*/) {
  return nullptr;
}

bool TCloudStorage::Delete(TCloudItem* /*ci*/) {
  return false;
}

// Nothing was deleted, so "true" would report a failure as success.
bool TCloudStorage::Delete(const std::string& /*FileName*/) {
  return false;
}

bool TCloudStorage::Download(TCloudItem* /*ci*/, const std::string& /*TargetFile*/) {
  return false;
}

// Nothing was downloaded: answer false, as the other unsupported operations do.
bool TCloudStorage::Download(const std::string& /*FileName*/, const std::string& /*TargetFile*/) {
  return false;
}

TCloudItem* TCloudStorage::Upload(TCloudItem* /*Folder*/, const std::string& /*FileName*/) {
  return nullptr;
}

TCloudItem* TCloudStorage::Upload(TCloudItem* /*Folder*/, const std::string& /*FileName*/,
                                  const std::string& /*Description*/) {
  return nullptr;
}

TCloudItem* TCloudStorage::Upload(const std::string& /*FolderName*/,
                                  const std::string& /*FileName*/) {
  return nullptr;
}

TCloudItems* TCloudStorage::SearchList(const std::string& /*Query*/, bool /*ExactMatch*/,
                                       TCloudItem* /*Folder*/) {
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TCloudLookupProvider

void TCloudLookupProvider::Lookup(const std::string& /*AText*/, TStrings* /*Values*/) {}

}  // namespace nephora
