#include "storage/hidrive/CloudCustomHiDrive.h"

#include "core/CloudDates.h"
#include "core/CloudEncoders.h"
#include "core/CloudOAuth2.h"
#include "core/CloudRpc.h"
#include "platform/Cast.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/SysUtils.h"

namespace nephora::hidrive {

namespace {

constexpr const char* kDefaultAPIHost = "api.hidrive.strato.com";
constexpr const char* kDevURL = "https://developer.hidrive.com/";
constexpr const char* kTokenResource = "/oauth2/token";
// Every directory request names the fields it wants; the service sends no others.
constexpr const char* kFields =
    "&fields=ctime,has_dirs,id,size,members,members.ctime,members.has_dirs,members.id,"
    "members.mime_type,members.mtime,members.name,members.path,members.readable,"
    "members.rshare,members.type,members.writable,mtime,path,readable,rshare,"
    "type,writable,zone,zone.available,zone.quota,zone.used,members.size";
// Folder trees deeper than this are not descended further.
constexpr int kMaxTreeDepth = 256;

std::string LeadingSlash(const std::string& Path) {
  return !Path.empty() && Path.front() == '/' ? Path : "/" + Path;
}

// A service text that names nothing: empty, or the JSON null.
bool IsUnset(const std::string& Value) {
  return Value.empty() || Value == "null";
}

// The text after the first "/lnk/" (any letter case) of the link's path.
std::string ShareLinkId(const std::string& ShareURL) {
  std::string path = RemoveServer(ShareURL);
  for (std::size_t i = 0; i + 5 <= path.size(); ++i)
    if (path[i] == '/' && path[i + 4] == '/' && SameText(path.substr(i + 1, 3), "lnk")) {
      path.erase(i, 5);
      break;
    }
  return path;
}

}  // namespace

bool IsHiDriveError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object || Reply.Object->GetValue("msg") != nullptr;
}

// --- THiDriveItem -------------------------------------------------------------------------

std::string THiDriveItem::Share() {
  if (FShare.empty())
    if (auto* items = dynamic_cast<THiDriveItems*>(Collection()))
      if (auto* drive = dynamic_cast<TWexCustomHiDrive*>(items->CloudStorage())) {
        FShare = drive->GetShare(this);
        Shared = !FShare.empty();
      }
  return FShare;
}

bool THiDriveItem::DeleteShare() {
  if (FShare.empty()) return false;
  bool result = true;
  if (auto* items = dynamic_cast<THiDriveItems*>(Collection()))
    if (auto* drive = dynamic_cast<TWexCustomHiDrive*>(items->CloudStorage()))
      result = drive->DeleteShare(FShare);
  FShare.clear();
  Shared = false;
  return result;
}

void THiDriveItem::FromJSON(const TJSONObject* jo) {
  using B = TCloudBase;
  const std::string size = B::GetJSONProp(jo, "size");
  if (!size.empty()) Size = static_cast<std::int64_t>(StrToInt64T(size));
  ID = B::GetJSONProp(jo, "id");
  FileName = URLDecode(B::GetJSONProp(jo, "name"));
  const std::string created = B::GetJSONProp(jo, "ctime");
  if (!created.empty()) CreationDate = EpochToTime(created);
  const std::string modified = B::GetJSONProp(jo, "mtime");
  if (!modified.empty()) ModifiedDate = EpochToTime(modified);
  ItemType = B::GetJSONProp(jo, "type") == "dir" ? ciFolder : ciFile;
  Path = URLDecode(B::GetJSONProp(jo, "path"));
  const auto* shares = dynamic_cast<const TJSONArray*>(jo->GetValue("rshare"));
  const auto* first = shares != nullptr && shares->Count() > 0
                          ? dynamic_cast<const TJSONObject*>(shares->Items(0))
                          : nullptr;
  if (first != nullptr && first->GetValue("id") != nullptr) {
    std::string host = "my.hidrive.com";
    if (auto* items = dynamic_cast<THiDriveItems*>(Collection()))
      if (auto* drive = dynamic_cast<TWexCustomHiDrive*>(items->CloudStorage()))
        host = drive->ShareHost;
    FShare = "https://" + host + "/lnk/" + B::GetJSONProp(first, "id");
    Shared = true;
  }
}

void THiDriveItem::Assign(const TPersistent* Source) {
  TCloudItem::Assign(Source);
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
  FAPIBase = "https://" + Value + "/2.1/";
}

