/*
 * Registers the Google Contacts component class TWexGContacts on the design-time component
 * palette.
 */
#include "pim/gcontacts/CloudGContactsReg.h"

#include <typeinfo>

#include "pim/gcontacts/CloudGContacts.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::gcontacts {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGContacts))});
}

}  // namespace nephora::gcontacts
