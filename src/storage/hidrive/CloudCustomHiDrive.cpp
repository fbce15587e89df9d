/*
 * Implements the HiDrive storage over its REST API 2.1. THiDriveItem fills itself from the
 * service's directory entries and reaches its owning component through its collection for share
 * links. TWexCustomHiDrive sends every request through Rpc, which joins FAPIBase, built by
 * SetAPIHost, with the Base64-encoded access token as bearer. Directory reads go through ListDir,
 * one GET per directory naming kFields, and feed the folder list, the drive tree and named folder
 * trees; AfterConstruction sets the API base and makes the folder-list collection before any
 * request.
 */
#include "storage/hidrive/CloudCustomHiDrive.h"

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

namespace nephora::hidrive {

namespace {

constexpr const char* kDefaultAPIHost = "api.hidrive.strato.com";
constexpr const char* kDevURL = "https://developer.hidrive.com/";
// Both the code exchange and the refresh post to this resource on TokenHost.
constexpr const char* kTokenResource = "/oauth2/token";
// Every directory request names the fields it wants; the service sends no others.
constexpr const char* kFields =
    "&fields=ctime,has_dirs,id,size,members,members.ctime,members.has_dirs,members.id,"
    "members.mime_type,members.mtime,members.name,members.path,members.readable,"
    "members.rshare,members.type,members.writable,mtime,path,readable,rshare,"
    "type,writable,zone,zone.available,zone.quota,zone.used,members.size";

std::string LeadingSlash(const std::string& Path) {
  // Examples: "docs/a.txt" becomes "/docs/a.txt", "/a" stays, and an empty path becomes "/".
  return !Path.empty() && Path.front() == '/' ? Path : "/" + Path;
}

// A service text that names nothing: empty, or the JSON null.
bool IsUnset(const std::string& Value) {
  return Value.empty() || Value == "null";
}

// The text after the first "/lnk/" (any letter case) of the link's path.
std::string ShareLinkId(const std::string& ShareURL) {
  std::string path = RemoveServer(ShareURL);
  // Stopping at i + 5 <= size keeps path[i + 4] in range; a path without such a part comes back
  // whole.
  for (std::size_t i = 0; i + 5 <= path.size(); ++i)
    if (path[i] == '/' && path[i + 4] == '/' && SameText(path.substr(i + 1, 3), "lnk")) {
      // Removes "/lnk/" itself: "/lnk/abc" becomes "abc", and "/x/LNK/abc" becomes "/xabc".
      path.erase(i, 5);
      break;
    }
  return path;
}

}  // namespace

bool IsHiDriveError(const TRpcReply& Reply) {
  // A reply without a JSON object counts as an error even on 2xx, so body-less answers such as 204
  // are judged by Status instead.
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("msg") != nullptr;
}

// --- THiDriveItem -------------------------------------------------------------------------

std::string THiDriveItem::Share() {
  // Asked for only while no link is held and the item sits in a HiDrive collection; an empty
  // answer is not kept, so the next call asks again.
  if (FShare.empty())
    if (auto* items = dynamic_cast<THiDriveItems*>(Collection()))
      if (auto* drive = dynamic_cast<TWexCustomHiDrive*>(items->CloudStorage())) {
        FShare = drive->GetShare(this);
        Shared = !FShare.empty();
      }
  return FShare;
}

bool THiDriveItem::DeleteShare() {
  // Without a link nothing is sent and false comes back.
  if (FShare.empty()) return false;
  bool result = true;
  if (auto* items = dynamic_cast<THiDriveItems*>(Collection()))
    if (auto* drive = dynamic_cast<TWexCustomHiDrive*>(items->CloudStorage()))
      result = drive->DeleteShare(FShare);
  // The link is dropped locally whatever the service answered, and with no HiDrive collection the
  // result stays true.
  FShare.clear();
  Shared = false;
  return result;
}

void THiDriveItem::FromJSON(const TJSONObject* jo) {
  const std::string size = GetJSONText(jo, "size");
  // An absent size, date or share leaves the value the item already had.
  if (!size.empty()) Size = static_cast<std::int64_t>(StrToInt64T(size));
  ID = GetJSONText(jo, "id");
  FileName = URLDecode(GetJSONText(jo, "name"));
  const std::string created = GetJSONText(jo, "ctime");
  if (!created.empty()) CreationDate = EpochToTime(created);
  const std::string modified = GetJSONText(jo, "mtime");
  if (!modified.empty()) ModifiedDate = EpochToTime(modified);
  ItemType = GetJSONText(jo, "type") == "dir" ? ciFolder : ciFile;
  Path = URLDecode(GetJSONText(jo, "path"));
  const auto* shares = dynamic_cast<const TJSONArray*>(jo->GetValue("rshare"));
  const auto* first = shares != nullptr && shares->Count() > 0
                          ? dynamic_cast<const TJSONObject*>(shares->Items(0))
                          : nullptr;
  // Only the first share entry counts, and only when it carries an id; the host falls back to
  // my.hidrive.com when the item is in no HiDrive collection.
  if (first != nullptr && first->GetValue("id") != nullptr) {
    std::string host = "my.hidrive.com";
    if (auto* items = dynamic_cast<THiDriveItems*>(Collection()))
      if (auto* drive = dynamic_cast<TWexCustomHiDrive*>(items->CloudStorage()))
        host = drive->ShareHost;
    FShare = "https://" + host + "/lnk/" + GetJSONText(first, "id");
    Shared = true;
  }
}

void THiDriveItem::Assign(const TPersistent* Source) {
  TCloudItem::Assign(Source);
  // Only ID is copied on top of the base values; the held share link is not.
  if (const auto* src = dynamic_cast<const THiDriveItem*>(Source)) ID = src->ID;
}

// --- TWexCustomHiDrive --------------------------------------------------------------------

TWexCustomHiDrive::~TWexCustomHiDrive() = default;

void TWexCustomHiDrive::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  SetAPIHost(kDefaultAPIHost);
  FFolder = std::make_unique<THiDriveItems>(this, nullptr);
  App()->DevURL = kDevURL;
  App()->Service = "HiDrive";
  App()->SetCallBackURL("http://localhost/");
  App()->CallBackPort = 80;
}

