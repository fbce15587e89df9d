/*
 * Implements the Box storage over its JSON API: parsing helpers, the item record and the storage
 * component. Every request goes through Rpc(), which attaches the bearer access token and judges
 * replies by IsBoxError. GetDriveInfo, GetFolderInfo and GetFolderListInt read folders through
 * ReadFolder, which pages a listing and hands each entry object to TBoxNetItem::LoadFileInfo in
 * the target collection. Upload runs GetPath, UploadInt and Update in turn: a placeholder upload
 * creates or finds the file, then the real content is sent as its new version, and RemovePath runs
 * whether this succeeds or raises.
 */
#include "storage/box/CloudCustomBoxNet.h"

#include <vector>

#include "core/base/CloudJSON.h"
#include "core/base/CloudUpload.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"

namespace nephora::box {

namespace {

constexpr const char* kBoxDevURL = "https://developer.box.com";
// The name and path ends of the placeholder upload and of its new version.
constexpr const char* kBoxUploadPath = "/api/2.0/files/";

// Null O, a missing member or a member of another JSON kind all give nullptr, so lookups can be
// chained, as with context_info then conflicts.
const TJSONObject* BoxObjectOf(const TJSONObject* O, std::string_view Name) {
  return O != nullptr ? dynamic_cast<const TJSONObject*>(O->GetValue(Name)) : nullptr;
}

const TJSONArray* BoxArrayOf(const TJSONObject* O, std::string_view Name) {
  return O != nullptr ? dynamic_cast<const TJSONArray*>(O->GetValue(Name)) : nullptr;
}

// Every delimiter splits and empty pieces are kept: "a-b" gives ["a","b"], "a-" gives ["a",""],
// and empty text gives one empty piece, so the size is the delimiter count plus one.
std::vector<std::string> SplitBoxText(std::string_view Text, char Delimiter) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = Text.find(Delimiter, start);
    pieces.emplace_back(Text.substr(start, at == std::string_view::npos ? Text.npos : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

// The count O holds in Name; -1 when Name is missing or holds no number.
// The member Name of O when it is a JSON number written as a whole number of at least 0;
// -1 otherwise (missing, text, a fraction, below zero).
std::int64_t BoxCount(const TJSONObject* O, std::string_view Name) {
  const auto* count = O != nullptr ? dynamic_cast<const TJSONNumber*>(O->GetValue(Name)) : nullptr;
  std::int64_t value = -1;
  if (count == nullptr || !TryStrToInt64(count->Value(), value) || value < 0) return -1;
  return value;
}

// Calls Take for each object element of the array Name of O.
template <class F>
void EachBoxEntry(const TJSONObject* O, std::string_view Name, F Take) {
  // A missing or non-array member calls Take never, and elements that are not objects are passed
  // over.
  if (const TJSONArray* entries = BoxArrayOf(O, Name))
    for (int i = 0; i < entries->Count(); ++i)
      if (const auto* entry = dynamic_cast<const TJSONObject*>(entries->Items(i))) Take(entry);
}

}  // namespace

// Splits at 'T' into date and time; the date gives whole days, and the time, split at its zone
// sign, adds the day fraction and then undoes the offset to reach UTC.
TDateTime BoxNetDate(const std::string& ADate) {
  const std::vector<std::string> parts = SplitBoxText(ADate, 'T');
  if (parts.size() < 2) return 0;
  TDateTime result = 0;
  const std::vector<std::string> date = SplitBoxText(parts[0], '-');
  // Fewer than three date pieces leave the day at 0, but the time is still added.
  if (date.size() > 2) result = EncodeDate(StrToInt(date[0]), StrToInt(date[1]), StrToInt(date[2]));
  // A '-' anywhere in the time part selects a negative offset; otherwise '+' is used, and a time
  // with no sign splits into one piece and adds nothing.
  const char sign = parts[1].find('-') != std::string::npos ? '-' : '+';
  const std::vector<std::string> time = SplitBoxText(parts[1], sign);
  if (time.size() > 1) {
    const std::vector<std::string> clock = SplitBoxText(time[0], ':');
    const std::vector<std::string> offset = SplitBoxText(time[1], ':');
    if (clock.size() > 2 && offset.size() > 1) {
      // For "10:30:00+02:00" the clock adds (36000+1800)/86400 = 0.4375 of a day; the offset is
      // 120/1440 ≈ 0.0833, subtracted for '+' to give 08:30 UTC and added for '-'.
      result +=
          (StrToInt(clock[0]) * 3600.0 + StrToInt(clock[1]) * 60.0 + StrToInt(clock[2])) / 86400.0;
      const double shift = (StrToInt(offset[0]) * 60.0 + StrToInt(offset[1])) / 1440.0;
      result += sign == '+' ? -shift : shift;
    }
  }
  return result;
}

bool IsBoxError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object() || GetJSONText(Reply.Object(), "type") == "error";
}

// --- records ------------------------------------------------------------------------------

TWexCustomBoxNetDrive* TBoxNetItem::Storage() const {
  // Null when the item has no storage or one of another class; LoadFileInfo and GetShare then send
  // nothing.
  return dynamic_cast<TWexCustomBoxNetDrive*>(CloudStorage());
}

bool TBoxNetItem::LoadFileInfo(const TJSONObject* Jo) {
  TWexCustomBoxNetDrive* storage = Storage();
  if (storage == nullptr) return false;
  std::unique_ptr<TJSONObject> fetched;
  // Without Jo the item's own object is fetched by ID, from the folders or files endpoint by the
  // current ItemType; a failed call returns false with the item unchanged.
  if (Jo == nullptr) {
    fetched = storage->Rpc().Call(
        "GET", storage->APIBase() + (ItemType == ciFolder ? "folders/" : "files/") + URLEncode(ID));
    if (!fetched) return false;
    Jo = fetched.get();
  }
  // Every field below is overwritten, ItemType included, so the reply decides the item's kind; the
  // two dates are replaced only when the reply carries them.
  ID = GetJSONText(Jo, "id");
  FileName = GetJSONText(Jo, "name");
  Description = GetJSONText(Jo, "description");
  FETag = GetJSONText(Jo, "etag");
  FSHA1 = GetJSONText(Jo, "sha1");
  Size = static_cast<std::int64_t>(StrToInt64T(GetJSONText(Jo, "size")));
  ItemType = GetJSONText(Jo, "type") == "folder" ? ciFolder : ciFile;
  const std::string created = GetJSONText(Jo, "created_at");
  if (!created.empty()) CreationDate = BoxNetDate(created);
  const std::string modified = GetJSONText(Jo, "modified_at");
  if (!modified.empty()) ModifiedDate = BoxNetDate(modified);
  // Without a shared_link member the cached links from before are kept.
  if (const TJSONObject* link = BoxObjectOf(Jo, "shared_link")) {
    FShare = GetJSONText(link, "download_url");
    FShareView = GetJSONText(link, "url");
  }
  return true;
}

std::string TBoxNetItem::GetShare() {
  TWexCustomBoxNetDrive* storage = Storage();
  if (storage == nullptr) return std::string();
  // The PUT sets the item's shared link to open access; the reply's shared_link gives both
  // addresses, which are cached for ShareView and Assign.
  const std::unique_ptr<TJSONObject> reply = storage->Rpc().Call(
      "PUT", storage->APIBase() + (ItemType == ciFolder ? "folders/" : "files/") + URLEncode(ID),
      TJSONBody().Add("shared_link", TJSONBody().Add("access", "open")).Text());
  const TJSONObject* link = BoxObjectOf(reply.get(), "shared_link");
  // A failed call or a reply without shared_link answers empty and keeps the old cached links.
  if (link == nullptr) return std::string();
  FShare = GetJSONText(link, "download_url");
  FShareView = GetJSONText(link, "url");
  return FShare;
}

void TBoxNetItem::Assign(const TPersistent* Source) {
  // The base copies the common fields; the Box fields follow only when Source is a TBoxNetItem.
  TCloudItem::Assign(Source);
  if (const auto* src = dynamic_cast<const TBoxNetItem*>(Source)) {
    ID = src->ID;
    Description = src->Description;
    FETag = src->FETag;
    FSHA1 = src->FSHA1;
    FShare = src->FShare;
    FShareView = src->FShareView;
  }
}

// --- TWexCustomBoxNetDrive ----------------------------------------------------------------

TWexCustomBoxNetDrive::~TWexCustomBoxNetDrive() = default;

// FFolder and FSearchResults exist only once this has run; GetFolderListInt, SearchList and
// ReadFolder's callers dereference them.
void TWexCustomBoxNetDrive::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  FFolder = std::make_unique<TBoxNetItems>(this, nullptr);
  FSearchResults = std::make_unique<TBoxNetItems>(this, nullptr);
  // FAPIBase holds the address built from APIHost's value at this moment; the operations below
  // call APIBase() afresh each time.
  FAPIBase = APIBase();
  App()->Service = "Box";
  App()->DevURL = kBoxDevURL;
  App()->SetCallBackURL("http://127.0.0.1:8888");
  // The listener port equals the port in the callback address set just above, and the two must
  // stay equal.
  App()->CallBackPort = 8888;
}

std::uint32_t TWexCustomBoxNetDrive::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(1, 1));
}

