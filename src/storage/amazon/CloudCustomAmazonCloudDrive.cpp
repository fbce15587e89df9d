#include "storage/amazon/CloudCustomAmazonCloudDrive.h"

#include <vector>

#include "core/CloudDates.h"
#include "core/CloudEncoders.h"
#include "core/CloudJSON.h"
#include "core/CloudOAuth2.h"
#include "core/CloudUpload.h"
#include "platform/Cast.h"
#include "platform/DateUtils.h"
#include "platform/Environment.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace nephora::amazon {

namespace {

constexpr const char* kBoundary = "b7463f78-28ee-4120-a94d-838c79635e9f";
constexpr std::size_t kCopyBuffer = 1048576;
// Folder trees deeper than this are not descended further.
constexpr int kMaxTreeDepth = 256;

const TJSONObject* ObjectOf(const TJSONObject* O, std::string_view Name) {
  return O != nullptr ? dynamic_cast<const TJSONObject*>(O->GetValue(Name)) : nullptr;
}

std::string ChildrenPath(const std::string& ID) {
  return "/" + URLEncode(ID) + "/children";
}

// The address of a listing's next page: startToken added to its query.
std::string PageURL(const std::string& Url, const std::string& Token) {
  if (Token.empty()) return Url;
  return Url + (Url.find('?') == std::string::npos ? "?" : "&") + "startToken=" + URLEncode(Token);
}

// An endpoint is taken only over https: the access token goes to it.
std::string Endpoint(const std::string& Value) {
  return StartsText("https://", Value) ? RemoveTrailingSlash(Value) : std::string();
}

TCloudItems* SubFolder(TCloudItem* Item) {
  Item->CheckFolder();
  return Item->Folder();
}

}  // namespace

// --- records ------------------------------------------------------------------------------

void TAmazonCloudDriveItem::FromJSON(const TJSONObject* O) {
  ItemType = TCloudBase::GetJSONProp(O, "kind") == "FOLDER" ? ciFolder : ciFile;
  ID = TCloudBase::GetJSONProp(O, "id");
  const std::string modified = TCloudBase::GetJSONProp(O, "modifiedDate");
  if (!modified.empty()) ModifiedDate = IsoToDateTime(modified);
  const std::string created = TCloudBase::GetJSONProp(O, "createdDate");
  if (!created.empty()) CreationDate = IsoToDateTime(created);
  FileName = TCloudBase::GetJSONProp(O, "name");
  const std::string size = TCloudBase::GetJSONProp(ObjectOf(O, "contentProperties"), "size");
  if (!size.empty()) Size = static_cast<std::int64_t>(StrToInt64T(size));
}

void TAmazonCloudDriveItem::Assign(const TPersistent* Source) {
  TCloudItem::Assign(Source);
  if (const auto* src = dynamic_cast<const TAmazonCloudDriveItem*>(Source)) {
    ID = src->ID;
    Description = src->Description;
    Path = src->Path;
  }
}

bool IsAmazonCloudDriveError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object;
}

// --- TWexCustomAmazonCloudDrive -----------------------------------------------------------

TWexCustomAmazonCloudDrive::~TWexCustomAmazonCloudDrive() = default;

void TWexCustomAmazonCloudDrive::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  FFolder = std::make_unique<TAmazonCloudDriveItemCollection>(this, nullptr);
}

std::uint32_t TWexCustomAmazonCloudDrive::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(1, 1));
}

TAmazonCloudDriveItemCollection* TWexCustomAmazonCloudDrive::AmazonDrive() const noexcept {
  return static_cast<TAmazonCloudDriveItemCollection*>(Drive());
}

std::unique_ptr<TCloudItems> TWexCustomAmazonCloudDrive::CreateCloudItems() {
  return std::make_unique<TAmazonCloudDriveItemCollection>(this, nullptr);
}

TRpcRequest TWexCustomAmazonCloudDrive::Request(const std::string& Verb,
                                                const std::string& Url) const {
  TRpcRequest request;
  request.Verb = Verb;
  request.Url = Url;
  AddHeader(request.Headers, "Authorization", "Bearer " + FToken_Access);
  return request;
}

