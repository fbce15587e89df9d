/*
 * Puts the Facebook component's class, found from its type info, on the palette page kPalettePage.
 */
#include "social/facebook/CloudFacebookReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/facebook/CloudFacebook.h"

namespace nephora::facebook {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexFacebook))});
}

}  // namespace nephora::facebook
