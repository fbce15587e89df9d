#pragma once
// The shape every file-storage service shares: the storage component with its root
// collection Drive and its virtual operations, the file or folder item and its collection,
// the adapter hook through which a viewer follows the storage's connection, and the lookup
// provider of the lookup controls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/base/CloudBase.h"
#include "platform/values/DateUtils.h"

namespace nephora {

class TCloudStorage;
class TCloudItems;

enum TCloudItemType { ciFile, ciFolder };

class TCloudItem;

/// A reference to a TCloudItem that learns when the item is freed: Get answers the item
/// while it lives and nullptr once it has been freed, never an item made later in its place.
/// Main thread only.
class TCloudItemRef {
 public:
  TCloudItemRef() = default;
  TCloudItem* Get() const noexcept {
    const std::shared_ptr<TCloudItem* const> item = FItem.lock();
    return item ? *item : nullptr;
  }

 private:
  friend class TCloudItem;
  explicit TCloudItemRef(std::weak_ptr<TCloudItem* const> Item) : FItem(std::move(Item)) {}
  std::weak_ptr<TCloudItem* const> FItem;
};

/// One file or folder of a storage. Its collection owns it; a folder item owns its
/// sub-folder collection (Folder), which is nil until made.
class TCloudItem : public TCollectionItem {
 public:
  TCloudItem();
  ~TCloudItem() override;
  std::string ClassName() const override { return "TCloudItem"; }

  /// Local file that a transfer reads or writes.
  std::string LocalFileName;
  /// Address of an open resumable upload session.
  std::string Resumeurl;
  /// First and last byte of the next chunk of a resumable upload.
  std::int64_t StartRange = 0;
  std::int64_t EndRange = 0;
  std::string FileName;
  TCloudItemType ItemType = ciFile;
  std::int64_t Size = 0;
  TDateTime ModifiedDate = 0;
  TDateTime CreationDate = 0;
  std::int32_t Tag = 0;

  /// The sub-folder collection; nullptr until made.
  TCloudItems* Folder() const noexcept { return FFolder.get(); }
  /// Takes Value over as the sub-folder collection, freeing the previous one.
  void SetFolder(std::unique_ptr<TCloudItems> Value);

  /// The storage of the collection that holds the item; nullptr without a collection.
  TCloudStorage* CloudStorage() const noexcept;
  /// The folder item whose sub-folder collection holds the item; nullptr for an item of a
  /// root collection and for an item without a collection.
  TCloudItem* ParentFolder() const noexcept;

  /// From another TCloudItem copies FileName, Size, ModifiedDate, CreationDate, ItemType
  /// and Tag; any other source is ignored.
  void Assign(const TPersistent* Source) override;

  /// Makes the sub-folder collection when there is none: of the same class as the
  /// collection that holds the item, for the item's storage, listing this item. Raises
  /// EInvalidOperation for an item that is in no collection, or whose collection class
  /// does not make collections of its own class (see TCloudItems::CreateSameClass).
  void CheckFolder();

  /// A reference to this item that learns when the item is freed.
  TCloudItemRef Ref();

 private:
  std::unique_ptr<TCloudItems> FFolder;
  /// Made by the first Ref and dropped with the item, which ends every reference.
  std::shared_ptr<TCloudItem* const> FAlive;
};

/// A collection of TCloudItem (or of a service's item class), belonging to a storage and,
/// for a sub-folder collection, listing a folder item. A service derives its collection
/// through TCloudItemsOf below, which makes both its items and its sub-folder collections
/// of its own classes.
class TCloudItems : public TCollection {
 public:
  TCloudItems(TCloudStorage* AOwner, TCloudItem* AFolder);
  std::string ClassName() const override { return "TCloudItems"; }

  TCloudStorage* CloudStorage() const noexcept { return FCloudStorage; }
  /// The folder item listed; nullptr for a root collection.
  TCloudItem* Folder() const noexcept { return FFolder; }
  std::int32_t Tag = 0;

  TCloudItem* Add() { return static_cast<TCloudItem*>(TCollection::Add()); }
  TCloudItem* Insert(int Index) { return static_cast<TCloudItem*>(TCollection::Insert(Index)); }
  TCloudItem* Items(int Index) const { return static_cast<TCloudItem*>(TCollection::Items(Index)); }