void TWexCustomAmazonCloudDrive::GetEndPoint() {
  const std::unique_ptr<TJSONObject> reply =
      TRpcClient(*this, IsAmazonCloudDriveError)
          .Call(Request("GET", "https://" + APIHost + "/drive/v1/account/endpoint"));
  if (!reply) return;
  FMetadataUrl = Endpoint(GetJSONProp(reply.get(), "metadataUrl"));
  FContentUrl = Endpoint(GetJSONProp(reply.get(), "contentUrl"));
}

bool TWexCustomAmazonCloudDrive::TestTokens() {
  GetEndPoint();
  if (FMetadataUrl.empty()) return false;
  const std::unique_ptr<TJSONObject> info =
      TRpcClient(*this, IsAmazonCloudDriveError)
          .Call(Request("GET", FMetadataUrl + "/account/info"));
  return info && !GetJSONProp(info.get(), "status").empty();
}

bool TWexCustomAmazonCloudDrive::RefreshAccess() {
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
  FToken_Access = reply.Access;
  FToken_Refresh = reply.Refresh;
  GetEndPoint();
  SaveTokens();
  return TestTokens();
}

void TWexCustomAmazonCloudDrive::ReadPages(const std::string& Url,
                                           const std::function<bool(const TJSONObject*)>& Take) {
  const TRpcClient client(*this, IsAmazonCloudDriveError);
  PageThrough(
      [&](const std::string& token) {
        const std::unique_ptr<TJSONObject> page = client.Call(Request("GET", PageURL(Url, token)));
        if (!page) return std::string();
        if (const auto* data = dynamic_cast<const TJSONArray*>(page->GetValue("data")))
          for (int i = 0; i < data->Count(); ++i)
            if (const auto* node = dynamic_cast<const TJSONObject*>(data->Items(i)))
              if (!Take(node)) return std::string();
        return GetJSONProp(page.get(), "nextToken");
      },
      MaxListingPages);
}

void TWexCustomAmazonCloudDrive::GetDriveInfo() {
  LoadItemsFor("", Drive(), 0);
}

void TWexCustomAmazonCloudDrive::LoadItemsFor(const std::string& Path, TCloudItems* Items,
                                              int Depth) {
  Items->Clear();
  std::string rootID;
  std::vector<TAmazonCloudDriveItem*> folders;
  ReadPages(FMetadataUrl + "/nodes" + Path, [&](const TJSONObject* O) {
    if (GetJSONProp(O, "name").empty()) {
      // The account's root node: its children are the drive. Only the top-level listing
      // acts on it; refilling Drive from inside a sub-folder would free the collection being
      // filled.
      if (!Path.empty()) return true;
      rootID = GetJSONProp(O, "id");
      return false;
    }
    auto* item = As<TAmazonCloudDriveItem>(Items->Add());
    item->FromJSON(O);
    item->Path = Path;
    if (item->ItemType == ciFolder) folders.push_back(item);
    return true;
  });
  if (!rootID.empty()) {
    LoadItemsFor(ChildrenPath(rootID), Drive(), Depth + 1);
    return;
  }
  for (TAmazonCloudDriveItem* folder : folders) {
    folder->SetFolder(Items->CreateSameClass(this, folder));
    if (Depth < kMaxTreeDepth) LoadItemsFor(ChildrenPath(folder->ID), folder->Folder(), Depth + 1);
  }
}

TCloudItems* TWexCustomAmazonCloudDrive::GetFolderList(TCloudItem* Folder) {
  return GetFolderListInt(Folder, false);
}

TCloudItems* TWexCustomAmazonCloudDrive::GetFolderListHierarchical(TCloudItem* Folder,
                                                                   bool /*IsRootFolder*/) {
  return GetFolderListInt(Folder, true);
}

