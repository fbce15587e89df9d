// Published properties of the calendar component and its records.

#include "formats/CloudvCal.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// Each registration is held in an unused namespace-scope constant so that it runs during this
// file's static initialization; the pointer is never read here. TvEventStatus gets eight value
// names.
[[maybe_unused]] const TTypeInfo* const EventStatusType = RegisterEnum<TvEventStatus>(
    "TvEventStatus", {"esAccepted", "esNeedsAction", "esSent", "esTentative", "esConfirmed",
                      "esDeclined", "esCompleted", "esDelegated"});
// Two version names are registered; the writer emits VERSION:2.0 only for vv2 and VERSION:1.0 for
// anything else.
[[maybe_unused]] const TTypeInfo* const CalenderVersionType =
    RegisterEnum<TvCalenderVersion>("TvCalenderVersion", {"vv1", "vv2"});
[[maybe_unused]] const TTypeInfo* const EventTranspType =
    RegisterEnum<TvEventTransp>("TvEventTransp", {"etFree", "etNotFree", "etOther"});
[[maybe_unused]] const TTypeInfo* const EventClassType =
    RegisterEnum<TvEventClass>("TvEventClass", {"ecPublic", "ecPrivate", "ecConfidential"});
// Twelve category names, caAppointment through caVacation, which is the range the writer loops
// over when it writes and compares CATEGORIES words.
[[maybe_unused]] const TTypeInfo* const EventCategoryType = RegisterEnum<TvEventCategory>(
    "TvEventCategory",
    {"caAppointment", "caBusiness", "caEducation", "caHoliday", "caMeeting", "caMiscellaneous",
     "caPersonal", "caPhonecall", "caSickDay", "caSpecialOccasion", "caTravel", "caVacation"});
// Sixteen names are registered, with epNone placed between epRecurrency and epLastModified rather
// than at either end.
[[maybe_unused]] const TTypeInfo* const EventPropertyType = RegisterEnum<TEventProperty>(
    "TEventProperty", {"epDTStart", "epDTEnd", "epStatus", "epPriority", "epSummary", "epTransp",
                       "epDescription", "epURL", "epUID", "epLocation", "epClass", "epCategories",
                       "epResources", "epRecurrency", "epNone", "epLastModified"});
// RegisterTypeName only gives the set type a name; the immediately invoked lambda makes the call
// run at static initialization, and the bool exists only to hold that call.
[[maybe_unused]] const bool CategoriesNamed = [] {
  RegisterTypeName<TvEventCategories>("TvEventCategories");
  return true;
}();

// TvTimeZoneOffset is registered over TPersistent, and TypeName("TDateTime") is chained directly
// after DTStart.
[[maybe_unused]] const TClass* const TimeZoneOffsetClass =
    RegisterClass<TvTimeZoneOffset, TPersistent>("TvTimeZoneOffset")
        .Property("OffsetFrom", &TvTimeZoneOffset::OffsetFrom)
        .Property("DTStart", &TvTimeZoneOffset::DTStart)
        .TypeName("TDateTime")
        .Property("OffsetTo", &TvTimeZoneOffset::OffsetTo)
        .Property("Name", &TvTimeZoneOffset::Name);

// Standard and Daylight are registered with setters, so assigning them through the published
// property goes through SetStandard and SetDaylight; ID and URL are bound to the members alone.
[[maybe_unused]] const TClass* const TimeZoneClass =
    RegisterClass<TvTimeZone, TPersistent>("TvTimeZone")
        .Property("ID", &TvTimeZone::ID)
        .Property("URL", &TvTimeZone::URL)
        .Property("Standard", &TvTimeZone::Standard, &TvTimeZone::SetStandard)
        .Property("Daylight", &TvTimeZone::Daylight, &TvTimeZone::SetDaylight);

// TvEvent publishes its four date-time properties with the TDateTime type name chained after each,
// and only Description, Resources and vTimeZone route writes through setters.
[[maybe_unused]] const TClass* const EventClass =
    RegisterClass<TvEvent, TCollectionItem>("TvEvent")
        .Property("AlarmMessage", &TvEvent::AlarmMessage)
        .Property("AlarmTime", &TvEvent::AlarmTime)
        .TypeName("TDateTime")
        .Property("Categories", &TvEvent::Categories)
        .Property("Classification", &TvEvent::Classification)
        .Property("Description", &TvEvent::Description, &TvEvent::SetDescription)
        .Property("DTEnd", &TvEvent::DTEnd)
        .TypeName("TDateTime")
        .Property("DTStart", &TvEvent::DTStart)
        .TypeName("TDateTime")
        .Property("LastModified", &TvEvent::LastModified)
        .TypeName("TDateTime")
        .Property("Location", &TvEvent::Location)
        .Property("Priority", &TvEvent::Priority)
        .Property("Recurrency", &TvEvent::Recurrency)
        .Property("Resources", &TvEvent::Resources, &TvEvent::SetResources)
        .Property("Status", &TvEvent::Status)
        .Property("Summary", &TvEvent::Summary)
        .Property("Transp", &TvEvent::Transp)
        .Property("URL", &TvEvent::URL)
        .Property("UID", &TvEvent::UID)
        .Property("vTimeZone", &TvEvent::vTimeZone, &TvEvent::SetvTimeZone);

// No properties are added here; the class is registered only under its name with TCollection as
// its base.
[[maybe_unused]] const TClass* const EventCollectionClass =
    RegisterClass<TvEventCollection, TCollection>("TvEventCollection");

// Default(vv1) is chained after vCalendarVersion, so version 1.0 is that property's registered
// default; vEvents and Version are written through setters.
[[maybe_unused]] const TClass* const CalendarClass =
    RegisterClass<TWexvCalendar, TComponent>("TWexvCalendar")
        .Property("vEvents", &TWexvCalendar::vEvents, &TWexvCalendar::SetvEvents)
        .Property("ProdID", &TWexvCalendar::ProdID)
        .Property("TimeZone", &TWexvCalendar::TimeZone)
        .Property("vCalendarVersion", &TWexvCalendar::vCalendarVersion)
        .Default(vv1)
        .Property("Version", &TWexvCalendar::Version, &TWexvCalendar::SetVersion);

}  // namespace
}  // namespace nephora
