// Class registrations and published properties of the Live calendar records and component.

#include "pim/livecalendar/CloudLiveCalendar.h"
#include "platform/objects/Rtti.h"

namespace nephora::livecalendar {
namespace {

// The published names are listed in the order of the enumerator values, with avFree and viPublic
// being 0 and avOutOfOffice 3.
[[maybe_unused]] const TTypeInfo* const LiveAvailabilityType = RegisterEnum<TAvailability>(
    "TAvailability", {"avFree", "avBusy", "avTentative", "avOutOfOffice"});
[[maybe_unused]] const TTypeInfo* const LiveVisibilityType =
    RegisterEnum<TVisibility>("TVisibility", {"viPublic", "viPrivate"});

// These are the four values that TLiveCalendar::Assign copies.
[[maybe_unused]] const TClass* const LiveCalendarClass =
    RegisterClass<TLiveCalendar, TCollectionItem>("CloudCustomLiveCalendar.TLiveCalendar")
        .Property("ID", &TLiveCalendar::ID)
        .Property("Summary", &TLiveCalendar::Summary)
        .Property("Description", &TLiveCalendar::Description)
        .Property("ReadOnly", &TLiveCalendar::ReadOnly);
[[maybe_unused]] const TClass* const LiveCalendarsClass =
    RegisterClass<TLiveCalendars, TCollection>("CloudCustomLiveCalendar.TLiveCalendars");

// Created, Updated, StartTime and EndTime are each followed by the TypeName TDateTime. IsRecurrent
// and Recurrence are published through their const getters with no setter, so their values come
// from the record's own code, such as FromJSON or Assign. FStartRead and FEndRead are not
// published, so a published write to StartTime or EndTime leaves them as they were last read.
[[maybe_unused]] const TClass* const LiveCalendarItemClass =
    RegisterClass<TLiveCalendarItem, TCollectionItem>("CloudCustomLiveCalendar.TLiveCalendarItem")
        .Property("ID", &TLiveCalendarItem::ID)
        .Property("CalendarID", &TLiveCalendarItem::CalendarID)
        .Property("Created", &TLiveCalendarItem::Created)
        .TypeName("TDateTime")
        .Property("Updated", &TLiveCalendarItem::Updated)
        .TypeName("TDateTime")
        .Property("Summary", &TLiveCalendarItem::Summary)
        .Property("Description", &TLiveCalendarItem::Description)
        .Property("StartTime", &TLiveCalendarItem::StartTime)
        .TypeName("TDateTime")
        .Property("EndTime", &TLiveCalendarItem::EndTime)
        .TypeName("TDateTime")
        .Property("Location", &TLiveCalendarItem::Location)
        .Property("IsAllDay", &TLiveCalendarItem::IsAllDay)
        .Property("Availability", &TLiveCalendarItem::Availability)
        .Property("Visibility", &TLiveCalendarItem::Visibility)
        .Property("IsRecurrent", &TLiveCalendarItem::IsRecurrent)
        .Property("Recurrence", &TLiveCalendarItem::Recurrence);
[[maybe_unused]] const TClass* const LiveCalendarItemsClass =
    RegisterClass<TLiveCalendarItems, TCollection>("CloudCustomLiveCalendar.TLiveCalendarItems");

// Calendars and Items are published with setters that Assign into the owned collections, so the
// component keeps its own collection objects. Locale comes from TCloudBase and defaults to
// lcDefault.
[[maybe_unused]] const TClass* const WexCustomLiveCalendarClass =
    RegisterClass<TWexCustomLiveCalendar, TCloudLiveWin>(
        "CloudCustomLiveCalendar.TWexCustomLiveCalendar")
        .Property("Calendars", &TWexCustomLiveCalendar::Calendars,
                  &TWexCustomLiveCalendar::SetCalendars)
        .Property("Items", &TWexCustomLiveCalendar::Items, &TWexCustomLiveCalendar::SetItems)
        .Property("Locale", &TCloudBase::Locale)
        .Default(lcDefault);
// The component applications place, registered with TWexCustomLiveCalendar as its base and adding
// nothing.
[[maybe_unused]] const TClass* const WexLiveCalendarClass =
    RegisterClass<TWexLiveCalendar, TWexCustomLiveCalendar>("CloudLiveCalendar.TWexLiveCalendar");

}  // namespace
}  // namespace nephora::livecalendar
