/*
 * A client for the Google Contacts GData feeds. Each request is built by GDataRequest from a verb,
 * a path, fixed header pairs and an optional Atom body. It is sent through Rpc(), which binds the
 * feed base address and IsGContactsError, and the reply is parsed as XML. GetContacts and
 * GetContactGroups page through Atom feeds with PageThrough and fill the owned collections. Checks
 * in GDataFeedEntries stop a page that is not that listing. The single-item calls build their path
 * from an item's ID and send nothing when the ID is empty. Deletions are POSTs carrying a DELETE
 * method override.
 */
#include "pim/gcontacts/CloudCustomGContacts.h"

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "pim/gcontacts/CloudGContactsEntries_p.h"
#include "platform/markup/Xml.h"

namespace nephora::gcontacts {

namespace {

// Stored in the application settings by AfterConstruction.
constexpr const char* kGContactsDevURL = "https://console.developers.google.com";

using TGDataHeader = std::pair<const char*, const char*>;
constexpr TGDataHeader kJsonType{"Content-Type", "application/json"};
constexpr TGDataHeader kVersion{"GData-Version", "3.0"};
constexpr TGDataHeader kAtomType{"Content-Type", "application/atom+xml; charset=UTF-8; type=feed"};
// "*" matches any version of the entry, so updates and deletions do not depend on a stored ETag.
constexpr TGDataHeader kIfMatch{"If-Match", "*"};
constexpr TGDataHeader kDeleteOverride{"X-HTTP-Method-Override", "DELETE"};

// A request of the feeds, its reply read as an XML document.
TRpcRequest GDataRequest(std::string Verb, std::string Url,
                         std::initializer_list<TGDataHeader> Headers, std::string Body = {}) {
  TRpcRequest request(std::move(Verb), std::move(Url));
  // The headers are added in the order the caller lists them.
  for (const TGDataHeader& h : Headers) AddHeader(request.Headers, h.first, h.second);
  request.Body = std::move(Body);
  // Makes the reply's XML available to the callers as Reply.Xml.
  request.ParseXml = true;
  return request;
}

// The replies' XML when the service accepted the request and sent a document.
const TXmlDocument* GDataDocument(const TRpcReply& Reply) {
  // An error reply yields null even when it carried an XML body.
  return IsGContactsError(Reply) ? nullptr : Reply.Xml.get();
}

// Whether Doc is an Atom feed, the shape of every listing of the service.
bool IsGDataFeed(const TXmlDocument& Doc) {
  const TXmlNode root = Doc.DocumentElement();
  // The local name and the namespace must both match, so a "feed" element in another namespace is
  // refused.
  return root.LocalName() == "feed" && root.NamespaceURI() == internal::kAtomNamespace;
}

// The kinds of entries the listings hold, as their feeds name them in a category of the
// GData kind scheme.
constexpr const char* kGDataKindScheme = "http://schemas.google.com/g/2005#kind";
constexpr const char* kContactKind = "http://schemas.google.com/contact/2008#contact";
constexpr const char* kGroupKind = "http://schemas.google.com/contact/2008#group";

// The entries of a listing page the service accepted. The page is the listing's when it is
// an Atom feed that names the listing's Kind and whose every entry carries its Atom
// identifier (an entry without one is no entry); any other page is not the listing.
std::vector<TXmlNode> GDataFeedEntries(const TRpcReply& Page, std::string_view Kind) {
  if (Page.Xml == nullptr || !IsGDataFeed(*Page.Xml)) RaiseNotAListing(Page);
  bool named = false;
  // Every category is tested, and once one has the kind scheme and Kind as its term, named stays
  // true.
  for (const TXmlNode& category : Page.Xml->SelectNodes("/feed/category"))
    named = named || (category.GetAttribute("scheme") == kGDataKindScheme &&
                      category.GetAttribute("term") == Kind);
  if (!named) RaiseNotAListing(Page);
  std::vector<TXmlNode> entries = Page.Xml->SelectNodes("/feed/entry");
  // A single entry without an Atom id refuses the whole page, not just that entry.
  for (const TXmlNode& entry : entries)
    if (entry.ChildNode("id").IsNull()) RaiseNotAListing(Page);
  return entries;
}

// The address of the feed's next page; empty on the last page.
std::string GDataNextLink(const TXmlDocument& Feed) {
  for (const TXmlNode& link : Feed.SelectNodes("/feed/link"))
    if (link.GetAttribute("rel") == "next") return link.GetAttribute("href");
  return std::string();
}

std::string ContactPath(const std::string& ID) {
  // The ID is URL-encoded, so characters that are special in a path or query stay inside the path
  // segment.
  return "contacts/default/full/" + URLEncode(ID) + "?v=3.0";
}

std::string GroupPath(const std::string& ID) {
  return "groups/default/full/" + URLEncode(ID) + "?v=3.0";
}

std::string PhotoPath(const std::string& ID) {
  return "photos/media/default/" + URLEncode(ID) + "?v=3.0";
}

}  // namespace

bool IsGContactsError(const TRpcReply& Reply) {
  // Any reply that is not a success counts as an error. This predicate is what Rpc() binds and
  // what GDataDocument tests.
  return !Reply.Success();
}

TWexCustomGContacts::TWexCustomGContacts(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FAPIBase(std::string("https://") + kGContactsHost + "/m8/feeds/"),
      FContacts(std::make_unique<TGContacts>(this)),
      FGroups(std::make_unique<TGGroups>(this)),
      FLookup(std::make_unique<TGContact>()) {
  // FLookup is in no collection, so its link back to this component is set here.
  FLookup->FComponent = this;
}

TWexCustomGContacts::~TWexCustomGContacts() = default;

void TWexCustomGContacts::AfterConstruction() {
  // The base class finishes first; then the Contacts scope and the application settings are added
  // on top of what it set up.
  TCloudGoogleWin::AfterConstruction();
  Scopes()->Add(std::string("https://") + kGContactsHost + "/m8/feeds");
  App()->Service = "Google Contacts";
  App()->DevURL = kGContactsDevURL;
}

TRpcClient TWexCustomGContacts::Rpc() {
  return GoogleRpc(IsGContactsError, FAPIBase);
}

bool TWexCustomGContacts::TestTokens() {
  const TRpcReply reply =
      Rpc().Send(GDataRequest("GET", "contacts/default/full?max-results=1&v=3.0", {kJsonType}));
  const TXmlDocument* feed = GDataDocument(reply);
  return feed != nullptr && IsGDataFeed(*feed);
}

void TWexCustomGContacts::GetContacts() {
  // An absolute address; the next links read from each page are absolute too, so both go through
  // the same request.
  const std::string first = FAPIBase + "contacts/default/full?max-results=5000&v=3.0";
  FillWhole(*this, *FContacts, [&] {
    PageThrough(
        Rpc(), TPageTrail(first),
        [&](const std::string& Next) {
          // An empty Next marks the first request, which uses the first-page address.
          return GDataRequest("GET", Next.empty() ? first : Next, {kJsonType});
        },
        [&](const TRpcReply& Page) {
          const std::vector<TXmlNode> entries = GDataFeedEntries(Page, kContactKind);
          // The feed's own id becomes the OwnerName of every contact on that page.
          const std::string owner = Page.Xml->DocumentElement().ChildNode("id").Text();
          for (const TXmlNode& entry : entries) {
            // The contact is added to the collection before parsing, so a parse that stops partway
            // leaves a partly filled contact in it.
            TGContact* contact = FContacts->Add();
            contact->OwnerName = owner;
            ParseContact(contact, entry);
          }
          return GDataNextLink(*Page.Xml);
        });
  });
}

void TWexCustomGContacts::GetContactGroups() {
  const std::string first = FAPIBase + "groups/default/full?max-results=5000&v=3.0";
  FillWhole(*this, *FGroups, [&] {
    PageThrough(
        Rpc(), TPageTrail(first),
        [&](const std::string& Next) {
          // Group listings also send the GData-Version header, which the contact listing does not.
          return GDataRequest("GET", Next.empty() ? first : Next, {kJsonType, kVersion});
        },
        [&](const TRpcReply& Page) {
          for (const TXmlNode& entry : GDataFeedEntries(Page, kGroupKind)) {
            TGGroup* group = FGroups->Add();
            group->ID = IDFromURL(entry.ChildNode("id").Text());
            group->Summary = entry.ChildNode("title").Text();
          }
          return GDataNextLink(*Page.Xml);
        });
  });
}

TGContact* TWexCustomGContacts::GetContactByID(const std::string& ContactID) {
  // An empty ID returns null and sends no request, leaving FLookup as it was.
  if (ContactID.empty()) return nullptr;
  const TRpcReply reply = Rpc().Send(
      GDataRequest("GET", "contacts/default/full/" + URLEncode(ContactID), {kJsonType, kVersion}));
  // Emptied: nothing of an earlier contact stays.
  const TGContact empty;
  FLookup->Assign(&empty);
  if (const TXmlDocument* doc = GDataDocument(reply))
    for (const TXmlNode& entry : doc->SelectNodes("/entry")) ParseContact(FLookup.get(), entry);
  // The same object is returned on every call, owned by the component; the next lookup overwrites
  // what this one returned.
  return FLookup.get();
}

int TWexCustomGContacts::Add(TGContact* Item) {
  const TRpcReply reply = Rpc().Send(
      GDataRequest("POST", "contacts/default/full?v=3.0", {kAtomType}, GetContactData(Item)));
  // Only a 201 reply with XML sets the ID, taken from the first entry with a non-empty id. Any
  // other status leaves Item->ID as it was.
  if (reply.Status == 201 && reply.Xml) {
    for (const TXmlNode& entry : reply.Xml->SelectNodes("/entry")) {
      const std::string id = entry.ChildNode("id").Text();
      if (id.empty()) continue;
      Item->ID = IDFromURL(id);
      break;
    }
  }
  // The HTTP status is returned whether or not the contact was created.
  return reply.Status;
}

// A contact or group without its identifier would send to the feed's address: nothing is
// sent then (Update answers 0, no status).
int TWexCustomGContacts::Update(TGContact* Item) {
  if (Item == nullptr || Item->ID.empty()) return 0;
  return Rpc()
      .Send(GDataRequest("PUT", ContactPath(Item->ID), {kAtomType, kIfMatch}, GetContactData(Item)))
      .Status;
}

void TWexCustomGContacts::Delete(TGContact* Item) {
  if (Item == nullptr || Item->ID.empty()) return;
  // No result is returned, so a failed deletion cannot be told apart from a successful one.
  Rpc().Send(GDataRequest("POST", ContactPath(Item->ID), {kIfMatch, kDeleteOverride}));
}

void TWexCustomGContacts::UpdateImage(TGContact* Item, const std::string& FileName) {
  if (Item == nullptr || Item->ID.empty()) return;
  TRpcUpload upload;
  upload.Url = PhotoPath(Item->ID);
  // Only the headers given: one Content-Type, the file's own.
  upload.Command = hcPutData;
  // The Content-Type comes from GetMimeType of the file name.
  AddHeader(upload.Headers, "Content-Type", GetMimeType(FileName));
  AddHeader(upload.Headers, kIfMatch.first, kIfMatch.second);
  upload.FileName = FileName;
  Rpc().Upload(std::move(upload));
}

void TWexCustomGContacts::DeleteImage(TGContact* Item) {
  if (Item == nullptr || Item->ID.empty()) return;
  // Removes only the photo; the contact stays.
  Rpc().Send(GDataRequest("POST", PhotoPath(Item->ID), {kIfMatch, kDeleteOverride}));
}

void TWexCustomGContacts::AddGroup(TGGroup* Item) {
  const TRpcReply reply = Rpc().Send(
      GDataRequest("POST", "groups/default/full?v=3.0", {kAtomType}, GetGroupData(Item)));
  // No status check beyond success. If several entries come back, the last one's id and title win.
  if (const TXmlDocument* doc = GDataDocument(reply)) {
    for (const TXmlNode& entry : doc->SelectNodes("/entry")) {
      Item->ID = IDFromURL(entry.ChildNode("id").Text());
      Item->Summary = entry.ChildNode("title").Text();
    }
  }
}

void TWexCustomGContacts::UpdateGroup(TGGroup* Item) {
  if (Item == nullptr || Item->ID.empty()) return;
  // The reply is not examined.
  Rpc().Send(GDataRequest("PUT", GroupPath(Item->ID), {kAtomType, kIfMatch}, GetGroupData(Item)));
}

bool TWexCustomGContacts::DeleteGroup(TGGroup* Item) {
  if (Item == nullptr || Item->ID.empty()) return false;
  const TRpcReply reply =
      Rpc().Send(GDataRequest("POST", GroupPath(Item->ID), {kIfMatch, kDeleteOverride}));
  // On failure the group object is kept and false is returned.
  if (!reply.Success()) return false;
  // On success the group object itself is destroyed, so the caller's pointer must not be used
  // afterwards.
  delete Item;
  return true;
}

std::int32_t TWexCustomGContacts::AccessTokenLifeTime() {
  // Asks about the current access token at the Google API host, not the Contacts host.
  return GoogleAccessTokenLifeTime(*this, kGoogleAPIHost, FToken_Access);
}

}  // namespace nephora::gcontacts
