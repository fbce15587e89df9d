#include "services/iploc/CloudIPLocReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/iploc/CloudIPLoc.h"

namespace nephora::iploc {

// One component, named by its C++ type.
void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexIPLocation))});
}

}  // namespace nephora::iploc
