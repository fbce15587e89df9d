// The storage exchange of one calendar or address book, shared by the CalDAV and CardDAV
// clients.

#include "webdav/storage/CloudDavSync_p.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/objects/SysUtils.h"
#include "webdav/protocol/CloudDavReports_p.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav::internal {
namespace {

bool IsServerMark(TWebdavItemState State) {
  return State == wdisUpdatedInServer || State == wdisInsertedInServer ||
         State == wdisDeletedInServer;
}

// Frees an item of the folder, after the flat list let go of it.
void DropItem(const TDavSyncFolder& Folder, TWebDavItem* Item) {
  if (Folder.Flat != nullptr) Folder.Flat->Remove(Item);
  Folder.Items->Delete(Item->Index());
}

}  // namespace

bool IsRemovedStatus(const std::string& Status) {
  return StatusCodeOf(Trim(Status)) == 404;
}

bool LoadDavFolder(TWebDavSyncStorageBase& Storage, const std::string& Username,
                   TWDComponentType ComponentType, bool Synching, const TDavSyncFolder& Folder,
                   std::exception_ptr& Conflict) {
  if (!Synching) Storage.SetSyncToken(Folder.Service, Username, std::string(), ComponentType);
  *Folder.SyncToken = Storage.GetSyncToken(Folder.Service, Username, ComponentType);
  if (Folder.Flat != nullptr) ForgetItemsOf(Folder.Flat, Folder.Items);
  Folder.Items->Clear();
  Storage.QueryItems(Folder.Service, Username, Folder.Items, ComponentType);
  const std::exception_ptr met = Folder.Items->PostItems();
  if (!Conflict) Conflict = met;
  if (!Folder.SyncToken->empty()) return false;
  StartDavFolderOver(Folder, true);
  return true;
}

void StartDavFolderOver(const TDavSyncFolder& Folder, bool KeepStored) {
  // The stored items themselves are cleared only once the folder's refresh completed.
  const auto drops = [KeepStored](const TWebDavItem* Item) {
    const TWebdavItemState state = Item->ItemState();
    if (state == wdisDoneInServer || HoldsClientChange(Item)) return false;
    return !(KeepStored && state == wdisNone);
  };
  if (TDavFolderBefore* before = TDavFolderBefore::Of(Folder.Items)) {
    before->TakeOut(drops);
    return;
  }
  std::vector<int> dropped;  // indexes, from the last
  std::set<const TWebDavItem*> gone;
  for (int i = Folder.Items->Count() - 1; i >= 0; --i) {
    const TWebDavItem* item = Folder.Items->Items(i);
    if (!drops(item)) continue;
    dropped.push_back(i);
    gone.insert(item);
  }
  if (dropped.empty()) return;
  if (Folder.Flat != nullptr)
    ForgetItemsIf(Folder.Flat, [&gone](const TWebDavItem* Item) { return gone.count(Item) > 0; });
  for (const int i : dropped) Folder.Items->Delete(i);
}

void RestartDavFolder(TWebDavSyncBase* Synchronizer, const TCollectionItem* Key,
                      const TDavSyncFolder& Folder, TDavFoldersToClear& ToClear) {
  const bool stored = Synchronizer != nullptr;
  StartDavFolderOver(Folder, stored);
  if (stored && std::find(ToClear.begin(), ToClear.end(), Key) == ToClear.end())
    ToClear.push_back(Key);
}

void SynchronizeDavFolder(TWebDavSyncStorageBase* Storage, const std::string& Username,
                          TWDComponentType ComponentType, const TDavSyncFolder& Folder,
                          bool Completed, bool ClearStored) {
  const bool cleared = Storage != nullptr && Completed && ClearStored;
  if (cleared) Storage->ClearItems(Folder.Service, Username, ComponentType);
  std::vector<TWebDavItem*> snapshot;
  std::set<std::string> kept;  // paths of the changes still to be sent (HrefPathKey)
  snapshot.reserve(static_cast<std::size_t>(Folder.Items->Count()));
  for (int i = 0; i < Folder.Items->Count(); ++i) {
    TWebDavItem* item = Folder.Items->Items(i);
    snapshot.push_back(item);
    if (HoldsClientChange(item)) kept.insert(HrefPathKey(item->Referer()));
  }
  for (TWebDavItem* item : snapshot) {
    const TWebdavItemState state = item->ItemState();
    // Marks of a refresh that did not complete are not trusted: the data may be missing and
    // the token was not moved on, so the next synchronisation lists them again.
    if (!Completed && IsServerMark(state)) continue;
    // The server's version of a resource whose change it refused (a write conflict), brought
    // beside that change: shown, never stored over it.
    // It may name the resource by another form of its href (absolute, escaped otherwise).
    const bool beside =
        IsServerMark(state) && !kept.empty() && kept.count(HrefPathKey(item->Referer())) > 0;
    if (beside) {
      if (IsRemovedStatus(item->Status())) {
        DropItem(Folder, item);
        continue;
      }
      if (Storage != nullptr) item->SetItemState(wdisNone);
    }
    // Posted, or kept from the storage, but not named by a full listing: the server no
    // longer has it.
    if (Completed && ClearStored && (state == wdisDoneInServer || state == wdisNone)) {
      DropItem(Folder, item);
      continue;
    }
    if (!beside && IsServerMark(state) && IsRemovedStatus(item->Status()))
      item->SetItemState(wdisDeletedInServer);
    // A change still to be sent is stored again, with its mark, after the clear.
    if (cleared && HoldsClientChange(item)) Storage->InsertItem(Folder.Service, Username, item);
    if (Storage != nullptr) Storage->SynchronizeItem(Folder.Service, Username, item);
    const TWebdavItemState now = item->ItemState();
    if (now == wdisDeletedInClient || now == wdisDeletedInServer) {
      DropItem(Folder, item);
    } else if (Storage != nullptr && (now == wdisUpdatedInServer || now == wdisInsertedInServer ||
                                      now == wdisDoneInServer)) {
      // The storage holds it now; a later synchronisation must not fetch or store it again.
      item->SetItemState(wdisNone);
    }
  }
  if (Storage == nullptr) return;
  if (Completed || Folder.SyncToken->empty())
    Storage->SetSyncToken(Folder.Service, Username, *Folder.SyncToken, ComponentType);
}

}  // namespace nephora::webdav::internal
