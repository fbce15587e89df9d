#include "social/facebook/CloudFacebookReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "social/facebook/CloudFacebook.h"

namespace nephora::facebook {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexFacebook))});
}

}  // namespace nephora::facebook
