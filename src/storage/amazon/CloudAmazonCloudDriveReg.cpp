#include "storage/amazon/CloudAmazonCloudDriveReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "storage/amazon/CloudAmazonCloudDrive.h"

namespace nephora::amazon {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexAmazonCloudDrive))});
}

}  // namespace nephora::amazon
