// The CalDAV refresh against the loopback fake: the route per calendar (listing verb, Depth,
// exact bodies), the multiget of the marked items only, the sync token through failures, a
// listing cut short, an HTTP error on one calendar; and the reply parsers on their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caldav_replies.h"
#include "formats/CloudvCal.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Classes.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/caldav/CloudCalDavItems.h"

namespace nephora::webdav {
namespace caldav_refresh_test {

using test::CalDavPreset;
using test::FakeService;
using test::RecordedRequest;

const std::string kCalendarQueryBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<C:calendar-query xmlns:D=\"DAV:\"\r\n"
    "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">\r\n"
    "<D:prop>\r\n<D:getetag/>\r\n<C:calendar-data/>\r\n</D:prop>\r\n<C:filter>\r\n"
    "<C:comp-filter name=\"VCALENDAR\">\r\n<C:comp-filter name=\"VEVENT\">\r\n"
    "<C:time-range start=\"19000101T000000Z\"\r\nend=\"21000101T000000Z\"/>\r\n"
    "</C:comp-filter>\r\n</C:comp-filter>\r\n</C:filter>\r\n</C:calendar-query>\r\n";

const std::string kSyncTokenBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:sync-token /></D:prop></D:propfind>";

std::string SyncBody(const std::string& TokenElement) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:sync-collection xmlns:D=\"DAV:\">\r\n" +
         TokenElement +
         "\r\n<D:sync-level>1</D:sync-level><D:prop><D:getetag /><D:getcontenttype "
         "/></D:prop></D:sync-collection>\r\n";
}

std::string MultigetBody(const std::vector<std::string>& Hrefs) {
  std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:calendar-multiget "
      "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop xmlns:D=\"DAV:\"><D:getetag "
      "/><C:calendar-data /></D:prop>\r\n";
  for (const std::string& href : Hrefs)
    body += "<D:href xmlns:D=\"DAV:\">" + href + "</D:href>\r\n";
  return body + "</C:calendar-multiget>\r\n";
}

const std::string kWork = "/calendars/alice/work/";

class CalDavRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Route("dav.fake.test", 8443);
    fake.Play(CalDavPreset::Script("standard"));
    fake.Play(CalDavPreset::Script("notoken"));
    dav->SetUsername("alice");
    dav->SetPassword("s3cret-pw");
    dav->SetUrl("https://dav.fake.test:8443/dav/");
    dav->SetForceSynchronize(false);
    dav->Open();
    ASSERT_TRUE(dav->Active());
    work = dav->Calendars()->Items(0);
    personal = dav->Calendars()->Items(1);
    ASSERT_EQ(work->Referer, kWork);
    seen = fake.RequestCount();
  }

  // The requests since the last call.
  std::vector<RecordedRequest> NewRequests() {
    std::vector<RecordedRequest> all = fake.Requests();
    std::vector<RecordedRequest> fresh(all.begin() + static_cast<long>(seen), all.end());
    seen = all.size();
    return fresh;
  }

  std::string Summary(int Index) {
    return work->Items()->Items(Index)->vCalendar()->vEvents()->Items(0)->Summary;
  }

  FakeService fake{CalDavPreset::Options()};
  std::unique_ptr<TWexCalDav> dav = MakeComponent<TWexCalDav>();
  TCalDavCalendar* work = nullptr;
  TCalDavCalendar* personal = nullptr;
  std::size_t seen = 0;
};

