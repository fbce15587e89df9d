// Class registrations and published properties of the Google Calendar records and client.

#include "pim/gcalendar/CloudCustomGCalendar.h"
#include "platform/objects/Rtti.h"

namespace nephora::gcalendar {
namespace {

// The names are listed in the enum's declaration order, so the name at position i stands for
// ordinal i: "rsAccepted", fourth in its list, is 3.
[[maybe_unused]] const TTypeInfo* const GCalStatusType =
    RegisterEnum<TStatus>("TStatus", {"stConfirmed", "stTentative", "stCancelled"});
[[maybe_unused]] const TTypeInfo* const GCalVisibilityType =
    RegisterEnum<TVisibility>("TVisibility", {"viDefault", "viPublic", "viPrivate"});
[[maybe_unused]] const TTypeInfo* const GCalResponseStatusType = RegisterEnum<TResponseStatus>(
    "TResponseStatus", {"rsNeedsAction", "rsDeclined", "rsTentative", "rsAccepted"});
[[maybe_unused]] const TTypeInfo* const GCalReminderMethodType =
    RegisterEnum<TReminderMethod>("TReminderMethod", {"rmPopup", "rmEmail", "rmSMS"});
// Twelve names with icDefault first, so a name's position is the service's event colour number.
// The same order is used by GColorNames, where "Blue" is entry 1 and icBlue is 1.
[[maybe_unused]] const TTypeInfo* const GCalItemColorType = RegisterEnum<TGItemColor>(
    "TGItemColor", {"icDefault", "icBlue", "icGreen", "icPurple", "icRed", "icYellow", "icOrange",
                    "icTurquoise", "icGray", "icBoldBlue", "icBoldGreen", "icBoldRed"});
// These 24 names follow the enum's order. The service's calendar colour number n is therefore the
// name at position n - 1: number 1 is ccBoldBrown and number 19 is ccGray.
[[maybe_unused]] const TTypeInfo* const GCalCalendarColorType = RegisterEnum<TGCalendarColor>(
    "TGCalendarColor",
    {"ccBoldBrown", "ccBrown",     "ccBoldRed",   "ccBoldOrange", "ccBoldYellow", "ccMediumGreen",
     "ccDarkGreen", "ccBoldGreen", "ccLimeGreen", "ccLightGreen", "ccYellow",     "ccOrange",
     "ccGreen",     "ccTurquoise", "ccBlue",      "ccBoldBlue",   "ccBoldPurple", "ccPurple",
     "ccGray",      "ccLightGray", "ccBoldGray",  "ccPink",       "ccBoldPing",   "ccDarkPurple"});

// Each Default given here equals the field's initializer in the header (rmPopup, 10 minutes), so a
// new reminder has both properties at their defaults.
[[maybe_unused]] const TClass* const GReminderClass =
    RegisterClass<TGReminder, TCollectionItem>("CloudCustomGCalendar.TGReminder")
        .Property("Method", &TGReminder::Method)
        .Default(rmPopup)
        .Property("Minutes", &TGReminder::Minutes)
        .Default(10);
// The reminder collections publish no properties of their own; their content is the TGReminder
// items registered above.
[[maybe_unused]] const TClass* const GRemindersClass =
    RegisterClass<TGReminders, TCollection>("CloudCustomGCalendar.TGReminders");
[[maybe_unused]] const TClass* const GDefaultRemindersClass =
    RegisterClass<TGDefaultReminders, TCollection>("CloudCustomGCalendar.TGDefaultReminders");

// Summary and Email have no default. Status defaults to rsNeedsAction, which is also what a new
// attendee holds.
[[maybe_unused]] const TClass* const GAttendeeClass =
    RegisterClass<TGAttendee, TCollectionItem>("CloudCustomGCalendar.TGAttendee")
        .Property("Summary", &TGAttendee::Summary)
        .Property("Email", &TGAttendee::Email)
        .Property("Status", &TGAttendee::Status)
        .Default(rsNeedsAction);
// Registered like the reminder collections; the items carry the published data.
[[maybe_unused]] const TClass* const GAttendeesClass =
    RegisterClass<TGAttendees, TCollection>("CloudCustomGCalendar.TGAttendees");

// A new calendar holds 0 in its two colours, so 0 is their streaming default: a clNone read
// from the service is then stored and comes back as clNone.
[[maybe_unused]] const TClass* const GCalendarClass =
    RegisterClass<TGCalendar, TCollectionItem>("CloudCustomGCalendar.TGCalendar")
        .Property("ID", &TGCalendar::ID)
        .Property("Description", &TGCalendar::Description)
        .Property("Location", &TGCalendar::Location)
        .Property("Primary", &TGCalendar::Primary)
        .Default(false)
        .Property("Summary", &TGCalendar::Summary)
        .Property("TimeZone", &TGCalendar::TimeZone)
        .Property("Color", &TGCalendar::Color)
        .Default(ccGray)
        .Property("BackgroundColor", &TGCalendar::BackgroundColor)
        .TypeName("TColor")
        .Default(0)
        .Property("ForeGroundColor", &TGCalendar::ForeGroundColor)
        .TypeName("TColor")
        .Default(0)
        .Property("DefaultReminders", &TGCalendar::DefaultReminders,
                  &TGCalendar::SetDefaultReminders);
// The calendar list publishes nothing beyond its TGCalendar items.
[[maybe_unused]] const TClass* const GCalendarsClass =
    RegisterClass<TGCalendars, TCollection>("CloudCustomGCalendar.TGCalendars");

// Each Default matches the member initializer in the header, including Sequence at -1 and
// UseDefaultReminders at true. StartTime and EndTime get no default because the constructor sets
// them to the current date. Attendees and Reminders are published with a setter,
// TGCalendarItem::SetAttendees or SetReminders; that setter copies into the collection the event
// owns, and the collection object stays the same.
[[maybe_unused]] const TClass* const GCalendarItemClass =
    RegisterClass<TGCalendarItem, TCollectionItem>("CloudCustomGCalendar.TGCalendarItem")
        .Property("ID", &TGCalendarItem::ID)
        .Property("ETag", &TGCalendarItem::ETag)
        .Property("CalendarID", &TGCalendarItem::CalendarID)
        .Property("Summary", &TGCalendarItem::Summary)
        .Property("Description", &TGCalendarItem::Description)
        .Property("StartTime", &TGCalendarItem::StartTime)
        .TypeName("TDateTime")
        .Property("EndTime", &TGCalendarItem::EndTime)
        .TypeName("TDateTime")
        .Property("Created", &TGCalendarItem::Created)
        .TypeName("TDateTime")
        .Property("Updated", &TGCalendarItem::Updated)
        .TypeName("TDateTime")
        .Property("IsAllDay", &TGCalendarItem::IsAllDay)
        .Default(false)
        .Property("Location", &TGCalendarItem::Location)
        .Property("Status", &TGCalendarItem::Status)
        .Default(stConfirmed)
        .Property("Visibility", &TGCalendarItem::Visibility)
        .Default(viPublic)
        .Property("Recurrence", &TGCalendarItem::Recurrence)
        .Property("RecurringID", &TGCalendarItem::RecurringID)
        .Property("Sequence", &TGCalendarItem::Sequence)
        .Default(-1)
        .Property("Attendees", &TGCalendarItem::Attendees, &TGCalendarItem::SetAttendees)
        .Property("Reminders", &TGCalendarItem::Reminders, &TGCalendarItem::SetReminders)
        .Property("UseDefaultReminders", &TGCalendarItem::UseDefaultReminders)
        .Default(true)
        .Property("TimeZone", &TGCalendarItem::TimeZone)
        .Property("Color", &TGCalendarItem::Color)
        .Default(icDefault)
        .Property("SendNotifications", &TGCalendarItem::SendNotifications)
        .Default(false);
// The event collection publishes only its TGCalendarItem items.
[[maybe_unused]] const TClass* const GCalendarItemsClass =
    RegisterClass<TGCalendarItems, TCollection>("CloudCustomGCalendar.TGCalendarItems");

// ID defaults to -1 and both colours to clNone, the same as a new TGColor. The two colours are
// published under the type name TColor.
[[maybe_unused]] const TClass* const GColorClass =
    RegisterClass<TGColor, TCollectionItem>("CloudCustomGCalendar.TGColor")
        .Property("ID", &TGColor::ID)
        .Default(-1)
        .Property("BackgroundColor", &TGColor::BackgroundColor)
        .TypeName("TColor")
        .Default(clNone)
        .Property("ForegroundColor", &TGColor::ForegroundColor)
        .TypeName("TColor")
        .Default(clNone);
// A palette publishes only its TGColor entries.
[[maybe_unused]] const TClass* const GColorsClass =
    RegisterClass<TGColors, TCollection>("CloudCustomGCalendar.TGColors");

// Only the two collections are published on the client, each through its own setter method.
[[maybe_unused]] const TClass* const WexCustomGCalendarClass =
    RegisterClass<TWexCustomGCalendar, TCloudGoogleWin>("CloudCustomGCalendar.TWexCustomGCalendar")
        .Property("Items", &TWexCustomGCalendar::Items, &TWexCustomGCalendar::SetItems)
        .Property("Calendars", &TWexCustomGCalendar::Calendars, &TWexCustomGCalendar::SetCalendars);

}  // namespace
}  // namespace nephora::gcalendar
