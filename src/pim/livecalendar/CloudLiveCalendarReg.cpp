#include "pim/livecalendar/CloudLiveCalendarReg.h"

#include <typeinfo>

#include "pim/livecalendar/CloudLiveCalendar.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::livecalendar {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexLiveCalendar))});
}

}  // namespace nephora::livecalendar
