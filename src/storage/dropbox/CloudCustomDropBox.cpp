/*
 * Implements the Dropbox storage on the service's version 2 JSON API. JSON calls go through Rpc()
 * to the API host, while downloads and uploads go to the content host and carry their arguments in
 * the Dropbox-API-Arg header. ReadEntry turns each metadata object into an item, and folder
 * listings arrive page by page through ListFolderPages before they land in the owned folder, drive
 * or search collections. Items reach their storage through their collection to fetch links on
 * demand, and every path sent is built from FullPath or Path and given a leading slash.
 * AfterConstruction must run first, since it creates the owned collections and the API base
 * address.
 */
#include "storage/dropbox/CloudCustomDropBox.h"

#include <algorithm>
#include <vector>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"

namespace nephora::dropbox {

namespace {

constexpr const char* kApiHost = "api.dropboxapi.com";
// The developer console address is stored in App()->DevURL; it is not used for requests.
constexpr const char* kDevURL = "https://www.dropbox.com/developers/apps";
constexpr const char* kContentHost = "content.dropboxapi.com";
constexpr const char* kWebHost = "www.dropbox.com";
// The token resource is used with kApiHost for both the code exchange and the refresh.
constexpr const char* kTokenResource = "/oauth2/token";
// Examples: "" becomes "/", "a/b" becomes "/a/b", and "/a" is returned unchanged. A path that
// already has the slash is never doubled.
std::string WithLeadingSlash(std::string Path) {
  if (Path.empty() || Path.front() != '/') Path.insert(0, "/");
  return Path;
}

// Returns nullptr when the member is absent or is not an array, since the dynamic_cast fails on a
// value of another kind. ObjectOf below works the same way for objects.
const TJSONArray* ArrayOf(const TJSONObject* O, std::string_view Name) {
  return dynamic_cast<const TJSONArray*>(O->GetValue(Name));
}

// An absent member, or a member that is not a JSON boolean, counts as false. So a "has_more" sent
// as text never continues a listing.
bool IsTrue(const TJSONObject* O, std::string_view Name) {
  const auto* b = dynamic_cast<const TJSONBool*>(O->GetValue(Name));
  return b != nullptr && b->AsBoolean();
}

const TJSONObject* ObjectOf(const TJSONObject* O, std::string_view Name) {
  return dynamic_cast<const TJSONObject*>(O->GetValue(Name));
}

// A listing or metadata reply that describes a deleted entry lists nothing.
bool IsDeletedEntry(const TJSONObject* O) {
  // A null reply also counts as deleted, which lets callers pass a failed reply straight in
  // without a separate check.
  return O == nullptr || O->GetValue("is_deleted") != nullptr;
}

TJSONBody PathBody(const std::string& Path) {
  return TJSONBody().Add("path", Path);
}

// The first listing request of a folder lists only its direct children, without media info,
// deleted entries or sharing flags. Recursion is done client side by ListTree.
TJSONBody ListFolderBody(const std::string& Path) {
  return PathBody(Path)
      .Add("recursive", false)
      .Add("include_media_info", false)
      .Add("include_deleted", false)
      .Add("include_has_explicit_shared_members", false);
}

// The next page of a listing reply: its cursor while "has_more" is true, else empty.
std::string NextCursor(const TJSONObject* Reply) {
  return IsTrue(Reply, "has_more") ? GetJSONText(Reply, "cursor") : std::string();
}

// Sets Field from a number pair of O; an absent pair or one of another kind leaves it.
void ReadNumber(const TJSONObject* O, std::string_view Name, double& Field) {
  if (const auto* n = dynamic_cast<const TJSONNumber*>(O->GetValue(Name))) Field = n->AsDouble();
}

}  // namespace

// --- TDropBoxItem -------------------------------------------------------------------------

std::string TDropBoxItem::FullPath() const {
  // Without a collection, or in a collection that hangs under no folder item (such as the drive
  // root or the search results), the service's Path is used as is.
  const auto* items = dynamic_cast<const TCloudItems*>(Collection());
  if (items == nullptr || items->Folder() == nullptr) return Path;
  std::string path;
  // Walks up one folder item per step and prepends its name. For example, "a.txt" in folder
  // "docs", which is in folder "x" under the root, gives "x/docs/a.txt" with no leading slash.
  // Callers add that slash with WithLeadingSlash.
  for (const TCloudItems* c = items; c != nullptr && c->Folder() != nullptr;) {
    const TCloudItem* folder = c->Folder();
    path.insert(0, folder->FileName + "/");
    c = dynamic_cast<const TCloudItems*>(folder->Collection());
  }
  return path + FileName;
}

std::string TDropBoxItem::Link() {
  // The link is cached only when it is not empty. A failed or empty answer is therefore asked of
  // the service again on the next call. Share behaves the same way.
  if (FLink.empty())
    if (auto* items = dynamic_cast<TDropBoxItems*>(Collection()))
      if (auto* box = dynamic_cast<TWexCustomDropBox*>(items->CloudStorage()))
        FLink = box->GetLink(this);
  return FLink;
}

std::string TDropBoxItem::Share() {
  if (FShare.empty())
    if (auto* items = dynamic_cast<TDropBoxItems*>(Collection()))
      if (auto* box = dynamic_cast<TWexCustomDropBox*>(items->CloudStorage()))
        FShare = box->GetShare(this);
  return FShare;
}

void TDropBoxItem::Assign(const TPersistent* Source) {
  // The base values are copied first. The Dropbox fields are copied only when Source is also a
  // TDropBoxItem, so assigning from a plain TCloudItem keeps this item's Revision and links.
  TCloudItem::Assign(Source);
  if (const auto* src = dynamic_cast<const TDropBoxItem*>(Source)) {
    Revision = src->Revision;
    FLink = src->FLink;
    FShare = src->FShare;
  }
}

// --- TDropBoxInfo -------------------------------------------------------------------------

void TDropBoxInfo::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TDropBoxInfo*>(Source)) {
    Quota = src->Quota;
    UID = src->UID;
    Country = src->Country;
    QuotaNormal = src->QuotaNormal;
    QuotaShared = src->QuotaShared;
    UserName = src->UserName;
  }
}

