// The CalDAV client's exchange with a sync storage around the refresh of its calendars.

#include "webdav/CloudCalDav.h"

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
  internal::RestartDavFolder(GetSynchronizer(), Calendar, SyncFolder(Calendar, FCalDavItems.get()),
                             FStoredToClear);
}

}  // namespace nephora::webdav
