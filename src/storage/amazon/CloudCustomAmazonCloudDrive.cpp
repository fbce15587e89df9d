/*
 * Talks to Amazon Cloud Drive's REST API: it discovers the account's metadata and content
 * endpoints, then lists, creates, trashes, uploads and downloads nodes at addresses built from
 * them. Requests get the bearer token and the error rule (only a 2xx JSON object succeeds) from
 * Rpc. Listings go through ReadPages, which follows nextToken from page to page, and
 * ListNodesInto, which turns nodes into items and spots the account's unnamed root node.
 * GetDriveInfo and GetFolderListInt then refill Drive with that root's children. GetEndPoint must
 * have filled FMetadataUrl and FContentUrl, as it does during sign-in, refresh and TestTokens,
 * before any node call.
 */
#include "storage/amazon/CloudCustomAmazonCloudDrive.h"

#include <vector>

#include "core/base/CloudJSON.h"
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
#include "platform/system/Environment.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"

namespace nephora::amazon {

namespace {

// The start of every upload's boundary (the request adds random digits to it).
constexpr const char* kBoundary = "b7463f78-28ee-4120-a94d-838c79635e9f";
// The layouts of the service's documented bodies.
constexpr TJSONLayout kFolderLayout{"{ ", " }", "", ", ", " : ", "{}", ", "};
// This layout differs from kFolderLayout only in its first two entries, which drop the blanks
// beside the braces.
constexpr TJSONLayout kTrashLayout{"{", "}", "", ", ", " : ", "{}", ", "};

// Answers the member Name of O only when that member is a JSON object, and nullptr for a nullptr
// O. FromJSON passes the result straight on to GetJSONText.
const TJSONObject* ObjectOf(const TJSONObject* O, std::string_view Name) {
  return O != nullptr ? dynamic_cast<const TJSONObject*>(O->GetValue(Name)) : nullptr;
}

// Example: ID "X1" gives "/X1/children". The result is appended to FMetadataUrl + "/nodes" and is
// also stored as the items' Path.
std::string ChildrenPath(const std::string& ID) {
  return "/" + URLEncode(ID) + "/children";
}

// The address of a listing's next page: startToken added to its query.
std::string PageURL(const std::string& Url, const std::string& Token) {
  // The first page has no token and uses Url unchanged.
  if (Token.empty()) return Url;
  // A '?' already in Url means a query exists, so the token joins it with '&'. For example,
  // ".../nodes" with token T gives ".../nodes?startToken=T".
  return Url + (Url.find('?') == std::string::npos ? "?" : "&") + "startToken=" + URLEncode(Token);
}

// An endpoint is taken only over https: the access token goes to it.
std::string Endpoint(const std::string& Value) {
  return StartsText("https://", Value) ? RemoveTrailingSlash(Value) : std::string();
}

// CheckFolder sees to it that the item has a sub-collection; new folders and uploads into a folder
// are added to it.
TCloudItems* SubFolder(TCloudItem* Item) {
  Item->CheckFolder();
  return Item->Folder();
}

}  // namespace

// --- records ------------------------------------------------------------------------------

void TAmazonCloudDriveItem::FromJSON(const TJSONObject* O) {
  // Any kind other than "FOLDER", including a missing kind, makes the item a file.
  ItemType = GetJSONText(O, "kind") == "FOLDER" ? ciFolder : ciFile;
  ID = GetJSONText(O, "id");
  const std::string modified = GetJSONText(O, "modifiedDate");
  // An absent date leaves the item's date as it was rather than converting an empty text.
  if (!modified.empty()) ModifiedDate = IsoToDateTime(modified);
  const std::string created = GetJSONText(O, "createdDate");
  if (!created.empty()) CreationDate = IsoToDateTime(created);
  FileName = GetJSONText(O, "name");
  // The size sits in the nested contentProperties object. A node without that object or without a
  // size leaves Size unchanged.
  const std::string size = GetJSONText(ObjectOf(O, "contentProperties"), "size");
  if (!size.empty()) Size = static_cast<std::int64_t>(StrToInt64T(size));
}

void TAmazonCloudDriveItem::Assign(const TPersistent* Source) {
  // The base copies the common fields. The three service fields are copied only when Source is an
  // Amazon item as well.
  TCloudItem::Assign(Source);
  if (const auto* src = dynamic_cast<const TAmazonCloudDriveItem*>(Source)) {
    ID = src->ID;
    Description = src->Description;
    Path = src->Path;
  }
}

// A 2xx reply whose body is not a JSON object still counts as an error. Rpc and
// UpdateOrUploadAfile both judge replies by this rule.
bool IsAmazonCloudDriveError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object();
}

