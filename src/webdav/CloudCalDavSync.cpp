// The CalDAV client's exchange with a sync storage around the refresh of its calendars.

#include "webdav/CloudCalDav.h"

#include <algorithm>

#include "webdav/CloudCalDavCalendars.h"
#include "webdav/CloudDavSync_p.h"
#include "webdav/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace {

internal::TDavSyncFolder SyncFolder(TCalDavCalendar* Calendar, TWebDavItemList* Flat) {
  return {"CALDAV;" + Calendar->Referer, &Calendar->SyncToken, Calendar->Items(), Flat};
}

}  // namespace

// System folders take part: their stored client changes are posted as well.
void TCustomCalDav::LoadFromSynchronizer() {
  internal::LoadDavFolders(
      GetSynchronizer(), GetUsername(), wdctCalDav, FSynching, *FCalendars,
      [this](TCalDavCalendar* Calendar) { return SyncFolder(Calendar, FCalDavItems.get()); },
      FStoredToClear, FPostConflict);
}

void TCustomCalDav::Synchronize() {
  TWebDavSyncStorageBase* storage = internal::SynchronizeDavFolders(
      GetSynchronizer(), GetUsername(), wdctCalDav, *FCalendars,
      [this](TCalDavCalendar* Calendar) { return SyncFolder(Calendar, FCalDavItems.get()); },
      FStoredToClear);
  if (storage == nullptr) return;
  storage->SaveCalDav(this);
  storage->Save(wdctCalDav);
}

void TCustomCalDav::StartCalendarOver(TCalDavCalendar* Calendar) {
  internal::StartDavFolderOver(SyncFolder(Calendar, FCalDavItems.get()), GetSynchronizer() != nullptr);
  // With a storage, its items of the folder go once the listing without a token completed.
  if (GetSynchronizer() != nullptr &&
      std::find(FStoredToClear.begin(), FStoredToClear.end(), Calendar) == FStoredToClear.end())
    FStoredToClear.push_back(Calendar);
}

}  // namespace nephora::webdav
