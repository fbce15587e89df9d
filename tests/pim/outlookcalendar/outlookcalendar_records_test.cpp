/*
 * Checks the calendar record types without a service. TOutlookCalendarItem reads a recorded full
 * event, and a table of partial objects read over old values separates the members always
 * overwritten from those kept when absent. The tests also cover Assign for events, calendars and
 * attendees, Find by text and by number, attendee names taken from positions, and the values of a
 * new event. Collections are used where owner links and position names matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/convert/CloudDates.h"
#include "pim/OutlookJsonObject.h"
#include "pim/outlookcalendar/CloudOutlookCalendarRecords.h"
#include "platform/markup/Json.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"

namespace nephora::outlookcalendar {
namespace {

using test::OutlookCalendarPreset;

// One line per attendee: display name, address, and the response as its enumeration's integer
// value.
std::vector<std::string> AttendeeLines(const TOutlookAttendees& Attendees) {
  std::vector<std::string> lines;
  for (const TOutlookAttendee* a : Attendees)
    lines.push_back(a->GetDisplayName() + "|" + a->Email + "|" +
                    std::to_string(static_cast<int>(a->Status)));
  return lines;
}

TEST(OutlookCalendarRecords, ReadsAWholeEventAsTheServiceWritesIt) {
  const auto jo = test::JsonObjectOf(ReadFileBytes(OutlookCalendarPreset::Data("event.json")));
  TOutlookCalendarItems items;
  TOutlookCalendarItem& e = *items.Add();
  e.FromJSON(jo.get());
  EXPECT_EQ(e.ID, "AAMkAGI2TG93AAA=");
  EXPECT_EQ(e.CalendarID, "040000008200E00074C5B7101A82E00800000000A8D1D7F2F1C2BB4D");
  EXPECT_EQ(e.ETag(), "W/\"nfZyf7VcrEKLNoU37KWlkQAAA0x0+w==\"");
  EXPECT_EQ(e.Summary, "Planning \"Q2\" \u2013 Zo\u00eb");
  EXPECT_EQ(e.Description, "<html><body>Agenda<BR>one<hr>two</body></html>");
  // BR and hr become CRLF, and every other tag is dropped.
  EXPECT_EQ(e.StrippedDescription(), "Agenda\r\none\r\ntwo");
  EXPECT_EQ(e.Location, "Room 7 / B\u00e2timent B");
  // Times as written: the fraction and the offset are not applied.
  EXPECT_EQ(e.StartTime, EncodeDateTime(2016, 3, 1, 9, 30, 0, 0));
  EXPECT_EQ(e.EndTime, EncodeDateTime(2016, 3, 1, 10, 15, 0, 0));
  EXPECT_EQ(e.StartTimeZone, "Pacific Standard Time");
  EXPECT_EQ(e.EndTimeZone, "Pacific Standard Time");
  // The two stamps are read to the second.
  EXPECT_EQ(e.Created, EncodeDateTime(2016, 2, 24, 8, 5, 41, 0));
  EXPECT_EQ(e.Updated, EncodeDateTime(2016, 2, 25, 11, 25, 52, 0));
  EXPECT_FALSE(e.IsAllDay);
  EXPECT_EQ(e.ShowAs, saBusy);
  EXPECT_EQ(e.Sensitivity, sePrivate);
  EXPECT_FALSE(e.IsRecurrent());
  EXPECT_EQ(e.MasterID(), "");
  EXPECT_TRUE(e.ReminderEnabled);
  EXPECT_EQ(e.ReminderMinutesBefore, 15);
  // Responses compared with letter case; an attendee without an address keeps its name.
  EXPECT_EQ(AttendeeLines(*e.Attendees()),
            (std::vector<std::string>{"Alex Darrow|alexd@contoso.example|1",
                                      "Zo\u00eb|zoe@contoso.example|2", "Attendee 2||0"}));
}

// Members read every time are overwritten; the objects ("Body", "Location", "Start", "End",
// "Attendees") and the two stamps only when present; the enumerations and the series by
// their rules.
TEST(OutlookCalendarRecords, ReaderTable) {
  // Rows show ShowAs read without regard to case ("oof" gives Out of Office) and unknown texts
  // giving Unknown and Normal. A SeriesMasterId counts only as a non-empty text. A Start object
  // without a DateTime keeps StartTime but still sets its zone, and an Attendees member that is no
  // array keeps the list.
  struct Case {
    const char* name;
    const char* json;
    bool recurrent;
    const char* master;
    TShowAs show;
    TSensitivity sensitivity;
    const char* description;  // after a start of "old" values
    const char* start;        // StartTime as written out
    const char* zone;
    int attendees;
  } const cases[] = {
      {"empty object", "{}", false, "", saUnknown, seNormal, "old", "2001-02-03T04:05:06", "Old",
       1},
      {"series occurrence", R"({"SeriesMasterId": "AAMkSeries=", "ShowAs": "WorkingElsewhere"})",
       true, "AAMkSeries=", saWorkingElsewhere, seNormal, "old", "2001-02-03T04:05:06", "Old", 1},
      {"single event: null", R"({"SeriesMasterId": null, "ShowAs": "WORKINGELSEWHERE"})", false, "",
       saWorkingElsewhere, seNormal, "old", "2001-02-03T04:05:06", "Old", 1},
      {"empty series text", R"({"SeriesMasterId": "", "ShowAs": "oof"})", false, "", saOutOfOffice,
       seNormal, "old", "2001-02-03T04:05:06", "Old", 1},
      {"series as a number", R"({"SeriesMasterId": 12, "ShowAs": "Tentative"})", false, "",
       saTentative, seNormal, "old", "2001-02-03T04:05:06", "Old", 1},
      {"case-free enumerations", R"({"ShowAs": "fREE", "Sensitivity": "CONFIDENTIAL"})", false, "",
       saFree, seConfidential, "old", "2001-02-03T04:05:06", "Old", 1},
      {"unknown texts", R"({"ShowAs": "Away", "Sensitivity": "secret"})", false, "", saUnknown,
       seNormal, "old", "2001-02-03T04:05:06", "Old", 1},
      {"objects present",
       R"({"Body": {"Content": "new"}, "Start": {"DateTime": "2016-03-01T09:30:00.0000000"},
           "Attendees": []})",
       false, "", saUnknown, seNormal, "new", "2016-03-01T09:30:00", "", 0},
      {"start without a time keeps it", R"({"Start": {"TimeZone": "UTC"}, "Attendees": {}})", false,
       "", saUnknown, seNormal, "old", "2001-02-03T04:05:06", "UTC", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOutlookCalendarItem e;
    // Old values in every member, so each assertion tells an overwritten member from a kept one.
    e.ID = e.CalendarID = e.Summary = "old";
    e.Description = e.Location = "old";
    e.StartTime = EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
    e.StartTimeZone = "Old";
    e.IsAllDay = e.ReminderEnabled = true;
    e.ReminderMinutesBefore = 5;
    e.Created = 7;
    e.Attendees()->Add()->Email = "kept@example";
    e.FromJSON(test::JsonObjectOf(c.json).get());
    EXPECT_EQ(e.IsRecurrent(), c.recurrent);
    EXPECT_EQ(e.MasterID(), c.master);
    EXPECT_EQ(e.ShowAs, c.show);
    EXPECT_EQ(e.Sensitivity, c.sensitivity);
    EXPECT_EQ(e.Description, c.description);
    EXPECT_EQ(DateTimeToIsoDelimitedNoMS(e.StartTime), c.start);
    EXPECT_EQ(e.StartTimeZone, c.zone);
    EXPECT_EQ(e.Attendees()->Count(), c.attendees);
    // No row has a Location object, so "old" survives every row.
    EXPECT_EQ(e.Location, "old");
    EXPECT_EQ(e.Created, 7);
    // The ID, CalendarID, Summary and entity tag are read every time, and an absent member leaves
    // them empty.
    EXPECT_EQ(e.ID + e.CalendarID + e.Summary + e.ETag(), "");
    EXPECT_FALSE(e.IsAllDay || e.ReminderEnabled);
    // The reminder minutes, like the two flags, are reset when absent rather than kept.
    EXPECT_EQ(e.ReminderMinutesBefore, 0);
  }
}

TEST(OutlookCalendarRecords, CalendarReaderAndAssign) {
  TOutlookCalendars calendars;
  TOutlookCalendar& c = *calendars.Add();
  c.ID = "old";
  c.FromJSON(test::JsonObjectOf(R"({"Name": "Work \u00e9"})").get());
  // The ID is read on every call, so the absent "Id" clears "old".
  EXPECT_EQ(c.ID, "");
  EXPECT_EQ(c.Summary, "Work \u00e9");
  TOutlookCalendar& copy = *calendars.Add();
  copy.Assign(&c);
  EXPECT_EQ(copy.Summary, "Work \u00e9");
  TOutlookAttendee other;
  copy.Assign(&other);  // another class: ignored
  EXPECT_EQ(copy.Summary, "Work \u00e9");
}

TEST(OutlookCalendarRecords, AssignCopiesTheEventButNotWhatTheServiceKeeps) {
  const auto jo = test::JsonObjectOf(ReadFileBytes(OutlookCalendarPreset::Data("event.json")));
  TOutlookCalendarItem source;
  source.FromJSON(jo.get());
  // A second read over the first keeps the objects and times from event.json but resets
  // Sensitivity and the reminder, which are read every time.
  source.FromJSON(test::JsonObjectOf(R"({"SeriesMasterId": "S1", "Id": "X", "ShowAs": "oof",
                                  "@odata.etag": "E2", "CreatedDateTime": "2017-01-01T00:00:00"})")
                      .get());
  TOutlookCalendarItem target;
  target.Attendees()->Add()->Email = "mine@example";
  target.Created = 3;
  target.Assign(&source);
  EXPECT_EQ(target.ID, "X");
  EXPECT_EQ(target.Description, source.Description);
  EXPECT_EQ(target.StartTime, source.StartTime);
  EXPECT_EQ(target.StartTimeZone, "Pacific Standard Time");
  EXPECT_EQ(target.EndTime, source.EndTime);
  EXPECT_EQ(target.Location, source.Location);
  EXPECT_EQ(target.ShowAs, saOutOfOffice);
  EXPECT_EQ(target.Sensitivity, seNormal);
  // The copy still counts as recurrent although MasterID stays empty.
  EXPECT_TRUE(target.IsRecurrent());
  EXPECT_FALSE(target.ReminderEnabled);
  // Not copied: the stamps, the series, the entity tag and the attendees.
  EXPECT_EQ(target.Created, 3);
  EXPECT_EQ(target.Updated, 0);
  EXPECT_EQ(target.MasterID(), "");
  EXPECT_EQ(target.ETag(), "");
  ASSERT_EQ(target.Attendees()->Count(), 1);
  EXPECT_EQ(target.Attendees()->Items(0)->Email, "mine@example");

  TOutlookCalendar calendar;
  target.Assign(&calendar);  // another class: ignored
  EXPECT_EQ(target.ID, "X");

  // An attendee copies its name and address, not its response.
  TOutlookAttendees list;
  TOutlookAttendee& a = *list.Add();
  a.Summary = "Ann";
  a.Email = "ann@example";
  a.Status = asDeclined;
  TOutlookAttendee& b = *list.Add();
  // b was just created, so its Status is its default; Assign leaves that alone.
  b.Assign(&a);
  EXPECT_EQ(b.Summary + "|" + b.Email, "Ann|ann@example");
  EXPECT_EQ(b.Status, asNone);
}

TEST(OutlookCalendarRecords, FindByTextAndNumber) {
  TOutlookCalendarItems items;
  // Two entries have ID "12", and "AbC" and "abc" differ only in case.
  for (const char* id : {"AbC", "12", "abc", "12"}) items.Add()->ID = id;
  // The match is case-sensitive: "abc" finds index 2, not "AbC" at index 0.
  EXPECT_EQ(items.Find("abc"), items.Items(2));
  EXPECT_EQ(items.Find("ABC"), nullptr);
  // Of the duplicate "12" IDs, the first one, at index 1, is found.
  EXPECT_EQ(items.Find(12), items.Items(1));
  EXPECT_EQ(items.Find(-12), nullptr);
  EXPECT_EQ(items.Find(""), nullptr);
}

TEST(OutlookCalendarRecords, AttendeeNamesFollowThePositionTheyWereAddedAt) {
  TOutlookCalendarItem event;
  TOutlookAttendees& list = *event.Attendees();
  EXPECT_EQ(list.GetOwner(), &event);
  for (int i = 0; i < 3; ++i) list.Add();
  EXPECT_EQ(list.Items(2)->Summary, "Attendee 2");
  TOutlookAttendee* inserted = list.Insert(0);
  // The name came from the count at creation, three, so it stays "Attendee 3" after the move to
  // the front.
  EXPECT_EQ(inserted->Summary, "Attendee 3");  // added as the fourth, then moved
  EXPECT_EQ(inserted->GetOwner(), &list);
  // Without a name the display name follows the current position.
  inserted->Summary.clear();
  EXPECT_EQ(inserted->GetDisplayName(), "Attendee 0");
  // The old first attendee is now at index 1 but still holds its creation name "Attendee 0", so
  // two attendees show the same text for different reasons.
  EXPECT_EQ(list.Items(1)->GetDisplayName(), "Attendee 0");
}

TEST(OutlookCalendarRecords, NewEventsStartTodayAtMidnight) {
  const TOutlookCalendarItem e;
  EXPECT_EQ(e.StartTime, Date());
  EXPECT_EQ(e.EndTime, Date());
  // A new event is Free, while reading an object without "ShowAs" gives Unknown.
  EXPECT_EQ(e.ShowAs, saFree);
  EXPECT_EQ(e.Attendees()->Count(), 0);
}

}  // namespace
}  // namespace nephora::outlookcalendar
