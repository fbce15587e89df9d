/*
 * Registers TWexHiDrive on the palette page kPalettePage, finding its class through the type's
 * runtime type information.
 */
#include "storage/hidrive/CloudHiDriveReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "storage/hidrive/CloudHiDrive.h"

namespace nephora::hidrive {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexHiDrive))});
}

}  // namespace nephora::hidrive
