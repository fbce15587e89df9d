/*
 * Implements the OneDrive storage over the "/v1.0/drive" REST endpoints of APIHost: listing,
 * search, folders, uploads, downloads, deletion, sharing, account data and token refresh. Every
 * request goes through Rpc, which adds the bearer token and treats a non-2xx, non-object or
 * "error"-carrying reply as a failure. Listings read paged "value" arrays through ReadPages, which
 * follows "@odata.nextLink", and internal::ReadEntry turns each kept element into an item.
 * FFolder, FSearchResults and FInfo are owned here and made in AfterConstruction, which must run
 * before the listing, search or account calls.
 */
#include "storage/onedrive/CloudCustomWinLive.h"

#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "storage/onedrive/CloudCustomWinLive_p.h"

namespace nephora::onedrive {

namespace {

constexpr const char* kDevURL = "https://apps.dev.microsoft.com";
// The layouts of the bodies the service's documentation shows: a member per line.
constexpr TJSONLayout kFolderLayout{"{\r\n", "\r\n}", "", "\r\n, ", ": ", "{ }", ", "};
constexpr TJSONLayout kShareLayout{"{\r\n", "\r\n}", " ", ",\r\n", ": ", "{ }", ", "};

// nullptr for a null parent, a missing member or a member that is not an object, so calls such as
// ObjectOf(ObjectOf(O, "createdBy"), "user") chain without checks.
const TJSONObject* ObjectOf(const TJSONObject* O, std::string_view Name) {
  return O != nullptr ? dynamic_cast<const TJSONObject*>(O->GetValue(Name)) : nullptr;
}

// A missing or empty date leaves the item's date as it was rather than clearing it.
void ReadDates(const TJSONObject* O, TCloudItem* Item) {
  const std::string created = GetJSONText(O, "createdDateTime");
  if (!created.empty()) Item->CreationDate = IsoToDateTime(created);
  const std::string modified = GetJSONText(O, "lastModifiedDateTime");
  if (!modified.empty()) Item->ModifiedDate = IsoToDateTime(modified);
}

// Both levels must be objects; otherwise User keeps its earlier values.
void ReadUser(const TJSONObject* O, TSkyDriveItem* Item) {
  if (const TJSONObject* user = ObjectOf(ObjectOf(O, "createdBy"), "user")) {
    Item->User.ID = GetJSONText(user, "id");
    Item->User.Name = GetJSONText(user, "displayName");
  }
}

// Whether an element of a "value" array is a file or a folder the storage lists.
bool IsListedEntry(const TJSONObject* O) {
  // Elements with neither a "file" nor a "folder" member are skipped by all three listings here:
  // LoadTree, GetFolderListInt and SearchList.
  return O != nullptr && (O->GetValue("file") != nullptr || O->GetValue("folder") != nullptr);
}

}  // namespace

namespace internal {

/// Fills Item from one element of a "value" array that IsListedEntry accepts.
void ReadEntry(const TJSONObject* O, TCloudItem* Item) {
  // O must not be null, since its members are read without a check.
  Item->FileName = GetJSONText(O, "name");
  if (auto* item = dynamic_cast<TSkyDriveItem*>(Item)) {
    item->ID = GetJSONText(O, "id");
    item->Description = GetJSONText(O, "description");
    item->Link = GetJSONText(O, "webUrl");
    ReadUser(O, item);
    // An absent "shared" member leaves Shared as it was; it is only ever set here.
    if (O->GetValue("shared") != nullptr) item->Shared = true;
  }
  Item->Size = static_cast<std::int64_t>(StrToInt64T(GetJSONText(O, "size")));
  ReadDates(O, Item);
  // Any "folder" member makes the item a folder, even when "file" is present too.
  Item->ItemType = O->GetValue("folder") != nullptr ? ciFolder : ciFile;
}

}  // namespace internal

namespace {

void ReadNumber(const TJSONObject* O, std::string_view Name, double& Field) {
  // Only a JSON number is taken; a missing or non-numeric member leaves Field unchanged.
  if (const auto* n = dynamic_cast<const TJSONNumber*>(O->GetValue(Name))) Field = n->AsDouble();
}

}  // namespace

// --- records ------------------------------------------------------------------------------

std::string TSkyDriveItem::Share() {
  // A non-empty link is cached for good; an empty answer is asked for again on the next read, and
  // an item outside a TSkyDriveItems of a OneDrive storage gets none.
  if (FShare.empty())
    if (auto* items = dynamic_cast<TSkyDriveItems*>(Collection()))
      if (auto* drive = dynamic_cast<TWexCustomSkyDrive*>(items->CloudStorage()))
        FShare = drive->GetShare(this);
  return FShare;
}

void TSkyDriveItem::Assign(const TPersistent* Source) {
  // Base fields first, then the OneDrive fields only when Source is a TSkyDriveItem; the cached
  // share is copied too, so the copy asks for no new link.
  TCloudItem::Assign(Source);
  if (const auto* src = dynamic_cast<const TSkyDriveItem*>(Source)) {
    ID = src->ID;
    Access = src->Access;
    Description = src->Description;
    Link = src->Link;
    User = src->User;
    CommentsEnabled = src->CommentsEnabled;
    Shared = src->Shared;
    FShare = src->FShare;
    FAccessValue = src->FAccessValue;
  }
}

void TSkyDriveInfo::Assign(const TPersistent* Source) {
  // Another source type copies nothing.
  if (const auto* src = dynamic_cast<const TSkyDriveInfo*>(Source)) {
    Quota = src->Quota;
    QuotaAvailable = src->QuotaAvailable;
    QuotaUsed = src->QuotaUsed;
    UID = src->UID;
    UserName = src->UserName;
  }
}

bool IsOneDriveError(const TRpcReply& Reply) {
  // A 2xx object with an "error" member still counts as a failure.
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("error") != nullptr;
}

// --- TWexCustomSkyDrive -------------------------------------------------------------------

TWexCustomSkyDrive::~TWexCustomSkyDrive() = default;

void TWexCustomSkyDrive::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  // GetFolderListInt and SearchList fill these collections, so they depend on AfterConstruction
  // having run.
  FFolder = std::make_unique<TSkyDriveItems>(this, nullptr);
  FSearchResults = std::make_unique<TSkyDriveItems>(this, nullptr);
  FInfo = std::make_unique<TSkyDriveInfo>();
  for (const char* scope : {"wl.signin", "wl.basic", "wl.offline_access", "wl.skydrive",
                            "wl.skydrive_update", "wl.offline_access"})
    Scopes()->Add(scope);
  App()->Service = "Microsoft OneDrive";
  App()->DevURL = kDevURL;
}

