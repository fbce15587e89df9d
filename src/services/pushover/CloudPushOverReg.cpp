/*
 * Registers the push notification component TWexPushOver on the design-time palette page
 * kPalettePage.
 */
#include "services/pushover/CloudPushOverReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/pushover/CloudPushOver.h"

namespace nephora::pushover {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexPushOver))});
}

}  // namespace nephora::pushover