// --- TWexCustomDropBox --------------------------------------------------------------------

TWexCustomDropBox::~TWexCustomDropBox() = default;

void TWexCustomDropBox::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  // The trailing "/" lets relative operation names such as "files/list_folder" be appended
  // directly to the base.
  FAPIBase = std::string("https://") + kApiHost + "/2/";
  FFileInfo = std::make_unique<TDropBoxItem>();
  FFolder = std::make_unique<TDropBoxItems>(this, nullptr);
  FSearchResults = std::make_unique<TDropBoxItems>(this, nullptr);
  FInfo = std::make_unique<TDropBoxInfo>();
  // The callback port must match the port in the callback address set just before it, or the
  // sign-in redirect will not reach the local listener.
  App()->DevURL = kDevURL;
  App()->Service = "Dropbox";
  App()->SetCallBackURL("http://127.0.0.1:8888");
  App()->CallBackPort = 8888;
}

std::uint32_t TWexCustomDropBox::GetVersionNr() const {
  return MakeLong(MakeWord(0, 1), MakeWord(1, 2));
}

void TWexCustomDropBox::SetFileLimit(std::int32_t Value) {
  // A value outside 1 to 25000 is ignored silently, so FFileLimit keeps its previous value (10000
  // at start).
  if (Value >= 1 && Value <= 25000) FFileLimit = Value;
}

void TWexCustomDropBox::SetInfo(const TDropBoxInfo* Value) {
  FInfo->Assign(Value);
}

TDropBoxItems* TWexCustomDropBox::DDrive() const noexcept {
  // The static cast is sound only while Drive() is a TDropBoxItems; CreateCloudItems below makes
  // collections of exactly that type.
  return static_cast<TDropBoxItems*>(Drive());
}

std::unique_ptr<TCloudItems> TWexCustomDropBox::CreateCloudItems() {
  return std::make_unique<TDropBoxItems>(this, nullptr);
}

