/*
 * Drives the calendar component against a fake HTTP service and checks both the requests it sends
 * and what it makes of the replies. The fixture gives the component a token whose characters
 * change under percent-encoding, and a log file; TearDown checks every request the fixture's fake
 * received for where the token went, and searches the log for the token in both forms. Tests that
 * need their own reply sequence build a FakeService per case and run ExpectTokenPlacement on it
 * themselves. A fixed time zone makes the expected local times follow from each reply's offset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/convert/CloudDates.h"
#include "core/rpc/CloudRpc.h"
#include "pim/OneRequestListing.h"
#include "pim/OutlookJsonObject.h"
#include "pim/PimRequests.h"
#include "pim/livecalendar/CloudLiveCalendar.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::livecalendar {
namespace {

using test::FakeReply;
using test::FakeService;
using test::LiveCalendarPreset;

using Calendar = test::WithTokens<TWexLiveCalendar>;

// Holds +, / and =, which all change under percent-encoding, so the query form below differs from
// the raw token and the checks can tell the two apart.
constexpr const char* kToken = "T+/=";
// The token as the query carries it.
constexpr const char* kQueryToken = "access_token=T%2B%2F%3D";

// Paths are given in their encoded form, as the expected targets show, and joined onto the
// preset's API base.
std::string Api(const std::string& Path) {
  return LiveCalendarPreset::Api + Path;
}

// An event object as the service answers it.
std::string EventJSON(const std::string& Id, const std::string& Start) {
  // Start and end get the same value and availability is always busy; tests that need other
  // members write their JSON inline.
  return R"({"id": ")" + Id + R"(", "calendar_id": "calendar.1", "name": "S )" + Id +
         R"(", "start_time": ")" + Start + R"(", "end_time": ")" + Start +
         R"(", "availability": "busy", "visibility": "public", "is_all_day_event": false})";
}

// Two events whose offsets take both forms, -07:00 with a colon and +0000 without, so the reader
// must accept each.
const std::string kEventPage = "{\"data\": [" + EventJSON("event.1", "2011-04-20T01:00:00-07:00") +
                               ", " + EventJSON("event.2", "2011-04-21T09:00:00+0000") + "]}";

class LiveCalendar : public ::testing::Test {
 protected:
  void SetUp() override {
    cal_->SetTokens(kToken);
    cal_->Logging = true;
    cal_->LogLevel = llDetail;
    // Detail logging into a file in the temporary folder gives TearDown a log to search for the
    // token.
    cal_->LogFileName = dir_.Path("calendar.log");
  }
  void TearDown() override {
    // Runs after each test body, so every request to fake_ is checked even where the test itself
    // checks none.
    ExpectTokenPlacement(fake_);
    // The log is searched only if it was written; the token must appear in it neither raw nor
    // query-encoded.
    if (FileExists(cal_->LogFileName)) {
      const std::string log = ReadFileBytes(cal_->LogFileName);
      EXPECT_EQ(log.find(kToken), std::string::npos);
      EXPECT_EQ(log.find("T%2B%2F%3D"), std::string::npos);
    }
  }
  // The reads and deletions carry the token in the query, the writes and the look-up (at a
  // target of lookups_) as a bearer token; only the writes send a content type.
  void ExpectTokenPlacement(const FakeService& Fake) const {
    for (const auto& r : Fake.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      const bool write = r.Method == "POST" || r.Method == "PUT";
      // A look-up is a GET like a listing, so only its target being in lookups_ moves its token
      // into the header.
      const bool byHeader = write || lookups_.count(r.Target) != 0;
      // Exactly one placement: the query holds the token if and only if no Authorization header
      // does.
      EXPECT_EQ(r.Target.find(kQueryToken) != std::string::npos, !byHeader);
      EXPECT_EQ(r.HasHeader("Authorization"), byHeader);
      if (byHeader) {
        EXPECT_EQ(r.Header("Authorization"), std::string("Bearer ") + kToken);
      }
      EXPECT_EQ(r.HasHeader("Content-Type"), write);
      if (write) {
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
      }
    }
  }

  test::TempFolder dir_{"nephora-livecalendar"};
  FakeService fake_{LiveCalendarPreset::Options()};
  std::set<std::string> lookups_;  // targets of GetItemByID
  // Built with each fixture, so every test starts with empty calendars and events.
  std::unique_ptr<Calendar> cal_ = MakeComponent<Calendar>();
};

TEST_F(LiveCalendar, GetCalendarsRefillsTheCalendarsAndEmptiesTheEvents) {
  const std::string list = ReadFileBytes(LiveCalendarPreset::Data("calendars.json"));
  // Repeat lets both GetCalendars calls receive the same listing.
  fake_.On("GET", Api("me/calendars/")).Reply(FakeReply::Json(200, list)).Repeat();
  cal_->Items()->Add()->ID = "old event";
  cal_->Calendars()->Add()->ID = "old calendar";
  // Calling twice and still counting three shows each call replaces the calendars rather than
  // appending to them; the old calendar is gone as well.
  cal_->GetCalendars();
  cal_->GetCalendars();
  ASSERT_EQ(cal_->Calendars()->Count(), 3);
  const TLiveCalendars& c = *cal_->Calendars();
  EXPECT_EQ(c.Items(0)->ID, "calendar.7f3a2c9d41be8e05.5a9b1c3d7e2f4a6b");
  EXPECT_EQ(c.Items(0)->Description, "");
  EXPECT_FALSE(c.Items(0)->ReadOnly);
  EXPECT_EQ(c.Items(1)->Summary, "Birthday calendar");
  EXPECT_TRUE(c.Items(1)->ReadOnly);
  EXPECT_EQ(c.Items(2)->Summary, "Team \u00e9t\u00e9");
  EXPECT_FALSE(c.Items(2)->ReadOnly);
  EXPECT_EQ(c.GetOwner(), cal_.get());
  // The old event is cleared too, though no event listing was asked for.
  EXPECT_EQ(cal_->Items()->Count(), 0);
  // The GET keeps the trailing slash of the path, then the query with the encoded token.
  EXPECT_EQ(fake_.Request(0).Target, Api("me/calendars/?") + kQueryToken);
}

// A listing refused, cut short, not a listing or an empty object raises and changes neither
// collection; so does a reply whose "data" is no array of objects, or that carries an error.
TEST_F(LiveCalendar, UnusableListingRepliesKeepTheCollections) {
  // Flattens both collections to "calendar ids|event ids", so one comparison shows nothing was
  // added, removed or changed.
  const auto held = [](Calendar& C) {
    std::string ids;
    for (const TLiveCalendar* calendar : *C.Calendars()) ids += calendar->ID + ";";
    ids += "|";
    for (const TLiveCalendarItem* event : *C.Items()) ids += event->ID + ";";
    return ids;
  };
  using Listing = test::OneRequestListing<Calendar>;
  const std::vector<Listing> listings = {
      {"calendars", "GET", Api("me/calendars/"),
       [](Calendar& C) { return test::ListingError([&] { C.GetCalendars(); }); }, held},
      {"events", "GET", Api("me/events"),
       [](Calendar& C) { return test::ListingError([&] { C.GetCalendar(); }); }, held},
  };
  cal_->Calendars()->Add()->ID = "kept calendar";
  cal_->Items()->Add()->ID = "kept event";
  test::ExpectOneRequestListingsFailWhole(*cal_, fake_, listings);
  struct Case {
    const char* name;
    FakeReply reply;
  } const cases[] = {
      {"an error with a data array", FakeReply::Json(500, R"({"data": []})")},
      {"an error member in a 200", FakeReply::Json(200, R"({"data": [], "error": {}})")},
      {"no data array", FakeReply::Json(200, R"({"data": {"id": "x"}})")},
      {"an element that is no object", FakeReply::Json(200, R"({"data": [{"id": "x"}, []]})")},
      {"an array", FakeReply::Json(200, R"([{"id": "x"}])")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own fake with the same reply for both listings, and its requests are
    // checked for token placement afterwards.
    FakeService fake(LiveCalendarPreset::Options());
    fake.On("GET", Api("me/calendars/")).Reply(c.reply);
    fake.On("GET", Api("me/events")).Reply(c.reply);
    // A 500 or an "error" member raises even beside a usable data array; a data object, an element
    // that is no object or a top-level array raise too.
    EXPECT_THROW(cal_->GetCalendars(), Exception);
    EXPECT_THROW(cal_->GetCalendar(), Exception);
    // After the helper's replies and all five cases, the collections still hold what was put in
    // before the helper ran.
    EXPECT_EQ(held(*cal_), "kept calendar;|kept event;");
    ExpectTokenPlacement(fake);
  }
}

// Each GetCalendar form: whose events, and the period only with both dates.
TEST_F(LiveCalendar, GetCalendarAsksForTheEventsItIsGiven) {
  // A zero TDateTime counts as no date, so a period goes into the query only when both bounds are
  // non-zero, as the "only a start" and "only an end" cases show.
  const TDateTime april1 = EncodeDateTime(2011, 4, 1, 15, 30, 0, 0);
  const TDateTime april30 = EncodeDate(2011, 4, 30);
  // Only the date of each bound is sent, at midnight and marked Z: april1 at 15:30 still goes out
  // as 2011-04-01T00:00:00Z.
  const std::string period = "&start_time=2011-04-01T00:00:00Z&end_time=2011-04-30T00:00:00Z";
  struct Case {
    const char* name;
    std::function<void(TWexCustomLiveCalendar&)> call;
    // Expected path and query under the API base; in the encoded case /, ?, =, # and the space are
    // each percent-encoded, so the identifier stays one path segment.
    std::string target;
  } const cases[] = {
      {"all calendars", [](auto& c) { c.GetCalendar(); }, "me/events?" + std::string(kQueryToken)},
      {"a calendar", [](auto& c) { c.GetCalendar("calendar.1"); },
       "calendar.1/events?" + std::string(kQueryToken)},
      {"an identifier is encoded", [](auto& c) { c.GetCalendar("a/b?c=d#e f"); },
       "a%2Fb%3Fc%3Dd%23e%20f/events?" + std::string(kQueryToken)},
      {"a period", [&](auto& c) { c.GetCalendar(april1, april30); },
       "me/events?" + std::string(kQueryToken) + period},
      {"a period of a calendar", [&](auto& c) { c.GetCalendar("calendar.1", april1, april30); },
       "calendar.1/events?" + std::string(kQueryToken) + period},
      {"only a start", [&](auto& c) { c.GetCalendar(april1, 0); },
       "me/events?" + std::string(kQueryToken)},
      {"only an end", [&](auto& c) { c.GetCalendar("calendar.1", 0, april30); },
       "calendar.1/events?" + std::string(kQueryToken)},
  };
  // April 2011 in Brussels is summer time at +02:00: 01:00 at -07:00 is 08:00 UTC and so 10:00
  // local, and 09:00 at +0000 is 11:00 local.
  test::ScopedTimeZone zone("Europe/Brussels");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(LiveCalendarPreset::Options());
    fake.On("GET", Api(c.target)).Reply(FakeReply::Json(200, kEventPage));
    // An old event before every call; a count of exactly two afterwards shows the listing replaced
    // it.
    cal_->Items()->Add()->ID = "old";
    c.call(*cal_);
    ASSERT_EQ(cal_->Items()->Count(), 2);
    const TLiveCalendarItem& first = *cal_->Items()->Items(0);
    EXPECT_EQ(first.ID, "event.1");
    EXPECT_EQ(first.StartTime, EncodeDateTime(2011, 4, 20, 10, 0, 0, 0));
    EXPECT_EQ(first.Availability, avBusy);
    EXPECT_EQ(cal_->Items()->Items(1)->StartTime, EncodeDateTime(2011, 4, 21, 11, 0, 0, 0));
    EXPECT_EQ(cal_->Items()->GetOwner(), cal_.get());
    ExpectTokenPlacement(fake);
  }
}

TEST_F(LiveCalendar, AddSendsTheEventAndTakesTheNewIdentifiers) {
  test::ScopedTimeZone zone("Europe/Brussels");
  // Five replies in order: the created event, a 400 refusal, an error member in a 200, a 201
  // without identifiers, and a non-JSON text; each Add below takes the next one.
  fake_.On("POST", Api("calendar.7f%2F1/events"))
      .Reply(FakeReply::Json(201, EventJSON("event.new", "2011-04-20T19:00:00+02:00")))
      .Reply(FakeReply::Json(400, R"({"error": {"code": "request_body_invalid"}})"))
      .Reply(FakeReply::Json(200, R"({"error": {"code": "x", "id": "event.bogus"}})"))
      .Reply(FakeReply::Json(201, R"({"name": "no identifiers"})"))
      .Reply(FakeReply::Text(201, "<html>created</html>"));
  TLiveCalendarItem event;
  // The slash in the calendar identifier must go out encoded, as calendar.7f%2F1, for the POST to
  // reach the registered target.
  event.CalendarID = "calendar.7f/1";
  event.Summary = "Dinner \"at\" home";
  event.Description = "Line 1\nLine 2";
  event.StartTime = EncodeDateTime(2011, 4, 20, 19, 0, 0, 0);
  event.EndTime = EncodeDateTime(2011, 4, 20, 21, 30, 0, 0);
  event.Location = "Caf\u00e9 Rose";
  event.Availability = avTentative;
  event.Visibility = viPrivate;
  cal_->Add(&event);
  // The body must match the stored file byte for byte, so member order, the escaped quotes and
  // newline, the non-ASCII location and the time format are all fixed by it.
  EXPECT_EQ(fake_.Request(0).Body, ReadFileBytes(LiveCalendarPreset::Data("event-body.json")));
  // The event takes its identifier and its calendar identifier from the reply, calendar.1 being
  // what EventJSON writes, and is not added to Items.
  EXPECT_EQ(event.ID, "event.new");
  EXPECT_EQ(event.CalendarID, "calendar.1");
  EXPECT_EQ(cal_->Items()->Count(), 0);

  // Refusals and replies without identifiers keep what the event holds.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    event.ID = "event.mine";
    event.CalendarID = "calendar.7f/1";
    cal_->Add(&event);
    EXPECT_EQ(event.ID, "event.mine");
    EXPECT_EQ(event.CalendarID, "calendar.7f/1");
  }
  // No event, no request: the count stays at the five made above.
  cal_->Add(nullptr);
  EXPECT_EQ(fake_.RequestCount(), 5u);
}

TEST_F(LiveCalendar, UpdateAndDeleteAddressTheEncodedIdentifier) {
  // The PUT reply names the event "S event.1/2?x", so the summary still reading "Renamed"
  // afterwards shows Update does not copy its reply into the record.
  fake_.On("PUT", Api("event.1%2F2%3Fx")).Reply(FakeReply::Json(200, EventJSON("event.1/2?x", "")));
  fake_.On("DELETE", Api("event.1%2F2%3Fx")).Reply(FakeReply::Text(204, ""));
  TLiveCalendarItem* listed = cal_->Items()->Add();
  listed->ID = "event.1/2?x";
  listed->Summary = "Renamed";
  cal_->Update(listed);
  cal_->Delete(listed);
  // Null items are skipped, so only two requests are made.
  cal_->Update(nullptr);
  cal_->Delete(nullptr);
  ASSERT_EQ(fake_.RequestCount(), 2u);
  // The identifier is encoded into a single path segment; the PUT carries no token in its target.
  EXPECT_EQ(fake_.Request(0).Target, Api("event.1%2F2%3Fx"));
  const auto sent = test::JsonObjectOf(fake_.Request(0).Body);
  EXPECT_EQ(TCloudBase::GetJSONProp(sent.get(), "name"), "Renamed");
  // The identifier goes in the address, not in the body.
  EXPECT_EQ(sent->GetValue("id"), nullptr);
  // Only the DELETE carries the token in the query, and it sends no body, which matches its
  // lacking a Content-Type in the placement check.
  EXPECT_EQ(fake_.Request(1).Target, Api("event.1%2F2%3Fx?") + kQueryToken);
  EXPECT_EQ(fake_.Request(1).Body, "");
  // Neither changes a record.
  ASSERT_EQ(cal_->Items()->Count(), 1);
  EXPECT_EQ(listed->Summary, "Renamed");
}

// An event only for a 2xx object with an "id"; the event an earlier look-up gave is freed.
TEST_F(LiveCalendar, GetItemByIDGivesAnEventOnlyForAnEventReply) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool found;
  } const cases[] = {
      {"an event", FakeReply::Json(200, EventJSON("event.a+b", "2011-04-20T01:00:00-07:00")), true},
      {"an event with an empty id", FakeReply::Json(200, R"({"id": "", "name": "x"})"), true},
      {"no id", FakeReply::Json(200, R"({"name": "has \"id\" in its text"})"), false},
      {"an id inside only", FakeReply::Json(200, R"({"from": {"id": "u1"}})"), false},
      {"an error naming an id",
       FakeReply::Json(404, R"({"error": {"code": "resource_not_found", "id": "event.a+b"}})"),
       false},
      {"an error in a 200", FakeReply::Json(200, R"({"id": "event.a+b", "error": {}})"), false},
      {"a 500 with an event", FakeReply::Json(500, EventJSON("event.a+b", "")), false},
      {"not JSON", FakeReply::Text(200, "{\"id\": broken}"), false},
  };
  // Registers the encoded target, + becoming %2B, so the placement check expects a bearer header
  // on these GETs.
  lookups_.insert(Api("event.a%2Bb"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(LiveCalendarPreset::Options());
    fake.On("GET", Api("event.a%2Bb"))
        .Reply(FakeReply::Json(200, EventJSON("event.a+b", "")))
        .Reply(c.reply);
    // Each case looks the event up once first, so the second look-up has an earlier event to free.
    TLiveCalendarItem* earlier = cal_->GetItemByID("event.a+b");
    ASSERT_NE(earlier, nullptr);
    TLiveCalendarItem* found = cal_->GetItemByID("event.a+b");
    // Only a 2xx JSON object with a top-level "id" counts, even an empty one; an id inside a
    // nested object or a text, an error member, a non-2xx status or broken JSON gives null.
    EXPECT_EQ(found != nullptr, c.found);
    if (found != nullptr) {
      // The event's Summary comes from the reply's "name" member.
      EXPECT_EQ(found->Summary,
                TCloudBase::GetJSONProp(test::JsonObjectOf(c.reply.Body).get(), "name"));
    }
    // Looked-up events are never put into Items.
    EXPECT_EQ(cal_->Items()->Count(), 0);
    ExpectTokenPlacement(fake);
  }
  // No request for no identifier.
  EXPECT_EQ(cal_->GetItemByID(""), nullptr);
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

// Every text of the body is escaped: Python's JSON parser takes each back unchanged.
TEST_F(LiveCalendar, HostileTextsReadBackUnchanged) {
  const std::vector<std::string> texts = {
      "quote \" and \"\"",
      "back\\slash\\",
      "cr\rlf\nboth\r\n",
      std::string("controls \x01\x08\x0c\x1f\x7f and nul ") + std::string(1, '\0') + "!",
      "non-ASCII \u00e9\u4e2d\u2028\U0001F600",
      "\", \"visibility\": \"public",
      "tab\there",
  };
  // Repeat answers every Update with an empty object.
  fake_.On("PUT", Api("event.1")).Reply(FakeReply::Json(200, "{}")).Repeat();
  std::vector<std::string> bodies;
  for (const std::string& text : texts) {
    TLiveCalendarItem event;
    event.ID = "event.1";
    // The same text in all three members, so escaping is checked in each place it can go.
    event.Summary = event.Description = event.Location = text;
    event.Visibility = viPrivate;
    cal_->Update(&event);
    // The body of the request this Update has just made.
    bodies.push_back(fake_.Request(fake_.RequestCount() - 1).Body);
  }
  const auto read = test::JsonBodyStrings(bodies);
  ASSERT_EQ(read.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    // Compared as hex, so control bytes, the NUL and non-ASCII text are checked byte for byte.
    const std::string hex = HexEncode(texts[i], true);
    // An "invalid" entry marks a body the parser refused, and its value is printed.
    ASSERT_EQ(read[i].count("invalid"), 0u) << read[i].at("invalid");
    for (const char* member : {"name", "description", "location"}) {
      EXPECT_EQ(read[i].at(member), hex) << member;
    }
    // One text tries to close the string and add a public visibility; "private" still reading back
    // shows the text stayed inside its string.
    EXPECT_EQ(read[i].at("visibility"), HexEncode("private", true));
  }
}

// An event read and sent back keeps its instant, whatever the local zone and the season of
// "now": the offsets are read, and the local time goes out with its own offset.
TEST_F(LiveCalendar, AnEventSentBackKeepsItsInstant) {
  struct Case {
    const char* tz;
    const char* summer;  // 2011-04-20T01:00:00-07:00
    const char* winter;  // 2011-01-15T10:00:00+0000
  } const cases[] = {
      {"UTC", "2011-04-20T08:00:00+00:00", "2011-01-15T10:00:00+00:00"},
      {"Europe/Brussels", "2011-04-20T10:00:00+02:00", "2011-01-15T11:00:00+01:00"},
      {"Asia/Kolkata", "2011-04-20T13:30:00+05:30", "2011-01-15T15:30:00+05:30"},
  };
  // Start carries -07:00 and end +0000, so both offset forms are read and sent back.
  const std::string read =
      R"({"id": "event.r", "start_time": "2011-04-20T01:00:00-07:00",
          "end_time": "2011-01-15T10:00:00+0000"})";
  lookups_.insert(Api("event.r"));
  for (const Case& c : cases) {
    // A winter and a summer "now" for each zone: the offset sent must be the one at the event's
    // own instant, not the one in force at the current date.
    for (const TDateTime now :
         {EncodeDateTime(2011, 1, 1, 12, 0, 0, 0), EncodeDateTime(2011, 8, 1, 12, 0, 0, 0)}) {
      SCOPED_TRACE(std::string(c.tz) +
                   (now < EncodeDate(2011, 6, 1) ? " in winter" : " in summer"));
      // In Brussels 08:00 UTC on 20 April goes out as 10:00+02:00 and 10:00 UTC on 15 January as
      // 11:00+01:00; Kolkata stays at +05:30 in both seasons.
      test::ScopedTimeZone zone(c.tz);
      test::FixedClock clock(now);
      FakeService fake(LiveCalendarPreset::Options());
      fake.On("GET", Api("event.r")).Reply(FakeReply::Json(200, read));
      fake.On("PUT", Api("event.r")).Reply(FakeReply::Json(200, read));
      TLiveCalendarItem* event = cal_->GetItemByID("event.r");
      ASSERT_NE(event, nullptr);
      cal_->Update(event);
      // Request 0 was the look-up; request 1 is the PUT.
      const auto sent = test::JsonObjectOf(fake.Request(1).Body);
      EXPECT_EQ(TCloudBase::GetJSONProp(sent.get(), "start_time"), c.summer);
      EXPECT_EQ(TCloudBase::GetJSONProp(sent.get(), "end_time"), c.winter);
      ExpectTokenPlacement(fake);
    }
  }
}

}  // namespace
}  // namespace nephora::livecalendar
