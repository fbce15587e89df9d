/*
 * Adds the TWexLinkedIn class, looked up from its type information, to the component palette page
 * kPalettePage.
 */
#include "social/linkedin/CloudLinkedInReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/linkedin/CloudLinkedIn.h"

namespace nephora::linkedin {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexLinkedIn))});
}

}  // namespace nephora::linkedin
