/*
 * Registers the Amazon Cloud Drive component on the palette page kPalettePage, passing the class
 * found from its type information.
 */
#include "storage/amazon/CloudAmazonCloudDriveReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "storage/amazon/CloudAmazonCloudDrive.h"

namespace nephora::amazon {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexAmazonCloudDrive))});
}

}  // namespace nephora::amazon
