#pragma once
// The OneDrive storage over the service's REST API version 1.0: its item, collection and
// account records, and the storage component without the sign-in (TWexSkyDrive,
// CloudWinLive.h, adds it).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudBaseWin.h"
#include "core/storage/CloudStorage.h"

namespace nephora::onedrive {

class TWexCustomSkyDrive;

/// The service's error rule, used by every operation: a reply is an error unless its status
/// is 2xx and it is a JSON object without an "error" member.
bool IsOneDriveError(const TRpcReply& Reply);

enum TSkyDriveItemAccess { iaPublic, iaPrivate };

/// Who created an item.
struct TSkyDriveUser {
  std::string Name;
  std::string ID;
};

/// One OneDrive file or folder, owned by its collection.
class TSkyDriveItem : public TCloudItem {
 public:
  std::string ClassName() const override { return "TSkyDriveItem"; }

  std::string ID;
  /// Held for the application; no operation fills it.
  TSkyDriveItemAccess Access = iaPublic;
  std::string Description;
  /// The item's web address ("webUrl").
  std::string Link;
  TSkyDriveUser User;
  /// Held for the application; no operation fills it.
  bool CommentsEnabled = false;
  bool Shared = false;

  /// A view link: the stored one, else asked of the storage of the item's collection once
  /// and stored (an empty answer too, so the next read asks again); empty for an item
  /// outside a TSkyDriveItems.
  std::string Share();
  void SetShare(const std::string& Value) { FShare = Value; }

  /// Copies the base values, the service's values and the stored link; asks the service
  /// for nothing, so a copy never creates a link.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FAccessValue;  // no operation fills it
  std::string FShare;
};

/// A collection of TSkyDriveItem; its sub-folder collections are of the same class.
class TSkyDriveItems : public TCloudItemsOf<TSkyDriveItems, TSkyDriveItem> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "TSkyDriveItems"; }
};

class TOneDriveItem : public TSkyDriveItem {
 public:
  std::string ClassName() const override { return "TOneDriveItem"; }
};

class TOneDriveItems : public TCloudItemsOf<TOneDriveItems, TOneDriveItem, TSkyDriveItems> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "TOneDriveItems"; }
};

/// The account's name, id and byte counts of its quota.
class TSkyDriveInfo : public TPersistent {
 public:
  std::string ClassName() const override { return "TSkyDriveInfo"; }

  double Quota = 0;
  double QuotaAvailable = 0;
  double QuotaUsed = 0;
  std::string UID;
  std::string UserName;

  /// Copies the five values from another TSkyDriveInfo; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// The OneDrive storage. Owns its folder-list and search-result collections and the account
/// record; the collections it answers stay its own. Every request carries the access token
/// in an "Authorization: Bearer" header. The host names are settings. Runs on the caller's
/// thread.
class TWexCustomSkyDrive : public TCloudStorageWin {
 public:
  using TCloudStorageWin::TCloudStorageWin;
  ~TWexCustomSkyDrive() override;
  std::string ClassName() const override { return "TWexCustomSkyDrive"; }

  std::string APIHost = "api.onedrive.com";
  /// The Microsoft account host: consent page, token endpoint and logout.
  std::string AccountHost = "login.live.com";
  /// The host whose "/desktop" address the refresh names as redirect address.
  std::string OAuthHost = "oauth.live.com";

  TSkyDriveItems* SkyDrive() const noexcept;
  /// The folder last loaded by GetDriveInfo.
  const std::string& FolderID() const noexcept { return FFolderID; }
  TSkyDriveInfo* Info() const noexcept { return FInfo.get(); }
  /// Copies Value's values; the caller keeps its object.
  void SetInfo(const TSkyDriveInfo* Value);

