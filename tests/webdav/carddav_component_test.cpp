// The CardDAV client against the loopback fake: discovery per server type, the refresh of the
// address books, failures, paging and inserts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/CloudvCard.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Rtti.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDavSync.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace {

using test::CardDavPreset;
using test::FakeReply;
using test::FakeRoute;
using test::FakeService;
using test::RecordedRequest;

const std::string kSyncHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:sync-collection xmlns:D=\"DAV:\">\r\n";
const std::string kSyncTail =
    "<D:sync-level>1</D:sync-level><D:prop><D:getetag /><D:getcontenttype /><D:address-data />"
    "</D:prop>"
    "</D:sync-collection>\r\n";
const std::string kMultigetHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:addressbook-multiget "
    "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop xmlns:D=\"DAV:\"><D:getetag />"
    "<C:address-data/></D:prop>\r\n";

std::string SyncBody(const std::string& Token) {
  return kSyncHead +
         (Token.empty() ? "<D:sync-token />" : "<D:sync-token>" + Token + "</D:sync-token>") +
         "\r\n" + kSyncTail;
}

std::string Multiget(const std::vector<std::string>& Hrefs) {
  std::string body = kMultigetHead;
  for (const std::string& href : Hrefs)
    body += "<D:href xmlns:D=\"DAV:\">" + href + "</D:href>\r\n";
  return body + "</C:addressbook-multiget>\r\n";
}

FakeReply Xml(const std::string& Body) {
  return FakeReply::Text(207, "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + Body,
                         "application/xml; charset=utf-8");
}

// A sync-collection reply naming the members (each with an etag) and ending in Token.
FakeReply SyncReply(const std::vector<std::string>& Hrefs, const std::string& Token) {
  std::string body = "<d:multistatus xmlns:d=\"DAV:\">";
  for (const std::string& href : Hrefs)
    body += "<d:response><d:href>" + href +
            "</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag></d:prop></d:propstat>"
            "</d:response>";
  return Xml(body + "<d:sync-token>" + Token + "</d:sync-token></d:multistatus>");
}

// A multiget reply with a card named after each href.
FakeReply CardsReply(const std::vector<std::string>& Hrefs) {
  std::string body = "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">";
  for (const std::string& href : Hrefs)
    body += "<d:response><d:href>" + href +
            "</d:href><d:propstat><d:prop><c:address-data>BEGIN:VCARD\nVERSION:3.0\nFN:" + href +
            "\nEND:VCARD\n</c:address-data></d:prop></d:propstat></d:response>";
  return Xml(body + "</d:multistatus>");
}

std::vector<std::string> Referers(const TCardDavItemList& Items) {
  std::vector<std::string> out;
  for (int i = 0; i < Items.Count(); ++i) out.push_back(Items.Items(i)->Referer());
  return out;
}

class CardDavComponentTest : public ::testing::Test {
 protected:
  CardDavComponentTest() : FFake(CardDavPreset::Options()) {
    FFake.Route("dav.fake.test", 8443);
    FDav->SetUrl("https://dav.fake.test:8443/dav/addressbooks/alice/");
    FDav->SetUsername("alice");
    FDav->SetPassword("secret");
  }

  // The standard start-up and the first Sync of both address books.
  void OpenStandard() {
    FFake.Play(CardDavPreset::Script("standard"));
    FDav->Open();
    ASSERT_TRUE(FDav->Active());
    FFirst = FFake.RequestCount();
  }
  TCardDavCard* Card(int Index) const { return FDav->Cards()->Items(Index); }

  FakeService FFake;
  std::unique_ptr<TWexCardDav> FDav = MakeComponent<TWexCardDav>();
  std::size_t FFirst = 0;  // requests of the start-up
};

const char* const kContacts = "/dav/addressbooks/alice/contacts/";
const char* const kWork = "/dav/addressbooks/alice/work/";

