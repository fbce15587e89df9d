#include "imaging/CloudImageReg.h"

#include <typeinfo>

#include "imaging/CloudImage.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora {

void RegisterCloudImage() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudImage))});
}

}  // namespace nephora
