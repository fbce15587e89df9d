#include "storage/hubic/CloudHubicReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "storage/hubic/CloudHubic.h"

namespace nephora::hubic {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexHubic))});
}

}  // namespace nephora::hubic
