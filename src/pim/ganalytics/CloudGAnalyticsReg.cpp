#include "pim/ganalytics/CloudGAnalyticsReg.h"

#include <typeinfo>

#include "pim/ganalytics/CloudGAnalytics.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::ganalytics {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGAnalytics))});
}

}  // namespace nephora::ganalytics