bool IsDropBoxError(const TRpcReply& Reply) {
  // A reply is an error on a failed transport or non-success status, when its body is not a JSON
  // object, or when the object has an "error" member. Any one of the three is enough.
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("error") != nullptr;
}

TRpcClient TWexCustomDropBox::Rpc(bool JsonBody) {
  TRpcClient client(*this, IsDropBoxError);
  client.Base(FAPIBase).Bearer(FToken_Access);
  // Calls without a body (account, space usage) and the upload pass false, so they do not claim a
  // JSON body.
  if (JsonBody) client.Header("Content-Type", "application/json");
  return client;
}

void TWexCustomDropBox::ReadEntry(const TJSONObject* O, TCloudItem* Item) {
  // The Dropbox-only fields are written only for a TDropBoxItem. Any other item still gets the
  // common values below.
  if (auto* item = dynamic_cast<TDropBoxItem*>(Item)) {
    item->ID = GetJSONText(O, "id");
    item->Revision = GetJSONText(O, "rev");
    item->Path = GetJSONText(O, "path_display");
  }
  // Size arrives as text and is parsed as a 64-bit integer. Folder entries carry no "size" member.
  Item->Size = static_cast<std::int64_t>(StrToInt64T(GetJSONText(O, "size")));
  const std::string created = GetJSONText(O, "client_modified");
  // An absent date leaves the item's earlier date untouched instead of clearing it.
  if (!created.empty()) Item->CreationDate = IsoToDateTime(created);
  const std::string modified = GetJSONText(O, "server_modified");
  if (!modified.empty()) Item->ModifiedDate = IsoToDateTime(modified);
  Item->FileName = GetJSONText(O, "name");
  // Any tag other than "folder" (for example "file") is read as a file.
  Item->ItemType = GetJSONText(O, ".tag") == "folder" ? ciFolder : ciFile;
}

void TWexCustomDropBox::ListFolderPages(
    const std::string& Path,
    const std::function<void(const std::vector<const TJSONObject*>&)>& TakePage) {
  PageThrough(
      Rpc(),
      [&](const std::string& Cursor) {
        TRpcRequest request("POST", "files/list_folder");
        // An empty cursor means the first page: it goes to list_folder with the full body. Every
        // later page goes to list_folder/continue and carries only the cursor.
        if (Cursor.empty()) {
          request.Body = ListFolderBody(Path).Text();
        } else {
          request.Url = "files/list_folder/continue";
          request.Body = TJSONBody().Add("cursor", Cursor).Text();
        }
        return request;
      },
      [&](const TRpcReply& Page) {
        // A reply about a deleted entry, or one without entries, is not the folder's listing.
        if (IsDeletedEntry(Page.Object())) RaiseNotAListing(Page);
        TakePage(
            ListingObjects(*this, ListingItems(Page, "entries"), "Dropbox listing \"entries\""));
        // The cursor returned here drives the next request. It is empty once "has_more" is not
        // true.
        return NextCursor(Page.Object());
      });
}

TCloudItems* TWexCustomDropBox::GetFolderListInt(TCloudItem* Folder, bool Hierarchical,
                                                 bool IsRootFolder) {
  TDropBoxItem* folder = As<TDropBoxItem>(Folder);
  // A folder item without a Path would list the root by mistake, so it is refused before any
  // request.
  if (folder != nullptr && folder->Path.empty()) throw Exception("Missing Folder Path");

  // Taken before Drive is refilled: the folder listed may be one of Drive's own items.
  const std::string path = folder != nullptr ? folder->Path : std::string();
  return ListFolder(
      folder, Hierarchical, *FFolder,
      [&](TFolderListTarget& Into) {
        // The service may answer empty pages before the entries: any page counts.
        bool listed = false;
        ListFolderPages(path, [&](const std::vector<const TJSONObject*>& Entries) {
          // The flag sticks once any page has had entries, so a trailing empty page does not reset
          // it.
          listed = listed || !Entries.empty();
          for (const TJSONObject* entry : Entries) {
            TCloudItem* item = Into.Add();
            ReadEntry(entry, item);
            if (auto* dbItem = dynamic_cast<TDropBoxItem*>(item))
              dbItem->Path = WithLeadingSlash(dbItem->Path);
          }
        });
        return listed;
      },
      IsRootFolder);
}

