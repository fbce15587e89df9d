// The Google Calendar operations against the fake Google API: the requests they send (verb,
// target, headers in order, body) and what they make of the replies, errors included.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GCalendarTest.h"
#include "core/rpc/CloudRpc.h"
#include "pim/OneRequestListing.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"
#include "support/FixedClock.h"
#include "support/PagingConformance.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::gcalendar {
namespace {

using test::FakeReply;
using test::GCalendarPreset;

// The headers each JSON request must carry, in the order ServiceHeaders reports them: the
// fixture's token as a bearer token, then the JSON content type.
const std::vector<std::string> kJsonHeaders = {"Authorization: Bearer T0K3N",
                                               "Content-Type: application/json"};

TEST_F(GCalendarTest, CalendarListReadsEveryPage) {
  // The script answers the first GetCalendars with its two pages; the 401 registered after it is
  // what refuses the second call below.
  FFake.Play(GCalendarPreset::Script("calendar-list-two-pages.txt"));
  FFake.On("GET", GCalendarPreset::CalendarList)
      .Reply(FakeReply::Json(401, R"({"error": {"code": 401, "message": "Invalid Credentials"}})"));

  FCal->GetCalendars();
  ASSERT_EQ(FCal->Calendars()->Count(), 2);
  const TGCalendar* me = FCal->Calendars()->Items(0);
  EXPECT_EQ(me->ID, "me@x.test");
  EXPECT_TRUE(me->Primary);
  EXPECT_EQ(me->Color, ccBlue) << "the service's colour 15";
  EXPECT_EQ(me->BackgroundColor, 0xE7C69F);
  EXPECT_EQ(me->ForeGroundColor, 0);
  EXPECT_EQ(me->DefaultReminders()->Count(), 1);
  EXPECT_EQ(FCal->Calendars()->Items(1)->ID, "team#1@group.x.test");
  EXPECT_EQ(FCal->Calendars()->Items(1)->Color, ccDarkPurple);
  // Every request of the run, not only the first, must be a GET carrying the bearer and JSON
  // headers in that order.
  for (const test::RecordedRequest& r : FFake.Requests()) {
    SCOPED_TRACE(r.Target);
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
  }

  // A refused listing raises and keeps the calendars read before.
  EXPECT_THROW(FCal->GetCalendars(), nephora::EListingError);
  // The refused second call leaves the two calendars of the first call in place rather than
  // clearing them before the request.
  EXPECT_EQ(FCal->Calendars()->Count(), 2);
}

TEST_F(GCalendarTest, EventsQueryReadsPagesUntilMaxResults) {
  // Fixing the zone makes the local dates and times compared below independent of the machine that
  // runs the test.
  test::ScopedTimeZone zone("Europe/Brussels");
  FFake.Play(GCalendarPreset::Script("events-two-pages.txt"));
  // This record must be gone afterwards: the listing replaces what Items held, so all three
  // expected records are new.
  FCal->Items()->Add()->ID = "from before";

  // The limit of 3 counts events across the pages, and the listing ends once three have been read.
  FCal->GetCalendar("team#1@group.x.test", 3);
  ASSERT_EQ(FCal->Items()->Count(), 3) << "the third event ends the listing";
  const TGCalendarItem* day = FCal->Items()->Items(0);
  EXPECT_EQ(day->CalendarID, "team#1@group.x.test");
  EXPECT_TRUE(day->IsAllDay);
  // An all-day event's start is the bare date, with no time of day.
  EXPECT_EQ(day->StartTime, EncodeDate(2015, 6, 1));
  const TGCalendarItem* call = FCal->Items()->Items(1);
  EXPECT_FALSE(call->IsAllDay);
  // EXPECT_DOUBLE_EQ allows a few units in the last place, since the date-time is a floating value
  // whose time fraction need not round the same way on both sides.
  EXPECT_DOUBLE_EQ(call->StartTime, EncodeDateTime(2015, 6, 3, 10, 30, 0, 0));
  EXPECT_EQ(call->TimeZone, "Asia/Kolkata");
  EXPECT_EQ(call->Status(), stTentative);
  EXPECT_EQ(call->Sequence, 2);
  ASSERT_EQ(call->Attendees()->Count(), 1);
  EXPECT_EQ(call->Attendees()->Items(0)->Status, rsAccepted);
  ASSERT_EQ(call->Reminders()->Count(), 1);
  EXPECT_EQ(call->Reminders()->Items(0)->Minutes, 30);
  EXPECT_EQ(FCal->Items()->Items(2)->RecurringID, "standup");
  // Headers are checked on every request of the run, both pages included.
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
}

// The four forms of the events query: the window only when both dates are set, the change
// filter only when given, the identifier percent-encoded, the primary calendar without one.
TEST_F(GCalendarTest, EventsQueryAddresses) {
  test::ScopedTimeZone zone("Europe/Brussels");
  // Every GET under the calendars route is answered with an empty events page, so each case below
  // contributes only the address it sent.
  FFake.OnPrefix("GET", GCalendarPreset::Calendars).Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"kind": "calendar#events", "items": []})");
  });
  // Under Brussels time these June dates carry the summer offset +02:00, sent as %2B02%3A00, while
  // the January stamp of the changed-since case carries +01:00: the offset follows the date, not
  // the day the test runs.
  const TDate june1 = EncodeDate(2015, 6, 1);
  const TDate june8 = EncodeDate(2015, 6, 8);
  // a@b#c is sent as a%40b%23c, and every form starts with the same three query parameters; only
  // the tail after maxResults differs.
  const std::string events =
      "/calendar/v3/calendars/a%40b%23c/events?singleEvents=True&orderBy=startTime&maxResults=";
  // One date alone, or both dates zero, drops the window entirely, and a zero change stamp
  // likewise drops updatedMin.
  const struct Case {
    const char* name;
    std::function<void(TWexCustomGCalendar&)> call;
    std::string target;
  } cases[] = {
      {"window", [&](TWexCustomGCalendar& c) { c.GetCalendar("a@b#c", june1, june8, 50); },
       events + "50&timeMin=2015-06-01T00%3A00%3A00%2B02%3A00&timeMax=2015-06-08T00%3A00%3A00%2B02%"
                "3A00"},
      {"one date only", [&](TWexCustomGCalendar& c) { c.GetCalendar("a@b#c", june1, 0, 50); },
       events + "50"},
      {"no dates", [&](TWexCustomGCalendar& c) { c.GetCalendar("a@b#c", 0, 0, 50); },
       events + "50"},
      {"primary calendar", [&](TWexCustomGCalendar& c) { c.GetCalendar(june1, june8, 10); },
       "/calendar/v3/calendars/primary/events?singleEvents=True&orderBy=startTime&maxResults=10"
       "&timeMin=2015-06-01T00%3A00%3A00%2B02%3A00&timeMax=2015-06-08T00%3A00%3A00%2B02%3A00"},
      {"changed since",
       [&](TWexCustomGCalendar& c) {
         // This January stamp gives updatedMin with +01:00, its colons and plus sign
         // percent-encoded like the window's.
         c.GetCalendar("a@b#c", EncodeDateTime(2015, 1, 15, 8, 30, 0, 0), 5);
       },
       events + "5&updatedMin=2015-01-15T08%3A30%3A00%2B01%3A00"},
      {"changed since 0", [&](TWexCustomGCalendar& c) { c.GetCalendar("a@b#c", TDateTime(0), 5); },
       events + "5"},
      {"everything", [&](TWexCustomGCalendar& c) { c.GetCalendar("a@b#c", 5); }, events + "5"},
  };
  // The counter indexes the fake's record of requests; each call must add exactly one, so a call
  // that sent none or two fails before its target is compared.
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(*FCal);
    ASSERT_EQ(FFake.RequestCount(), sent + 1);
    EXPECT_EQ(FFake.Request(sent++).Target, c.target);
  }
}

