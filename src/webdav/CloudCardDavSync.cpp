// The CardDAV client's exchange with a sync storage around the refresh of its address books.

#include <algorithm>

#include "webdav/CloudCardDav.h"
#include "webdav/CloudDavSync_p.h"
#include "webdav/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace {

internal::TDavSyncFolder SyncFolder(TCardDavCard* Card, TWebDavItemList* Flat) {
  return {"CARDDAV;" + Card->Referer, &Card->SyncToken, Card->Items(), Flat};
}

}  // namespace

void TCustomCardDav::LoadFromSynchronizer() {
  FStoredToClear.clear();
  // Only the address books this refresh reaches may count as refreshed.
  for (int i = 0; i < FCards->Count(); ++i) FCards->Items(i)->SetRefreshCompleted(false);
  TWebDavSyncBase* synchronizer = GetSynchronizer();
  if (synchronizer == nullptr) return;
  TWebDavSyncStorageBase& storage = *synchronizer->Storage();
  const std::string username = GetUsername();
  for (int i = 0; i < FCards->Count(); ++i) {
    TCardDavCard* card = FCards->Items(i);
    if (internal::LoadDavFolder(storage, username, wdctCardDav, FSynching,
                                SyncFolder(card, FCardItems.get())))
      FStoredToClear.push_back(card);
  }
}

void TCustomCardDav::Synchronize() {
  TWebDavSyncBase* synchronizer = GetSynchronizer();
  TWebDavSyncStorageBase* storage = synchronizer ? synchronizer->Storage() : nullptr;
  const std::string username = GetUsername();
  for (int i = 0; i < FCards->Count(); ++i) {
    TCardDavCard* card = FCards->Items(i);
    const bool clear =
        std::find(FStoredToClear.begin(), FStoredToClear.end(), card) != FStoredToClear.end();
    internal::SynchronizeDavFolder(storage, username, wdctCardDav,
                                   SyncFolder(card, FCardItems.get()), card->RefreshCompleted(),
                                   clear);
  }
  FStoredToClear.clear();
  if (storage == nullptr) return;
  storage->SaveCardDav(this);
  storage->Save(wdctCardDav);
}

}  // namespace nephora::webdav
