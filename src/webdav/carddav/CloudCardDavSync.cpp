// The CardDAV client's exchange with a sync storage around the refresh of its address books,
// and the folder list of the client that a storage target keeps.

#include "platform/markup/Xml.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/storage/CloudDavSync_p.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/storage/CloudWebDavStorageTarget.h"

namespace nephora::webdav {
namespace {

// The storage key of an address book is "CARDDAV;" plus its href, the same text CardDavFolderList
// writes as the folder's service; the pointers tie the entry to the card's own token, its items
// and the client's flat list.
internal::TDavSyncFolder SyncFolder(TCardDavCard* Card, TWebDavItemList* Flat) {
  return {"CARDDAV;" + Card->Referer, &Card->SyncToken, Card->Items(), Flat};
}

}  // namespace

// FillPath calls this before any address book is listed; FSynching, passed here, decides whether
// DispatchReport reads a sync listing or reloads the whole address book.
void TCustomCardDav::LoadFromSynchronizer() {
  internal::LoadDavFolders(
      GetSynchronizer(), GetUsername(), wdctCardDav, FSynching, *FCards,
      [this](TCardDavCard* Card) { return SyncFolder(Card, FCardItems.get()); }, FStoredToClear,
      FPostConflict);
}

// FillPath calls this both after the refresh and before rethrowing a failure, so the storage keeps
// what the address books brought up to then.
void TCustomCardDav::Synchronize() {
  TWebDavSyncStorageBase* storage = internal::SynchronizeDavFolders(
      GetSynchronizer(), GetUsername(), wdctCardDav, *FCards,
      [this](TCardDavCard* Card) { return SyncFolder(Card, FCardItems.get()); }, FStoredToClear);
  // Without a storage back, neither the folder list nor the save follows.
  if (storage == nullptr) return;
  storage->SaveCardDav(this);
  storage->Save(wdctCardDav);
}

// ListCard hands this to ListInRounds as the step that starts an address book's listing over,
// using the same key as the other storage calls.
void TCustomCardDav::StartCardOver(TCardDavCard* Card) {
  internal::RestartDavFolder(GetSynchronizer(), Card, SyncFolder(Card, FCardItems.get()),
                             FStoredToClear);
}

// ---------------------------------------------------------------------------------------------
// The folder list a storage target keeps for the client

std::string TWebDavSyncStorageTarget::CardDavFolderList(TCustomCardDav* CardDav) {
  // The list is one XML root holding the client's display text and content type, then one folder
  // element per address book.
  TXmlDocument document;
  TXmlNode root = document.AddChild("carddavfolders");
  root.AddChild("displaytext").SetText(CardDav->DisplayText());
  root.AddChild("contenttype").SetText("CARDDAV");
  const TCardDavCardCollection* cards = CardDav->Cards();
  for (int i = 0; i < cards->Count(); ++i) {
    const TCardDavCard* card = cards->Items(i);
    // The same IsCardFolder test that FillPath uses to pick the address books it refreshes.
    if (!card->IsCardFolder()) continue;
    TXmlNode folder = root.AddChild("folder");
    // Each folder carries the client's DisplayText, not a name of the address book.
    folder.AddChild("displaytext").SetText(CardDav->DisplayText());
    folder.AddChild("href").SetText(card->Referer);
    folder.AddChild("contenttype").SetText("CARDDAV");
    folder.AddChild("service").SetText("CARDDAV;" + card->Referer);
  }
  return document.XML();
}

void TWebDavSyncStorageTarget::SaveCardDav(TCustomCardDav* CardDav) {
  // A target that does not serve CardDAV returns before the storage is validated.
  if (!Serves(wdctCardDav)) return;
  ValidateStorage(true);
  const std::string list = CardDavFolderList(CardDav);
  // The list is kept under "CARDDAV;" plus the client's principal path together with the user
  // name.
  KeepFolderList("CARDDAV;" + CardDav->PrincipalPath(), CardDav->Username(), "CARDDAVFOLDERS",
                 list);
}

}  // namespace nephora::webdav
