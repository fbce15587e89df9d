/*
 * Maps the objects of one OpenStack container, addressed with a token in an X-Auth-Token header,
 * onto a folder tree built from the '/' in their names. GetDriveInfo pages through the container
 * listing into a scratch list, filling each TOpenStackItem with LoadFileInfo. RestructureInfo then
 * copies top-level names into Drive and hangs every other object under the node whose ID equals
 * its parent name, finding that node by walking the tree with GetNext. CreateFolder, Delete and
 * Download first call GetEndPoint and give up when it answers false, while Upload needs an
 * endpoint already stored; folder listing and search raise.
 */
#include "storage/openstack/CloudCustomOpenStack.h"

#include <vector>

#include "core/base/CloudJSON.h"
#include "core/base/CloudLog.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"

namespace nephora::openstack {

namespace {

constexpr const char* kDevURL = "https://docs.openstack.org/api-ref/object-store/";
// The content type that marks an object as a folder, both when listing and when creating one.
constexpr const char* kDirectoryType = "application/directory";

// One name segment for an address: percent-encoded, and a "." or ".." segment with its dots
// encoded too, since the HTTP client folds such segments away before sending.
std::string EncodeSegment(std::string_view Segment) {
  // Example: "." becomes "%2E" and ".." becomes "%2E%2E"; any other segment, including one that
  // merely contains dots, goes to URLEncode.
  if (Segment == "." || Segment == "..") return Segment.size() == 1 ? "%2E" : "%2E%2E";
  return URLEncode(Segment);
}

// Fills the name members of Item from an object name.
void SetObjectName(TOpenStackItem& Item, const std::string& Name) {
  // Example: "a/b/c.txt" gives ParentID "a/b", ParentRoot false and FileName "c.txt"; "x" gives
  // ParentID "x" (its own name), ParentRoot true and FileName "x". ParentID is cut from the raw
  // name but ParentRoot from Path, so "/x" gives an empty ParentID and ParentRoot true.
  Item.ID = Name;
  Item.Path = RemoveLeadingSlash(Name);
  const auto slash = Name.rfind('/');
  Item.ParentID = slash == std::string::npos ? Name : Name.substr(0, slash);
  const auto pathSlash = Item.Path.rfind('/');
  Item.ParentRoot = pathSlash == std::string::npos;
  Item.FileName = Item.ParentRoot ? Item.Path : Item.Path.substr(pathSlash + 1);
}

// Copies a placed object into Items and marks both as placed.
void PlaceCopy(TOpenStackItem& Source, TCloudItems& Items) {
  // When Items does not make a TOpenStackItem, neither object is marked, so Source stays unplaced
  // for RestructureInfo.
  auto* copy = dynamic_cast<TOpenStackItem*>(Items.Add());
  if (copy == nullptr) return;
  copy->Assign(&Source);
  copy->FInTree = true;
  Source.FInTree = true;
}

}  // namespace

bool IsOpenStackError(const TRpcReply& Reply) {
  return !Reply.Success();
}

std::string EncodeObjectName(const std::string& Name) {
  // Each '/'-separated segment is encoded on its own and the slashes are kept, so "a/../b" becomes
  // "a/", then "%2E%2E", then "/" and the encoded "b".
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const auto slash = Name.find('/', start);
    out += EncodeSegment(std::string_view(Name).substr(
        start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return out;
    out += '/';
    start = slash + 1;
  }
}

// --- TOpenStackItem -----------------------------------------------------------------------

void TOpenStackItem::Assign(const TPersistent* Source) {
  // The base values are copied from any source, but the OpenStack values only from another
  // TOpenStackItem; FInTree is never copied.
  TCloudItem::Assign(Source);
  if (const auto* src = dynamic_cast<const TOpenStackItem*>(Source)) {
    ID = src->ID;
    ETag = src->ETag;
    ParentID = src->ParentID;
    ParentRoot = src->ParentRoot;
    Path = src->Path;
  }
}

std::string TOpenStackItem::GetShare() {
  return std::string();
}

TOpenStackItem* TOpenStackItem::GetNext() {
  // A pre-order step: the first item of a non-empty sub-collection, else the next sibling, else
  // GetPrev. Example: for the tree a(b, c), d, the walk from a visits b, c and d, then ends with
  // nullptr.
  if (const TCloudItems* sub = Folder(); sub != nullptr && sub->Count() > 0)
    return dynamic_cast<TOpenStackItem*>(sub->Items(0));
  if (const TCollection* own = Collection(); own != nullptr && Index() + 1 < own->Count())
    return dynamic_cast<TOpenStackItem*>(own->Items(Index() + 1));
  return GetPrev(this);
}

TOpenStackItem* TOpenStackItem::GetPrev(TOpenStackItem* AItem) {
  // Climbs from AItem's parent upward and answers the first ancestor's next sibling; nullptr for a
  // null AItem or when every ancestor is last in its collection.
  for (TCloudItem* parent = AItem != nullptr ? AItem->ParentFolder() : nullptr; parent != nullptr;
       parent = parent->ParentFolder()) {
    const TCollection* own = parent->Collection();
    if (own != nullptr && parent->Index() + 1 < own->Count())
      return dynamic_cast<TOpenStackItem*>(own->Items(parent->Index() + 1));
  }
  return nullptr;
}

void TOpenStackItem::LoadFileInfo(const TJSONObject* jo) {
  const auto* items = dynamic_cast<const TCloudItems*>(Collection());
  if (jo == nullptr || items == nullptr || items->CloudStorage() == nullptr) return;
  ETag = GetJSONText(jo, "hash");
  // Size is parsed from the "bytes" text, and ModifiedDate keeps its value when "last_modified" is
  // missing or empty.
  Size = static_cast<std::int64_t>(StrToInt64T(GetJSONText(jo, "bytes")));
  const std::string modified = GetJSONText(jo, "last_modified");
  if (!modified.empty()) ModifiedDate = IsoToDateTime(modified);
  ItemType = GetJSONText(jo, "content_type") == kDirectoryType ? ciFolder : ciFile;
  SetObjectName(*this, GetJSONText(jo, "name"));
}

// --- TWexCustomOpenStack ------------------------------------------------------------------

void TWexCustomOpenStack::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  internal::AddLogSecret(*this, FOpenStackToken);
  // Endpoint, token, share folder and API base all start empty; Upload returns nullptr until an
  // endpoint is stored.
  FAPIBase.clear();
  App()->Service = "OpenStack";
  App()->DevURL = kDevURL;
  App()->SetCallBackURL("http://127.0.0.1:8888/");
  App()->CallBackPort = 8888;
  FOpenStackEndpoint.clear();
  FOpenStackToken.clear();
  FOpenStackShareFolder.clear();
}

std::uint32_t TWexCustomOpenStack::GetVersionNr() const {
  return MakeLong(MakeWord(1, 0), MakeWord(0, 1));
}

TOpenStackItems* TWexCustomOpenStack::OpenStackDrive() const noexcept {
  return dynamic_cast<TOpenStackItems*>(Drive());
}

bool TWexCustomOpenStack::GetEndPoint() {
  return false;
}

bool TWexCustomOpenStack::TestTokens() {
  return GetEndPoint();
}

bool TWexCustomOpenStack::RefreshAccess() {
  return false;
}

std::unique_ptr<TCloudItems> TWexCustomOpenStack::CreateCloudItems() {
  return std::make_unique<TOpenStackItems>(this, nullptr);
}

std::unique_ptr<TCloudItems> TWexCustomOpenStack::CreateCloudItemsFolder(TCloudItem* AFolder) {
  return std::make_unique<TOpenStackItems>(this, AFolder);
}

TCoreCloudHeaders TWexCustomOpenStack::AuthHeader() const {
  TCoreCloudHeaders headers;
  // Each object request of this class carries the token in this header.
  AddHeader(headers, "X-Auth-Token", FOpenStackToken);
  return headers;
}

std::string TWexCustomOpenStack::ObjectUrl(const std::string& Name) const {
  // The container is encoded as one segment while the name keeps its slashes: container "docs" and
  // name "a/b.txt" give the endpoint followed by "/docs/a/b.txt".
  return FOpenStackEndpoint + "/" + EncodeSegment(FOpenStackContainer) + "/" +
         EncodeObjectName(Name);
}

TCloudItems* TWexCustomOpenStack::SubFolderOf(TCloudItem* Item) {
  if (Item->Folder() == nullptr) Item->SetFolder(CreateCloudItemsFolder(Item));
  return Item->Folder();
}

void TWexCustomOpenStack::GetDriveInfo() {
  // Without a Drive nothing happens; without an endpoint, Drive is emptied.
  if (Drive() == nullptr) return;
  if (!GetEndPoint()) {
    Drive()->Clear();
    return;
  }

  // The objects are read into a list of their own, whose tree is then built in Drive.
  std::unique_ptr<TCloudItems> scratch = CreateCloudItems();
  auto* items = dynamic_cast<TOpenStackItems*>(scratch.get());
  if (items == nullptr) return;
  const std::string listing =
      FOpenStackEndpoint + "/" + EncodeSegment(FOpenStackContainer) + "?format=json";
  FillWhole(*this, *Drive(), [&] {
    // The server answers at most its listing limit of objects per request: the next page
    // starts after the last name of the previous one, and an empty page ends the listing (a
    // marker that does not move on ends it with an error).
    PageThrough(
        TRpcClient(*this, IsOpenStackError).Header("X-Auth-Token", FOpenStackToken),
        [&](const std::string& marker) {
          return TRpcRequest("GET",
                             marker.empty() ? listing : listing + "&marker=" + URLEncode(marker));
        },
        [&](const TRpcReply& Page) {
          if (Page.Status == 204) return std::string();  // an empty container, older servers
          // A page is the listing's when it is an array of objects.
          const TJSONArray* array = Page.Array();
          if (array == nullptr) RaiseNotAListing(Page);
          std::string last;
          for (const TJSONObject* o : ListingObjects(*this, array, "OpenStack container listing")) {
            auto* item = dynamic_cast<TOpenStackItem*>(items->Add());
            item->LoadFileInfo(o);
            // The marker is the object's full name, as SetObjectName stored it in ID.
            last = item->ID;
          }
          return last;
        });
    // The tree is built only after the last page, since an object's parent may be on another page.
    RestructureInfo(items);
  });
}

void TWexCustomOpenStack::RestructureInfo(TOpenStackItems* Items) {
  TCloudItems* drive = Drive();
  if (Items == nullptr || drive == nullptr) return;
  std::vector<TOpenStackItem*> list;
  for (int i = 0; i < Items->Count(); ++i)
    if (auto* item = dynamic_cast<TOpenStackItem*>(Items->Items(i))) list.push_back(item);

  // Top-level objects go into Drive first, except the one named FOpenStackShareFolder; that
  // object's children then find no parent and stay out.
  for (TOpenStackItem* item : list)
    if (item->ParentRoot &&
        (FOpenStackShareFolder.empty() || item->FileName != FOpenStackShareFolder))
      PlaceCopy(*item, *drive);

  // Each pass places every object whose parent is in the tree already; a pass that places
  // nothing ends the rebuild, so there are at most as many passes as objects.
  std::size_t before = list.size() + 1;
  for (;;) {
    for (TOpenStackItem* item : list) {
      // Placed items, top-level ones and those without a parent name are skipped; with an empty
      // Drive no parent could be found at all.
      if (item->ParentRoot || item->ParentID.empty() || item->FInTree || drive->Count() == 0)
        continue;
      for (auto* node = dynamic_cast<TOpenStackItem*>(drive->Items(0)); node != nullptr;
           node = node->GetNext()) {
        // SubFolderOf runs for each visited node before the ID compare, so every node passed over
        // gets a sub-collection, files included.
        TCloudItems* sub = SubFolderOf(node);
        if (node->ID == item->ParentID) {
          // The first node in walk order that carries the parent's ID takes the copy.
          PlaceCopy(*item, *sub);
          break;
        }
      }
    }
    std::size_t unplaced = 0;
    for (const TOpenStackItem* item : list)
      if (!item->FInTree) ++unplaced;
    // Ends when every object is placed or a pass placed nothing, so objects whose parent never
    // appears are left out of Drive.
    if (unplaced == 0 || unplaced == before) return;
    before = unplaced;
  }
}

TCloudItems* TWexCustomOpenStack::GetFolderList(TCloudItem* /*Folder*/) {
  throw Exception("Not supported by this service");
}

TCloudItems* TWexCustomOpenStack::GetFolderListHierarchical(TCloudItem* /*Folder*/,
                                                            bool /*IsRootFolder*/) {
  throw Exception("Not supported by this service");
}

TCloudItems* TWexCustomOpenStack::SearchList(const std::string& /*Query*/, bool /*ExactMatch*/,
                                             TCloudItem* /*Folder*/) {
  throw Exception("Search is not supported by this service.");
}

TCloudItem* TWexCustomOpenStack::CreateFolder(TCloudItem* ci, const std::string& FolderName) {
  if (!GetEndPoint()) return nullptr;
  auto* parent = dynamic_cast<TOpenStackItem*>(ci);
  // A parent must be an OpenStack folder item; nullptr means the container's top level.
  if (ci != nullptr && (parent == nullptr || ci->ItemType != ciFolder)) return nullptr;
  const std::string name = parent != nullptr ? parent->ID + "/" + FolderName : FolderName;
  const std::string url = ObjectUrl(name);
  TCoreCloudHeaders headers = AuthHeader();
  AddHeader(headers, "Content-Type", kDirectoryType);
  std::string response;
  // The folder is an empty object of the directory type. Only 201 counts, and no item is added
  // otherwise.
  if (HttpsPut(ExtractServer(url), RemoveServer(url), headers, "", response) != 201) return nullptr;

  TCloudItems* target = parent != nullptr ? SubFolderOf(parent) : Drive();
  auto* item = dynamic_cast<TOpenStackItem*>(target->Add());
  if (item == nullptr) return nullptr;
  SetObjectName(*item, name);
  // Example: parent "docs" and FolderName "img" give the object "docs/img" with ParentID "docs";
  // FileName is then set to FolderName exactly as given.
  item->FileName = FolderName;
  item->ItemType = ciFolder;
  item->SetFolder(CreateCloudItemsFolder(item));
  return item;
}

bool TWexCustomOpenStack::Delete(TCloudItem* ci) {
  if (!GetEndPoint()) return false;
  auto* item = dynamic_cast<TOpenStackItem*>(ci);
  if (item == nullptr) return false;
  // A folder's objects go first; their results do not decide the folder's.
  if (item->ItemType == ciFolder && item->Folder() != nullptr)
    for (int i = 0; i < item->Folder()->Count(); ++i) Delete(item->Folder()->Items(i));
  const std::string url = ObjectUrl(item->ID);
  std::string response;
  // Only 204 counts, and no item is removed from its collection here, whatever the result.
  return HttpsDelete(ExtractServer(url), RemoveServer(url), AuthHeader(), response) == 204;
}

bool TWexCustomOpenStack::Download(TCloudItem* ci, const std::string& TargetFile) {
  if (!GetEndPoint()) return false;
  auto* item = dynamic_cast<TOpenStackItem*>(ci);
  if (item == nullptr) return false;
  // The address goes through SignURL and the item's Size goes along with the target file;
  // DownloadSucceeded turns the transfer's result into the answer.
  return DownloadSucceeded(
      HttpsGetFile(SignURL(ObjectUrl(item->ID)), AuthHeader(), TargetFile, item->Size));
}

TCloudItem* TWexCustomOpenStack::Upload(TCloudItem* Folder, const std::string& FileName) {
  auto* folder = dynamic_cast<TOpenStackItem*>(Folder);
  // Without an endpoint from an earlier call there is nowhere to send the file.
  if (FOpenStackEndpoint.empty() || (Folder != nullptr && folder == nullptr)) return nullptr;
  const auto slash = FileName.find_last_of("/\\");
  // Only the part after the last '/' or '\' names the object: "C:\data\r.txt" uploaded into folder
  // "docs" becomes "docs/r.txt".
  const std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
  const std::string id = folder != nullptr ? folder->ID + "/" + name : name;

  TRpcUpload upload;
  upload.Url = ObjectUrl(id);
  upload.Command = hcPutData;
  upload.FileName = FileName;
  upload.Headers = AuthHeader();
  AddHeader(upload.Headers, "X-Detect-Content-Type", "true");
  // The server's own letter case is kept: Swift writes "Etag".
  upload.ReplyHeaders = {"Etag"};
  const TRpcReply reply = TRpcClient(*this, IsOpenStackError).Upload(std::move(upload));
  // An error reply that happens to carry an "Etag" header is no upload; the header counts
  // only in the case Swift writes it.
  if (IsOpenStackError(reply) || reply.Headers.empty() || reply.Headers[0].header != "Etag")
    return nullptr;

  // Each upload adds a new item, even when an item of that name is already listed.
  TCloudItems* target = folder != nullptr ? SubFolderOf(folder) : Drive();
  auto* item = dynamic_cast<TOpenStackItem*>(target->Add());
  if (item == nullptr) return nullptr;
  SetObjectName(*item, id);
  item->FileName = name;
  item->ETag = reply.Header("Etag");
  item->ModifiedDate = Now();
  item->Size = GetFileSize(FileName);
  return item;
}

std::string TWexCustomOpenStack::GetShare(TOpenStackItem* Item) {
  return Item != nullptr ? Item->Share() : std::string();
}

}  // namespace nephora::openstack
