// The CardDAV client: server types, discovery and address books.

#include "webdav/carddav/CloudCardDav.h"

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "webdav/carddav/CloudCardDavFilter.h"
#include "webdav/protocol/CloudDavDiscovery_p.h"
#include "webdav/protocol/CloudWebDavFilters_p.h"
#include "webdav/protocol/CloudWebDav_p.h"
#include "webdav/storage/CloudDavSync_p.h"

namespace nephora::webdav {
// ---------------------------------------------------------------------------------------------
// TCardDavCard

TCardDavCard::TCardDavCard(TCustomCardDav* AOwner)
    : FOwner(AOwner),
      FOptions(std::make_unique<TCardDavOptions>()),
      FItems(std::make_unique<TCardDavItemCollection>(nullptr, this, AOwner)) {}

TCardDavCard::~TCardDavCard() = default;

// The supported reports are filled from supported-report-set while DispatchCardHomeRequest parses
// the listing.
bool TCardDavCard::SupportSync() const {
  return FOptions->SupportedReports().Contains(crtSyncCollection);
}

bool TCardDavCard::IsCardFolder() const {
  // A response without the addressbook resource type is never a card folder.
  if (!FAddressBook) return false;
  // Without an owner, the home set is compared as an empty string.
  const std::string home = FOwner ? FOwner->AddressBookHomeSet() : std::string();
  // Compared exactly: a server that lists the home set among its children is not misread.
  return internal::HrefPath(home) != internal::HrefPath(Referer);
}

// ---------------------------------------------------------------------------------------------
// TCardDavCardCollection

TCardDavCardCollection::TCardDavCardCollection(TCustomCardDav* AOwner)
    : TCollection(AOwner), FComponent(AOwner) {}

std::unique_ptr<TCollectionItem> TCardDavCardCollection::CreateItem() const {
  // Each new address book gets the collection's component as its owner, which IsCardFolder needs
  // to read the home set.
  return std::make_unique<TCardDavCard>(FComponent);
}

TCardDavCard* TCardDavCardCollection::GetCard(const std::string& Name) const {
  if (Name.empty()) return DefaultCard();
  // Both sides are lower-cased, so "Contacts" matches "contacts". When names repeat, the first one
  // in the collection wins.
  const std::string key = LowerCase(Name);
  for (int i = 0; i < Count(); ++i)
    if (LowerCase(Items(i)->Name) == key) return Items(i);
  return nullptr;
}

TCardDavCard* TCardDavCardCollection::DefaultCard() const {
  return Count() > 0 ? Items(0) : nullptr;
}

void TCardDavCardCollection::SyncToServer() {
  // A write conflict stops neither the address book's other contacts nor the other books.
  const std::exception_ptr conflict =
      internal::PostDavFolders(*this, [](const TCardDavCard*) { return true; });
  // Items is rebuilt before any conflict is raised, so it reflects what was posted even when a
  // conflict is reported.
  if (FComponent) FComponent->Fillitems();
  // Rethrows the conflict saved during posting, if there was one, only after every address book
  // was handled.
  internal::RaiseConflict(conflict);
}

// ---------------------------------------------------------------------------------------------
// TCustomCardDav

TCustomCardDav::TCustomCardDav(TComponent* AOwner) : TCustomWebDav(AOwner) {}

TCustomCardDav::~TCustomCardDav() = default;

// The base is initialised first. FWebDavOptions then points into FOptions, which this object owns,
// so the base works on the CardDAV options. FForceSynchronize starts true, so activation runs
// Sync, not Refresh.
void TCustomCardDav::Init() {
  TCustomWebDav::Init();
  FCards = std::make_unique<TCardDavCardCollection>(this);
  FCardItems = std::make_unique<TCardDavItemList>(this);
  FOptions = std::make_unique<TCardDavOptions>();
  FWebDavOptions = FOptions.get();
  FForceSynchronize = true;
}

void TCustomCardDav::Done() {
  // The flat item list is freed before the address books, because it points into their items.
  FCardItems.reset();
  FCards.reset();
  // The filter is unlinked before both pointers are cleared. FFilter is the base's copy of the
  // same filter.
  if (FCardDavFilter != nullptr) FCardDavFilter->DisconnectComponents(this);
  FCardDavFilter = nullptr;
  FFilter = nullptr;
  TCustomWebDav::Done();
}

void TCustomCardDav::SetFilter(TWexCardDavFilter* Value) {
  internal::RelinkFilter(*this, FCardDavFilter, Value);
}

void TCustomCardDav::UnlinkTarget(TBaseConnectedComponent* Target) {
  TCustomWebDav::UnlinkTarget(Target);
  // When the freed target is this client's filter, the filter pointer is dropped.
  internal::DropFreedFilter(*this, FCardDavFilter, Target);
}

void TCustomCardDav::SetUrl(const std::string& Value) {
  // The URL is only stored here. For a standard server, DoActivateInit splits it into server root
  // and base path.
  FStartUrl = Value;
}

std::string TCustomCardDav::GetUrl() {
  // Yahoo uses its fixed URL until discovery has run and found a root. iCloud uses its fixed URL
  // before initialisation, even if a root is set. A standard server uses the root taken from the
  // start URL or from a later move.
  switch (FServerType) {
    case cadstYahooContacts:
      if (!FInitialized || FServerRoot.empty()) return internal::kYahooCardDavBaseUrl;
      return FServerRoot;
    case cadstICloudContacts:
      return FInitialized ? FServerRoot : std::string(internal::kICloudCardDavBaseUrl);
    default:
      return FServerRoot;
  }
}

std::string TCustomCardDav::MixedUserName() {
  const std::string user = GetUsername();
  // A Yahoo user name without '@' gets the mail suffix appended. Names that already hold '@', and
  // users of every other server type, are left as given.
  if (FServerType == cadstYahooContacts && user.find('@') == std::string::npos)
    return user + internal::kYahooMailSuffix;
  return user;
}

std::string TCustomCardDav::GetPropFindPath() {
  // Before discovery, Yahoo asks for the principal path built from the mixed user name, and iCloud
  // asks for an empty path. Standard servers, and every type after discovery, use the base path.
  if (!FInitialized) {
    if (FServerType == cadstYahooContacts) return "/principals/users/" + MixedUserName() + "/";
    if (FServerType == cadstICloudContacts) return {};
  }
  return GetBasePath();
}

std::string TCustomCardDav::GetReportPath() {
  // Standard servers receive REPORTs at the URL, hosted types at the PROPFIND path.
  return FServerType == cadstStandard ? GetUrl() : GetPropFindPath();
}

void TCustomCardDav::SetUniqueID(const std::string& Value) {
  // Raises when the component is active.
  RequiresNonActiveState();
  FUniqueID = Value;
}

void TCustomCardDav::Close() {
  TWebDavBase::Close();
  // The token and both lists are cleared after the base has closed.
  FSyncToken.clear();
  FCards->Clear();
  FCardItems->Clear();
}

void TCustomCardDav::Refresh() {
  // Clearing the token makes the refresh ask for every contact again.
  FSyncToken.clear();
  TCustomWebDav::Refresh();
}

void TCustomCardDav::Sync() {
  FSynching = true;
  try {
    // Calls the base Refresh directly, so unlike Refresh the sync token is kept. FSynching is
    // reset on success and on an exception, and the exception is rethrown.
    TCustomWebDav::Refresh();
  } catch (...) {
    FSynching = false;
    throw;
  }
  FSynching = false;
}

void TCustomCardDav::DoActivateInit() {
  // While false, GetUrl and GetPropFindPath give the hosted types' fixed addresses for the
  // discovery requests.
  FInitialized = false;
  if (FServerType == cadstStandard) {
    const std::size_t scheme = FStartUrl.find("://");
    if (scheme == std::string::npos) {
      FServerRoot.clear();
      FBasePath = FStartUrl;
    } else {
      const std::size_t slash = FStartUrl.find('/', scheme + 3);
      FServerRoot = FStartUrl.substr(0, slash);
      FBasePath = slash == std::string::npos ? std::string() : FStartUrl.substr(slash);
    }
  }
  FCardItems->Clear();
  FCards->Clear();
  FPrincipalPath.clear();
  // The OPTIONS reply fills FOptions, which the base also sees through FWebDavOptions.
  TCustomWebDav::Options(GetOptionsPath(), FOptions.get());
  // Asked once: a server that names no principal would otherwise be asked again.
  const std::string principal = GetPrincipalPath();
  // A depth-0 PROPFIND on the principal. Its reply sets the home set, the display text and the
  // base path.
  DispatchAddressBookHomeSet(PropFind(principal, internal::PrincipalPropfindBody(), 0));
  // From here on, GetUrl and GetPropFindPath use the discovered root and base path.
  FInitialized = true;
  // A depth-1 PROPFIND on the home set lists the address books inside it.
  DispatchCardHomeRequest(PropFind(GetBasePath(), internal::HomeSetPropfindBody(), 1));
  // With force-synchronise on, Sync keeps the sync token; otherwise Refresh clears it.
  if (FForceSynchronize)
    Sync();
  else
    Refresh();
}

std::string TCustomCardDav::MoveRootTo(const std::string& Href) {
  // From where the requests go now: a hosted type's fixed address before the first move.
  internal::THrefTarget target = internal::FollowHref(GetUrl(), Href);
  // The root is replaced by the target's root and the path is returned, for example to become the
  // base path.
  FServerRoot = std::move(target.Root);
  return target.Path;
}

void TCustomCardDav::DispatchAddressBookHomeSet(const std::string& Reply) {
  FCardItems->Clear();
  TXmlDocument doc;
  doc.LoadFromXML(Reply);
  // Keeps the raw reply as the component's result.
  FResult = Reply;
  for (const TXmlNode& response : doc.DocumentElement().ChildNodes())
    for (const TXmlNode& propstat : response.ChildNodes()) {
      if (propstat.LocalName() != "propstat") continue;
      for (const TXmlNode& prop : propstat.ChildNodes()) {
        if (prop.LocalName() != "prop") continue;
        for (const TXmlNode& c : prop.ChildNodes()) {
          if (c.LocalName() == "displayname") {
            FDisplayText = c.Text();
          } else if (c.LocalName() == "addressbook-home-set") {
            for (const TXmlNode& href : c.ChildNodes()) {
              if (href.LocalName() != "href") continue;
              // When there are several href elements, the last one is kept. Each one moves the
              // root in turn.
              FAddressBookHomeSet = href.Text();
              FBasePath = MoveRootTo(FAddressBookHomeSet);
            }
          }
        }
      }
    }
}

void TCustomCardDav::DispatchCardHomeRequest(const std::string& Reply) {
  TXmlDocument doc;
  doc.LoadFromXML(Reply);
  // A reply that is not a multistatus raises before any address book is replaced.
  internal::RequireMultistatus(*this, doc.DocumentElement());
  FResult = Reply;
  // The address books are replaced only by a listing read whole.
  FillWhole(*this, *FCards, [&] {
    for (const TXmlNode& response : doc.DocumentElement().ChildNodes()) {
      if (response.LocalName() != "response") continue;
      // An address book is added for each response and removed again below if it turns out not to
      // be a card folder.
      TCardDavCard* card = FCards->Add();
      for (const TXmlNode& c : response.ChildNodes()) {
        const std::string name = c.LocalName();
        if (name == "href") {
          card->Referer = c.Text();
        } else if (name == "status") {
          // A status directly under the response is overwritten by any propstat status read after
          // it.
          card->Status = c.Text();
        } else if (name == "propstat") {
          bool propRead = false;
          for (const TXmlNode& part : c.ChildNodes()) {
            if (part.LocalName() == "status") {
              card->Status = part.Text();
              continue;
            }
            // Only the first prop element of each propstat is read. Its status elements are still
            // read.
            if (part.LocalName() != "prop" || propRead) continue;
            propRead = true;
            for (const TXmlNode& p : part.ChildNodes()) {
              const std::string prop = p.LocalName();
              if (prop == "displayname") {
                card->Name = p.Text();
              } else if (prop == "resourcetype") {
                for (const TXmlNode& t : p.ChildNodes())
                  if (t.LocalName() == "addressbook") card->SetAddressBook(true);
              } else if (prop == "supported-address-data") {
                for (const TXmlNode& data : p.ChildNodes()) {
                  if (data.LocalName() != "address-data") continue;
                  for (const TXmlNode& d : data.ChildNodes()) {
                    if (d.LocalName() == "content-type") card->ContentType = d.Text();
                    if (d.LocalName() == "version") card->Version = d.Text();
                  }
                }
              } else if (prop == "supported-report-set") {
                // These reports decide SupportSync for this address book.
                card->Options()->SetSupportedReports(internal::ReadSupportedReports(p));
              }
            }
          }
        }
      }
      // Responses that are not address books, and the home set itself, are deleted right after
      // they are parsed.
      if (!card->IsCardFolder()) FCards->Delete(card->Index());
    }
    FCardItems->Clear();  // it would point into the address books freed now
  });
  // Each remaining address book moves the root in turn, so the base path ends as the last one's
  // path. With no address books, the base path stays the home-set path.
  for (int i = 0; i < FCards->Count(); ++i) FBasePath = MoveRootTo(FCards->Items(i)->Referer);
}

// ---------------------------------------------------------------------------------------------
// TiCloudContacts

TiCloudContacts::TiCloudContacts(TComponent* AOwner) : TWexCardDav(AOwner) {
  // With this type preset, GetUrl gives the iCloud fixed URL until discovery has run.
  SetServerType(cadstICloudContacts);
}

}  // namespace nephora::webdav
