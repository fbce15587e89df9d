#include "pim/outlookmail/CloudOutlookMailReg.h"

#include <typeinfo>

#include "pim/outlookmail/CloudOutlookMail.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::outlookmail {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexOutlookMail))});
}

}  // namespace nephora::outlookmail
