#pragma once
// Resource items of the WebDAV family: one item per resource or collection on the server,
// the collection that holds them, and a non-owning item list with a cursor.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TStream;
}

namespace nephora::webdav {

class TCustomWebDav;
class TWebDavOptions;
class TWebDavItemCollection;
namespace internal {
struct TFetchMark;
class TDavFolderBefore;
}

/// What is still to be done with an item.
enum TWebdavItemState {
  wdisNone,
  wdisUpdatedInClient,
  wdisInsertedInClient,
  wdisDeletedInClient,
  wdisUpdatedInServer,
  wdisInsertedInServer,
  wdisDeletedInServer,
  wdisDoneInServer,
};

enum TWDComponentType { wdctWebDav, wdctCalDav, wdctCardDav };
using TWDComponentTypes = TSet<TWDComponentType>;

enum TWebDavItemType { wiFolder, wiFile };

enum class TWebDavLockType { Read, Write };
enum TWebDavLockScope { wdlsShared, wdlsExclusive };
enum TWebDavLockDepthType { wdldResourceOnly, wdldResourceChildren, wdldInfinity };
enum TWebDavLockOwnerType { wdlotUser, wdlotHref };

/// What a write of a resource read from the server requires of it: a new resource must not
/// exist yet ("If-None-Match: *"); one read with a strong entity tag must still have it
/// ("If-Match"); one read with a weak tag (which If-Match never matches) must not have
/// changed since its modification date ("If-Unmodified-Since"). Nothing for neither.
struct TWebDavWriteGuard {
  bool Create = false;
  std::string ETag;
  TDateTime Modified = 0;
};

/// Describes a lock: the one Lock took on the item (its token, timeout, owner).
class TWebDavItemLock : public TPersistent {
 public:
  std::string ClassName() const override { return "TWebDavItemLock"; }

  TWebDavLockType LockType = TWebDavLockType::Read;
  TWebDavLockScope Scope = wdlsExclusive;
  TWebDavLockDepthType Depth = wdldInfinity;
  TWebDavLockOwnerType OwnerType = wdlotUser;
  std::string Timeout;
  std::string Token;
  std::string Owner;
  std::string Root;
};

/// One resource (file) or collection (folder) on the server. Items are made by their
/// collection; an item makes its options object (CreateOptions) and lock record when they are
/// first asked for, so that the items of a large listing stay small.
class TWebDavItem : public TCollectionItem {
 public:
  TWebDavItem();
  ~TWebDavItem() override;

  std::string ClassName() const override { return "TWebDavItem"; }

  // Properties.
  TWDComponentType ComponentType() const noexcept { return FComponentType; }
  TWebdavItemState ItemState() const noexcept { return FItemState; }
  void SetItemState(TWebdavItemState Value) noexcept { FItemState = Value; }
  const std::string& Status() const noexcept { return FStatus; }
  void SetStatus(const std::string& Value) { FStatus = Value; }
  const std::string& CompName() const noexcept { return FCompName; }
  void SetCompName(const std::string& Value) { FCompName = Value; }
  std::string StringData() { return GetStringData(); }
  /// The options; when they say a request is required, an OPTIONS request fills them first.
  TWebDavOptions* Options();
  TStream* ContentStream() const noexcept { return FContentStream.get(); }
  const std::string& ContentType() const noexcept { return FContentType; }
  std::string DisplayText() { return GetDisplayText(); }
  bool ExistsInServer() const noexcept { return FExistsInServer; }
  const std::string& ClientSideFileName() const noexcept { return FClientSideFileName; }
  /// The lock record, made on first use.
  TWebDavItemLock* LockInfo() const;
  const std::string& ETag() const noexcept { return FContentTag; }
  void SetETag(const std::string& Value) { FContentTag = Value; }
  const std::string& Referer() const noexcept { return FReferer; }
  /// The sub-items, made on first access.
  TWebDavItemCollection* Items();
  const std::string& FileName() const noexcept { return FFileName; }
  TWebDavItemType ItemType() const noexcept { return FItemType; }
  std::int64_t Size() const noexcept { return FSize; }
  TDateTime ModifiedDate() const noexcept { return FModifiedDate; }
  void SetModifiedDate(TDateTime Value) noexcept { FModifiedDate = Value; }
  TDateTime CreationDate() const noexcept { return FCreationDate; }
  void SetCreationDate(TDateTime Value) noexcept { FCreationDate = Value; }
  const std::string& CTag() const noexcept { return FCTag; }
  std::string FullPath() { return GetFullPath(); }
  std::string Folder() { return GetFolder(); }