// A first page, or the colour table, refused, cut short, or answered with something other
// than the listing's page (another text, no "kind" or another, "items" that is no array, an
// element that is no object) raises and keeps what the collection held.
TEST_F(GCalendarTest, ListingsFailWholeOnTheirFirstReply) {
  // Describes any of the three collections as the IDs it holds, each followed by a semicolon,
  // telling events, calendars and colours apart by their type; colour IDs are numbers and are
  // written as text.
  const auto ids = [](const TCollection& Items) {
    std::string held;
    for (int i = 0; i < Items.Count(); ++i)
      if (const auto* event = dynamic_cast<const TGCalendarItem*>(Items.Items(i)))
        held += event->ID + ";";
      else if (const auto* calendar = dynamic_cast<const TGCalendar*>(Items.Items(i)))
        held += calendar->ID + ";";
      else if (const auto* color = dynamic_cast<const TGColor*>(Items.Items(i)))
        held += IntToStr(color->ID) + ";";
    return held;
  };
  using Listing = test::OneRequestListing<TGCalendarProbe>;
  // Each listing gives its verb and route, a call that returns the error text of one run, and a
  // view of what the component holds afterwards, for the shared check to compare before and after
  // each faulty first reply.
  const std::vector<Listing> listings = {
      {"calendar list", "GET", GCalendarPreset::CalendarList,
       [](TGCalendarProbe& C) { return test::ListingError([&] { C.GetCalendars(); }); },
       [&](TGCalendarProbe& C) { return ids(*C.Calendars()); }},
      {"events", "GET", "/calendar/v3/calendars/c/events",
       [](TGCalendarProbe& C) { return test::ListingError([&] { C.GetCalendar("c", 10); }); },
       [&](TGCalendarProbe& C) { return ids(*C.Items()); }},
      {"colours", "GET", GCalendarPreset::Colors,
       [](TGCalendarProbe& C) { return test::ListingError([&] { C.GetColors(); }); },
       [&](TGCalendarProbe& C) { return ids(*C.ItemColors()) + "|" + ids(*C.CalendarColors()); }},
  };
  // One record in each collection beforehand, so a failed listing that cleared or changed a
  // collection shows as a different ID string; both palettes are seeded, with IDs 4 and 5.
  FCal->Calendars()->Add()->ID = "held";
  FCal->Items()->Add()->ID = "held";
  FCal->ItemColors()->Add()->ID = 4;
  FCal->CalendarColors()->Add()->ID = 5;
  test::ExpectOneRequestListingsFailWhole(*FCal, FFake, listings);

  // Pages of the listing's kind whose items are not an array of objects.
  const std::string path = "/calendar/v3/calendars/c/events";
  // Valid JSON pages that still break the listing: items as a string, as an object, as an array
  // holding a number, and a page whose kind is the calendar list's.
  const char* const pages[] = {
      R"({"kind": "calendar#events", "items": "not an array"})",
      R"({"kind": "calendar#events", "items": {"id": "x"}})",
      R"({"kind": "calendar#events", "items": [{"id": "x"}, 5]})",
      R"({"kind": "calendar#calendarList", "items": [{"id": "x"}]})",
  };
  // The four replies queue on the one route and are used one per call, in the order of the loop
  // below.
  for (const char* page : pages) FFake.On("GET", path).Reply(FakeReply::Json(200, page));
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    // A non-empty error text means the call raised on the page.
    EXPECT_FALSE(test::ListingError([&] { FCal->GetCalendar("c", 10); }).empty());
    // After each refusal the held record is still the only one.
    EXPECT_EQ(ids(*FCal->Items()), "held;");
  }
  // A page of the listing without items is an empty page.
  FFake.On("GET", path).Reply(FakeReply::Json(200, R"({"kind": "calendar#events"})"));
  // This call succeeds and the held record is gone: a good first page replaces what Items held,
  // even when the page holds nothing.
  FCal->GetCalendar("c", 10);
  EXPECT_EQ(FCal->Items()->Count(), 0);
}

// The colour table is read whatever the blanks in its text, every key 1 to 24 in numeric
// order; a reply that is not the table raises and leaves both palettes as they were.
TEST_F(GCalendarTest, ColourPalettes) {
  // Four replies in turn: the table, then a refusal, a reply that is no JSON, and JSON of another
  // kind; the last three serve the loop below.
  FFake.On("GET", GCalendarPreset::Colors)
      .Reply(FakeReply::Json(
          200,
          R"({"kind":"calendar#colors","updated":"2012-02-14T00:00:00.000Z",)"
          R"("calendar":{"24":{"background":"#a47ae2","foreground":"#1d1d1d"},)"
          R"("2":{"background":"#d06b64","foreground":"#1d1d1d"},"1":{"background":"#ac725e"},)"
          R"("25":{"background":"#000000"}},)"
          R"("event":{"11":{"background":"#dc2127"},"3":{"background":"#dbadff"},)"
          R"("1":{"background":"#a4bdfc","foreground":"#1d1d1d"},"2":"not an entry"}})"))
      .Reply(FakeReply::Json(403, R"({"error": {"code": 403, "message": "Forbidden"}})"))
      .Reply(FakeReply::Text(200, "no JSON"))
      .Reply(FakeReply::Json(200, R"({"kind": "calendar#settings"})"));

  // Keys are read in numeric order and only from 1 to 24: the calendar part's keys 24, 2, 1 and 25
  // give 1, 2, 24, and the event part's 11, 3, 1 give 1, 3, 11, its key 2 being skipped because
  // its value is no object.
  FCal->GetColors();
  std::vector<int> ids;
  for (const TGColor* c : *FCal->CalendarColors()) ids.push_back(c->ID);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 24}));
  ids.clear();
  for (const TGColor* c : *FCal->ItemColors()) ids.push_back(c->ID);
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 11}));
  // #ac725e becomes 0x5E72AC: the red byte ac lands in the low byte and the blue byte 5e in the
  // high one. A colour without a foreground gets clNone.
  EXPECT_EQ(FCal->CalendarColors()->Items(0)->BackgroundColor, 0x5E72AC);
  EXPECT_EQ(FCal->CalendarColors()->Items(0)->ForegroundColor, clNone);
  EXPECT_EQ(FCal->ItemColors()->Items(0)->ForegroundColor, 0x1D1D1D);

  // Each of the three failing replies raises and leaves both palettes at the three entries of the
  // first read.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(FCal->GetColors(), Exception);
    EXPECT_EQ(FCal->CalendarColors()->Count(), 3);
    EXPECT_EQ(FCal->ItemColors()->Count(), 3);
  }
  // Only the first request's headers are compared here; the fixture's TearDown still runs its
  // bearer check over the whole run.
  EXPECT_EQ(ServiceHeaders(FFake.Request(0)), kJsonHeaders);
}

