/*
 * Puts the TWexTwitter class, looked up from its runtime type info, on the palette page
 * kPalettePage.
 */
#include "social/twitter/CloudTwitterReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/twitter/CloudTwitter.h"

namespace nephora::twitter {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexTwitter))});
}

}  // namespace nephora::twitter
