#include "services/mscognitive/CloudMSEmotionReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "services/mscognitive/CloudMSEmotion.h"

namespace nephora::mscognitive {

void RegisterMSEmotion() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexMSEmotion))});
}

}  // namespace nephora::mscognitive