TEST_F(CardDavComponentTest, StandardDiscoveryAndFirstSync) {
  EXPECT_EQ(FDav->Url(), "");  // a standard client never opened has no server root
  OpenStandard();
  EXPECT_EQ(FDav->Url(), "https://dav.fake.test:8443");
  EXPECT_EQ(FDav->DisplayText(), "Alice");
  EXPECT_EQ(FDav->BasePath(), kWork);    // the last address book's path
  ASSERT_EQ(FDav->Cards()->Count(), 2);  // the home set itself is dropped
  EXPECT_TRUE(Card(0)->SupportSync());
  EXPECT_FALSE(Card(1)->SupportSync());
  EXPECT_EQ(Card(0)->SyncToken, "http://fake/sync/1");
  EXPECT_TRUE(Card(0)->RefreshCompleted());
  EXPECT_TRUE(Card(1)->RefreshCompleted());

  const std::vector<RecordedRequest> r = FFake.Requests();
  ASSERT_EQ(r.size(), 8u);
  const struct {
    const char* Method;
    const char* Target;
    const char* Depth;
  } expected[] = {
      {"OPTIONS", "/dav/addressbooks/alice/", "0"},
      {"PROPFIND", "/dav/addressbooks/alice/", "0"},
      {"PROPFIND", "/dav/principals/alice/", "0"},
      {"PROPFIND", "/dav/addressbooks/alice/", "1"},
      {"REPORT", kContacts, "1"},
      {"REPORT", kContacts, "0"},
      {"PROPFIND", kWork, "1"},
      {"REPORT", kWork, "0"},
  };
  for (std::size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].Method, expected[i].Method);
    EXPECT_EQ(r[i].Target, expected[i].Target);
    EXPECT_EQ(r[i].Header("Depth"), expected[i].Depth);
    EXPECT_EQ(r[i].Header("Host"), "dav.fake.test:8443");
  }
  EXPECT_EQ(r[4].Body, SyncBody(""));
  EXPECT_EQ(r[5].Body, Multiget({"/dav/addressbooks/alice/contacts/anna.vcf"}));
  EXPECT_EQ(r[6].Body,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
            "<D:getetag /><D:getcontenttype /></D:prop></D:propfind>");
  // The address book's own response is asked for too, but never reaches Items.
  EXPECT_EQ(r[7].Body, Multiget({kWork, "/dav/addressbooks/alice/work/boss.vcf"}));

  TCardDavItemList& items = *FDav->Items();
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(items.Items(0)->DisplayText(), "Anna Müller");
  EXPECT_EQ(items.Items(1)->DisplayText(), "東京 Boss");
  EXPECT_EQ(items.Items(1)->Card(), Card(1));

  EXPECT_THROW(FDav->SetUniqueID("id"), Exception);  // refused while active

  // Close empties everything; Open repeats the whole discovery and the Sync.
  FDav->Close();
  EXPECT_FALSE(FDav->Active());
  EXPECT_EQ(FDav->Cards()->Count(), 0);
  EXPECT_EQ(FDav->Items()->Count(), 0);
  FFake.Play(CardDavPreset::Script("standard"));
  FDav->Open();
  EXPECT_EQ(FFake.RequestCount(), 16u);
  EXPECT_EQ(FDav->Items()->Count(), 2);
}

TEST(CardDavClasses, PublishedProperties) {
  auto dav = MakeComponent<TWexCardDav>();
  const TClass* cls = ClassOf(dav.get());
  ASSERT_NE(cls, nullptr);
  std::vector<std::string> names;
  for (const TPropInfo* prop : cls->Properties()) {
    names.push_back(prop->Name());
    EXPECT_EQ(prop->IsSecret(), prop->Name() == "Password") << prop->Name();
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Name", "Timeout", "TotalTimeout", "Synchronizer",
                                      "DisplayText", "BeforeExecuteCommand", "AfterExecuteCommand",
                                      "IgnoreCertificateError", "Filter", "Username", "Password",
                                      "Url", "Active", "ForceSynchronize", "Version"}));
  EXPECT_TRUE(dav->ForceSynchronize());
  EXPECT_EQ(dav->Timeout(), 10000u);
  EXPECT_EQ(ClassOf(MakeComponent<TiCloudContacts>().get())->ClassName(), "TiCloudContacts");
}

