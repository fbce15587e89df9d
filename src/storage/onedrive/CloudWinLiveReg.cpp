/*
 * Registers both OneDrive component classes on kPalettePage, each looked up by its runtime type.
 */
#include "storage/onedrive/CloudWinLiveReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "storage/onedrive/CloudWinLive.h"

namespace nephora::onedrive {

void Register() {
  RegisterComponents(kPalettePage,
                     {ClassOfType(typeid(TWexSkyDrive)), ClassOfType(typeid(TWexOneDrive))});
}

}  // namespace nephora::onedrive
