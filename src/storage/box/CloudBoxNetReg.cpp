/*
 * Registers the Box component class on the design-time palette under kPalettePage.
 */
#include "storage/box/CloudBoxNetReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "storage/box/CloudBoxNet.h"

namespace nephora::box {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexBoxNetDrive))});
}

}  // namespace nephora::box
