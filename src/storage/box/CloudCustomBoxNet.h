#pragma once
// The Box storage over the content API version 2.0: its item and collection records and the
// storage component without the sign-in (TWexBoxNetDrive, CloudBoxNet.h, adds it).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudBaseWin.h"
#include "core/storage/CloudStorage.h"

namespace nephora::box {

class TWexCustomBoxNetDrive;
class TBoxNetItems;

/// The service's error rule, used by every operation: a reply is an error unless its status
/// is 2xx and it is a JSON object whose "type" is not "error".
bool IsBoxError(const TRpcReply& Reply);

/// One Box file or folder, owned by its collection.
class TBoxNetItem : public TCloudItem {
 public:
  std::string ClassName() const override { return "TBoxNetItem"; }

  std::string ID;
  std::string Description;

  const std::string& ETag() const noexcept { return FETag; }
  const std::string& SHA1() const noexcept { return FSHA1; }
  /// The shared link's page address, as last read.
  const std::string& ShareView() const noexcept { return FShareView; }
  /// Opens the item's shared link (access "open") and answers its download address; every
  /// call sends the request. Empty for an item outside a storage or on failure.
  std::string Share() { return GetShare(); }
  std::string GetShare();

  /// Fills the item from a Box item object Jo (the caller keeps it); without Jo the item's
  /// own object is fetched first. False without a storage or when no object came.
  bool LoadFileInfo(const TJSONObject* Jo = nullptr);

  /// Copies the base values and the Box values, the cached shared links included; sends
  /// nothing, so a copy never opens a shared link.
  void Assign(const TPersistent* Source) override;

 private:
  TWexCustomBoxNetDrive* Storage() const;
  std::string FETag;
  std::string FSHA1;
  std::string FShareView;
  std::string FShare;
};

/// A collection of TBoxNetItem; its sub-folder collections are of the same class.
class TBoxNetItems : public TCloudItemsOf<TBoxNetItems, TBoxNetItem> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "TBoxNetItems"; }
};

/// "YYYY-MM-DDTHH:NN:SS±hh:mm" as UTC; 0 without a "T". Raises EConvertError for a piece
/// that is not a number.
TDateTime BoxNetDate(const std::string& ADate);

/// The Box storage. Owns its folder-list and search-result collections; the collections it
/// answers stay its own. Every request carries the access token in an "Authorization: Bearer"
/// header. The three host names are settings. Runs on the caller's thread.
class TWexCustomBoxNetDrive : public TCloudStorageWin {
 public:
  using TCloudStorageWin::TCloudStorageWin;
  ~TWexCustomBoxNetDrive() override;
  std::string ClassName() const override { return "TWexCustomBoxNetDrive"; }

  /// The API host (operations, consent page and code exchange).
  std::string APIHost = "api.box.com";
  /// The host that takes file contents.
  std::string UploadHost = "upload.box.com";
  /// The host of the token refresh.
  std::string WebHost = "www.box.com";

  TBoxNetItems* BoxNetDrive() const noexcept;

  std::unique_ptr<TCloudItems> CreateCloudItems() override;
  /// Refills BoxNetDrive with the whole drive as a tree, one listing (every page) per folder.
  /// A page refused, cut short, not a listing or not at the offset asked raises
  /// (EListingError, or the transport error) and leaves BoxNetDrive as it was.
  void GetDriveInfo() override;
  /// Refills Items with the tree of FolderName (an identifier or a name path resolved
  /// against BoxNetDrive; the root when empty); a failed listing raises as GetDriveInfo and
  /// leaves Items as it was. Nothing for nil Items.
  void GetFolderInfo(const std::string& FolderName, TBoxNetItems* Items);
  /// A new folder under ci (the root without ci); nullptr for a file item, a folder that
  /// exists (409) or any other failure.
  TCloudItem* CreateFolder(TCloudItem* ci, const std::string& FolderName) override;
  using TCloudStorageWin::Delete;
  /// A file with "If-Match" of its ETag, a folder recursively; true only for 204. False for
  /// an item of another storage.
  bool Delete(TCloudItem* ci) override;
  using TCloudStorageWin::Download;
  /// True only for a whole 2xx reply; otherwise TargetFile is left as it was.
  bool Download(TCloudItem* ci, const std::string& TargetFile) override;
  using TCloudStorageWin::Upload;
  /// Uploads a zero-byte placeholder of the file's name (GetPath), then the content as a new
  /// version of the file so made or of the one that already has the name; the placeholder
  /// is removed (RemovePath) whatever happens. Into the root when Folder is not a folder.
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName) override;
  /// The search-results collection refilled with the service's first page of matches. A
  /// reply refused, cut short or without "entries" raises (EListingError, or the transport
  /// error) and leaves the results as they were. ExactMatch and Folder are not used.
  TCloudItems* SearchList(const std::string& Query, bool ExactMatch, TCloudItem* Folder) override;
  /// Item's Share; empty for nil.
  std::string GetShare(TBoxNetItem* Item);
  /// True when "users/me" answers a JSON object; false without an access token.
  bool TestTokens() override;
  /// Exchanges the refresh token at the web host; takes the new access token and, when one
  /// came, the new refresh token. Saves nothing.
  bool RefreshAccess() override;

  /// The address of the API: "https://" + APIHost + "/2.0/".
  std::string APIBase() const;

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  /// The path of a new empty placeholder file; raises when it cannot be made. The logic
  /// class has none and raises EAbstractError; the component makes one.
  virtual std::string GetPath();
  /// Removes the placeholder file Path; nothing here.
  virtual void RemovePath(const std::string& Path);

 private:
  friend class TBoxNetItem;
  /// The service's request layer: its error rule and the bearer token.
  TRpcClient Rpc();
  std::string ResolveID(const std::string& Text) const;
  /// Reads every entry of the folder's listing, handing each to Take: the folder's
  /// "item_collection", then the items listing from the offset read so far. Raises as
  /// GetDriveInfo tells.
  void ReadFolder(const std::string& ID, const std::function<void(const TJSONObject*)>& Take);
  /// GetFolderList: every page of the folder (the root without one) into the folder-list
  /// collection, refilled; nullptr when nothing was listed. Raises "Missing Folder ID" for a
  /// folder item without ID, before any request.
  /// GetFolderListHierarchical: the same into BoxNetDrive (refilled) without a folder, else
  /// appended to the folder's sub-collection. IsRootFolder is not used. A failed listing raises
  /// as GetDriveInfo and leaves the collection as it was.
  TCloudItems* GetFolderListInt(TCloudItem* Folder, bool Hierarchical, bool IsRootFolder) override;
  TCloudItem* UploadInt(TCloudItem* Folder, const std::string& FileName, const std::string& Path);
  /// The multipart upload of the local file Path (named after FileName) to the upload
  /// host's Resource, into the folder Folder names.
  TRpcReply UploadFile(const std::string& Resource, const std::string& Path,
                       const std::string& FileName, const TCloudItem* Folder);
  TCloudItem* Update(TCloudItem* Folder, TCloudItem* Item, const std::string& FileName,
                     const std::string& FileID);

  std::unique_ptr<TBoxNetItems> FFolder;
  std::unique_ptr<TBoxNetItems> FSearchResults;
};

}  // namespace nephora::box
