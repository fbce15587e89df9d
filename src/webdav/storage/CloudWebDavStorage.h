#pragma once
// The sync storage: the local copy of what the CalDAV and CardDAV clients fetch (items, sync
// tokens, folder lists), handed to the storage's targets; the in-memory records the memory
// and XML-file targets keep; and the synchronisers through which clients reach a storage.
//
// Keys: items and the token of a folder are filed under the category ("CALDAV;" or
// "CARDDAV;" + the folder's href, the client's user name); an account's folder list under
// ("CALDAV;" or "CARDDAV;" + its principal path, the user name). Within a category an item
// is keyed by its href. Look-ups compare lower-cased texts and keep the stored letter case.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/protocol/CloudWebDavItems.h"
#include "webdav/protocol/CloudWebDavSync.h"
#include "webdav/storage/CloudWebDavStorageTarget.h"

namespace nephora::webdav {

class TWDSyncCategory;
class TWebDavSyncStorageBase;
class TWdSyncItemCollection;

namespace internal {
/// Hash and equality of paths with ASCII letters folded, as the stored items compare them.
struct TFoldedHash {
  std::size_t operator()(std::string_view Text) const noexcept;
};
struct TFoldedEqual {
  bool operator()(std::string_view A, std::string_view B) const noexcept;
};
}  // namespace internal

/// One stored item of a category.
class TWDSyncItem : public TCollectionItem {
 public:
  ~TWDSyncItem() override;
  std::string ClassName() const override { return "TWDSyncItem"; }
  void Assign(const TPersistent* Source) override;

  /// The item's href. Setting it keeps the collection's path index in step.
  const std::string& Path() const noexcept { return FPath; }
  void SetPath(const std::string& Value);

  std::string Data;  // iCalendar or vCard text
  std::string ETag;
  std::string ContentType;
  /// "" (in step with the server), "UPDATED", "INSERTED" or "DELETED".
  std::string ItemState;
  TDateTime CreationDateTime = 0;
  TDateTime ModifiedDateTIme = 0;
  /// Always empty.
  std::string Hash() const { return {}; }

 private:
  friend class TWdSyncItemCollection;
  std::string FPath;
  /// The collection whose path index holds this item; nullptr while it holds it not.
  TWdSyncItemCollection* FIndexedIn = nullptr;
};

/// The items of a category, which owns the collection. A path index (lower-cased path to
/// items) is kept with it, so that a look-up costs O(1) however many items are stored: items
/// enter it when their path is set (or at the first look-up after they were added without
/// one) and leave it when they are freed.
class TWdSyncItemCollection : public TCollectionOf<TWDSyncItem> {
 public:
  explicit TWdSyncItemCollection(TWDSyncCategory* AOwner);
  ~TWdSyncItemCollection() override;
  std::string ClassName() const override { return "TWdSyncItemCollection"; }

  /// The first item whose Path equals Path, both lower-cased; -1 when none.
  int GetIndex(const std::string& Path) const;
  bool Exists(const std::string& Path) const { return Find(Path) != nullptr; }
  /// The item with that path, or a new empty one added (the caller sets its Path).
  TWDSyncItem* GetItem(const std::string& Path);

 private:
  friend class TWDSyncItem;
  /// The first item (in collection order) whose Path equals Path, both lower-cased.
  TWDSyncItem* Find(const std::string& Path) const;
  /// Indexes the items added since the last look-up that were given no path.
  void IndexPending() const;
  void IndexItem(TWDSyncItem* Item) const;
  void UnindexItem(TWDSyncItem* Item) const noexcept;

  // Keys are views of the items' own paths, which an item takes out before its path changes.
  // Mutable: a look-up (const) takes in the items added without a path first.
  mutable std::unordered_multimap<std::string_view, TWDSyncItem*, internal::TFoldedHash,
                                  internal::TFoldedEqual>
      FIndex;
};

/// One category: a folder's items and token, or an account's folder list.
class TWDSyncCategory : public TCollectionItem {
 public:
  TWDSyncCategory();
  ~TWDSyncCategory() override;
  std::string ClassName() const override { return "TWDSyncCategory"; }
  void Assign(const TPersistent* Source) override;

