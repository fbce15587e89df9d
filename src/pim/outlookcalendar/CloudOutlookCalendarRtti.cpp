// Class registrations and published properties of the Outlook calendar records and
// component.

#include "pim/outlookcalendar/CloudOutlookCalendar.h"
#include "platform/objects/Rtti.h"

namespace nephora::outlookcalendar {
namespace {

// Each registration runs while the program's statics are set up, and the constant only holds its
// result so that the call happens. Enum names are given by position, so their order must follow
// the order of the enum's values.
[[maybe_unused]] const TTypeInfo* const OutlookAttendeeResponseType =
    RegisterEnum<TOutlookAttendeeResponse>(
        "TOutlookAttendeeResponse",
        {"asNone", "asOrganizer", "asTentative", "asAccepted", "asDeclined", "asNotResponded"});
// TShowAs gets six names, from saFree to saUnknown. A value added to the enum needs its name here
// at the same position, or the names after it would shift.
[[maybe_unused]] const TTypeInfo* const OutlookShowAsType = RegisterEnum<TShowAs>(
    "TShowAs",
    {"saFree", "saTentative", "saBusy", "saOutOfOffice", "saWorkingElsewhere", "saUnknown"});
[[maybe_unused]] const TTypeInfo* const OutlookSensitivityType = RegisterEnum<TSensitivity>(
    "TSensitivity", {"seNormal", "sePersonal", "sePrivate", "seConfidential"});

// Calendar records publish only their ID and Summary fields.
[[maybe_unused]] const TClass* const OutlookCalendarClass =
    RegisterClass<TOutlookCalendar, TCollectionItem>("CloudCustomOutlookCalendar.TOutlookCalendar")
        .Property("ID", &TOutlookCalendar::ID)
        .Property("Summary", &TOutlookCalendar::Summary);
[[maybe_unused]] const TClass* const OutlookCalendarsClass =
    RegisterClass<TOutlookCalendars, TCollection>("CloudCustomOutlookCalendar.TOutlookCalendars");

[[maybe_unused]] const TClass* const OutlookAttendeeClass =
    RegisterClass<TOutlookAttendee, TCollectionItem>("CloudCustomOutlookCalendar.TOutlookAttendee")
        .Property("Summary", &TOutlookAttendee::Summary)
        .Property("Email", &TOutlookAttendee::Email)
        .Property("Status", &TOutlookAttendee::Status);
[[maybe_unused]] const TClass* const OutlookAttendeesClass =
    RegisterClass<TOutlookAttendees, TCollection>("CloudCustomOutlookCalendar.TOutlookAttendees");

// Created, Updated, StartTime and EndTime are each followed by TypeName("TDateTime"), so they are
// published under that type name. Attendees is the only property here with a setter, so assigning
// it goes through SetAttendees rather than writing the field.
[[maybe_unused]] const TClass* const OutlookCalendarItemClass =
    RegisterClass<TOutlookCalendarItem, TCollectionItem>(
        "CloudCustomOutlookCalendar.TOutlookCalendarItem")
        .Property("ID", &TOutlookCalendarItem::ID)
        .Property("CalendarID", &TOutlookCalendarItem::CalendarID)
        .Property("Created", &TOutlookCalendarItem::Created)
        .TypeName("TDateTime")
        .Property("Updated", &TOutlookCalendarItem::Updated)
        .TypeName("TDateTime")
        .Property("Summary", &TOutlookCalendarItem::Summary)
        .Property("Description", &TOutlookCalendarItem::Description)
        .Property("StrippedDescription", &TOutlookCalendarItem::StrippedDescription)
        .Property("StartTime", &TOutlookCalendarItem::StartTime)
        .TypeName("TDateTime")
        .Property("StartTimeZone", &TOutlookCalendarItem::StartTimeZone)
        .Property("EndTime", &TOutlookCalendarItem::EndTime)
        .TypeName("TDateTime")
        .Property("EndTimeZone", &TOutlookCalendarItem::EndTimeZone)
        .Property("Location", &TOutlookCalendarItem::Location)
        .Property("IsAllDay", &TOutlookCalendarItem::IsAllDay)
        .Property("ShowAs", &TOutlookCalendarItem::ShowAs)
        .Property("Sensitivity", &TOutlookCalendarItem::Sensitivity)
        .Property("IsRecurrent", &TOutlookCalendarItem::IsRecurrent)
        .Property("MasterID", &TOutlookCalendarItem::MasterID)
        .Property("ETag", &TOutlookCalendarItem::ETag)
        .Property("Attendees", &TOutlookCalendarItem::Attendees,
                  &TOutlookCalendarItem::SetAttendees)
        .Property("ReminderEnabled", &TOutlookCalendarItem::ReminderEnabled)
        .Property("ReminderMinutesBefore", &TOutlookCalendarItem::ReminderMinutesBefore);
[[maybe_unused]] const TClass* const OutlookCalendarItemsClass =
    RegisterClass<TOutlookCalendarItems, TCollection>(
        "CloudCustomOutlookCalendar.TOutlookCalendarItems");

// Calendars and Items are published with setters, and TimeZone with a getter only. Locale is the
// base class's field, with lcDefault as its default value.
[[maybe_unused]] const TClass* const WexCustomOutlookCalendarClass =
    RegisterClass<TWexCustomOutlookCalendar, TCloudOutlookWin>(
        "CloudCustomOutlookCalendar.TWexCustomOutlookCalendar")
        .Property("Calendars", &TWexCustomOutlookCalendar::Calendars,
                  &TWexCustomOutlookCalendar::SetCalendars)
        .Property("Items", &TWexCustomOutlookCalendar::Items, &TWexCustomOutlookCalendar::SetItems)
        .Property("TimeZone", &TWexCustomOutlookCalendar::TimeZone)
        .Property("Locale", &TCloudBase::Locale)
        .Default(lcDefault);
// The placeable calendar class is registered under the CloudOutlookCalendar unit name and adds no
// properties of its own; it publishes what TWexCustomOutlookCalendar registers.
[[maybe_unused]] const TClass* const WexOutlookCalendarClass =
    RegisterClass<TWexOutlookCalendar, TWexCustomOutlookCalendar>(
        "CloudOutlookCalendar.TWexOutlookCalendar");

}  // namespace
}  // namespace nephora::outlookcalendar