TEST_F(CalDavRefresh, RoutesBodiesTokensAndFailures) {
  fake.Play(std::string(NEPHORA_TEST_DATA) + "/caldav-refresh/conversation.txt");
  // 1. A full refresh: the sync token read first (the server has none), then calendar-query
  // although "work" supports sync-collection; the listing brought no data, so the multiget
  // carries the escaped hrefs and no Depth; "personal" fails with 500 and raises nothing.
  ASSERT_NO_THROW(dav->Refresh());
  std::vector<RecordedRequest> r = NewRequests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].Method, "PROPFIND");
  EXPECT_EQ(r[0].Target, kWork);
  EXPECT_EQ(r[0].Header("Depth"), "0");
  EXPECT_EQ(r[0].Body, kSyncTokenBody);
  r.erase(r.begin());
  EXPECT_EQ(r[0].Method, "REPORT");
  EXPECT_EQ(r[0].Header("Depth"), "1");
  EXPECT_EQ(r[0].Body, kCalendarQueryBody);
  EXPECT_EQ(r[1].Method, "REPORT");
  EXPECT_EQ(r[1].Target, kWork);
  EXPECT_FALSE(r[1].HasHeader("Depth"));
  EXPECT_EQ(r[1].Header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(r[1].Body, MultigetBody({kWork + "a.ics", kWork + "b&amp;c.ics"}));
  EXPECT_EQ(r[2].Method, "PROPFIND");
  ASSERT_EQ(work->Items()->Count(), 2);  // the calendar's own response is no item
  EXPECT_EQ(work->Items()->Items(0)->ItemState(), wdisInsertedInServer);
  EXPECT_EQ(work->Items()->Items(1)->Referer(), kWork + "b&c.ics");
  EXPECT_EQ(Summary(0), "Ay");  // filled from its own href, not by position
  EXPECT_EQ(Summary(1), "Bee");
  EXPECT_TRUE(work->RefreshCompleted());
  EXPECT_FALSE(personal->RefreshCompleted());
  EXPECT_EQ(personal->RefreshError(), "HTTP Error 500");
  EXPECT_EQ(work->RefreshError(), "");
  EXPECT_EQ(dav->Items()->Count(), 2);

  // 2. Sync without a token: the changed and the removed event are marked; only the changed
  // one is fetched (b&c.ics was, unchanged since; d.ics is gone).
  dav->Sync();
  r = NewRequests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Body, SyncBody("<D:sync-token />"));
  EXPECT_EQ(r[1].Body, MultigetBody({kWork + "a.ics"}));
  EXPECT_EQ(work->SyncToken, "http://fake.test/sync/1?a&b");
  // The removed event (404) leaves the calendar, also without a synchroniser.
  ASSERT_EQ(work->Items()->Count(), 2);
  EXPECT_EQ(work->Items()->FindByReferer(kWork + "d.ics"), nullptr);
  EXPECT_EQ(work->Items()->Items(0)->ItemState(), wdisUpdatedInServer);
  EXPECT_EQ(work->Items()->Items(0)->ETag(), "\"a2\"");
  EXPECT_EQ(Summary(0), "Ay again");

  // 3. The token goes out escaped; the multiget fails, so the token the listing brought is
  // not kept.
  dav->Sync();
  r = NewRequests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Body, SyncBody("<D:sync-token>http://fake.test/sync/1?a&amp;b</D:sync-token>"));
  EXPECT_EQ(work->SyncToken, "http://fake.test/sync/1?a&b");
  EXPECT_FALSE(work->RefreshCompleted());

  // 4. A token the server refuses with any status (here 500) is dropped and the listing
  // starts over without it in the same call: cut short once, it continues from the token it
  // brought, then one multiget.
  std::vector<std::string> errors;
  dav->OnRefreshError = [&](TObject*, TCalDavCalendar* Calendar, const std::string& Text) {
    errors.push_back(Calendar->Name + ": " + Text);
  };
  ASSERT_NO_THROW(dav->Sync());
  r = NewRequests();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].Body, SyncBody("<D:sync-token>http://fake.test/sync/1?a&amp;b</D:sync-token>"));
  EXPECT_EQ(r[1].Body, SyncBody("<D:sync-token />"));
  EXPECT_EQ(r[2].Body, SyncBody("<D:sync-token>p1</D:sync-token>"));
  EXPECT_NE(r[3].Body.find(kWork + "e.ics"), std::string::npos);
  EXPECT_NE(r[3].Body.find(kWork + "f.ics"), std::string::npos);
  EXPECT_EQ(work->SyncToken, "p2");
  EXPECT_TRUE(work->RefreshCompleted());
  EXPECT_TRUE(errors.empty());
  // Started over: the events the earlier listings named and this one did not are gone.
  EXPECT_EQ(work->Items()->FindByReferer(kWork + "a.ics"), nullptr);

  // 5. The connection drops: the token stays, nothing is raised, and the application hears
  // of it through the event and the calendar.
  test::FakeReply dropped;
  dropped.Raw = "HTTP/1.1 2";
  fake.On("REPORT", kWork).Reply(dropped);
  fake.On("PROPFIND", "/calendars/alice/personal/")
      .Reply(test::FakeReply::Text(207, "<d:multistatus xmlns:d=\"DAV:\"/>", "text/xml"));
  ASSERT_NO_THROW(dav->Sync());
  EXPECT_EQ(work->SyncToken, "p2");
  EXPECT_FALSE(work->RefreshCompleted());
  EXPECT_NE(work->RefreshError().find("HttpSendRequest Error"), std::string::npos)
      << work->RefreshError();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Work: " + work->RefreshError());
  EXPECT_TRUE(personal->RefreshCompleted());
  EXPECT_EQ(personal->RefreshError(), "");
}

