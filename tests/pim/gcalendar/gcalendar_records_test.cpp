// The Google Calendar records: defaults and default names, copies, look-ups, owners and the
// colour text conversion.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pim/DeclaredDefaults.h"
#include "pim/gcalendar/CloudGCalendarRecords.h"
#include "platform/objects/Exceptions.h"
#include "platform/values/DateUtils.h"
#include "support/FixedClock.h"

namespace nephora::gcalendar {
namespace {

// The clock and the zone are fixed so that the default start and end dates are known.
TEST(GCalendarRecords, NewRecordsHoldTheirDeclaredDefaultsAndNumberedNames) {
  test::FixedClock clock;  // 2015-06-01 09:30:05 UTC
  test::ScopedTimeZone zone("Europe/Brussels");
  TGCalendarItems items;
  TGCalendarItem* first = items.Add();
  TGCalendarItem* second = items.Add();
  // The item goes in at position 0 but is named from the count before the insert.
  TGCalendarItem* inserted = items.Insert(0);
  EXPECT_EQ(first->Summary, "Item 0");
  EXPECT_EQ(second->Summary, "Item 1");
  EXPECT_EQ(inserted->Summary, "Item 2") << "named by the count before it went in";
  // A new event starts and ends at midnight of the clock's current local day. 09:30:05 UTC is
  // still 1 June in Brussels.
  EXPECT_EQ(first->StartTime, EncodeDate(2015, 6, 1));
  EXPECT_EQ(first->EndTime, EncodeDate(2015, 6, 1));

  // Attendees are numbered within their own event's list, starting at 0.
  TGAttendee* a0 = first->Attendees()->Add();
  TGAttendee* a1 = first->Attendees()->Add();
  EXPECT_EQ(a0->Summary, "Attendee 0");
  EXPECT_EQ(a1->Summary, "Attendee 1");
  TGCalendars calendars;
  calendars.Add();
  // A new calendar takes the same "Item n" default summary as an event.
  EXPECT_EQ(calendars.Add()->Summary, "Item 1");

  // Component streaming leaves out what equals the declared default, so each must be what
  // a new record holds (a calendar's colours start at 0, not clNone).
  TGColors colors;
  // Each fresh record of the five kinds is checked member by member against its declared defaults.
  for (const TObject* fresh : {static_cast<const TObject*>(first), static_cast<const TObject*>(a0),
                               static_cast<const TObject*>(calendars.Items(0)),
                               static_cast<const TObject*>(first->Reminders()->Add()),
                               static_cast<const TObject*>(colors.Add())})
    test::ExpectDeclaredDefaultsHeld(*fresh);
  // A new calendar's colour is 0, while a new colour entry's foreground is clNone.
  EXPECT_EQ(calendars.Items(0)->BackgroundColor, 0);
  EXPECT_EQ(colors.Items(0)->ForegroundColor, clNone);
}

TEST(GCalendarRecords, DisplayNamesAndOwners) {
  TGCalendarItems items;
  TGCalendarItem* item = items.Add();
  EXPECT_EQ(item->GetDisplayName(), "Item 0");
  item->Summary.clear();
  // The display name stays "Item 0" after Summary is cleared.
  EXPECT_EQ(item->GetDisplayName(), "Item 0");
  TGReminder* reminder = item->Reminders()->Add();
  EXPECT_EQ(reminder->GetDisplayName(), "Reminder 0");
  // A reminder's owner is its event's reminder list.
  EXPECT_EQ(reminder->GetOwner(), item->Reminders());
  TGCalendars calendars;
  TGCalendar* calendar = calendars.Add();
  calendar->Summary.clear();
  EXPECT_EQ(calendar->GetDisplayName(), "Calendar 0");
  // A calendar's default reminders report no owner, although the list itself reports the calendar.
  EXPECT_EQ(calendar->DefaultReminders()->Add()->GetOwner(), nullptr)
      << "a default reminder has no owner";
  EXPECT_EQ(calendar->DefaultReminders()->Owner(), calendar);
  TGColors colors;
  // A colour's display name is built from its ID, here 7, not from its position in the list.
  colors.Add()->ID = 7;
  EXPECT_EQ(colors.Items(0)->GetDisplayName(), "Color 7");
}

// Assign copies the attendees and reminders into the target's own lists: freeing the
// source leaves them whole. What the service sets (entity tag, status, sequence, times of
// change) stays the target's.
TEST(GCalendarRecords, AssignCopiesDeeplyAndLeavesTheServicesValues) {
  // The tag and sequence are preset so that the checks after Assign can see them kept.
  TGCalendarItems items;
  TGCalendarItem* target = items.Add();
  target->ETag = "target tag";
  target->Sequence = 9;
  {
    TGCalendarItems others;
    TGCalendarItem* source = others.Add();
    source->ID = "e1";
    source->CalendarID = "cal";
    source->Summary = "Standup";
    source->Recurrence = "RRULE:FREQ=DAILY";
    source->IsAllDay = true;
    source->UseDefaultReminders = false;
    source->Color = icBoldRed;
    source->ETag = "source tag";
    source->Sequence = 2;
    source->Attendees()->Add()->Email = "a@x.test";
    TGReminder* reminder = source->Reminders()->Add();
    reminder->Method = rmSMS;
    reminder->Minutes = 5;
    target->Assign(source);
    // The target holds its own attendee object, not the source's.
    EXPECT_NE(target->Attendees()->Items(0), source->Attendees()->Items(0));
  }
  EXPECT_EQ(target->ID, "e1");
  EXPECT_EQ(target->CalendarID, "cal");
  EXPECT_EQ(target->Summary, "Standup");
  EXPECT_EQ(target->Recurrence, "RRULE:FREQ=DAILY");
  EXPECT_TRUE(target->IsAllDay);
  EXPECT_FALSE(target->UseDefaultReminders);
  EXPECT_EQ(target->Color, icBoldRed);
  // The entity tag and the sequence stay the target's, not the source's.
  EXPECT_EQ(target->ETag, "target tag");
  EXPECT_EQ(target->Sequence, 9);
  ASSERT_EQ(target->Attendees()->Count(), 1);
  EXPECT_EQ(target->Attendees()->Items(0)->Email, "a@x.test");
  ASSERT_EQ(target->Reminders()->Count(), 1);
  EXPECT_EQ(target->Reminders()->Items(0)->Method, rmSMS);
  EXPECT_EQ(target->Reminders()->Items(0)->Minutes, 5);

  // A calendar copies neither its two colours nor its default reminders.
  TGCalendars calendars;
  TGCalendar* copy = calendars.Add();
  TGCalendar* original = calendars.Add();
  original->ID = "c1";
  original->Color = ccBlue;
  original->BackgroundColor = 0x123456;
  original->DefaultReminders()->Add();
  copy->Assign(original);
  EXPECT_EQ(copy->ID, "c1");
  EXPECT_EQ(copy->Color, ccBlue);
  // BackgroundColor stays at a new calendar's 0, and no default reminders are copied.
  EXPECT_EQ(copy->BackgroundColor, 0);
  EXPECT_EQ(copy->DefaultReminders()->Count(), 0);
}

TEST(GCalendarRecords, FindMatchesTheIdentifierExactly) {
  TGCalendarItems items;
  TGCalendarItem* fresh = items.Add();
  TGCalendarItem* numbered = items.Add();
  numbered->ID = "42";
  TGCalendarItem* named = items.Add();
  named->ID = "Abc";
  // A new event's identifier is empty, so Find("") matches the first one added.
  EXPECT_EQ(items.Find(""), fresh) << "a new event has an empty identifier";
  // The integer overload matches the text identifier "42".
  EXPECT_EQ(items.Find(42), numbered);
  EXPECT_EQ(items.GetItemByID("Abc"), named);
  // Matching is case-sensitive, so "abc" does not find "Abc".
  EXPECT_EQ(items.Find("abc"), nullptr);
  EXPECT_EQ(items.Find(7), nullptr);
}

TEST(GCalendarRecords, HexColorToColorPutsRedInTheLowByte) {
  // The leading '#' is optional, and the first pair goes to the low byte.
  EXPECT_EQ(HexColorToColor("#ac725e"), 0x5E72AC);
  EXPECT_EQ(HexColorToColor("ac725e"), 0x5E72AC);
  EXPECT_EQ(HexColorToColor("#FFFFFF"), 0xFFFFFF);
  for (const char* bad : {"", "#", "#ac72zz", "not a colour"}) {
    SCOPED_TRACE(bad);
    // An empty text, a bare '#', bad digits and plain words all throw EConvertError.
    EXPECT_THROW(HexColorToColor(bad), EConvertError);
  }
  // GColorNames is indexed by the event colour values.
  EXPECT_STREQ(GColorNames[icBoldBlue], "Boldblue");
  EXPECT_STREQ(GColorNames[icBoldRed], "BoldRed");
}

}  // namespace
}  // namespace nephora::gcalendar