std::uint32_t TWexCustomSkyDrive::GetVersionNr() const {
  return MakeLong(MakeWord(0, 3), MakeWord(4, 1));
}

std::string TWexCustomSkyDrive::ItemsURL() const {
  return "https://" + APIHost + "/v1.0/drive/items/";
}

TSkyDriveItems* TWexCustomSkyDrive::SkyDrive() const noexcept {
  // The cast is unchecked: Drive must hold a TSkyDriveItems like the ones CreateCloudItems makes.
  return static_cast<TSkyDriveItems*>(Drive());
}

void TWexCustomSkyDrive::SetInfo(const TSkyDriveInfo* Value) {
  // Copies the values into the owned FInfo; Value itself is not kept.
  FInfo->Assign(Value);
}

std::unique_ptr<TCloudItems> TWexCustomSkyDrive::CreateCloudItems() {
  return std::make_unique<TSkyDriveItems>(this, nullptr);
}

TRpcClient TWexCustomSkyDrive::Rpc() {
  TRpcClient client(*this, IsOneDriveError);
  // A new client per request, so per-call headers such as Content-Type do not leak into later
  // calls.
  client.Bearer(FToken_Access);
  return client;
}

int TWexCustomSkyDrive::ReadPages(const std::string& Url,
                                  const std::function<void(const TJSONObject*)>& Take) {
  // Counts every object of every page, including those the caller's Take later skips.
  int elements = 0;
  // A next link goes with the token: it is followed only on the host of the first page.
  PageThrough(
      Rpc(), TPageTrail(Url),
      [&](const std::string& next) { return TRpcRequest("GET", next.empty() ? Url : next); },
      [&](const TRpcReply& Page) {
        for (const TJSONObject* value :
             ListingObjects(*this, ListingItems(Page, "value"), "OneDrive listing \"value\"")) {
          ++elements;
          Take(value);
        }
        // The page's next link, empty on the last page, tells PageThrough whether to go on.
        return GetJSONText(Page.Object(), "@odata.nextLink");
      });
  return elements;
}