  // Virtual operations, in the family's slot order.
  virtual void SaveToStream() {}
  virtual void LoadFromStream() {}
  virtual std::string GetFullPath();
  /// Empty for a top-level item; for a sub-item, the file names of its ancestors, outermost
  /// first, each followed by "/".
  virtual std::string GetFolder();
  virtual void SetSize(std::int64_t Value);
  virtual void SetDisplName(const std::string& Value);
  virtual void SetContentType(const std::string& Value);
  virtual void SetFileName(const std::string& Value);
  virtual void SetItemType(TWebDavItemType Value);
  /// Stores the address; an address ending in "/" makes a folder, any other a file, and the
  /// file name is its decoded last segment.
  virtual void SetReferer(const std::string& Value);
  virtual void SetExistsInServer(bool Value);
  virtual void SetClientSideFilename(const std::string& Value);
  virtual TStream* GetContentStream() { return nullptr; }
  virtual void SetCTag(const std::string& Value);
  /// Stores the text and replaces the content stream by one holding it.
  virtual void SetStringData(const std::string& Value);
  virtual std::string GetDisplayText();
  virtual std::string GetStringData();
  virtual TCustomWebDav* GetWebDav();
  virtual bool GetLoaded() { return FLoaded; }
  /// Sends the pending client change (PUT or DELETE) and marks it done; a failing request
  /// leaves the state as it was. The write carries the item's entity tag (TWebDavWriteGuard):
  /// a resource changed on the server since it was read raises EWebDavConflict and nothing
  /// is written. A successful PUT keeps the new entity tag.
  virtual void Post();
  virtual void CreateDir(const std::string& FileName);
  virtual void RemoveDir(const std::string& FileName);
  virtual void Delete();
  virtual void Update(TStream* Stream);
  virtual void Update(const std::string& FileName);
  virtual void Upload(TStream* Stream);
  virtual void Upload(const std::string& FileName);
  /// GETs the content into StringData.
  virtual void Download();
  virtual void Download(TStream* Stream);
  /// The local file must exist; it is replaced by the body only once the whole body is in.
  virtual void Download(const std::string& FileName);
  /// MOVE to Path (an application path: names, encoded before sending); Referer follows.
  virtual void Move(const std::string& Path);
  /// MOVE into the folder Item is (or the one that holds Item's file); Referer follows.
  virtual void Move(TWebDavItem* Item);
  /// An exclusive write LOCK (the component's Lock); LockInfo describes it.
  virtual void Lock(TWebDavLockType LockType, int Timeout);
  virtual void UnLock();

 protected:
  friend class TWebDavItemCollection;
  friend struct internal::TFetchMark;
  friend class internal::TDavFolderBefore;
  /// Puts back the content that a refresh replaced: Text, as the item held it (empty: none),
  /// and what the item reads from it.
  virtual void RestoreContent(const std::string& Text);
  /// Makes the item's options object; CalDAV and CardDAV items make their own class.
  virtual std::unique_ptr<TWebDavOptions> CreateOptions();
  /// The preconditions of a write of this item: its state, entity tag and date.
  TWebDavWriteGuard WriteGuard() const;
  void RequiresFolder() const;
  void RequiresFile() const;

  TWDComponentType FComponentType = wdctWebDav;
  TWebdavItemState FItemState = wdisNone;
  std::string FStatus;
  std::string FCompName;
  std::string FStringData;
  std::unique_ptr<TWebDavOptions> FOptions;
  std::unique_ptr<TStream> FContentStream;
  std::string FContentType;
  std::string FDisplayText;
  bool FExistsInServer = false;
  std::string FClientSideFileName;
  mutable std::unique_ptr<TWebDavItemLock> FLock;  // made on first use, as FOptions
  std::string FContentTag;
  std::string FReferer;
  std::unique_ptr<TWebDavItemCollection> FItems;
  std::string FFileName;
  TWebDavItemType FItemType = wiFolder;
  std::int64_t FSize = 0;
  TDateTime FModifiedDate = 0;
  TDateTime FCreationDate = 0;
  std::string FCTag;
  std::string FUId;
  bool FLoaded = false;
  // The content is the server's as of ETag (it came with that tag, or was written with it):
  // a refresh that finds the same tag need not fetch it again.
  bool FDataCurrent = false;
};

/// The items of a component (its listing) or of a parent item (sub-folders).
class TWebDavItemCollection : public TCollection {
 public:
  TWebDavItemCollection(TWebDavItem* AParentItem, TCustomWebDav* AOwner);

