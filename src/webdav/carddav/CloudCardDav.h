#pragma once
// The CardDAV client: discovery of the address-book home set, the address books found in it
// and the contacts loaded from them (CloudCardDavItems.h).

#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "webdav/carddav/CloudCardDavItems.h"
#include "webdav/protocol/CloudWebDavClient.h"

namespace nephora::webdav {

class TCustomCardDav;
class TWexCardDavFilter;

enum TCardDavServerType : unsigned char {
  cadstStandard,
  cadstYahooContacts,
  cadstICloudContacts,
};

/// One address book on the server. Owns its options and its contacts (Items).
class TCardDavCard : public TCollectionItem {
 public:
  explicit TCardDavCard(TCustomCardDav* AOwner);
  ~TCardDavCard() override;

  std::string ClassName() const override { return "TCardDavCard"; }

  std::string ContentType;  // from supported-address-data
  std::string Version;
  std::string SyncToken;  // the last token of a sync-collection reply or of the storage
  std::string Status;
  std::string Referer;  // the href as the server wrote it (absolute or a path)
  std::string Name;

  TCardDavOptions* Options() const noexcept { return FOptions.get(); }
  TCardDavItemCollection* Items() const noexcept { return FItems.get(); }
  /// The address book's supported-report-set named sync-collection.
  bool SupportSync() const;
  /// Marked as address book, and not the home set itself (paths compared exactly).
  bool IsCardFolder() const;
  bool IsAddressBook() const noexcept { return FAddressBook; }
  void SetAddressBook(bool Value) noexcept { FAddressBook = Value; }
  /// Whether the last refresh of this address book (listing and multiget) completed.
  bool RefreshCompleted() const noexcept { return FRefreshCompleted; }
  void SetRefreshCompleted(bool Value) noexcept { FRefreshCompleted = Value; }

 private:
  TCustomCardDav* FOwner;
  std::unique_ptr<TCardDavOptions> FOptions;
  std::unique_ptr<TCardDavItemCollection> FItems;
  bool FAddressBook = false;
  bool FRefreshCompleted = false;
};

/// The address books of a CardDAV component, which owns the collection.
class TCardDavCardCollection : public TCollection {
 public:
  explicit TCardDavCardCollection(TCustomCardDav* AOwner);

  std::string ClassName() const override { return "TCardDavCardCollection"; }

  TCustomCardDav* Component() const noexcept { return FComponent; }

  TCardDavCard* Add() { return static_cast<TCardDavCard*>(TCollection::Add()); }
  TCardDavCard* Insert(int Index) { return static_cast<TCardDavCard*>(TCollection::Insert(Index)); }
  TCardDavCard* Items(int Index) const {
    return static_cast<TCardDavCard*>(TCollection::Items(Index));
  }

  /// The first address book whose name equals Name ignoring case; DefaultCard for an empty
  /// name; nullptr when none matches.
  TCardDavCard* GetCard(const std::string& Name) const;
  /// The first address book; nullptr when there is none.
  TCardDavCard* DefaultCard() const;
  /// Sends the pending client changes of every address book, then rebuilds the component's
  /// Items.
  void SyncToServer();

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TCustomCardDav* FComponent;
};

/// The CardDAV client (RFC 6352). Open finds the address-book home set and its address
/// books; Refresh reloads every address book, Sync asks only for what changed. Items lists
/// the contacts of all address books. Everything runs on the caller's thread.
class TCustomCardDav : public TCustomWebDav {
 public:
  explicit TCustomCardDav(TComponent* AOwner);
  ~TCustomCardDav() override;

  std::string ClassName() const override { return "TCustomCardDav"; }

  bool SupportSync() const noexcept { return !FSyncToken.empty(); }
  TCardDavItemList* Items() const noexcept { return FCardItems.get(); }
  TCardDavCardCollection* Cards() const noexcept { return FCards.get(); }
  const std::string& SyncToken() const noexcept { return FSyncToken; }
  void SetSyncToken(const std::string& Value) { FSyncToken = Value; }
  TCardDavServerType ServerType() const noexcept { return FServerType; }
  void SetServerType(TCardDavServerType Value) noexcept { FServerType = Value; }
  const std::string& AddressBookHomeSet() const noexcept { return FAddressBookHomeSet; }
  const std::string& UniqueID() const noexcept { return FUniqueID; }
  /// Refused while active.
  void SetUniqueID(const std::string& Value);
  /// The contact filter of Items (not owned); also the base's filter.
  TWexCardDavFilter* Filter() const noexcept { return FCardDavFilter; }
  /// Leaves the old filter, links to Value, then refreshes unless the application is
  /// terminating.
  void SetFilter(TWexCardDavFilter* Value);

