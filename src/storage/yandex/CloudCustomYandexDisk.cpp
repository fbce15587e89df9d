/*
 * Implements a Yandex Disk storage over the service's REST resource API. Every API call goes
 * through Rpc(), which attaches the current access token and the IsYandexDiskError rule. Listings
 * go through ListResources: one GET per folder, and each "_embedded"."items" object is handed to
 * ReadResource to fill a new item. Creating folders, downloading, uploading and sharing first ask
 * TransferAddress for an "href" and then act on it. Results land in the drive collection or a
 * folder's sub-collection, which FolderOrDrive chooses. AfterConstruction must have run before the
 * folder list or Info are used, because it creates both.
 */
#include "storage/yandex/CloudCustomYandexDisk.h"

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
#include "storage/yandex/CloudCustomYandexDisk_p.h"

namespace nephora::yandex {

namespace {

// At most this many resources are asked for per folder; no further pages are read.
constexpr const char* kLimit = "&limit=10000";

// Each date is set only when its member's text is non-empty, so a resource without "created" or
// "modified" keeps the item's earlier value; ReadResource and Upload's metadata read both use
// this.
void ReadDates(const TJSONObject* O, TCloudItem* Item) {
  const std::string created = GetJSONText(O, "created");
  if (!created.empty()) Item->CreationDate = IsoToDateTime(created);
  const std::string modified = GetJSONText(O, "modified");
  if (!modified.empty()) Item->ModifiedDate = IsoToDateTime(modified);
}

}  // namespace

namespace internal {

/// Fills Item from one resource of an "_embedded"."items" array.
void ReadResource(const TJSONObject* O, TCloudItem* Item) {
  // Any type other than "file", including a missing one, makes the item a folder.
  Item->ItemType = GetJSONText(O, "type") == "file" ? ciFile : ciFolder;
  Item->FileName = GetJSONText(O, "name");
  // Path, ID and public address are stored only on a TYandexDiskItem; an item of another class
  // gets just the type, name, size and dates.
  if (auto* item = dynamic_cast<TYandexDiskItem*>(Item)) {
    item->Path = GetJSONText(O, "path");
    item->ID = GetJSONText(O, "resource_id");
    // Storing the listed "public_url" here means Share() sends a publish request only while this
    // text is empty.
    item->SetShare(GetJSONText(O, "public_url"));
  }
  const std::string size = GetJSONText(O, "size");
  // An absent size leaves Item->Size unchanged instead of setting it to zero.
  if (!size.empty()) Item->Size = static_cast<std::int64_t>(StrToInt64T(size));
  ReadDates(O, Item);
}

}  // namespace internal

namespace {

// Only a JSON number is taken; a missing member or one of another JSON type leaves Field
// unchanged.
void ReadNumber(const TJSONObject* O, std::string_view Name, double& Field) {
  if (const auto* n = dynamic_cast<const TJSONNumber*>(O->GetValue(Name))) Field = n->AsDouble();
}

}  // namespace

// --- records ------------------------------------------------------------------------------

std::string TYandexDiskItem::Share() {
  // The publish request goes out only while no address is stored. An item whose collection isn't a
  // TYandexDiskItems, or whose storage isn't a TWexCustomYandexDisk, keeps the empty text. A
  // non-empty answer is cached, so later calls send nothing; an empty answer leaves FShare empty,
  // so the next call tries again.
  if (FShare.empty())
    if (auto* items = dynamic_cast<TYandexDiskItems*>(Collection()))
      if (auto* disk = dynamic_cast<TWexCustomYandexDisk*>(items->CloudStorage()))
        FShare = disk->GetShare(this);
  return FShare;
}

// The base values are copied first; ID, the stored address and Path follow only when Source is
// also a TYandexDiskItem.
void TYandexDiskItem::Assign(const TPersistent* Source) {
  TCloudItem::Assign(Source);
  if (const auto* src = dynamic_cast<const TYandexDiskItem*>(Source)) {
    ID = src->ID;
    FShare = src->FShare;
    Path = src->Path;
  }
}

void TYandexDiskInfo::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TYandexDiskInfo*>(Source)) {
    Quota = src->Quota;
    QuotaUsed = src->QuotaUsed;
  }
}

// A 2xx reply whose body is an object with an "error" member still counts as an error, and so does
// a 2xx reply that yields no JSON object.
bool IsYandexDiskError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("error") != nullptr;
}

