#pragma once
// The Google Drive storage over the Drive REST API version 2: its item, collection, drive
// information and profile records, and the storage component without the sign-in.

#include <cstdint>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "core/storage/CloudStorage.h"

namespace nephora {
class TJSONObject;
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::gdrive {

class TWexCustomGDrive;

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object without an "error" member.
bool IsGDriveError(const TRpcReply& Reply);

/// Host names the Drive component talks to by default.
inline constexpr const char* kGDriveAPIHost = "www.googleapis.com";
inline constexpr const char* kGDriveAccountsHost = "accounts.google.com";
inline constexpr const char* kGDriveDevURL = "https://console.developers.google.com";

/// One Drive file or folder, owned by its collection (or, from GetFileInfo, by the caller).
class TGDriveItem : public TCloudItem {
 public:
  std::string ClassName() const override { return "TGDriveItem"; }

  std::string ID;
  std::string Description;
  /// Held for the application; no operation fills Link, LastUser or CommentsEnabled.
  std::string Link;
  std::string LastUser;
  bool CommentsEnabled = false;
  std::string MimeType;
  /// The owners' names joined with ",".
  std::string Owners;
  /// Whether the first parent is the drive's root, and that parent's identifier.
  bool ParentRoot = false;
  std::string ParentID;
  std::string DownloadURL;
  bool Shared = false;
  std::string AlternateLink;
  std::string WebContentLink;
  std::string ETag;

  bool PublicShare() const noexcept { return FPublicShare; }
  /// Stores Value, then grants (true) or withdraws (false) public reading through the
  /// component whose collection holds the item, whatever the old value was. An item in no
  /// component's collection sends nothing.
  void SetPublicShare(bool Value);

  /// The next item of a pre-order walk of the folder tree; nullptr after the last.
  TGDriveItem* GetNext() const;
  /// The item after the folder that holds AItem, climbing while that folder is the last of
  /// its collection; nullptr at the root level.
  static TGDriveItem* GetPrev(const TGDriveItem* AItem);

  /// Copies the base values and the Drive values, but not ETag, PublicShare, the access value
  /// or the in-tree mark.
  void Assign(const TPersistent* Source) override;
  /// Fills the item from one file resource of the service.
  void FromJSON(const TJSONObject* O);

 private:
  friend class TWexCustomGDrive;
  std::string FAccessValue;
  bool FInTree = false;
  bool FPublicShare = false;
};

/// A collection of TGDriveItem; its sub-folder collections are TGDriveItems too.
class TGDriveItems : public TCloudItemsOf<TGDriveItems, TGDriveItem> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "TGDriveItems"; }
};

/// The account's display name and its quota in bytes, filled by GetAccountInfo.
class TGDriveInfo : public TPersistent {
 public:
  std::string ClassName() const override { return "TGDriveInfo"; }

  std::string UserName;
  double Quota = 0;
  double QuotaUsed = 0;
};

/// This module's gender: a missing value reads as ggFemale.
enum TGoogleGender { ggMale, ggFemale };

/// The signed-in user's profile as the Drive component reads it.
class TGoogleProfile : public TPersistent {
 public:
  std::string ClassName() const override { return "TGoogleProfile"; }

  std::string ID;
  std::string FullName;
  std::string FirstName;
  std::string LastName;
  std::string Email;
  bool Verified = false;
  std::string Link;
  std::string ImageURL;
  TGoogleGender Gender = ggMale;
  std::string Locale;

  /// Reads a user-info object; "verified_email" is left alone when absent.
  void FromJSON(const TJSONObject* jo);
};

/// The Google Drive storage. Owns Profile, Info, its folder-list and search-result
/// collections and Drive (as GDrive); each listing clears and refills its collection, so the
/// collections it answers stay its own. The access token travels in an "Authorization:
/// Bearer" header on every request. Runs on the caller's thread.
class TWexCustomGDrive : public TCloudStorageWin {
 public:
  using TCloudStorageWin::TCloudStorageWin;
  ~TWexCustomGDrive() override;
  std::string ClassName() const override { return "TWexCustomGDrive"; }

