#include "pim/livecontacts/CloudLiveContactsReg.h"

#include <typeinfo>

#include "pim/livecontacts/CloudLiveContacts.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::livecontacts {

// Lists TWexLiveContacts on palette page kPalettePage, passing the class looked up from its
// run-time type.
void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexLiveContacts))});
}

}  // namespace nephora::livecontacts
