// The CalDAV client's start-up discovery against the loopback fake, for the three server
// types: requests in order with their hosts, paths, Depth headers and exact bodies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"

namespace nephora::webdav {
namespace caldav_client_test {

using test::CalDavPreset;
using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;

// The bodies as a CalDAV server expects them, written out here independently of the library.
const std::string kLookupBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:current-user-principal /><D:resourcetype /></D:prop></D:propfind>";
const std::string kPrincipalBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:displayname />"
    "<schedule-inbox-URL xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
    "<schedule-outbox-URL xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
    "<calendar-user-address-set xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
    "<default-calendar-URL xmlns=\"http://icewarp.com/ns/\" />"
    "<default-tasks-URL xmlns=\"http://icewarp.com/ns/\" />"
    "<default-contacts-URL xmlns=\"http://icewarp.com/ns/\" />"
    "<calendar-home-set xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
    "<addressbook-home-set xmlns=\"urn:ietf:params:xml:ns:carddav\" />"
    "</D:prop></D:propfind>";
const std::string kHomeSetBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:getetag /><D:displayname /><D:resourcetype />"
    "<supported-calendar-component-set xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
    "<supported-address-data xmlns=\"urn:ietf:params:xml:ns:carddav\" />"
    "<xmpp-uri xmlns=\"http://calendarserver.org/ns/\" />"
    "<calendar-color xmlns=\"http://apple.com/ns/ical/\" />"
    "<D:supported-report-set /></D:prop></D:propfind>";
const std::string kInboxBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<schedule-default-calendar-URL xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
    "</D:prop></D:propfind>";

// The listing bodies of the refresh that follows the discovery.
const std::string kListingBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:getetag /><D:getcontenttype /></D:prop></D:propfind>";
const std::string kFirstSyncBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:sync-collection xmlns:D=\"DAV:\">\r\n"
    "<D:sync-token />\r\n<D:sync-level>1</D:sync-level><D:prop><D:getetag /><D:getcontenttype "
    "/></D:prop></D:sync-collection>\r\n";

struct Step {
  std::string Method;
  std::string Host;  // the Host header: the port only where it is not the default
  std::string Target;
  std::string Depth;
  std::string Body;
};

Step Options(std::string Host, std::string Target) {
  return {"OPTIONS", std::move(Host), std::move(Target), "0", ""};
}
Step Propfind(std::string Host, std::string Target, std::string Depth, std::string Body) {
  return {"PROPFIND", std::move(Host), std::move(Target), std::move(Depth), std::move(Body)};
}

Step Listing(std::string Host, std::string Target) {
  return {"PROPFIND", std::move(Host), std::move(Target), "1", kListingBody};
}
// A first synchronisation: ForceSynchronize is on by default.
Step FirstSync(std::string Host, std::string Target) {
  return {"REPORT", std::move(Host), std::move(Target), "1", kFirstSyncBody};
}

void ExpectConversation(const std::vector<RecordedRequest>& Got, const std::vector<Step>& Want) {
  ASSERT_EQ(Got.size(), Want.size());
  for (std::size_t i = 0; i < Want.size(); ++i) {
    SCOPED_TRACE("request " + std::to_string(i) + ": " + Want[i].Method + " " + Want[i].Target);
    EXPECT_EQ(Got[i].Method, Want[i].Method);
    EXPECT_EQ(Got[i].Header("Host"), Want[i].Host);
    EXPECT_EQ(Got[i].Target, Want[i].Target);
    EXPECT_EQ(Got[i].Header("Depth"), Want[i].Depth);
    EXPECT_EQ(Got[i].Body, Want[i].Body);
    EXPECT_TRUE(Got[i].Tls);
    if (Want[i].Method != "OPTIONS") {
      EXPECT_EQ(Got[i].Header("Content-Type"), "text/xml; charset=utf-8");
    }
  }
}

// The whole discovery of a server with a scheduling inbox and outbox inside the home set,
// which lies on the host Moved, and the refresh of its calendars (Refreshed).
std::vector<Step> ConversationWithScheduling(const std::string& First, const std::string& Moved,
                                             const std::string& Start, const std::string& Principal,
                                             const std::string& Home,
                                             const std::vector<Step>& Refreshed) {
  std::vector<Step> steps = {
      Options(First, Start),
      Propfind(First, Start, "0", kLookupBody),
      Propfind(First, Principal, "0", kPrincipalBody),
      Options(Moved, Home),
      Options(Moved, Home + "inbox/"),
      Options(Moved, Home + "outbox/"),
      Propfind(Moved, Home, "1", kHomeSetBody),
      Propfind(Moved, Home + "inbox/", "0", kInboxBody),
  };
  steps.insert(steps.end(), Refreshed.begin(), Refreshed.end());
  return steps;
}

std::vector<Step> StandardConversation() {
  return ConversationWithScheduling(
      "dav.fake.test:8443", "p07-caldav.fake.test", "/dav/", "/principals/alice/",
      "/calendars/alice/",
      {FirstSync("p07-caldav.fake.test", "/calendars/alice/work/"),
       Listing("p07-caldav.fake.test", "/calendars/alice/personal/")});
}

std::vector<std::string> Names(const TCalDavCalendarCollection& Calendars) {
  std::vector<std::string> names;
  for (int i = 0; i < Calendars.Count(); ++i) names.push_back(Calendars.Items(i)->Name);
  return names;
}

class CalDavDiscovery : public ::testing::Test {
 protected:
  void SetUp() override { fake.Route("dav.fake.test", 8443); }

