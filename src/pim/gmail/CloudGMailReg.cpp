#include "pim/gmail/CloudGMailReg.h"

#include <typeinfo>

#include "pim/gmail/CloudGMail.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::gmail {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGMail))});
}

}  // namespace nephora::gmail
