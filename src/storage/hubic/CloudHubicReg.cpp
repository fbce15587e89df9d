/*
 * Registers TWexHubic on the palette page kPalettePage, its class found through the type's runtime
 * type information.
 */
#include "storage/hubic/CloudHubicReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "storage/hubic/CloudHubic.h"

namespace nephora::hubic {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexHubic))});
}

}  // namespace nephora::hubic