  using const_iterator = TCastIterator<TCloudItem, TCollection::const_iterator>;
  const_iterator begin() const { return const_iterator(TCollection::begin()); }
  const_iterator end() const { return const_iterator(TCollection::end()); }

  /// A new empty collection of this collection's own class for AOwner, listing AFolder.
  virtual std::unique_ptr<TCloudItems> CreateSameClass(TCloudStorage* AOwner,
                                                       TCloudItem* AFolder) const;

 protected:
  /// The item class: TCloudItem here.
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TCloudStorage* FCloudStorage;
  TCloudItem* FFolder;
};

/// A storage service's collection: class Derived, items of class Item, over Base.
/// `class TMyItems : public TCloudItemsOf<TMyItems, TMyItem> { using TCloudItemsOf::TCloudItemsOf;
/// };`
template <class Derived, class Item, class Base = TCloudItems>
class TCloudItemsOf : public TCollectionOf<Item, Base> {
  static_assert(std::is_base_of_v<TCloudItem, Item>, "Item must be a TCloudItem");
  static_assert(std::is_base_of_v<TCloudItems, Base>, "Base must be a TCloudItems");

 public:
  using TCollectionOf<Item, Base>::TCollectionOf;

  std::unique_ptr<TCloudItems> CreateSameClass(TCloudStorage* AOwner,
                                               TCloudItem* AFolder) const override {
    return std::make_unique<Derived>(AOwner, AFolder);
  }
};

/// What a viewer of a storage implements to follow its connection. The storage keeps a
/// plain reference to the registered adapter; the adapter unregisters itself before it is
/// freed.
class ICloudStorageAdapter {
 public:
  virtual void ConnectAdapter() = 0;
  virtual void DisconnectAdapter() = 0;

 protected:
  ~ICloudStorageAdapter() = default;
};

/// The abstract file storage. Drive, the root collection, is made by the virtual
/// CreateCloudItems in AfterConstruction, so a service's own collection class is used; it
/// lives until the storage is freed. The base operations report "not supported" by a nil
/// or false result and never raise.
class TCloudStorage : public TCloudBase {
 public:
  explicit TCloudStorage(TComponent* AOwner);
  ~TCloudStorage() override;
  std::string ClassName() const override { return "TCloudStorage"; }

  TCloudItems* Drive() const noexcept { return FDrive.get(); }
  /// The registered adapter; nullptr when none.
  ICloudStorageAdapter* Adapter() const noexcept { return FAdapter; }

