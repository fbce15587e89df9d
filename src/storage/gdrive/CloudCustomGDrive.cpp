/*
 * Talks to the Google Drive v2 files service and keeps what it lists as a tree of TGDriveItem.
 * Every request goes through Rpc(), which carries the current access token and counts as an error
 * a failed call, a reply without a JSON object, or one with an "error" member. A listing follows
 * "nextLink" page by page into a flat list; RestructureInfo then copies that list into GDrive,
 * hanging each item under the copy whose ID matches its ParentID, found by the pre-order walk of
 * GetNext. Uploads first create the file resource from JSON metadata and then send the content to
 * it, either in one multipart PUT or through a resumable session.
 */
#include "storage/gdrive/CloudCustomGDrive.h"

#include <vector>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/base/CloudUpload.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::gdrive {

namespace {

// FromJSON reads a resource with this MIME type as a folder, and CreateFolder sends it as the type
// of new folders.
constexpr const char* kFolderMimeType = "application/vnd.google-apps.folder";
// The first page of every listing carries these parameters; a query, when given, follows them as
// "&q=".
constexpr const char* kListParams = "?corpus=DEFAULT&maxResults=1000&projection=BASIC";
constexpr const char* kNoDriveInfo =
    "No drive info returned. Verify that the Drive API is turned on in the Google services "
    "panel";

// Both helpers give nullptr for a null object, a missing member, or a member of another JSON kind,
// so callers can chain them without checks.
const TJSONObject* GDriveObjectOf(const TJSONObject* O, std::string_view Name) {
  return O != nullptr ? dynamic_cast<const TJSONObject*>(O->GetValue(Name)) : nullptr;
}

const TJSONArray* GDriveArrayOf(const TJSONObject* O, std::string_view Name) {
  return O != nullptr ? dynamic_cast<const TJSONArray*>(O->GetValue(Name)) : nullptr;
}

// Only a literal JSON true counts; a string "true" or a missing value gives false.
bool IsJSONTrue(const TJSONValue* V) {
  return dynamic_cast<const TJSONTrue*>(V) != nullptr;
}

// Only an element whose "labels" hold "trashed": false is a live file; one without the
// label is skipped like a trashed one.
bool IsLiveFile(const TJSONObject* O) {
  const TJSONObject* labels = GDriveObjectOf(O, "labels");
  return labels != nullptr && dynamic_cast<const TJSONFalse*>(labels->GetValue("trashed"));
}

// The "q" clause that names the files of one folder.
std::string InParents(const std::string& ID) {
  // The ID is escaped but not URL-encoded, so callers encode the whole clause: ID abc gives 'abc'
  // in parents.
  return "'" + internal::EscapeDriveQuery(ID) + "' in parents";
}

// The title condition of the searches, already encoded for the address.
std::string TitleCondition(const std::string& Title, bool ExactMatch) {
  // Exact matching asks for title = '…' and the other mode for title contains '…'; the title is
  // escaped for the query and then URL-encoded, and the closing quote is appended already encoded.
  return (ExactMatch ? "title+%3D+%27" : "title+%20+contains+%20+%27") +
         URLEncode(internal::EscapeDriveQuery(Title)) + "%27";
}

// The name of a local file: the text after the last "/" ("\" is a letter in local names).
std::string LocalFileTitle(const std::string& Path) {
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole text is kept:
  // "a/b.txt" gives "b.txt" and "b.txt" stays "b.txt".
  return Path.substr(Path.rfind('/') + 1);
}

// The text after the last "/" or "\".
std::string LastPathElement(const std::string& Path) {
  const auto slash = Path.find_last_of("/\\");
  // For example "x/y\z" gives "z", and a path without either separator is returned whole.
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// Fills Item from the file resource of an upload reply; the item's kind, description, entity
// tag and sharing stay as they were.
void ReadUploadReply(TGDriveItem* Item, const TJSONObject* O) {
  // FromJSON overwrites all four of these from the reply, so they are saved first and put back
  // afterwards.
  const TCloudItemType type = Item->ItemType;
  const std::string description = Item->Description;
  const std::string etag = Item->ETag;
  const bool shared = Item->Shared;
  Item->FromJSON(O);
  Item->ItemType = type;
  Item->Description = description;
  Item->ETag = etag;
  Item->Shared = shared;
}

}  // namespace

// A backslash goes before each backslash and single quote so the text can sit inside a quoted
// query value: it's becomes it\'s.
std::string internal::EscapeDriveQuery(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (const char c : Text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

bool IsGDriveError(const TRpcReply& Reply) {
  // Callers that read Object() after a false result rely on the second test, which guarantees an
  // object is present.
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("error") != nullptr;
}

// --- TGDriveItem -------------------------------------------------------------------------

void TGDriveItem::Assign(const TPersistent* Source) {
  // The base fields are always copied; the Drive fields are copied only when Source is a
  // TGDriveItem, and otherwise they keep their values.
  TCloudItem::Assign(Source);
  if (const auto* src = dynamic_cast<const TGDriveItem*>(Source)) {
    ID = src->ID;
    MimeType = src->MimeType;
    Description = src->Description;
    Link = src->Link;
    LastUser = src->LastUser;
    Owners = src->Owners;
    CommentsEnabled = src->CommentsEnabled;
    DownloadURL = src->DownloadURL;
    AlternateLink = src->AlternateLink;
    WebContentLink = src->WebContentLink;
    Shared = src->Shared;
    ParentID = src->ParentID;
    ParentRoot = src->ParentRoot;
  }
}

void TGDriveItem::FromJSON(const TJSONObject* O) {
  // O must not be null, because "shared" is read through it directly further down.
  FileName = GetJSONText(O, "title");
  Description = GetJSONText(O, "description");
  ID = GetJSONText(O, "id");
  MimeType = GetJSONText(O, "mimeType");
  DownloadURL = GetJSONText(O, "downloadUrl");
  ETag = GetJSONText(O, "etag");
  AlternateLink = GetJSONText(O, "alternateLink");
  WebContentLink = GetJSONText(O, "webContentLink");
  CreationDate = IsoToDateTime(GetJSONText(O, "createdDate"));
  ModifiedDate = IsoToDateTime(GetJSONText(O, "modifiedDate"));
  Shared = IsJSONTrue(O->GetValue("shared"));
  // The kind comes from the MIME type alone; any type other than the folder type gives a file.
  ItemType = MimeType == kFolderMimeType ? ciFolder : ciFile;
  Size = static_cast<std::int64_t>(StrToInt64T(GetJSONText(O, "fileSize")));
  // Only the first parent is kept; when "parents" is missing or empty, ParentID and ParentRoot
  // keep their former values.
  if (const TJSONArray* parents = GDriveArrayOf(O, "parents"); parents && parents->Count() > 0) {
    const auto* first = dynamic_cast<const TJSONObject*>(parents->Items(0));
    ParentID = GetJSONText(first, "id");
    ParentRoot = first != nullptr && IsJSONTrue(first->GetValue("isRoot"));
  }
  // Owner names are joined with commas, so ["A","B"] gives "A,B"; without the array, Owners is
  // left as it was.
  if (const TJSONArray* owners = GDriveArrayOf(O, "ownerNames")) {
    std::string joined;
    for (int i = 0; i < owners->Count(); ++i) {
      if (i > 0) joined += ',';
      joined += owners->Items(i)->Value();
    }
    Owners = joined;
  }
}

TGDriveItem* TGDriveItem::GetNext() const {
  // This is a pre-order walk: first the item's first child, then its next sibling, and after the
  // last sibling the next sibling of the nearest ancestor that has one (GetPrev); nullptr ends the
  // walk.
  if (Folder() != nullptr && Folder()->Count() > 0)
    return static_cast<TGDriveItem*>(Folder()->Items(0));
  const TCollection* own = Collection();
  if (own != nullptr && Index() + 1 < own->Count())
    return static_cast<TGDriveItem*>(own->Items(Index() + 1));
  return GetPrev(this);
}

// The climb starts from AItem's parent folder, not from AItem, and gives the next sibling of the
// first ancestor that has one; the dynamic_cast gives nullptr for an item of another class, which
// also ends a walk.
TGDriveItem* TGDriveItem::GetPrev(const TGDriveItem* AItem) {
  const TCloudItem* folder = AItem != nullptr ? AItem->ParentFolder() : nullptr;
  // Climbs one folder per round; the tree is finite, so the walk ends at the root level.
  while (folder != nullptr) {
    const TCollection* own = folder->Collection();
    if (own != nullptr && folder->Index() + 1 < own->Count())
      return dynamic_cast<TGDriveItem*>(own->Items(folder->Index() + 1));
    folder = folder->ParentFolder();
  }
  return nullptr;
}

void TGDriveItem::SetPublicShare(bool Value) {
  // The flag is stored even when no Drive storage owns the item, and in that case no request is
  // sent.
  FPublicShare = Value;
  if (auto* drive = dynamic_cast<TWexCustomGDrive*>(CloudStorage()))
    drive->SendPublicShare(*this, Value);
}

// --- TGoogleProfile ----------------------------------------------------------------------

void TGoogleProfile::FromJSON(const TJSONObject* jo) {
  ID = GetJSONPropCheck(jo, "id");
  FullName = GetJSONPropCheck(jo, "name");
  FirstName = GetJSONPropCheck(jo, "given_name");
  LastName = GetJSONPropCheck(jo, "family_name");
  Link = GetJSONPropCheck(jo, "link");
  // Any value other than "male", including a missing one, gives ggFemale.
  Gender = GetJSONPropCheck(jo, "gender") == "male" ? ggMale : ggFemale;
  ImageURL = GetJSONPropCheck(jo, "picture");
  Email = GetJSONPropCheck(jo, "email");
  Locale = GetJSONPropCheck(jo, "locale");
  // Verified keeps its former value when the reply has no "verified_email".
  if (const TJSONValue* v = TCloudBase::GetJSONValue(jo, "verified_email"))
    Verified = IsJSONTrue(v);
}

// --- TWexCustomGDrive --------------------------------------------------------------------

TWexCustomGDrive::~TWexCustomGDrive() = default;

// The base class's AfterConstruction runs first; the owned profile, lists and info objects are
// then made here.
void TWexCustomGDrive::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  FProfile = std::make_unique<TGoogleProfile>();
  FFolder = std::make_unique<TGDriveItems>(this, nullptr);
  FSearchResults = std::make_unique<TGDriveItems>(this, nullptr);
  FInfo = std::make_unique<TGDriveInfo>();
  // This derives FAPIBase from the current host, so the file addresses exist before any request is
  // made.
  SetAPIHost(FAPIHost);
  Scopes()->Clear();
  for (const char* scope :
       {"/auth/drive", "/auth/drive.file", "/auth/userinfo.profile", "/auth/userinfo.email"})
    Scopes()->Add("https://" + FAPIHost + scope);
  App()->DevURL = kGDriveDevURL;
  App()->Service = "Google Drive";
  // The port in this callback address and CallBackPort are the same number, and changing one alone
  // would leave them apart.
  App()->SetCallBackURL("http://127.0.0.1:8889/");
  App()->CallBackPort = 8889;
}

std::uint32_t TWexCustomGDrive::GetVersionNr() const {
  return MakeLong(MakeWord(0, 3), MakeWord(2, 1));
}

void TWexCustomGDrive::SetAPIHost(const std::string& Value) {
  FAPIHost = Value;
  FAPIBase = "https://" + FAPIHost + "/drive/v2/files/";
}

std::string TWexCustomGDrive::FilesURL() const {
  return FAPIBase.substr(0, FAPIBase.size() - 1);
}

TGDriveItems* TWexCustomGDrive::GDrive() const noexcept {
  return static_cast<TGDriveItems*>(Drive());
}

void TWexCustomGDrive::SetInfo(const TGDriveInfo* Value) {
  // A null Value changes nothing; otherwise the three fields are copied into the owned FInfo,
  // which stays the same object.
  if (Value == nullptr) return;
  FInfo->UserName = Value->UserName;
  FInfo->Quota = Value->Quota;
  FInfo->QuotaUsed = Value->QuotaUsed;
}

std::unique_ptr<TCloudItems> TWexCustomGDrive::CreateCloudItems() {
  return std::make_unique<TGDriveItems>(this, nullptr);
}

TRpcClient TWexCustomGDrive::Rpc() {
  // A new client is built for each call and takes the access token as it is at that moment, so a
  // token replaced by RefreshAccess is used from the next request on.
  TRpcClient client(*this, IsGDriveError);
  client.Bearer(FToken_Access);
  return client;
}

bool TWexCustomGDrive::ListPages(const std::string& Query, TCloudItems* Target) {
  bool taken = false;
  // Query must already be URL-encoded: every caller passes either an encoded clause or an empty
  // one.
  std::string first = FilesURL() + kListParams;
  if (!Query.empty()) first += "&q=" + Query;
  // A next link goes with the token: it is followed only on the host of the first page.
  PageThrough(
      Rpc(), TPageTrail(first),
      [&](const std::string& next) { return TRpcRequest("GET", next.empty() ? first : next); },
      [&](const TRpcReply& Page) {
        // A page is the listing's when it holds the array "items".
        const TJSONArray* items = GDriveArrayOf(Page.Object(), "items");
        // A page without "items" ends the whole listing with EListingError rather than being read
        // as an empty page.
        if (items == nullptr)
          throw EListingError(std::string(kNoDriveInfo) + " (the reply is not a listing)",
                              kInvalidServerResponse);
        for (const TJSONObject* element : ListingObjects(*this, items, "Google Drive \"items\"")) {
          if (!IsLiveFile(element)) continue;
          // taken becomes true at the first live element, even if that item is then dropped for
          // having no parent.
          taken = true;
          auto* item = static_cast<TGDriveItem*>(Target->Add());
          item->FromJSON(element);
          // Files without a parent (shared by another user) are not listed.
          if (item->ParentID.empty()) Target->Delete(item->Index());
        }
        // PageThrough receives this as the next address; the request lambda above falls back to
        // the first address when the text is empty.
        return GetJSONText(Page.Object(), "nextLink");
      });
  return taken;
}

TCloudItems* TWexCustomGDrive::GetFolderListInt(TCloudItem* Folder, bool Hierarchical,
                                                bool /*IsRootFolder*/) {
  TGDriveItem* folder = As<TGDriveItem>(Folder);
  // A null folder lists the root, while a TGDriveItem without an ID raises before any request is
  // made.
  if (folder != nullptr && folder->ID.empty()) throw Exception("Missing Folder ID");
  // For the root this encodes 'root' in parents.
  const std::string query = URLEncode(InParents(folder != nullptr ? folder->ID : "root"));
  return ListFolder(folder, Hierarchical, *FFolder,
                    [&](TFolderListTarget& Into) { return ListPages(query, &Into.Items()); });
}

bool TWexCustomGDrive::GetFileList(const std::string& Query) {
  // The listing goes to a list of its own, whose tree is then built in GDrive.
  TGDriveItems list(this, nullptr);
  const bool taken = ListPages(Query, &list);
  // A search (non-empty query) puts every hit at the top level, because a hit's parent need not be
  // among the hits; the full listing rebuilds the folder tree.
  RestructureInfo(&list, !Query.empty());
  return taken;
}

void TWexCustomGDrive::GetDriveInfo() {
  // The empty query lists every live file of the drive.
  FillWhole(*this, *GDrive(), [&] { GetFileList(std::string()); });
}

void TWexCustomGDrive::RestructureInfo(TGDriveItems* List, bool AllAtRoot) {
  // The tree receives a copy made by Assign, because List belongs to the caller; FInTree on the
  // listed item is what the passes below test.
  auto place = [](TGDriveItem* listed, TCloudItems* into) {
    auto* copy = static_cast<TGDriveItem*>(into->Add());
    copy->Assign(listed);
    copy->FInTree = true;
    listed->FInTree = true;
  };
  // First round: place the items whose parent is the root, or every item when AllAtRoot is set.
  for (int i = 0; i < List->Count(); ++i)
    if (AllAtRoot || List->Items(i)->ParentRoot) place(List->Items(i), GDrive());

  // Each pass places the items whose parent is in the tree by now; the passes end when all
  // are placed or a pass places none (their parents are trashed or not in the drive).
  int previous = 0;
  for (;;) {
    // count starts as the number of items not yet placed and drops by one for each item placed in
    // this pass.
    int count = 0;
    for (int i = 0; i < List->Count(); ++i)
      if (!List->Items(i)->FInTree) ++count;
    for (int i = 0; i < List->Count(); ++i) {
      TGDriveItem* item = List->Items(i);
      // Items with a root parent were placed in the first round, and an empty tree has no parent
      // to find.
      if (item->FInTree || item->ParentID.empty() || item->ParentRoot || GDrive()->Count() == 0)
        continue;
      // The parent is looked up among the copies already in GDrive by walking the whole tree in
      // pre-order.
      TGDriveItem* parent = GDrive()->Items(0);
      while (parent != nullptr && parent->ID != item->ParentID) parent = parent->GetNext();
      // If the parent is not found yet, a later pass may find it once the parent itself has been
      // placed.
      if (parent == nullptr) continue;
      parent->CheckFolder();
      place(item, parent->Folder());
      --count;
    }
    // Worked example: the list holds C, B, A in that order, with A at the root, B under A and C
    // under B. A is placed first. Pass one misses C because B is not yet placed, then places B,
    // and ends with count 1. Pass two places C and ends with count 0. A pass that places nothing
    // leaves count equal to previous, which stops the loop; because previous starts at 0, such a
    // first pass costs one further pass before stopping.
    if (count == 0 || count == previous) break;
    previous = count;
  }
}

TCloudItems* TWexCustomGDrive::SearchList(const std::string& Query, bool ExactMatch,
                                          TCloudItem* Folder) {
  const TGDriveItem* folder = As<TGDriveItem>(Folder);
  const std::string id = folder != nullptr ? folder->ID : std::string();
  // GDrive is cleared before the folder check, so it is empty even when the search raises; the
  // hits go to FSearchResults, not to GDrive.
  GDrive()->Clear();
  if (folder != nullptr && id.empty()) throw Exception("Missing Folder ID");
  std::string query;
  // The folder clause is encoded here and the title clause arrives already encoded: folder F with
  // exact title x gives URLEncode("'F' in parents and ") followed by title+%3D+%27x%27.
  if (folder != nullptr) query = URLEncode(InParents(id) + " and ");
  query += TitleCondition(Query, ExactMatch);
  // The hits stay flat because RestructureInfo is not called; the returned list is owned by the
  // storage and is refilled by the next search.
  FillWhole(*this, *FSearchResults, [&] { ListPages(query, FSearchResults.get()); });
  return FSearchResults.get();
}

bool TWexCustomGDrive::SearchFile(const std::string& FileName, bool ExactMatch) {
  bool found = false;
  // The result is true only when FilledWhole reports success and at least one live file matched.
  return FilledWhole(*GDrive(),
                     [&] { found = GetFileList(TitleCondition(FileName, ExactMatch)); }) &&
         found;
}

bool TWexCustomGDrive::SearchFolder(const std::string& FileName, bool ExactMatch) {
  // This runs the same title search as for files, and the hits are not narrowed to folders.
  return SearchFile(FileName, ExactMatch);
}

TCloudItem* TWexCustomGDrive::CreateFolder(TCloudItem* ci, const std::string& FolderName) {
  TGDriveItem* parent = As<TGDriveItem>(ci);
  // A parent that is not a folder gives nullptr without any request, and a null parent creates the
  // folder at the root.
  if (parent != nullptr && parent->ItemType != ciFolder) return nullptr;
  TJSONBody body;
  // Only the last path element names the folder: "a/b\c" gives "c".
  body.Add("title", LastPathElement(FolderName)).Add("mimeType", kFolderMimeType);
  if (parent != nullptr)
    body.Add("parents", std::vector<TJSONBody>{TJSONBody()
                                                   .Add("kind", "drive#parentReference")
                                                   .Add("id", parent->ID)
                                                   .Add("isRoot", false)});
  auto reply =
      Rpc().Header("Content-Type", "application/json").Call("POST", FilesURL(), body.Text());
  // A missing reply, or one without a title, counts as failure.
  if (!reply || GetJSONText(reply.get(), "title").empty()) return nullptr;
  TCloudItems* target = GDrive();
  if (parent != nullptr) {
    parent->CheckFolder();
    target = parent->Folder();
  }
  auto* item = static_cast<TGDriveItem*>(target->Add());
  item->FromJSON(reply.get());
  // A new folder takes neither description, entity tag, sharing nor size from the reply.
  item->Description.clear();
  item->ETag.clear();
  item->Shared = false;
  item->Size = 0;
  item->ItemType = ciFolder;
  return item;
}

bool TWexCustomGDrive::Rename(TCloudItem* ci, const std::string& FileName) {
  const TGDriveItem* item = As<TGDriveItem>(ci);
  if (item == nullptr) return false;
  auto reply =
      Rpc()
          .Header("Content-Type", "application/json")
          .Call("PATCH", FAPIBase + URLEncode(item->ID), TJSONBody().Add("title", FileName).Text());
  // Success means the reply carries a title; the local item is not changed here.
  return reply && !GetJSONText(reply.get(), "title").empty();
}

bool TWexCustomGDrive::Delete(TCloudItem* ci) {
  const auto* item = dynamic_cast<const TGDriveItem*>(ci);
  if (item == nullptr) return false;
  // The file is moved to the trash, not erased, and later listings skip it because its "trashed"
  // label is then not false.
  return Rpc().Call("POST", FAPIBase + URLEncode(item->ID) + "/trash") != nullptr;
}

bool TWexCustomGDrive::Download(TCloudItem* ci, const std::string& TargetFile) {
  const auto* item = dynamic_cast<const TGDriveItem*>(ci);
  if (item == nullptr) return false;
  // Prepare adds the bearer header that HttpsGetFile then sends, and item->Size is passed as the
  // expected length.
  const TRpcRequest request = Rpc().Prepare(TRpcRequest{"GET", item->DownloadURL});
  return DownloadSucceeded(HttpsGetFile(request.Url, request.Headers, TargetFile, item->Size));
}

void TWexCustomGDrive::SendPublicShare(const TGDriveItem& Item, bool Value) {
  // Sharing with anyone adds a reader permission, and unsharing deletes the permission with the ID
  // anyone; neither reply is checked.
  const std::string resource = FAPIBase + URLEncode(Item.ID) + "/permissions/";
  const TRpcClient client = Rpc().Header("Content-Type", "application/json");
  if (Value)
    client.Send("POST", resource,
                TJSONBody().Add("role", "reader").Add("type", "anyone").Add("value", "me").Text());
  else
    client.Send("DELETE", resource + "anyone/");
}

std::unique_ptr<TGDriveItem> TWexCustomGDrive::GetFileInfo(const std::string& FileID) {
  // Without an identifier the address would name the file listing.
  if (FileID.empty()) return nullptr;
  auto reply = Rpc().Call("GET", FAPIBase + URLEncode(FileID));
  // A trashed file, or one without labels, is reported as not found, the same as a failed request.
  // The caller owns the returned item.
  if (!reply || !IsLiveFile(reply.get())) return nullptr;
  auto item = std::make_unique<TGDriveItem>();
  item->FromJSON(reply.get());
  return item;
}

void TWexCustomGDrive::GetAccountInfo() {
  auto reply = Rpc().Call("GET", "https://" + FAPIHost + "/drive/v2/about");
  if (!reply) return;
  FInfo->UserName = GetJSONText(GDriveObjectOf(reply.get(), "user"), "displayName");
  const std::string total = GetJSONText(reply.get(), "quotaBytesTotal");
  const std::string used = GetJSONText(reply.get(), "quotaBytesUsed");
  // Each quota value keeps its former value when the reply lacks it.
  if (!total.empty()) FInfo->Quota = StrToFloat(total);
  if (!used.empty()) FInfo->QuotaUsed = StrToFloat(used);
}

void TWexCustomGDrive::GetUserInfo() {
  if (auto reply = Rpc().Call("GET", "https://" + FAPIHost + "/oauth2/v1/userinfo"))
    FProfile->FromJSON(reply.get());
}

std::int32_t TWexCustomGDrive::AccessTokenLifeTime() {
  return GoogleAccessTokenLifeTime(*this, FAPIHost, FToken_Access);
}

bool TWexCustomGDrive::TestTokens() {
  auto reply = Rpc().Call("GET", "https://" + FAPIHost + "/drive/v2/about/");
  // The tokens count as valid when the about resource answers with a non-empty "name".
  return reply && !GetJSONText(reply.get(), "name").empty();
}

bool TWexCustomGDrive::RefreshAccess() {
  // Without a refresh token, no request is made.
  if (FToken_Refresh.empty()) return false;
  const TOAuth2Tokens reply = RequestOAuth2Tokens(*this, {AccountsHost, "/o/oauth2/token"},
                                                  {{"client_id", App()->Key()},
                                                   {"client_secret", App()->Secret()},
                                                   {"refresh_token", FToken_Refresh},
                                                   {"grant_type", "refresh_token"}});
  if (!reply.Granted()) return false;
  // Only the access token is replaced; the refresh token stays as it was.
  FToken_Access = reply.Access;
  return true;
}

void TWexCustomGDrive::Logout() {
  TCloudStorageWin::Logout();
  // The base class's logout runs first, and then the account session is ended through the accounts
  // host.
  HttpsGet("https://" + AccountsHost + "/logout");
}

// --- Uploads ------------------------------------------------------------------------------

std::string TWexCustomGDrive::UploadMetadata(const std::string& Title,
                                             const std::string& Description,
                                             const std::string& FileName, const TGDriveItem* Folder,
                                             bool Convert) const {
  TJSONBody body;
  body.Add("title", Title).Add("description", Description).Add("mimeType", GetMimeType(FileName));
  // convert is sent only when it is set, and SimpleUpload is the only caller in this file that
  // sets it.
  if (Convert) body.Add("convert", "true");
  if (Folder != nullptr)
    body.Add("parents", std::vector<TJSONBody>{TJSONBody()
                                                   .Add("kind", "drive#parentReference")
                                                   .Add("id", Folder->ID)
                                                   .Add("isRoot", false)});
  return body.Text();
}

std::string TWexCustomGDrive::CreateFileResource(const std::string& Metadata) {
  const TRpcReply reply =
      Rpc().Header("Content-Type", "application/json").Send("POST", FilesURL(), Metadata);
  // A reply without a JSON object gives an empty ID, which the upload callers treat as failure; an
  // object without "id" raises with the server's error text.
  if (!reply.Object()) return std::string();
  const TJSONValue* id = reply.Object()->GetValue("id");
  if (id == nullptr) throw Exception("Upload Error: " + ErrorTextOf(*this, reply.Text));
  return id->Value();
}

TCloudItem* TWexCustomGDrive::Upload(TCloudItem* Folder, const std::string& FileName) {
  return Upload(Folder, FileName, std::string());
}

TCloudItem* TWexCustomGDrive::Upload(TCloudItem* Folder, const std::string& FileName,
                                     const std::string& Description) {
  TGDriveItem* folder = As<TGDriveItem>(Folder);
  // Step one creates the file resource from the metadata; step two, in UpdateFile, sends the
  // content to it and adds the item.
  const std::string id = CreateFileResource(
      UploadMetadata(LocalFileTitle(FileName), Description, FileName, folder, false));
  // Without the new file's identifier there is nowhere to send the content.
  if (id.empty()) return nullptr;
  return UpdateFile(folder, nullptr, id, FileName);
}

TGDriveItem* TWexCustomGDrive::SimpleUpload(TGDriveItem* Folder, const std::string& FileName) {
  // Both the title and the description are the local name passed through ChangeFileExt with an
  // empty extension, and convert is set.
  const std::string title = ChangeFileExt(LocalFileTitle(FileName), "");
  const std::string id = CreateFileResource(UploadMetadata(title, title, FileName, Folder, true));
  if (id.empty()) return nullptr;
  return UpdateFile(Folder, nullptr, id, FileName);
}

TGDriveItem* TWexCustomGDrive::Update(TCloudItem* ci, const std::string& FileName) {
  TGDriveItem* item = As<TGDriveItem>(ci);
  if (item == nullptr) return nullptr;
  // The existing item is overwritten in place with the reply instead of a new item being added.
  return UpdateFile(nullptr, item, item->ID, FileName);
}

TGDriveItem* TWexCustomGDrive::UpdateFile(TGDriveItem* Folder, TGDriveItem* Item,
                                          const std::string& ID, const std::string& FileName) {
  const std::string name = LocalFileTitle(FileName);
  TRpcUpload upload;
  // The content goes to the upload address on FAPIHost, not to FAPIBase, with the file's ID
  // encoded into the path.
  upload.Url = "https://" + FAPIHost + "/upload/drive/v2/files/" + URLEncode(ID) + "/";
  upload.Command = hcPutMultiPart;
  upload.FileName = FileName;
  upload.Form.FileHeader(FormDataPartHeader("userfile", name, "application/octet-stream"));
  const TRpcReply answer = Rpc().Upload(std::move(upload));
  // An error object is no file: it neither makes an item nor overwrites one.
  if (IsGDriveError(answer) || answer.Object()->GetValue("id") == nullptr) return nullptr;
  // Object() is not null here, because IsGDriveError returned false.
  const TJSONObject* reply = answer.Object();
  TGDriveItem* target = Item;
  if (target == nullptr) {
    TCloudItems* items = GDrive();
    if (Folder != nullptr) {
      Folder->CheckFolder();
      items = Folder->Folder();
    }
    // A new item goes into Folder's child list, or into GDrive when there is no folder.
    target = static_cast<TGDriveItem*>(items->Add());
  }
  ReadUploadReply(target, reply);
  return target;
}

TGDriveItem* TWexCustomGDrive::ResumableUpload(TGDriveItem* Folder, const std::string& FileName,
                                               const std::string& Description) {
  TFileStream file(FileName, fmOpenRead);
  // A Folder that is not a folder is ignored, and the item is then placed at the root.
  const bool inFolder = Folder != nullptr && Folder->ItemType == ciFolder;
  TCoreCloudHeaders headers;
  AddHeader(headers, "Content-Type", "application/json");
  AddHeader(headers, "X-Upload-Content-Type", "application/octet-stream");
  // The announced length is the whole file size, read from the stream opened above.
  AddHeader(headers, "X-Upload-Content-Length", IntToStr(file.Size()));
  AddHeader(headers, "Authorization", "Bearer " + FToken_Access);
  std::string response;
  DoRequest("POST", FileName, FAPIHost, "/upload/drive/v2/files?uploadType=resumable", headers,
            UploadMetadata(LocalFileTitle(FileName), Description, FileName,
                           inFolder ? Folder : nullptr, false),
            response);
  std::string location;
  // DoRequest gives back the response headers in the same list, and the session address is taken
  // from the Location header; if several headers match, the last one wins.
  for (const TCoreCloudHeader& h : headers)
    if (SameText(h.header, "Location")) location = Trim(h.value);

  TCloudItems* items = GDrive();
  if (inFolder) {
    Folder->CheckFolder();
    items = Folder->Folder();
  }
  // The item is added before any content is sent, carrying the session address, zero ranges and
  // the local file name that ResumeUpload needs.
  auto* item = static_cast<TGDriveItem*>(items->Add());
  item->Resumeurl = location;
  item->StartRange = 0;
  item->EndRange = 0;
  item->LocalFileName = FileName;
  // ResumeUpload raises when no Location header came back.
  return ResumeUpload(item);
}

TGDriveItem* TWexCustomGDrive::ResumeUpload(TGDriveItem* Item) {
  // An item without a session address cannot resume; this is also the state of an item after its
  // upload has finished.
  if (Item->Resumeurl.empty()) throw Exception("Item does not support resume");
  TFileStream file(Item->LocalFileName, fmOpenRead);
  const std::int64_t size = file.Size();
  TCoreCloudHeaders headers;
  // The whole file is offered from byte 0 on every call, so for 1000 bytes the range is "bytes
  // 0-999/1000".
  AddHeader(headers, "Content-Range", "bytes 0-" + IntToStr(size - 1) + "/" + IntToStr(size));
  AddHeader(headers, "Content-Type", "application/octet-stream");
  std::string response;
  int status = 0;
  try {
    // The session address is the service's own and carries no token: it is used as given.
    status = DoRequest("PUT", Item->LocalFileName, ExtractServer(Item->Resumeurl),
                       RemoveServer(Item->Resumeurl), headers, file, response);
  } catch (const Exception&) {
    // A transfer broken mid-body ends without a status; the position reached tells how far
    // it came, and LastError keeps the failure.
  }
  // A stream read to its end means the content was sent, so the session is dropped and the ranges
  // reset; otherwise StartRange records the position reached.
  if (file.Position() >= size) {
    Item->Resumeurl.clear();
    Item->StartRange = 0;
    Item->EndRange = 0;
  } else {
    Item->StartRange = file.Position();
  }
  // status stays 0 when the request raised. The item is filled from the reply only when the reply
  // is no error and carries an "id".
  const TRpcReply reply = RpcReplyOf(status, response, *this);
  if (!IsGDriveError(reply) && reply.Object()->GetValue("id") != nullptr)
    ReadUploadReply(Item, reply.Object());
  return Item;
}

}  // namespace nephora::gdrive