void TWexCustomSkyDrive::GetDriveInfo() {
  // The drive's top folder is addressed by the literal ID "root".
  FFolderID = "root";
  // lfRefill replaces the drive's contents, while GetSkyDriveFolder appends to the caller's
  // collection with lfAppend.
  LoadTree("root", *SkyDrive(), lfRefill);
}

void TWexCustomSkyDrive::GetSkyDriveFolder(const std::string& folderid, TSkyDriveItems* Items) {
  // A null Items is ignored and nothing is sent.
  if (Items != nullptr) LoadTree(folderid, *Items, lfAppend);
}

void TWexCustomSkyDrive::LoadTree(const std::string& folderid, TSkyDriveItems& Items,
                                  TListingFill Fill) {
  // Sub-folders are listed by the ID member of their items, one paged children request per folder.
  WalkFolderTree(Items, Fill,
                 NamedFolderLister(folderid, &TSkyDriveItem::ID,
                                   [&](const std::string& ID, TCloudItems& Into) {
                                     // No top parameter here, so pages have the service's default
                                     // size and ReadPages follows their next links.
                                     ReadPages(ItemsURL() + URLEncode(ID) + "/children",
                                               [&](const TJSONObject* O) {
                                                 if (IsListedEntry(O))
                                                   internal::ReadEntry(O, Into.Add());
                                               });
                                   }));
}

TCloudItems* TWexCustomSkyDrive::GetFolderListInt(TCloudItem* Folder, bool Hierarchical,
                                                  bool /*IsRootFolder*/) {
  TSkyDriveItem* folder = As<TSkyDriveItem>(Folder);
  // A folder item without an ID raises instead of silently listing the root.
  if (folder != nullptr && folder->ID.empty()) throw Exception("Missing Folder ID");
  const std::string id = folder != nullptr ? folder->ID : std::string("root");
  return ListFolder(folder, Hierarchical, *FFolder, [&](TFolderListTarget& Into) {
    bool added = false;
    // top=30000 asks for large pages; further pages still arrive through next links.
    ReadPages(ItemsURL() + URLEncode(id) + "/children?top=30000", [&](const TJSONObject* O) {
      if (!IsListedEntry(O)) return;
      internal::ReadEntry(O, Into.Add());
      added = true;
    });
    // Tells ListFolder whether any listed member was kept.
    return added;
  });
}

TCloudItems* TWexCustomSkyDrive::SearchList(const std::string& Query, bool /*ExactMatch*/,
                                            TCloudItem* Folder) {
  const TSkyDriveItem* folder = As<TSkyDriveItem>(Folder);
  if (folder != nullptr && folder->ID.empty()) throw Exception("Missing Folder ID");
  const std::string id = folder != nullptr ? folder->ID : std::string("root");
  int elements = 0;
  // elements counts raw page elements, so a search whose hits are all skipped returns the emptied
  // collection, not nullptr.
  FillWhole(*this, *FSearchResults, [&] {
    elements = ReadPages(ItemsURL() + URLEncode(id) + "/view.search?q=" + URLEncode(Query),
                         [&](const TJSONObject* O) {
                           if (IsListedEntry(O)) internal::ReadEntry(O, FSearchResults->Add());
                         });
  });
  return elements > 0 ? FSearchResults.get() : nullptr;
}