TCloudItems* TWexCustomAmazonCloudDrive::GetFolderListInt(TCloudItem* Folder, bool Hierarchical) {
  TAmazonCloudDriveItem* folder = As<TAmazonCloudDriveItem>(Folder);
  if (folder != nullptr && folder->ID.empty()) throw Exception("Missing Folder ID");
  TCloudItems* target;
  if (!Hierarchical) {
    target = FFolder.get();
    target->Clear();
  } else if (folder == nullptr) {
    target = Drive();
    target->Clear();
  } else {
    target = SubFolder(folder);  // appended to, never cleared
  }
  const std::string path = folder != nullptr ? ChildrenPath(folder->ID) : std::string();
  std::string rootID;
  const auto take = [&](TCloudItems* Into, const std::string& Path, bool FindRoot) {
    return [&, Into, Path, FindRoot](const TJSONObject* O) {
      if (FindRoot && GetJSONProp(O, "name").empty()) {
        rootID = GetJSONProp(O, "id");
        return false;  // later nodes are skipped
      }
      auto* item = As<TAmazonCloudDriveItem>(Into->Add());
      item->FromJSON(O);
      item->Path = Path;
      return true;
    };
  };
  ReadPages(FMetadataUrl + "/nodes" + path, take(target, path, true));
  if (rootID.empty()) return target;
  Drive()->Clear();
  const std::string rootPath = ChildrenPath(rootID);
  ReadPages(FMetadataUrl + "/nodes" + rootPath, take(Drive(), rootPath, false));
  return Drive();
}

TCloudItems* TWexCustomAmazonCloudDrive::SearchList(const std::string& /*Query*/,
                                                    bool /*ExactMatch*/, TCloudItem* /*Folder*/) {
  throw Exception("Search is not supported by the Amazon Cloud Drive service.");
}

std::string TWexCustomAmazonCloudDrive::CreateAFolder(const std::string& ParentID,
                                                      const std::string& FolderName,
                                                      const std::string& LabelPrefix) {
  const std::string name = EscapeJSONValue(FolderName);
  const std::string label = EscapeJSONValue(LabelPrefix + " " + FolderName);
  TRpcRequest request = Request("POST", FMetadataUrl + "/nodes");
  if (ParentID.empty())
    request.Body =
        "{ \"name\" : \"" + name + "\", \"labels\" : [\"" + label + "\"],  \"kind\" : \"FOLDER\" }";
  else
    request.Body = "{ \"name\" : \"" + name + "\", \"labels\" : [\"" + label +
                   "\"], \"parents\" : [\"" + EscapeJSONValue(ParentID) +
                   "\"]  , \"kind\" : \"FOLDER\" }";
  const std::unique_ptr<TJSONObject> reply =
      TRpcClient(*this, IsAmazonCloudDriveError).Call(request);
  const std::string id = reply ? GetJSONProp(reply.get(), "id") : std::string();
  if (id.empty()) throw Exception("Unable to create folder");
  return id;
}

TCloudItem* TWexCustomAmazonCloudDrive::CreateFolder(TCloudItem* ci,
                                                     const std::string& FolderName) {
  auto* parent = As<TAmazonCloudDriveItem>(ci);
  const std::string id = CreateAFolder(parent != nullptr ? parent->ID : "", FolderName, "");
  TCloudItems* target = parent != nullptr ? SubFolder(parent) : Drive();
  auto* item = As<TAmazonCloudDriveItem>(target->Add());
  item->FileName = FolderName;
  item->ItemType = ciFolder;
  item->ID = id;
  item->SetFolder(target->CreateSameClass(this, item));
  item->CreationDate = Now();
  item->ModifiedDate = item->CreationDate;
  return item;
}

bool TWexCustomAmazonCloudDrive::DeleteAFileOrFolder(const std::string& ID) {
  TRpcRequest request = Request("PUT", FMetadataUrl + "/trash/" + URLEncode(ID));
  request.Body = "{\"status\" : \"TRASH\"}";
  return SendRpc(*this, request).Status == 200;
}

bool TWexCustomAmazonCloudDrive::Delete(TCloudItem* ci) {
  const auto* item = As<TAmazonCloudDriveItem>(ci);
  return item != nullptr && DeleteAFileOrFolder(item->ID);
}

std::string TWexCustomAmazonCloudDrive::UploadAFile(const std::string& FolderID,
                                                    const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  return UploadAFile(FolderID, FileName, file);
}

