/*
 * Registers TWexCloudKit, found through its runtime type, as a component on the palette page
 * kPalettePage.
 */
#include "datastores/cloudkit/CloudCloudKitReg.h"

#include <typeinfo>

#include "datastores/cloudkit/CloudCloudKit.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::cloudkit {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudKit))});
}

}  // namespace nephora::cloudkit