THiDriveItems* TWexCustomHiDrive::HiDrive() const noexcept {
  return static_cast<THiDriveItems*>(Drive());
}

std::unique_ptr<TCloudItems> TWexCustomHiDrive::CreateCloudItems() {
  return std::make_unique<THiDriveItems>(this, nullptr);
}

TCoreCloudHeaders TWexCustomHiDrive::AuthHeader() const {
  TCoreCloudHeaders headers;
  AddHeader(headers, "Authorization", "Bearer " + Base64Encode(FToken_Access));
  return headers;
}

TRpcReply TWexCustomHiDrive::Call(const char* Verb, const std::string& Resource) {
  TRpcRequest request;
  request.Verb = Verb;
  request.Url = FAPIBase + Resource;
  request.Headers = AuthHeader();
  return TRpcClient(*this, IsHiDriveError).Send(request);
}

std::unique_ptr<TJSONObject> TWexCustomHiDrive::ListDir(const std::string& Path) {
  TRpcReply reply = Call("GET", "dir?path=" + (Path.empty() ? "/" : URLEncode(Path)) + kFields);
  if (IsHiDriveError(reply)) return nullptr;
  return std::move(reply.Object);
}

TCloudItems* TWexCustomHiDrive::GetFolderList(TCloudItem* Folder) {
  return GetFolderListInt(Folder, false);
}

TCloudItems* TWexCustomHiDrive::GetFolderListHierarchical(TCloudItem* Folder,
                                                          bool /*IsRootFolder*/) {
  return GetFolderListInt(Folder, true);
}

TCloudItems* TWexCustomHiDrive::GetFolderListInt(TCloudItem* Folder, bool Hierarchical) {
  THiDriveItem* folder = As<THiDriveItem>(Folder);
  if (folder != nullptr && folder->Path.empty()) throw Exception("Missing Folder Path");
  // Taken before anything is cleared: the folder may be an item of the folder list.
  const std::string path = folder != nullptr ? folder->Path : std::string();
  TCloudItems* target;
  if (!Hierarchical) {
    FFolder->Clear();
    target = FFolder.get();
  } else if (folder == nullptr) {
    HiDrive()->Clear();
    target = HiDrive();
  } else {
    target = nullptr;  // made once a member arrives
  }
  if (FToken_Access.empty()) return nullptr;

  auto reply = ListDir(path);
  const auto* members =
      reply ? dynamic_cast<const TJSONArray*>(reply->GetValue("members")) : nullptr;
  bool added = false;
  for (int i = 0; members != nullptr && i < members->Count(); ++i) {
    const auto* member = dynamic_cast<const TJSONObject*>(members->Items(i));
    if (member == nullptr) continue;
    if (target == nullptr) {
      folder->CheckFolder();
      target = folder->Folder();
    }
    static_cast<THiDriveItem*>(target->Add())->FromJSON(member);
    added = true;
  }
  return added ? target : nullptr;
}

void TWexCustomHiDrive::GetDriveInfo() {
  HiDrive()->Clear();
  GetFolderInfoInt("", HiDrive(), 0);
}

bool TWexCustomHiDrive::GetFolderInfo(const std::string& FolderName, THiDriveItems* Items) {
  return GetFolderInfoInt(FolderName, Items, 0);
}

bool TWexCustomHiDrive::GetFolderInfoInt(const std::string& FolderName, TCloudItems* Items,
                                         int Depth) {
  if (FToken_Access.empty() || Items == nullptr) return false;
  auto reply = ListDir(FolderName);
  if (!reply) return false;
  const auto* members = dynamic_cast<const TJSONArray*>(reply->GetValue("members"));
  if (members == nullptr) return false;
  for (int i = 0; i < members->Count(); ++i) {
    const auto* member = dynamic_cast<const TJSONObject*>(members->Items(i));
    if (member == nullptr) continue;
    auto* item = static_cast<THiDriveItem*>(Items->Add());
    item->FromJSON(member);
    if (item->ItemType != ciFolder) continue;
    item->SetFolder(std::make_unique<THiDriveItems>(this, item));
    // A folder that names itself would be read for ever.
    if (item->Path != FolderName && Depth < kMaxTreeDepth)
      GetFolderInfoInt(item->Path, item->Folder(), Depth + 1);
  }
  return true;
}

