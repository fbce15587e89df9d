/*
 * Design-time registration that places the Google Calendar component on its palette page.
 */
#include "pim/gcalendar/CloudGCalendarReg.h"

#include <typeinfo>

#include "pim/gcalendar/CloudGCalendar.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::gcalendar {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGCalendar))});
}

}  // namespace nephora::gcalendar
