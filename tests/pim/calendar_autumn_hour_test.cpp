// The three calendar services keep an event's instant through a read and an Update, also in
// the hour a zone repeats when its clocks go back (02:30 in Berlin on 2024-10-27 names two
// instants, 01:30 in New York on 2024-11-03 too); a time the application sets is written with
// the offset in force at that instant.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/convert/CloudDates.h"
#include "pim/gcalendar/CloudGCalendar.h"
#include "pim/livecalendar/CloudLiveCalendar.h"
#include "pim/outlookcalendar/CloudOutlookCalendar.h"
#include "platform/markup/Json.h"
#include "platform/values/DateUtils.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/WithTokens.h"

namespace nephora {
namespace {

using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;

// "YYYY-MM-DDTHH:NN:SSZ" of a UTC date-time.
std::string ZText(TDateTime Utc) {
  return DateTimeToIsoDelimitedNoMS(Utc) + "Z";
}

// The member Name of the object Name1 of a JSON body ("start" / "dateTime"); the member Name1
// itself when Name is empty.
std::string BodyText(const std::string& Body, const std::string& Name1, const std::string& Name) {
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Body);
  const auto* object = dynamic_cast<const TJSONObject*>(value.get());
  EXPECT_NE(object, nullptr) << Body;
  if (Name.empty()) return GetJSONText(object, Name1);
  return GetJSONText(GetJSONObjectMember(object, Name1), Name);
}

// The instants a service's Update wrote for the start and the end, in UTC.
struct Written {
  TDateTime Start = 0;
  TDateTime End = 0;
};

// Reads the event the fake serves (from Start to an hour later, both UTC), sets its start to
// NewLocalStart unless that is 0, updates it and answers what went out.
using RoundTrip = Written (*)(FakeService&, TDateTime Start, TDateTime NewLocalStart);

Written GCalendarRoundTrip(FakeService& Fake, TDateTime Start, TDateTime NewLocalStart) {
  auto cal = MakeComponent<test::WithTokens<gcalendar::TWexGCalendar>>();
  cal->SetTokens("t");
  const std::string event = R"({"kind": "calendar#event", "id": "e1", "start": {"dateTime": ")" +
                            ZText(Start) + R"("}, "end": {"dateTime": ")" +
                            ZText(IncHour(Start)) + R"("}})";
  Fake.On("GET", "/calendar/v3/calendars/primary/events/e1").Reply(FakeReply::Json(200, event));
  Fake.On("PUT", "/calendar/v3/calendars/primary/events/e1").Reply(FakeReply::Json(200, event));
  gcalendar::TGCalendarItem* item = cal->GetItemByID("primary", "e1");
  if (item == nullptr) {
    ADD_FAILURE() << "no event read";
    return {};
  }
  if (NewLocalStart != 0) item->StartTime = NewLocalStart;
  EXPECT_TRUE(cal->Update(item));
  const std::string body = Fake.Requests().back().Body;
  return {IsoToDateTime(BodyText(body, "start", "dateTime"), true),
          IsoToDateTime(BodyText(body, "end", "dateTime"), true)};
}

Written LiveCalendarRoundTrip(FakeService& Fake, TDateTime Start, TDateTime NewLocalStart) {
  auto cal = MakeComponent<test::WithTokens<livecalendar::TWexLiveCalendar>>();
  cal->SetTokens("t");
  const std::string event = R"({"id": "event.1", "calendar_id": "c", "start_time": ")" +
                            ZText(Start) + R"(", "end_time": ")" + ZText(IncHour(Start)) + R"("})";
  Fake.On("GET", "/v5.0/event.1").Reply(FakeReply::Json(200, event));
  Fake.On("PUT", "/v5.0/event.1").Reply(FakeReply::Json(200, event));
  livecalendar::TLiveCalendarItem* item = cal->GetItemByID("event.1");
  if (item == nullptr) {
    ADD_FAILURE() << "no event read";
    return {};
  }
  if (NewLocalStart != 0) item->StartTime = NewLocalStart;
  cal->Update(item);
  const std::string body = Fake.Requests().back().Body;
  return {IsoToDateTime(BodyText(body, "start_time", ""), true),
          IsoToDateTime(BodyText(body, "end_time", ""), true)};
}