TEST_F(CardDavComponentTest, HostedTypesStartAtTheirFixedAddresses) {
  const struct {
    const char* Name;
    TCardDavServerType Type;
    const char* User;
    const char* Host;
    const char* Target;
  } cases[] = {
      {"YahooAddsTheDomain", cadstYahooContacts, "alice", "carddav.address.yahoo.com",
       "/principals/users/alice@yahoo.com/"},
      {"YahooKeepsAnAddress", cadstYahooContacts, "bob@example.org", "carddav.address.yahoo.com",
       "/principals/users/bob@example.org/"},
      {"ICloud", cadstICloudContacts, "carol", "contacts.icloud.com", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeService fake(CardDavPreset::Options());
    auto dav = MakeComponent<TWexCardDav>();
    dav->SetServerType(c.Type);
    dav->SetUsername(c.User);
    EXPECT_EQ(dav->Url(), std::string("https://") + c.Host);
    fake.On("OPTIONS", c.Target).Reply(FakeReply::Text(200, ""));
    fake.On("PROPFIND", c.Target)
        .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/p/</d:href><d:propstat>"
                   "<d:prop><d:current-user-principal><d:href>/p/</d:href>"
                   "</d:current-user-principal></d:prop></d:propstat></d:response>"
                   "</d:multistatus>"));
    // An absolute home set moves the later requests to its host.
    fake.On("PROPFIND", "/p/")
        .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                   "<d:response><d:href>/p/</d:href><d:propstat><d:prop><c:addressbook-home-set>"
                   "<d:href>https://p42-contacts.icloud.com/123/home/</d:href>"
                   "</c:addressbook-home-set></d:prop></d:propstat></d:response>"
                   "</d:multistatus>"));
    fake.On("PROPFIND", "/123/home/").Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"/>"));
    dav->Open();
    ASSERT_TRUE(dav->Active());
    const std::vector<RecordedRequest> r = fake.Requests();
    ASSERT_EQ(r.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i].Header("Host"), c.Host);
    EXPECT_EQ(r[3].Header("Host"), "p42-contacts.icloud.com");
    EXPECT_EQ(dav->Url(), "https://p42-contacts.icloud.com");
    EXPECT_EQ(dav->BasePath(), "/123/home/");
    EXPECT_EQ(dav->Cards()->Count(), 0);
  }
  auto icloud = MakeComponent<TiCloudContacts>();
  EXPECT_EQ(icloud->ServerType(), cadstICloudContacts);
  EXPECT_EQ(icloud->ClassName(), "TiCloudContacts");
}

TEST_F(CardDavComponentTest, AnHttpHomeSetDoesNotLeaveTls) {
  FFake.On("OPTIONS", "/dav/addressbooks/alice/").Reply(FakeReply::Text(200, ""));
  FFake.On("PROPFIND", "/dav/addressbooks/alice/")
      .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"/>"))   // no principal: "/"
      .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"/>"));  // the home set: no address book
  FFake.On("PROPFIND", "/")
      .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                 "<d:response><d:propstat><d:prop><c:addressbook-home-set>"
                 "<d:href>http://evil.fake.test/dav/addressbooks/alice/</d:href>"
                 "</c:addressbook-home-set></d:prop></d:propstat></d:response>"
                 "</d:multistatus>"));
  FDav->Open();
  ASSERT_TRUE(FDav->Active());
  EXPECT_EQ(FDav->Url(), "https://dav.fake.test:8443");
  EXPECT_EQ(FFake.Requests().back().Header("Host"), "dav.fake.test:8443");
}

TEST_F(CardDavComponentTest, AnErrorInOneAddressBookPropagates) {
  OpenStandard();
  ASSERT_EQ(Referers(*FDav->Items()),
            (std::vector<std::string>{"/dav/addressbooks/alice/contacts/anna.vcf",
                                      "/dav/addressbooks/alice/work/boss.vcf"}));
  FFake.On("REPORT", kContacts)
      .Reply(SyncReply({"/dav/addressbooks/alice/contacts/new.vcf"}, "http://fake/sync/2"))
      .Reply(CardsReply({"/dav/addressbooks/alice/contacts/new.vcf"}));
  FFake.On("PROPFIND", kWork).Reply(FakeReply::Text(500, "down"));

  EXPECT_THROW(FDav->Refresh(), Exception);
  // The first address book keeps what it brought; Items is not rebuilt, but lets go of the
  // contacts the reload freed.
  ASSERT_EQ(Card(0)->Items()->Count(), 1);
  EXPECT_EQ(Card(0)->Items()->Items(0)->DisplayText(), "/dav/addressbooks/alice/contacts/new.vcf");
  EXPECT_EQ(Card(0)->SyncToken, "http://fake/sync/2");
  EXPECT_TRUE(Card(0)->RefreshCompleted());
  EXPECT_FALSE(Card(1)->RefreshCompleted());
  EXPECT_EQ(Referers(*FDav->Items()),
            (std::vector<std::string>{"/dav/addressbooks/alice/work/boss.vcf"}));
  EXPECT_EQ(FFake.Request(FFirst).Body, SyncBody(""));  // a Refresh reloads every member
}