// --- TWexCustomYandexDisk -----------------------------------------------------------------

TWexCustomYandexDisk::~TWexCustomYandexDisk() = default;

// The base setup runs first. DevURL and the callback address are built from OAuthHost's value at
// this moment, so a later change of OAuthHost doesn't reach them.
void TWexCustomYandexDisk::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  FFolder = std::make_unique<TYandexDiskItems>(this, nullptr);
  FInfo = std::make_unique<TYandexDiskInfo>();
  App()->Service = "Yandex Disk";
  App()->DevURL = "https://" + OAuthHost;
  App()->SetCallBackURL("https://" + OAuthHost + "/verification_code");
}

std::uint32_t TWexCustomYandexDisk::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(0, 1));
}

std::string TWexCustomYandexDisk::APIBase() const {
  return "https://" + APIHost + "/v1/disk";
}

std::string TWexCustomYandexDisk::ResourceURL(const std::string& Path) const {
  // Callers append further query parts with "&", such as kLimit or "&fields=...".
  return APIBase() + "/resources?path=" + URLEncode(Path);
}

TYandexDiskItems* TWexCustomYandexDisk::YandexDisk() const noexcept {
  return static_cast<TYandexDiskItems*>(Drive());
}

TCloudItems* TWexCustomYandexDisk::FolderOrDrive(TCloudItem* Folder) {
  if (Folder == nullptr) return YandexDisk();
  Folder->CheckFolder();
  return Folder->Folder();
}

std::unique_ptr<TCloudItems> TWexCustomYandexDisk::CreateCloudItems() {
  return std::make_unique<TYandexDiskItems>(this, nullptr);
}

TRpcClient TWexCustomYandexDisk::Rpc() {
  // A new client is made for each call from the current FToken_Access, so a token replaced by
  // RefreshAccess applies to the next request.
  TRpcClient client(*this, IsYandexDiskError);
  client.Authorization("OAuth " + FToken_Access);
  return client;
}

std::string TWexCustomYandexDisk::TransferAddress(const std::string& Verb, const std::string& Url) {
  TRpcRequest request;
  request.Verb = Verb;
  request.Url = Url;
  // Only PUT requests (folder creation, publishing) carry the JSON Content-Type; the GET requests
  // for transfer addresses send none.
  if (Verb == "PUT") AddHeader(request.Headers, "Content-Type", "application/json");
  const std::unique_ptr<TJSONObject> reply = Rpc().Call(std::move(request));
  // A failed call yields no object, which becomes empty text; every caller treats empty text as
  // failure.
  return reply ? GetJSONText(reply.get(), "href") : std::string();
}

void TWexCustomYandexDisk::GetDriveInfo() {
  // The root path is stored before the load, so FolderID() reports it even when LoadTree raises.
  FFolderID = "disk:/";
  LoadTree(FFolderID, *YandexDisk(), lfRefill);
}

void TWexCustomYandexDisk::GetYandexDiskFolder(const std::string& FolderPath,
                                               TYandexDiskItems* Items) {
  // A null Items makes the call do nothing.
  if (Items != nullptr) LoadTree(FolderPath, *Items, lfAppend);
}

void TWexCustomYandexDisk::LoadTree(const std::string& FolderPath, TYandexDiskItems& Items,
                                    TListingFill Fill) {
  // NamedFolderLister reads each folder's Path to list it, so sub-folders are reached through the
  // Path that ReadResource stored on each listed item.
  WalkFolderTree(
      Items, Fill,
      NamedFolderLister(
          FolderPath, &TYandexDiskItem::Path, [&](const std::string& Path, TCloudItems& Into) {
            // Each folder costs one request capped by kLimit; a folder holding more resources than
            // the limit is listed only partly.
            ListResources(ResourceURL(Path) + kLimit,
                          [&](const TJSONObject* O) { internal::ReadResource(O, Into.Add()); });
          }));
}

void TWexCustomYandexDisk::ListResources(const std::string& Url,
                                         const std::function<void(const TJSONObject*)>& Take) {
  // One request lists the folder, up to the limit its address asks.
  const TRpcReply reply = SendListingItem(Rpc(), TRpcRequest("GET", Url));
  // A folder's resource holds its listing in "_embedded"; a file's has none.
  const TJSONArray* items =
      GetJSONArrayMember(GetJSONObjectMember(reply.Object(), "_embedded"), "items");
  // A reply without "_embedded"."items", such as a file's resource, raises instead of giving an
  // empty listing.
  if (items == nullptr) RaiseNotAListing(reply);
  for (const TJSONObject* O : ListingObjects(*this, items, "Yandex.Disk listing \"items\""))
    Take(O);
}