  std::string Service;
  std::string Username;
  std::string SyncToken;
  /// "" for a folder's items; "CALDAVFOLDERS" or "CARDDAVFOLDERS" for a folder list.
  std::string ListType;
  /// The folder-list XML text of a folder-list category.
  std::string Data;
  TWdSyncItemCollection* Items() const noexcept { return FItems.get(); }

 private:
  std::unique_ptr<TWdSyncItemCollection> FItems;
};

/// The categories of a storage target, which owns the collection.
class TWdSyncCategoryCollection : public TCollectionOf<TWDSyncCategory> {
 public:
  explicit TWdSyncCategoryCollection(TWebDavSyncStorageTarget* AOwner);
  std::string ClassName() const override { return "TWdSyncCategoryCollection"; }

  /// The first category whose Service and Username equal the arguments, all lower-cased;
  /// -1 when none.
  int GetIndex(const std::string& Service, const std::string& Username) const;
  bool Exists(const std::string& Service, const std::string& Username) const {
    return GetIndex(Service, Username) != -1;
  }
  /// The category with that key, or a new one added with Service and Username as given.
  TWDSyncCategory* GetCategory(const std::string& Service, const std::string& Username);
};

/// The targets of a storage, which owns the collection.
class TWebDavSyncStorageTargetCollection : public TCollectionOf<TWebDavSyncStorageTarget> {
 public:
  explicit TWebDavSyncStorageTargetCollection(TWebDavSyncStorageBase* AOwner);
  std::string ClassName() const override { return "TWebDavSyncStorageTargetCollection"; }

  TWebDavSyncStorageBase* Storage() const noexcept { return FStorage; }
  /// The first target marked IsDefault that serves ComponentType, else the first that serves
  /// it, else nullptr.
  TWebDavSyncStorageTarget* GetDefault(TWDComponentType ComponentType) const;

 private:
  TWebDavSyncStorageBase* FStorage;
};

/// Base of the storages that the clients and the WebDAV data set call. Changes, tokens,
/// clears and saves go to every target in order; reads go to the default target for the
/// component type alone. An exception of a target ends the loop at that target and passes
/// on. The storage owns its targets; its connected list holds the synchronisers linked to it.
/// Main thread only.
class TWebDavSyncStorageBase : public TBaseConnectedComponent {
 public:
  explicit TWebDavSyncStorageBase(TComponent* AOwner);
  ~TWebDavSyncStorageBase() override;

  std::string ClassName() const override { return "TWebDavSyncStorageBase"; }

  TWebDavSyncStorageTargetCollection* StorageTargets() const noexcept {
    return FStorageTargets.get();
  }
  /// Copies the targets of Value (collection Assign); the storage keeps its own collection.
  void SetStorageTargets(TWebDavSyncStorageTargetCollection* Value);

