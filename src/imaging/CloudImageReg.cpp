/*
 * Puts the image control's class on the palette page kPalettePage with a single registration call.
 */
#include "imaging/CloudImageReg.h"

#include <typeinfo>

#include "imaging/CloudImage.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

void RegisterCloudImage() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudImage))});
}

}  // namespace nephora
