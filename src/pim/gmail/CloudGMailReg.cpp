/*
 * Registers the Gmail component on the palette, finding its class from its runtime type.
 */
#include "pim/gmail/CloudGMailReg.h"

#include <typeinfo>

#include "pim/gmail/CloudGMail.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::gmail {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGMail))});
}

}  // namespace nephora::gmail
