/*
 * Drives TWexOutlookCalendar against a FakeService that records each request and hands out queued
 * replies per route in order. The tests cover listing calendars page by page, reading one page of
 * events, writing calendars and events, deleting events and fetching one event. The fixture gives
 * each test a component holding a bearer token and logging in detail into a temporary folder.
 * TearDown then checks that every request fake_ recorded carries that token, that a JSON
 * Content-Type is sent only with POST and PATCH, and that the log file never contains the token.
 * Because replies are consumed in order, the number and order of calls in each test decide which
 * reply each call gets. Table-driven tests make one FakeService per case and read that case's
 * request from it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/convert/CloudDates.h"
#include "core/rpc/CloudRpc.h"
#include "pim/OneRequestListing.h"
#include "pim/OutlookJsonObject.h"
#include "pim/outlookcalendar/CloudOutlookCalendar.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/PagingConformance.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::outlookcalendar {
namespace {

using test::FakeReply;
using test::FakeService;
using test::OutlookCalendarPreset;

using Calendar = test::WithTokens<TWexOutlookCalendar>;

// Paths are appended to the preset's base with no separator added, so callers pass them without a
// leading slash.
std::string Api(const std::string& Path) {
  return OutlookCalendarPreset::Api + Path;
}

// An event object as the service answers it.
std::string EventJSON(const std::string& Id, const std::string& Start, const std::string& Zone) {
  // The reply fields are predictable from Id: iCalUId is "uid-" plus Id, Subject is "S " plus Id,
  // End repeats Start, and there is no series master. The read-back tests rely on these values.
  return R"({"Id": ")" + Id + R"(", "iCalUId": "uid-)" + Id +
         R"(", "@odata.etag": "W/\"e1\"", "Subject": "S )" + Id + R"(", "Start": {"DateTime": ")" +
         Start + R"(", "TimeZone": ")" + Zone + R"("}, "End": {"DateTime": ")" + Start +
         R"(", "TimeZone": ")" + Zone + R"("}, "SeriesMasterId": null, "ShowAs": "Busy"})";
}

// The two events of an answered page: one in UTC, one in a named zone.
const std::string kEventPage =
    "{\"value\": [" + EventJSON("E1", "2016-03-01T08:00:00.0000000", "UTC") + ", " +
    EventJSON("E2", "2016-03-01T09:30:00.0000000", "Pacific Standard Time") + "]}";

// Fixture shared by the tests: a token-bearing component, its log file in dir_, and the default
// fake_ whose requests TearDown inspects.
class OutlookCalendar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The token holds '+', '/' and '=', so any encoding of it in the header or the log would show
    // as a mismatch.
    cal_->SetTokens("T+/=");
    cal_->Logging = true;
    cal_->LogLevel = llDetail;
    cal_->LogFileName = dir_.Path("calendar.log");
  }
  void TearDown() override {
    for (const auto& r : fake_.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      EXPECT_EQ(r.Header("Authorization"), "Bearer T+/=");
      // Only POST and PATCH carry a body here; GET and DELETE must go out without a Content-Type.
      EXPECT_EQ(r.HasHeader("Content-Type"), r.Method == "POST" || r.Method == "PATCH");
      if (r.HasHeader("Content-Type")) {
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
      }
    }
    // The log may not exist if nothing was logged; when it does exist, the token must not appear
    // in it anywhere.
    if (FileExists(cal_->LogFileName)) {
      EXPECT_EQ(ReadFileBytes(cal_->LogFileName).find("T+/="), std::string::npos);
    }
  }
  /// An event of the application: made locally in a named zone, two attendees, a reminder.
  static void FillEvent(TOutlookCalendarItem& E) {
    // The '/' and '=' make the POST target show percent-encoding: the route expected is
    // "me/calendars/CAL%2F1%3D/events".
    E.CalendarID = "CAL/1=";
    E.Summary = "Review \"Q3\"";
    E.Description = "<p>Agenda</p>";
    // Local times in a named zone, from 9:30 to 10:15, so the body must carry the zone name rather
    // than a UTC conversion.
    E.StartTime = EncodeDateTime(2016, 3, 1, 9, 30, 0, 0);
    E.EndTime = EncodeDateTime(2016, 3, 1, 10, 15, 0, 0);
    E.StartTimeZone = E.EndTimeZone = "W. Europe Standard Time";
    E.Location = "Room 7";
    E.ShowAs = saTentative;
    E.Sensitivity = sePersonal;
    E.ReminderEnabled = true;
    E.ReminderMinutesBefore = 30;
    for (const char* address : {"ann@example.com", "bob@example.com"}) {
      TOutlookAttendee* a = E.Attendees()->Add();
      a->Email = address;
      a->Status = asAccepted;
    }
  }

  // Declared first, so it is destroyed after cal_, which writes its log into it.
  test::TempFolder dir_{"nephora-outlookcalendar"};
  FakeService fake_{OutlookCalendarPreset::Options()};
  std::unique_ptr<Calendar> cal_ = MakeComponent<Calendar>();
};

TEST_F(OutlookCalendar, GetCalendarsReadsEveryPageAndEmptiesTheEvents) {
  // Three replies for two calls: the first call reads two pages by the next link, and the 401
  // answers the second call further down.
  fake_.On("GET", Api("me/calendars"))
      .Reply(FakeReply::Json(200, R"({"value": [{"Id": "C1", "Name": "Calendar"},
                                                {"Id": "C2", "Name": "Birthdays"}],
          "@odata.nextLink": "https://outlook.office.com/api/v2.0/me/calendars?$skip=2"})"))
      .Reply(FakeReply::Json(200, R"({"value": [{"Id": "C3", "Name": "Team \u00e9"}]})"))
      .Reply(FakeReply::Json(401, R"({"error": {"code": "InvalidAuthenticationToken"}})"));
  // Seeds: the one calendar is replaced rather than kept (3 calendars, not 4), and the one event
  // is cleared by a successful listing.
  cal_->Items()->Add()->ID = "old event";
  cal_->Calendars()->Add()->ID = "old calendar";
  cal_->GetCalendars();
  ASSERT_EQ(cal_->Calendars()->Count(), 3);
  EXPECT_EQ(cal_->Calendars()->Items(2)->ID, "C3");
  EXPECT_EQ(cal_->Calendars()->Items(2)->Summary, "Team \u00e9");
  EXPECT_EQ(cal_->Calendars()->GetOwner(), cal_.get());
  EXPECT_EQ(cal_->Items()->Count(), 0);
  ASSERT_EQ(fake_.RequestCount(), 2u);
  EXPECT_EQ(fake_.Request(0).Target, "/api/v2.0/me/calendars");
  // The second request follows "@odata.nextLink" and is sent to that link's path and query on the
  // same host.
  EXPECT_EQ(fake_.Request(1).Target, "/api/v2.0/me/calendars?$skip=2");

  // A refused listing raises: the calendars and the events stay.
  cal_->Items()->Add()->ID = "kept";
  EXPECT_THROW(cal_->GetCalendars(), EListingError);
  // After the 401 nothing was replaced: the three listed calendars and the "kept" event are still
  // held.
  EXPECT_EQ(cal_->Calendars()->Count(), 3);
  EXPECT_EQ(cal_->Items()->Count(), 1);
}

// The page and period a GetCalendar form asks for, the "Prefer" header only with a
// TimeZone, and the events of the page.
TEST_F(OutlookCalendar, GetCalendarAsksForThePageItIsGiven) {
  // Worked skips: page size 50 at index 2 asks $skip=100; size 0 asks $top=100 but still skips 3 x
  // 0 = 0; index -1 gives $skip=0. A period with no end date falls back to the events route, and a
  // calendar ID "a/b c=" is sent as "a%2Fb%20c%3D".
  const TDateTime march1 = EncodeDate(2016, 3, 1);
  const TDateTime march8 = EncodeDate(2016, 3, 8);
  struct Case {
    const char* name;
    std::function<void(TWexCustomOutlookCalendar&)> call;
    const char* zone;
    const char* target;
    const char* prefer;  // nullptr: no header
  } const cases[] = {
      {"calendar, third page of 50", [](auto& c) { c.GetCalendar("ID", 50, 2); }, "",
       "me/calendars/ID/events?$top=50&$skip=100", nullptr},
      {"page size 0: skip 3 x 0", [](auto& c) { c.GetCalendar(0, 3); }, "",
       "me/events?$top=100&$skip=0", nullptr},
      {"negative page index", [](auto& c) { c.GetCalendar(10, -1); }, "",
       "me/events?$top=10&$skip=0", nullptr},
      {"period", [&](auto& c) { c.GetCalendar(march1, march8, 25, 1); }, "",
       "me/calendarView?startDateTime=2016-03-01T00:00:00Z&endDateTime=2016-03-08T00:00:00Z"
       "&$top=25&$skip=25",
       nullptr},
      {"period of a calendar", [&](auto& c) { c.GetCalendar("a/b c=", march1, march8, 0, 0); }, "",
       "me/calendars/a%2Fb%20c%3D/calendarView?startDateTime=2016-03-01T00:00:00Z"
       "&endDateTime=2016-03-08T00:00:00Z&$top=100&$skip=0",
       nullptr},
      {"one date only", [&](auto& c) { c.GetCalendar("C", march1, 0, 5, 0); }, "",
       "me/calendars/C/events?$top=5&$skip=0", nullptr},
      {"a zone", [](auto& c) { c.GetCalendar(5, 0); }, "Pacific Standard Time",
       "me/events?$top=5&$skip=0", R"(outlook.timezone="Pacific Standard Time")"},
      {"a zone with quotes", [](auto& c) { c.GetCalendar(5, 0); }, R"(A "b" \c)",
       "me/events?$top=5&$skip=0", R"(outlook.timezone="A \"b\" \\c")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake per case, so Request(0) is always this case's one call.
    FakeService fake(OutlookCalendarPreset::Options());
    fake.On("GET", Api(c.target)).Reply(FakeReply::Json(200, kEventPage));
    // Set on every case, so a zone from an earlier row cannot add a Prefer header to a later one.
    cal_->TimeZone = c.zone;
    // The "old" event must be gone afterwards: the count of 2 is exactly the two events of
    // kEventPage.
    cal_->Items()->Add()->ID = "old";
    c.call(*cal_);
    const auto r = fake.Request(0);
    EXPECT_EQ(r.Header("Authorization"), "Bearer T+/=");
    EXPECT_EQ(r.HasHeader("Prefer"), c.prefer != nullptr);
    if (c.prefer != nullptr) {
      EXPECT_EQ(r.Header("Prefer"), c.prefer);
    }
    ASSERT_EQ(cal_->Items()->Count(), 2);
    const TOutlookCalendarItem& utc = *cal_->Items()->Items(0);
    const TOutlookCalendarItem& named = *cal_->Items()->Items(1);
    EXPECT_EQ(utc.ID, "E1");
    EXPECT_EQ(utc.StartTimeZone, "UTC");
    // Times are kept as the page wrote them: E1 stays 8:00 in UTC, and E2 stays 9:30 in its named
    // zone with no conversion.
    EXPECT_EQ(utc.StartTime, EncodeDateTime(2016, 3, 1, 8, 0, 0, 0));
    EXPECT_EQ(named.EndTimeZone, "Pacific Standard Time");
    EXPECT_EQ(named.StartTime, EncodeDateTime(2016, 3, 1, 9, 30, 0, 0));
    EXPECT_EQ(cal_->Items()->GetOwner(), cal_.get());
  }
}

// The one page of events, refused, cut short, not a listing or an empty object, raises and
// never reads as a page without events; so does a page whose "value" is no array or holds an
// element that is no object. The events held stay.
TEST_F(OutlookCalendar, GetCalendarRaisesAndKeepsTheEventsWhenThePageIsNotRead) {
  // Joins the held event IDs, each followed by ';', so one held event reads "kept;".
  const auto held = [](Calendar& C) {
    return test::HeldTexts(*C.Items(), [](const TOutlookCalendarItem& I) { return I.ID; });
  };
  cal_->Items()->Add()->ID = "kept";
  // The shared helper is given the events route, the call that turns a thrown listing error into
  // text, and the held-IDs reader, so it can check the events before and after each failing reply.
  test::ExpectOneRequestListingsFailWhole<Calendar>(
      *cal_, fake_,
      {{"events", "GET", Api("me/events"),
        [](Calendar& C) { return test::ListingError([&] { C.GetCalendar(10, 0); }); }, held}});
  struct Case {
    const char* name;
    FakeReply reply;
  } const cases[] = {
      {"no value array", FakeReply::Json(200, R"({"values": []})")},
      {"a value that is no array", FakeReply::Json(200, R"({"value": {"Id": "x"}})")},
      {"an element that is no object", FakeReply::Json(200, R"({"value": [{"Id": "x"}, 3]})")},
      {"an error with a value array", FakeReply::Json(500, R"({"value": []})")},
  };
  // Replies with a well-formed status but the wrong shape, plus a 500 whose body would otherwise
  // parse as an empty page; each must raise.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(OutlookCalendarPreset::Options());
    fake.On("GET", Api("me/events")).Reply(c.reply);
    EXPECT_THROW(cal_->GetCalendar(10, 0), Exception);
    EXPECT_EQ(held(*cal_), "kept;");
  }
}

TEST_F(OutlookCalendar, AZoneNameWithALineBreakSendsNothing) {
  // A line break in the zone would end the Prefer header line, so GetCalendar must refuse before
  // sending, with EArgumentException.
  for (const char* zone : {"UTC\r\nX-Evil: 1", "UTC\nX", "UTC\r"}) {
    cal_->TimeZone = zone;
    EXPECT_THROW(cal_->GetCalendar(10, 0), EArgumentException);
  }
  // No zone reached the network, because fake_ recorded no request at all.
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

TEST_F(OutlookCalendar, CalendarWritesSendTheNameAndEncodeTheIdentifier) {
  TOutlookCalendar calendar;
  calendar.ID = "AA/b==";
  // The calendar ID "AA/b==" goes out percent-encoded in the path of both PATCH and DELETE.
  const std::string path = Api("me/calendars/AA%2Fb%3D%3D");
  struct Case {
    const char* name;
    std::function<bool()> call;
    const char* method;
    std::string target;
    FakeReply reply;
    const char* body;
    bool result;
  } const cases[] = {
      {"add", [&] { return cal_->AddCalendar("Team \"A\"\n\u00e9"); }, "POST", Api("me/calendars/"),
       FakeReply::Json(201, R"({"Id": "C9", "Name": "Team"})"),
       "{\"Name\": \"Team \\\"A\\\"\\n\u00e9\"}", true},
      {"add refused", [&] { return cal_->AddCalendar("x"); }, "POST", Api("me/calendars/"),
       FakeReply::Json(409, R"({"error": {"code": "ErrorFolderExists"}})"), R"({"Name": "x"})",
       false},
      {"rename", [&] { return cal_->UpdateCalendar(&calendar, "New"); }, "PATCH", path,
       FakeReply::Json(200, R"({"Id": "AA/b==", "Name": "New"})"), R"({"Name": "New"})", true},
      {"rename refused", [&] { return cal_->UpdateCalendar(&calendar, "New"); }, "PATCH", path,
       FakeReply::Json(404, R"({"error": {"code": "ErrorItemNotFound"}})"), R"({"Name": "New"})",
       false},
      {"delete: 204 without a body", [&] { return cal_->DeleteCalendar(&calendar); }, "DELETE",
       path, FakeReply::Text(204, ""), "", true},
      {"delete refused", [&] { return cal_->DeleteCalendar(&calendar); }, "DELETE", path,
       FakeReply::Json(404, R"({"error": {"code": "ErrorItemNotFound"}})"), "", false},
  };
  // Writes never touch the listed calendars: the count stays 1 after every case.
  cal_->Calendars()->Add()->ID = "listed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(OutlookCalendarPreset::Options());
    fake.On(c.method, c.target).Reply(c.reply);
    EXPECT_EQ(c.call(), c.result);
    const auto r = fake.Request(0);
    EXPECT_EQ(r.Target, c.target);
    EXPECT_EQ(r.Body, c.body);
    EXPECT_EQ(cal_->Calendars()->Count(), 1);
  }
  // Nothing to send.
  TOutlookCalendar unnamed;
  // Empty names, a null calendar or one without an ID return false without a request; the zero
  // count on fake_ also shows the table's requests went to the per-case fakes.
  EXPECT_FALSE(cal_->AddCalendar(""));
  EXPECT_FALSE(cal_->UpdateCalendar(nullptr, "x"));
  EXPECT_FALSE(cal_->UpdateCalendar(&calendar, ""));
  EXPECT_FALSE(cal_->UpdateCalendar(&unnamed, "x"));
  EXPECT_FALSE(cal_->DeleteCalendar(nullptr));
  EXPECT_FALSE(cal_->DeleteCalendar(&unnamed));
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

TEST_F(OutlookCalendar, AddAndUpdateSendTheEventAndReadTheReplyBack) {
  // The exact body expected for FillEvent's event, byte for byte.
  const std::string golden = ReadFileBytes(OutlookCalendarPreset::Data("event-body.json"));
  // The first POST creates the event; the queued 400 answers the second Add, the one that must be
  // refused.
  fake_.On("POST", Api("me/calendars/CAL%2F1%3D/events"))
      .Reply(FakeReply::Json(
          201, EventJSON("NEW/1=", "2016-03-01T09:30:00.0000000", "W. Europe Standard Time")))
      .Reply(FakeReply::Json(400, R"({"error": {"code": "ErrorInvalidRequest"}})"));
  // Update sends to the event's own ID under me/events, not under its calendar.
  fake_.On("PATCH", Api("me/events/NEW%2F1%3D"))
      .Reply(FakeReply::Json(
          200, EventJSON("NEW/1=", "2016-03-01T11:00:00.0000000", "W. Europe Standard Time")));
  TOutlookCalendarItem event;
  FillEvent(event);
  ASSERT_TRUE(cal_->Add(&event));
  EXPECT_EQ(fake_.Request(0).Body, golden);
  // The 201 reply is read back into the event: its ID, CalendarID taken from iCalUId, the entity
  // tag, and ShowAs Busy in place of the Tentative that was sent.
  EXPECT_EQ(event.ID, "NEW/1=");
  EXPECT_EQ(event.CalendarID, "uid-NEW/1=");
  EXPECT_EQ(event.ETag(), "W/\"e1\"");
  EXPECT_EQ(event.ShowAs, saBusy);

  event.Summary = "Review \"Q3\"";
  ASSERT_TRUE(cal_->Update(&event));
  // The PATCH reply is read back as well, so StartTime becomes the 11:00 the service answered.
  EXPECT_EQ(event.StartTime, EncodeDateTime(2016, 3, 1, 11, 0, 0, 0));
  const auto patched = test::JsonObjectOf(fake_.Request(1).Body);
  EXPECT_EQ(TCloudBase::GetJSONProp(patched.get(), "Subject"), "Review \"Q3\"");

  // A refusal leaves the event as it was.
  TOutlookCalendarItem refused;
  FillEvent(refused);
  EXPECT_FALSE(cal_->Add(&refused));
  // A refused Add reads nothing back: no ID, and the CalendarID that was sent.
  EXPECT_EQ(refused.ID, "");
  EXPECT_EQ(refused.CalendarID, "CAL/1=");
  EXPECT_FALSE(cal_->Add(nullptr));
  EXPECT_FALSE(cal_->Update(nullptr));
  // Neither Add nor Update puts the event into Items.
  EXPECT_EQ(cal_->Items()->Count(), 0);
  // Add, Update and the refused Add; the null calls sent nothing.
  EXPECT_EQ(fake_.RequestCount(), 3u);
}

// The reminder can be switched on and off; "Attendees" always goes out.
TEST_F(OutlookCalendar, TheEventBodyCarriesTheReminderEveryTime) {
  // An enabled reminder sends its minutes even when they are 0; a disabled one sends the flag
  // alone.
  struct Case {
    const char* name;
    bool on;
    int minutes;
    const char* flag;
    const char* minutesMember;  // nullptr: not sent
  } const cases[] = {
      {"off", false, 15, "false", nullptr},
      {"on", true, 15, "true", "15"},
      {"on at the start", true, 0, "true", "0"},
  };
  auto& route = fake_.On("PATCH", Api("me/events/E1"));
  // One queued reply per case on the same route, since fake_ keeps every request across the loop.
  for (std::size_t i = 0; i < std::size(cases); ++i) route.Reply(FakeReply::Json(200, "{}"));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    TOutlookCalendarItem event;
    event.ID = "E1";
    event.ReminderEnabled = c.on;
    event.ReminderMinutesBefore = c.minutes;
    ASSERT_TRUE(cal_->Update(&event));
    // Request(i) is this case's PATCH, because the requests accumulate in fake_.
    const auto body = test::JsonObjectOf(fake_.Request(i).Body);
    EXPECT_EQ(TCloudBase::GetJSONProp(body.get(), "IsReminderOn"), c.flag);
    const TJSONValue* minutes = body->GetValue("ReminderMinutesBeforeStart");
    EXPECT_EQ(minutes != nullptr, c.minutesMember != nullptr);
    if (minutes != nullptr) {
      EXPECT_EQ(minutes->Value(), c.minutesMember);
    }
    // This searches the exact text the body writer produces, spacing included, and it must be
    // found even for an event with no attendees.
    EXPECT_NE(fake_.Request(i).Body.find("\"Attendees\": []"), std::string::npos);
  }
}

// Every text of the body is escaped: an independent reader takes each back unchanged.
TEST_F(OutlookCalendar, HostileTextsReadBackUnchanged) {
  // Quotes, backslashes, line breaks, control bytes including NUL, characters outside the BMP and
  // a text shaped like closing JSON.
  const std::vector<std::string> texts = {
      "quote \" and \"\"",
      "back\\slash\\",
      "cr\rlf\nboth\r\n",
      std::string("controls \x01\x08\x0c\x1f\x7f and nul ") + std::string(1, '\0') + "!",
      "non-ASCII \u00e9\u4e2d\u2028\U0001F600",
      "</script>\"}, \"Subject\": \"injected",
      "tab\there",
  };
  // Every POST to this route gets a 201 with an empty object, so the texts are never overwritten
  // by a reply.
  fake_.On("POST", Api("me/calendars/C/events")).Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(201, "{}");
  });
  test::TempFolder bodies("nephora-outlookcalendar-bodies");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    TOutlookCalendarItem event;
    event.CalendarID = "C";
    // The same text goes to five places: four event members and one attendee address.
    event.Summary = event.Description = event.Location = event.StartTimeZone = texts[i];
    event.Attendees()->Add()->Email = texts[i];
    ASSERT_TRUE(cal_->Add(&event));
    // Numbering from 10 keeps every file name two digits wide for these seven texts, so sorting
    // the names as text keeps the sending order.
    WriteFileAtomic(bodies.Path("body" + std::to_string(10 + i) + ".json"), fake_.Request(i).Body);
  }
  // Starts at -1 so that a script that never reports a status cannot pass; its output is printed
  // on failure.
  int status = -1;
  const std::string out =
      test::RunPythonScript("outlookcalendar/event_texts.py", bodies.Path(), status);
  ASSERT_EQ(status, 0) << out;
  std::string expected;
  for (const std::string& text : texts) {
    const std::string hex = HexEncode(text, true);
    // One line per text, holding the text's hex five times, once for each place it was written.
    expected += hex + " " + hex + " " + hex + " " + hex + " " + hex + "\n";
  }
  EXPECT_EQ(out, expected);
}

// Times go back as they were read, in their zone; an event made here without a zone name
// goes out in UTC. Whatever the local zone and the season of "now".
TEST_F(OutlookCalendar, EventTimesKeepTheirZone) {
  // Expected UTC for 10:00 local on each date. Brussels is one hour ahead in January (09:00) and
  // two in July (08:00); Kolkata is 5:30 ahead on both (04:30).
  struct Case {
    const char* tz;
    const char* winterUTC;  // 2016-01-15 10:00 local
    const char* summerUTC;  // 2016-07-15 10:00 local
  } const cases[] = {
      {"UTC", "2016-01-15T10:00:00", "2016-07-15T10:00:00"},
      {"Europe/Brussels", "2016-01-15T09:00:00", "2016-07-15T08:00:00"},
      {"Asia/Kolkata", "2016-01-15T04:30:00", "2016-07-15T04:30:00"},
  };
  // An event read with a Pacific start and a UTC end, fractions included; both must be sent back
  // as read.
  const std::string read =
      "{\"Id\": \"R1\", \"Start\": {\"DateTime\": \"2016-07-15T09:30:00.0000000\", \"TimeZone\": "
      "\"Pacific Standard Time\"}, \"End\": {\"DateTime\": \"2016-07-15T17:00:00.0000000\", "
      "\"TimeZone\": \"UTC\"}}";
  for (const Case& c : cases) {
    // One "now" in each season, so a conversion that used today's offset instead of the offset at
    // the event's own date would fail in one of them.
    for (const TDateTime now :
         {EncodeDateTime(2016, 1, 1, 12, 0, 0, 0), EncodeDateTime(2016, 8, 1, 12, 0, 0, 0)}) {
      SCOPED_TRACE(std::string(c.tz) +
                   (now < EncodeDate(2016, 6, 1) ? " in winter" : " in summer"));
      // Sets the process's local zone and freezes the clock for this pass only.
      test::ScopedTimeZone zone(c.tz);
      test::FixedClock clock(now);
      FakeService fake(OutlookCalendarPreset::Options());
      fake.On("GET", Api("me/events/R1")).Reply(FakeReply::Json(200, read));
      // Repeat lets both Update calls below get a reply.
      fake.On("PATCH", Api("me/events/R1")).Reply(FakeReply::Json(200, read)).Repeat();
      // Request 0 is this GET; the two Updates are requests 1 and 2.
      TOutlookCalendarItem* event = cal_->GetItemByID("R1");
      ASSERT_NE(event, nullptr);
      ASSERT_TRUE(cal_->Update(event));
      const auto sent = test::JsonObjectOf(fake.Request(1).Body);
      const auto* start = dynamic_cast<const TJSONObject*>(sent->GetValue("Start"));
      const auto* end = dynamic_cast<const TJSONObject*>(sent->GetValue("End"));
      ASSERT_TRUE(start != nullptr && end != nullptr);
      // The seven fraction digits are dropped on the way out, and the zone names go back
      // unchanged.
      EXPECT_EQ(start->ToString(),
                R"({"DateTime":"2016-07-15T09:30:00","TimeZone":"Pacific Standard Time"})");
      EXPECT_EQ(end->ToString(), R"({"DateTime":"2016-07-15T17:00:00","TimeZone":"UTC"})");

      // No zone names: both times are taken as local and sent as UTC. This event spans a season
      // change, so Start and End can get different offsets.
      TOutlookCalendarItem local;
      local.ID = "R1";
      local.StartTime = EncodeDateTime(2016, 1, 15, 10, 0, 0, 0);
      local.EndTime = EncodeDateTime(2016, 7, 15, 10, 0, 0, 0);
      ASSERT_TRUE(cal_->Update(&local));
      const auto made = test::JsonObjectOf(fake.Request(2).Body);
      EXPECT_EQ(dynamic_cast<const TJSONObject*>(made->GetValue("Start"))->ToString(),
                std::string(R"({"DateTime":")") + c.winterUTC + R"(","TimeZone":"UTC"})");
      EXPECT_EQ(dynamic_cast<const TJSONObject*>(made->GetValue("End"))->ToString(),
                std::string(R"({"DateTime":")") + c.summerUTC + R"(","TimeZone":"UTC"})");
    }
  }
}

TEST_F(OutlookCalendar, DeleteIsConfirmedByTheStatus) {
  fake_.On("DELETE", Api("me/events/AAMk%2Fx%3D")).Reply(FakeReply::Text(204, ""));
  fake_.On("DELETE", Api("me/events/gone"))
      .Reply(FakeReply::Json(404, R"({"error": {"code": "ErrorItemNotFound"}})"))
      .Reply(FakeReply::Text(500, "<html>"));
  TOutlookCalendarItem* listed = cal_->Items()->Add();
  listed->ID = "AAMk/x=";
  EXPECT_TRUE(cal_->Delete(listed));
  // Delete leaves the local list alone; the item is still there.
  EXPECT_EQ(cal_->Items()->Count(), 1);  // the application removes it
  // A 404 JSON error and then a 500 HTML page; each gives false.
  EXPECT_FALSE(cal_->Delete("gone"));
  EXPECT_FALSE(cal_->Delete("gone"));
  TOutlookCalendarItem unnamed;
  EXPECT_FALSE(cal_->Delete(""));
  EXPECT_FALSE(cal_->Delete(&unnamed));
  EXPECT_FALSE(cal_->Delete(nullptr));
  // Only the three DELETEs above were sent; empty, unnamed and null targets send nothing.
  EXPECT_EQ(fake_.RequestCount(), 3u);
}

TEST_F(OutlookCalendar, GetItemByIDHandsTheObjectOverAndKeepsTheEvent) {
  // Six replies consumed in order by the six GetItemByID calls with a non-empty ID below.
  fake_.On("GET", Api("me/events/AA%2Bb"))
      .Reply(FakeReply::Json(200, EventJSON("AA+b", "2016-03-01T08:00:00", "UTC")))
      .Reply(FakeReply::Json(200, EventJSON("AA+b", "2016-03-01T08:00:00", "UTC")))
      .Reply(FakeReply::Json(404, R"({"error": {"code": "ErrorItemNotFound"}})"))
      .Reply(FakeReply::Text(200, "not JSON"))
      .Reply(FakeReply::Json(404, R"({"error": {"code": "ErrorItemNotFound"}})"))
      .Reply(FakeReply::Json(200, "{}"));
  std::unique_ptr<TJSONObject> jo;
  // This overload also hands back the parsed reply in jo.
  TOutlookCalendarItem* found = cal_->GetItemByID("AA+b", jo);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ID, "AA+b");
  ASSERT_NE(jo, nullptr);
  EXPECT_EQ(TCloudBase::GetJSONProp(jo.get(), "Subject"), "S AA+b");
  // The fetched event is not added to Items.
  EXPECT_EQ(cal_->Items()->Count(), 0);

  TOutlookCalendarItem* again = cal_->GetItemByID("AA+b");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->StartTimeZone, "UTC");

  // An error object is handed over, but gives no event.
  EXPECT_EQ(cal_->GetItemByID("AA+b", jo), nullptr);
  ASSERT_NE(jo, nullptr);
  EXPECT_NE(jo->GetValue("error"), nullptr);
  // A body that is not JSON gives no event and leaves jo empty.
  EXPECT_EQ(cal_->GetItemByID("AA+b", jo), nullptr);
  EXPECT_EQ(jo, nullptr);
  EXPECT_EQ(cal_->GetItemByID("AA+b"), nullptr);
  // An object that is no event (no "Id") is handed over, but gives no event either.
  EXPECT_EQ(cal_->GetItemByID("AA+b", jo), nullptr);
  ASSERT_NE(jo, nullptr);
  EXPECT_EQ(jo->Count(), 0);
  // An empty ID returns null before any request, so six requests remain in total.
  EXPECT_EQ(cal_->GetItemByID("", jo), nullptr);
  EXPECT_EQ(fake_.RequestCount(), 6u);
}

// GetCalendars pages by next link.
struct OutlookCalendarPaging : test::OneRoutePaging<OutlookCalendarPaging> {
  using Component = Calendar;
  // Pages are chained by "@odata.nextLink", which carries an absolute address.
  static constexpr bool NextLinks = true;
  static FakeService::Options Fake() { return OutlookCalendarPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("T+/="); }
  static std::string Next() { return "https://outlook.office.com" + Api("me/calendars?$skip=1"); }
  static constexpr const char* Method = "GET";
  static constexpr const char* ItemsMember = "value";
  static std::string Route() { return Api("me/calendars"); }
  // A page holding one calendar, with a next link only when Next is non-empty.
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(
        200, R"({"value": [{"Id": ")" + Id + R"(", "Name": "a"}])" +
                 (Next.empty() ? "" : R"(, "@odata.nextLink": ")" + Next + "\"") + "}");
  }
  // The IDs of the held calendars, each followed by ';'.
  static std::string Held(Component& C) {
    std::string ids;
    for (int i = 0; i < C.Calendars()->Count(); ++i) ids += C.Calendars()->Items(i)->ID + ";";
    return ids;
  }
  static std::string List(Component& C) {
    return test::ListingError([&] { C.GetCalendars(); });
  }
};

}  // namespace
}  // namespace nephora::outlookcalendar

namespace nephora::test {
// Binds the OutlookCalendarPaging trait above to the PagingConformance suite under the name
// OutlookCalendar.
NEPHORA_CONFORMANCE(OutlookCalendar, PagingConformance,
                               nephora::outlookcalendar::OutlookCalendarPaging);
}  // namespace nephora::test