void TWexCustomDropBox::GetDriveInfo() {
  // The whole root tree is listed into the drive collection inside FillWhole.
  FillWhole(*this, *DDrive(), [&] { ListTree("", *DDrive()); });
}

bool TWexCustomDropBox::GetFolderInfo(const std::string& FolderName, TDropBoxItems* Items) {
  if (Items == nullptr) return false;
  // Unlike GetDriveInfo, this appends to the given collection (lfAppend) and reports the outcome
  // instead of raising.
  return FilledWhole(
      *Items, [&] { ListTree(FolderName, *Items); }, lfAppend);
}

void TWexCustomDropBox::ListTree(const std::string& FolderName, TDropBoxItems& Items) {
  // &TDropBoxItem::Path tells the lister which member of each folder item holds the path to list
  // next. Every page of each folder is added with ReadEntry.
  ListFolderTree(Items, NamedFolderLister(FolderName, &TDropBoxItem::Path,
                                          [&](const std::string& Path, TCloudItems& Into) {
                                            ListFolderPages(Path, [&](const auto& Entries) {
                                              for (const TJSONObject* entry : Entries)
                                                ReadEntry(entry, Into.Add());
                                            });
                                          }));
}

TDropBoxItem* TWexCustomDropBox::GetFolderInfo(const std::string& FolderName) {
  // A folder's metadata comes from the same get_metadata call as a file's, so this returns the
  // shared information item too.
  return GetFileInfo(FolderName);
}

TDropBoxItem* TWexCustomDropBox::GetFileInfo(const std::string& FileName) {
  std::string path = FileName;
  // Windows separators are turned into "/". For example, "docs\a.txt" is sent as "/docs/a.txt".
  for (char& c : path)
    if (c == '\\') c = '/';
  auto reply = Rpc().Call("POST", "files/get_metadata",
                          PathBody(WithLeadingSlash(path))
                              .Add("include_media_info", false)
                              .Add("include_deleted", false)
                              .Add("include_has_explicit_shared_members", false)
                              .Text());
  if (IsDeletedEntry(reply.get())) return nullptr;
  // The same FFileInfo object is returned on every call. A pointer kept from an earlier call sees
  // the new values.
  ReadEntry(reply.get(), FFileInfo.get());
  return FFileInfo.get();
}

TCloudItem* TWexCustomDropBox::CreateFolder(TCloudItem* ci, const std::string& FolderName) {
  TDropBoxItem* parent = As<TDropBoxItem>(ci);
  // A parent that is a file is refused before anything is sent. A null parent means the root.
  if (parent != nullptr && parent->ItemType != ciFolder) return nullptr;
  std::string path = "/" + FolderName;
  // For example, a parent with FullPath "x/docs" and the name "new" gives "x/docs/new" and then
  // "/x/docs/new". A parent with an empty FullPath gives "/new".
  if (parent != nullptr && !parent->FullPath().empty())
    path = parent->FullPath() + "/" + FolderName;
  path = WithLeadingSlash(path);

  auto reply =
      Rpc().Call("POST", "files/create_folder", PathBody(path).Add("autorename", false).Text());
  // With autorename off, the service should store the folder at exactly the path sent. Any other
  // display path, or no reply, counts as failure and adds no item.
  if (!reply || GetJSONText(reply.get(), "path_display") != path) return nullptr;
  TCloudItems* target;
  if (parent != nullptr) {
    // The parent's sub-collection is ensured before it is used as the target, so the new folder
    // can be added under a parent that had never been listed.
    parent->CheckFolder();
    target = parent->Folder();
  } else {
    target = DDrive();
  }
  TCloudItem* item = target->Add();
  if (auto* dbItem = dynamic_cast<TDropBoxItem*>(item)) {
    dbItem->ID = GetJSONText(reply.get(), "id");
    dbItem->Path = GetJSONText(reply.get(), "path_display");
  }
  item->Size = 0;
  // The new folder gets its own empty sub-collection, so later uploads and folder creations under
  // it have a target.
  item->SetFolder(std::make_unique<TDropBoxItems>(this, nullptr));
  item->FileName = GetJSONText(reply.get(), "name");
  item->ItemType = ciFolder;
  return item;
}