TEST_F(CardDavComponentTest, AFailedRefreshGivesTheTokenBack) {
  FakeReply dropped;
  dropped.Raw = "HTTP/1.1 2";  // the connection ends inside the status line
  const std::string x = "/dav/addressbooks/alice/contacts/x.vcf";
  const struct {
    const char* Name;
    std::vector<FakeReply> Replies;
    bool Raises;
    const char* TokenAfter;
    std::vector<std::string> Tokens;  // the token of each sync-collection REPORT sent
  } cases[] = {
      {"MultigetFails",
       {SyncReply({x}, "t-new"), FakeReply::Text(500, "")},
       true,
       "http://fake/sync/1",
       {"http://fake/sync/1"}},
      // Any status refuses the token (Xandikos answers 500): once, the listing starts over.
      {"RefusedThenListedInFull",
       {FakeReply::Text(500, ""), SyncReply({x}, "t-full"), CardsReply({x})},
       false,
       "t-full",
       {"http://fake/sync/1", ""}},
      // A refresh that failed keeps its token, refused or not: the next one meets the
      // refusal again and starts over then.
      {"RefusedTwice",
       {FakeReply::Text(403, ""), FakeReply::Text(409, "")},
       true,
       "http://fake/sync/1",
       {"http://fake/sync/1", ""}},
      {"ConnectionDropped", {dropped}, true, "http://fake/sync/1", {"http://fake/sync/1"}},
  };
  OpenStandard();
  Card(1)->SetAddressBook(false);  // only the first address book
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Card(0)->SyncToken = "http://fake/sync/1";
    const std::size_t before = FFake.RequestCount();
    FakeRoute& route = FFake.On("REPORT", kContacts);
    for (const FakeReply& reply : c.Replies) route.Reply(reply);
    if (c.Raises)
      EXPECT_THROW(FDav->Sync(), Exception);
    else
      EXPECT_NO_THROW(FDav->Sync());
    EXPECT_EQ(Card(0)->SyncToken, c.TokenAfter);
    EXPECT_EQ(Card(0)->RefreshCompleted(), !c.Raises);
    const std::vector<RecordedRequest> r = FFake.Requests();
    for (std::size_t i = 0; i < c.Tokens.size(); ++i)
      EXPECT_EQ(r.at(before + i).Body, SyncBody(c.Tokens[i]));
    if (!c.Raises) {
      // Started over: only what the full listing named is left.
      ASSERT_EQ(Card(0)->Items()->Count(), 1);
      EXPECT_EQ(Card(0)->Items()->Items(0)->Referer(), x);
    }
  }
}

TEST_F(CardDavComponentTest, SyncSendsTheTokenAndNoMultigetWithoutChanges) {
  OpenStandard();
  Card(1)->SetAddressBook(false);                      // only the first address book
  Card(0)->Items()->Items(0)->SetItemState(wdisNone);  // as a synchroniser leaves it
  FFake.On("REPORT", kContacts).Reply(SyncReply({}, "http://fake/sync/2"));
  FDav->SetSyncToken("component");
  FDav->Sync();
  ASSERT_EQ(FFake.RequestCount(), FFirst + 1);
  EXPECT_EQ(FFake.Request(FFirst).Body, SyncBody("http://fake/sync/1"));
  EXPECT_EQ(Card(0)->SyncToken, "http://fake/sync/2");
  EXPECT_EQ(FDav->SyncToken(), "component");  // Sync keeps the component's token
  EXPECT_EQ(FDav->Items()->Count(), 2);       // the known contacts stay
  FFake.On("REPORT", kContacts).Reply(SyncReply({}, "http://fake/sync/3"));
  FDav->Refresh();
  EXPECT_EQ(FDav->SyncToken(), "");
  EXPECT_EQ(FFake.Request(FFirst + 1).Body, SyncBody(""));
  EXPECT_EQ(Referers(*FDav->Items()),
            (std::vector<std::string>{"/dav/addressbooks/alice/work/boss.vcf"}));
}