  TGDriveItems* GDrive() const noexcept;
  TGoogleProfile* Profile() const noexcept { return FProfile.get(); }
  TGDriveInfo* Info() const noexcept { return FInfo.get(); }
  /// Copies UserName, Quota and QuotaUsed from Value; the owned object stays.
  void SetInfo(const TGDriveInfo* Value);

  /// The host of the Drive, user-info and token-info services (settings; the API base
  /// follows the API host).
  const std::string& APIHost() const noexcept { return FAPIHost; }
  void SetAPIHost(const std::string& Value);
  std::string AccountsHost = kGDriveAccountsHost;

  std::unique_ptr<TCloudItems> CreateCloudItems() override;
  /// Refills GDrive with the whole drive as a tree, once every page was read. A page refused
  /// or cut short raises (EListingError, or the transport error), one without "items" raises
  /// EListingError "No drive info returned. ... (the reply is not a listing)": GDrive then
  /// stays as it was.
  void GetDriveInfo() override;
  /// Empties GDrive, then refills the search-results collection with the title matches
  /// (under Folder when given) and answers it. A failed listing raises as GetDriveInfo and
  /// leaves the search results as they were.
  TCloudItems* SearchList(const std::string& Query, bool ExactMatch, TCloudItem* Folder) override;
  /// Refills GDrive with every title match at its root; true when there is one. False also
  /// when the listing failed (as GetDriveInfo tells): the failure is then in LastError and
  /// LastErrorText, and GDrive holds what it held before.
  bool SearchFile(const std::string& FileName, bool ExactMatch);
  bool SearchFolder(const std::string& FileName, bool ExactMatch);
  /// Creates the last path element of FolderName under ci (the root without ci) and adds it
  /// to ci's sub-collection or GDrive. nullptr when ci is a file (nothing is sent) or the
  /// service answers no title.
  TCloudItem* CreateFolder(TCloudItem* ci, const std::string& FolderName) override;
  /// Sets the item's title on the service; the item itself is not changed.
  bool Rename(TCloudItem* ci, const std::string& FileName);
  using TCloudStorageWin::Delete;
  /// Moves the item to the Drive trash; the item stays in its collection. False for an item
  /// of another storage.
  bool Delete(TCloudItem* ci) override;
  using TCloudStorageWin::Download;
  /// Downloads the item's DownloadURL to TargetFile. True only for a whole 2xx reply;
  /// otherwise TargetFile is left as it was. False for an item of another storage; raises
  /// "Cannot open URL ..." for an empty DownloadURL.
  bool Download(TCloudItem* ci, const std::string& TargetFile) override;
  using TCloudStorageWin::Upload;
  /// Upload with an empty description.
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName) override;
  /// Creates the file resource (title: FileName's last path element; the MIME type from
  /// GetMimeType; under Folder when given), then sends the local file's content to it. The
  /// new item goes to Folder's sub-collection or GDrive. Raises "Upload Error: " with the
  /// reply when the service answers an object without "id"; nullptr when it answers nothing
  /// that parses (no content is sent) or the content step fails (no item is added).
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName,
                     const std::string& Description) override;
  /// Upload asking the service to convert the file to its own document type; the title and
  /// description are the file name without its extension.
  TGDriveItem* SimpleUpload(TGDriveItem* Folder, const std::string& FileName);
  /// Sends FileName as the new content of the existing file ci; answers ci refreshed from
  /// the reply (its ItemType unchanged), or nullptr.
  TGDriveItem* Update(TCloudItem* ci, const std::string& FileName);
  /// The file with that identifier, owned by the caller; nullptr when trashed or unknown.
  std::unique_ptr<TGDriveItem> GetFileInfo(const std::string& FileID);
  /// Fills Info. A quota that is not a number raises EConvertError.
  void GetAccountInfo();
  /// Fills Profile; an error reply leaves it alone.
  void GetUserInfo();
  /// Seconds the access token stays valid; 0 when the service tells none.
  std::int32_t AccessTokenLifeTime();
  bool TestTokens() override;
  /// Exchanges the refresh token; true when a new access token came back. Nothing is saved
  /// and the refresh token stays.
  bool RefreshAccess() override;
  /// Ends the Google web session (GET of the accounts host's "/logout"); tokens stay.
  void Logout() override;

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// A resumable upload: asks the service for an upload session (its last "Location" reply
  /// header), adds a new item holding it (to Folder's sub-collection when Folder is a folder,
  /// else to GDrive), then answers ResumeUpload of that item. Raises EFOpenError when the file
  /// cannot be opened.
  TGDriveItem* ResumableUpload(TGDriveItem* Folder, const std::string& FileName,
                               const std::string& Description);
  /// Sends the whole of Item's LocalFileName to its session address (Resumeurl). After a
  /// complete transfer Resumeurl is empty and the item is refreshed from the reply; after a
  /// broken one StartRange holds the position reached (the error in LastError). Raises "Item
  /// does not support resume" without a session address.
  TGDriveItem* ResumeUpload(TGDriveItem* Item);

  /// The files collection's address: the API base without its closing "/".
  std::string FilesURL() const;
  /// The service's request layer: its error rule and the bearer token.
  TRpcClient Rpc();

 private:
  friend class TGDriveItem;

  /// GetFolderList: the folder's items (the root's without a folder) in the folder-list collection,
  /// refilled; nullptr when nothing was listed. Raises "Missing Folder ID" before any request
  /// for a folder without ID.
  /// GetFolderListHierarchical: the same into GDrive (refilled) without a folder, else appended to
  /// the folder's sub-collection (made when absent, never cleared). IsRootFolder is not used. A
  /// failed listing raises as GetDriveInfo and leaves the collection as it was.
  TCloudItems* GetFolderListInt(TCloudItem* Folder, bool Hierarchical, bool IsRootFolder) override;
  /// Lists Query (the URL-encoded "q" value, empty for all) into Target page by page; true
  /// when an item was taken. A page refused, cut short or without "items" raises, and so does
  /// an element of "items" that is no object (EConvertError), before the page adds anything.
  bool ListPages(const std::string& Query, TCloudItems* Target);
  /// Adds the tree of Query's listing to GDrive; raises as ListPages, GDrive then holding
  /// part of it: the callers run it inside FillWhole or FilledWhole on GDrive.
  bool GetFileList(const std::string& Query);
  void RestructureInfo(TGDriveItems* List, bool AllAtRoot);
  /// The permission request of the PublicShare setter.
  void SendPublicShare(const TGDriveItem& Item, bool Value);
  /// The metadata body of the uploads; the parents entry only with Folder.
  std::string UploadMetadata(const std::string& Title, const std::string& Description,
                             const std::string& FileName, const TGDriveItem* Folder,
                             bool Convert) const;
  /// Creates the file resource for Metadata; its identifier, empty when no object came back.
  std::string CreateFileResource(const std::string& Metadata);
  /// Sends the content of FileName to the file ID; refreshes Item, or a new item under
  /// Folder (GDrive without one), from the reply.
  TGDriveItem* UpdateFile(TGDriveItem* Folder, TGDriveItem* Item, const std::string& ID,
                          const std::string& FileName);

  std::string FAPIHost = kGDriveAPIHost;
  std::unique_ptr<TGoogleProfile> FProfile;
  std::unique_ptr<TGDriveItems> FFolder;
  std::unique_ptr<TGDriveItems> FSearchResults;
  std::unique_ptr<TGDriveInfo> FInfo;
};

namespace internal {
/// A title or identifier made safe for a Drive "q" string: "\" then "'" get a backslash.
std::string EscapeDriveQuery(const std::string& Text);
}  // namespace internal

}  // namespace nephora::gdrive