bool TWexCustomDropBox::Delete(TCloudItem* ci) {
  auto* item = dynamic_cast<TDropBoxItem*>(ci);
  // Items of another storage type fail without a request. Dropbox items are deleted by their
  // FullPath.
  return item != nullptr && Delete(item->FullPath());
}

bool TWexCustomDropBox::Delete(const std::string& FileName) {
  auto reply = Rpc().Call("POST", "files/delete", PathBody(WithLeadingSlash(FileName)).Text());
  if (!reply) return false;
  // The deleted entry comes back on its own, or inside "metadata" in the newer reply form.
  const TJSONObject* entry = ObjectOf(reply.get(), "metadata");
  if (entry == nullptr) entry = reply.get();
  // Success means the service named the deleted entry's display path.
  return !GetJSONText(entry, "path_display").empty();
}

bool TWexCustomDropBox::Download(TCloudItem* ci, const std::string& TargetFile) {
  auto* item = dynamic_cast<TDropBoxItem*>(ci);
  return item != nullptr && Download(item->FullPath(), TargetFile);
}

bool TWexCustomDropBox::Download(const std::string& FileName, const std::string& TargetFile) {
  TCoreCloudHeaders headers;
  AddHeader(headers, "Authorization", "Bearer " + FToken_Access);
  // The content endpoint takes its JSON arguments in this header, because the request and reply
  // bodies are the file itself.
  AddHeader(headers, "Dropbox-API-Arg", PathBody(WithLeadingSlash(FileName)).HeaderText());
  return DownloadSucceeded(HttpsPost(kContentHost, "/2/files/download", TargetFile, headers, ""));
}

TCloudItem* TWexCustomDropBox::Upload(TCloudItem* Folder, const std::string& FileName) {
  const TDropBoxItem* folder = As<TDropBoxItem>(Folder);
  // A folder item is located by its FullPath. A null or non-Dropbox folder uploads to the root.
  return UploadInt(Folder, folder != nullptr ? folder->FullPath() : std::string(), FileName);
}

TCloudItem* TWexCustomDropBox::Upload(const std::string& FolderName, const std::string& FileName) {
  return UploadInt(nullptr, FolderName, FileName);
}

TCloudItem* TWexCustomDropBox::UploadInt(TCloudItem* Folder, const std::string& FolderPath,
                                         const std::string& FileName) {
  const auto slash = FileName.find_last_of("/\\");
  // Only the local file's name is kept, cut after the last "/" or "\". For example,
  // "C:\data\a.txt" into "docs" becomes "docs/a.txt" and then "/docs/a.txt".
  const std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
  std::string target = "/" + name;
  if (!FolderPath.empty()) target = FolderPath + target;
  target = WithLeadingSlash(target);

  TRpcUpload upload;
  upload.Url = std::string("https://") + kContentHost + "/2/files/upload";
  upload.Command = hcPost;
  upload.FileName = FileName;
  AddHeader(upload.Headers, "Dropbox-API-Arg",
            PathBody(target)
                .Add("mode", UploadMode == umOverwrite ? "overwrite" : "add")
                .Add("autorename", true)
                .Add("mute", false)
                .HeaderText());
  const TRpcReply answer = Rpc(false).Upload(std::move(upload));
  const TJSONObject* reply = answer.Object();
  if (IsDropBoxError(answer) || GetJSONText(reply, "path_display").empty()) return nullptr;

  TCloudItems* target_items =
      Folder != nullptr && Folder->Folder() != nullptr ? Folder->Folder() : DDrive();
  TCloudItem* item = target_items->Add();
  ReadEntry(reply, item);
  item->ItemType = ciFile;
  return item;
}