// A Sync in rounds whose later round fails in any way leaves the calendar as it was: the
// same events (the same objects, with their tags and data) and its sync token. The failure
// is reported through the calendar and the event, as any failing refresh.
TEST_F(CalDavRefresh, ASyncWhoseRoundFailsLeavesTheCalendarAsItWas) {
  using caldav_replies::EventResponse;
  using caldav_replies::Multistatus;
  const std::string a = kWork + "a.ics";
  const std::string emptyListing = "<d:multistatus xmlns:d=\"DAV:\"/>";
  const std::string marker = "<D:response><D:href>" + kWork +
                             "</D:href><D:status>HTTP/1.1 507 Insufficient Storage</D:status>"
                             "</D:response>";
  const auto token = [](const std::string& Token) {
    return "<D:sync-token>" + Token + "</D:sync-token>";
  };
  // The first round, cut short: a.ics changed and a new event.
  const test::FakeReply firstRound =
      Multistatus(EventResponse(a, "\"a2\"") + EventResponse(kWork + "new.ics", "\"n1\"") + marker +
                  token("p1"));
  test::FakeReply cut = Multistatus(EventResponse(kWork + "x.ics", "\"x1\"") + token("p2"));
  cut.CloseAfter = 40;
  const struct {
    const char* Name;
    std::vector<test::FakeReply> Later;  // what the rounds after the first one get
  } cases[] = {
      // The continuation refused starts over without a token, which is refused too.
      {"Refused500", {test::FakeReply::Text(500, "down"), test::FakeReply::Text(500, "down")}},
      {"Refused401",
       {test::FakeReply::Challenge("Basic realm=\"dav\""),
        test::FakeReply::Challenge("Basic realm=\"dav\""),
        test::FakeReply::Challenge("Basic realm=\"dav\"")}},
      {"CutShort", {cut}},
      {"NotAMultistatus",
       {test::FakeReply::Text(207, "<D:error xmlns:D=\"DAV:\"/>", "application/xml")}},
      {"NotXml", {test::FakeReply::Text(207, "{}", "application/xml")}},
      {"TheTokenRepeats", {firstRound}},
      {"FetchRefused",
       {Multistatus(EventResponse(kWork + "x.ics", "\"x1\"") + token("p2")),
        test::FakeReply::Text(500, "")}},
  };
  // One event with its data, as a Sync brings it.
  fake.On("REPORT", kWork)
      .Reply(Multistatus(EventResponse(a, "\"a1\"") + token("t0")))
      .Reply(Multistatus(EventResponse(a, "\"a1\"", "Ay")));
  fake.On("PROPFIND", "/calendars/alice/personal/")
      .Reply(test::FakeReply::Text(207, emptyListing, "text/xml"));
  dav->Sync();
  ASSERT_TRUE(work->RefreshCompleted());
  ASSERT_EQ(work->Items()->Count(), 1);
  TCalDavItem* held = work->Items()->Items(0);
  const TWebdavItemState state = held->ItemState();
  ASSERT_EQ(Summary(0), "Ay");
  ASSERT_EQ(dav->Items()->Count(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::size_t before = fake.RequestCount();
    fake.On("PROPFIND", "/calendars/alice/personal/")
        .Reply(test::FakeReply::Text(207, emptyListing, "text/xml"));
    test::FakeRoute& route = fake.On("REPORT", kWork);
    route.Reply(firstRound);
    for (const test::FakeReply& reply : c.Later) route.Reply(reply);
    EXPECT_NO_THROW(dav->Sync());
    EXPECT_GE(fake.RequestCount(), before + 3);
    EXPECT_FALSE(work->RefreshCompleted());
    EXPECT_NE(work->RefreshError(), "");
    EXPECT_EQ(work->SyncToken, "t0");
    ASSERT_EQ(work->Items()->Count(), 1);
    EXPECT_EQ(work->Items()->Items(0), held);
    EXPECT_EQ(held->ETag(), "\"a1\"");
    EXPECT_EQ(held->ItemState(), state);
    EXPECT_EQ(held->Status(), "");
    EXPECT_EQ(Summary(0), "Ay");
    ASSERT_EQ(dav->Items()->Count(), 1);
    EXPECT_EQ(dav->Items()->Items(0), held);
  }
}

// A full refresh whose calendar-query brings the data fetches no event again, and keeps the
// sync token read before the query: the next Sync asks only for what changed since then and
// fetches only what it names with another entity tag (a.ics changed between the token and
// the query, so it is listed, but the query brought it already).
TEST_F(CalDavRefresh, EachEventIsFetchedOnceAndTheNextSyncStartsFromTheTokenReadFirst) {
  using namespace caldav_replies;
  fake.On("PROPFIND", kWork)
      .Reply(Multistatus("<D:response><D:href>" + kWork +
                         "</D:href><D:propstat><D:prop><D:sync-token>t0</D:sync-token></D:prop>"
                         "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>"));
  const std::string a = kWork + "a.ics", b = kWork + "b.ics", c = kWork + "c.ics";
  fake.On("REPORT", kWork)
      .Reply(Multistatus(EventResponse(a, "\"a1\"", "Ay") + EventResponse(b, "\"b1\"", "Bee") +
                         EventResponse(c, "\"c1\"", "Sea")))
      .Reply(Multistatus(EventResponse(a, "\"a1\"") + EventResponse(b, "\"b2\"") +
                         RemovedResponse(c) + "<D:sync-token>t1</D:sync-token>"))
      .Reply(Multistatus(EventResponse(b, "\"b2\"", "Bee again")));
  fake.On("PROPFIND", "/calendars/alice/personal/").Reply(Multistatus("")).Repeat();

  dav->Refresh();
  std::vector<RecordedRequest> r = NewRequests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Body, kSyncTokenBody);
  EXPECT_EQ(r[1].Body, kCalendarQueryBody);
  EXPECT_EQ(r[2].Target, "/calendars/alice/personal/");
  EXPECT_EQ(work->SyncToken, "t0");
  ASSERT_EQ(work->Items()->Count(), 3);
  EXPECT_EQ(Summary(1), "Bee");

  dav->Sync();
  r = NewRequests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Body, SyncBody("<D:sync-token>t0</D:sync-token>"));
  EXPECT_EQ(r[1].Body, MultigetBody({kWork + "b.ics"}));
  EXPECT_EQ(work->SyncToken, "t1");
  ASSERT_EQ(work->Items()->Count(), 2);  // c.ics is gone
  EXPECT_EQ(Summary(0), "Ay");
  EXPECT_EQ(Summary(1), "Bee again");
}

