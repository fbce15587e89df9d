/*
 * Puts the TWexGDrive class, found through its type information, on the kPalettePage palette page.
 */
#include "storage/gdrive/CloudGDriveReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "storage/gdrive/CloudGDrive.h"

namespace nephora::gdrive {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGDrive))});
}

}  // namespace nephora::gdrive
