// The CardDAV parsers, request bodies and contact items, from fixtures (no network).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/CloudvCard.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Environment.h"
#include "support/FixedClock.h"
#include "webdav/carddav/CloudCardDav.h"

namespace nephora::webdav {
namespace {

// Reads the whole fixture from NEPHORA_TEST_DATA/carddav-replies in binary mode, so CRLF line ends
// reach the parsers unchanged. A missing or empty file fails the test through EXPECT_FALSE but
// still returns the empty string, so the calling test goes on and fails again further down.
std::string Fixture(const std::string& Name) {
  std::ifstream in(std::string(NEPHORA_TEST_DATA) + "/carddav-replies/" + Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << Name;
  return s.str();
}

// Opens the synching flag, which only Sync sets on an active component.
class TestCardDav : public TWexCardDav {
 public:
  using TCustomWebDav::FSynching;
  using TWexCardDav::TWexCardDav;
};

// Each test gets a fresh component with one address book, "Contacts" at /dav/alice/contacts/,
// marked as an address book. Items() is that book's own item collection, not the component-wide
// FDav->Items().
class CardDavParserTest : public ::testing::Test {
 protected:
  CardDavParserTest() {
    // FDav is declared before FCard, so its default member initializer has already run when the
    // constructor body calls Cards()->Add().
    FCard = FDav->Cards()->Add();
    FCard->Referer = "/dav/alice/contacts/";
    FCard->Name = "Contacts";
    FCard->SetAddressBook(true);
  }
  TCardDavItemCollection* Items() const { return FCard->Items(); }

  std::unique_ptr<TestCardDav> FDav = MakeComponent<TestCardDav>();
  TCardDavCard* FCard = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Listing replies

TEST_F(CardDavParserTest, SyncCollectionReplyMakesItemsAndStoresTheToken) {
  // A member that the reply does not list. It is gone afterwards because a reload outside Sync
  // empties the book before it reads the reply.
  Items()->Add()->SetReferer("/dav/alice/contacts/old.vcf");
  const std::string reply = Fixture("sync-collection.xml");
  FDav->DispatchReport(reply, Items());

  // Result() keeps the raw reply text exactly as it was dispatched.
  EXPECT_EQ(FDav->Result(), reply);
  EXPECT_EQ(FCard->SyncToken, "http://radicale.test/sync/42");
  ASSERT_EQ(Items()->Count(), 2);  // a full reload empties the address book first
  TCardDavItem* anna = Items()->Items(0);
  EXPECT_EQ(anna->Referer(), "/dav/alice/contacts/anna.vcf");
  EXPECT_EQ(anna->ItemState(), wdisInsertedInServer);
  EXPECT_EQ(anna->ETag(), "\"e-anna\"");
  EXPECT_EQ(anna->Size(), 123);
  EXPECT_EQ(anna->ContentType(), "text/vcard; charset=utf-8");
  // Dates are held as doubles from EncodeDateTime, so they are compared with EXPECT_DOUBLE_EQ
  // rather than EXPECT_EQ.
  EXPECT_DOUBLE_EQ(anna->ModifiedDate(), EncodeDateTime(2024, 3, 2, 12, 0, 0, 0));
  EXPECT_EQ(anna->DisplayText(), "Anna Müller");
  EXPECT_TRUE(anna->GetLoaded());
  // An RFC 3339 creation date is read, not refused.
  EXPECT_DOUBLE_EQ(Items()->Items(1)->CreationDate(), EncodeDateTime(2024, 3, 1, 10, 0, 0, 0));
  // Only the first listed member counts as loaded, so GetLoaded tracks each member separately.
  EXPECT_FALSE(Items()->Items(1)->GetLoaded());
}

// A PROPFIND reply never touches the sync token; only a REPORT reply stores one.
TEST_F(CardDavParserTest, PropfindListingKeepsTheTokenAndTheOwnResponseStaysOutOfItems) {
  FCard->SyncToken = "kept";
  FDav->DispatchPropfind(Fixture("propfind-listing.xml"), Items());
  EXPECT_EQ(FCard->SyncToken, "kept");
  ASSERT_EQ(Items()->Count(), 2);
  EXPECT_EQ(Items()->Items(0)->ItemType(), wiFolder);
  EXPECT_EQ(Items()->Items(1)->ItemType(), wiFile);

  // The folder item is asked for in the multiget, but never listed in Items.
  const std::string multiget = FDav->ProvideItemDataRequest(Items());
  // The href is matched with its closing tag, so the book's own path counts here only as a whole
  // href.
  EXPECT_NE(multiget.find(">/dav/alice/contacts/</D:href>"), std::string::npos);
  // Fillitems copies the books' members into FDav->Items(). Only the file item is copied, which
  // leaves 1 of the 2 items.
  FDav->Fillitems();
  ASSERT_EQ(FDav->Items()->Count(), 1);
  EXPECT_EQ(FDav->Items()->Items(0)->Referer(), "/dav/alice/contacts/anna.vcf");
}

// While synching, hrefs are compared ignoring case and surrounding blanks. "
// /DAV/alice/contacts/anna.vcf " therefore updates the item stored as
// "/dav/alice/contacts/Anna.vcf", and that item keeps its own spelling. The response without an
// href adds nothing: 2 known items plus new.vcf give 3. The unlisted other.vcf keeps wdisNone. A
// member new to a sync is marked wdisUpdatedInServer, not wdisInsertedInServer.
TEST_F(CardDavParserTest, WhileSynchingAnHrefDifferingInCaseOrBlanksUpdatesTheKnownItem) {
  TCardDavItem* known = Items()->Add();
  known->SetReferer("/dav/alice/contacts/Anna.vcf");
  known->SetItemState(wdisNone);
  TCardDavItem* other = Items()->Add();
  other->SetReferer("/dav/alice/contacts/other.vcf");
  FDav->FSynching = true;
  FDav->DispatchReport(
      "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>  /DAV/alice/contacts/anna.vcf "
      "</d:href><d:propstat><d:prop><d:getetag>\"e2\"</d:getetag></d:prop></d:propstat>"
      "</d:response><d:response><d:href>/dav/alice/contacts/new.vcf</d:href></d:response>"
      "<d:response><d:status>HTTP/1.1 200 OK</d:status></d:response>"
      "<d:sync-token>t2</d:sync-token></d:multistatus>",
      Items());
  ASSERT_EQ(Items()->Count(), 3);
  EXPECT_EQ(known->ItemState(), wdisUpdatedInServer);
  EXPECT_EQ(known->ETag(), "\"e2\"");
  EXPECT_EQ(known->Referer(), "/dav/alice/contacts/Anna.vcf");
  EXPECT_EQ(other->ItemState(), wdisNone);
  EXPECT_EQ(Items()->Items(2)->Referer(), "/dav/alice/contacts/new.vcf");
  EXPECT_EQ(Items()->Items(2)->ItemState(), wdisUpdatedInServer);
  EXPECT_EQ(FCard->SyncToken, "t2");
}

// Both failures propagate to the caller. A getcontentlength of "12x" gives EConvertError rather
// than a partial number, and a truncated document gives EXmlParseError.
TEST_F(CardDavParserTest, ContentLengthThatIsNoNumberRaises) {
  EXPECT_THROW(FDav->DispatchReport("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a.vcf"
                                    "</d:href><d:propstat><d:prop><d:getcontentlength>12x"
                                    "</d:getcontentlength></d:prop></d:propstat></d:response>"
                                    "</d:multistatus>",
                                    Items()),
               EConvertError);
  EXPECT_THROW(FDav->DispatchReport("<d:multistatus", Items()), EXmlParseError);
}

// ---------------------------------------------------------------------------------------------
// Multiget replies

TEST_F(CardDavParserTest, MultigetReachesItemsOutOfOrderAndAnEmptyTextKeepsTheCard) {
  // Both items start as wdisInsertedInServer. Only "a" already holds a card, which is what the
  // empty address-data in the reply must leave alone.
  for (const char* name : {"a", "b"}) {
    TCardDavItem* item = Items()->Add();
    item->SetReferer(std::string("/dav/alice/contacts/") + name + ".vcf");
    item->SetItemState(wdisInsertedInServer);
  }
  Items()->Items(0)->SetStringData("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nEND:VCARD\r\n");

  // The reply answers the members in another order than they are stored, so they are matched by
  // href and not by position. The href that was never asked for is appended at index 2.
  FDav->DispatchReportData(Fixture("multiget-reordered.xml"), Items());
  ASSERT_EQ(Items()->Count(), 3);
  EXPECT_EQ(Items()->Items(0)->DisplayText(), "Anna");  // empty address-data: card kept
  EXPECT_EQ(Items()->Items(1)->DisplayText(), "Bert");
  EXPECT_EQ(Items()->Items(1)->ContentType(), "text/vcard; charset=utf-8");
  EXPECT_EQ(Items()->Items(2)->Referer(), "/dav/alice/contacts/c.vcf");  // not asked for: added
  EXPECT_EQ(Items()->Items(2)->DisplayText(), "東京");
}

// A reply over 256 KiB is read a piece at a time: a sync listing and a multiget
// reach every member, in the items' order and reversed, none added twice.
TEST_F(CardDavParserTest, LargeRepliesReachEveryMemberInEitherOrder) {
  // 150 responses, each padded with 2000 bytes, come to more than 150 × 2000 = 300,000 bytes. That
  // is above 256 << 10 = 262,144, so each reply is read in at least two pieces.
  constexpr int kCount = 150;
  const std::string pad = "<x:note xmlns:x=\"urn:x\">" + std::string(2000, 'p') + "</x:note>";
  const auto href = [](int I) { return "/dav/alice/contacts/m" + std::to_string(I) + ".vcf"; };
  for (int i = 0; i < kCount; ++i) Items()->Add()->SetReferer(href(i));
  const auto reply = [&](bool Reversed, bool Data) {
    std::string xml =
        "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
        "xmlns:card=\"urn:ietf:params:xml:ns:carddav\">";
    for (int k = 0; k < kCount; ++k) {
      const int i = Reversed ? kCount - 1 - k : k;
      // The "r" suffix gives the reversed pass its own ETags and names. The checks can then tell
      // that the second pass replaced the first pass's values instead of leaving them.
      const std::string n = std::to_string(i) + (Reversed ? "r" : "");
      xml += "<d:response><d:href>" + href(i) + "</d:href><d:propstat><d:prop><d:getetag>\"e" + n +
             "\"</d:getetag>" + pad;
      if (Data)
        xml += "<card:address-data>BEGIN:VCARD\r\nVERSION:3.0\r\nUID:m" + n + "\r\nFN:Member " + n +
               "\r\nEND:VCARD\r\n</card:address-data>";
      xml += "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }
    // std::to_string(bool) promotes to int, giving tokens "t-0" and "t-1". Only the listing
    // carries a token; the multiget reply has none.
    return xml + (Data ? "" : "<d:sync-token>t-" + std::to_string(Reversed) + "</d:sync-token>") +
           "</d:multistatus>";
  };
  // Synching makes the listing update the 150 known members instead of emptying the book, so the
  // count stays at kCount on both passes.
  FDav->FSynching = true;
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "in order");
    const std::string listing = reply(reversed, false);
    ASSERT_GT(listing.size(), std::size_t{256} << 10);  // two pieces
    FDav->DispatchReport(listing, Items());
    EXPECT_EQ(FCard->SyncToken, "t-" + std::to_string(reversed));
    FDav->DispatchReportData(reply(reversed, true), Items());
    ASSERT_EQ(Items()->Count(), kCount);
    for (int i = 0; i < kCount; ++i) {
      const std::string n = std::to_string(i) + (reversed ? "r" : "");
      TCardDavItem* item = Items()->Items(i);
      ASSERT_EQ(item->Referer(), href(i));
      // Every member is found exactly once: the listing marks each one wdisUpdatedInServer, and
      // nothing extra is appended.
      ASSERT_EQ(item->ItemState(), wdisUpdatedInServer) << i;
      ASSERT_EQ(item->ETag(), "\"e" + n + "\"");
      ASSERT_EQ(item->DisplayText(), "Member " + n);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Request bodies

TEST_F(CardDavParserTest, BodiesAreByteExactAndEscapeHrefsAndTokens) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:sync-collection xmlns:D=\"DAV:\">\r\n";
  const std::string tail =
      "<D:sync-level>1</D:sync-level><D:prop><D:getetag /><D:getcontenttype /><D:address-data />"
      "</D:prop>"
      "</D:sync-collection>\r\n";
  // With sync-collection among the book's supported reports, the REPORT body is a sync-collection
  // request. The token contains &, < and > to test escaping.
  TCalDavReportTypes reports;
  reports.Include(crtSyncCollection);
  FCard->Options()->SetSupportedReports(reports);
  FCard->SyncToken = "http://x/sync?a=1&b=<2>";

  // A full reload asks for every member; a Sync sends the token, escaped.
  EXPECT_EQ(FDav->ProvideReportRequest(FCard), head + "<D:sync-token />\r\n" + tail);
  FDav->FSynching = true;
  EXPECT_EQ(FDav->ProvideReportRequest(FCard),
            head + "<D:sync-token>http://x/sync?a=1&amp;b=&lt;2&gt;</D:sync-token>\r\n" + tail);
  // A Sync with no stored token falls back to the same empty element.
  FCard->SyncToken.clear();
  EXPECT_EQ(FDav->ProvideReportRequest(FCard), head + "<D:sync-token />\r\n" + tail);

  // Without sync-collection support the body becomes an addressbook-query with a fixed NICKNAME
  // filter.
  FCard->Options()->SetSupportedReports({});
  EXPECT_EQ(FDav->ProvideReportRequest(FCard),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
            "<C:addressbook-query xmlns:D=\"DAV:\" "
            "xmlns:C=\"urn:ietf:params:xml:ns:carddav\">\r\n<D:prop>\r\n<D:getetag/>\r\n"
            "<D:href/>\r\n</D:prop>\r\n<C:filter>\r\n<C:prop-filter name=\"NICKNAME\"> \r\n"
            "<C:text-match collation=\"i;unicode-casemap\" match-type=\"equals\"\r\n"
            ">me</C:text-match>\r\n</C:prop-filter>\r\n</C:filter>\r\n"
            "</C:addressbook-query>\r\n");

  // Asked for: what a listing marked and holds no data of. Not asked for: a removed
  // member (its state, or the 404 a listing gave it) and one whose data is already in.
  const struct {
    // Each row is one member: its href, its state, the status a listing gave it, and any card text
    // it already holds.
    const char* Href;
    TWebdavItemState State;
    const char* Status;
    const char* Data;
  } items[] = {{"/c/a&b.vcf", wdisInsertedInServer, "", ""},
               {"/c/skip.vcf", wdisNone, "", ""},
               {"/c/<u>.vcf", wdisUpdatedInServer, "", ""},
               {"/c/d.vcf", wdisDeletedInServer, "", ""},
               {"/c/gone.vcf", wdisUpdatedInServer, " http/1.1 404 not found ", ""},
               {"/c/in.vcf", wdisUpdatedInServer, "", "BEGIN:VCARD\r\nFN:In\r\nEND:VCARD\r\n"},
               {"/c/mine.vcf", wdisInsertedInClient, "", ""}};
  for (const auto& i : items) {
    TCardDavItem* item = Items()->Add();
    item->SetReferer(i.Href);
    item->SetItemState(i.State);
    item->SetStatus(i.Status);
    item->SetStringData(i.Data);
  }
  // Only a&b.vcf and <u>.vcf are requested. skip.vcf is wdisNone, d.vcf is deleted, gone.vcf
  // carries a 404 status even in lower case and padded with blanks, in.vcf already has data, and
  // mine.vcf is a client insertion. Each href is XML-escaped.
  EXPECT_EQ(FDav->ProvideItemDataRequest(Items()),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:addressbook-multiget "
            "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop xmlns:D=\"DAV:\"><D:getetag />"
            "<C:address-data/></D:prop>\r\n"
            "<D:href xmlns:D=\"DAV:\">/c/a&amp;b.vcf</D:href>\r\n"
            "<D:href xmlns:D=\"DAV:\">/c/&lt;u&gt;.vcf</D:href>\r\n"
            "</C:addressbook-multiget>\r\n");
}

// ---------------------------------------------------------------------------------------------
// Address books

TEST_F(CardDavParserTest, AddressBooksKeptAndDroppedAndTheRootMoved) {
  // The principal reply gives the component's display text and an absolute home-set URL. BasePath
  // keeps only its path, "/alice/".
  FDav->DispatchAddressBookHomeSet(
      "<d:multistatus xmlns:d=\"DAV:\" xmlns:cr=\"urn:ietf:params:xml:ns:carddav\"><d:response>"
      "<d:href>/principal/</d:href><d:propstat><d:prop><d:displayname>Alice</d:displayname>"
      "<cr:addressbook-home-set><d:href>https://p42-contacts.fake.test/alice/</d:href>"
      "</cr:addressbook-home-set></d:prop></d:propstat></d:response></d:multistatus>");
  EXPECT_EQ(FDav->DisplayText(), "Alice");
  EXPECT_EQ(FDav->AddressBookHomeSet(), "https://p42-contacts.fake.test/alice/");
  EXPECT_EQ(FDav->BasePath(), "/alice/");

  // The home-set listing is turned into address books. Responses that are not address books, such
  // as the home itself, are left out.
  FDav->DispatchCardHomeRequest(Fixture("home-set.xml"));
  TCardDavCardCollection& cards = *FDav->Cards();
  ASSERT_EQ(cards.Count(), 2);  // the home set itself and the calendar are dropped
  TCardDavCard* contacts = cards.Items(0);
  EXPECT_EQ(contacts->Referer, "/alice/contacts/");
  EXPECT_EQ(contacts->Name, "Contacts");
  EXPECT_EQ(contacts->ContentType, "text/vcard");
  EXPECT_EQ(contacts->Version, "3.0");
  // Status keeps the last propstat status of the response, not the first or the 200 one.
  EXPECT_EQ(contacts->Status, "HTTP/1.1 404 Not Found");  // the last status seen
  EXPECT_TRUE(contacts->SupportSync());
  EXPECT_TRUE(contacts->Options()->SupportedReports().Contains(crtAddressbookMultiget));
  EXPECT_FALSE(cards.Items(1)->SupportSync());  // no supported-report-set
  // Each address book read sets BasePath again, so after the listing it holds the path of the last
  // one.
  EXPECT_EQ(FDav->BasePath(), "/alice/work/");  // the last address book's path

  // A listing that is no XML or no multistatus raises and keeps the address books.
  for (const std::string& reply :
       {std::string("<d:multistatus xmlns:d=\"DAV:\"><d:resp"),
        std::string("<d:error xmlns:d=\"DAV:\"><d:response><d:href>/x/</d:href></d:response>"
                    "</d:error>")}) {
    SCOPED_TRACE(reply);
    // A reply that is not well-formed, or whose root is not multistatus, throws before the
    // existing address books are touched. The count and the first pointer stay the same.
    EXPECT_ANY_THROW(FDav->DispatchCardHomeRequest(reply));
    ASSERT_EQ(cards.Count(), 2);
    EXPECT_EQ(cards.Items(0), contacts);
  }

  // An empty name returns the first book. "CONTACTS" shows that names match regardless of case. An
  // unknown name gives nullptr, and after Clear both lookups give nullptr.
  EXPECT_EQ(cards.GetCard(""), contacts);
  EXPECT_EQ(cards.GetCard("CONTACTS"), contacts);
  EXPECT_EQ(cards.GetCard("work"), cards.Items(1));
  EXPECT_EQ(cards.GetCard("none"), nullptr);
  cards.Clear();
  EXPECT_EQ(cards.GetCard(""), nullptr);
  EXPECT_EQ(cards.DefaultCard(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Contact items

// A GUID source that hands out the given first fields.
class ScopedGUIDs {
 public:
  // Each GUID gets D1 from a counter starting at First, with D2 = 0xFFFF and D3 = 7. Starting at
  // 0xFFFFFFFE, the first two GUIDs get D1 4294967294 and then 4294967295; a third would wrap the
  // uint32_t to 0.
  explicit ScopedGUIDs(std::uint32_t First) {
    // The source is copied for each call: the counter lives outside it.
    auto next = std::make_shared<std::uint32_t>(First);
    SetGUIDSource([next] {
      TGUID g;
      g.D1 = (*next)++;
      g.D2 = 0xFFFF;
      g.D3 = 7;
      return g;
    });
  }
  // Resetting the source to nullptr on destruction keeps the fixed GUIDs from leaking into later
  // tests.
  ~ScopedGUIDs() { SetGUIDSource(nullptr); }
};

// Contacts read from the server are written in the version they were read in; only a new
// contact is written as 3.0.
TEST_F(CardDavParserTest, SaveToStreamKeepsReadVersionsAndGivesMissingIDs) {
  test::FixedClock clock;
  ScopedGUIDs guids(0xFFFFFFFEu);
  TCardDavItem* item = Items()->Add();
  // Three cards in one text, written as versions 2.1, 4.0 and 3.0. Only the third has a UID.
  item->SetStringData(
      "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:One\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Two\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Three\r\nUID:keep-me\r\nEND:VCARD\r\n");
  // The contact added in memory asks for vv40, but the versions check below expects it written as
  // 3.0.
  TvContact* added = item->vCard()->vContacts()->Add();
  added->FullName = "Four";
  added->ID = "new-one";
  added->vCardVersion = vv40;
  item->SaveToStream();

  TvContactsCollection& contacts = *item->vCard()->vContacts();
  ASSERT_EQ(contacts.Count(), 4);
  // The first field as an unsigned number, the others in decimal, a number below 50,000,000.
  const std::string id0 = contacts.Items(0)->ID, id1 = contacts.Items(1)->ID;
  // These are the decimal forms of the two D1 values, 0xFFFF and 7, each followed by a dash. They
  // show that the two cards without a UID got an ID from the first two GUIDs, in order.
  const std::string prefix0 = "4294967294-65535-7-", prefix1 = "4294967295-65535-7-";
  ASSERT_EQ(id0.substr(0, prefix0.size()), prefix0) << id0;
  ASSERT_EQ(id1.substr(0, prefix1.size()), prefix1) << id1;
  // What follows each prefix must be a non-empty run of digits whose value is below 50,000,000.
  for (const std::string& tail : {id0.substr(prefix0.size()), id1.substr(prefix1.size())}) {
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail.find_first_not_of("0123456789"), std::string::npos) << tail;
    EXPECT_LT(std::stoll(tail), 50000000);
  }
  EXPECT_EQ(contacts.Items(2)->ID, "keep-me");

  const std::string text = item->StringData();
  // Collects the three characters after each "VERSION:" (8 characters long) in the saved text, in
  // card order.
  std::vector<std::string> versions;
  for (std::size_t at = text.find("VERSION:"); at != std::string::npos;
       at = text.find("VERSION:", at + 1))
    versions.push_back(text.substr(at + 8, 3));
  EXPECT_EQ(versions, (std::vector<std::string>{"2.1", "4.0", "3.0", "3.0"}));
  // Saving also leaves the item's content stream as a TWDStringStream.
  EXPECT_EQ(item->ContentStream()->ClassName(), "TWDStringStream");
}

// The display text is chosen in order from FN, then first and last name, then nickname, and
// finally "Unknown Contact". The server's display name is used only when there is no card at all.
// With only a last name the result keeps a leading blank, " Müller".
TEST_F(CardDavParserTest, DisplayTextFallsBackInOrder) {
  const struct {
    const char* Name;
    const char* Card;  // empty: no card component
    const char* Expected;
  } cases[] = {
      {"NoCard", "", "Server Name"},
      {"FullName", "FN:Anna Müller\r\nN:Müller;Anna;;;\r\n", "Anna Müller"},
      {"FirstAndLast", "N:Müller;Anna;;;\r\n", "Anna Müller"},
      {"OnlyLast", "N:Müller;;;;\r\n", " Müller"},
      {"Nickname", "NICKNAME:Ann\r\n", "Ann"},
      {"Nothing", "NOTE:x\r\n", "Unknown Contact"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCardDavItem* item = Items()->Add();
    item->SetReferer("/dav/alice/contacts/x.vcf");
    item->SetDisplName("Server Name");
    // An empty Card string means its first character is the terminator, so no data is set and the
    // item has no card.
    if (*c.Card)
      item->SetStringData(std::string("BEGIN:VCARD\r\nVERSION:3.0\r\n") + c.Card + "END:VCARD\r\n");
    EXPECT_EQ(item->DisplayText(), c.Expected);
  }
}

// Setting an empty text leaves the parsed card in place. LoadFromStream then parses "First" again,
// dropping the in-memory edit to FullName while keeping a single contact.
TEST_F(CardDavParserTest, LoadFromStreamAfterAnEmptyTextKeepsTheLastCard) {
  TCardDavItem* item = Items()->Add();
  item->SetStringData("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:First\r\nEND:VCARD\r\n");
  item->SetStringData("");
  item->vCard()->vContacts()->Items(0)->FullName = "changed in memory";
  item->LoadFromStream();
  ASSERT_EQ(item->vCard()->vContacts()->Count(), 1);
  EXPECT_EQ(item->DisplayText(), "First");
  // The item points back to the book it was added to, and it reports the CardDAV component type
  // and options class.
  EXPECT_EQ(item->Card(), FCard);
  EXPECT_EQ(item->ComponentType(), wdctCardDav);
  EXPECT_EQ(item->Options()->ClassName(), "TCardDavOptions");
}

TEST_F(CardDavParserTest, InsertNeedsAnActiveComponentAndAnExistingAddressBook) {
  // The component is never opened here, and Insert("") throws.
  EXPECT_THROW(FDav->Items()->Insert(""), Exception);
  try {
    // GetNew with a name no book has raises an Exception whose message names the folder.
    FDav->Items()->GetNew("Nowhere");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Folder Nowhere Not Exists");
  }
  // GetNew("contacts") finds the "Contacts" book even though the case differs.
  EXPECT_NE(FDav->Items()->GetNew("contacts"), nullptr);
}

}  // namespace
}  // namespace nephora::webdav
