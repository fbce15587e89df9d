#include "services/mscognitive/CloudMSComputerVisionReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "services/mscognitive/CloudMSComputerVision.h"

namespace nephora::mscognitive {

void RegisterMSComputerVision() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexMSComputerVision))});
}

}  // namespace nephora::mscognitive