  /// A new collection for the storage without folder item (the caller owns it).
  virtual std::unique_ptr<TCloudItems> CreateCloudItems();
  /// A new collection for the storage listing AFolder (the caller owns it).
  virtual std::unique_ptr<TCloudItems> CreateCloudItemsFolder(TCloudItem* AFolder);
  /// Tells the registered adapter, when there is one, that the storage disconnected.
  virtual void Disconnect();
  /// Keeps a reference to Adapter, replacing an earlier one.
  virtual void RegisterAdapter(ICloudStorageAdapter* Adapter);
  virtual void UnregisterAdapter();
  /// The base empties Drive.
  virtual void GetDriveInfo();
  // The listings answer a collection the storage (or a folder item) keeps; never free it.
  /// GetFolderListInt(Folder, false, false).
  virtual TCloudItems* GetFolderList(TCloudItem* Folder);
  /// GetFolderListInt(Folder, true, IsRootFolder).
  virtual TCloudItems* GetFolderListHierarchical(TCloudItem* Folder, bool IsRootFolder);
  /// The new item belongs to the collection it was added to.
  virtual TCloudItem* CreateFolder(TCloudItem* ci, const std::string& FolderName);
  virtual bool Delete(TCloudItem* ci);
  virtual bool Delete(const std::string& FileName);
  virtual bool Download(TCloudItem* ci, const std::string& TargetFile);
  virtual bool Download(const std::string& FileName, const std::string& TargetFile);
  virtual TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName);
  virtual TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName,
                             const std::string& Description);
  virtual TCloudItem* Upload(const std::string& FolderName, const std::string& FileName);
  virtual TCloudItems* SearchList(const std::string& Query, bool ExactMatch, TCloudItem* Folder);

 protected:
  void AfterConstruction() override;
  /// Fires OnConnected, then tells the registered adapter.
  void DoConnected() override;

  /// WalkFolderTree lists folders down to this depth (the root's entries are at depth 0).
  static constexpr int kMaxFolderTreeDepth = 256;
  /// Lists one folder's entries into Into, appending; Folder is nullptr for the root. Raises
  /// when the listing fails (a page refused, cut short or not the listing: PageThrough).
  using TFolderLister = std::function<void(TCloudItem* Folder, TCloudItems& Into)>;
  /// Appends the folder tree to Root: List fills the root's entries, then each folder entry
  /// gets a sub-collection of its collection's class (listing it) and is listed the same way,
  /// depth first in collection order. Folders deeper than kMaxFolderTreeDepth, and those
  /// Descend (when given) refuses, keep their sub-collection empty. When a listing raises, the
  /// exception goes on and Root holds part of the tree: call it inside FillWhole or
  /// FilledWhole (an operation that answers a Boolean), or through WalkFolderTree.
  void ListFolderTree(TCloudItems& Root, const TFolderLister& List,
                      const std::function<bool(const TCloudItem& Folder)>& Descend = nullptr);
  /// Fills Root with the folder tree (ListFolderTree) whole or not at all: Fill says whether
  /// the tree replaces what Root held or follows it; when a listing raises, Root holds what it
  /// held before (the same items) and the exception goes on to the caller.
  void WalkFolderTree(TCloudItems& Root, TListingFill Fill, const TFolderLister& List,
                      const std::function<bool(const TCloudItem& Folder)>& Descend = nullptr);
  /// The lister of a service whose folders are named by a text field of its item class Item
  /// (an identifier or a path): ListInto(name, Into) lists one folder, RootName the root's; a
  /// folder item of another class is not listed.
  template <class Item>
  static TFolderLister NamedFolderLister(
      std::string RootName, std::string Item::*Name,
      std::function<void(const std::string&, TCloudItems&)> ListInto) {
    return [RootName = std::move(RootName), Name, ListInto = std::move(ListInto)](
               TCloudItem* Folder, TCloudItems& Into) {
      if (Folder == nullptr) return ListInto(RootName, Into);
      if (const auto* folder = dynamic_cast<const Item*>(Folder)) ListInto(folder->*Name, Into);
    };
  }

  /// The body of both folder listings; the base lists nothing (nullptr). A service lists
  /// through ListFolder.
  virtual TCloudItems* GetFolderListInt(TCloudItem* Folder, bool Hierarchical, bool IsRootFolder);
  /// Where a folder listing (ListFolder) adds its entries.
  class TFolderListTarget {
   public:
    /// The collection listed into; a folder item's sub-collection is made when missing.
    TCloudItems& Items();
    /// A new item at the end of Items.
    TCloudItem* Add() { return Items().Add(); }

   private:
    friend class TCloudStorage;
    TCloudItems* FItems = nullptr;
    TCloudItem* FFolder = nullptr;
  };
  /// Lists the entries into the target; answers whether the listing counts as found. Raises
  /// when the listing fails (a page refused, cut short or not the listing: PageThrough).
  using TFolderFill = std::function<bool(TFolderListTarget& Into)>;
  /// What every GetFolderListInt shares. The target is Flat (the service's flat list) when not
  /// Hierarchical, Drive for the root (Folder nil, or AsRoot), both refilled; else Folder's
  /// sub-collection, appended to and made when missing: before Fill runs, or with LazySubFolder
  /// only when Fill first asks for it. Whatever the request needs from Folder is read before the
  /// call: a refill frees the former items (Folder may be one of Flat or Drive). A listing is
  /// whole or raises: when Fill raises, the target holds what it held before (the former items
  /// of Flat or Drive, or the sub-collection as it was, none when the call made it) and the
  /// exception goes on. Answers the target's collection when Fill answers true, else nullptr.
  TCloudItems* ListFolder(TCloudItem* Folder, bool Hierarchical, TCloudItems& Flat,
                          const TFolderFill& Fill, bool AsRoot = false, bool LazySubFolder = false);

  /// The service's API root address.
  std::string FAPIBase;

 private:
  std::unique_ptr<TCloudItems> FDrive;
  ICloudStorageAdapter* FAdapter = nullptr;
};

/// The source of the entries that a lookup control offers for typed text.
class TCloudLookupProvider : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TCloudLookupProvider"; }

  /// Fills Values with the entries that match AText; the base does nothing.
  virtual void Lookup(const std::string& AText, TStrings* Values);
};

}  // namespace nephora
