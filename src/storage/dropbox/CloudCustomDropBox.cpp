#include "storage/dropbox/CloudCustomDropBox.h"

#include <vector>

#include "core/CloudDates.h"
#include "core/CloudEncoders.h"
#include "platform/Exceptions.h"
#include "platform/Json.h"

namespace nephora::dropbox {

namespace {

constexpr const char* kApiHost = "api.dropboxapi.com";
constexpr const char* kDevURL = "https://www.dropbox.com/developers/apps";
// A listing that keeps answering "has_more" ends here rather than looping for ever.
constexpr int kMaxPages = 100000;

std::string JsonText(std::string_view Text) {
  return "\"" + TCloudBase::JSONEscape(Text) + "\"";
}

std::string WithLeadingSlash(std::string Path) {
  if (Path.empty() || Path.front() != '/') Path.insert(0, "/");
  return Path;
}

const TJSONArray* ArrayOf(const TJSONObject* O, std::string_view Name) {
  return dynamic_cast<const TJSONArray*>(O->GetValue(Name));
}

bool IsTrue(const TJSONObject* O, std::string_view Name) {
  const auto* b = dynamic_cast<const TJSONBool*>(O->GetValue(Name));
  return b != nullptr && b->AsBoolean();
}

}  // namespace

// --- TDropBoxItem -------------------------------------------------------------------------

std::string TDropBoxItem::FullPath() const {
  const auto* items = dynamic_cast<const TCloudItems*>(Collection());
  if (items == nullptr || items->Folder() == nullptr) return Path;
  std::string path;
  for (const TCloudItems* c = items; c != nullptr && c->Folder() != nullptr;) {
    const TCloudItem* folder = c->Folder();
    path.insert(0, folder->FileName + "/");
    c = dynamic_cast<const TCloudItems*>(folder->Collection());
  }
  return path + FileName;
}

void TDropBoxItem::Assign(const TPersistent* Source) {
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
  FAPIBase = std::string("https://") + kApiHost + "/2/";
  FFileInfo = std::make_unique<TDropBoxItem>();
  FFolder = std::make_unique<TDropBoxItems>(this, nullptr);
  FSearchResults = std::make_unique<TDropBoxItems>(this, nullptr);
  FInfo = std::make_unique<TDropBoxInfo>();
  App()->DevURL = kDevURL;
  App()->Service = "Dropbox";
  App()->SetCallBackURL("http://127.0.0.1:8888");
  App()->CallBackPort = 8888;
}

std::uint32_t TWexCustomDropBox::GetVersionNr() const {
  return MakeLong(MakeWord(0, 1), MakeWord(1, 2));
}

void TWexCustomDropBox::SetFileLimit(std::int32_t Value) {
  if (Value >= 1 && Value <= 25000) FFileLimit = Value;
}

void TWexCustomDropBox::SetInfo(const TDropBoxInfo* Value) {
  FInfo->Assign(Value);
}

TDropBoxItems* TWexCustomDropBox::DDrive() const noexcept {
  return static_cast<TDropBoxItems*>(Drive());
}

std::unique_ptr<TCloudItems> TWexCustomDropBox::CreateCloudItems() {
  return std::make_unique<TDropBoxItems>(this, nullptr);
}

std::unique_ptr<TJSONObject> TWexCustomDropBox::PostRpc(std::string_view Endpoint,
                                                        const std::string& Body) {
  const std::string url = FAPIBase + std::string(Endpoint);
  TCoreCloudHeaders headers;
  AddHeader(headers, "Authorization", "Bearer " + FToken_Access);
  AddHeader(headers, "Content-Type", "application/json");
  std::string response;
  HttpsPost(ExtractServer(url), RemoveServer(url), headers, Body, response);
  std::unique_ptr<TJSONValue> value = ParseJSONValue(response);
  if (dynamic_cast<TJSONObject*>(value.get()) == nullptr) return nullptr;
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release()));
}