// The looked-up event belongs to the component until the next look-up, which frees it.
TEST_F(GCalendarTest, LookUpByIdentifier) {
  // Both the calendar ID and the event ID are percent-encoded in the path, so ev#1 is asked for as
  // ev%231.
  const std::string path = "/calendar/v3/calendars/a%40b%23c/events/";
  FFake.On("GET", path + "ev%231")
      .Reply(FakeReply::Json(200, R"({"kind": "calendar#event", "id": "ev#1", "summary": "Weekly",
                   "recurrence": ["RRULE:FREQ=WEEKLY;BYDAY=MO,WE", "EXDATE:20150608T080000Z"]})"));
  FFake.On("GET", path + "ev2")
      .Reply(FakeReply::Json(200, R"({"kind":"calendar#event","id":"ev2"})"));
  FFake.On("GET", path + "gone")
      .Reply(FakeReply::Json(404, R"({"error": {"code": 404, "message": "Not Found"}})"));

  TGCalendarItem* first = FCal->GetItemByID("a@b#c", "ev#1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->CalendarID, "a@b#c");
  // The recurrence array is joined into one text, one rule per line, with CR LF between them and
  // none after the last.
  EXPECT_EQ(first->Recurrence, "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\nEXDATE:20150608T080000Z");
  // The returned record lives in a collection of the component's own, not in Items; kept lets the
  // test watch that collection after first is gone.
  const TCollection* kept = first->Collection();
  EXPECT_NE(kept, FCal->Items());

  // first must not be touched after this call, because the second look-up frees it.
  TGCalendarItem* second = FCal->GetItemByID("a@b#c", "ev2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ID, "ev2");
  ASSERT_EQ(kept->Count(), 1) << "the first record went with the second look-up";
  EXPECT_EQ(kept->Items(0), second);

  // A 404 gives nullptr and also frees the previous record, leaving the collection empty.
  EXPECT_EQ(FCal->GetItemByID("a@b#c", "gone"), nullptr);
  EXPECT_EQ(kept->Count(), 0);
  EXPECT_EQ(ServiceHeaders(FFake.Request(0)), kJsonHeaders);
}

// Writing an event: the body, both notification values, the service's answer read back;
// an error answer leaves the caller's record as it was.
TEST_F(GCalendarTest, AddAndUpdateEvents) {
  test::ScopedTimeZone zone("Europe/Brussels");
  const std::string events = "/calendar/v3/calendars/team%40x.test/events";
  const char* written =
      R"({"kind": "calendar#event", "id": "new#1", "etag": "\"2\"", "status": "confirmed",
          "summary": "Review", "sequence": 0, "created": "2015-06-01T09:30:05.000Z",
          "start": {"dateTime": "2015-07-01T08:00:00Z"}, "end": {"dateTime": "2015-07-01T09:00:00Z"}})";
  // A new event is posted with sendNotifications=false, the value an item has before
  // SendNotifications is set; the second reply, a 400, serves the refused add.
  FFake.On("POST", events + "?sendNotifications=false")
      .Reply(FakeReply::Json(200, written))
      .Reply(FakeReply::Json(400, R"({"error": {"code": 400, "message": "Bad Request"}})"));
  // The update goes to the event's own address, its ID new#1 sent as new%231, with
  // sendNotifications=true once the item asks for it.
  FFake.On("PUT", events + "/new%231?sendNotifications=true")
      .Reply(FakeReply::Json(200, R"js({"kind": "calendar#event", "id": "new#1", "sequence": 1,
                                        "summary": "Review (moved)"})js"))
      .Reply(FakeReply::Json(409, R"({"error": {"code": 409, "message": "Conflict"}})"));

  // A collection of the test's own, so Items can be shown to stay untouched by Add.
  TGCalendarItems own;
  TGCalendarItem* item = own.Add();
  item->CalendarID = "team@x.test";
  item->Summary = "Review";
  item->StartTime = EncodeDateTime(2015, 7, 1, 10, 0, 0, 0);
  item->EndTime = EncodeDateTime(2015, 7, 1, 11, 0, 0, 0);
  // The body is taken from the same writer before the call, so the request must carry exactly what
  // GetCalendarData produces for this item.
  const std::string body = TGCalendarProbe::GetCalendarData(item);

  ASSERT_TRUE(FCal->Add(item));
  EXPECT_EQ(FFake.Request(0).Body, body);
  EXPECT_EQ(ServiceHeaders(FFake.Request(0)), kJsonHeaders);
  // After the add the item holds what the service answered: ID, ETag and sequence, while
  // CalendarID stays the one the caller set.
  EXPECT_EQ(item->ID, "new#1");
  EXPECT_EQ(item->ETag, "\"2\"");
  EXPECT_EQ(item->Sequence, 0);
  EXPECT_EQ(item->CalendarID, "team@x.test");
  // Created keeps the clock reading of the Z stamp, 09:30:05, with no shift to the Brussels zone
  // set above.
  EXPECT_EQ(item->Created, EncodeDateTime(2015, 6, 1, 9, 30, 5, 0));
  EXPECT_EQ(FCal->Items()->Count(), 0) << "not put into Items";

  TGCalendarItem* refused = own.Add();
  refused->CalendarID = "team@x.test";
  refused->Summary = "Kept";
  refused->ETag = "kept";
  // The 400 answer makes Add return false without touching the record: its summary, ETag and empty
  // ID stay.
  EXPECT_FALSE(FCal->Add(refused));
  EXPECT_EQ(refused->Summary, "Kept");
  EXPECT_EQ(refused->ETag, "kept");
  EXPECT_EQ(refused->ID, "");

  item->SendNotifications = true;
  // The update body carries the sequence one above the 0 read back, written as a quoted string.
  const std::string updateBody = TGCalendarProbe::GetCalendarData(item);
  EXPECT_NE(updateBody.find(R"("sequence": "1")"), std::string::npos);
  ASSERT_TRUE(FCal->Update(item));
  // Request 2 is the PUT, after the accepted POST at 0 and the refused one at 1.
  EXPECT_EQ(FFake.Request(2).Method, "PUT");
  EXPECT_EQ(FFake.Request(2).Body, updateBody);
  EXPECT_EQ(item->Summary, "Review (moved)");
  EXPECT_EQ(item->Sequence, 1);

  // The 409 conflict returns false and the item keeps what the previous update read back.
  EXPECT_FALSE(FCal->Update(item));
  EXPECT_EQ(item->Summary, "Review (moved)");
  EXPECT_EQ(item->ID, "new#1");
}

TEST_F(GCalendarTest, CalendarWritesAndDeletes) {
  // Identifiers are appended straight to the preset's calendars route, so that route has to end
  // with a slash.
  const std::string calendars = GCalendarPreset::Calendars;
  FFake.On("POST", calendars)
      .Reply(FakeReply::Json(200, R"({"kind": "calendar#calendar", "id": "new@group.x.test",
                                      "summary": "Work", "timeZone": "Europe/Brussels"})"))
      .Reply(FakeReply::Json(403, R"({"error": {"code": 403, "message": "Forbidden"}})"));
  FFake.On("PUT", calendars + "new%40group.x.test")
      .Reply(FakeReply::Json(200, R"({"id": "new@group.x.test", "summary": "Work 2"})"));
  FFake.On("DELETE", calendars + "new%40group.x.test").Reply(FakeReply::Text(204, ""));
  // The event ID e/1 is sent with its slash encoded, as e%2F1; this route answers 204 once and
  // then 410.
  FFake.On("DELETE", calendars + "c/events/e%2F1")
      .Reply(FakeReply::Text(204, ""))
      .Reply(FakeReply::Json(410, R"({"error": {"code": 410, "message": "Gone"}})"));

  TGCalendar* calendar = FCal->Calendars()->Add();
  calendar->Summary = "Work";
  calendar->TimeZone = "Europe/Brussels";
  // The ID comes from the answer, and the body sent is the one GetCalendarData gives for the
  // calendar.
  ASSERT_TRUE(FCal->AddCalendar(calendar));
  EXPECT_EQ(calendar->ID, "new@group.x.test");
  EXPECT_EQ(FFake.Request(0).Body, TGCalendarProbe::GetCalendarData(calendar));
  EXPECT_EQ(ServiceHeaders(FFake.Request(0)), kJsonHeaders);

  TGCalendar other;
  other.Summary = "Kept";
  // The 403 makes AddCalendar return false and leaves the caller's record alone.
  EXPECT_FALSE(FCal->AddCalendar(&other));
  EXPECT_EQ(other.Summary, "Kept");

  calendar->Summary = "Work 2";
  ASSERT_TRUE(FCal->UpdateCalendar(calendar));
  EXPECT_EQ(FFake.Request(2).Method, "PUT");
  EXPECT_EQ(calendar->Summary, "Work 2");

  // Deleting on the service does not take the record out of Calendars.
  EXPECT_TRUE(FCal->DeleteCalendar(calendar));
  EXPECT_EQ(FCal->Calendars()->Count(), 1) << "the record stays";

  TGCalendarItem* event = FCal->Items()->Add();
  event->CalendarID = "c";
  event->ID = "e/1";
  EXPECT_TRUE(FCal->Delete(event));
  // The 410 of the second delete makes it return false; the record stays in Items either way.
  EXPECT_FALSE(FCal->Delete(event));
  EXPECT_EQ(FCal->Items()->Count(), 1);
  // Requests 3 to 5 are the three deletes; they carry the bearer but no content type, and an empty
  // body.
  for (std::size_t i : {3u, 4u, 5u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FFake.Request(i).Method, "DELETE");
    EXPECT_EQ(ServiceHeaders(FFake.Request(i)),
              (std::vector<std::string>{"Authorization: Bearer T0K3N"}));
    EXPECT_EQ(FFake.Request(i).Body, "");
  }
}

// The first call reads expires_in, 3599; the 400 answer to the second gives 0 instead of raising.
TEST_F(GCalendarTest, AccessTokenLifeTimeAsksWithTheTokenInTheBody) {
  FFake.On("POST", GCalendarPreset::TokenInfo)
      .Reply(FakeReply::Json(200, R"({"audience": "x", "expires_in": 3599})"))
      .Reply(FakeReply::Json(400, R"({"error": "invalid_token"})"));
  EXPECT_EQ(FCal->AccessTokenLifeTime(), 3599);
  EXPECT_EQ(FCal->AccessTokenLifeTime(), 0);
  EXPECT_EQ(FFake.Request(0).Target, GCalendarPreset::TokenInfo);
  // The token travels as a form field in the POST body, not in the address.
  EXPECT_EQ(FFake.Request(0).Body, "access_token=T0K3N");
}

// Texts that JSON must escape, in every text member of both bodies: the fake receives strict
// JSON (Python's parser reads it) that gives back each text unchanged.
TEST_F(GCalendarTest, BodiesCarryAnyTextUnchanged) {
  // Every POST under the calendars route, event or calendar, gets a small answer, so each write
  // goes through and leaves its body in the fake's record.
  FFake.OnPrefix("POST", GCalendarPreset::Calendars).Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"id": "x"})");
  });
  // Eight texts JSON must escape: quotes, backslashes, control characters, line breaks, tabs,
  // multi-byte characters and markup characters.
  const std::string hostile[] = {
      "double \" quote",          "back\\slash",   std::string("one \x01 and \x1c\x1d\x1e\x1f"),
      "line\r\nbreak\rand\nmore", "tab\there",     "caf\xC3\xA9",
      "smile \xF0\x9F\x98\x80",   "</script>&<>'%"};
  for (const std::string& text : hostile) {
    TGCalendarItems items;
    TGCalendarItem* item = items.Add();
    item->CalendarID = "c";
    item->ID = text;
    item->Summary = text;
    item->Description = text;
    item->Location = text;
    item->TimeZone = text;
    TGAttendee* guest = item->Attendees()->Add();
    guest->Email = text;
    guest->Summary = text;
    // Each text yields two bodies in turn, the event's and then the calendar's, so bodies 2k and
    // 2k+1 carry text k.
    FCal->Add(item);
    TGCalendar calendar;
    calendar.Summary = text;
    calendar.Description = text;
    calendar.Location = text;
    calendar.TimeZone = text;
    FCal->AddCalendar(&calendar);
  }

  test::TempFolder folder;
  {
    // Bodies are written hex-encoded, one per line, so line breaks or control characters inside
    // them cannot split or merge lines for the script.
    std::ofstream out(folder.Path("bodies"));
    for (const test::RecordedRequest& r : FFake.Requests()) out << HexEncode(r.Body) << '\n';
  }
  int status = -1;
  const std::string read =
      test::RunPythonScript("gcalendar/json_strings.py", folder.Path("bodies"), status);
  ASSERT_EQ(status, 0) << read;
  std::istringstream lines(read);
  const std::vector<std::string> eventPaths = {"summary",
                                               "description",
                                               "id",
                                               "start.timeZone",
                                               "end.timeZone",
                                               "location",
                                               "attendees.0.email",
                                               "attendees.0.displayName"};
  const std::vector<std::string> calendarPaths = {"summary", "description", "location", "timeZone"};
  for (std::size_t body = 0; body < FFake.RequestCount(); ++body) {
    const std::string& text = hostile[body / 2];
    SCOPED_TRACE("body " + std::to_string(body) + ": " + text);
    std::map<std::string, std::string> strings;
    // Reads one block, stopping at the empty line that ends it or at the end of the output.
    for (std::string line; std::getline(lines, line) && !line.empty();) {
      // A line that starts with invalid is the script reporting a body its JSON parser refused.
      ASSERT_NE(line.rfind("invalid", 0), 0u) << line;
      const auto tab = line.find('\t');
      strings[line.substr(0, tab)] = line.substr(tab + 1);
    }
    // Even bodies are events and odd ones calendars. The event's one TimeZone must appear as both
    // start.timeZone and end.timeZone, and the guest's Summary as displayName; a path missing from
    // the block maps to an empty string and fails.
    for (const std::string& path : body % 2 == 0 ? eventPaths : calendarPaths)
      EXPECT_EQ(strings[path], HexEncode(text, true)) << path;
  }
}

