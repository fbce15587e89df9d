/*
 * Register hands RegisterComponents the class that ClassOfType finds for TWexLiveCalendar's
 * type_info, under kPalettePage.
 */
#include "pim/livecalendar/CloudLiveCalendarReg.h"

#include <typeinfo>

#include "pim/livecalendar/CloudLiveCalendar.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::livecalendar {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexLiveCalendar))});
}

}  // namespace nephora::livecalendar
