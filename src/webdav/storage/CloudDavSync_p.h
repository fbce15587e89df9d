#pragma once
// What the CalDAV and CardDAV clients share when they exchange a folder (a calendar or an
// address book) with a sync storage: loading its token and items and posting the stored
// client changes before the refresh, handing its items to the storage afterwards.
// Not part of the public API.

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "webdav/protocol/CloudWebDavItems.h"
#include "webdav/protocol/CloudWebDavSync.h"

namespace nephora::webdav {
class TWebDavSyncStorageBase;
}

namespace nephora::webdav::internal {

/// One folder as the storage exchange sees it. Items and SyncToken belong to the folder.
struct TDavSyncFolder {
  std::string Service;  // the storage key: "CALDAV;" or "CARDDAV;" + the folder's href
  std::string* SyncToken = nullptr;
  TWebDavItemCollection* Items = nullptr;
  /// The client's flat list, which points into Items (non-owning; may be nullptr).
  TWebDavItemList* Flat = nullptr;
};

/// True when a status line says the member is gone: its numeric code is 404, whatever the
/// protocol token, letter case, blanks or reason phrase.
bool IsRemovedStatus(const std::string& Status);

/// Before the refresh: forgets the stored token unless Synching, reads the stored token and
/// items, posts their client changes. Without a token the folder's items are emptied (see
/// StartDavFolderOver) and the answer is true: the storage's items are to be cleared once the
/// folder's refresh has completed. A write conflict (EWebDavConflict) keeps the item with
/// its change and goes on; the first one comes back in Conflict (when it holds none yet).
/// Any other failing post raises the HTTP client's exception.
bool LoadDavFolder(TWebDavSyncStorageBase& Storage, const std::string& Username,
                   TWDComponentType ComponentType, bool Synching, const TDavSyncFolder& Folder,
                   std::exception_ptr& Conflict);

/// Empties a folder whose listing starts without a token. What was just posted stays until
/// the storage has taken it, so that its stored client mark goes even when the listing
/// fails, and so does every change of the application not yet on the server. With
/// KeepStored (the folder's items came from a storage, which is cleared once the listing
/// completed) the stored copies of server items stay as well: the listing finds them, and
/// those whose entity tag it names again are not fetched again; those it does not name go
/// when the folder is synchronised (SynchronizeDavFolder).
void StartDavFolderOver(const TDavSyncFolder& Folder, bool KeepStored);

/// The folders that started a refresh without a token (their stored items are cleared once
/// their refresh completed).
using TDavFoldersToClear = std::vector<const TCollectionItem*>;

/// A folder of a refresh (Key, its calendar or address book) whose listing starts over
/// without a token because the server refused it: StartDavFolderOver, keeping the stored
/// copies when there is a synchroniser, whose items of the folder are then cleared once the
/// folder's refresh completed (Key joins ToClear, once).
void RestartDavFolder(TWebDavSyncBase* Synchronizer, const TCollectionItem* Key,
                      const TDavSyncFolder& Folder, TDavFoldersToClear& ToClear);

/// After the refresh: removed members become wdisDeletedInServer, every item goes to the
/// storage (when there is one) and deleted ones leave the folder; then the token is stored.
/// For a folder whose refresh did not complete, the items the refresh marked stay as they
/// are and out of the storage, and only an emptied (refused) token is stored. The items
/// handed over lose the server marks the refresh gave them. ClearStored clears the stored
/// items first when the folder completed; the changes of the application still to be sent
/// are then stored again with their marks, and items the full listing did not name (stored
/// copies, posted changes) leave the folder. The server's version of a resource whose change
/// is kept beside it (a write conflict) is not stored over that change.
void SynchronizeDavFolder(TWebDavSyncStorageBase* Storage, const std::string& Username,
                          TWDComponentType ComponentType, const TDavSyncFolder& Folder,
                          bool Completed, bool ClearStored);

/// LoadDavFolder for every folder of Folders (calendars or address books), in order, after
/// every folder was marked as not refreshed; nothing more without a synchroniser. View gives
/// the TDavSyncFolder of a folder.
template <class Folders, class ViewOf>
void LoadDavFolders(TWebDavSyncBase* Synchronizer, const std::string& Username,
                    TWDComponentType ComponentType, bool Synching, const Folders& Collection,
                    ViewOf&& View, TDavFoldersToClear& ToClear, std::exception_ptr& Conflict) {
  ToClear.clear();
  // Only the folders this refresh reaches may count as refreshed.
  for (int i = 0; i < Collection.Count(); ++i) Collection.Items(i)->SetRefreshCompleted(false);
  if (Synchronizer == nullptr) return;
  TWebDavSyncStorageBase& storage = *Synchronizer->Storage();
  for (int i = 0; i < Collection.Count(); ++i)
    if (LoadDavFolder(storage, Username, ComponentType, Synching, View(Collection.Items(i)),
                      Conflict))
      ToClear.push_back(Collection.Items(i));
}

/// Posts the client changes of every folder of Folders (calendars or address books) that
/// Posts answers true for, in order. A write conflict (EWebDavConflict) stops neither the
/// folder's other items nor the other folders: the first one comes back (nullptr for none).
/// Any other failing post raises the HTTP client's exception.
template <class Folders, class Pred>
std::exception_ptr PostDavFolders(const Folders& Collection, Pred Posts) {
  std::exception_ptr first;
  for (int i = 0; i < Collection.Count(); ++i) {
    if (!Posts(Collection.Items(i))) continue;
    const std::exception_ptr met = Collection.Items(i)->Items()->PostItems();
    if (!first) first = met;
  }
  return first;
}

/// Raises Conflict, the first write conflict met (PostDavFolders, LoadDavFolder); nothing for
/// nullptr.
inline void RaiseConflict(std::exception_ptr Conflict) {
  if (Conflict) std::rethrow_exception(Conflict);
}

/// SynchronizeDavFolder for every folder of Folders, in order; gives the storage (nullptr
/// without a synchroniser), which the caller has save the folder list and its data.
template <class Folders, class ViewOf>
TWebDavSyncStorageBase* SynchronizeDavFolders(TWebDavSyncBase* Synchronizer,
                                              const std::string& Username,
                                              TWDComponentType ComponentType,
                                              const Folders& Collection, ViewOf&& View,
                                              TDavFoldersToClear& ToClear) {
  TWebDavSyncStorageBase* storage = Synchronizer ? Synchronizer->Storage() : nullptr;
  for (int i = 0; i < Collection.Count(); ++i) {
    const auto* folder = Collection.Items(i);
    const bool clear = std::find(ToClear.begin(), ToClear.end(), folder) != ToClear.end();
    SynchronizeDavFolder(storage, Username, ComponentType, View(Collection.Items(i)),
                         folder->RefreshCompleted(), clear);
  }
  ToClear.clear();
  return storage;
}

}  // namespace nephora::webdav::internal
