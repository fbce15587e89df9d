#include "pim/outlookcontacts/CloudOutlookContactsReg.h"

#include <typeinfo>

#include "pim/outlookcontacts/CloudOutlookContacts.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::outlookcontacts {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexOutlookContacts))});
}

}  // namespace nephora::outlookcontacts
