/*
 * Constructor and destructor of TWexGCalendar; both leave all the work to TWexCustomGCalendar.
 */
#include "pim/gcalendar/CloudGCalendar.h"

namespace nephora::gcalendar {

TWexGCalendar::TWexGCalendar(TComponent* AOwner) : TWexCustomGCalendar(AOwner) {}

TWexGCalendar::~TWexGCalendar() = default;

}  // namespace nephora::gcalendar
