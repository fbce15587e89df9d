#pragma once
// The Dropbox storage over the service's version 2 API: its item, collection and account
// records, and the storage component without the sign-in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/signin/CloudBaseWin.h"
#include "core/storage/CloudStorage.h"

namespace nephora {
class TJSONArray;
class TJSONObject;
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::dropbox {

class TWexCustomDropBox;

/// The service's error rule, used by every operation: a reply is an error unless its status
/// is 2xx and it is a JSON object without an "error" member.
bool IsDropBoxError(const TRpcReply& Reply);

enum TDropBoxMode { dmRoot, dmSandbox };
enum TDropBoxLanguage {
  dlDefault,
  dlEnglish,
  dlGerman,
  dlFrench,
  dlIndonesian,
  dlChinese,
  dlItalian,
  dlJapanese,
  dlPolish,
  dlRussian,
  dlPortuguese,
  dlSpanish,
  dlKorean
};
enum TDropBoxUploadMode { umAdd, umOverwrite };

/// One Dropbox file or folder, owned by its collection.
class TDropBoxItem : public TCloudItem {
 public:
  std::string ClassName() const override { return "TDropBoxItem"; }

  /// The service's display path of the entry ("path_display").
  std::string Path;
  std::string Revision;
  std::string ID;

  /// The item's path as the storage operations send it: the names of the folder items above
  /// it joined with "/" (no leading "/"), or Path when its collection lists no folder.
  std::string FullPath() const;
  /// A temporary download address, asked of the item's storage once and then kept; empty
  /// for an item outside a TDropBoxItems.
  std::string Link();
  /// A shared-link address, asked of the item's storage once and then kept.
  std::string Share();

  /// Copies the base values, Revision and the cached links; fetches nothing from the
  /// service, so a copy never creates a shared link as a side effect.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FLink;   // cached temporary download link
  std::string FShare;  // cached shared link
};

/// A collection of TDropBoxItem; its sub-folder collections are TDropBoxItems too.
class TDropBoxItems : public TCloudItemsOf<TDropBoxItems, TDropBoxItem> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "TDropBoxItems"; }
};

/// The account's name, country, id and byte counts of its quota.
class TDropBoxInfo : public TPersistent {
 public:
  std::string ClassName() const override { return "TDropBoxInfo"; }

  double Quota = 0;
  std::string UID;
  std::string Country;
  double QuotaNormal = 0;
  double QuotaShared = 0;
  std::string UserName;

  /// Copies the six values from another TDropBoxInfo; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// The Dropbox storage. Owns its folder-list and search-result collections, the reusable
/// file-information item and the account record; the collections it answers stay its own.
/// Runs on the caller's thread.
class TWexCustomDropBox : public TCloudStorageWin {
 public:
  using TCloudStorageWin::TCloudStorageWin;
  ~TWexCustomDropBox() override;
  std::string ClassName() const override { return "TWexCustomDropBox"; }

  TDropBoxLanguage Language = dlDefault;
  TDropBoxUploadMode UploadMode = umAdd;
  /// Stored setting, not read by any operation.
  TDropBoxMode Mode = dmRoot;
  /// Stored setting, not read by any operation; the setter keeps the old value for anything
  /// outside 1 to 25000.
  std::int32_t FileLimit() const noexcept { return FFileLimit; }
  void SetFileLimit(std::int32_t Value);
  TDropBoxInfo* Info() const noexcept { return FInfo.get(); }
  void SetInfo(const TDropBoxInfo* Value);
  TDropBoxItems* DDrive() const noexcept;