TDropBoxItems* TWexCustomDropBox::Search(const std::string& FolderName, const std::string& Query) {
  // An empty folder name stays empty, which searches the whole drive instead of sending "/".
  const std::string path = FolderName.empty() ? FolderName : WithLeadingSlash(FolderName);
  // The service's first page of matches only.
  TRpcRequest request("POST", "files/search_v2");
  request.Body =
      TJSONBody()
          .Add("query", Query)
          .Add("options", PathBody(path).Add("max_results", 1000).Add("filename_only", true))
          .Text();
  const TRpcReply reply = SendListingItem(Rpc(), std::move(request));
  FillWhole(*this, *FSearchResults, [&] {
    for (const TJSONObject* match :
         ListingObjects(*this, ListingItems(reply, "matches"), "Dropbox search \"matches\"")) {
      // A match that describes no file or folder is skipped.
      const TJSONObject* outer = ObjectOf(match, "metadata");
      const TJSONObject* inner = outer != nullptr ? ObjectOf(outer, "metadata") : nullptr;
      // Each match wraps its entry as metadata.metadata. A match missing either level adds
      // nothing.
      if (inner != nullptr) ReadEntry(inner, FSearchResults->Add());
    }
  });
  return FSearchResults.get();
}

TCloudItems* TWexCustomDropBox::SearchList(const std::string& Query, bool /*ExactMatch*/,
                                           TCloudItem* Folder) {
  const TDropBoxItem* folder = As<TDropBoxItem>(Folder);
  // The folder's Path is used rather than FullPath, so an item without a Path searches the whole
  // drive.
  return Search(folder != nullptr ? folder->Path : std::string(), Query);
}

std::string TWexCustomDropBox::GetLink(TDropBoxItem* Item) {
  auto reply = Rpc().Call("POST", "files/get_temporary_link",
                          PathBody(WithLeadingSlash(Item->FullPath())).Text());
  // A failed reply, or one without a "link" member, gives an empty string. That empty value is
  // what keeps Link() from caching.
  return reply ? GetJSONText(reply.get(), "link") : std::string();
}

std::string TWexCustomDropBox::GetShare(TDropBoxItem* Item) {
  const std::string path = WithLeadingSlash(Item->FullPath());
  std::string url;
  auto listed = Rpc().Call("POST", "sharing/list_shared_links",
                           PathBody(path).Add("direct_only", true).Text());
  if (listed)
    if (const TJSONArray* links = ArrayOf(listed.get(), "links"))
      for (int i = 0; i < links->Count(); ++i)
        if (const auto* link = dynamic_cast<const TJSONObject*>(links->Items(i)))
          url = GetJSONText(link, "url");
  if (url.empty()) {
    // A new shared link is created only when no existing link was found or none carried a URL.
    auto created =
        Rpc().Call("POST", "sharing/create_shared_link_with_settings", PathBody(path).Text());
    if (created) url = GetJSONText(created.get(), "url");
  }
  return url;
}

void TWexCustomDropBox::GetAccountInfo() {
  // The account call and the space-usage call are independent. A failure of one still lets the
  // other fill its fields.
  if (auto account = Rpc(false).Call("POST", "users/get_current_account")) {
    FInfo->Country = GetJSONText(account.get(), "country");
    FInfo->UID = GetJSONText(account.get(), "account_id");
    if (const TJSONObject* name = ObjectOf(account.get(), "name"))
      FInfo->UserName = GetJSONText(name, "display_name");
  }
  if (auto usage = Rpc(false).Call("POST", "users/get_space_usage")) {
    // ReadNumber leaves a field as it was when the member is missing or is not a number, so
    // earlier values survive a partial reply.
    ReadNumber(usage.get(), "used", FInfo->QuotaNormal);
    if (const TJSONObject* allocation = ObjectOf(usage.get(), "allocation")) {
      ReadNumber(allocation, "allocated", FInfo->Quota);
      ReadNumber(allocation, "used", FInfo->QuotaShared);
    }
  }
}

