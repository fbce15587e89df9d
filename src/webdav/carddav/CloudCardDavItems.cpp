// Contacts of the CardDAV client, and the refresh of the address books: listing, multiget and
// their reply parsers.

#include "webdav/carddav/CloudCardDavItems.h"

#include "core/convert/CloudDates.h"
#include "formats/CloudvCard.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Environment.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/carddav/CloudCardDavFilter.h"
#include "webdav/protocol/CloudDavDiscovery_p.h"
#include "webdav/protocol/CloudDavReports_p.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDav_p.h"
#include "webdav/storage/CloudDavSync_p.h"

namespace nephora::webdav {
namespace {

constexpr const char* kCRLF = "\r\n";

// A WebDAV creation date is RFC 3339 text; an HTTP date is read too. A text that is neither
// leaves the date unset rather than failing the listing.
void ReadCreationDate(TWebDavItem* Item, const std::string& Text) {
  try {
    Item->SetCreationDate(Text.find(',') != std::string::npos ? TWebDavBase::WDTimeToDateTime(Text)
                                                              : IsoToDateTime(Trim(Text), true));
  } catch (const Exception&) {
  }
}

void ReadListedProp(TWebDavItem* Item, const TXmlNode& P) {
  const std::string name = P.LocalName();
  if (name == "displayname") {
    Item->SetDisplName(P.Text());
  } else if (name == "getcontentlength") {
    const std::string text = P.Text();
    if (!text.empty()) Item->SetSize(StrToInt64(text));
  } else if (name == "creationdate") {
    const std::string text = P.Text();
    if (!text.empty()) ReadCreationDate(Item, text);
  } else if (name == "getlastmodified") {
    const std::string text = P.Text();
    if (!text.empty()) Item->SetModifiedDate(TWebDavBase::WDTimeToDateTime(text));
  } else if (name == "getetag") {
    Item->SetETag(P.Text());
  } else if (name == "address-data") {
    Item->SetContentType(kCardDavContentType);
    Item->SetStringData(P.Text());
  }
}

std::string NewCardDavID(const TGUID& Guid) {
  return LowerCase(std::to_string(Guid.D1) + "-" + std::to_string(Guid.D2) + "-" +
                   std::to_string(Guid.D3) + "-" + std::to_string(Random(50000000)));
}

}  // namespace

std::string internal::NewCardDavID() {
  return webdav::NewCardDavID(CreateGUID());
}

// ---------------------------------------------------------------------------------------------
// TCardDavItem

TCardDavItem::TCardDavItem() {
  FComponentType = wdctCardDav;
}

TCardDavItem::~TCardDavItem() = default;

std::unique_ptr<TWebDavOptions> TCardDavItem::CreateOptions() {
  return std::make_unique<TCardDavOptions>();
}

TCardDavOptions* TCardDavItem::Options() {
  return static_cast<TCardDavOptions*>(TWebDavItem::Options());
}

TCardDavCard* TCardDavItem::Card() const {
  auto* collection = dynamic_cast<TCardDavItemCollection*>(Collection());
  return collection ? collection->Card : nullptr;
}

TWexvCard* TCardDavItem::GetvCard() {
  if (!FvCard) FvCard = MakeComponent<TWexvCard>();
  return FvCard.get();
}

void TCardDavItem::SetvCard(std::unique_ptr<TWexvCard> Value) {
  FvCard = std::move(Value);
}

void TCardDavItem::SetStringData(const std::string& Value) {
  if (Value.empty()) return;
  FLoaded = true;
  TWebDavItem::SetStringData(Value);
  TStringStream text(Value);
  GetvCard()->LoadFromStream(text);
}

void TCardDavItem::RestoreContent(const std::string& Text) {
  TWebDavItem::RestoreContent(Text);
  if (Text.empty()) {
    FvCard.reset();
    return;
  }
  GetvCard()->LoadFromStream(*FContentStream);
  FContentStream->SetPosition(0);
}

void TCardDavItem::SaveToStream() {
  TWexvCard* card = GetvCard();
  for (TvContact* contact : *card->vContacts()) {
    // A card read from the server is written back in its own version; a new one as 3.0.
    if (!contact->WasRead()) contact->vCardVersion = vv30;
    const TGUID guid = CreateGUID();
    if (contact->ID.empty()) contact->ID = NewCardDavID(guid);
  }
  auto stream = std::make_unique<TWDStringStream>();
  card->SaveToStream(*stream);
  FContentStream = std::move(stream);
}

void TCardDavItem::LoadFromStream() {
  const std::string text = GetStringData();
  auto stream = std::make_unique<TWDStringStream>();
  stream->WriteString(text);
  stream->SetPosition(0);
  GetvCard()->LoadFromStream(*stream);
  FContentStream = std::move(stream);
}

std::string TCardDavItem::GetDisplayText() {
  if (!FvCard || FvCard->vContacts()->Count() == 0) return FDisplayText;
  const TvContact* contact = FvCard->vContacts()->Items(0);
  if (!contact->FullName.empty()) return contact->FullName;
  if (!contact->FirstName.empty() || !contact->LastName.empty())
    return contact->FirstName + " " + contact->LastName;
  if (!contact->NickName.empty()) return contact->NickName;
  return "Unknown Contact";
}

void TCardDavItem::Update() {
  TWDStringStream stream;
  GetvCard()->SaveToStream(stream);
  TWebDavItem::Update(&stream);
}

void TCardDavItem::Upload() {
  TWDStringStream stream;
  GetvCard()->SaveToStream(stream);
  stream.SetPosition(0);
  TWebDavItem::Upload(&stream);
}

// ---------------------------------------------------------------------------------------------
// TCardDavItemCollection

TCardDavItemCollection::TCardDavItemCollection(TWebDavItem* AParentItem, TCardDavCard* ACard,
                                               TCustomCardDav* AOwner)
    : TWebDavItemCollection(AParentItem, AOwner), Card(ACard) {}

std::unique_ptr<TWebDavItem> TCardDavItemCollection::GetItemClass() const {
  return std::make_unique<TCardDavItem>();
}

// ---------------------------------------------------------------------------------------------
// TCardDavItemList

TCardDavItemList::TCardDavItemList(TCustomCardDav* AOwner) : TWebDavItemList(AOwner) {}

TCustomCardDav* TCardDavItemList::CardDav() const {
  return static_cast<TCustomCardDav*>(FOwner);
}

TWebDavItem* TCardDavItemList::GetNew(const std::string& Folder) {
  TCardDavCard* card = CardDav()->Cards()->GetCard(Folder);
  if (!card) throw Exception("Folder " + Folder + " Not Exists");
  return card->Items()->Add();
}

TWebDavItem* TCardDavItemList::InternalInsert(const std::string& Folder) {
  CardDav()->RequireActive();
  auto* item = static_cast<TCardDavItem*>(GetNew(Folder));
  // The new resource goes into the address book that receives it.
  item->SetReferer(
      TWebDavBase::MergeUrlPath(item->Card()->Referer, internal::NewCardDavID() + ".vcf"));
  item->SetContentType(kCardDavContentType);
  item->SetItemState(wdisInsertedInClient);
  return item;
}

TWebDavItem* TCardDavItemList::InternalUpdate(int Index) {
  return TWebDavItemList::Items(Index == -1 ? CurrentIndex() : Index);
}

void TCardDavItemList::Post() {
  CardDav()->Cards()->SyncToServer();
}

// ---------------------------------------------------------------------------------------------
// TCustomCardDav: the refresh of the address books

void TCustomCardDav::FillPath(const std::string& /*Path*/, TWebDavItemCollection* /*AItems*/) {
  FPostConflict = nullptr;
  try {
    // A failing post of a stored change also ends the refresh; the storage still saves.
    LoadFromSynchronizer();
    for (int i = 0; i < FCards->Count(); ++i) {
      TCardDavCard* card = FCards->Items(i);
      if (card->IsCardFolder()) RefreshCard(card);
    }
  } catch (...) {
    // The storage gets what the address books before the failure brought.
    FPostConflict = nullptr;
    Synchronize();
    throw;
  }
  Synchronize();
  Fillitems();
  // A stored change the server refused because its resource changed there was kept; the
  // refresh brought the server's version beside it. Now the application hears of it.
  internal::RaiseConflict(std::exchange(FPostConflict, nullptr));
}

void TCustomCardDav::RefreshCard(TCardDavCard* Card) {
  Card->SetRefreshCompleted(false);
  TCardDavItemCollection* items = Card->Items();
  // A refresh that fails leaves the address book and its token as they were: the next
  // synchronisation asks for the same changes again.
  internal::RefreshFolderWhole(*this, *items, FCardItems.get(), Card->SyncToken, [&] {
    bool tokenDropped = false;
    ListCard(Card, tokenDropped);
    // Only what the listing did not bring, nor holds as of the tag listed, is fetched; a
    // multiget needs at least one href (RFC 6352, 8.7).
    if (internal::AnyMarkedForFetch(items))
      DispatchReportData(Report(Card->Referer, ProvideItemDataRequest(items), 0), items);
  });
  Card->SetRefreshCompleted(true);
}

void TCustomCardDav::ListCard(TCardDavCard* Card, bool& TokenDropped) {
  TCardDavItemCollection* items = Card->Items();
  if (!Card->SupportSync()) {
    DispatchReport(PropFind(Card->Referer, internal::kListingPropfindBody, 1), items);
    return;
  }
  struct Rounds {
    bool& Continues;
    ~Rounds() { Continues = false; }
  } rounds{FListingContinues};
  // A full reload sends its token only while it continues after a reply cut short.
  internal::ListInRounds(
      FSynching, Card->SyncToken, TokenDropped,
      [&](bool Continues) {
        FListingContinues = Continues;
        return Report(Card->Referer, ProvideReportRequest(Card), 1);
      },
      [&](const std::string& Reply) {
        DispatchReport(Reply, items);
        return FListingTruncated;
      },
      [&] { StartCardOver(Card); });
}

std::string TCustomCardDav::ProvideReportRequest(TCardDavCard* Card) {
  if (!Card->SupportSync()) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?>") + kCRLF +
           "<C:addressbook-query xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">" +
           kCRLF + "<D:prop>" + kCRLF + "<D:getetag/>" + kCRLF + "<D:href/>" + kCRLF + "</D:prop>" +
           kCRLF + "<C:filter>" + kCRLF + "<C:prop-filter name=\"NICKNAME\"> " + kCRLF +
           "<C:text-match collation=\"i;unicode-casemap\" match-type=\"equals\"" + kCRLF +
           ">me</C:text-match>" + kCRLF + "</C:prop-filter>" + kCRLF + "</C:filter>" + kCRLF +
           "</C:addressbook-query>" + kCRLF;
  }
  // A full reload asks for every member, whatever token the address book holds; a listing
  // cut short continues from the token of its last round.
  const std::string token = FSynching || FListingContinues ? Card->SyncToken : std::string();
  return internal::SyncCollectionBody(token, "<D:getetag /><D:getcontenttype /><D:address-data />");
}