TEST_F(CardDavComponentTest, AListingCutShortContinuesFromItsToken) {
  OpenStandard();
  Card(1)->SetAddressBook(false);
  const std::string truncated =
      "<d:response><d:href>/dav/addressbooks/alice/contacts/</d:href>"
      "<d:status>HTTP/1.1 507 Insufficient Storage</d:status></d:response>";
  FFake.On("REPORT", kContacts)
      .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/addressbooks/alice/"
                 "contacts/1.vcf</d:href></d:response>" +
                 truncated + "<d:sync-token>p&amp;1</d:sync-token></d:multistatus>"))
      .Reply(SyncReply({"/dav/addressbooks/alice/contacts/2.vcf"}, "p2"))
      .Reply(CardsReply(
          {"/dav/addressbooks/alice/contacts/1.vcf", "/dav/addressbooks/alice/contacts/2.vcf"}));
  FDav->Refresh();
  const std::vector<RecordedRequest> r = FFake.Requests();
  ASSERT_EQ(r.size(), FFirst + 3);
  EXPECT_EQ(r[FFirst].Body, SyncBody(""));
  EXPECT_EQ(r[FFirst + 1].Body, SyncBody("p&amp;1"));
  EXPECT_EQ(Card(0)->SyncToken, "p2");
  EXPECT_EQ(Referers(*FDav->Items()),
            (std::vector<std::string>{"/dav/addressbooks/alice/contacts/1.vcf",
                                      "/dav/addressbooks/alice/contacts/2.vcf",
                                      "/dav/addressbooks/alice/work/boss.vcf"}));
}

// A full reload sends no token until it continues after a reply cut short. A refusal of that
// continuation starts the address book over without a token; a refusal of a request that
// carried none passes on at once.
TEST_F(CardDavComponentTest, AFullReloadStartsOverOnlyWhenItsContinuationIsRefused) {
  OpenStandard();
  Card(1)->SetAddressBook(false);
  const std::string one = "/dav/addressbooks/alice/contacts/1.vcf";
  const std::string two = "/dav/addressbooks/alice/contacts/2.vcf";
  FFake.On("REPORT", kContacts)
      .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>" + one +
                 "</d:href></d:response><d:response><d:href>/dav/addressbooks/alice/contacts/"
                 "</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status></d:response>"
                 "<d:sync-token>p1</d:sync-token></d:multistatus>"))
      .Reply(FakeReply::Text(500, ""))
      .Reply(SyncReply({two}, "p2"))
      .Reply(CardsReply({two}));
  FDav->Refresh();
  const std::vector<RecordedRequest> r = FFake.Requests();
  ASSERT_EQ(r.size(), FFirst + 4);
  EXPECT_EQ(r[FFirst].Body, SyncBody(""));
  EXPECT_EQ(r[FFirst + 1].Body, SyncBody("p1"));
  EXPECT_EQ(r[FFirst + 2].Body, SyncBody(""));
  EXPECT_EQ(r[FFirst + 3].Body, Multiget({two}));
  EXPECT_EQ(Card(0)->SyncToken, "p2");
  ASSERT_EQ(Card(0)->Items()->Count(), 1);  // the member of the first round went
  EXPECT_EQ(Card(0)->Items()->Items(0)->Referer(), two);
  EXPECT_TRUE(Card(0)->RefreshCompleted());

  FFake.On("REPORT", kContacts).Reply(FakeReply::Text(500, ""));
  EXPECT_THROW(FDav->Refresh(), Exception);
  EXPECT_EQ(FFake.RequestCount(), FFirst + 5);
  EXPECT_EQ(Card(0)->SyncToken, "p2");  // given back: nothing was dropped
}