  // Virtual operations, in slot order.
  /// Updates, inserts or deletes by the item's server state; other states do nothing.
  virtual void SynchronizeItem(const std::string& Service, const std::string& Username,
                               TWebDavItem* Item);
  /// A summary XML form over every target ("webdav-storage"); nothing reads it back.
  virtual std::string ToXml();
  virtual void Save(TWDComponentType ComponentType);
  virtual void InsertItem(const std::string& Service, const std::string& Username,
                          TWebDavItem* Item);
  virtual void UpdateItem(const std::string& Service, const std::string& Username,
                          TWebDavItem* Item);
  virtual void DeleteItem(const std::string& Service, const std::string& Username,
                          TWebDavItem* Item);
  virtual void InsertItem(const std::string& Service, const std::string& Username,
                          TWebDavDataSetItem* Item);
  virtual void UpdateItem(const std::string& Service, const std::string& Username,
                          TWebDavDataSetItem* Item);
  virtual void DeleteItem(const std::string& Service, const std::string& Username,
                          TWebDavDataSetItem* Item);
  virtual void SetSyncToken(const std::string& Service, const std::string& Username,
                            const std::string& SyncToken, TWDComponentType ComponentType);
  /// Empty text when no target serves ComponentType.
  virtual std::string GetSyncToken(const std::string& Service, const std::string& Username,
                                   TWDComponentType ComponentType);
  /// A hook for descendants: answers true.
  virtual bool Exists(const std::string& Service, const std::string& Username,
                      const std::string& Path);
  /// A hook for descendants: does nothing.
  virtual void LoadItem(const std::string& Service, const std::string& Username,
                        const std::string& Path, TWebDavItem*& Item);
  /// Leaves Items as it was when no target serves ComponentType.
  virtual void QueryItems(const std::string& Service, const std::string& Username,
                          TWebDavItemCollection* Items, TWDComponentType ComponentType);
  virtual void QueryItems(const std::string& Service, const std::string& Username,
                          TWebDavDataSetItemCollection* Items, TWDComponentType ComponentType);
  virtual void ClearItems(const std::string& Service, const std::string& Username);
  /// ClearItems on the targets that serve ComponentType only, so that a client never
  /// touches a target kept for the other kind.
  virtual void ClearItems(const std::string& Service, const std::string& Username,
                          TWDComponentType ComponentType);
  virtual void ClearStorage();

  /// Has the default target for the component type of Accounts' data set refill Accounts.
  void QueryUsersAndFolder(TWebDavDataSetUserCollection* Accounts);
  void SaveCalDav(TCustomCalDav* CalDav);
  void SaveCardDav(TCustomCardDav* CardDav);
  /// Do nothing (hooks).
  void LoadFromXml(const std::string& /*Xml*/) {}
  void SaveToStream(TStream* /*Stream*/) {}
  void LoadFromStream(TStream* /*Stream*/) {}

 private:
  /// Runs Operation on every target, in collection order.
  template <class F>
  void EachTarget(F&& Operation);

  std::unique_ptr<TWebDavSyncStorageTargetCollection> FStorageTargets;
};

/// A storage that, when dropped on a form being designed (both the reading and the designing
/// flags set when it is made), starts with one in-memory target serving CalDAV and CardDAV.
class TCustomWebDavStorage : public TWebDavSyncStorageBase {
 public:
  explicit TCustomWebDavStorage(TComponent* AOwner) : TWebDavSyncStorageBase(AOwner) {}
  std::string ClassName() const override { return "TCustomWebDavStorage"; }

 protected:
  void AfterConstruction() override;
};

/// The palette's storage: publishes StorageTargets.
class TWexWebDavStorage : public TCustomWebDavStorage {
 public:
  explicit TWexWebDavStorage(TComponent* AOwner) : TCustomWebDavStorage(AOwner) {}
  std::string ClassName() const override { return "TWexWebDavStorage"; }
};

class TCustomWebDavSync : public TWebDavSyncBase {
 public:
  explicit TCustomWebDavSync(TComponent* AOwner) : TWebDavSyncBase(AOwner) {}
  std::string ClassName() const override { return "TCustomWebDavSync"; }
};

/// The palette's synchroniser: publishes Storage.
class TWexWebDavSync : public TCustomWebDavSync {
 public:
  explicit TWexWebDavSync(TComponent* AOwner) : TCustomWebDavSync(AOwner) {}
  std::string ClassName() const override { return "TWexWebDavSync"; }

  /// The storage set by the application (nullptr when none): the published value.
  TWebDavSyncStorageBase* PublishedStorage() const noexcept { return AssignedStorage(); }
};

}  // namespace nephora::webdav
