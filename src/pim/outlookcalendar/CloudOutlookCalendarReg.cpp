/*
 * Registers the TWexOutlookCalendar class on the component palette page kPalettePage each time the
 * design-time Register runs.
 */
#include "pim/outlookcalendar/CloudOutlookCalendarReg.h"

#include <typeinfo>

#include "pim/outlookcalendar/CloudOutlookCalendar.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::outlookcalendar {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexOutlookCalendar))});
}

}  // namespace nephora::outlookcalendar
