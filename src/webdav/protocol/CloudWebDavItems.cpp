// Resource items of the WebDAV family.

#include "webdav/protocol/CloudWebDavItems.h"

#include <string_view>

#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDav_p.h"

namespace nephora::webdav {
namespace {

const char* const kOnFileItemText = "Cannot excucte this command on a file item";
const char* const kOnFolderItemText = "Cannot excucte this command on a folder item";

}  // namespace

// ---------------------------------------------------------------------------------------------
// TWebDavItem

TWebDavItem::TWebDavItem() = default;

TWebDavItem::~TWebDavItem() = default;

// Base items make a plain options object; Options calls this only once, when FOptions is still
// empty, so an override decides the class for the item's whole life.
std::unique_ptr<TWebDavOptions> TWebDavItem::CreateOptions() {
  return std::make_unique<TWebDavOptions>();
}

TWebDavOptions* TWebDavItem::Options() {
  if (!FOptions) FOptions = CreateOptions();
  // The OPTIONS request runs only while the object says it is needed. Clearing the flag afterwards
  // lets later calls reuse the filled object. If the request throws, the flag stays set, so the
  // next call tries again.
  if (FOptions->RequestRequired()) {
    // The item must sit in a collection whose Owner is set, because GetWebDav reads the client
    // from there.
    GetWebDav()->Options(GetFullPath(), FOptions.get());
    FOptions->SetRequestRequired(false);
  }
  return FOptions.get();
}

TWebDavItemLock* TWebDavItem::LockInfo() const {
  // FLock is mutable, so this const accessor can still create the record on first use.
  if (!FLock) FLock = std::make_unique<TWebDavItemLock>();
  return FLock.get();
}

TWebDavItemCollection* TWebDavItem::Items() {
  // The sub-collection takes this item as its ParentItem, and GetFolder climbs back up through
  // that link.
  if (!FItems) FItems = std::make_unique<TWebDavItemCollection>(this, GetWebDav());
  return FItems.get();
}

// The full path is the stored address exactly as set, with no parent folder joined to it.
std::string TWebDavItem::GetFullPath() {
  return FReferer;
}

std::string TWebDavItem::GetFolder() {
  std::string folder;
  auto* collection = static_cast<TWebDavItemCollection*>(Collection());
  // The walk goes from the nearest parent outwards and inserts each name at the front. An item
  // under "b", whose own collection's parent is a top-level "a", gets "a/b/"; a top-level item has
  // no ParentItem and gets "".
  for (TWebDavItem* parent = collection ? collection->ParentItem : nullptr; parent;) {
    folder.insert(0, parent->FileName() + "/");
    collection = static_cast<TWebDavItemCollection*>(parent->Collection());
    parent = collection ? collection->ParentItem : nullptr;
  }
  return folder;
}

void TWebDavItem::SetSize(std::int64_t Value) {
  FSize = Value;
}
void TWebDavItem::SetDisplName(const std::string& Value) {
  FDisplayText = Value;
}
void TWebDavItem::SetContentType(const std::string& Value) {
  FContentType = Value;
}
void TWebDavItem::SetFileName(const std::string& Value) {
  FFileName = Value;
}
void TWebDavItem::SetItemType(TWebDavItemType Value) {
  FItemType = Value;
}

void TWebDavItem::SetReferer(const std::string& Value) {
  FReferer = Value;
  // "/dav/docs/" becomes wiFolder, while "/dav/a.txt" and an empty address both become wiFile.
  SetItemType(!Value.empty() && Value.back() == '/' ? wiFolder : wiFile);
  SetFileName(TWebDavBase::GetFileNameFromReferer(Value));
}

void TWebDavItem::SetExistsInServer(bool Value) {
  FExistsInServer = Value;
}
void TWebDavItem::SetClientSideFilename(const std::string& Value) {
  FClientSideFileName = Value;
}
void TWebDavItem::SetCTag(const std::string& Value) {
  FCTag = Value;
}

void TWebDavItem::SetStringData(const std::string& Value) {
  FStringData = Value;
  FContentStream = std::make_unique<TStringStream>(Value);
  // Any non-empty text counts as the server's content under the current ETag, so a refresh that
  // finds the same tag skips fetching it again. Empty text leaves the content to be fetched.
  FDataCurrent = !Value.empty();
}

// Unlike SetStringData, this leaves FDataCurrent untouched, and for empty text it drops the stream
// instead of holding an empty one.
void TWebDavItem::RestoreContent(const std::string& Text) {
  FStringData = Text;
  if (Text.empty())
    FContentStream.reset();
  else
    FContentStream = std::make_unique<TStringStream>(Text);
}

std::string TWebDavItem::GetDisplayText() {
  // A display name that was never set falls back to the file name.
  return FDisplayText.empty() ? FFileName : FDisplayText;
}

std::string TWebDavItem::GetStringData() {
  // A string content stream takes precedence over FStringData and is rewound before its data is
  // read. Any other kind of stream, or no stream at all, yields the stored text.
  if (auto* text = dynamic_cast<TStringStream*>(FContentStream.get())) {
    text->SetPosition(0);
    return text->DataString();
  }
  return FStringData;
}

TCustomWebDav* TWebDavItem::GetWebDav() {
  auto* collection = static_cast<TWebDavItemCollection*>(Collection());
  return collection ? collection->Owner : nullptr;
}

void TWebDavItem::Post() {
  // Only the three client-side states send a request; server marks and finished items are skipped.
  // If the request throws, the state line after it is never reached, so a later Post sends the
  // change again.
  switch (FItemState) {
    case wdisUpdatedInClient:
    case wdisInsertedInClient:
      SaveToStream();
      Upload(FContentStream.get());
      FItemState = wdisDoneInServer;
      break;
    case wdisDeletedInClient:
      Delete();
      FItemState = wdisDoneInServer;
      break;
    default:
      break;
  }
}

void TWebDavItem::RequiresFolder() const {
  if (FItemType == wiFile) throw Exception(kOnFileItemText);
}

void TWebDavItem::RequiresFile() const {
  if (FItemType == wiFolder) throw Exception(kOnFolderItemText);
}

TWebDavWriteGuard TWebDavItem::WriteGuard() const {
  TWebDavWriteGuard guard;
  // An item inserted on the client asks that the resource not exist yet. Other items carry the
  // ETag and date from their last read or write.
  guard.Create = FItemState == wdisInsertedInClient;
  guard.ETag = FContentTag;
  guard.Modified = FModifiedDate;
  return guard;
}

void TWebDavItem::CreateDir(const std::string& FileName) {
  RequiresFolder();
  // Only a folder may hold the new collection. FileName is percent-encoded as a name path before
  // it is appended.
  GetWebDav()->MkcolHref(GetFullPath() + "/" + internal::EncodeNamePath(FileName));
}

void TWebDavItem::RemoveDir(const std::string& FileName) {
  RequiresFolder();
  // An empty guard: removing a sub-folder by name carries no preconditions.
  GetWebDav()->DeleteHref(GetFullPath() + "/" + internal::EncodeNamePath(FileName),
                          TWebDavWriteGuard());
}

void TWebDavItem::Delete() {
  RequiresFile();
  GetWebDav()->DeleteHref(GetFullPath(), WriteGuard());
}

void TWebDavItem::Update(TStream* Stream) {
  RequiresFile();
  // Rewinding makes the whole stream go out, wherever the caller left its position.
  if (Stream) Stream->SetPosition(0);
  Upload(Stream);
}

void TWebDavItem::Update(const std::string& FileName) {
  RequiresFile();
  TFileStream file(FileName, fmOpenRead);
  Update(&file);
}

void TWebDavItem::Upload(TStream* Stream) {
  RequiresFile();
  // A write of what was read from the server: refused (EWebDavConflict) when the resource
  // changed there since; the new entity tag guards the next write.
  TDateTime modified = FModifiedDate;
  // The known date is passed in as the starting value of what PutHref may report back.
  bool asSent = false;
  const std::string etag =
      GetWebDav()->PutHref(GetFullPath(), Stream, FContentType, WriteGuard(), &modified, &asSent);
  // The tag and date change only after PutHref returns, so a conflict or other failure keeps the
  // old guard for the next attempt.
  FContentTag = etag;
  FModifiedDate = modified;
  // Only a body the server keeps as sent is its content under the new tag; one it changed
  // is fetched when a listing names it next.
  FDataCurrent = asSent;
}

void TWebDavItem::Upload(const std::string& FileName) {
  RequiresFile();
  TFileStream file(FileName, fmOpenRead);
  Upload(&file);
}

void TWebDavItem::Download() {
  TStringStream body;
  // SetStringData then marks the downloaded text as current.
  Download(&body);
  SetStringData(body.DataString());
}

void TWebDavItem::Download(TStream* Stream) {
  RequiresFile();
  GetWebDav()->GetHref(GetFullPath(), Stream);
}

void TWebDavItem::Download(const std::string& FileName) {
  { TFileStream existing(FileName, fmOpenReadWrite); }  // the target must exist
  RequiresFile();
  GetWebDav()->GetHrefToFile(GetFullPath(), FileName);
}

void TWebDavItem::Move(const std::string& Path) {
  const std::string target = internal::EncodeNamePath(Path);
  GetWebDav()->MoveHref(GetFullPath(), target);
  // When the encoded target is a full URL, only its path becomes the new Referer. SetReferer then
  // derives the type and name again from the target.
  SetReferer(target.find("://") == std::string::npos ? target : TProxyHttp::GetPath(target));
}

void TWebDavItem::Move(TWebDavItem* Item) {
  // Into the folder Item stands for, or the one that holds it.
  std::string folder = Item->GetFullPath();
  // For Item "/dav/a/b.txt" (a file), the folder becomes "/dav/a/"; for a folder Item "/dav/a", a
  // "/" is appended to give "/dav/a/".
  if (Item->ItemType() == wiFile) folder.erase(folder.rfind('/') + 1);
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::string name = GetFullPath();
  if (!name.empty() && name.back() == '/') name.pop_back();
  // For "/dav/x/sub/", the trailing slash goes and "sub" remains, so the target is "/dav/a/sub/".
  // A path with no "/" is kept whole, since npos + 1 is 0.
  name.erase(0, name.rfind('/') + 1);
  const std::string target = folder + name + (FItemType == wiFolder ? "/" : "");
  GetWebDav()->MoveHref(GetFullPath(), target);
  SetReferer(target);
}

void TWebDavItem::Lock(TWebDavLockType LockType, int Timeout) {
  const std::string token = GetWebDav()->LockHref(GetFullPath(), LockType, Timeout);
  // Called only so that FLock exists. The record is filled after LockHref returns, so a failed
  // lock leaves the previous record as it was.
  LockInfo();
  FLock->LockType = LockType;
  FLock->Scope = wdlsExclusive;
  FLock->Depth = FItemType == wiFolder ? wdldInfinity : wdldResourceOnly;
  FLock->OwnerType = wdlotUser;
  FLock->Owner = GetWebDav()->Username();
  // A timeout of 300 gives "Second-300"; zero or a negative value gives "Infinite".
  FLock->Timeout = Timeout > 0 ? "Second-" + std::to_string(Timeout) : std::string("Infinite");
  FLock->Token = token;
  FLock->Root = GetFullPath();
}

void TWebDavItem::UnLock() {
  GetWebDav()->UnlockHref(GetFullPath());
  // Only the token is cleared; the other fields still describe the last lock taken.
  LockInfo()->Token.clear();
}

// ---------------------------------------------------------------------------------------------
// TWebDavItemCollection

TWebDavItemCollection::TWebDavItemCollection(TWebDavItem* AParentItem, TCustomWebDav* AOwner)
    : ParentItem(AParentItem), Owner(AOwner) {}

std::unique_ptr<TWebDavItem> TWebDavItemCollection::GetItemClass() const {
  return std::make_unique<TWebDavItem>();
}

std::unique_ptr<TCollectionItem> TWebDavItemCollection::CreateItem() const {
  // TCollection::Add creates items through this final method, so a subclass changes the item class
  // only by overriding GetItemClass.
  return GetItemClass();
}

// Trimmed and compared without regard to ASCII case, without copying either text.
int TWebDavItemCollection::FindIndexByFileName(const std::string& Value) const {
  // The key is trimmed once, outside the loop; each candidate is trimmed as a view, with no copy
  // made.
  const std::string_view key = internal::TrimmedView(Value);
  for (int i = 0; i < Count(); ++i)
    if (SameText(internal::TrimmedView(Items(i)->FileName()), key)) return i;
  return -1;
}

int TWebDavItemCollection::FindIndexByReferer(const std::string& Value) const {
  const std::string_view key = internal::TrimmedView(Value);
  for (int i = 0; i < Count(); ++i)
    if (SameText(internal::TrimmedView(Items(i)->Referer()), key)) return i;
  return -1;
}

TWebDavItem* TWebDavItemCollection::FindByFileName(const std::string& Value) const {
  const int i = FindIndexByFileName(Value);
  return i < 0 ? nullptr : Items(i);
}

TWebDavItem* TWebDavItemCollection::FindByReferer(const std::string& Value) const {
  const int i = FindIndexByReferer(Value);
  return i < 0 ? nullptr : Items(i);
}

TWebDavItem* TWebDavItemCollection::GetItemByReferer(const std::string& Value) {
  if (TWebDavItem* found = FindByReferer(Value)) return found;
  TWebDavItem* item = Add();
  // Lookup ignores case and surrounding blanks, but a new item stores Value exactly as given.
  item->SetReferer(Value);
  return item;
}

void TWebDavItemCollection::SyncToServer() {
  // The first conflict is raised only after every item was posted.
  if (const std::exception_ptr conflict = PostItems()) std::rethrow_exception(conflict);
}

std::exception_ptr TWebDavItemCollection::PostItems() {
  std::exception_ptr conflict;
  for (int i = 0; i < Count(); ++i) {
    try {
      Items(i)->Post();
    } catch (const EWebDavConflict&) {
      // Only EWebDavConflict is caught: the first one is kept and later ones are dropped. Any
      // other exception leaves the loop at once, so the items after it are not posted.
      if (!conflict) conflict = std::current_exception();
    }
  }
  return conflict;
}

// ---------------------------------------------------------------------------------------------
// TWebDavItemList

int TWebDavItemList::Clamp(int Value) const noexcept {
  // With 3 items, 5 becomes 2 and -4 becomes 0; an empty list always gives -1.
  if (Count() == 0) return -1;
  if (Value > Count() - 1) return Count() - 1;
  return Value < 0 ? 0 : Value;
}

int TWebDavItemList::CurrentIndex() {
  // Storing the clamped value keeps the cursor valid after the list has shrunk.
  FCurrentIndex = Clamp(FCurrentIndex);
  return FCurrentIndex;
}

void TWebDavItemList::SetCurrentIndex(int Value) {
  FCurrentIndex = Clamp(Value);
}

TWebDavItem* TWebDavItemList::InternalInsert(const std::string& Folder) {
  TWebDavItem* item = GetNew(Folder);
  // The state alone marks the change; nothing is sent until a later Post, where this state
  // requests a create-only write.
  item->SetItemState(wdisInsertedInClient);
  return item;
}

TWebDavItem* TWebDavItemList::InternalDelete(int Index) {
  TWebDavItem* item = Items(Index == -1 ? CurrentIndex() : Index);
  // Only the state changes; the item stays in the list until the change is posted.
  item->SetItemState(wdisDeletedInClient);
  return item;
}

TWebDavItem* TWebDavItemList::InternalUpdate(int Index) {
  TWebDavItem* item = Items(Index == -1 ? CurrentIndex() : Index);
  item->SetItemState(wdisUpdatedInClient);
  return item;
}

}  // namespace nephora::webdav
