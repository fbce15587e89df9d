// The CalDAV client's exchange with a sync storage around the refresh of its calendars, and
// the folder list of the client that a storage target keeps.

#include "platform/markup/Xml.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/protocol/CloudWebDavBase.h"
#include "webdav/storage/CloudDavSync_p.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/storage/CloudWebDavStorageTarget.h"

namespace nephora::webdav {
namespace {

// Builds the sync descriptor of one calendar. Its key is "CALDAV;" plus the Referer, so
// "/cal/home/" gives "CALDAV;/cal/home/". It points at the calendar's SyncToken so the helper can
// update the token in place, and it carries the calendar's items and the flat list that all
// calendars share. CalDavFolderList writes the same key as the folder's service.
internal::TDavSyncFolder SyncFolder(TCalDavCalendar* Calendar, TWebDavItemList* Flat) {
  return {"CALDAV;" + Calendar->Referer, &Calendar->SyncToken, Calendar->Items(), Flat};
}

}  // namespace

// System folders take part: their stored client changes are posted as well.
void TCustomCalDav::LoadFromSynchronizer() {
  // Loading, synchronising and restarting all build their descriptors with the same SyncFolder
  // call, so the keys read here match the keys saved later.
  internal::LoadDavFolders(
      GetSynchronizer(), GetUsername(), wdctCalDav, FSynching, *FCalendars,
      [this](TCalDavCalendar* Calendar) { return SyncFolder(Calendar, FCalDavItems.get()); },
      FStoredToClear, FPostConflict);
}

void TCustomCalDav::Synchronize() {
  // The helper returns the storage it used, or nullptr when there is nothing to save.
  TWebDavSyncStorageBase* storage = internal::SynchronizeDavFolders(
      GetSynchronizer(), GetUsername(), wdctCalDav, *FCalendars,
      [this](TCalDavCalendar* Calendar) { return SyncFolder(Calendar, FCalDavItems.get()); },
      FStoredToClear);
  // Without a storage, the folder list is neither built nor kept.
  if (storage == nullptr) return;
  // The folder list is kept before the storage saves the CalDAV content type.
  storage->SaveCalDav(this);
  storage->Save(wdctCalDav);
}

void TCustomCalDav::StartCalendarOver(TCalDavCalendar* Calendar) {
  // Starts one calendar over under the same key it was loaded with, adding it to FStoredToClear.
  internal::RestartDavFolder(GetSynchronizer(), Calendar, SyncFolder(Calendar, FCalDavItems.get()),
                             FStoredToClear);
}

// ---------------------------------------------------------------------------------------------
// The folder list a storage target keeps for the client

std::string TWebDavSyncStorageTarget::CalDavFolderList(TCustomCalDav* CalDav) {
  TXmlDocument document;
  // The root element holds the client's display text and content type, then one folder element per
  // calendar.
  TXmlNode root = document.AddChild("caldavfolders");
  root.AddChild("displaytext").SetText(CalDav->DisplayText());
  root.AddChild("contenttype").SetText("CALDAV");
  const TCalDavCalendarCollection* calendars = CalDav->Calendars();
  for (int i = 0; i < calendars->Count(); ++i) {
    const TCalDavCalendar* calendar = calendars->Items(i);
    // System folders are left out of this list, although LoadFromSynchronizer still syncs them.
    if (calendar->IsSystemFolder()) continue;
    TXmlNode folder = root.AddChild("folder");
    folder.AddChild("displaytext").SetText(calendar->DisplayText);
    folder.AddChild("href").SetText(calendar->Referer);
    folder.AddChild("color").SetText(ColorToHtml(calendar->Color));
    folder.AddChild("contenttype").SetText("CALDAV");
    // The service text repeats the key that SyncFolder builds, so a listed folder can be matched
    // to its stored items.
    folder.AddChild("service").SetText("CALDAV;" + calendar->Referer);
  }
  return document.XML();
}

void TWebDavSyncStorageTarget::SaveCalDav(TCustomCalDav* CalDav) {
  // A target that does not serve CalDAV keeps no folder list.
  if (!Serves(wdctCalDav)) return;
  ValidateStorage(true);
  const std::string list = CalDavFolderList(CalDav);
  // The list is keyed by the principal path, for example "CALDAV;/principals/u/", and stored under
  // the client's user name.
  KeepFolderList("CALDAV;" + CalDav->PrincipalPath(), CalDav->Username(), "CALDAVFOLDERS", list);
}

}  // namespace nephora::webdav