TCloudItem* TWexCustomSkyDrive::CreateFolder(TCloudItem* ci, const std::string& FolderName) {
  auto* parent = dynamic_cast<TSkyDriveItem*>(ci);
  // A non-OneDrive item or a file as parent returns nullptr without a request; a nil ci means the
  // root.
  if (ci != nullptr && (parent == nullptr || parent->ItemType != ciFolder)) return nullptr;
  const std::unique_ptr<TJSONObject> reply =
      Rpc()
          .Header("Content-Type", "application/json")
          .Call("POST",
                ItemsURL() + URLEncode(parent != nullptr ? parent->ID : "root") + "/children",
                TJSONBody().Add("name", FolderName).Add("folder", TJSONBody()).Text(kFolderLayout));
  // A reply without an "id" counts as no folder made.
  if (!reply || GetJSONText(reply.get(), "id").empty()) return nullptr;
  TCloudItems* target;
  // The new folder goes into the parent's sub-collection, or into the drive's top level for the
  // root.
  if (parent != nullptr) {
    parent->CheckFolder();
    target = parent->Folder();
  } else {
    target = SkyDrive();
  }
  TCloudItem* item = target->Add();
  // The new item gets its own sub-collection of the same class, so children can be added to it at
  // once.
  item->SetFolder(target->CreateSameClass(this, item));
  item->ItemType = ciFolder;
  item->FileName = GetJSONText(reply.get(), "name");
  ReadDates(reply.get(), item);
  if (auto* created = dynamic_cast<TSkyDriveItem*>(item))
    created->ID = GetJSONText(reply.get(), "id");
  return item;
}

bool TWexCustomSkyDrive::Delete(TCloudItem* ci) {
  const auto* item = dynamic_cast<const TSkyDriveItem*>(ci);
  if (item == nullptr) return false;
  // Only status 204 counts as deleted.
  return Rpc().Send("DELETE", ItemsURL() + URLEncode(item->ID)).Status == 204;
}

bool TWexCustomSkyDrive::Download(TCloudItem* ci, const std::string& TargetFile) {
  const auto* item = dynamic_cast<const TSkyDriveItem*>(ci);
  if (item == nullptr) return false;
  // The bearer header is taken from Rpc().Prepare because the file is fetched by HttpsGetFile, not
  // through Rpc.
  const TRpcRequest request =
      Rpc().Prepare(TRpcRequest{"GET", ItemsURL() + URLEncode(item->ID) + "/content"});
  return DownloadSucceeded(HttpsGetFile(request.Url, request.Headers, TargetFile, item->Size));
}

TCloudItem* TWexCustomSkyDrive::Upload(TCloudItem* Folder, const std::string& FileName) {
  auto* folder = As<TSkyDriveItem>(Folder);
  // A file passed as Folder falls back to the root instead of failing.
  if (folder != nullptr && folder->ItemType != ciFolder) folder = nullptr;
  const std::string name = ExtractFileName(FileName);
  const std::string id = folder != nullptr ? folder->ID : std::string("root");
  TRpcUpload upload;
  // The file goes by its bare name into the folder's children, e.g. "C:\\a\\report.txt" into the
  // root becomes .../items/root/children/report.txt/content.
  upload.Url = ItemsURL() + URLEncode(id) + "/children/" + URLEncode(name) + "/content";
  // The wire form of the raw upload (hcPutNoHeader: the file's bytes with "Content-Type:
  // text/plain"), sent as hcPutData, since hcPutNoHeader sends no header of the caller's
  // and the token goes in the Authorization header.
  upload.Command = hcPutData;
  upload.FileName = FileName;
  AddHeader(upload.Headers, "Content-Type", "text/plain");
  const TRpcReply stored = Rpc().Upload(std::move(upload));
  // A reply with an "error" object raises with its message; any other failure returns nullptr.
  if (const TJSONObject* error = ObjectOf(stored.Object(), "error"))
    throw Exception("Error uploading file: " + ErrorTextOf(*this, GetJSONText(error, "message")));
  if (IsOneDriveError(stored)) return nullptr;
  const std::string newID = GetJSONText(stored.Object(), "id");
  // A second request reads the new item's full metadata; the upload reply supplies only its ID.
  const std::unique_ptr<TJSONObject> meta = Rpc().Call("GET", ItemsURL() + URLEncode(newID));
  if (!meta) return nullptr;

  TCloudItems* target;
  if (folder != nullptr) {
    folder->CheckFolder();
    target = folder->Folder();
  } else {
    target = SkyDrive();
  }
  TCloudItem* item = nullptr;
  // An item of the same name in the target is updated in place, so uploading a file again does not
  // add a second entry to the collection.
  for (TCloudItem* listed : *target)
    if (listed->FileName == name) {
      item = listed;
      break;
    }
  if (item == nullptr) item = target->Add();
  item->FileName = name;
  item->ItemType = ciFile;
  item->Size = static_cast<std::int64_t>(StrToInt64T(GetJSONText(meta.get(), "size")));
  ReadDates(meta.get(), item);
  if (auto* file = dynamic_cast<TSkyDriveItem*>(item)) {
    file->ID = newID;
    file->Description = GetJSONText(meta.get(), "description");
    file->Link = GetJSONText(meta.get(), "webUrl");
    ReadUser(meta.get(), file);
  }
  return item;
}