std::uint32_t TWexCustomHiDrive::GetVersionNr() const {
  return MakeLong(MakeWord(1, 0), MakeWord(1, 1));
}

std::string TWexCustomHiDrive::APIHost() const {
  return FAPIHost;
}

void TWexCustomHiDrive::SetAPIHost(const std::string& Value) {
  FAPIHost = Value;
  // The version segment and the closing "/" are appended, so resources such as "dir?path=/" join
  // it directly.
  FAPIBase = "https://" + Value + "/2.1/";
}

THiDriveItems* TWexCustomHiDrive::HiDrive() const noexcept {
  // The cast is unchecked; it holds while Drive is a THiDriveItems, the type CreateCloudItems
  // answers.
  return static_cast<THiDriveItems*>(Drive());
}

std::unique_ptr<TCloudItems> TWexCustomHiDrive::CreateCloudItems() {
  return std::make_unique<THiDriveItems>(this, nullptr);
}

TRpcClient TWexCustomHiDrive::Rpc() {
  TRpcClient client(*this, IsHiDriveError);
  // A fresh client per call; the access token is Base64-encoded before it goes out as the bearer.
  client.Base(FAPIBase).Bearer(Base64Encode(FToken_Access));
  return client;
}

void TWexCustomHiDrive::ListDir(const std::string& Path,
                                const std::function<void(const TJSONObject*)>& Take) {
  // One request lists the whole directory.
  const TRpcReply reply = SendListingItem(
      Rpc(), TRpcRequest("GET", "dir?path=" + (Path.empty() ? "/" : URLEncode(Path)) + kFields));
  // An empty Path asks for "/", any other is URL-encoded; each object of the reply's "members" is
  // handed to Take.
  for (const TJSONObject* member :
       ListingObjects(*this, ListingItems(reply, "members"), "HiDrive directory \"members\""))
    Take(member);
}

TCloudItems* TWexCustomHiDrive::GetFolderListInt(TCloudItem* Folder, bool Hierarchical,
                                                 bool /*IsRootFolder*/) {
  THiDriveItem* folder = As<THiDriveItem>(Folder);
  if (folder != nullptr && folder->Path.empty()) throw Exception("Missing Folder Path");
  // Taken before anything is refilled: the folder may be an item of the folder list.
  const std::string path = folder != nullptr ? folder->Path : std::string();
  // The sub-collection of a folder is made once a member arrives.
  return ListFolder(
      folder, Hierarchical, *FFolder,
      [&](TFolderListTarget& Into) {
        // Without an access token nothing is sent and the lister answers false.
        if (FToken_Access.empty()) return false;
        bool added = false;
        ListDir(path, [&](const TJSONObject* member) {
          static_cast<THiDriveItem*>(Into.Add())->FromJSON(member);
          // True once any member arrived, so an empty directory answers false.
          added = true;
        });
        return added;
      },
      false, true);
}

