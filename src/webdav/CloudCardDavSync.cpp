// The CardDAV client's exchange with a sync storage around the refresh of its address books.

#include "webdav/CloudCardDav.h"

#include <algorithm>

#include "webdav/CloudDavSync_p.h"
#include "webdav/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace {

internal::TDavSyncFolder SyncFolder(TCardDavCard* Card, TWebDavItemList* Flat) {
  return {"CARDDAV;" + Card->Referer, &Card->SyncToken, Card->Items(), Flat};
}

}  // namespace

void TCustomCardDav::LoadFromSynchronizer() {
  internal::LoadDavFolders(
      GetSynchronizer(), GetUsername(), wdctCardDav, FSynching, *FCards,
      [this](TCardDavCard* Card) { return SyncFolder(Card, FCardItems.get()); }, FStoredToClear,
      FPostConflict);
}

void TCustomCardDav::Synchronize() {
  TWebDavSyncStorageBase* storage = internal::SynchronizeDavFolders(
      GetSynchronizer(), GetUsername(), wdctCardDav, *FCards,
      [this](TCardDavCard* Card) { return SyncFolder(Card, FCardItems.get()); }, FStoredToClear);
  if (storage == nullptr) return;
  storage->SaveCardDav(this);
  storage->Save(wdctCardDav);
}

void TCustomCardDav::StartCardOver(TCardDavCard* Card) {
  internal::StartDavFolderOver(SyncFolder(Card, FCardItems.get()), GetSynchronizer() != nullptr);
  // With a storage, its items of the folder go once the listing without a token completed.
  if (GetSynchronizer() != nullptr &&
      std::find(FStoredToClear.begin(), FStoredToClear.end(), Card) == FStoredToClear.end())
    FStoredToClear.push_back(Card);
}

}  // namespace nephora::webdav
