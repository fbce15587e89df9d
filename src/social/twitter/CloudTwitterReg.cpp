#include "social/twitter/CloudTwitterReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "social/twitter/CloudTwitter.h"

namespace nephora::twitter {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexTwitter))});
}

}  // namespace nephora::twitter
