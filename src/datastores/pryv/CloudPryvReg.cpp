/*
 * Registers the personal-data component's class on the design-time palette page kPalettePage.
 */
#include "datastores/pryv/CloudPryvReg.h"

#include <typeinfo>

#include "datastores/pryv/CloudPryv.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::pryv {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexPryv))});
}

}  // namespace nephora::pryv