// Over the whole default window a calendar-query brings every member: a calendar kept for
// events alone is asked for its events, any other (tasks too, or no restriction at all, as a
// calendar made by a plain PUT) for every calendar object. The token read before the query
// lets the first Sync ask only for what changed since. A narrowed window leaves members out:
// no token is read, and the first Sync lists the calendar in full.
TEST_F(CalDavRefresh, TheFirstSyncAsksOnlyForChangesWhereTheQueryBroughtEveryMember) {
  using namespace caldav_replies;
  const std::string a = kWork + "a.ics", t = kWork + "task.ics";
  const std::string everyObject =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
      "<C:calendar-query xmlns:D=\"DAV:\"\r\n"
      "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">\r\n"
      "<D:prop>\r\n<D:getetag/>\r\n<C:calendar-data/>\r\n</D:prop>\r\n<C:filter>\r\n"
      "<C:comp-filter name=\"VCALENDAR\"/>\r\n</C:filter>\r\n</C:calendar-query>\r\n";
  std::string narrowed = kCalendarQueryBody;
  narrowed.replace(narrowed.find("19000101"), 8, "20200101");
  struct Case {
    const char* Name;
    std::string CompName;
    TDateTime Start;
    std::string QueryBody;
    std::string FirstSyncToken;  // the token element of the first Sync
  };
  const Case cases[] = {
      {"no restriction", "", EncodeDate(1900, 1, 1), everyObject,
       "<D:sync-token>t0</D:sync-token>"},
      {"events and tasks", "/VEVENT/VTODO/VJOURNAL", EncodeDate(1900, 1, 1), everyObject,
       "<D:sync-token>t0</D:sync-token>"},
      {"events alone", "/VEVENT", EncodeDate(1900, 1, 1), kCalendarQueryBody,
       "<D:sync-token>t0</D:sync-token>"},
      {"a narrowed window", "/VEVENT", EncodeDate(2020, 1, 1), narrowed, "<D:sync-token />"},
  };
  fake.On("PROPFIND", "/calendars/alice/personal/").Reply(Multistatus("")).Repeat();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool tokenRead = c.FirstSyncToken != "<D:sync-token />";
    if (tokenRead)
      fake.On("PROPFIND", kWork)
          .Reply(Multistatus("<D:response><D:href>" + kWork +
                             "</D:href><D:propstat><D:prop><D:sync-token>t0</D:sync-token>"
                             "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>"
                             "</D:response>"));
    // The query brings the data of what it selects; a full listing names the task as well,
    // whose data the multiget then fetches. Listed after the token, nothing changed.
    const std::string query =
        tokenRead && c.CompName != "/VEVENT"
            ? EventResponse(a, "\"a1\"", "Ay") + EventResponse(t, "\"t1\"", "Task")
            : EventResponse(a, "\"a1\"", "Ay");
    fake.On("REPORT", kWork).Reply(Multistatus(query));
    if (tokenRead)
      fake.On("REPORT", kWork).Reply(Multistatus("<D:sync-token>t1</D:sync-token>"));
    else
      fake.On("REPORT", kWork)
          .Reply(Multistatus(EventResponse(a, "\"a1\"") + EventResponse(t, "\"t1\"") +
                             "<D:sync-token>t1</D:sync-token>"))
          .Reply(Multistatus(EventResponse(t, "\"t1\"", "Task")));
    work->CompName = c.CompName;
    dav->ServerStartDate = c.Start;

    dav->Refresh();
    std::vector<RecordedRequest> r = NewRequests();
    ASSERT_EQ(r.size(), tokenRead ? 3u : 2u);
    if (tokenRead) {
      EXPECT_EQ(r[0].Body, kSyncTokenBody);
      r.erase(r.begin());
    }
    EXPECT_EQ(r[0].Method, "REPORT");
    EXPECT_EQ(r[0].Body, c.QueryBody);
    EXPECT_EQ(work->SyncToken, tokenRead ? "t0" : "");

    dav->Sync();
    r = NewRequests();
    ASSERT_EQ(r.size(), tokenRead ? 2u : 3u);
    EXPECT_EQ(r[0].Body, SyncBody(c.FirstSyncToken));
    if (!tokenRead) {
      EXPECT_EQ(r[1].Body, MultigetBody({t}));  // a.ics is held under its tag
    }
    EXPECT_EQ(work->SyncToken, "t1");
    EXPECT_EQ(work->Items()->Count(), c.CompName == "/VEVENT" && tokenRead ? 1 : 2);
  }
}

