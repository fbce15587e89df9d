#include "storage/gdrive/CloudGDriveReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "storage/gdrive/CloudGDrive.h"

namespace nephora::gdrive {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGDrive))});
}

}  // namespace nephora::gdrive
