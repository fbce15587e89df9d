// The readers of the Google Calendar resources: the event reader step by step, the
// calendar-list entry reader and the calendar reader, each over small JSON fixtures.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GCalendarTest.h"
#include "platform/values/DateUtils.h"
#include "support/FixedClock.h"

namespace nephora::gcalendar {
namespace {

// The fixture sets a fixed local zone for its whole life and gives every reader case a freshly
// filled event. The events are kept in FItems, so each case works on an item that no earlier case
// has touched.
class GCalendarReaders : public ::testing::Test {
 protected:
  // An event holding a value in every member a reader may keep or replace.
  TGCalendarItem* FilledItem() {
    // Each call adds a new event to FItems, which holds it. Items from earlier calls stay in the
    // list but are not used again.
    TGCalendarItem* item = FItems.Add();
    item->ID = "old";
    item->Summary = "Old";
    item->TimeZone = "Old/Zone";
    // Each preset differs from what an empty reply produces (icRed against icDefault, 7 against 0,
    // viPrivate against viDefault). This lets a check tell a member the reader emptied from one it
    // kept.
    item->Color = icRed;
    item->Sequence = 7;
    item->Visibility = viPrivate;
    item->Recurrence = "RRULE:OLD";
    item->RecurringID = "old-master";
    item->StartTime = EncodeDateTime(2000, 1, 2, 3, 4, 5, 0);
    item->EndTime = EncodeDateTime(2000, 1, 2, 4, 4, 5, 0);
    item->IsAllDay = true;
    // One attendee and one reminder are preset, so a case can see whether a list was kept (count
    // 1) or replaced (any other count).
    item->Attendees()->Add()->Email = "old@x.test";
    item->Reminders()->Add();
    // This starts as false so that a reply holding an empty reminders object visibly turns it to
    // true.
    item->UseDefaultReminders = false;
    return item;
  }