// Traits for the paging conformance suite: the verb and route of the calendar list, a one-item
// page pointing to a next cursor, what the component holds, and one listing run as error text.
struct GCalendarPaging : test::OneRoutePaging<GCalendarPaging> {
  using Component = test::WithTokens<TWexGCalendar>;
  static test::FakeService::Options Fake() { return GCalendarPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("T"); }
  static constexpr const char* Method = "GET";
  static std::string Route() { return GCalendarPreset::CalendarList; }
  static constexpr const char* ItemsMember = "items";
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return KindPage("calendar#calendarList", Id, Next);
  }
  // The page is built by pasting the strings into the JSON, so Kind, Id and Next must hold no
  // quote or backslash.
  static FakeReply KindPage(const std::string& Kind, const std::string& Id,
                            const std::string& Next) {
    return FakeReply::Json(200, R"({"kind": ")" + Kind + R"(", "items": [{"id": ")" + Id +
                                    R"("}], "nextPageToken": ")" + Next + "\"}");
  }
  // IDs of the calendars held, in order, each followed by a semicolon.
  static std::string Held(Component& C) {
    std::string ids;
    for (int i = 0; i < C.Calendars()->Count(); ++i) ids += C.Calendars()->Items(i)->ID + ";";
    return ids;
  }
  static std::string Next() { return "p2"; }
  static std::string List(Component& C) {
    return test::ListingError([&] { C.GetCalendars(); });
  }
};