std::string TCustomCardDav::ProvideItemDataRequest(TWebDavItemCollection* AItems) {
  return internal::MultigetBody(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:addressbook-multiget "
      "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop xmlns:D=\"DAV:\"><D:getetag "
      "/><C:address-data/></D:prop>",
      "C:addressbook-multiget", AItems);
}

void TCustomCardDav::DispatchReport(const std::string& Reply, TWebDavItemCollection* AItems) {
  TCustomWebDav::DispatchReport(Reply, AItems);
  FResult = Reply;
  FListingTruncated = false;
  TXmlDocument doc;
  const bool whole = !FSynching;
  if (whole) {
    doc.LoadFromXML(Reply);  // an error leaves the items as they were
    internal::RequireMultistatus(*this, doc.DocumentElement());
  }
  if (!FSynching && !FListingContinues) {
    // Items must never point at a freed contact, also when this refresh fails later on. An
    // application's change not yet on the server stays.
    internal::ClearServerItems(FCardItems.get(), AItems);
  }
  auto* cards = dynamic_cast<TCardDavItemCollection*>(AItems);
  TCardDavCard* card = cards ? cards->Card : nullptr;
  internal::THrefIndex index(
      AItems, internal::FolderOrigin(GetUrl(), card ? card->Referer : std::string()));
  const auto read = [&](const TXmlNode& Root) {
    for (const TXmlNode& child : Root.ChildNodes()) {
      const std::string name = child.LocalName();
      if (name == "sync-token") {
        if (card) card->SyncToken = child.Text();
        continue;
      }
      if (name != "response") continue;
      if (card && internal::IsTruncationMarker(child, card->Referer)) {
        FListingTruncated = true;
        continue;
      }
      TWebDavItem* item = nullptr;
      internal::TListedState before;
      if (!FSynching) {
        item = AItems->Add();
        item->SetItemState(wdisInsertedInServer);
        before = internal::BeginListed(item);
      }
      for (const TXmlNode& c : child.ChildNodes()) {
        const std::string part = c.LocalName();
        if (part == "href") {
          const std::string href = c.Text();
          if (FSynching) {
            if (item) internal::EndListed(item, before);
            // An href on another origin names no member of this address book.
            item = index.FindOrAdd(href);
            if (item) item->SetItemState(wdisUpdatedInServer);
            if (item) before = internal::BeginListed(item);
          } else if (item && !index.Origin().Names(href)) {
            AItems->Delete(AItems->Count() - 1);  // the item of this response, added last
            item = nullptr;
          } else if (item) {
            item->SetReferer(href);
          }
        } else if (!item) {
          continue;
        } else if (part == "status") {
          item->SetStatus(c.Text());
        } else if (part == "propstat") {
          for (const TXmlNode& prop : c.ChildNodes()) {
            if (prop.LocalName() != "prop") continue;
            for (const TXmlNode& p : prop.ChildNodes()) ReadListedProp(item, p);
          }
        }
      }
      if (item) internal::EndListed(item, before);
    }
  };
  // A sync listing may be read a piece at a time: one that fails part-way leaves the token
  // as it was (the token comes last), so the next sync lists the same changes again.
  if (whole)
    read(doc.DocumentElement());
  else
    internal::ReadMultistatus(*this, Reply, read);
}

