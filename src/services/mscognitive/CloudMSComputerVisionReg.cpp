/*
 * Puts the concrete computer-vision component on the palette, finding its class from its
 * type_info.
 */
#include "services/mscognitive/CloudMSComputerVisionReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/mscognitive/CloudMSComputerVision.h"

namespace nephora::mscognitive {

void RegisterMSComputerVision() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexMSComputerVision))});
}

}  // namespace nephora::mscognitive