// --- TWexCustomAmazonCloudDrive -----------------------------------------------------------

TWexCustomAmazonCloudDrive::~TWexCustomAmazonCloudDrive() = default;

// The folder-list collection is made after the base's construction, with this component and a
// nullptr as its arguments.
void TWexCustomAmazonCloudDrive::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  FFolder = std::make_unique<TAmazonCloudDriveItemCollection>(this, nullptr);
}

std::uint32_t TWexCustomAmazonCloudDrive::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(1, 1));
}

// Casts without a runtime check, relying on Drive being an Amazon collection.
TAmazonCloudDriveItemCollection* TWexCustomAmazonCloudDrive::AmazonDrive() const noexcept {
  return static_cast<TAmazonCloudDriveItemCollection*>(Drive());
}

std::unique_ptr<TCloudItems> TWexCustomAmazonCloudDrive::CreateCloudItems() {
  return std::make_unique<TAmazonCloudDriveItemCollection>(this, nullptr);
}

// A new client is built for each call with the current access token, so a token replaced by
// RefreshAccess is used by the very next request.
TRpcClient TWexCustomAmazonCloudDrive::Rpc() {
  TRpcClient client(*this, IsAmazonCloudDriveError);
  client.Bearer(FToken_Access);
  return client;
}

void TWexCustomAmazonCloudDrive::GetEndPoint() {
  const std::unique_ptr<TJSONObject> reply =
      Rpc().Call("GET", "https://" + APIHost + "/drive/v1/account/endpoint");
  // When the reply is not a JSON object, both endpoints keep their earlier values.
  if (!reply) return;
  // A missing or non-https value clears its endpoint, even when the other one is set.
  FMetadataUrl = Endpoint(GetJSONText(reply.get(), "metadataUrl"));
  FContentUrl = Endpoint(GetJSONText(reply.get(), "contentUrl"));
}

bool TWexCustomAmazonCloudDrive::TestTokens() {
  // Each token test also rediscovers the endpoints.
  GetEndPoint();
  // Without a usable metadata endpoint, nothing more is sent.
  if (FMetadataUrl.empty()) return false;
  const std::unique_ptr<TJSONObject> info = Rpc().Call("GET", FMetadataUrl + "/account/info");
  // The token passes only when the account info comes back with a non-empty "status".
  return info && !GetJSONText(info.get(), "status").empty();
}

bool TWexCustomAmazonCloudDrive::RefreshAccess() {
  // Without a refresh token there is nothing to exchange, and no request is sent.
  if (FToken_Refresh.empty()) return false;
  const TOAuth2Tokens reply = RequestOAuth2Tokens(*this, {TokenHost, "/auth/o2/token"},
                                                  {{"grant_type", "refresh_token"},
                                                   {"code", ""},
                                                   {"client_id", App()->Key()},
                                                   {"refresh_token", FToken_Refresh},
                                                   {"client_secret", App()->Secret()},
                                                   {"redirect_uri", App()->CallBackURL()}});
  // A reply without a new access token leaves the stored tokens as they are.
  if (!reply.Granted()) return false;
  // The access and refresh tokens are both replaced by the reply's values.
  FToken_Access = reply.Access;
  FToken_Refresh = reply.Refresh;
  // The endpoints are discovered with the new token, and TestTokens then discovers them a second
  // time.
  GetEndPoint();
  // The tokens are saved before the test, so a pair that then fails TestTokens is still stored.
  SaveTokens();
  return TestTokens();
}