std::string TWexCustomBoxNetDrive::APIBase() const {
  return "https://" + APIHost + "/2.0/";
}

TBoxNetItems* TWexCustomBoxNetDrive::BoxNetDrive() const noexcept {
  // The cast relies on the drive collection coming from CreateCloudItems, which makes
  // TBoxNetItems.
  return static_cast<TBoxNetItems*>(Drive());
}

std::unique_ptr<TCloudItems> TWexCustomBoxNetDrive::CreateCloudItems() {
  return std::make_unique<TBoxNetItems>(this, nullptr);
}

std::string TWexCustomBoxNetDrive::GetPath() {
  throw Exception("Abstract Error");
}

void TWexCustomBoxNetDrive::RemovePath(const std::string& /*Path*/) {}

TRpcClient TWexCustomBoxNetDrive::Rpc() {
  // A fresh client per call carries the access token of that moment, so a token taken by
  // RefreshAccess applies from the next request on.
  TRpcClient client(*this, IsBoxError);
  client.Bearer(FToken_Access);
  return client;
}

// Resolves a name path against the cached BoxNetDrive tree, level by level: "/Docs/x" becomes
// "Docs/x/", Docs is found at the top, x in Docs's sub-collection, and x's ID is answered. With no
// Docs at all the text comes back unchanged, so a plain ID passes through.
std::string TWexCustomBoxNetDrive::ResolveID(const std::string& Text) const {
  // The appended slash gives the last name a delimiter, so rest empties exactly when the last name
  // is taken; rest is never empty here, so rest[0] is in range.
  std::string rest = Text + "/";
  if (rest[0] == '/') rest.erase(0, 1);
  // The last item of that name in Items, nullptr for none.
  auto find = [](const TCloudItems* Items, const std::string& Name) {
    const TBoxNetItem* match = nullptr;
    for (const TCloudItem* item : *Items)
      if (item->FileName == Name) match = dynamic_cast<const TBoxNetItem*>(item);
    return match;
  };
  auto next = [&rest] {
    const std::size_t slash = rest.find('/');
    std::string name = rest.substr(0, slash);
    rest.erase(0, slash + 1);
    return name;
  };
  const TBoxNetItem* first = find(BoxNetDrive(), next());
  const TBoxNetItem* resolved = rest.empty() ? first : nullptr;
  // A first name with more names after it resolves nothing by itself; each further match
  // does, and the first name without a match ends the walk.
  const TBoxNetItem* folder = first;
  while (!rest.empty() && folder != nullptr && folder->Folder() != nullptr) {
    const TBoxNetItem* match = find(folder->Folder(), next());
    if (match == nullptr) break;
    resolved = match;
    folder = match;
  }
  return resolved != nullptr ? resolved->ID : Text;
}

