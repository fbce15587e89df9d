/*
 * Puts TWexInstagram on the palette page kPalettePage, looking its class up through its runtime
 * type.
 */
#include "social/instagram/CloudInstagramReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/instagram/CloudInstagram.h"

namespace nephora::instagram {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexInstagram))});
}

}  // namespace nephora::instagram