  std::unique_ptr<TCloudItems> CreateCloudItems() override;
  /// Refills DDrive with the whole drive as a tree, one listing (every page) per folder. A
  /// page refused, cut short or not a listing raises (EListingError, or the transport error)
  /// and leaves DDrive as it was.
  void GetDriveInfo() override;
  /// Appends the tree under FolderName (sent as given; empty for the root) to Items; true
  /// when it loaded whole. False without Items, and when a page was refused, cut short or
  /// not a listing (no "entries"): the failure is then in LastError and LastErrorText, and
  /// Items holds what it held before.
  bool GetFolderInfo(const std::string& FolderName, TDropBoxItems* Items);
  TDropBoxItem* GetFolderInfo(const std::string& FolderName);
  /// The component's reusable information item filled for FileName ("\" read as "/");
  /// nullptr on a service error. Each call overwrites it.
  TDropBoxItem* GetFileInfo(const std::string& FileName);
  /// Creates FolderName under ci (the root without ci); the new item is added to ci's
  /// sub-collection or DDrive. nullptr when ci is a file (nothing is sent) or the service
  /// refuses.
  TCloudItem* CreateFolder(TCloudItem* ci, const std::string& FolderName) override;
  /// False for an item of another storage. True when the service answers the deleted entry.
  bool Delete(TCloudItem* ci) override;
  bool Delete(const std::string& FileName) override;
  /// Downloads the item's FullPath to TargetFile; false for an item of another storage.
  bool Download(TCloudItem* ci, const std::string& TargetFile) override;
  /// Downloads the path FileName to TargetFile. True only for a whole 2xx reply; otherwise
  /// TargetFile is left as it was.
  bool Download(const std::string& FileName, const std::string& TargetFile) override;
  using TCloudStorageWin::Upload;
  /// Uploads the local file FileName into Folder (the root without one) in one request; the
  /// new item is added to Folder's sub-collection when it has one, else to DDrive. nullptr
  /// when the service answers no entry.
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName) override;
  TCloudItem* Upload(const std::string& FolderName, const std::string& FileName) override;
  /// The search-results collection refilled with the first page of file-name matches (at
  /// most 1000) under FolderName. A reply refused, cut short or without "matches" raises
  /// (EListingError, or the transport error), and a match that is no object EConvertError;
  /// the results then stay as they were. A match without its entry's metadata is skipped.
  TDropBoxItems* Search(const std::string& FolderName, const std::string& Query);
  /// Search under Folder's Path (the whole drive without one); ExactMatch is not used.
  TCloudItems* SearchList(const std::string& Query, bool ExactMatch, TCloudItem* Folder) override;
  std::string GetLink(TDropBoxItem* Item);
  /// The last existing shared link of Item, else a newly created one; empty on failure.
  std::string GetShare(TDropBoxItem* Item);
  /// Fills Info from the current account and its space usage.
  void GetAccountInfo();
  /// A date of the form "Sat, 21 Aug 2010 22:31:20 +0000"; the zone is ignored.
  static TDateTime DropBoxDate(const std::string& s);
  bool TestTokens() override;
  /// Exchanges the refresh token; on success sets the access token (and a refresh token the
  /// reply carries) and then saves them. Fires no connection events.
  bool RefreshAccess() override;

  /// The authorization page's address: the URL-encoded client id, code grant with offline
  /// access, the URL-encoded callback address and the current sign-in's state.
  std::string GetAuthURL() const;
  /// Exchanges the authorization code (FToken_Auth) for the access and refresh tokens, then
  /// runs DoReceivedAccessToken, or DoAccessDenied when the reply holds no access token.
  /// Raises the HTTP client's exception when the request fails.
  void GetAuthToken();
  /// Ends the web session (GET of the web host's "/logout"); the tokens stay.
  void Logout() override;

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// The service's request layer: its error rule, the API base address and the bearer
  /// token, and "Content-Type: application/json" for the JSON operations (JsonBody).
  TRpcClient Rpc(bool JsonBody = true);
  /// Fills Item from one metadata object of the service.
  static void ReadEntry(const TJSONObject* O, TCloudItem* Item);

  /// The state value sent with the current sign-in; the redirect must carry it back.
  std::string FAuthState;

 private:
  /// Sends the listing of the folder Path page by page (its cursor while "has_more"),
  /// handing the objects of each page's "entries" to TakePage. A page refused, cut short,
  /// without "entries" or about a deleted entry raises (PageThrough); one whose entries hold
  /// an element that is no object raises EConvertError before TakePage sees the page.
  void ListFolderPages(
      const std::string& Path,
      const std::function<void(const std::vector<const TJSONObject*>& Entries)>& TakePage);
  /// GetFolderList: the folder's entries (the root without a folder) over all continuation pages,
  /// in the storage's folder-list collection, refilled; nullptr when no page held an entry.
  /// Raises "Missing Folder Path" for a folder item without Path, before any request.
  /// GetFolderListHierarchical: the same into Drive (refilled) when IsRootFolder or without a
  /// folder; otherwise appended to the folder's sub-collection, which is made when absent and never
  /// cleared. A page refused, cut short or not a listing raises (EListingError, or the transport
  /// error) and leaves the collection as it was.
  TCloudItems* GetFolderListInt(TCloudItem* Folder, bool Hierarchical, bool IsRootFolder) override;
  TCloudItem* UploadInt(TCloudItem* Folder, const std::string& FolderPath,
                        const std::string& FileName);
  /// Appends the tree under FolderName to Items (ListFolderTree), every page of every folder;
  /// raises as ListFolderPages, Items then holding part of it: the callers run it inside
  /// FillWhole or FilledWhole.
  void ListTree(const std::string& FolderName, TDropBoxItems& Items);

  std::unique_ptr<TDropBoxItem> FFileInfo;
  std::unique_ptr<TDropBoxItems> FSearchResults;
  std::unique_ptr<TDropBoxInfo> FInfo;
  std::int32_t FFileLimit = 10000;
  std::unique_ptr<TDropBoxItems> FFolder;
};

}  // namespace nephora::dropbox