void TWexCustomBoxNetDrive::ReadFolder(const std::string& ID,
                                       const std::function<void(const TJSONObject*)>& Take) {
  const std::string folder = APIBase() + "folders/" + URLEncode(ID);
  // read counts the entries taken so far; it is the offset asked for next and the offset each
  // later page must report.
  std::int64_t read = 0;
  bool first = true;
  PageThrough(
      Rpc(), TPageTrail(folder),
      [&](const std::string& next) { return TRpcRequest("GET", next.empty() ? folder : next); },
      [&](const TRpcReply& Reply) {
        // The folder itself carries the first page in "item_collection"; the items
        // listing answers the later pages at its top level.
        const TJSONObject* page =
            first ? BoxObjectOf(Reply.Object(), "item_collection") : Reply.Object();
        const bool byOffset = !first;
        first = false;
        // A page is the listing's when it holds its entries and the count of the whole
        // listing, and starts where the listing asked (not at a page read before): a page
        // asked for by its offset must name that offset, the folder's own page (which starts
        // the listing) may leave it out.
        const TJSONArray* entries = BoxArrayOf(page, "entries");
        const std::int64_t total = BoxCount(page, "total_count");
        const bool namesOffset = GetJSONMember(page, "offset") != nullptr;
        if (entries == nullptr || total < 0 ||
            ((byOffset || namesOffset) && BoxCount(page, "offset") != read))
          RaiseNotAListing(Reply);
        const std::vector<const TJSONObject*> objects =
            ListingObjects(*this, entries, "Box listing \"entries\"");
        for (const TJSONObject* O : objects) Take(O);
        const auto taken = static_cast<std::int64_t>(objects.size());
        read += taken;
        // With total_count 250 and a first page of 100 entries, read becomes 100 and the next
        // request is items?offset=100&limit=100; that page must report offset 100, and the walk
        // ends once read reaches 250.
        if (read >= total) return std::string();
        // An empty page short of the count it gave is not the listing it promised: the next
        // page would start where this one did.
        if (taken == 0) RaiseNotAListing(Reply);
        std::int64_t limit = StrToInt64T(GetJSONText(page, "limit"));
        // A missing or non-positive limit falls back to the size of this page.
        if (limit <= 0) limit = taken;
        return folder + "/items?offset=" + std::to_string(read) + "&limit=" + std::to_string(limit);
      });
}