  std::unique_ptr<TCloudItems> CreateCloudItems() override;
  /// Refills SkyDrive with the whole drive as a tree, one listing (every page) per folder. A
  /// page refused, cut short or without "value", and a next link off the first page's host
  /// or one that repeats, raise (EListingError, or the transport error) and leave SkyDrive as
  /// it was.
  void GetDriveInfo() override;
  /// Appends the subtree of folderid to Items, depth-first, every page of every folder; a
  /// failed listing raises as GetDriveInfo and leaves Items as it was.
  void GetSkyDriveFolder(const std::string& folderid, TSkyDriveItems* Items);
  /// The search-results collection refilled with the service's matches under Folder (the
  /// root without one); nullptr when the service answered no element. A failed listing
  /// raises as GetDriveInfo and leaves the results as they were. ExactMatch is not used.
  TCloudItems* SearchList(const std::string& Query, bool ExactMatch, TCloudItem* Folder) override;
  /// Creates FolderName (sent as given) under ci (the root without ci); the new item goes
  /// to ci's sub-collection or SkyDrive. nullptr without a request for a file item or an
  /// item of another storage, and when the service answers no "id".
  TCloudItem* CreateFolder(TCloudItem* ci, const std::string& FolderName) override;
  using TCloudStorageWin::Delete;
  /// True only when the service answers 204. False for an item of another storage.
  bool Delete(TCloudItem* ci) override;
  using TCloudStorageWin::Download;
  /// True only for a whole 2xx reply (a redirect to the content is followed, without the
  /// Authorization header on another host); otherwise TargetFile is left as it was.
  bool Download(TCloudItem* ci, const std::string& TargetFile) override;
  using TCloudStorageWin::Upload;
  /// Puts the local file FileName into Folder (the root when Folder is not a folder item)
  /// and then reads its metadata. The item of that name in the target collection is reused,
  /// else one is added. nullptr when the service answers no item; raises "Error uploading
  /// file: " and the service's message for an error object.
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName) override;
  /// A view link of ci; empty on failure.
  std::string GetShare(TCloudItem* ci);
  /// Fills Info from the drive's owner and quota.
  void GetAccountInfo();
  bool TestTokens() override;
  /// Exchanges the refresh token (no client secret); true when a new access token came.
  /// The refresh token is kept and nothing is saved.
  bool RefreshAccess() override;
  /// Ends the account's session (GET of the logout page); the tokens stay.
  void Logout() override;

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  /// A fallback redirect address when App.CallBackURL is empty; nothing sets it.
  std::string FCallBackURL;

 private:
  std::string ItemsURL() const;
  /// The service's request layer: its error rule and the bearer token.
  TRpcClient Rpc();
  /// Reads every page from Url on, handing each element of "value" to Take; answers the
  /// number of elements seen. Raises as GetDriveInfo tells.
  int ReadPages(const std::string& Url, const std::function<void(const TJSONObject*)>& Take);
  /// The subtree of folderid into Items (WalkFolderTree); raises as ReadPages.
  void LoadTree(const std::string& folderid, TSkyDriveItems& Items, TTreeLoad Load);
  /// GetFolderList: the folder's items (the root without one) in the folder-list collection,
  /// refilled; nullptr when nothing was listed. Raises "Missing Folder ID" for a folder
  /// without ID, before any request.
  /// GetFolderListHierarchical: the same into SkyDrive (refilled) without a folder; otherwise
  /// appended to the folder's sub-collection, made when absent. IsRootFolder is not used. A
  /// failed listing raises as GetDriveInfo and leaves the collection as it was.
  TCloudItems* GetFolderListInt(TCloudItem* Folder, bool Hierarchical, bool IsRootFolder) override;

  std::string FFolderID;
  std::unique_ptr<TSkyDriveItems> FFolder;
  std::unique_ptr<TSkyDriveItems> FSearchResults;
  std::unique_ptr<TSkyDriveInfo> FInfo;
};

/// The OneDrive logic class under its current name; adds nothing.
class TWexCustomOneDrive : public TWexCustomSkyDrive {
 public:
  using TWexCustomSkyDrive::TWexCustomSkyDrive;
  std::string ClassName() const override { return "TWexCustomOneDrive"; }
};

}  // namespace nephora::onedrive
