/*
 * Puts the Outlook mail component on its palette page.
 */
#include "pim/outlookmail/CloudOutlookMailReg.h"

#include <typeinfo>

#include "pim/outlookmail/CloudOutlookMail.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::outlookmail {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexOutlookMail))});
}

}  // namespace nephora::outlookmail