void TWexCustomAmazonCloudDrive::ReadPages(const std::string& Url,
                                           const std::function<bool(const TJSONObject*)>& Take) {
  // PageThrough runs the loop. The first lambda builds each page's request from the token, which
  // is empty for the first page. The second hands the page's objects to Take and answers the next
  // token.
  PageThrough(
      Rpc(), [&](const std::string& token) { return TRpcRequest("GET", PageURL(Url, token)); },
      [&](const TRpcReply& Page) {
        // The label names the "data" array in the error raised for a page that lacks it or holds a
        // non-object element.
        for (const TJSONObject* node :
             ListingObjects(*this, ListingItems(Page, "data"), "Amazon Cloud Drive \"data\""))
          if (!Take(node)) return std::string();
        // A missing nextToken gives an empty text, which marks the last page.
        return GetJSONText(Page.Object(), "nextToken");
      });
}

void TWexCustomAmazonCloudDrive::GetDriveInfo() {
  // WalkFolderTree calls back once per folder to be filled, with Folder nullptr for the top level;
  // lfRefill refills the collections.
  WalkFolderTree(*Drive(), lfRefill, [&](TCloudItem* Folder, TCloudItems& Into) {
    if (Folder != nullptr) {
      // An unnamed node in a folder's listing is skipped there.
      ListNodesInto(ChildrenPath(As<TAmazonCloudDriveItem>(Folder)->ID), Into, false);
      return;
    }
    // The account's root node: its children are the drive (Into, refilled, holds only what
    // this listing added).
    const std::string rootID = ListNodesInto("", Into, true);
    // When no root node appears, the account-wide listing stays as the top level.
    if (!rootID.empty()) {
      // Drops the nodes added before the root was met, since the root's children replace them.
      Into.Clear();
      ListNodesInto(ChildrenPath(rootID), Into, false);
    }
  });
}

// Example: Path "" lists FMetadataUrl + "/nodes", and Path "/X1/children" lists X1's children.
// Each new item keeps that Path.
std::string TWexCustomAmazonCloudDrive::ListNodesInto(const std::string& Path, TCloudItems& Items,
                                                      bool FindRoot) {
  std::string rootID;
  ReadPages(FMetadataUrl + "/nodes" + Path, [&](const TJSONObject* O) {
    // An unnamed node is taken to be the account's root.
    if (GetJSONText(O, "name").empty()) {
      // The account's root node; in a folder's listing it is skipped.
      if (!FindRoot) return true;
      rootID = GetJSONText(O, "id");
      return false;  // later nodes are skipped
    }
    auto* item = As<TAmazonCloudDriveItem>(Items.Add());
    item->FromJSON(O);
    item->Path = Path;
    return true;
  });
  // The answer is empty when FindRoot is false or no unnamed node was seen.
  return rootID;
}

TCloudItems* TWexCustomAmazonCloudDrive::GetFolderListInt(TCloudItem* Folder, bool Hierarchical,
                                                          bool /*IsRootFolder*/) {
  TAmazonCloudDriveItem* folder = As<TAmazonCloudDriveItem>(Folder);
  // An empty ID would give the path "//children".
  if (folder != nullptr && folder->ID.empty()) throw Exception("Missing Folder ID");
  // Taken before anything is refilled: the folder may be an item of the folder list.
  const std::string path = folder != nullptr ? ChildrenPath(folder->ID) : std::string();
  // Set inside the callback to the collection actually filled, which is Drive when a root node
  // turns up.
  TCloudItems* listed = nullptr;
  ListFolder(folder, Hierarchical, *FFolder, [&](TFolderListTarget& Into) {
    listed = &Into.Items();
    // FindRoot is true here even for a folder's children, so an unnamed node in any listing
    // switches to the root's children.
    const std::string rootID = ListNodesInto(path, *listed, true);
    if (!rootID.empty()) {
      // The account's root node: its children are the drive, refilled once they came whole.
      FillWhole(*this, *Drive(), [&] { ListNodesInto(ChildrenPath(rootID), *Drive(), false); });
      // In that case the caller gets Drive rather than the collection that was first filled.
      listed = Drive();
    }
    return true;
  });
  return listed;
}

TCloudItems* TWexCustomAmazonCloudDrive::SearchList(const std::string& /*Query*/,
                                                    bool /*ExactMatch*/, TCloudItem* /*Folder*/) {
  throw Exception("Search is not supported by the Amazon Cloud Drive service.");
}

