#pragma once
// The Yandex Disk storage over the service's REST API version 1 (resources addressed by
// path): its item, collection and account records, and the storage component without the
// sign-in (TWexYandexDisk, CloudYandexDisk.h, adds it).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudBaseWin.h"
#include "core/storage/CloudStorage.h"

namespace nephora::yandex {

class TWexCustomYandexDisk;

/// The service's error rule, used by every operation: a reply is an error unless its status
/// is 2xx and it is a JSON object without an "error" member.
bool IsYandexDiskError(const TRpcReply& Reply);

/// One Yandex Disk file or folder, owned by its collection.
class TYandexDiskItem : public TCloudItem {
 public:
  std::string ClassName() const override { return "TYandexDiskItem"; }

  /// The resource's "resource_id".
  std::string ID;
  /// The resource's full path as the service gives it ("disk:/...").
  std::string Path;

  /// The public address: the stored one, else the storage of the item's collection
  /// publishes the resource and the answer is stored; empty for an item outside a
  /// TYandexDiskItems.
  std::string Share();
  void SetShare(const std::string& Value) { FShare = Value; }

  /// Copies the base values, ID, Path and the stored address; sends nothing.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FShare;
};

/// A collection of TYandexDiskItem; its sub-folder collections are of the same class.
class TYandexDiskItems : public TCloudItemsOf<TYandexDiskItems, TYandexDiskItem> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "TYandexDiskItems"; }
};

/// Byte counts of the account's quota.
class TYandexDiskInfo : public TPersistent {
 public:
  std::string ClassName() const override { return "TYandexDiskInfo"; }

  double Quota = 0;
  double QuotaUsed = 0;

  /// Copies both values from another TYandexDiskInfo; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// The Yandex Disk storage. Owns its folder-list collection and the account record. API
/// requests carry "Authorization: OAuth <token>"; the transfer addresses the API hands out
/// ("href") are called without it. The host names are settings. Runs on the caller's thread.
class TWexCustomYandexDisk : public TCloudStorageWin {
 public:
  using TCloudStorageWin::TCloudStorageWin;
  ~TWexCustomYandexDisk() override;
  std::string ClassName() const override { return "TWexCustomYandexDisk"; }

  std::string APIHost = "cloud-api.yandex.net";
  /// The OAuth host: consent page, token endpoint and the verification page.
  std::string OAuthHost = "oauth.yandex.ru";

  TYandexDiskItems* YandexDisk() const noexcept;
  /// The path last loaded by GetDriveInfo.
  const std::string& FolderID() const noexcept { return FFolderID; }
  TYandexDiskInfo* Info() const noexcept { return FInfo.get(); }

  std::unique_ptr<TCloudItems> CreateCloudItems() override;
  /// Refills YandexDisk with the whole disk as a tree, one request per folder (at most 10000
  /// resources each). A reply refused, cut short or without "_embedded"."items" raises
  /// (EListingError, or the transport error) and leaves YandexDisk as it was.
  void GetDriveInfo() override;
  /// Appends the resources of FolderPath to Items and loads every sub-folder below them; a
  /// failed listing raises as GetDriveInfo and leaves Items as it was.
  void GetYandexDiskFolder(const std::string& FolderPath, TYandexDiskItems* Items);
  /// Creates FolderName under ci (the root without ci); nullptr for a file or an item of
  /// another storage, and when the service answers no "href".
  TCloudItem* CreateFolder(TCloudItem* ci, const std::string& FolderName) override;
  using TCloudStorageWin::Delete;
  /// True when the service answers 204, or 202 (a large folder deleted later).
  bool Delete(TCloudItem* ci) override;
  using TCloudStorageWin::Download;
  /// Asks for a transfer address, then fetches it: true only for a whole 2xx reply;
  /// otherwise TargetFile is left as it was (and not made without a transfer address).
  bool Download(TCloudItem* ci, const std::string& TargetFile) override;
  using TCloudStorageWin::Upload;
  /// Asks for a transfer address (overwriting), puts the local file there, then reads the
  /// new resource. The item of that name in the target collection is reused, else one is
  /// added. nullptr without a transfer address or when the transfer fails; raises "Error
  /// uploading file: " and the service's message for an error reply.
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName) override;
  /// Publishes ci and answers its public address; empty on failure.
  std::string GetShare(TCloudItem* ci);
  /// Fills Info from the disk's total and used space.
  void GetAccountInfo();
  bool TestTokens() override;
  /// Exchanges the refresh token; true when a new access token came. Nothing is saved.
  bool RefreshAccess() override;

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

 private:
  std::string APIBase() const;
  std::string ResourceURL(const std::string& Path) const;
  /// Folder's sub-collection (made when absent), or YandexDisk without a folder.
  TCloudItems* FolderOrDrive(TCloudItem* Folder);
  /// The service's request layer: its error rule and the "Authorization: OAuth" token.
  TRpcClient Rpc();
  /// The "href" of a GET or PUT of Url; empty when the service answers none.
  std::string TransferAddress(const std::string& Verb, const std::string& Url);
  /// The tree under FolderPath into Items (WalkFolderTree with Fill); raises as ListResources.
  void LoadTree(const std::string& FolderPath, TYandexDiskItems& Items, TListingFill Fill);
  /// Lists the folder that Url names in one request, handing each resource of its
  /// "_embedded"."items" to Take; raises as GetDriveInfo tells, and EConvertError for an
  /// element that is no object before Take sees any.
  void ListResources(const std::string& Url, const std::function<void(const TJSONObject*)>& Take);
  /// GetFolderList: the folder's resources (the root without one) in the folder-list collection,
  /// refilled; nullptr when none came. Raises "Missing Folder Path" for a folder without Path.
  /// GetFolderListHierarchical: the same into YandexDisk (refilled) without a folder; otherwise
  /// appended to the folder's sub-collection, made when absent. IsRootFolder is not used. A failed
  /// listing raises as GetDriveInfo and leaves the collection as it was.
  TCloudItems* GetFolderListInt(TCloudItem* Folder, bool Hierarchical, bool IsRootFolder) override;

  std::string FFolderID;
  std::unique_ptr<TYandexDiskItems> FFolder;
  std::unique_ptr<TYandexDiskInfo> FInfo;
};

}  // namespace nephora::yandex
