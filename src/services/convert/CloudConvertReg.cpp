/*
 * Registers the conversion component class, found through its runtime type, on the palette page
 * kPalettePage.
 */
#include "services/convert/CloudConvertReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/convert/CloudConvert.h"

namespace nephora::convert {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudConvert))});
}

}  // namespace nephora::convert
