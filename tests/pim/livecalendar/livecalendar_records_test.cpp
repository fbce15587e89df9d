/*
 * Checks how event and calendar records read the service's JSON, what a new event starts with, how
 * records are named, copied and found. No network is involved: each test builds records alone or
 * through a collection and feeds them JSON parsed from a stored file or inline text. The time zone
 * and, where needed, the clock are fixed per test, so local times follow from the offsets in the
 * JSON.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/convert/CloudDates.h"
#include "pim/OutlookJsonObject.h"
#include "pim/livecalendar/CloudLiveCalendarRecords.h"
#include "platform/markup/Json.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FixedClock.h"

namespace nephora::livecalendar {
namespace {

using test::LiveCalendarPreset;

TEST(LiveCalendarRecords, ReadsAWholeEventWithItsOffsets) {
  // Brussels, so the expected times below are local summer time at +02:00.
  test::ScopedTimeZone zone("Europe/Brussels");
  const auto jo = test::JsonObjectOf(ReadFileBytes(LiveCalendarPreset::Data("event.json")));
  TLiveCalendarItems items;
  TLiveCalendarItem& e = *items.Add();
  e.FromJSON(jo.get());
  EXPECT_EQ(e.ID, "event.7f3a2c9d41be8e05.0c1e5b7a0f9d4c2e8a6b3d1f2e4c6a80");
  EXPECT_EQ(e.CalendarID, "calendar.7f3a2c9d41be8e05.5a9b1c3d7e2f4a6b");
  EXPECT_EQ(e.Summary, "Family dinner \u2013 Zo\u00eb's");
  EXPECT_EQ(e.Description, "Bring \"dessert\"\nand candles");
  EXPECT_EQ(e.Location, "Wijnhuis, Kerkstraat 12, Gent");
  // 01:00 at -07:00 is 08:00 UTC, 10:00 in Brussels (summer time).
  EXPECT_EQ(e.StartTime, EncodeDateTime(2011, 4, 20, 10, 0, 0, 0));
  EXPECT_EQ(e.EndTime, EncodeDateTime(2011, 4, 20, 12, 30, 0, 0));
  EXPECT_EQ(e.Created, EncodeDateTime(2011, 4, 19, 20, 31, 27, 0));
  EXPECT_EQ(e.Updated, EncodeDateTime(2011, 4, 19, 22, 2, 5, 0));
  EXPECT_FALSE(e.IsAllDay);
  EXPECT_TRUE(e.IsRecurrent());
  EXPECT_EQ(e.Recurrence(), "Every Wednesday");
  EXPECT_EQ(e.Availability, avOutOfOffice);
  EXPECT_EQ(e.Visibility, viPublic);
}

// What each member does to an event that held other values: texts always overwritten (a
// null as empty), times only when given, an unknown or missing availability kept, and
// anything but "public" private.
TEST(LiveCalendarRecords, ReaderTable) {
  struct Case {
    const char* name;
    const char* json;
    TAvailability availability;
    TVisibility visibility;
    const char* start;  // StartTime as written out (UTC zone)
    const char* location;
    bool allDay;
  } const cases[] = {
      {"empty object", "{}", avBusy, viPrivate, "2001-02-03T04:05:06", "", false},
      {"public, free", R"({"availability": "free", "visibility": "public"})", avFree, viPublic,
       "2001-02-03T04:05:06", "", false},
      {"exact texts only", R"({"availability": "Tentative", "visibility": "Public"})", avBusy,
       viPrivate, "2001-02-03T04:05:06", "", false},
      {"an availability added later", R"({"availability": "working_elsewhere"})", avBusy, viPrivate,
       "2001-02-03T04:05:06", "", false},
      {"nulls", R"({"location": null, "availability": null, "visibility": null,
                   "start_time": null, "is_all_day_event": null})",
       avBusy, viPrivate, "2001-02-03T04:05:06", "", false},
      {"empty start", R"({"start_time": "", "is_all_day_event": true, "location": "here"})", avBusy,
       viPrivate, "2001-02-03T04:05:06", "here", true},
      {"flag as text", R"({"is_all_day_event": "true", "availability": "tentative"})", avTentative,
       viPrivate, "2001-02-03T04:05:06", "", false},
      {"UTC offset forms", R"({"start_time": "2011-04-20T01:00:00+0530"})", avBusy, viPrivate,
       "2011-04-19T19:30:00", "", false},
      {"Z", R"({"start_time": "2011-04-20T01:00:00Z"})", avBusy, viPrivate, "2011-04-20T01:00:00",
       "", false},
      {"a time that does not read is kept", R"({"start_time": "2011-04-20T01:00:00+5:30"})", avBusy,
       viPrivate, "2001-02-03T04:05:06", "", false},
      {"a month out of range is kept", R"({"start_time": "2011-13-20T01:00:00Z"})", avBusy,
       viPrivate, "2001-02-03T04:05:06", "", false},
  };
  // UTC, so each expected start is the instant itself written without an offset.
  test::ScopedTimeZone zone("UTC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLiveCalendarItem e;
    // Every member starts from a value the reader must visibly keep or overwrite.
    e.ID = e.CalendarID = e.Summary = e.Description = e.Location = "old";
    e.StartTime = EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
    // Set to 7 and checked at the end: no case's JSON has a creation time and none changes it.
    e.Created = 7;
    e.IsAllDay = true;
    e.Availability = avBusy;
    e.Visibility = viPublic;
    e.FromJSON(test::JsonObjectOf(c.json).get());
    // Availability matches only exact lowercase names: "Tentative", an unknown name, null or no
    // member keep busy; visibility is public only for the exact text "public".
    EXPECT_EQ(e.Availability, c.availability);
    EXPECT_EQ(e.Visibility, c.visibility);
    // For +0530, 01:00 minus 5:30 is 19:30 on the previous day; an offset of +5:30 or a 13th month
    // leaves the old start.
    EXPECT_EQ(DateTimeToIsoDelimitedNoMS(e.StartTime), c.start);
    EXPECT_EQ(e.Location, c.location);
    // IsAllDay ends true only for a JSON true; no member, null and the text "true" all clear it.
    EXPECT_EQ(e.IsAllDay, c.allDay);
    // The five texts all end empty in every case, even where the JSON lacks them.
    EXPECT_EQ(e.ID + e.CalendarID + e.Summary + e.Description + e.Recurrence(), "");
    EXPECT_EQ(e.Created, 7);
    EXPECT_FALSE(e.IsRecurrent());
  }
}

TEST(LiveCalendarRecords, ANewEventIsFreePublicAndStartsTodayAtMidnight) {
  // 22:30 UTC plus 5:30 is 04:00 on 2 March in Kolkata, so the new event starts and ends at that
  // day's local midnight.
  test::FixedClock clock(EncodeDateTime(2016, 3, 1, 22, 30, 0, 0));
  test::ScopedTimeZone zone("Asia/Kolkata");  // already 2 March there
  TLiveCalendarItems items;
  const TLiveCalendarItem& e = *items.Add();
  EXPECT_EQ(e.StartTime, EncodeDate(2016, 3, 2));
  EXPECT_EQ(e.EndTime, EncodeDate(2016, 3, 2));
  EXPECT_EQ(e.Availability, avFree);
  EXPECT_EQ(e.Visibility, viPublic);
  EXPECT_EQ(e.Created, 0);
  EXPECT_FALSE(e.IsAllDay || e.IsRecurrent());
}

// New records are named after the position they were added at; the display name of an
// unnamed one follows its current position.
TEST(LiveCalendarRecords, NamesAndDisplayNames) {
  TLiveCalendarItems events;
  TLiveCalendars calendars;
  // Two of each, named Item 0 and Item 1 after the position they were added at.
  for (int i = 0; i < 2; ++i) {
    events.Add();
    calendars.Add();
  }
  EXPECT_EQ(events.Items(0)->Summary, "Item 0");
  EXPECT_EQ(events.Items(1)->GetDisplayName(), "Item 1");
  EXPECT_EQ(calendars.Items(1)->Summary, "Item 1");
  TLiveCalendarItem* inserted = events.Insert(0);
  TLiveCalendar* calendar = calendars.Insert(0);
  EXPECT_EQ(inserted->Summary, "Item 2");  // added as the third, then moved
  EXPECT_EQ(calendar->Summary, "Item 2");
  inserted->Summary.clear();
  calendar->Summary.clear();
  // With the summary cleared, the display name follows the current position 0, with a different
  // prefix for events and calendars.
  EXPECT_EQ(inserted->GetDisplayName(), "Item 0");
  EXPECT_EQ(calendar->GetDisplayName(), "Calendar 0");
  EXPECT_EQ(inserted->GetOwner(), &events);
  EXPECT_EQ(calendar->GetOwner(), &calendars);
}

TEST(LiveCalendarRecords, CalendarPermissionsTable) {
  struct Case {
    const char* json;
    bool readOnly;
  } const cases[] = {
      {R"({"permissions": "owner"})", false},      {R"({"permissions": "co_owner"})", false},
      {R"({"permissions": "read_write"})", false}, {R"({"permissions": "read"})", true},
      {R"({"permissions": "free_busy"})", true},   {R"({"permissions": "Owner"})", true},
      {R"({"permissions": null})", true},          {R"({})", true},
  };
  // Only the exact texts owner, co_owner and read_write make a calendar writable; other levels,
  // another case, null or no member make it read-only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TLiveCalendar calendar;
    // Starts from the opposite value, so each case shows the reader set ReadOnly itself.
    calendar.ReadOnly = !c.readOnly;
    calendar.FromJSON(test::JsonObjectOf(c.json).get());
    EXPECT_EQ(calendar.ReadOnly, c.readOnly);
  }
}

TEST(LiveCalendarRecords, AssignCopiesAllButTheStamps) {
  const auto jo = test::JsonObjectOf(ReadFileBytes(LiveCalendarPreset::Data("event.json")));
  TLiveCalendarItem source;
  source.FromJSON(jo.get());
  // Changed after reading, so the copy is shown to follow the source's current values.
  source.IsAllDay = true;
  source.Visibility = viPrivate;
  TLiveCalendarItem target;
  target.Created = 3;
  target.Assign(&source);
  EXPECT_EQ(target.ID, source.ID);
  EXPECT_EQ(target.CalendarID, source.CalendarID);
  EXPECT_EQ(target.Summary, source.Summary);
  EXPECT_EQ(target.Description, source.Description);
  EXPECT_EQ(target.StartTime, source.StartTime);
  EXPECT_EQ(target.EndTime, source.EndTime);
  EXPECT_EQ(target.Location, source.Location);
  EXPECT_TRUE(target.IsAllDay);
  EXPECT_EQ(target.Availability, avOutOfOffice);
  EXPECT_EQ(target.Visibility, viPrivate);
  EXPECT_TRUE(target.IsRecurrent());
  EXPECT_EQ(target.Recurrence(), "Every Wednesday");
  // The target keeps its own Created of 3, and Updated its zero default, though the source has
  // both.
  EXPECT_EQ(target.Created, 3);
  EXPECT_EQ(target.Updated, 0);

  TLiveCalendar calendar;
  calendar.ID = "C";
  calendar.Summary = "S";
  calendar.Description = "D";
  calendar.ReadOnly = false;
  target.Assign(&calendar);  // another class: ignored
  EXPECT_EQ(target.ID, source.ID);
  TLiveCalendar copy;
  copy.Assign(&calendar);
  EXPECT_EQ(copy.ID + copy.Summary + copy.Description, "CSD");
  EXPECT_FALSE(copy.ReadOnly);
  // Likewise a calendar ignores an event.
  copy.Assign(&source);
  EXPECT_EQ(copy.ID, "C");
}

TEST(LiveCalendarRecords, FindByTextAndNumber) {
  TLiveCalendarItems items;
  for (const char* id : {"AbC", "12", "abc", "12"}) items.Add()->ID = id;
  // Find by text is exact and case-sensitive, so "abc" gives the third record and "ABC" none.
  EXPECT_EQ(items.Find("abc"), items.Items(2));
  EXPECT_EQ(items.Find("ABC"), nullptr);
  // Find by number matches the text "12" and gives the first of the two duplicates.
  EXPECT_EQ(items.Find(12), items.Items(1));
  EXPECT_EQ(items.Find(-12), nullptr);
  EXPECT_EQ(items.Find(""), nullptr);
}

}  // namespace
}  // namespace nephora::livecalendar
