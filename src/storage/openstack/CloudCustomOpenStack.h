#pragma once
// A file storage over the OpenStack Swift object-storage API: one container whose object
// names hold "/"-separated paths, read whole and rebuilt into a folder tree. The class does
// not obtain its address or token: a descendant supplies them through GetEndPoint.

#include <cstdint>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "core/storage/CloudStorage.h"

namespace nephora {
class TJSONObject;
struct TRpcReply;
}  // namespace nephora

namespace nephora::openstack {

class TWexCustomOpenStack;

/// The service's error rule, used by every request: a reply is an error unless its status is
/// 2xx.
bool IsOpenStackError(const TRpcReply& Reply);

/// The address path of an object or container name: every "/"-separated segment
/// percent-encoded, the "/" kept; a segment "." or ".." has its dots encoded as well, so that
/// no client or proxy folds it away and the name addresses that object and no other.
std::string EncodeObjectName(const std::string& Name);

/// One object of the container, owned by its collection.
class TOpenStackItem : public TCloudItem {
 public:
  std::string ClassName() const override { return "TOpenStackItem"; }

  /// The object's full name in the container ("/"-separated path).
  std::string ID;
  /// The name without a leading "/".
  std::string Path;
  /// The name up to its last "/"; the whole name when it holds no "/".
  std::string ParentID;
  /// True when Path holds no "/": the object is at the top of the container.
  bool ParentRoot = false;
  /// The object's hash: "hash" of a listing, the "Etag" header after an upload.
  std::string ETag;
  /// Set when the tree rebuild has placed the object.
  bool FInTree = false;

  /// A link for sharing the object; GetShare's answer.
  std::string Share() { return GetShare(); }

  /// The TCloudItem values, then ID, ETag, ParentID, ParentRoot and Path from another
  /// TOpenStackItem (not FInTree).
  void Assign(const TPersistent* Source) override;
  /// The next item of a pre-order walk of the tree; nullptr at the end.
  TOpenStackItem* GetNext();
  /// The next sibling of AItem's parent folder item, climbing while that parent is the last
  /// of its collection; nullptr when no parent remains.
  TOpenStackItem* GetPrev(TOpenStackItem* AItem);
  /// Fills the item from one object of a container listing; nothing happens for an item in
  /// no storage's collection or without jo.
  void LoadFileInfo(const TJSONObject* jo);

 protected:
  /// Empty here; a descendant asks its service.
  virtual std::string GetShare();
};

/// A collection of TOpenStackItem; its sub-folder collections are TOpenStackItems too.
class TOpenStackItems : public TCloudItemsOf<TOpenStackItems, TOpenStackItem> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "TOpenStackItems"; }
};

/// The Swift storage. Every request carries "X-Auth-Token". Drive holds the tree that
/// GetDriveInfo rebuilt; items made by CreateFolder and Upload are added to it. Runs on the
/// caller's thread.
class TWexCustomOpenStack : public TCloudStorageWin {
 public:
  using TCloudStorageWin::TCloudStorageWin;
  std::string ClassName() const override { return "TWexCustomOpenStack"; }

  /// Drive as TOpenStackItems.
  TOpenStackItems* OpenStackDrive() const noexcept;

  /// GetEndPoint.
  bool TestTokens() override;
  /// False: the endpoint and token come from GetEndPoint.
  bool RefreshAccess() override;
  /// A new empty TOpenStackItems without folder item; a new one on every call.
  std::unique_ptr<TCloudItems> CreateCloudItems() override;
  /// A new empty TOpenStackItems listing AFolder.
  std::unique_ptr<TCloudItems> CreateCloudItemsFolder(TCloudItem* AFolder) override;
  /// Rebuilds Drive from the whole container, read page by page ("marker") to its end. A page
  /// refused, cut short or not a JSON array, and a marker that repeats, raise (EListingError,
  /// or the transport error) and leave Drive as it was. Drive is emptied when GetEndPoint
  /// fails (nothing is sent).
  void GetDriveInfo() override;
  /// Raise "Not supported by this service".
  TCloudItems* GetFolderList(TCloudItem* Folder) override;
  TCloudItems* GetFolderListHierarchical(TCloudItem* Folder, bool IsRootFolder) override;
  /// Makes a folder marker object under ci (a folder) or the root; the new item is added to
  /// ci's sub-collection or Drive. nullptr unless the service answers 201.
  TCloudItem* CreateFolder(TCloudItem* ci, const std::string& FolderName) override;
  using TCloudStorageWin::Delete;
  /// Deletes the object, after the items of its sub-collection (a folder's content); true
  /// when the object's own DELETE answers 204. The tree is left as it was.
  bool Delete(TCloudItem* ci) override;
  using TCloudStorageWin::Download;
  /// Writes the object into TargetFile; true only for a whole 2xx reply, TargetFile is left
  /// as it was otherwise.
  bool Download(TCloudItem* ci, const std::string& TargetFile) override;
  using TCloudStorageWin::Upload;
  /// Puts the local file FileName as an object into Folder (the root without one), with the
  /// endpoint and token as the last call left them. The new item (ETag from the reply's
  /// "Etag" header) is added to Folder's sub-collection or Drive; nullptr when a 2xx reply
  /// with an "Etag" header did not come.
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName) override;
  /// Raises "Search is not supported by this service.".
  TCloudItems* SearchList(const std::string& Query, bool ExactMatch, TCloudItem* Folder) override;
  /// Item's Share; empty for nullptr.
  std::string GetShare(TOpenStackItem* Item);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// Fills the four fields below and answers true when they are usable; false here.
  virtual bool GetEndPoint();
  /// Builds Drive's tree from the flat list Items: top-level objects first, then, pass by
  /// pass, each object under the item whose ID is its ParentID, until a pass places nothing
  /// more. Objects whose parent never turns up (under the share folder, or under a path
  /// without a folder marker) are left out.
  void RestructureInfo(TOpenStackItems* Items);

  /// The account's storage address without a trailing "/" (scheme, host, account path).
  std::string FOpenStackEndpoint;
  /// The value of the "X-Auth-Token" header.
  std::string FOpenStackToken;
  /// The container the storage shows.
  std::string FOpenStackContainer;
  /// A top-level folder left out of the tree; empty: none.
  std::string FOpenStackShareFolder;

 private:
  /// The address of the object Name in the container.
  std::string ObjectUrl(const std::string& Name) const;
  TCoreCloudHeaders AuthHeader() const;
  /// The sub-collection of Item, made with CreateCloudItemsFolder when absent.
  TCloudItems* SubFolderOf(TCloudItem* Item);
};

}  // namespace nephora::openstack
