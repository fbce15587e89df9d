// The CardDAV client's exchange with a sync storage around the refresh of its address books.

#include "webdav/CloudCardDav.h"

#include "webdav/CloudDavSync_p.h"
#include "webdav/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace {

// Builds the storage view of one address book: the key is "CARDDAV;" plus the card's href, and the
// token and items point into the card itself, so the shared exchange reads and writes the card's
// own state.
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
  // A null storage means there is nothing to save for the address books.
  if (storage == nullptr) return;
  storage->SaveCardDav(this);
  storage->Save(wdctCardDav);
}

void TCustomCardDav::StartCardOver(TCardDavCard* Card) {
  // Starts one address book over with the same folder view the other two methods use.
  internal::RestartDavFolder(GetSynchronizer(), Card, SyncFolder(Card, FCardItems.get()),
                             FStoredToClear);
}

}  // namespace nephora::webdav
