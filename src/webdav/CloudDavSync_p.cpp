// The storage exchange of one calendar or address book, shared by the CalDAV and CardDAV
// clients.

#include "webdav/CloudDavSync_p.h"

#include <vector>

#include "platform/SysUtils.h"
#include "webdav/CloudDavReports_p.h"
#include "webdav/CloudWebDavStorage.h"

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
                   TWDComponentType ComponentType, bool Synching, const TDavSyncFolder& Folder) {
  if (!Synching) Storage.SetSyncToken(Folder.Service, Username, std::string(), ComponentType);
  *Folder.SyncToken = Storage.GetSyncToken(Folder.Service, Username, ComponentType);
  if (Folder.Flat != nullptr) ForgetItemsOf(Folder.Flat, Folder.Items);
  Folder.Items->Clear();
  Storage.QueryItems(Folder.Service, Username, Folder.Items, ComponentType);
  Folder.Items->SyncToServer();
  if (!Folder.SyncToken->empty()) return false;
  // The folder starts over. What was just posted stays until the storage has taken it, so
  // that its stored client mark goes even when the listing fails; the stored items
  // themselves are cleared only once the folder's refresh completed.
  for (int i = Folder.Items->Count() - 1; i >= 0; --i)
    if (Folder.Items->Items(i)->ItemState() != wdisDoneInServer)
      DropItem(Folder, Folder.Items->Items(i));
  return true;
}

void SynchronizeDavFolder(TWebDavSyncStorageBase* Storage, const std::string& Username,
                          TWDComponentType ComponentType, const TDavSyncFolder& Folder,
                          bool Completed, bool ClearStored) {
  if (Storage != nullptr && Completed && ClearStored)
    Storage->ClearItems(Folder.Service, Username, ComponentType);
  std::vector<TWebDavItem*> snapshot;
  snapshot.reserve(static_cast<std::size_t>(Folder.Items->Count()));
  for (int i = 0; i < Folder.Items->Count(); ++i) snapshot.push_back(Folder.Items->Items(i));
  for (TWebDavItem* item : snapshot) {
    const TWebdavItemState state = item->ItemState();
    // Marks of a refresh that did not complete are not trusted: the data may be missing and
    // the token was not moved on, so the next synchronisation lists them again.
    if (!Completed && IsServerMark(state)) continue;
    // Posted, but not listed by a full listing: the server no longer has it.
    if (Completed && ClearStored && state == wdisDoneInServer) {
      DropItem(Folder, item);
      continue;
    }
    if (IsServerMark(state) && IsRemovedStatus(item->Status()))
      item->SetItemState(wdisDeletedInServer);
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