void TWexCustomHiDrive::GetDriveInfo() {
  // Without a token nothing is sent and the drive is left empty.
  if (FToken_Access.empty()) {
    HiDrive()->Clear();
    return;
  }
  // The whole tree, from the root, is read through FillWhole on the drive collection.
  FillWhole(*this, *HiDrive(), [&] { ListTree("", *HiDrive()); });
}

bool TWexCustomHiDrive::GetFolderInfo(const std::string& FolderName, THiDriveItems* Items) {
  // False with no token or no target; otherwise the named folder's tree is appended to Items
  // (lfAppend), not replacing what it held.
  if (FToken_Access.empty() || Items == nullptr) return false;
  return FilledWhole(
      *Items, [&] { ListTree(FolderName, *Items); }, lfAppend);
}

void TWexCustomHiDrive::ListTree(const std::string& FolderName, THiDriveItems& Items) {
  ListFolderTree(Items,
                 NamedFolderLister(FolderName, &THiDriveItem::Path,
                                   [&](const std::string& Path, TCloudItems& Into) {
                                     ListDir(Path, [&](const TJSONObject* member) {
                                       static_cast<THiDriveItem*>(Into.Add())->FromJSON(member);
                                     });
                                   }),
                 [&](const TCloudItem& Folder) {
                   // A folder that names itself would be read for ever.
                   const auto* parent = dynamic_cast<const THiDriveItem*>(Folder.ParentFolder());
                   const auto* folder = dynamic_cast<const THiDriveItem*>(&Folder);
                   // Example: at the top, with FolderName "/a", a member folder whose path is "/a"
                   // is not read, while one with "/a/b" is.
                   return folder != nullptr &&
                          folder->Path != (parent != nullptr ? parent->Path : FolderName);
                 });
}

TCloudItem* TWexCustomHiDrive::CreateFolder(TCloudItem* ci, const std::string& FolderName) {
  auto* parent = dynamic_cast<THiDriveItem*>(ci);
  // Only a HiDrive folder can hold the new folder; otherwise nothing is sent.
  if (parent == nullptr || parent->ItemType != ciFolder) return nullptr;
  const TRpcReply reply =
      Rpc().Send("POST", "dir?pid=" + URLEncode(parent->ID) + "&path=" + URLEncode(FolderName));
  // Only 201 counts; the item is added even when the reply carries no object, then holding no
  // service values.
  if (reply.Status != 201) return nullptr;
  parent->CheckFolder();
  auto* item = static_cast<THiDriveItem*>(parent->Folder()->Add());
  if (reply.Object()) item->FromJSON(reply.Object());
  return item;
}

bool TWexCustomHiDrive::Delete(TCloudItem* ci) {
  const auto* item = dynamic_cast<THiDriveItem*>(ci);
  if (item == nullptr) return false;
  const std::string resource = item->ItemType == ciFolder
                                   ? "dir?pid=" + URLEncode(item->ID) + "&recursive=true"
                                   : "file?pid=" + URLEncode(item->ID);
  return Rpc().Send("DELETE", resource).Status == 204;
}

bool TWexCustomHiDrive::Delete(const std::string& FileName) {
  // The name is taken as a path from the root: "a.txt" is sent as "/a.txt".
  return Rpc().Send("DELETE", "file?path=" + URLEncode(LeadingSlash(FileName))).Status == 204;
}

bool TWexCustomHiDrive::Download(TCloudItem* ci, const std::string& TargetFile) {
  const auto* item = dynamic_cast<THiDriveItem*>(ci);
  return item != nullptr && DownloadFile("pid=" + URLEncode(item->ID), TargetFile, ci->Size);
}

bool TWexCustomHiDrive::Download(const std::string& FileName, const std::string& TargetFile) {
  return DownloadFile("path=" + URLEncode(LeadingSlash(FileName)), TargetFile, 0);
}

bool TWexCustomHiDrive::DownloadFile(const std::string& Query, const std::string& TargetFile,
                                     std::int64_t Size) {
  // The client prepares the request, and its URL and headers go to HttpsGetFile.
  const TRpcRequest request = Rpc().Prepare(TRpcRequest{"GET", "file?" + Query});
  return DownloadSucceeded(HttpsGetFile(request.Url, request.Headers, TargetFile, Size));
}

