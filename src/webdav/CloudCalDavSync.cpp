// The CalDAV client's exchange with a sync storage around the refresh of its calendars.

#include <algorithm>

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

void TCustomCalDav::LoadFromSynchronizer() {
  FStoredToClear.clear();
  // Only the calendars this refresh reaches may count as refreshed.
  for (int i = 0; i < FCalendars->Count(); ++i) FCalendars->Items(i)->SetRefreshCompleted(false);
  TWebDavSyncBase* synchronizer = GetSynchronizer();
  if (synchronizer == nullptr) return;
  TWebDavSyncStorageBase& storage = *synchronizer->Storage();
  const std::string username = GetUsername();
  // System folders take part: their stored client changes are posted as well.
  for (int i = 0; i < FCalendars->Count(); ++i) {
    TCalDavCalendar* calendar = FCalendars->Items(i);
    if (internal::LoadDavFolder(storage, username, wdctCalDav, FSynching,
                                SyncFolder(calendar, FCalDavItems.get())))
      FStoredToClear.push_back(calendar);
  }
}

void TCustomCalDav::Synchronize() {
  TWebDavSyncBase* synchronizer = GetSynchronizer();
  TWebDavSyncStorageBase* storage = synchronizer ? synchronizer->Storage() : nullptr;
  const std::string username = GetUsername();
  for (int i = 0; i < FCalendars->Count(); ++i) {
    TCalDavCalendar* calendar = FCalendars->Items(i);
    const bool clear =
        std::find(FStoredToClear.begin(), FStoredToClear.end(), calendar) != FStoredToClear.end();
    internal::SynchronizeDavFolder(storage, username, wdctCalDav,
                                   SyncFolder(calendar, FCalDavItems.get()),
                                   calendar->RefreshCompleted(), clear);
  }
  FStoredToClear.clear();
  if (storage == nullptr) return;
  storage->SaveCalDav(this);
  storage->Save(wdctCalDav);
}

}  // namespace nephora::webdav