std::string TWexCustomAmazonCloudDrive::CreateAFolder(const std::string& ParentID,
                                                      const std::string& FolderName,
                                                      const std::string& LabelPrefix) {
  TJSONBody body;
  body.Add("name", FolderName)
      .Add("labels", std::vector<std::string>{LabelPrefix + " " + FolderName});
  // Without a parent, no "parents" member is sent.
  if (!ParentID.empty()) body.Add("parents", std::vector<std::string>{ParentID});
  body.Add("kind", "FOLDER");
  const std::unique_ptr<TJSONObject> reply =
      Rpc().Call("POST", FMetadataUrl + "/nodes", body.Text(kFolderLayout));
  // A refused reply and a reply without "id" end in the same exception.
  const std::string id = reply ? GetJSONText(reply.get(), "id") : std::string();
  if (id.empty()) throw Exception("Unable to create folder");
  return id;
}

TCloudItem* TWexCustomAmazonCloudDrive::CreateFolder(TCloudItem* ci,
                                                     const std::string& FolderName) {
  auto* parent = As<TAmazonCloudDriveItem>(ci);
  // The folder is created on the service first; only after its ID returns is a local item added.
  const std::string id = CreateAFolder(parent != nullptr ? parent->ID : "", FolderName, "");
  TCloudItems* target = parent != nullptr ? SubFolder(parent) : Drive();
  auto* item = As<TAmazonCloudDriveItem>(target->Add());
  item->FileName = FolderName;
  item->ItemType = ciFolder;
  item->ID = id;
  // The new folder gets an empty sub-collection of the same class, so later uploads into it have
  // somewhere to go.
  item->SetFolder(target->CreateSameClass(this, item));
  // Both dates are set to the same local instant, not to the service's dates.
  item->CreationDate = Now();
  item->ModifiedDate = item->CreationDate;
  return item;
}

bool TWexCustomAmazonCloudDrive::DeleteAFileOrFolder(const std::string& ID) {
  // Without an identifier the address would name the trash itself: nothing is sent.
  if (ID.empty()) return false;
  // The node is moved to the trash by a PUT with status TRASH. Only exactly 200 counts as success,
  // so any other 2xx answers false.
  return Rpc()
             .Send("PUT", FMetadataUrl + "/trash/" + URLEncode(ID),
                   TJSONBody().Add("status", "TRASH").Text(kTrashLayout))
             .Status == 200;
}

bool TWexCustomAmazonCloudDrive::Delete(TCloudItem* ci) {
  const auto* item = As<TAmazonCloudDriveItem>(ci);
  // A nullptr item answers false, and no request is sent.
  return item != nullptr && DeleteAFileOrFolder(item->ID);
}

std::string TWexCustomAmazonCloudDrive::UploadAFile(const std::string& FolderID,
                                                    const std::string& FileName) {
  // The file stays open, readable by others but closed to writers, for the whole upload; it closes
  // when the call returns.
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  return UploadAFile(FolderID, FileName, file);
}

std::string TWexCustomAmazonCloudDrive::UploadAFile(const std::string& FolderID,
                                                    const std::string& FileName, TStream& Stream) {
  // An empty FileID makes UpdateOrUploadAfile create a new node.
  return UpdateOrUploadAfile(FolderID, FileName, "", Stream);
}

std::string TWexCustomAmazonCloudDrive::UpdateAFile(const std::string& FolderID,
                                                    const std::string& FileID,
                                                    const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  return UpdateAFile(FolderID, FileID, FileName, file);
}

std::string TWexCustomAmazonCloudDrive::UpdateAFile(const std::string& FolderID,
                                                    const std::string& FileID,
                                                    const std::string& FileName, TStream& Stream) {
  // A non-empty FileID makes UpdateOrUploadAfile replace that node's content.
  return UpdateOrUploadAfile(FolderID, FileName, FileID, Stream);
}