TCloudItem* TWexCustomHiDrive::Upload(TCloudItem* Folder, const std::string& FileName) {
  THiDriveItem* folder = As<THiDriveItem>(Folder);
  TRpcUpload upload;
  // Without a folder the file goes to the root "/", under the name ExtractFileName gives.
  upload.Url = "file" + (folder != nullptr ? "?dir_id=" + URLEncode(folder->ID) : "?dir=/") +
               "&name=" + URLEncode(ExtractFileName(FileName));
  upload.Command = hcPut;
  upload.FileName = FileName;
  const TRpcReply reply = Rpc().Upload(std::move(upload));
  // An error report ("msg") describes no entry.
  if (IsHiDriveError(reply)) return nullptr;
  const TJSONObject* entry = reply.Object();
  // The new item goes to the folder's sub-collection, or to HiDrive without a folder; a failed
  // upload adds nothing.
  TCloudItems* target = HiDrive();
  if (folder != nullptr) {
    folder->CheckFolder();
    target = folder->Folder();
  }
  auto* item = static_cast<THiDriveItem*>(target->Add());
  item->FromJSON(entry);
  return item;
}

TCloudItems* TWexCustomHiDrive::SearchList(const std::string& /*Query*/, bool /*ExactMatch*/,
                                           TCloudItem* /*Folder*/) {
  throw Exception("Search is not supported by the HiDrive service.");
}

std::string TWexCustomHiDrive::GetShare(THiDriveItem* Item) {
  if (Item == nullptr) return std::string();
  const TRpcReply features =
      Rpc().Send("GET", "features?fields=sharelink_enabled,sharelink_ttl,sharelink_downloads");
  // No link when the features reply is not an object or share links are not enabled.
  if (!features.Object()) return std::string();
  const auto* enabled =
      dynamic_cast<const TJSONBool*>(features.Object()->GetValue("sharelink_enabled"));
  if (enabled == nullptr || !enabled->AsBoolean()) return std::string();
  const std::string ttl = GetJSONText(features.Object(), "sharelink_ttl");
  const std::string downloads = GetJSONText(features.Object(), "sharelink_downloads");

  // "type=file" is what the service takes for folders too.
  std::string resource = "sharelink?pid=" + URLEncode(Item->ID) + "&type=file";
  // A limit the service leaves unset (empty or "null") is left out of the request.
  if (!IsUnset(ttl)) resource += "&ttl=" + URLEncode(ttl);
  if (!IsUnset(downloads)) resource += "&maxcount=" + URLEncode(downloads);
  const TRpcReply reply = Rpc().Send("POST", resource);
  // Only 201 with an object counts; the link is the reply's "uri".
  if (reply.Status != 201 || !reply.Object()) return std::string();
  return GetJSONText(reply.Object(), "uri");
}

bool TWexCustomHiDrive::DeleteShare(const std::string& ShareURL) {
  // The share's id is the text after "/lnk/" in the link; 204 alone means success.
  return Rpc().Send("DELETE", "sharelink?id=" + URLEncode(ShareLinkId(ShareURL))).Status == 204;
}

bool TWexCustomHiDrive::TestTokens() {
  const TRpcReply reply = Rpc().Send("GET", "user/me");
  // Any reply object with a non-empty "account" passes; the status is not checked.
  return reply.Object() && !GetJSONText(reply.Object(), "account").empty();
}

bool TWexCustomHiDrive::RefreshAccess() {
  if (FToken_Refresh.empty()) return false;
  // The old access token is cleared first, so a failed refresh leaves none.
  FToken_Access.clear();
  const TOAuth2Tokens reply = RequestOAuth2Tokens(*this, {TokenHost, kTokenResource},
                                                  {{"refresh_token", FToken_Refresh},
                                                   {"client_id", App()->Key()},
                                                   {"client_secret", App()->Secret()},
                                                   {"grant_type", "refresh_token"}});
  FToken_Access = reply.Access;
  return !FToken_Access.empty();
}

std::string TWexCustomHiDrive::GetAuthURL() const {
  // The state goes in as FAuthState stands, without encoding; the scope asked is admin,rw.
  return "https://" + AuthHost + "/oauth2/authorize?client_id=" + URLEncode(App()->Key()) +
         "&response_type=code&scope=admin,rw&state=" + FAuthState;
}

void TWexCustomHiDrive::GetAuthToken() {
  // Exchanges the code held in FToken_Auth at the same token resource the refresh uses.
  AcceptTokens(RequestOAuth2Tokens(*this, {TokenHost, kTokenResource},
                                   {{"code", FToken_Auth},
                                    {"client_id", App()->Key()},
                                    {"client_secret", App()->Secret()},
                                    {"grant_type", "authorization_code"}}));
}

}  // namespace nephora::hidrive
