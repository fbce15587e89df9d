#pragma once
// The HiDrive storage over the service's REST API 2.1: its item and collection, and the
// storage component without the sign-in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/signin/CloudBaseWin.h"
#include "core/storage/CloudStorage.h"

namespace nephora {
class TJSONObject;
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::hidrive {

/// The service's error rule, used by every operation: a reply is an error unless its status
/// is 2xx and it is a JSON object without a "msg" member (the service's error report).
bool IsHiDriveError(const TRpcReply& Reply);

/// One HiDrive file or directory, owned by its collection.
class THiDriveItem : public TCloudItem {
 public:
  std::string ClassName() const override { return "THiDriveItem"; }

  /// The service's identifier of the entry (its "pid").
  std::string ID;
  /// The entry's path from the root, decoded.
  std::string Path;
  /// True once a share address is known.
  bool Shared = false;

  /// The public share address; asked of the item's storage when empty (and kept), empty for
  /// an item outside a THiDriveItems or when sharing is not possible.
  std::string Share();
  /// Removes the share link: false without one; otherwise the storage's DeleteShare (true
  /// for an item of no HiDrive collection), after which Share is empty and Shared false.
  bool DeleteShare();
  /// Fills the item from one entry of the service: decoded name and path, Unix-second dates,
  /// the share address from the first element of "rshare".
  void FromJSON(const TJSONObject* jo);

  /// The base values, then ID from another THiDriveItem.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FShare;
};

/// A collection of THiDriveItem; its sub-folder collections are THiDriveItems too.
class THiDriveItems : public TCloudItemsOf<THiDriveItems, THiDriveItem> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "THiDriveItems"; }
};

/// The HiDrive storage. Every API request carries "Authorization: Bearer " and the base64 of
/// the access token. Owns its folder-list collection; the collections it answers stay its
/// own. Runs on the caller's thread.
class TWexCustomHiDrive : public TCloudStorageWin {
 public:
  using TCloudStorageWin::TCloudStorageWin;
  ~TWexCustomHiDrive() override;
  std::string ClassName() const override { return "TWexCustomHiDrive"; }

  /// The host of the API (its base is "https://<host>/2.1/").
  std::string APIHost() const;
  void SetAPIHost(const std::string& Value);
  /// The host of the token endpoint ("/oauth2/token").
  std::string TokenHost = "my.hidrive.com";
  /// The host of the authorization page ("/oauth2/authorize").
  std::string AuthHost = "my.hidrive.com";
  /// The host of the public share links ("/lnk/<id>").
  std::string ShareHost = "my.hidrive.com";

  THiDriveItems* HiDrive() const noexcept;

  std::unique_ptr<TCloudItems> CreateCloudItems() override;
  /// Refills HiDrive with the whole tree, one request per folder. A reply refused (an error
  /// status or "msg"), cut short or without "members" raises (EListingError, or the transport
  /// error) and leaves HiDrive as it was. Without a token HiDrive is emptied and nothing sent.
  void GetDriveInfo() override;
  /// Appends the folder at path FolderName (empty: the root) and every sub-folder below it to
  /// Items; true when the tree loaded whole. False without a token or Items (nothing sent),
  /// and when a listing failed as GetDriveInfo tells: the failure is then in LastError and
  /// LastErrorText, and Items holds what it held before.
  bool GetFolderInfo(const std::string& FolderName, THiDriveItems* Items);
  /// A new directory FolderName in the folder item ci, added to ci's sub-collection; nullptr
  /// without a request for nil or a file, and when the service does not answer 201.
  TCloudItem* CreateFolder(TCloudItem* ci, const std::string& FolderName) override;
  /// Deletes a file, or a directory with its contents; true when the service answers 204.
  bool Delete(TCloudItem* ci) override;
  /// Deletes the file at path FileName ("/" added in front when missing).
  bool Delete(const std::string& FileName) override;
  /// Downloads the item's file to TargetFile. True only for a whole 2xx reply; otherwise
  /// TargetFile is left as it was.
  bool Download(TCloudItem* ci, const std::string& TargetFile) override;
  /// The same for the file at path FileName ("/" added in front when missing).
  bool Download(const std::string& FileName, const std::string& TargetFile) override;
  using TCloudStorageWin::Upload;
  /// Uploads the local file into Folder (nil: the root); the new item goes to Folder's
  /// sub-collection (made when absent) or to HiDrive. nullptr when the service answers no
  /// entry.
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName) override;
  /// Raises "Search is not supported by the HiDrive service.".
  TCloudItems* SearchList(const std::string& Query, bool ExactMatch, TCloudItem* Folder) override;

  /// A new share link of Item; empty when the account's features do not enable sharing or
  /// the service refuses.
  std::string GetShare(THiDriveItem* Item);
  /// Removes the share link at ShareURL (".../lnk/<id>"); true when the service answers 204.
  bool DeleteShare(const std::string& ShareURL);

  /// True when the service answers the account of the access token.
  bool TestTokens() override;
  /// Clears the access token and asks a new one with the refresh token; true when one came.
  /// Fires no event and saves nothing.
  bool RefreshAccess() override;

  /// The authorization page's address: the URL-encoded client id, code grant with the scope
  /// "admin,rw" and the current sign-in's state.
  std::string GetAuthURL() const;
  /// Exchanges the authorization code (FToken_Auth) for the access and refresh tokens and
  /// hands the reply to AcceptTokens. Raises the HTTP client's exception when the request
  /// fails.
  void GetAuthToken();

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// The service's request layer: its error rule, the API base address and the bearer
  /// token (sent in base64).
  TRpcClient Rpc();

  /// The state value sent with the current sign-in; the redirect must carry it back.
  std::string FAuthState;

 private:
  /// Lists the directory Path (empty: the root) in one request, handing each member to Take;
  /// raises as GetDriveInfo tells, and EConvertError for a member that is no object before
  /// Take sees any.
  void ListDir(const std::string& Path, const std::function<void(const TJSONObject*)>& Take);
  /// GetFolderList: the members of Folder (nil: the root) in the storage's folder-list collection,
  /// refilled; nullptr for an empty folder or without a token. Raises "Missing Folder Path" for a
  /// folder item without Path.
  /// GetFolderListHierarchical: the members appended to Folder's sub-collection (made when absent),
  /// or to HiDrive, refilled, for nil. IsRootFolder is not used. A failed listing raises as
  /// GetDriveInfo and leaves the collection as it was.
  TCloudItems* GetFolderListInt(TCloudItem* Folder, bool Hierarchical, bool IsRootFolder) override;
  /// GET of "file?" + Query into TargetFile; true only for a whole 2xx reply.
  bool DownloadFile(const std::string& Query, const std::string& TargetFile, std::int64_t Size);
  /// Appends the tree under FolderName to Items (ListFolderTree); raises as ListDir, Items
  /// then holding part of it: the callers run it inside FillWhole or FilledWhole.
  void ListTree(const std::string& FolderName, THiDriveItems& Items);

  std::string FAPIHost;
  std::unique_ptr<THiDriveItems> FFolder;
};

}  // namespace nephora::hidrive