TCloudItem* TWexCustomHiDrive::CreateFolder(TCloudItem* ci, const std::string& FolderName) {
  auto* parent = dynamic_cast<THiDriveItem*>(ci);
  if (parent == nullptr || parent->ItemType != ciFolder) return nullptr;
  TRpcReply reply =
      Call("POST", "dir?pid=" + URLEncode(parent->ID) + "&path=" + URLEncode(FolderName));
  if (reply.Status != 201) return nullptr;
  parent->CheckFolder();
  auto* item = static_cast<THiDriveItem*>(parent->Folder()->Add());
  if (reply.Object) item->FromJSON(reply.Object.get());
  return item;
}

bool TWexCustomHiDrive::Delete(TCloudItem* ci) {
  const auto* item = dynamic_cast<THiDriveItem*>(ci);
  if (item == nullptr) return false;
  const std::string resource = item->ItemType == ciFolder
                                   ? "dir?pid=" + URLEncode(item->ID) + "&recursive=true"
                                   : "file?pid=" + URLEncode(item->ID);
  return Call("DELETE", resource).Status == 204;
}

bool TWexCustomHiDrive::Delete(const std::string& FileName) {
  return Call("DELETE", "file?path=" + URLEncode(LeadingSlash(FileName))).Status == 204;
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
  const int status = HttpsGetFile(FAPIBase + "file?" + Query, AuthHeader(), TargetFile, Size);
  // Only a whole 2xx reply counts; LastError keeps its earlier value otherwise.
  return status >= 200 && status < 300 && LastRequestError() == 0;
}

TCloudItem* TWexCustomHiDrive::Upload(TCloudItem* Folder, const std::string& FileName) {
  THiDriveItem* folder = As<THiDriveItem>(Folder);
  const std::string dir = ExtractFileDir(FileName);
  const std::string name = ExtractFileName(FileName);
  const std::string url = FAPIBase + "file" +
                          (folder != nullptr ? "?dir_id=" + URLEncode(folder->ID) : "?dir=/") +
                          "&name=" + URLEncode(name);
  const std::string response = HttpsPut(url, dir, name, AuthHeader(), "", hcPut);
  auto value = ParseJSONValue(SanitizeUTF8(response));
  const auto* entry = dynamic_cast<const TJSONObject*>(value.get());
  // An error report ("msg") describes no entry.
  if (entry == nullptr || entry->GetValue("msg") != nullptr) return nullptr;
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
  TRpcReply features =
      Call("GET", "features?fields=sharelink_enabled,sharelink_ttl,sharelink_downloads");
  if (!features.Object) return std::string();
  const auto* enabled =
      dynamic_cast<const TJSONBool*>(features.Object->GetValue("sharelink_enabled"));
  if (enabled == nullptr || !enabled->AsBoolean()) return std::string();
  const std::string ttl = GetJSONProp(features.Object.get(), "sharelink_ttl");
  const std::string downloads = GetJSONProp(features.Object.get(), "sharelink_downloads");

  // "type=file" is what the service takes for folders too.
  std::string resource = "sharelink?pid=" + URLEncode(Item->ID) + "&type=file";
  if (!IsUnset(ttl)) resource += "&ttl=" + URLEncode(ttl);
  if (!IsUnset(downloads)) resource += "&maxcount=" + URLEncode(downloads);
  TRpcReply reply = Call("POST", resource);
  if (reply.Status != 201 || !reply.Object) return std::string();
  return GetJSONProp(reply.Object.get(), "uri");
}

bool TWexCustomHiDrive::DeleteShare(const std::string& ShareURL) {
  return Call("DELETE", "sharelink?id=" + URLEncode(ShareLinkId(ShareURL))).Status == 204;
}

bool TWexCustomHiDrive::TestTokens() {
  TRpcReply reply = Call("GET", "user/me");
  return reply.Object && !GetJSONProp(reply.Object.get(), "account").empty();
}

bool TWexCustomHiDrive::RefreshAccess() {
  if (FToken_Refresh.empty()) return false;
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
  return "https://" + AuthHost + "/oauth2/authorize?client_id=" + URLEncode(App()->Key()) +
         "&response_type=code&scope=admin,rw&state=" + FAuthState;
}

void TWexCustomHiDrive::GetAuthToken() {
  AcceptTokens(RequestOAuth2Tokens(*this, {TokenHost, kTokenResource},
                                   {{"code", FToken_Auth},
                                    {"client_id", App()->Key()},
                                    {"client_secret", App()->Secret()},
                                    {"grant_type", "authorization_code"}}));
}

}  // namespace nephora::hidrive
