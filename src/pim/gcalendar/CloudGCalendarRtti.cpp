// Class registration of the Google Calendar component.

#include "pim/gcalendar/CloudGCalendar.h"
#include "platform/objects/Rtti.h"

namespace nephora::gcalendar {
namespace {

[[maybe_unused]] const TClass* const WexGCalendarClass =
    RegisterClass<TWexGCalendar, TWexCustomGCalendar>("CloudGCalendar.TWexGCalendar");

}  // namespace
}  // namespace nephora::gcalendar