// The service answers clock times with the zone's name; a time the application sets on an
// event without a zone is a local time.
Written OutlookCalendarRoundTrip(FakeService& Fake, TDateTime Start, TDateTime NewLocalStart) {
  auto cal = MakeComponent<test::WithTokens<outlookcalendar::TWexOutlookCalendar>>();
  cal->SetTokens("t");
  const auto when = [](TDateTime Utc) {
    return R"({"DateTime": ")" + DateTimeToIsoDelimitedNoMS(Utc) + R"(.0000000", "TimeZone": "UTC"})";
  };
  const std::string event =
      R"({"Id": "x", "Start": )" + when(Start) + R"(, "End": )" + when(IncHour(Start)) + "}";
  Fake.On("GET", "/api/v2.0/me/events/x").Reply(FakeReply::Json(200, event));
  Fake.On("PATCH", "/api/v2.0/me/events/x").Reply(FakeReply::Json(200, event));
  outlookcalendar::TOutlookCalendarItem* item = cal->GetItemByID("x");
  if (item == nullptr) {
    ADD_FAILURE() << "no event read";
    return {};
  }
  if (NewLocalStart != 0) {
    item->StartTime = NewLocalStart;
    item->StartTimeZone.clear();
  }
  EXPECT_TRUE(cal->Update(item));
  const std::string body = Fake.Requests().back().Body;
  EXPECT_EQ(BodyText(body, "Start", "TimeZone"), "UTC");
  EXPECT_EQ(BodyText(body, "End", "TimeZone"), "UTC");
  return {IsoToDateTime(BodyText(body, "Start", "DateTime")),
          IsoToDateTime(BodyText(body, "End", "DateTime"))};
}

TEST(CalendarAutumnHour, AnUpdateKeepsTheInstantReadAndWritesASetTimeWithItsOffset) {
  const struct Service {
    const char* name;
    RoundTrip run;
  } services[] = {{"Google Calendar", GCalendarRoundTrip},
                  {"Live Calendar", LiveCalendarRoundTrip},
                  {"Outlook Calendar", OutlookCalendarRoundTrip}};
  struct Case {
    const char* zone;
    TDateTime start;  // UTC
  } const cases[] = {
      // 02:30 summer time, then 02:30 winter time: the same local time twice.
      {"Europe/Berlin", EncodeDateTime(2024, 10, 27, 0, 30, 0, 0)},
      {"Europe/Berlin", EncodeDateTime(2024, 10, 27, 1, 30, 0, 0)},
      // 01:30 EDT, then 01:30 EST.
      {"America/New_York", EncodeDateTime(2024, 11, 3, 5, 30, 0, 0)},
      {"America/New_York", EncodeDateTime(2024, 11, 3, 6, 30, 0, 0)},
      // No change of offset, and one of half an hour.
      {"Asia/Kolkata", EncodeDateTime(2024, 10, 27, 0, 30, 0, 0)},
  };
  for (const Case& c : cases) {
    const test::ScopedTimeZone zone(c.zone);
    for (const Service& s : services) {
      SCOPED_TRACE(std::string(c.zone) + " " + ZText(c.start) + " " + s.name);
      FakeService fake{FakeService::Options{
          {"www.googleapis.com", "apis.live.net", "outlook.office.com"}, true}};
      const Written untouched = s.run(fake, c.start, 0);
      EXPECT_EQ(ZText(untouched.Start), ZText(c.start));
      EXPECT_EQ(ZText(untouched.End), ZText(IncHour(c.start)));

      // A summer time the application sets goes out with the summer offset; the end it did
      // not touch keeps its instant.
      const TDateTime summer = EncodeDateTime(2024, 7, 1, 10, 0, 0, 0);
      const Written moved = s.run(fake, c.start, summer);
      EXPECT_EQ(ZText(moved.Start), ZText(LocalToUTC(summer)));
      EXPECT_EQ(ZText(moved.End), ZText(IncHour(c.start)));
    }
  }
}

}  // namespace
}  // namespace nephora