TCloudItems* TWexCustomYandexDisk::GetFolderListInt(TCloudItem* Folder, bool Hierarchical,
                                                    bool /*IsRootFolder*/) {
  TYandexDiskItem* folder = As<TYandexDiskItem>(Folder);
  // An item with an empty Path can't be addressed, so it raises rather than silently listing the
  // root.
  if (folder != nullptr && folder->Path.empty()) throw Exception("Missing Folder Path");
  // Taken before anything is refilled: the folder may be an item of the folder list.
  const std::string url =
      (folder != nullptr ? ResourceURL(folder->Path) : APIBase() + "/resources?path=disk:/") +
      kLimit;
  // The callback reports whether any resource arrived, which is how an empty folder gives nullptr.
  return ListFolder(folder, Hierarchical, *FFolder, [&](TFolderListTarget& Into) {
    bool added = false;
    ListResources(url, [&](const TJSONObject* O) {
      internal::ReadResource(O, Into.Add());
      added = true;
    });
    return added;
  });
}

TCloudItem* TWexCustomYandexDisk::CreateFolder(TCloudItem* ci, const std::string& FolderName) {
  auto* parent = dynamic_cast<TYandexDiskItem*>(ci);
  // A non-null ci must be a Yandex folder; a null ci means the root.
  if (ci != nullptr && (parent == nullptr || parent->ItemType != ciFolder)) return nullptr;
  // For example, parent Path "disk:/Docs" and FolderName "New" give "disk:/Docs/New"; without a
  // parent the result is "disk:/New".
  const std::string path = (parent != nullptr ? parent->Path : "disk:") + "/" + FolderName;
  // The local item is added only after the service answered an "href"; without one nothing changes
  // locally.
  if (TransferAddress("PUT", ResourceURL(path)).empty()) return nullptr;
  TCloudItems* target = FolderOrDrive(parent);
  TCloudItem* item = target->Add();
  // The new folder gets its own empty sub-collection of the same class, so it can be listed into
  // later.
  item->SetFolder(target->CreateSameClass(this, item));
  item->ItemType = ciFolder;
  item->FileName = FolderName;
  if (auto* created = dynamic_cast<TYandexDiskItem*>(item)) created->Path = path;
  return item;
}

bool TWexCustomYandexDisk::Delete(TCloudItem* ci) {
  const auto* item = dynamic_cast<const TYandexDiskItem*>(ci);
  if (item == nullptr) return false;
  // Status 202 means the service accepted the deletion and finishes it later; any other status,
  // 200 included, counts as failure.
  const int status = Rpc().Send("DELETE", ResourceURL(item->Path)).Status;
  return status == 204 || status == 202;
}

bool TWexCustomYandexDisk::Download(TCloudItem* ci, const std::string& TargetFile) {
  const auto* item = dynamic_cast<const TYandexDiskItem*>(ci);
  if (item == nullptr) return false;
  const std::string href =
      TransferAddress("GET", APIBase() + "/resources/download?path=" + URLEncode(item->Path) +
                                 "&fields=name,_embedded.items.path");
  // Without a transfer address no request for the file is made and TargetFile is not touched.
  if (href.empty()) return false;
  // The transfer address carries its own authorization: no token goes with it.
  return DownloadSucceeded(HttpsGetFile(href, TCoreCloudHeaders(), TargetFile, item->Size));
}