TDateTime TWexCustomDropBox::DropBoxDate(const std::string& s) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string rest = s;
  // Drops the weekday and the ", " after it. For example, "Sat, 21 Aug 2010 22:31:20 +0000" leaves
  // "21 Aug 2010 22:31:20 +0000".
  if (auto comma = rest.find(','); comma != std::string::npos) rest.erase(0, comma + 2);
  std::vector<std::string> fields;
  std::size_t pos = 0;
  // Splits on single blanks, giving "21", "Aug", "2010", "22:31:20" and "+0000". The zone field is
  // never read.
  while (pos <= rest.size()) {
    std::size_t blank = rest.find(' ', pos);
    if (blank == std::string::npos) blank = rest.size();
    fields.push_back(rest.substr(pos, blank - pos));
    pos = blank + 1;
  }
  // Pads to at least four fields with empty strings, so the indexes below stay in range for short
  // input.
  fields.resize(std::max<std::size_t>(fields.size(), 4));
  int month = 1;
  for (int m = 0; m < 12; ++m)
    if (fields[1] == kMonths[m]) month = m + 1;
  std::vector<std::string> time;
  pos = 0;
  while (pos <= fields[3].size()) {
    std::size_t colon = fields[3].find(':', pos);
    if (colon == std::string::npos) colon = fields[3].size();
    time.push_back(fields[3].substr(pos, colon - pos));
    pos = colon + 1;
  }
  // A time with fewer than three parts is padded with "0". For example, "22:31" is read as
  // 22:31:00.
  time.resize(std::max<std::size_t>(time.size(), 3), "0");
  // From the example above, day 21, month 8 and year 2010 plus 22:31:20 are combined into one
  // TDateTime.
  return EncodeDate(StrToInt(fields[2]), month, StrToInt(fields[0])) +
         EncodeTime(StrToInt(time[0]), StrToInt(time[1]), StrToInt(time[2]), 0);
}

bool TWexCustomDropBox::TestTokens() {
  if (FToken_Access.empty()) return false;
  // The account call takes no arguments, so the JSON literal null is sent as the body. A reply
  // with an account id proves the token works.
  auto reply = Rpc().Call("POST", "users/get_current_account", "null");
  return reply && !GetJSONText(reply.get(), "account_id").empty();
}

bool TWexCustomDropBox::RefreshAccess() {
  if (FToken_Refresh.empty()) return false;
  const TOAuth2Tokens reply = RequestOAuth2Tokens(*this, {kApiHost, kTokenResource},
                                                  {{"grant_type", "refresh_token"},
                                                   {"refresh_token", FToken_Refresh},
                                                   {"client_id", App()->Key()},
                                                   {"client_secret", App()->Secret()}});
  if (!reply.Granted()) return false;
  // Both tokens are in place before they are saved, so the store never holds a new access
  // token beside a refresh token the service has already replaced.
  FToken_Access = reply.Access;
  // A reply without a new refresh token keeps the current one.
  if (!reply.Refresh.empty()) FToken_Refresh = reply.Refresh;
  SaveTokens();
  return true;
}

std::string TWexCustomDropBox::GetAuthURL() const {
  // token_access_type=offline asks the service for a refresh token as well, which RefreshAccess
  // later depends on.
  return std::string("https://") + kWebHost +
         "/oauth2/authorize?client_id=" + URLEncode(App()->Key()) +
         "&response_type=code&token_access_type=offline&redirect_uri=" +
         URLEncode(App()->CallBackURL()) + "&state=" + FAuthState;
}

void TWexCustomDropBox::GetAuthToken() {
  // The authorization code in FToken_Auth is exchanged with the same callback address that was
  // sent in GetAuthURL.
  AcceptTokens(RequestOAuth2Tokens(*this, {kApiHost, kTokenResource},
                                   {{"client_id", App()->Key()},
                                    {"client_secret", App()->Secret()},
                                    {"redirect_uri", App()->CallBackURL()},
                                    {"code", FToken_Auth},
                                    {"grant_type", "authorization_code"}}));
}

void TWexCustomDropBox::Logout() {
  // The base logout runs first, then the web session is ended with a plain GET.
  TCloudStorageWin::Logout();
  HttpsGet(std::string("https://") + kWebHost + "/logout");
}

}  // namespace nephora::dropbox