// A server may answer with absolute hrefs where the client holds paths, and may escape
// otherwise than the client did: members are matched by their path on the server's origin,
// percent-decoded, in the listing, the sync and the multiget. An href on another origin (or
// another scheme) names no member and fills none.
TEST_F(CalDavRefresh, AbsoluteHrefsOnTheServersOriginNameTheSameMembers) {
  using namespace caldav_replies;
  // The calendars live where the home set moved the client; the address it started from is
  // another origin.
  const std::string origin = "https://p07-caldav.fake.test", foreign = "https://dav.fake.test:8443";
  const std::string a = origin + kWork + "a.ics",
                    b = "HTTPS://P07-caldav.FAKE.test:443" + kWork + "b%40x.ics";
fake.On("PROPFIND", kWork)
      .Reply(Multistatus("<D:response><D:href>" + origin + kWork +
                         "</D:href><D:propstat><D:prop><D:sync-token>t0</D:sync-token></D:prop>"
                         "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>"));
  fake.On("REPORT", kWork)
      .Reply(Multistatus(EventResponse(a, "\"a1\"") + EventResponse(b, "\"b1\"") +
                         EventResponse(foreign + kWork + "c.ics", "\"c1\"") +
                         EventResponse("http://p07-caldav.fake.test" + kWork + "d.ics", "\"d1\"")))
      // Reversed, in other forms, and a foreign response naming a.ics's path last.
      .Reply(Multistatus(EventResponse(kWork + "b@x.ics", "\"b1\"", "Bee") +
                         EventResponse(a, "\"a1\"", "Ay") +
                         EventResponse(foreign + kWork + "a.ics", "\"a1\"", "Forged")))
      .Reply(Multistatus(EventResponse(kWork + "a.ics", "\"a2\"") +
                         EventResponse(origin + kWork + "b%40x.ics", "\"b1\"") +
                         EventResponse(foreign + kWork + "new.ics", "\"n1\"") +
                         "<D:sync-token>t1</D:sync-token>"))
      .Reply(Multistatus(EventResponse(kWork + "%61.ics", "\"a2\"", "Ay again")));
  fake.On("PROPFIND", "/calendars/alice/personal/").Reply(Multistatus("")).Repeat();

  dav->Refresh();
  std::vector<RecordedRequest> r = NewRequests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2].Body, MultigetBody({a, b}));  // each as the server wrote it
  ASSERT_EQ(work->Items()->Count(), 2);
  EXPECT_EQ(Summary(0), "Ay");
  EXPECT_EQ(Summary(1), "Bee");

  dav->Sync();
  r = NewRequests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Body, SyncBody("<D:sync-token>t0</D:sync-token>"));
  EXPECT_EQ(r[1].Body, MultigetBody({a}));  // only the changed one; no member added
  EXPECT_EQ(work->SyncToken, "t1");
  ASSERT_EQ(work->Items()->Count(), 2);
  EXPECT_EQ(Summary(0), "Ay again");
  EXPECT_EQ(work->Items()->Items(0)->ETag(), "\"a2\"");
  EXPECT_EQ(Summary(1), "Bee");
}