std::string TWexCustomAmazonCloudDrive::UploadAFile(const std::string& FolderID,
                                                    const std::string& FileName, TStream& Stream) {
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
  return UpdateOrUploadAfile(FolderID, FileName, FileID, Stream);
}

std::string TWexCustomAmazonCloudDrive::UpdateOrUploadAfile(const std::string& FolderID,
                                                            const std::string& FileName,
                                                            const std::string& FileID,
                                                            TStream& Stream) {
  const std::string name = ExtractFileName(FileName);
  std::string content;
  std::vector<char> buffer(kCopyBuffer);
  for (std::int64_t got; (got = Stream.Read(buffer.data(), buffer.size())) > 0;)
    content.append(buffer.data(), static_cast<std::size_t>(got));
  // The fixed boundary, unless the content holds it.
  std::string boundary = kBoundary;
  while (content.find(boundary) != std::string::npos) boundary += "x";

  const std::string escaped = EscapeJSONValue(name);
  std::string metadata = "{\"name\":\"" + escaped +
                         "\",\"kind\":\"FILE\",\"contentProperties\":{\"name\":\"" + escaped +
                         "\",\"contentType\":\"application/octet-stream\",\"extension\":\".jpg\"}";
  if (!FolderID.empty()) metadata += ",\"parents\":[\"" + EscapeJSONValue(FolderID) + "\"]";
  metadata += "}";

  const std::string url = FileID.empty() ? "https://" + ExtractServer(FContentUrl) +
                                               "/cdproxy/nodes?suppress=deduplication"
                                         : FContentUrl + "/nodes/" + URLEncode(FileID) + "/content";
  TRpcRequest request = Request(FileID.empty() ? "POST" : "PUT", url);
  AddHeader(request.Headers, "Content-Type", "multipart/form-data; boundary=\"" + boundary + "\"");
  request.Body =
      "--" + boundary + "\r\nContent-Type: text/plain; charset=utf-8\r\n" +
      "Content-Disposition: form-data; name=metadata\r\n\r\n" + metadata + "\r\n--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"content\";filename=" + MultipartQuoted(name) +
      "\r\nContent-Type: image/jpeg\r\n\r\n" + content + "\r\n--" + boundary + "--";
  const std::unique_ptr<TJSONObject> reply =
      TRpcClient(*this, IsAmazonCloudDriveError).Call(request);
  const std::string id = reply ? GetJSONProp(reply.get(), "id") : std::string();
  if (id.empty()) throw Exception("Unable to upload the file");
  return id;
}

TCloudItem* TWexCustomAmazonCloudDrive::Upload(TCloudItem* Folder, const std::string& FileName) {
  auto* folder = As<TAmazonCloudDriveItem>(Folder);
  const std::string id = UploadAFile(folder != nullptr ? folder->ID : "", FileName);
  TCloudItems* target = folder != nullptr ? SubFolder(folder) : Drive();
  auto* item = As<TAmazonCloudDriveItem>(target->Add());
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
  const TRpcRequest request = Request("GET", FContentUrl + "/nodes/" + URLEncode(ID) + "/content");
  const int status = HttpsGetFile(request.Url, request.Headers, TargetFile, 0);
  // Only a whole reply counts; LastError keeps its earlier value otherwise.
  return status >= 200 && status < 300 && LastRequestError() == 0;
}

bool TWexCustomAmazonCloudDrive::DownloadAFile(const std::string& ID, TStream& Stream) {
  // Through a file of its own, so that an error page never lands in the stream.
  const TTempFile temp("nephora-amazon-");
  const std::string& part = temp.Name();
  const bool ok = DownloadAFile(ID, part);
  if (ok) {
    TFileStream file(part, fmOpenRead | fmShareDenyWrite);
    Stream.CopyFrom(file, 0);
  }
  return ok;
}

bool TWexCustomAmazonCloudDrive::Download(TCloudItem* ci, const std::string& TargetFile) {
  const auto* item = As<TAmazonCloudDriveItem>(ci);
  return item != nullptr && DownloadAFile(item->ID, TargetFile);
}

}  // namespace nephora::amazon
