#include "datastores/cloudkit/CloudCloudKitReg.h"

#include <typeinfo>

#include "datastores/cloudkit/CloudCloudKit.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::cloudkit {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudKit))});
}

}  // namespace nephora::cloudkit