std::string TWexCustomAmazonCloudDrive::UpdateOrUploadAfile(const std::string& FolderID,
                                                            const std::string& FileName,
                                                            const std::string& FileID,
                                                            TStream& Stream) {
  // Only the bare file name goes to the service, both in the metadata and in the content part.
  const std::string name = ExtractFileName(FileName);
  TJSONBody metadata;
  metadata.Add("name", name)
      .Add("kind", "FILE")
      .Add("contentProperties", TJSONBody()
                                    .Add("name", name)
                                    .Add("contentType", "application/octet-stream")
                                    .Add("extension", ".jpg"));
  // Without a folder ID, no "parents" member is sent.
  if (!FolderID.empty()) metadata.Add("parents", std::vector<std::string>{FolderID});

  // Streamed by the transfer engine: the content is never held in memory as a whole.
  TRpcUpload upload;
  // A new node goes to the server part of FContentUrl with the path "/cdproxy/nodes" and
  // deduplication suppressed. An update goes to the node's own content address.
  upload.Url = FileID.empty() ? "https://" + ExtractServer(FContentUrl) +
                                    "/cdproxy/nodes?suppress=deduplication"
                              : FContentUrl + "/nodes/" + URLEncode(FileID) + "/content";
  // POST creates a node, and PUT replaces a node's content.
  upload.Command = FileID.empty() ? hcPostMultiPart : hcPutMultiPart;
  // The caller keeps ownership of the stream, which only needs to live until Upload returns;
  // reading starts at its current position.
  upload.Stream = &Stream;
  upload.ProgressName = name;
  // The body has two parts: the metadata as compact JSON, then the content under the file header
  // given here.
  upload.Form.BoundaryBase(kBoundary)
      .QuotedBoundary()
      .NoFinalLineBreak()
      .Part(
          "Content-Type: text/plain; charset=utf-8\r\n"
          "Content-Disposition: form-data; name=metadata\r\n",
          metadata.Text(kJSONCompact))
      .FileHeader("Content-Disposition: form-data; name=\"content\";filename=" +
                  MultipartQuoted(name) + "\r\nContent-Type: image/jpeg\r\n\r\n");
  // The upload is moved into the client, and its reply is judged by the same error rule as every
  // other call.
  const TRpcReply reply = Rpc().Upload(std::move(upload));
  const std::string id =
      IsAmazonCloudDriveError(reply) ? std::string() : GetJSONText(reply.Object(), "id");
  // An error reply or one without "id" raises, so callers never receive an empty ID.
  if (id.empty()) throw Exception("Unable to upload the file");
  return id;
}

TCloudItem* TWexCustomAmazonCloudDrive::Upload(TCloudItem* Folder, const std::string& FileName) {
  auto* folder = As<TAmazonCloudDriveItem>(Folder);
  // The upload comes first, so a raise leaves the local collections untouched.
  const std::string id = UploadAFile(folder != nullptr ? folder->ID : "", FileName);
  TCloudItems* target = folder != nullptr ? SubFolder(folder) : Drive();
  auto* item = As<TAmazonCloudDriveItem>(target->Add());
  // Size is taken from the local file after the upload, not from the service.
  item->Size = FileSize(FileName);
  item->FileName = ExtractFileName(FileName);
  item->ItemType = ciFile;
  item->CreationDate = Now();
  item->ModifiedDate = item->CreationDate;
  item->ID = id;
  return item;
}

bool TWexCustomAmazonCloudDrive::DownloadAFile(const std::string& ID,
                                               const std::string& TargetFile) {
  // An empty ID sends no request.
  if (ID.empty()) return false;
  const TRpcRequest request =
      Rpc().Prepare(TRpcRequest{"GET", FContentUrl + "/nodes/" + URLEncode(ID) + "/content"});
  // HttpsGetFile fetches with those headers, and DownloadSucceeded decides from its result whether
  // the download counts.
  return DownloadSucceeded(HttpsGetFile(request.Url, request.Headers, TargetFile, 0));
}

bool TWexCustomAmazonCloudDrive::DownloadAFile(const std::string& ID, TStream& Stream) {
  // Through a file of its own, so that an error page never lands in the stream.
  const TTempFile temp("nephora-amazon-");
  const std::string& part = temp.Name();
  const bool ok = DownloadAFile(ID, part);
  if (ok) {
    TFileStream file(part, fmOpenRead | fmShareDenyWrite);
    // The part file is copied whole (count 0) into Stream at Stream's current position.
    Stream.CopyFrom(file, 0);
  }
  return ok;
}

bool TWexCustomAmazonCloudDrive::Download(TCloudItem* ci, const std::string& TargetFile) {
  const auto* item = As<TAmazonCloudDriveItem>(ci);
  // A nullptr item answers false, and no request is sent.
  return item != nullptr && DownloadAFile(item->ID, TargetFile);
}

}  // namespace nephora::amazon
