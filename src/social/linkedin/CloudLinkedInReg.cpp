#include "social/linkedin/CloudLinkedInReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "social/linkedin/CloudLinkedIn.h"

namespace nephora::linkedin {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexLinkedIn))});
}

}  // namespace nephora::linkedin