// A refresh in rounds whose later round fails in any way leaves the address book as it was:
// the same contacts (the same objects, with their tags and cards), its sync token and the
// client's list. A full reload had taken the contacts out; a Sync had changed one in place.
TEST_F(CardDavComponentTest, ARefreshWhoseRoundFailsLeavesTheAddressBookAsItWas) {
  const std::string anna = std::string(kContacts) + "anna.vcf";
  const std::string other = std::string(kContacts) + "x.vcf";
  const std::string marker = "<d:response><d:href>" + std::string(kContacts) +
                             "</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status>"
                             "</d:response>";
  // The first round, cut short: a new member (full reload) or anna changed (Sync).
  const auto firstRound = [&](bool Full, const std::string& Token) {
    const std::string member =
        Full ? "<d:response><d:href>" + std::string(kContacts) + "new.vcf</d:href></d:response>"
             : "<d:response><d:href>" + anna +
                   "</d:href><d:propstat><d:prop><d:getetag>\"a9\"</d:getetag><cr:address-data>"
                   "BEGIN:VCARD\nVERSION:3.0\nFN:Changed\nEND:VCARD\n</cr:address-data>"
                   "</d:prop></d:propstat></d:response>";
    return Xml("<d:multistatus xmlns:d=\"DAV:\" xmlns:cr=\"urn:ietf:params:xml:ns:carddav\">" +
               member + marker + "<d:sync-token>" + Token + "</d:sync-token></d:multistatus>");
  };
  FakeReply cut = SyncReply({other}, "p2");
  cut.CloseAfter = 40;
  const struct {
    const char* Name;
    std::vector<FakeReply> Later;  // what the rounds after the first one get
  } cases[] = {
      // The continuation refused starts over without a token, which is refused too.
      {"Refused500", {FakeReply::Text(500, "down"), FakeReply::Text(500, "down")}},
      {"Refused401",
       {FakeReply::Challenge("Basic realm=\"dav\""), FakeReply::Challenge("Basic realm=\"dav\""),
        FakeReply::Challenge("Basic realm=\"dav\"")}},
      {"CutShort", {cut}},
      {"NotAMultistatus", {Xml("<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>")}},
      {"NotXml", {FakeReply::Text(207, "{}", "application/xml")}},
      {"TheTokenRepeats", {firstRound(true, "p1")}},
      {"FetchRefused", {SyncReply({other}, "p2"), FakeReply::Text(500, "")}},
  };
  OpenStandard();
  Card(1)->SetAddressBook(false);  // only the first address book
  TCardDavItem* held = static_cast<TCardDavItem*>(Card(0)->Items()->Items(0));
  const std::string flatBefore = Referers(*FDav->Items()).front();
  for (const bool full : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(full ? "Refresh " : "Sync ") + c.Name);
      Card(0)->SyncToken = "http://fake/sync/1";
      const std::size_t before = FFake.RequestCount();
      FakeRoute& route = FFake.On("REPORT", kContacts);
      route.Reply(firstRound(full, "p1"));
      for (const FakeReply& reply : c.Later) route.Reply(reply);
      EXPECT_THROW(full ? FDav->Refresh() : FDav->Sync(), Exception);
      EXPECT_GE(FFake.RequestCount(), before + 2);
      EXPECT_EQ(Card(0)->SyncToken, "http://fake/sync/1");
      EXPECT_FALSE(Card(0)->RefreshCompleted());
      ASSERT_EQ(Card(0)->Items()->Count(), 1);
      EXPECT_EQ(Card(0)->Items()->Items(0), held);
      EXPECT_EQ(held->Referer(), anna);
      EXPECT_EQ(held->ETag(), "\"a1\"");
      EXPECT_EQ(held->DisplayText(), "Anna Müller");
      EXPECT_EQ(Referers(*FDav->Items()).front(), flatBefore);
      EXPECT_EQ(FDav->Items()->Items(0), held);
    }
  }
}

TEST_F(CardDavComponentTest, InsertPutsTheContactIntoTheAddressBookThatReceivesIt) {
  OpenStandard();
  TCardDavItem* item = FDav->Items()->Insert("");  // the first address book
  ASSERT_EQ(item->Card(), Card(0));
  EXPECT_EQ(item->ItemState(), wdisInsertedInClient);
  EXPECT_EQ(item->Referer().rfind(kContacts, 0), 0u) << item->Referer();
  EXPECT_EQ(item->Referer().substr(item->Referer().size() - 4), ".vcf");
  TvContact* contact = item->vCard()->vContacts()->Add();
  contact->FirstName = "Jürgen";
  contact->LastName = "Müller";
  const std::string target = item->Referer();
  FakeReply created = FakeReply::Text(201, "");
  created.Headers = {{"ETag", "\"n1\""}};
  FFake.On("PUT", target).Reply(created);
  FDav->Items()->Post();
  const RecordedRequest put = FFake.Requests().back();
  EXPECT_EQ(put.Method, "PUT");
  EXPECT_EQ(put.Header("If-None-Match"), "*");  // never over an existing resource
  EXPECT_FALSE(put.HasHeader("If-Match"));
  EXPECT_EQ(item->ETag(), "\"n1\"");
  EXPECT_EQ(put.Header("Content-Type"), "text/vcard; charset=utf-8");
  EXPECT_NE(put.Body.find("VERSION:3.0"), std::string::npos);
  EXPECT_NE(put.Body.find("Müller;Jürgen"), std::string::npos);
  EXPECT_EQ(item->ItemState(), wdisDoneInServer);
  EXPECT_FALSE(contact->ID.empty());
}