  // Timed values are read into local time, so the Brussels zone fixes the expected results. For
  // example, 04:30 UTC reads as 05:30 in winter.
  test::ScopedTimeZone FZone{"Europe/Brussels"};
  TGCalendarItems FItems;
};

using ItemCheck = std::function<void(const TGCalendarItem&)>;

// One fixture per step of the event reader; every case starts from FilledItem.
TEST_F(GCalendarReaders, EventReaderStepByStep) {
  // This is the same instant as FilledItem's StartTime, so the case without a start can prove that
  // the start is kept.
  const TDateTime oldStart = EncodeDateTime(2000, 1, 2, 3, 4, 5, 0);
  // Each case names itself for SCOPED_TRACE, gives the reply text and checks the event after
  // reading.
  const struct Case {
    const char* name;
    const char* json;
    ItemCheck check;
  } cases[] = {
      {"members always read: absent ones are emptied", R"({"id": "e1", "etag": "\"t1\""})",
       [&](const TGCalendarItem& i) {
         // The calendar identifier comes from the first argument of ParseCalendarItem, not from
         // the reply.
         EXPECT_EQ(i.CalendarID, "team@x.test");
         EXPECT_EQ(i.ID, "e1");
         // The entity tag is stored as the raw JSON string, with its quotes kept.
         EXPECT_EQ(i.ETag, "\"t1\"");
         // These members are written even when their keys are missing. Summary "Old" becomes empty
         // and Sequence 7 becomes 0.
         EXPECT_EQ(i.Summary, "");
         EXPECT_EQ(i.Description, "");
         EXPECT_EQ(i.Location, "");
         EXPECT_EQ(i.TimeZone, "");
         EXPECT_EQ(i.Color, icDefault);
         EXPECT_EQ(i.Sequence, 0);
         // A missing status reads as confirmed, the same as an unknown one.
         EXPECT_EQ(i.Status(), stConfirmed);
         EXPECT_EQ(i.Visibility, viDefault);
         EXPECT_EQ(i.Created, 0);
         EXPECT_EQ(i.Updated, 0);
       }},
      {"members kept when absent", "{}",
       [&](const TGCalendarItem& i) {
         // Recurrence, the master identifier, the times, the all-day flag and both lists are
         // touched only when their keys are present.
         EXPECT_EQ(i.Recurrence, "RRULE:OLD");
         EXPECT_EQ(i.RecurringID, "old-master");
         EXPECT_EQ(i.StartTime, oldStart);
         EXPECT_TRUE(i.IsAllDay);
         EXPECT_EQ(i.Attendees()->Count(), 1);
         EXPECT_EQ(i.Reminders()->Count(), 1);
         EXPECT_FALSE(i.UseDefaultReminders);
       }},
      {"texts",
       R"({"summary": "S", "description": "D", "location": "L", "timeZone": "Europe/Paris"})",
       [](const TGCalendarItem& i) {
         EXPECT_EQ(i.Summary, "S");
         EXPECT_EQ(i.Description, "D");
         EXPECT_EQ(i.Location, "L");
         EXPECT_EQ(i.TimeZone, "Europe/Paris");
       }},
      {"colour as text", R"({"colorId": "11"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Color, icBoldRed); }},
      {"colour as number", R"({"colorId": 5})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Color, icYellow); }},
      {"colour out of range", R"({"colorId": "12"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Color, icDefault); }},
      {"colour that is no number", R"({"colorId": "blue", "summary": "read on"})",
       [](const TGCalendarItem& i) {
         // A colorId that does not parse falls back to icDefault without stopping the read: the
         // summary after it is still read.
         EXPECT_EQ(i.Color, icDefault);
         EXPECT_EQ(i.Summary, "read on");
       }},
      {"stamps by position, no zone",
       R"({"created": "2015-03-04T10:20:30.000Z", "updated": "2015-03-05T01:02:03+05:00"})",
       [](const TGCalendarItem& i) {
         // The fraction and the trailing Z are dropped, and the date and time are taken as
         // written.
         EXPECT_EQ(i.Created, EncodeDateTime(2015, 3, 4, 10, 20, 30, 0));
         // The +05:00 offset is ignored, so 01:02:03 stays 01:02:03 and is not shifted to the
         // previous evening in UTC.
         EXPECT_EQ(i.Updated, EncodeDateTime(2015, 3, 5, 1, 2, 3, 0));
       }},
      {"cancelled", R"({"status": "cancelled"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Status(), stCancelled); }},
      {"tentative", R"({"status": "tentative"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Status(), stTentative); }},
      {"other status", R"({"status": "odd"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Status(), stConfirmed); }},
      {"sequence as text", R"({"sequence": "3"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Sequence, 3); }},
      {"sequence as number", R"({"sequence": 4})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Sequence, 4); }},
      {"sequence that is no number", R"({"sequence": "x", "location": "read on"})",
       [](const TGCalendarItem& i) {
         // A sequence that does not parse gives 0, and the read goes on to the location.
         EXPECT_EQ(i.Sequence, 0);
         EXPECT_EQ(i.Location, "read on");
       }},
      {"private", R"({"visibility": "private"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Visibility, viPrivate); }},
      {"public", R"({"visibility": "public"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Visibility, viPublic); }},
      {"other visibility", R"({"visibility": "confidential"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Visibility, viDefault); }},
      {"one rule", R"({"recurrence": ["RRULE:FREQ=WEEKLY;BYDAY=MO,WE"]})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.Recurrence, "RRULE:FREQ=WEEKLY;BYDAY=MO,WE"); }},
      {"two rules, one per line",
       R"({"recurrence": ["RRULE:FREQ=WEEKLY;BYDAY=MO,WE", "EXDATE;VALUE=DATE:20150608"]})",
       [](const TGCalendarItem& i) {
         // The array elements are joined with CRLF, with no CRLF after the last one.
         EXPECT_EQ(i.Recurrence, "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\nEXDATE;VALUE=DATE:20150608");
       }},
      {"instance of a recurring event", R"({"recurringEventId": "master"})",
       [](const TGCalendarItem& i) { EXPECT_EQ(i.RecurringID, "master"); }},
      {"timed, with an offset of its own",
       R"({"start": {"dateTime": "2015-01-15T10:00:00+05:30", "timeZone": "Asia/Kolkata"},
           "end": {"dateTime": "2015-01-15T11:15:00+05:30"}})",
       [](const TGCalendarItem& i) {
         // 04:30 UTC is 05:30 in Brussels in winter.
         EXPECT_DOUBLE_EQ(i.StartTime, EncodeDateTime(2015, 1, 15, 5, 30, 0, 0));
         // 11:15 at +05:30 is 05:45 UTC, which is 06:45 in Brussels in winter.
         EXPECT_DOUBLE_EQ(i.EndTime, EncodeDateTime(2015, 1, 15, 6, 45, 0, 0));
         // A dateTime start makes the event timed and clears the all-day flag that FilledItem set.
         EXPECT_FALSE(i.IsAllDay);
         // The start's timeZone replaces the event's own TimeZone.
         EXPECT_EQ(i.TimeZone, "Asia/Kolkata");
       }},
      {"all day",
       R"({"timeZone": "Europe/Paris", "start": {"date": "2015-06-01"}, "end": {"date": "2015-06-02"}})",
       [](const TGCalendarItem& i) {
         // A date-only value reads as midnight of that day, with no zone shift.
         EXPECT_EQ(i.StartTime, EncodeDate(2015, 6, 1));
         EXPECT_EQ(i.EndTime, EncodeDate(2015, 6, 2));
         EXPECT_TRUE(i.IsAllDay);
         // The event-level Europe/Paris is read first. The start, which has no timeZone, is read
         // later and clears it.
         EXPECT_EQ(i.TimeZone, "") << "the start's zone replaces the event's";
       }},
      {"end read last",
       R"({"start": {"date": "2015-06-01"}, "end": {"dateTime": "2015-06-01T12:00:00Z"}})",
       [](const TGCalendarItem& i) {
         // Because the end is read after the start, its dateTime makes the event timed even though
         // the start held only a date. 12:00Z is 14:00 in Brussels in summer.
         EXPECT_FALSE(i.IsAllDay);
         EXPECT_DOUBLE_EQ(i.EndTime, EncodeDateTime(2015, 6, 1, 14, 0, 0, 0));
       }},
      {"attendees",
       R"({"attendees": [{"email": "a@x.test", "displayName": "Ann", "responseStatus": "accepted"},
                         {"email": "b@x.test", "responseStatus": "declined"},
                         {"responseStatus": "tentative"}, {"responseStatus": "needsAction"},
                         {"responseStatus": "odd"}, "not an object"]})",
       [](const TGCalendarItem& i) {
         // Six entries give five attendees: the string entry is skipped. The list is replaced
         // rather than appended to, so the preset attendee is gone.
         ASSERT_EQ(i.Attendees()->Count(), 5);
         const TGAttendee* ann = i.Attendees()->Items(0);
         EXPECT_EQ(ann->Email, "a@x.test");
         EXPECT_EQ(ann->Summary, "Ann");
         EXPECT_EQ(ann->Status, rsAccepted);
         // An attendee without displayName gets an empty Summary here.
         EXPECT_EQ(i.Attendees()->Items(1)->Summary, "");
         EXPECT_EQ(i.Attendees()->Items(1)->Status, rsDeclined);
         EXPECT_EQ(i.Attendees()->Items(2)->Status, rsTentative);
         EXPECT_EQ(i.Attendees()->Items(3)->Status, rsNeedsAction);
         // An unknown responseStatus reads as needs-action.
         EXPECT_EQ(i.Attendees()->Items(4)->Status, rsNeedsAction);
       }},
      {"reminder overrides",
       R"({"reminders": {"useDefault": false, "overrides": [{"method": "email", "minutes": 30},
           {"method": "sms", "minutes": "15"}, {"method": "popup"},
           {"method": "pigeon", "minutes": "soon"}]}})",
       [](const TGCalendarItem& i) {
         EXPECT_FALSE(i.UseDefaultReminders);
         // The four overrides replace the single reminder that FilledItem held.
         ASSERT_EQ(i.Reminders()->Count(), 4);
         EXPECT_EQ(i.Reminders()->Items(0)->Method, rmEmail);
         EXPECT_EQ(i.Reminders()->Items(0)->Minutes, 30);
         // Minutes given as text are parsed, so "15" reads as 15.
         EXPECT_EQ(i.Reminders()->Items(1)->Method, rmSMS);
         EXPECT_EQ(i.Reminders()->Items(1)->Minutes, 15);
         EXPECT_EQ(i.Reminders()->Items(2)->Method, rmPopup);
         // An override without minutes reads as 10 minutes.
         EXPECT_EQ(i.Reminders()->Items(2)->Minutes, 10);
         // The unknown method "pigeon" reads as popup, and the non-numeric "soon" reads as 0
         // minutes.
         EXPECT_EQ(i.Reminders()->Items(3)->Method, rmPopup);
         EXPECT_EQ(i.Reminders()->Items(3)->Minutes, 0) << "minutes are read leniently";
       }},
      {"reminders without useDefault", R"({"reminders": {}})",
       [](const TGCalendarItem& i) {
         // With useDefault missing, the flag becomes true. With no overrides key, the preset
         // reminder stays.
         EXPECT_TRUE(i.UseDefaultReminders);
         EXPECT_EQ(i.Reminders()->Count(), 1);
       }},
      {"useDefault only as the JSON true", R"({"reminders": {"useDefault": "true"}})",
       [](const TGCalendarItem& i) { EXPECT_FALSE(i.UseDefaultReminders); }},
  };
  // Every case starts from a new FilledItem, so no case sees another's changes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGCalendarItem* item = FilledItem();
    // The reader fills the given item in place from the parsed reply.
    TGCalendarProbe::ParseCalendarItem("team@x.test", GCalJson(c.json).get(), item);
    c.check(*item);
  }
}

// All cases share one list. Each case adds its own calendar, preset with Primary true and one
// default reminder, so missing keys can be seen to keep them.
TEST_F(GCalendarReaders, CalendarListEntries) {
  TGCalendars calendars;
  const struct Case {
    const char* name;
    const char* json;
    std::function<void(const TGCalendar&)> check;
  } cases[] = {
      {"every member",
       R"({"id": "c1", "summary": "Work", "description": "d", "timeZone": "Europe/Brussels",
           "location": "l", "primary": true, "colorId": "1", "backgroundColor": "#ac725e",
           "foregroundColor": "#1d1d1d", "defaultReminders": [{"method": "email", "minutes": "60"},
           {"method": "popup", "minutes": 10}]})",
       [](const TGCalendar& c) {
         EXPECT_EQ(c.ID, "c1");
         EXPECT_EQ(c.Summary, "Work");
         EXPECT_EQ(c.Description, "d");
         EXPECT_EQ(c.TimeZone, "Europe/Brussels");
         EXPECT_EQ(c.Location, "l");
         EXPECT_TRUE(c.Primary);
         // The service's colorId "1" maps to ccBoldBrown.
         EXPECT_EQ(c.Color, ccBoldBrown) << "the service's colour 1";
         // The hex text is read with its first pair, ac, as the low byte, which gives 0x5E72AC.
         EXPECT_EQ(c.BackgroundColor, 0x5E72AC);
         EXPECT_EQ(c.ForeGroundColor, 0x1D1D1D);
         // The reply's two default reminders replace the preset one rather than adding to it.
         ASSERT_EQ(c.DefaultReminders()->Count(), 2);
         EXPECT_EQ(c.DefaultReminders()->Items(0)->Method, rmEmail);
         EXPECT_EQ(c.DefaultReminders()->Items(0)->Minutes, 60);
       }},
      {"no colours", R"({"id": "c2"})",
       [](const TGCalendar& c) {
         // Without a colorId the colour is ccGray. Without colour texts, both colours are clNone.
         EXPECT_EQ(c.Color, ccGray);
         EXPECT_EQ(c.BackgroundColor, clNone);
         EXPECT_EQ(c.ForeGroundColor, clNone);
         EXPECT_TRUE(c.Primary) << "kept when absent";
         EXPECT_EQ(c.DefaultReminders()->Count(), 1) << "kept when absent";
       }},
      {"the last colour, no hash",
       R"({"colorId": "24", "backgroundColor": "ac725e", "primary": false})",
       [](const TGCalendar& c) {
         // colorId 24 is the last in range, and a hex colour without '#' is still read.
         EXPECT_EQ(c.Color, ccDarkPurple);
         EXPECT_EQ(c.BackgroundColor, 0x5E72AC);
         EXPECT_FALSE(c.Primary);
       }},
      {"colours out of range or no numbers",
       R"({"colorId": "25", "backgroundColor": "#zzzzzz", "foregroundColor": "", "summary": "read on"})",
       [](const TGCalendar& c) {
         // A colorId of 25 is out of range and gives ccGray. A bad hex text or an empty text gives
         // clNone, and the read still reaches the summary.
         EXPECT_EQ(c.Color, ccGray);
         EXPECT_EQ(c.BackgroundColor, clNone);
         EXPECT_EQ(c.ForeGroundColor, clNone);
         EXPECT_EQ(c.Summary, "read on");
       }},
      {"colour 0", R"({"colorId": 0, "primary": "true"})",
       [](const TGCalendar& c) {
         // A numeric 0 gives ccGray. The string "true" is not the JSON true, so the preset Primary
         // is overwritten with false.
         EXPECT_EQ(c.Color, ccGray);
         EXPECT_FALSE(c.Primary) << "only the JSON true";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGCalendar* calendar = calendars.Add();
    // These presets are what the "kept when absent" checks look for.
    calendar->Primary = true;
    calendar->DefaultReminders()->Add();
    TGCalendarProbe::ParseCalendarListEntry(GCalJson(c.json).get(), calendar);
    c.check(*calendar);
  }

  // The reply of a created or updated calendar sets the identifier and the four texts only.
  TGCalendar* written = calendars.Add();
  // These presets show which members ParseCalendar leaves alone when it reads the reply of a
  // write.
  written->Summary = "Old";
  written->Primary = true;
  written->Color = ccBlue;
  written->BackgroundColor = 0x123456;
  TGCalendarProbe::ParseCalendar(
      GCalJson(R"({"id": "new", "summary": "New", "colorId": "3", "primary": false})").get(),
      written);
  EXPECT_EQ(written->ID, "new");
  EXPECT_EQ(written->Summary, "New");
  EXPECT_EQ(written->Description, "");
  // Primary and both colours keep their old values even though the reply holds primary and
  // colorId.
  EXPECT_TRUE(written->Primary);
  EXPECT_EQ(written->Color, ccBlue);
  EXPECT_EQ(written->BackgroundColor, 0x123456);
}

}  // namespace
}  // namespace nephora::gcalendar