std::string TWexCustomSkyDrive::GetShare(TCloudItem* ci) {
  // Items that are not TSkyDriveItem get an empty link without a request.
  const auto* item = dynamic_cast<const TSkyDriveItem*>(ci);
  if (item == nullptr) return std::string();
  const std::unique_ptr<TJSONObject> reply =
      Rpc()
          .Header("Content-Type", "application/json")
          .Call("POST", ItemsURL() + URLEncode(item->ID) + "/action.createLink",
                TJSONBody().Add("type", "view").Text(kShareLayout));
  // A failed request or a reply without link.webUrl gives an empty text, so TSkyDriveItem::Share
  // asks again on its next read.
  return GetJSONText(ObjectOf(reply.get(), "link"), "webUrl");
}

void TWexCustomSkyDrive::GetAccountInfo() {
  const std::unique_ptr<TJSONObject> drive =
      Rpc().Call("GET", "https://" + APIHost + "/v1.0/drive/");
  // A failed request leaves FInfo as it was.
  if (!drive) return;
  // Owner and quota are each optional; any part that is missing keeps its old values.
  if (const TJSONObject* owner = ObjectOf(ObjectOf(drive.get(), "owner"), "user")) {
    FInfo->UserName = GetJSONText(owner, "displayName");
    FInfo->UID = GetJSONText(owner, "id");
  }
  if (const TJSONObject* quota = ObjectOf(drive.get(), "quota")) {
    ReadNumber(quota, "total", FInfo->Quota);
    ReadNumber(quota, "remaining", FInfo->QuotaAvailable);
    ReadNumber(quota, "used", FInfo->QuotaUsed);
  }
}

bool TWexCustomSkyDrive::TestTokens() {
  const std::unique_ptr<TJSONObject> root = Rpc().Call("GET", ItemsURL() + "root");
  // The token counts as valid only when the root answers with both an id and a name.
  return root && !GetJSONText(root.get(), "id").empty() && !GetJSONText(root.get(), "name").empty();
}

bool TWexCustomSkyDrive::RefreshAccess() {
  if (FToken_Refresh.empty()) return false;
  // Besides the refresh token, the form carries the sign-in's authorization code and the desktop
  // redirect address.
  const TOAuth2Tokens reply =
      RequestOAuth2Tokens(*this, {AccountHost, "/oauth20_token.srf"},
                          {{"client_id", App()->Key()},
                           {"code", FToken_Auth},
                           {"redirect_uri", "https://" + OAuthHost + "/desktop"},
                           {"grant_type", "refresh_token"},
                           {"refresh_token", FToken_Refresh}});
  // A refused refresh keeps the old access token; nothing is cleared before the request.
  if (!reply.Granted()) return false;
  // Only the access token is stored; FToken_Refresh is not replaced.
  FToken_Access = reply.Access;
  return true;
}

void TWexCustomSkyDrive::Logout() {
  // The local sign-out runs first, then the service's logout page; the reply of that GET is not
  // checked.
  TCloudStorageWin::Logout();
  HttpsGet("https://" + AccountHost + "/oauth20_logout.srf");
}

}  // namespace nephora::onedrive