TCloudItem* TWexCustomYandexDisk::Upload(TCloudItem* Folder, const std::string& FileName) {
  auto* folder = As<TYandexDiskItem>(Folder);
  // A target that isn't a folder is dropped, so the file goes to the root rather than the call
  // failing.
  if (folder != nullptr && folder->ItemType != ciFolder) folder = nullptr;
  const std::string name = ExtractFileName(FileName);
  // Only the local file's name is kept: "/tmp/a.txt" uploaded into a folder at "disk:/Docs"
  // becomes "disk:/Docs/a.txt".
  const std::string path = (folder != nullptr ? folder->Path : "disk:") + "/" + name;
  const std::string href =
      TransferAddress("GET", APIBase() + "/resources/upload?path=" + URLEncode(path) +
                                 "&overwrite=true&fields=name,_embedded.items.path");
  if (href.empty()) return nullptr;

  // The transfer address carries its own authorization: no token goes with it.
  TRpcUpload upload;
  upload.Url = href;
  upload.Command = hcPutNoHeader;
  upload.FileName = FileName;
  const TRpcReply reply = UploadRpc(*this, upload);
  // A non-empty body is never a success. An object "error" raises with its "message", any other
  // "error" raises with its own text, and a body without "error" returns nullptr.
  if (!reply.Text.empty()) {
    // A reply body reports an error.
    const TJSONValue* error =
        reply.Object() != nullptr ? reply.Object()->GetValue("error") : nullptr;
    if (const auto* object = dynamic_cast<const TJSONObject*>(error))
      throw Exception("Error uploading file: " +
                      ErrorTextOf(*this, GetJSONText(object, "message")));
    if (error != nullptr)
      throw Exception("Error uploading file: " +
                      ErrorTextOf(*this, GetJSONText(reply.Object(), "error")));
    return nullptr;
  }
  // An empty reply is success only when the transfer went through with a 2xx status.
  if (!reply.Success() || LastRequestError() != 0) return nullptr;

  // The new resource is read back so the item carries the service's name, size, dates and path
  // instead of local values.
  const std::unique_ptr<TJSONObject> meta = Rpc().Call("GET", ResourceURL(path));
  if (!meta) return nullptr;
  TCloudItems* target = FolderOrDrive(folder);
  TCloudItem* item = nullptr;
  // An item already listed under the same exact name is reused, so uploading one file twice
  // doesn't add a duplicate entry.
  for (TCloudItem* listed : *target)
    if (listed->FileName == name) {
      item = listed;
      break;
    }
  if (item == nullptr) item = target->Add();
  item->FileName = GetJSONText(meta.get(), "name");
  item->ItemType = ciFile;
  item->Size = static_cast<std::int64_t>(StrToInt64T(GetJSONText(meta.get(), "size")));
  ReadDates(meta.get(), item);
  if (auto* file = dynamic_cast<TYandexDiskItem*>(item))
    file->Path = GetJSONText(meta.get(), "path");
  return item;
}

std::string TWexCustomYandexDisk::GetShare(TCloudItem* ci) {
  const auto* item = dynamic_cast<const TYandexDiskItem*>(ci);
  if (item == nullptr) return std::string();
  // The publish reply's "href" points at the resource's metadata, which is then read for
  // "public_url".
  const std::string href =
      TransferAddress("PUT", APIBase() + "/resources/publish?path=" + URLEncode(item->Path));
  // The token goes with the metadata request, so only an address on the API itself is read.
  if (href.rfind(APIBase() + "/", 0) != 0) return std::string();
  const std::unique_ptr<TJSONObject> meta =
      Rpc().Header("Content-Type", "application/json").Call("GET", href);
  return meta ? GetJSONText(meta.get(), "public_url") : std::string();
}

void TWexCustomYandexDisk::GetAccountInfo() {
  const std::unique_ptr<TJSONObject> disk = Rpc().Call("GET", APIBase());
  // A failed call leaves both quota values unchanged.
  if (!disk) return;
  ReadNumber(disk.get(), "total_space", FInfo->Quota);
  ReadNumber(disk.get(), "used_space", FInfo->QuotaUsed);
}

bool TWexCustomYandexDisk::TestTokens() {
  const std::unique_ptr<TJSONObject> disk = Rpc().Call("GET", APIBase());
  // The tokens count as good only when the disk record carries "total_space", so a 2xx reply
  // without it still fails.
  return disk && !GetJSONText(disk.get(), "total_space").empty();
}

bool TWexCustomYandexDisk::RefreshAccess() {
  // Without a refresh token no request is sent.
  if (FToken_Refresh.empty()) return false;
  const TOAuth2Tokens reply = RequestOAuth2Tokens(*this, {OAuthHost, "/token"},
                                                  {{"client_id", App()->Key()},
                                                   {"client_secret", App()->Secret()},
                                                   {"grant_type", "refresh_token"},
                                                   {"refresh_token", FToken_Refresh}});
  if (!reply.Granted()) return false;
  // Only FToken_Access is replaced; FToken_Refresh keeps its value.
  FToken_Access = reply.Access;
  return true;
}

}  // namespace nephora::yandex