void TCustomCardDav::DispatchPropfind(const std::string& Reply, TWebDavItemCollection* AItems) {
  DispatchReport(Reply, AItems);
}

void TCustomCardDav::FetchListByPropfind(const std::string& Path, TWebDavItemCollection* AItems) {
  DispatchPropfind(PropFind(Path, ProvidePropfindRequest(), 1), AItems);
}

void TCustomCardDav::DispatchReportData(const std::string& Reply, TWebDavItemCollection* AItems) {
  FResult = Reply;
  auto* cards = dynamic_cast<TCardDavItemCollection*>(AItems);
  internal::THrefIndex index(
      AItems, internal::FolderOrigin(GetUrl(),
                                     cards && cards->Card ? cards->Card->Referer : std::string()));
  int position = 0;
  // Each response fills an item of its own: a reply read a piece at a time leaves no item
  // half filled should a later piece fail.
  internal::ReadMultistatus(*this, Reply, [&](const TXmlNode& Root) {
    for (const TXmlNode& response : Root.ChildNodes()) {
      TWebDavItem* current = nullptr;
      for (const TXmlNode& c : response.ChildNodes()) {
        const std::string part = c.LocalName();
        if (part == "href") {
          current = internal::MultigetTarget(AItems, index, position, c.Text(), true);
        } else if (part == "propstat" && current) {
          for (const TXmlNode& prop : c.ChildNodes()) {
            if (prop.LocalName() != "prop") continue;
            for (const TXmlNode& p : prop.ChildNodes()) {
              // The tag of the data read: a later write must be based on exactly this.
              if (p.LocalName() == "getetag") current->SetETag(p.Text());
              if (p.LocalName() != "address-data") continue;
              current->SetContentType(kCardDavContentType);
              current->SetStringData(p.Text());
            }
          }
          current = nullptr;
        }
      }
      ++position;
    }
  });
}

void TCustomCardDav::Fillitems() {
  FCardItems->Clear();
  for (int i = 0; i < FCards->Count(); ++i) {
    TCardDavItemCollection* items = FCards->Items(i)->Items();
    for (int k = 0; k < items->Count(); ++k)
      if (items->Items(k)->ItemType() == wiFile &&
          (FCardDavFilter == nullptr || FCardDavFilter->Check(items->Items(k))))
        FCardItems->Add(items->Items(k));
  }
}

}  // namespace nephora::webdav