  // Overrides, in slot order.
  void SetUrl(const std::string& Value) override;
  std::string GetUrl() override;
  void Close() override;
  void Sync() override;
  std::string GetOptionsPath() override { return GetPropFindPath(); }
  std::string GetPropFindPath() override;
  std::string GetReportPath() override;
  void DoActivateInit() override;
  std::string ProvidePropfindRequest() override { return {}; }
  /// The refresh of every address book; both arguments are ignored.
  void FillPath(const std::string& Path, TWebDavItemCollection* AItems) override;
  void DispatchPropfind(const std::string& Reply, TWebDavItemCollection* AItems) override;
  void FetchListByPropfind(const std::string& Path, TWebDavItemCollection* AItems) override;
  void ApplyFilter() override { Fillitems(); }
  void UnlinkTarget(TBaseConnectedComponent* Target) override;
  /// Clears SyncToken and reloads every address book in full.
  void Refresh() override;
  /// Before the refresh, with a synchroniser: per address book, the stored token (forgotten
  /// first unless synchronising) and items, whose client changes are posted; without a token
  /// the address book starts empty.
  void LoadFromSynchronizer() override;
  /// After the refresh, also a failed one: removed contacts (status 404) leave the address
  /// books; with a synchroniser every item goes to its storage, the tokens are stored and
  /// the storage saves. An address book whose refresh did not complete keeps its stored
  /// items and token (an emptied one is stored) and none of its server changes are stored.
  void Synchronize() override;

  // Discovery and reports.
  void DispatchAddressBookHomeSet(const std::string& Reply);
  void DispatchCardHomeRequest(const std::string& Reply);
  /// The listing REPORT body of an address book: sync-collection, or for an address book
  /// without sync support the addressbook-query.
  std::string ProvideReportRequest(TCardDavCard* Card);
  using TCustomWebDav::ProvideReportRequest;
  /// The addressbook-multiget body for the marked items of the collection.
  std::string ProvideItemDataRequest(TWebDavItemCollection* AItems);
  /// Reads a listing reply (sync-collection or PROPFIND) into the address book's items.
  void DispatchReport(const std::string& Reply, TWebDavItemCollection* AItems) override;
  /// Reads a multiget reply into the items.
  void DispatchReportData(const std::string& Reply, TWebDavItemCollection* AItems);
  /// Rebuilds Items from the file items of every address book.
  void Fillitems();

  /// Raises the base's error when the component is not active.
  void RequireActive() { RequiresActiveState(); }

 protected:
  void Init() override;
  void Done() override;

 private:
  std::string MixedUserName();
  /// Makes Href's scheme and host the server root when it holds a scheme (never moving from
  /// https to http); gives its path.
  std::string MoveRootTo(const std::string& Href);
  /// The refresh of one address book: its listing and the fetch of what it marked, whole or
  /// not at all (a failure leaves its contacts and sync token as they were, and raises).
  void RefreshCard(TCardDavCard* Card);
  /// The listing of one address book, following a sync-collection reply cut short. A token
  /// the server refuses is dropped (TokenDropped) and the listing starts over without it,
  /// once.
  void ListCard(TCardDavCard* Card, bool& TokenDropped);
  /// Empties an address book whose listing starts over without a token (the application's
  /// changes and the contacts just posted stay); its stored items are cleared once its
  /// refresh completed.
  void StartCardOver(TCardDavCard* Card);

  std::string FStartUrl;
  std::string FServerRoot;
  std::unique_ptr<TCardDavCardCollection> FCards;
  std::string FSyncToken;
  std::string FUniqueID;
  TWexCardDavFilter* FCardDavFilter = nullptr;
  std::unique_ptr<TCardDavItemList> FCardItems;
  TCardDavServerType FServerType = cadstStandard;
  std::string FAddressBookHomeSet;
  // True while a listing continues after a reply that the server cut short (507): the items
  // of the earlier rounds stay.
  bool FListingContinues = false;
  // Set by DispatchReport when the reply was cut short.
  bool FListingTruncated = false;
  // Address books that started this refresh without a token: their stored items are
  // cleared once their refresh completed.
  std::vector<const TCollectionItem*> FStoredToClear;
};

/// The palette's CardDAV client.
class TWexCardDav : public TCustomCardDav {
 public:
  explicit TWexCardDav(TComponent* AOwner) : TCustomCardDav(AOwner) {}
  std::string ClassName() const override { return "TWexCardDav"; }

  // Const readers of the published properties whose getters are virtual and non-const.
  std::string PublishedUsername() const { return Self()->GetUsername(); }
  std::string PublishedUrl() const { return Self()->GetUrl(); }
  std::string PublishedVersion() const { return Self()->GetVersion(); }
  TWebDavSyncBase* PublishedSynchronizer() const { return Self()->GetSynchronizer(); }

 private:
  TWexCardDav* Self() const { return const_cast<TWexCardDav*>(this); }
};

/// The CardDAV client preset to the iCloud server.
class TiCloudContacts : public TWexCardDav {
 public:
  explicit TiCloudContacts(TComponent* AOwner);
  std::string ClassName() const override { return "TiCloudContacts"; }
};

}  // namespace nephora::webdav