// A stored change that the server refuses because the contact changed there is kept with its
// mark and the tag it was read with; the refresh goes on and brings the server's version
// beside it; then the conflict is raised. A full refresh, which clears the stored contacts,
// keeps the change as well.
TEST_F(CardDavComponentTest, AConflictKeepsTheStoredChangeBesideTheServersVersion) {
  OpenStandard();
  Card(1)->SetAddressBook(false);  // only the first address book
  auto storage = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTarget* target = storage->StorageTargets()->Add();
  target->SupportedComponents = TWDComponentTypes{wdctCardDav};
  auto sync = MakeComponent<TWexWebDavSync>();
  sync->SetStorage(storage.get());
  FDav->SetSynchronizer(sync.get());
  const std::string service = std::string("CARDDAV;") + kContacts;
  const std::string anna = std::string(kContacts) + "anna.vcf";
  TWDSyncCategory* category = target->Categories()->GetCategory(service, "alice");
  category->SyncToken = "http://fake/sync/1";
  TWDSyncItem* stored = category->Items()->Add();
  stored->SetPath(anna);
  stored->Data = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:anna\r\nFN:Anna Mine\r\nEND:VCARD\r\n";
  stored->ETag = "\"a1\"";
  stored->ContentType = "text/vcard; charset=utf-8";
  stored->ItemState = "UPDATED";

  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "Refresh" : "Sync");
    const std::size_t before = FFake.RequestCount();
    FFake.On("PUT", anna).Reply(FakeReply::Text(412, ""));
    FFake.On("REPORT", kContacts)
        .Reply(SyncReply({anna}, full ? "t3" : "t2"))
        .Reply(CardsReply({anna}));
    EXPECT_THROW(full ? FDav->Refresh() : FDav->Sync(), EWebDavConflict);
    EXPECT_EQ(FFake.Request(before).Header("If-Match"), "\"a1\"");
    // Both versions are there: the change to send and the server's.
    TCardDavItemCollection& items = *Card(0)->Items();
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Items(0)->ItemState(), wdisUpdatedInClient);
    EXPECT_EQ(items.Items(0)->ETag(), "\"a1\"");
    EXPECT_EQ(items.Items(0)->vCard()->vContacts()->Items(0)->FullName, "Anna Mine");
    EXPECT_EQ(items.Items(1)->Referer(), anna);
    EXPECT_EQ(items.Items(1)->vCard()->vContacts()->Items(0)->FullName, anna);
    EXPECT_EQ(FDav->Items()->Count(), 2);
    // The storage keeps the change to send, never the server's version over it.
    ASSERT_EQ(category->Items()->Count(), 1);
    EXPECT_EQ(category->Items()->Items(0)->ItemState, "UPDATED");
    EXPECT_EQ(category->Items()->Items(0)->ETag, "\"a1\"");
    EXPECT_NE(category->Items()->Items(0)->Data.find("FN:Anna Mine"), std::string::npos);
    EXPECT_EQ(category->SyncToken, full ? "t3" : "t2");
  }

  // Settled in the storage: the change given the tag of the server's version goes up.
  category->Items()->Items(0)->ETag = Card(0)->Items()->Items(1)->ETag();
  const std::size_t before = FFake.RequestCount();
  FakeReply written = FakeReply::Text(204, "");
  written.Headers = {{"ETag", "\"a9\""}};
  FFake.On("PUT", anna).Reply(written);
  FFake.On("REPORT", kContacts).Reply(SyncReply({}, "t4"));
  EXPECT_NO_THROW(FDav->Sync());
  EXPECT_EQ(FFake.Request(before).Header("If-Match"), "\"1\"");
  EXPECT_EQ(category->Items()->Items(0)->ItemState, "");
  EXPECT_EQ(category->Items()->Items(0)->ETag, "\"a9\"");
}

}  // namespace
}  // namespace nephora::webdav
