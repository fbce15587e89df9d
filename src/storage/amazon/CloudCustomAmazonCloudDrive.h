#pragma once
// The Amazon Cloud Drive storage over the Drive REST API version 1: its node item and
// collection, and the storage component without the sign-in (TWexAmazonCloudDrive,
// CloudAmazonCloudDrive.h, adds it).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudBaseWin.h"
#include "core/storage/CloudStorage.h"

namespace nephora {
class TStream;
}

namespace nephora::amazon {

class TAmazonCloudDriveItemCollection;

/// The service's error rule, used by every operation: a reply is an error unless its status
/// is 2xx and it is a JSON object.
bool IsAmazonCloudDriveError(const TRpcReply& Reply);

/// One node (file or folder), owned by its collection.
class TAmazonCloudDriveItem : public TCloudItem {
 public:
  std::string ClassName() const override { return "TAmazonCloudDriveItem"; }

  std::string ID;
  /// Held for the application; no operation fills it.
  std::string Description;
  /// The listing the item was read from: empty for the top level, else "/" + parent ID +
  /// "/children".
  std::string Path;

  /// Fills the item from one node of a listing's "data" array.
  void FromJSON(const TJSONObject* O);
  void Assign(const TPersistent* Source) override;
};

/// The items of one folder (Folder() is nil for the root collection).
class TAmazonCloudDriveItemCollection
    : public TCloudItemsOf<TAmazonCloudDriveItemCollection, TAmazonCloudDriveItem> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "TAmazonCloudDriveItemCollection"; }
};

/// The Amazon Cloud Drive storage. Every account has a metadata and a content endpoint of
/// its own, discovered after each sign-in, refresh and token test and not stored; all
/// addresses after discovery are built from them (only https endpoints are taken, since the
/// access token goes to them). Every request carries the token in an "Authorization: Bearer"
/// header. Owns the folder-list collection; Drive is the root collection. Runs on the
/// caller's thread.
class TWexCustomAmazonCloudDrive : public TCloudStorageWin {
 public:
  using TCloudStorageWin::TCloudStorageWin;
  ~TWexCustomAmazonCloudDrive() override;
  std::string ClassName() const override { return "TWexCustomAmazonCloudDrive"; }

  /// The host of the endpoint discovery.
  std::string APIHost = "drive.amazonaws.com";
  /// The host of the token endpoint.
  std::string TokenHost = "api.amazon.com";
  /// The host of the consent page.
  std::string SignInHost = "www.amazon.com";

  TAmazonCloudDriveItemCollection* AmazonDrive() const noexcept;
  const std::string& MetadataUrl() const noexcept { return FMetadataUrl; }
  const std::string& ContentUrl() const noexcept { return FContentUrl; }

  std::unique_ptr<TCloudItems> CreateCloudItems() override;
  /// Refills Drive with the whole tree, one listing (every page) per folder. A page refused,
  /// cut short or without "data" raises (EListingError, or the transport error) and leaves
  /// Drive as it was.
  void GetDriveInfo() override;
  /// Raises "Search is not supported by the Amazon Cloud Drive service."; sends nothing.
  TCloudItems* SearchList(const std::string& Query, bool ExactMatch, TCloudItem* Folder) override;
  /// Creates FolderName under ci (the root for nil); the new folder goes to ci's
  /// sub-collection (made when absent) or Drive. Raises "Unable to create folder".
  TCloudItem* CreateFolder(TCloudItem* ci, const std::string& FolderName) override;
  using TCloudStorageWin::Delete;
  /// Moves the node to the trash: true only for status 200; false for nil.
  bool Delete(TCloudItem* ci) override;
  using TCloudStorageWin::Download;
  /// False for nil; else DownloadAFile(ci.ID, TargetFile).
  bool Download(TCloudItem* ci, const std::string& TargetFile) override;
  using TCloudStorageWin::Upload;
  /// Uploads the local file into Folder (the root for nil) and adds its item to Folder's
  /// sub-collection or Drive. Raises "Unable to upload the file".
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName) override;
  bool TestTokens() override;
  /// Exchanges the refresh token: both tokens replaced, endpoints rediscovered, tokens
  /// saved; fires no event. True when the new tokens pass TestTokens.
  bool RefreshAccess() override;

  /// Discovers the account's metadata and content endpoints; a reply that is no JSON
  /// object leaves both as they were.
  void GetEndPoint();
  /// The new folder's ID; the one label is LabelPrefix, a blank and the name. Raises
  /// "Unable to create folder".
  std::string CreateAFolder(const std::string& ParentID, const std::string& FolderName,
                            const std::string& LabelPrefix);
  /// Trash request; true for status 200.
  bool DeleteAFileOrFolder(const std::string& ID);
  /// Multipart upload of the local file (or the stream from its position) under its bare
  /// name; answers the new node's ID. Raises "Unable to upload the file".
  std::string UploadAFile(const std::string& FolderID, const std::string& FileName);
  std::string UploadAFile(const std::string& FolderID, const std::string& FileName,
                          TStream& Stream);
  /// Replaces the content of node FileID with the same multipart body, as a PUT to its
  /// content address; answers the reply's "id". Raises "Unable to upload the file".
  std::string UpdateAFile(const std::string& FolderID, const std::string& FileID,
                          const std::string& FileName);
  std::string UpdateAFile(const std::string& FolderID, const std::string& FileID,
                          const std::string& FileName, TStream& Stream);
  /// The node's content; true only for a whole 2xx reply. The file form replaces
  /// TargetFile only then; the stream form writes nothing otherwise.
  bool DownloadAFile(const std::string& ID, const std::string& TargetFile);
  bool DownloadAFile(const std::string& ID, TStream& Stream);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  std::string FContentUrl;
  std::string FMetadataUrl;

 private:
  /// The service's request layer: its error rule and the bearer token.
  TRpcClient Rpc();
  /// Reads every page of Url, handing each element of "data" to Take until it answers
  /// false. Raises as GetDriveInfo tells.
  void ReadPages(const std::string& Url, const std::function<bool(const TJSONObject*)>& Take);
  /// Appends the nodes of the listing Path ("" for the account's nodes, else a folder's
  /// children) to Items. With FindRoot, the account's unnamed root node ends the listing
  /// and its ID is answered.
  std::string ListNodesInto(const std::string& Path, TCloudItems& Items, bool FindRoot);
  /// GetFolderList: the folder's children in the folder-list collection (refilled); for nil the
  /// root: a listing that names the account's unnamed root node refills Drive with the root's
  /// children and answers Drive. Raises "Missing Folder ID" before any request.
  /// GetFolderListHierarchical: the same appended to the folder's sub-collection (made when
  /// absent), or Drive refilled for nil. IsRootFolder is not used. A failed listing raises as
  /// GetDriveInfo and leaves every collection it fills as it was.
  TCloudItems* GetFolderListInt(TCloudItem* Folder, bool Hierarchical, bool IsRootFolder) override;
  std::string UpdateOrUploadAfile(const std::string& FolderID, const std::string& FileName,
                                  const std::string& FileID, TStream& Stream);

  std::unique_ptr<TAmazonCloudDriveItemCollection> FFolder;
};

}  // namespace nephora::amazon
