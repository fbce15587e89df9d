#pragma once
// What the CalDAV and CardDAV clients share when they exchange a folder (a calendar or an
// address book) with a sync storage: loading its token and items and posting the stored
// client changes before the refresh, handing its items to the storage afterwards.
// Not part of the public API.

#include <string>

#include "webdav/CloudWebDavItems.h"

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
/// items, posts their client changes. Without a token the folder's items are emptied (those
/// just posted stay, so that their stored marks are cleared afterwards) and the answer is
/// true: the storage's items are to be cleared once the folder's refresh has completed.
/// A failing post raises the HTTP client's exception.
bool LoadDavFolder(TWebDavSyncStorageBase& Storage, const std::string& Username,
                   TWDComponentType ComponentType, bool Synching, const TDavSyncFolder& Folder);

/// After the refresh: removed members become wdisDeletedInServer, every item goes to the
/// storage (when there is one) and deleted ones leave the folder; then the token is stored.
/// For a folder whose refresh did not complete, the items the refresh marked stay as they
/// are and out of the storage, and only an emptied (refused) token is stored. The items
/// handed over lose the server marks the refresh gave them. ClearStored clears the stored
/// items first when the folder completed.
void SynchronizeDavFolder(TWebDavSyncStorageBase* Storage, const std::string& Username,
                          TWDComponentType ComponentType, const TDavSyncFolder& Folder,
                          bool Completed, bool ClearStored);

}  // namespace nephora::webdav::internal