void TWexCustomDropBox::ReadEntry(const TJSONObject* O, TCloudItem* Item) {
  if (auto* item = dynamic_cast<TDropBoxItem*>(Item)) {
    item->ID = GetJSONProp(O, "id");
    item->Revision = GetJSONProp(O, "rev");
    item->Path = GetJSONProp(O, "path_display");
  }
  Item->Size = static_cast<std::int64_t>(StrToInt64T(GetJSONProp(O, "size")));
  const std::string created = GetJSONProp(O, "client_modified");
  if (!created.empty()) Item->CreationDate = IsoToDateTime(created);
  const std::string modified = GetJSONProp(O, "server_modified");
  if (!modified.empty()) Item->ModifiedDate = IsoToDateTime(modified);
  Item->FileName = GetJSONProp(O, "name");
  Item->ItemType = GetJSONProp(O, ".tag") == "folder" ? ciFolder : ciFile;
}

TCloudItems* TWexCustomDropBox::GetFolderList(TCloudItem* Folder) {
  return GetFolderListInt(Folder, false, false);
}

TCloudItems* TWexCustomDropBox::GetFolderListHierarchical(TCloudItem* Folder, bool IsRootFolder) {
  return GetFolderListInt(Folder, true, IsRootFolder);
}

TCloudItems* TWexCustomDropBox::GetFolderListInt(TCloudItem* Folder, bool Hierarchical,
                                                 bool IsRoot) {
  TDropBoxItem* folder = nullptr;
  if (Folder != nullptr) {
    folder = dynamic_cast<TDropBoxItem*>(Folder);
    if (folder == nullptr) throw EInvalidCast("Invalid class typecast");
    if (folder->Path.empty()) throw Exception("Missing Folder Path");
  }

  // Taken before Drive is cleared: the folder listed may be one of Drive's own items.
  const std::string path = folder != nullptr ? folder->Path : std::string();
  TCloudItems* target;
  if (!Hierarchical) {
    target = FFolder.get();
    target->Clear();
  } else if (IsRoot || folder == nullptr) {
    target = Drive();
    target->Clear();
    folder = nullptr;  // freed with Drive's items when it was one of them
  } else {
    if (folder->Folder() == nullptr)
      folder->SetFolder(std::make_unique<TDropBoxItems>(this, folder));
    target = folder->Folder();  // appended to, never cleared
  }

  std::string cursor;
  bool firstPageHadEntries = false;
  for (int page = 0; page < kMaxPages; ++page) {
    std::unique_ptr<TJSONObject> reply;
    if (page == 0)
      reply =
          PostRpc("files/list_folder", "{\"path\": " + JsonText(path) +
                                           ", \"recursive\": false, \"include_media_info\": false, "
                                           "\"include_deleted\": false, "
                                           "\"include_has_explicit_shared_members\": false}");
    else
      reply = PostRpc("files/list_folder/continue", "{\"cursor\": " + JsonText(cursor) + "}");
    if (!reply || reply->GetValue("error") != nullptr || reply->GetValue("is_deleted") != nullptr)
      break;
    if (const TJSONArray* entries = ArrayOf(reply.get(), "entries")) {
      if (page == 0) firstPageHadEntries = entries->Count() > 0;
      for (int i = 0; i < entries->Count(); ++i) {
        const auto* entry = dynamic_cast<const TJSONObject*>(entries->Items(i));
        if (entry == nullptr) continue;
        TCloudItem* item = target->Add();
        ReadEntry(entry, item);
        if (auto* dbItem = dynamic_cast<TDropBoxItem*>(item))
          dbItem->Path = WithLeadingSlash(dbItem->Path);
      }
    }
    cursor = GetJSONProp(reply.get(), "cursor");
    if (!IsTrue(reply.get(), "has_more") || cursor.empty()) break;
  }
  return firstPageHadEntries ? target : nullptr;
}

}  // namespace nephora::dropbox
