/*
 * Registers the TWexOutlookContacts class on the component palette page kPalettePage each time the
 * design-time Register runs.
 */
#include "pim/outlookcontacts/CloudOutlookContactsReg.h"

#include <typeinfo>

#include "pim/outlookcontacts/CloudOutlookContacts.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::outlookcontacts {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexOutlookContacts))});
}

}  // namespace nephora::outlookcontacts
