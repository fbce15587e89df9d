/*
 * Puts the Google Analytics component's class on its palette page through the platform's component
 * registration.
 */
#include "pim/ganalytics/CloudGAnalyticsReg.h"

#include <typeinfo>

#include "pim/ganalytics/CloudGAnalytics.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::ganalytics {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGAnalytics))});
}

}  // namespace nephora::ganalytics