  std::unique_ptr<TWexCalDav> Standard(const std::string& Url = "https://dav.fake.test:8443/dav/") {
    auto dav = MakeComponent<TWexCalDav>();
    dav->SetUsername("alice");
    dav->SetPassword("s3cret-pw");
    dav->SetUrl(Url);
    return dav;
  }

  FakeService fake{CalDavPreset::Options()};
};

TEST_F(CalDavDiscovery, StandardServerFollowsTheAbsoluteHomeSet) {
  fake.Play(CalDavPreset::Script("standard"));
  auto dav = Standard();
  EXPECT_EQ(dav->Url(), "");  // never opened: no server root yet
  dav->Open();
  ASSERT_TRUE(dav->Active());
  ExpectConversation(fake.Requests(), StandardConversation());

  EXPECT_EQ(dav->Url(), "https://p07-caldav.fake.test");
  EXPECT_EQ(dav->BasePath(), "/dav/");
  EXPECT_EQ(dav->PrincipalPath(), "/principals/alice/");
  EXPECT_EQ(dav->DisplayText(), "Alice Example");
  const TCalDavInfo* info = dav->CalDavInfo();
  EXPECT_TRUE(info->HaveInbox);
  EXPECT_TRUE(info->HaveOutbox);
  EXPECT_EQ(info->InboxPath(), "/calendars/alice/inbox/");
  EXPECT_EQ(info->OutboxPath(), "/calendars/alice/outbox/");
  EXPECT_EQ(info->HomesetPath(), "/calendars/alice/");
  EXPECT_EQ(info->UsersetOptions(), nullptr);
  EXPECT_EQ(dav->DefaultCalendarPath(), "/calendars/alice/Work");
  EXPECT_EQ(dav->Result().find("<D:multistatus xmlns:D=\"DAV:\"/>"), 39u);  // the last listing

  // The home set and the scheduling collections are dropped; the inbox listed as a calendar
  // would be too.
  EXPECT_EQ(Names(*dav->Calendars()), (std::vector<std::string>{"Work", "Personal"}));
  const TCalDavCalendar* work = dav->Calendars()->Items(0);
  EXPECT_EQ(work->CompName, "/VEVENT");
  EXPECT_TRUE(work->IsDefaultFolder());
  EXPECT_EQ(dav->CalendarName(), "Work");  // the default calendar
  EXPECT_EQ(dav->CalendarsList(), "Work\r\nPersonal\r\n");
  EXPECT_EQ(dav->GetReportPath(), "https://p07-caldav.fake.test");

  // While active: the start address may be written (it serves the next opening), the server
  // type and the unique identifier may not.
  EXPECT_NO_THROW(dav->SetUrl("https://elsewhere.fake.test/"));
  EXPECT_EQ(dav->Url(), "https://p07-caldav.fake.test");
  EXPECT_THROW(dav->SetServerType(cdstICloudCalendar), Exception);
  EXPECT_THROW(dav->SetUniqueID("id"), Exception);
  EXPECT_EQ(dav->ServerType(), cdstStandard);
}

TEST_F(CalDavDiscovery, CloseThenOpenRepeatsTheWholeDiscovery) {
  fake.Play(CalDavPreset::Script("standard"));
  fake.Play(CalDavPreset::Script("standard"));
  auto dav = Standard();
  dav->Open();
  dav->SetCalendarName("personal");
  dav->Close();
  EXPECT_FALSE(dav->Active());
  EXPECT_EQ(dav->Calendars()->Count(), 0);
  EXPECT_EQ(dav->Items()->Count(), 0);
  EXPECT_EQ(dav->CalendarName(), "");
  dav->SetActive(true);
  ASSERT_TRUE(dav->Active());
  std::vector<Step> twice = StandardConversation();
  const std::vector<Step> once = StandardConversation();
  twice.insert(twice.end(), once.begin(), once.end());
  ExpectConversation(fake.Requests(), twice);
  EXPECT_EQ(dav->Calendars()->Count(), 2);
  EXPECT_EQ(dav->CalendarName(), "Personal");
}

TEST_F(CalDavDiscovery, HomeSetOverHttpNeverLeavesTls) {
  fake.Play(CalDavPreset::Script("downgrade"));
  auto dav = Standard("https://dav.fake.test/dav/");
  dav->Open();
  const std::string a = "dav.fake.test";
  ExpectConversation(fake.Requests(), {
                                          Options(a, "/dav/"),
                                          Propfind(a, "/dav/", "0", kLookupBody),
                                          Propfind(a, "/principals/alice/", "0", kPrincipalBody),
                                          Options(a, "/calendars/alice/"),
                                          Propfind(a, "/calendars/alice/", "1", kHomeSetBody),
                                          Listing(a, "/calendars/alice/work/"),
                                      });
  EXPECT_EQ(dav->Url(), "https://dav.fake.test");
  EXPECT_EQ(dav->CalDavInfo()->HomesetPath(), "/calendars/alice/");
  EXPECT_FALSE(dav->CalDavInfo()->HaveInbox);
  EXPECT_EQ(Names(*dav->Calendars()), std::vector<std::string>{"Work"});
}

TEST_F(CalDavDiscovery, YahooAppendsTheMailDomainAndSkipsTheMissingInbox) {
  fake.Play(CalDavPreset::Script("yahoo"));
  auto dav = MakeComponent<TWexCalDav>();
  dav->SetServerType(cdstYahooCalendar);
  dav->SetUsername("alice");
  dav->SetPassword("s3cret-pw");
  EXPECT_EQ(dav->Url(), "https://caldav.calendar.yahoo.com");
  EXPECT_EQ(dav->PropFindPath(), "principals/users/alice@yahoo.com/");
  EXPECT_TRUE(dav->BasicAuthentication());
  dav->DispatchDefaults(
      "<multistatus xmlns=\"DAV:\"><response><propstat><prop><schedule-default-calendar-URL "
      "xmlns=\"urn:ietf:params:xml:ns:caldav\"><href>/kept/</href></schedule-default-calendar-URL>"
      "</prop></propstat></response></multistatus>");
  dav->Open();
  const std::string y = "caldav.calendar.yahoo.com", p = "/principals/users/alice@yahoo.com/";
  ExpectConversation(fake.Requests(),
                     {
                         Options(y, p),
                         Propfind(y, p, "0", kLookupBody),
                         Propfind(y, p, "0", kPrincipalBody),
                         Options(y, "/dav/alice@yahoo.com/Calendar/"),
                         Propfind(y, "/dav/alice@yahoo.com/Calendar/", "1", kHomeSetBody),
                         Listing(y, "/dav/alice@yahoo.com/Calendar/Family/"),
                     });
  // The credentials are the plain user name.
  for (const RecordedRequest& r : fake.Requests())
    EXPECT_EQ(r.Header("Authorization"), "Basic YWxpY2U6czNjcmV0LXB3");  // alice:s3cret-pw
  EXPECT_FALSE(dav->CalDavInfo()->HaveInbox);
  EXPECT_FALSE(dav->CalDavInfo()->HaveOutbox);
  EXPECT_EQ(dav->DefaultCalendarPath(), "/kept/");
  EXPECT_EQ(Names(*dav->Calendars()), std::vector<std::string>{"Family"});
  dav->SetCalendarName("Family");
  EXPECT_EQ(dav->ReportPath(), "/dav/alice@yahoo.com/calendar/Family/");
}

TEST_F(CalDavDiscovery, ICloudMovesToThePartitionHostAndKnowsItsInboxByPath) {
  fake.Play(CalDavPreset::Script("icloud"));
  auto dav = MakeComponent<TiCloudCalendar>();
  EXPECT_EQ(dav->ServerType(), cdstICloudCalendar);
  dav->SetUsername("alice@example.test");
  dav->SetPassword("app-specific");
  EXPECT_EQ(dav->Url(), "https://caldav.icloud.com");
  EXPECT_FALSE(dav->BasicAuthentication());
  dav->Open();
  ExpectConversation(
      fake.Requests(),
      ConversationWithScheduling("caldav.icloud.com", "p07-caldav.icloud.com", "/",
                                 "/123456/principal/", "/123456/calendars/",
                                 {Listing("p07-caldav.icloud.com", "/123456/calendars/home/")}));
  EXPECT_EQ(dav->Url(), "https://p07-caldav.icloud.com:443");
  EXPECT_TRUE(dav->CalDavInfo()->HaveInbox);
  // The home set lists the inbox by a path in other letters and without the last "/": it is
  // still the inbox, and stays out of the calendar list.
  EXPECT_EQ(Names(*dav->Calendars()), (std::vector<std::string>{"Home", "Inbox"}));
  EXPECT_TRUE(dav->Calendars()->Items(1)->IsSystemFolder());
  EXPECT_EQ(dav->CalendarsList(), "Home\r\n");
  EXPECT_EQ(dav->CalendarName(), "Home");
  EXPECT_EQ(dav->ReportPath(), "//calendars/Home/");
}

TEST_F(CalDavDiscovery, AFailedDiscoveryLeavesTheClientInactive) {
  fake.On("OPTIONS", "/dav/").Reply(FakeReply::Text(200, ""));
  fake.On("PROPFIND", "/dav/").Reply(FakeReply::Text(207, "", "text/xml"));
  auto dav = Standard();
  try {
    dav->Open();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid WebDav Server, Please contact your administrator");
  }
  EXPECT_FALSE(dav->Active());
}

TEST_F(CalDavDiscovery, OptionsRepliesFillThePermissions) {
  FakeReply options = FakeReply::Text(200, "");
  options.Headers = {{"DAV", "1, 2, access-control, calendar-access"},
                     {"DAV", "calendar-schedule, calendarserver-sharing"},
                     {"Allow", "OPTIONS, PROPFIND, REPORT"}};
  fake.On("OPTIONS", "/dav/").Reply(options);
  fake.On("PROPFIND", "/dav/")
      .Reply(FakeReply::Text(
          207,
          "<multistatus xmlns=\"DAV:\"><response><href>/dav/</href><propstat><prop>"
          "<current-user-principal><href>/dav/</href></current-user-principal></prop>"
          "</propstat></response></multistatus>",
          "text/xml"))
      .Reply(FakeReply::Text(207, "<multistatus xmlns=\"DAV:\"/>", "text/xml"));
  fake.On("OPTIONS", "/").Reply(options);  // the home set, which the principal did not name
  fake.On("PROPFIND", "/").Reply(FakeReply::Text(207, "<multistatus xmlns=\"DAV:\"/>", "text/xml"));
  auto dav = Standard();
  dav->Open();
  const auto* server = static_cast<TCalDavOptions*>(dav->GetOptions());
  EXPECT_EQ(server->CalDavPermissions(),
            TCalDavPermissions({wdpAccessControl, wdpCalendarAccess, wdpCalendarSchedule,
                                wdpCalendarServerSharing}));
  EXPECT_TRUE(server->SupportedMethods().Contains(wdoReport));
  EXPECT_EQ(dav->CalDavInfo()->HomeOptions()->CalDavPermissions(), server->CalDavPermissions());
  EXPECT_EQ(dav->CalDavInfo()->HomesetPath(), "");
  EXPECT_EQ(dav->Calendars()->Count(), 0);
}

}  // namespace caldav_client_test
}  // namespace nephora::webdav
