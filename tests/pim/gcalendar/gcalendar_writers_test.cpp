// The writers of the Google Calendar bodies (golden texts, byte for byte) and the round trip
// of a timed event through the reader and the writer in several zones.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GCalendarTest.h"
#include "core/convert/CloudDates.h"
#include "platform/values/DateUtils.h"
#include "support/FixedClock.h"

namespace nephora::gcalendar {
namespace {

// Each case fills a new event whose default summary is cleared. The whole body is then compared
// line by line, joined with CRLF.
TEST(GCalendarWriters, EventBodiesLineByLine) {
  test::ScopedTimeZone zone("Europe/Brussels");
  const struct Case {
    const char* name;
    std::function<void(TGCalendarItem&)> fill;
    std::vector<std::string> lines;
  } cases[] = {
      {"all day, new, defaults",
       [](TGCalendarItem& i) {
         // Even with no identifier, an empty id is written. The sequence is written as text, and a
         // new event's visibility is written as public.
         i.Summary = "Team day";
         i.IsAllDay = true;
         i.StartTime = EncodeDate(2015, 6, 1);
         i.EndTime = EncodeDate(2015, 6, 2);
         i.Location = "Gent";
       },
       {"{", R"(    "summary": "Team day",)", R"(    "description": "",)", R"(    "id": "",)",
        R"(    "start": {"date": "2015-06-01"},)", R"(    "end": {"date": "2015-06-02"},)",
        R"(    "location": "Gent",)", R"(    "sequence": "0",)", R"(    "visibility": "public",)",
        R"(    "reminders": {"useDefault": true})", "}"}},
      {"timed without a zone; colour, one rule, attendees, overrides",
       [](TGCalendarItem& i) {
         i.ID = "e1";
         i.Summary = "Review";
         i.Description = "Q2";
         // With no zone set, the offset written is Brussels' summer offset at the event, +02:00.
         i.StartTime = EncodeDateTime(2015, 7, 1, 10, 0, 0, 0);
         i.EndTime = EncodeDateTime(2015, 7, 1, 11, 30, 0, 0);
         // A stored sequence of 3 is written as "4".
         i.Sequence = 3;
         i.Visibility = viDefault;
         i.Color = icBoldRed;
         i.Recurrence = "RRULE:FREQ=WEEKLY;BYDAY=MO,WE";
         TGAttendee* ann = i.Attendees()->Add();
         ann->Email = "a@x.test";
         ann->Summary = "Ann";
         // The second attendee's default name is sent as its displayName.
         i.Attendees()->Add()->Email = "b@x.test";  // keeps its default name
         i.UseDefaultReminders = false;
         TGReminder* mail = i.Reminders()->Add();
         mail->Method = rmEmail;
         mail->Minutes = 30;
         // This reminder is given no minutes and is written with 10.
         i.Reminders()->Add()->Method = rmSMS;
       },
       {"{", R"(    "summary": "Review",)", R"(    "description": "Q2",)", R"(    "id": "e1",)",
        R"(    "start": {"dateTime": "2015-07-01T10:00:00+02:00"},)",
        R"(    "end": {"dateTime": "2015-07-01T11:30:00+02:00"},)", R"(    "location": "",)",
        R"(    "sequence": "4",)", R"(    "visibility": "default",)", R"(    "colorId": "11",)",
        R"(    "recurrence": ["RRULE:FREQ=WEEKLY;BYDAY=MO,WE"],)",
        R"(    "attendees": [{"email": "a@x.test", "displayName": "Ann"}, {"email": "b@x.test", "displayName": "Attendee 1"}],)",
        R"(    "reminders": {"useDefault": false, "overrides": [{"method": "email", "minutes": "30"}, {"method": "sms", "minutes": "10"}]})",
        "}"}},
      {"timed with a zone; two rules; overrides left out under the defaults",
       [](TGCalendarItem& i) {
         i.Summary = "Standup";
         i.StartTime = EncodeDateTime(2015, 1, 15, 9, 0, 0, 0);
         i.EndTime = EncodeDateTime(2015, 1, 15, 9, 15, 0, 0);
         // With a zone set, timeZone is added to both the start and the end. The offset is the
         // winter +01:00.
         i.TimeZone = "Europe/Brussels";
         i.Visibility = viPrivate;
         // The trailing CRLF is dropped, and each line becomes one array element.
         i.Recurrence = "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:20150116T080000Z\r\n";
         // While UseDefaultReminders stays true, no overrides are written even though a reminder
         // exists.
         i.Reminders()->Add();
       },
       {"{", R"(    "summary": "Standup",)", R"(    "description": "",)", R"(    "id": "",)",
        R"(    "start": {"dateTime": "2015-01-15T09:00:00+01:00", "timeZone": "Europe/Brussels"},)",
        R"(    "end": {"dateTime": "2015-01-15T09:15:00+01:00", "timeZone": "Europe/Brussels"},)",
        R"(    "location": "",)", R"(    "sequence": "0",)", R"(    "visibility": "private",)",
        R"(    "recurrence": ["RRULE:FREQ=DAILY;COUNT=5", "EXDATE:20150116T080000Z"],)",
        R"(    "reminders": {"useDefault": true})", "}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGCalendarItems items;
    TGCalendarItem* item = items.Add();
    item->Summary.clear();
    c.fill(*item);
    EXPECT_EQ(TGCalendarProbe::GetCalendarData(item), CrLfLines(c.lines));
  }
}

// The calendar body leaves out the identifier and escapes the quotes in the description.
TEST(GCalendarWriters, CalendarBody) {
  TGCalendars calendars;
  TGCalendar* calendar = calendars.Add();
  calendar->Summary = "Work";
  calendar->Description = "Team \"A\"";
  calendar->TimeZone = "Europe/Brussels";
  calendar->ID = "not sent";
  EXPECT_EQ(TGCalendarProbe::GetCalendarData(calendar),
            CrLfLines({"{", R"(    "summary": "Work",)", R"(    "description": "Team \"A\"",)",
                       R"(    "location": "",)", R"(    "timeZone": "Europe/Brussels")", "}"}));
}

// A timed event read and written back names the same instant, also when a daylight-saving
// change lies between the event and now: the offset written is the zone's at the event.
TEST(GCalendarWriters, ATimedEventKeepsItsInstantInEveryZone) {
  // Each moment pairs an event time having its own offset with a "now" in another daylight-saving
  // season, or on the day of a change.
  const struct Moment {
    const char* dateTime;
    TDateTime now;  // UTC
  } moments[] = {
      {"2015-01-15T10:00:00+05:30", EncodeDateTime(2015, 6, 1, 9, 30, 0, 0)},
      {"2015-07-15T23:45:00-02:30", EncodeDateTime(2015, 1, 10, 12, 0, 0, 0)},
      {"2015-03-29T00:30:00Z", EncodeDateTime(2015, 3, 29, 12, 0, 0, 0)},
  };
  // The local zones include ones with half-hour offsets.
  for (const char* tz : {"UTC", "Europe/Brussels", "Asia/Kolkata", "America/St_Johns"}) {
    test::ScopedTimeZone zone(tz);
    for (const Moment& m : moments) {
      SCOPED_TRACE(std::string(tz) + " " + m.dateTime);
      // The clock is fixed so that the current offset can differ from the offset at the event.
      test::FixedClock clock(m.now);
      TGCalendarItems items;
      TGCalendarItem* item = items.Add();
      const std::string json = std::string(R"({"start": {"dateTime": ")") + m.dateTime +
                               R"("}, "end": {"dateTime": ")" + m.dateTime + R"("}})";
      TGCalendarProbe::ParseCalendarItem("c", GCalJson(json).get(), item);
      // The writer's body is parsed back so that the written start can be read.
      const auto body = GCalJson(TGCalendarProbe::GetCalendarData(item));
      const auto* start = dynamic_cast<const TJSONObject*>(body->GetValue("start"));
      ASSERT_NE(start, nullptr);
      const std::string written = start->GetValue("dateTime")->Value();
      // Both texts pass through the same conversion, so the written offset may differ from the
      // original as long as the instant matches.
      EXPECT_DOUBLE_EQ(IsoToDateTime(written, true), IsoToDateTime(m.dateTime, true)) << written;
    }
  }
}

}  // namespace
}  // namespace nephora::gcalendar