// A calendar's events page by cursor as the calendar list does.
struct GCalendarEventsPaging : test::OneRoutePaging<GCalendarEventsPaging> {
  using Component = GCalendarPaging::Component;
  static test::FakeService::Options Fake() { return GCalendarPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("T"); }
  static constexpr const char* Method = "GET";
  // The events route of calendar c, built on the preset's calendars route.
  static std::string Route() { return std::string(GCalendarPreset::Calendars) + "c/events"; }
  static constexpr const char* ItemsMember = "items";
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    // Events pages differ from calendar-list pages only in their kind, which is what OtherPage
    // turns against this listing.
    return GCalendarPaging::KindPage("calendar#events", Id, Next);
  }
  // A page of the calendar list is not a page of events.
  static FakeReply OtherPage() { return GCalendarPaging::Page("x", ""); }
  static std::string Held(Component& C) {
    std::string ids;
    for (const TGCalendarItem* event : *C.Items()) ids += event->ID + ";";
    return ids;
  }
  static std::string Next() { return "p2"; }
  static std::string List(Component& C) {
    // The events listing is run with a limit of 100, where the calendar list takes none.
    return test::ListingError([&] { C.GetCalendar("c", 100); });
  }
};

}  // namespace
}  // namespace nephora::gcalendar

namespace nephora::test {
// Each line runs the whole paging conformance suite against one traits struct: once for the
// calendar list and once for a calendar's events.
NEPHORA_CONFORMANCE(GCalendar, PagingConformance, gcalendar::GCalendarPaging);
NEPHORA_CONFORMANCE(GCalendarEvents, PagingConformance, gcalendar::GCalendarEventsPaging);
}  // namespace nephora::test