void TWexCustomBoxNetDrive::GetDriveInfo() {
  // An empty name makes GetFolderInfo read the root, whose ID is "0".
  GetFolderInfo("", BoxNetDrive());
}

void TWexCustomBoxNetDrive::GetFolderInfo(const std::string& FolderName, TBoxNetItems* Items) {
  if (Items == nullptr) return;
  // Any other text goes through ResolveID, so a name path or a raw ID both work.
  const std::string id = FolderName.empty() ? std::string("0") : ResolveID(FolderName);
  WalkFolderTree(
      *Items, lfRefill,
      NamedFolderLister(id, &TBoxNetItem::ID, [&](const std::string& ID, TCloudItems& Into) {
        ReadFolder(ID, [&](const TJSONObject* O) {
          // Each entry of the folder becomes a new item of the collection the lister hands in.
          static_cast<TBoxNetItem*>(Into.Add())->LoadFileInfo(O);
        });
      }));
}

TCloudItems* TWexCustomBoxNetDrive::GetFolderListInt(TCloudItem* Folder, bool Hierarchical,
                                                     bool /*IsRootFolder*/) {
  TBoxNetItem* folder = As<TBoxNetItem>(Folder);
  if (folder != nullptr && folder->ID.empty()) throw Exception("Missing Folder ID");
  // Taken before anything is refilled: the folder may be an item of the folder list.
  const std::string id = folder != nullptr ? ResolveID(folder->ID) : std::string("0");
  // The lambda reports whether any entry came, which decides between the collection and nullptr.
  return ListFolder(folder, Hierarchical, *FFolder, [&](TFolderListTarget& Into) {
    bool added = false;
    ReadFolder(id, [&](const TJSONObject* O) {
      static_cast<TBoxNetItem*>(Into.Add())->LoadFileInfo(O);
      added = true;
    });
    return added;
  });
}

TCloudItem* TWexCustomBoxNetDrive::CreateFolder(TCloudItem* ci, const std::string& FolderName) {
  TBoxNetItem* parent = As<TBoxNetItem>(ci);
  // A file item cannot hold a folder, so no request is sent.
  if (parent != nullptr && parent->ItemType != ciFolder) return nullptr;
  const std::unique_ptr<TJSONObject> reply = Rpc().Call(
      "POST", APIBase() + "folders",
      TJSONBody()
          .Add("name", FolderName)
          .Add("parent", TJSONBody().Add("id", parent != nullptr ? parent->ID : std::string("0")))
          .Text());
  // An absent or empty reply gives nullptr and nothing is added locally.
  if (!reply || reply->Count() == 0) return nullptr;
  TCloudItems* target;
  // The new item goes into the parent's sub-collection, or the drive's top level without a parent.
  if (parent != nullptr) {
    parent->CheckFolder();
    target = parent->Folder();
  } else {
    target = BoxNetDrive();
  }
  auto* item = static_cast<TBoxNetItem*>(target->Add());
  item->LoadFileInfo(reply.get());
  // The new folder gets its own empty sub-collection of the same class, so later listings and
  // CreateFolder calls can add to it.
  item->SetFolder(target->CreateSameClass(this, item));
  return item;
}