// The parsers on their own, on a calendar of a client that is not connected.
class CalDavReplyParsers : public ::testing::Test {
 protected:
  struct Probe : TWexCalDav {
    explicit Probe(TComponent* AOwner) : TWexCalDav(AOwner) {}
    void SetSynching(bool Value) { FSynching = Value; }
  };
  void SetUp() override {
    calendar = dav->Calendars()->Add();
    calendar->Name = "Work";
    calendar->Referer = kWork;
  }
  std::unique_ptr<Probe> dav = MakeComponent<Probe>();
  TCalDavCalendar* calendar = nullptr;
};

TEST_F(CalDavReplyParsers, PropfindListingOfAFullRefreshRebuildsTheItems) {
  calendar->Items()->Add()->SetReferer(kWork + "old.ics");
  const std::string reply =
      "<multistatus xmlns=\"DAV:\"><response><href>" + kWork +
      "</href></response><response><href>" + kWork +
      "x.ics</href><propstat><prop><getetag>\"x\"</getetag></prop></propstat></response>"
      "<response><href>" +
      kWork + "y.ics</href></response></multistatus>";
  dav->DispatchPropfind(reply, calendar->Items());
  ASSERT_EQ(calendar->Items()->Count(), 2);
  EXPECT_EQ(calendar->Items()->Items(0)->ETag(), "\"x\"");
  EXPECT_EQ(calendar->Items()->Items(1)->ItemState(), wdisInsertedInServer);
  EXPECT_EQ(dav->Result(), reply);
}

