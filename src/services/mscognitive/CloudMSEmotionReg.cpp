/*
 * Puts the concrete emotion component on the palette, finding its class from its type_info.
 */
#include "services/mscognitive/CloudMSEmotionReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/mscognitive/CloudMSEmotion.h"

namespace nephora::mscognitive {

void RegisterMSEmotion() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexMSEmotion))});
}

}  // namespace nephora::mscognitive