bool TWexCustomBoxNetDrive::Delete(TCloudItem* ci) {
  const auto* item = dynamic_cast<const TBoxNetItem*>(ci);
  if (item == nullptr) return false;
  TRpcRequest request;
  request.Verb = "DELETE";
  // Folders are deleted with their contents; files send their ETag as If-Match, so the service
  // refuses the delete if the file changed since it was read.
  if (item->ItemType == ciFolder) {
    request.Url = APIBase() + "folders/" + URLEncode(item->ID) + "?recursive=true";
  } else {
    request.Url = APIBase() + "files/" + URLEncode(item->ID);
    AddHeader(request.Headers, "If-Match", item->ETag());
  }
  // Only 204 counts; any other status, another 2xx included, gives false.
  return Rpc().Send(std::move(request)).Status == 204;
}

bool TWexCustomBoxNetDrive::Download(TCloudItem* ci, const std::string& TargetFile) {
  const auto* item = dynamic_cast<const TBoxNetItem*>(ci);
  if (item == nullptr) return false;
  // Prepare gives the request the client's headers, the bearer token included, and HttpsGetFile
  // then sends it itself with the item's size.
  const TRpcRequest request = Rpc().Prepare(
      TRpcRequest{"GET", SignURL(APIBase() + "files/" + URLEncode(item->ID) + "/content")});
  return DownloadSucceeded(HttpsGetFile(request.Url, request.Headers, TargetFile, item->Size));
}

namespace {

// Anything that is not a Box folder item, null included, places the upload at the root, ID "0".
std::string BoxParentID(const TCloudItem* Folder) {
  const auto* folder = dynamic_cast<const TBoxNetItem*>(Folder);
  return folder != nullptr && folder->ItemType == ciFolder ? folder->ID : std::string("0");
}

}  // namespace

TCloudItem* TWexCustomBoxNetDrive::Upload(TCloudItem* Folder, const std::string& FileName) {
  As<TBoxNetItem>(Folder);  // an item of another storage is refused before anything is made
  // The placeholder is made before the try, so a failure to make it raises with nothing to remove.
  const std::string path = GetPath();
  try {
    TCloudItem* result = UploadInt(Folder, FileName, path);
    RemovePath(path);
    return result;
  } catch (...) {
    // RemovePath also runs when UploadInt raises, and the exception goes on unchanged.
    RemovePath(path);
    throw;
  }
}

TRpcReply TWexCustomBoxNetDrive::UploadFile(const std::string& Resource, const std::string& Path,
                                            const std::string& FileName, const TCloudItem* Folder) {
  // The "attributes" part with the name and parent as JSON, then the file's part.
  const std::string name = ExtractFileName(FileName);
  TRpcUpload upload;
  // Resource is "content" for a new file or the file ID followed by "/content" for a new version.
  upload.Url = "https://" + UploadHost + kBoxUploadPath + Resource;
  upload.Command = hcPostMultiPart;
  upload.FileName = Path;
  upload.Form
      .Field("attributes", TJSONBody()
                               .Add("name", name)
                               .Add("parent", TJSONBody().Add("id", BoxParentID(Folder)))
                               .Text())
      .FileHeader(FormDataPartHeader("file", name, "application/octet-stream"));
  return Rpc().Upload(std::move(upload));
}