TEST_F(CalDavReplyParsers, IncrementalListingMarksKnownAndNewItems) {
  TCalDavItem* known = calendar->Items()->Add();
  known->SetReferer(kWork + "Known.ics");
  TCalDavItem* untouched = calendar->Items()->Add();
  untouched->SetReferer(kWork + "other.ics");
  dav->SetSynching(true);
  dav->DispatchPropfind("<multistatus xmlns=\"DAV:\"><response><href> " + kWork +
                            "known.ICS </href></response><response><href>" + kWork +
                            "new.ics</href></response></multistatus>",
                        calendar->Items());
  ASSERT_EQ(calendar->Items()->Count(), 3);
  EXPECT_EQ(known->ItemState(), wdisUpdatedInServer);
  EXPECT_EQ(untouched->ItemState(), wdisNone);
  EXPECT_EQ(calendar->Items()->Items(2)->ItemState(), wdisUpdatedInServer);
  // Only the marked items are asked for.
  EXPECT_EQ(dav->ProvideItemDataRequest(calendar->Items()),
            MultigetBody({kWork + "Known.ics", kWork + "new.ics"}));
}

TEST_F(CalDavReplyParsers, MultigetReplyNeverAddsItemsNorReadsStatus) {
  TCalDavItem* item = calendar->Items()->Add();
  item->SetReferer(kWork + "a.ics");
  item->SetItemState(wdisUpdatedInServer);
  dav->DispatchReport(
      "<multistatus xmlns=\"DAV:\"><response><href>" + kWork +
          "zzz.ics</href><propstat><prop><getetag>\"z\"</getetag></prop></propstat></response>"
          "<response><href>" +
          kWork + "A.ICS</href><status>HTTP/1.1 404 Not Found</status></response></multistatus>",
      calendar->Items());
  EXPECT_EQ(calendar->Items()->Count(), 1);
  EXPECT_EQ(item->Status(), "");
  EXPECT_EQ(item->ETag(), "");
  EXPECT_EQ(item->ItemState(), wdisUpdatedInServer);
}

