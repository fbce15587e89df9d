#include "social/instagram/CloudInstagramReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "social/instagram/CloudInstagram.h"

namespace nephora::instagram {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexInstagram))});
}

}  // namespace nephora::instagram