TCloudItem* TWexCustomBoxNetDrive::UploadInt(TCloudItem* Folder, const std::string& FileName,
                                             const std::string& Path) {
  // The first upload sends the placeholder at Path, which makes the file under that name or fails
  // with 409 when the name exists.
  const TRpcReply reply = UploadFile("content", Path, FileName, Folder);
  std::string fileID;
  TCloudItem* made = nullptr;
  if (!IsBoxError(reply) && BoxArrayOf(reply.Object(), "entries") != nullptr) {
    // The new items join the folder's sub-collection when it has one, otherwise the drive's top
    // level.
    TCloudItems* target =
        Folder != nullptr && Folder->Folder() != nullptr ? Folder->Folder() : BoxNetDrive();
    // With several entries the last one becomes made and gives fileID.
    EachBoxEntry(reply.Object(), "entries", [&](const TJSONObject* O) {
      auto* item = static_cast<TBoxNetItem*>(target->Add());
      item->LoadFileInfo(O);
      made = item;
      fileID = item->ID;
    });
  } else if (GetJSONText(reply.Object(), "type") == "error" &&
             GetJSONText(reply.Object(), "status") == "409") {
    // The folder already holds the name: the content becomes a new version of that file.
    fileID =
        GetJSONText(BoxObjectOf(BoxObjectOf(reply.Object(), "context_info"), "conflicts"), "id");
  }
  // Any other error, or a reply without an ID, ends the upload with nullptr.
  if (fileID.empty()) return nullptr;
  // Both paths meet here: after a new file, made is its item; after a conflict it is null and
  // Update finds or adds one.
  return Update(Folder, made, FileName, fileID);
}

TCloudItem* TWexCustomBoxNetDrive::Update(TCloudItem* Folder, TCloudItem* Item,
                                          const std::string& FileName, const std::string& FileID) {
  // Here the local file FileName itself is sent, as a new version of FileID.
  const TRpcReply reply = UploadFile(URLEncode(FileID) + "/content", FileName, FileName, Folder);
  if (IsBoxError(reply)) return nullptr;
  TBoxNetItem* result = nullptr;
  EachBoxEntry(reply.Object(), "entries", [&](const TJSONObject* O) {
    TBoxNetItem* target = dynamic_cast<TBoxNetItem*>(Item);
    // Without Item, the listed item with that ID is reused (the last if several), else a new one
    // is added, so a conflict upload does not duplicate a cached item.
    if (target == nullptr) {
      TCloudItems* items =
          Folder != nullptr && Folder->Folder() != nullptr ? Folder->Folder() : BoxNetDrive();
      for (TCloudItem* listed : *items)
        if (auto* box = dynamic_cast<TBoxNetItem*>(listed); box != nullptr && box->ID == FileID)
          target = box;
      if (target == nullptr) target = static_cast<TBoxNetItem*>(items->Add());
    }
    target->LoadFileInfo(O);
    result = target;
  });
  // Null when the reply held no object entries.
  return result;
}

TCloudItems* TWexCustomBoxNetDrive::SearchList(const std::string& Query, bool /*ExactMatch*/,
                                               TCloudItem* /*Folder*/) {
  // The service's first page of matches only.
  const TRpcReply reply =
      SendListingItem(Rpc(), TRpcRequest("GET", APIBase() + "search?query=" + URLEncode(Query)));
  FillWhole(*this, *FSearchResults, [&] {
    for (const TJSONObject* O :
         ListingObjects(*this, ListingItems(reply, "entries"), "Box search \"entries\""))
      static_cast<TBoxNetItem*>(FSearchResults->Add())->LoadFileInfo(O);
  });
  return FSearchResults.get();
}

std::string TWexCustomBoxNetDrive::GetShare(TBoxNetItem* Item) {
  return Item != nullptr ? Item->GetShare() : std::string();
}

bool TWexCustomBoxNetDrive::TestTokens() {
  // No request is sent without an access token.
  if (FToken_Access.empty()) return false;
  // Only that a JSON object came counts; its content is not checked.
  return Rpc().Send("GET", SignURL(APIBase() + "users/me")).Object() != nullptr;
}

bool TWexCustomBoxNetDrive::RefreshAccess() {
  if (FToken_Refresh.empty()) return false;
  // The refresh goes to WebHost, not to APIHost where the sign-in exchanges its code.
  const TOAuth2Tokens reply = RequestOAuth2Tokens(*this, {WebHost, "/api/oauth2/token"},
                                                  {{"grant_type", "refresh_token"},
                                                   {"refresh_token", FToken_Refresh},
                                                   {"client_id", App()->Key()},
                                                   {"client_secret", App()->Secret()}});
  if (!reply.Granted()) return false;
  FToken_Access = reply.Access;
  // The old refresh token stays when the reply brings none.
  if (!reply.Refresh.empty()) FToken_Refresh = reply.Refresh;
  return true;
}

}  // namespace nephora::box