// A reply over 256 KiB is read a piece at a time: a sync listing and a multiget
// reach every member, in the items' order and reversed, and a listing that breaks in a late
// piece raises and leaves the token as it was.
TEST_F(CalDavReplyParsers, LargeRepliesReachEveryMemberAndABrokenListingKeepsTheToken) {
  constexpr int kCount = 150;
  const std::string pad = "<x:note xmlns:x=\"urn:x\">" + std::string(2000, 'p') + "</x:note>";
  const auto href = [](int I) { return kWork + "m" + std::to_string(I) + ".ics"; };
  for (int i = 0; i < kCount; ++i) calendar->Items()->Add()->SetReferer(href(i));
  // Props(i) of member i, in order or reversed, and the token element after them.
  const auto reply = [&](bool Reversed, auto Props, const std::string& Token) {
    std::string xml =
        "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\" "
        "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">";
    for (int k = 0; k < kCount; ++k) {
      const int i = Reversed ? kCount - 1 - k : k;
      xml += "<response><href>" + href(i) + "</href><propstat><prop>" + Props(i) + pad +
             "</prop><status>HTTP/1.1 200 OK</status></propstat></response>";
    }
    return xml + Token + "</multistatus>";
  };
  const auto etag = [](int I, bool Reversed) {
    return "\"e" + std::to_string(I) + (Reversed ? "r" : "") + "\"";
  };
  dav->SetSynching(true);
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "in order");
    const std::string token = reversed ? "t-reversed" : "t-in-order";
    const std::string listing = reply(
        reversed, [&](int I) { return "<getetag>" + etag(I, reversed) + "</getetag>"; },
        "<sync-token>" + token + "</sync-token>");
    ASSERT_GT(listing.size(), std::size_t{256} << 10);  // two pieces
    dav->DispatchPropfind(listing, calendar->Items());
    ASSERT_EQ(calendar->Items()->Count(), kCount);
    EXPECT_EQ(calendar->SyncToken, token);
    for (int i = 0; i < kCount; ++i) {
      const TCalDavItem* item = calendar->Items()->Items(i);
      ASSERT_EQ(item->Referer(), href(i));
      ASSERT_EQ(item->ItemState(), wdisUpdatedInServer) << i;
      ASSERT_EQ(item->ETag(), etag(i, reversed)) << i;
    }

    dav->DispatchReport(reply(
                            reversed,
                            [&](int I) {
                              return "<getetag>" + etag(I, reversed) +
                                     "</getetag><C:calendar-data>BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                                     "BEGIN:VEVENT\r\nUID:m" +
                                     std::to_string(I) + "\r\nSUMMARY:S" + std::to_string(I) +
                                     (reversed ? "r" : "") +
                                     "\r\nDTSTART:20260301T090000Z\r\nEND:VEVENT\r\n"
                                     "END:VCALENDAR\r\n</C:calendar-data>";
                            },
                            ""),
                        calendar->Items());
    ASSERT_EQ(calendar->Items()->Count(), kCount);
    for (int i = 0; i < kCount; ++i) {
      TCalDavItem* item = calendar->Items()->Items(i);
      ASSERT_EQ(item->vCalendar()->vEvents()->Count(), 1) << i;
      ASSERT_EQ(item->vCalendar()->vEvents()->Items(0)->Summary,
                "S" + std::to_string(i) + (reversed ? "r" : ""));
    }
  }

  std::string broken = reply(
      false, [](int) { return std::string("<getetag>\"b\"</getetag>"); },
      "<sync-token>t-broken</sync-token>");
  broken.insert(broken.size() - 200, "<a></b>");  // cut as well-formed, parsed as not
  EXPECT_THROW(dav->DispatchPropfind(broken, calendar->Items()), EXmlParseError);
  EXPECT_EQ(calendar->SyncToken, "t-reversed");
  EXPECT_EQ(calendar->Items()->Count(), kCount);
}

TEST_F(CalDavReplyParsers, ReportBodyFollowsTheRouteAndTheServerRange) {
  calendar->CompName = "/VEVENT";  // a calendar of events alone is asked for its events
  TCalDavOptions* options = calendar->Options();
  options->SetSupportedReports(TCalDavReportTypes{cdrtSyncCollection});
  EXPECT_EQ(dav->ProvideReportRequest(calendar), kCalendarQueryBody);  // not synchronising
  dav->SetSynching(true);
  calendar->SyncToken = "a<b";
  EXPECT_EQ(dav->ProvideReportRequest(calendar), SyncBody("<D:sync-token>a&lt;b</D:sync-token>"));
  options->SetSupportedReports({});
  dav->ServerStartDate = EncodeDate(2026, 2, 3) + EncodeTime(4, 5, 6, 0);
  const std::string body = dav->ProvideReportRequest(calendar);
  EXPECT_NE(body.find("<C:time-range start=\"20260203T040506Z\"\r\nend=\"21000101T000000Z\"/>"),
            std::string::npos);
  EXPECT_EQ(dav->TCustomWebDav::ProvideReportRequest(), "");
  // A calendar without items that a listing marked sends no multiget; its body has no href.
  EXPECT_EQ(dav->ProvideItemDataRequest(calendar->Items()), MultigetBody({}));
}

}  // namespace caldav_refresh_test
}  // namespace nephora::webdav