  std::string ClassName() const override { return "TWebDavItemCollection"; }

  TWebDavItem* ParentItem = nullptr;
  TCustomWebDav* Owner = nullptr;

  std::string BasePath() { return GetBasePath(); }
  virtual std::string GetBasePath() { return FBasePath; }
  virtual void SetBasePath(const std::string& Value) { FBasePath = Value; }

  TWebDavItem* Add() { return static_cast<TWebDavItem*>(TCollection::Add()); }
  TWebDavItem* Insert(int Index) { return static_cast<TWebDavItem*>(TCollection::Insert(Index)); }
  TWebDavItem* Items(int Index) const {
    return static_cast<TWebDavItem*>(TCollection::Items(Index));
  }

  /// Index of the first item whose file name (or address), lower-cased and trimmed, equals
  /// Value lower-cased and trimmed; -1 when none.
  int FindIndexByFileName(const std::string& Value) const;
  int FindIndexByReferer(const std::string& Value) const;
  TWebDavItem* FindByFileName(const std::string& Value) const;
  TWebDavItem* FindByReferer(const std::string& Value) const;
  /// The item with that address, or a new one added with it.
  TWebDavItem* GetItemByReferer(const std::string& Value);
  /// Post on every item, in order. A write conflict (EWebDavConflict) does not stop the
  /// others: the first one is raised once all were tried. Any other failure ends it at once.
  void SyncToServer();
  /// As SyncToServer, but gives the first conflict instead of raising it (nullptr for none).
  std::exception_ptr PostItems();

 protected:
  /// A new item of this collection's item class (the CalDAV and CardDAV collections make
  /// their own).
  virtual std::unique_ptr<TWebDavItem> GetItemClass() const;
  std::unique_ptr<TCollectionItem> CreateItem() const final;

 private:
  friend class internal::TDavFolderBefore;
  std::string FBasePath;
  // What the collection held before the refresh it is in; nullptr outside one.
  internal::TDavFolderBefore* FBefore = nullptr;
};

/// A non-owning list of items with a cursor, through which an application inserts, changes
/// and deletes items before posting them.
class TWebDavItemList : public TListOf<TWebDavItem> {
 public:
  explicit TWebDavItemList(TCustomWebDav* AOwner) : FOwner(AOwner) {}
  ~TWebDavItemList() override { Clear(); }

  std::string ClassName() const override { return "TWebDavItemList"; }

  TCustomWebDav* Owner() const noexcept { return FOwner; }
  /// The cursor, kept inside 0 .. Count-1; -1 for an empty list.
  int CurrentIndex();
  void SetCurrentIndex(int Value);
  void First() { SetCurrentIndex(0); }
  void Last() { SetCurrentIndex(Count() - 1); }
  void Prior() { SetCurrentIndex(CurrentIndex() - 1); }
  void Next() { SetCurrentIndex(CurrentIndex() + 1); }

  TWebDavItem* Insert(const std::string& Folder) { return InternalInsert(Folder); }
  /// Index -1 means the item at the cursor.
  void Delete(int Index) { InternalDelete(Index); }
  TWebDavItem* Update(int Index) { return InternalUpdate(Index); }

  virtual TWebDavItem* GetNew(const std::string& Folder) = 0;
  virtual TWebDavItem* InternalInsert(const std::string& Folder);
  virtual TWebDavItem* InternalDelete(int Index);
  virtual TWebDavItem* InternalUpdate(int Index);
  virtual void Post() = 0;

 protected:
  TCustomWebDav* FOwner;
  int FCurrentIndex = 0;

 private:
  int Clamp(int Value) const noexcept;
};

}  // namespace nephora::webdav
