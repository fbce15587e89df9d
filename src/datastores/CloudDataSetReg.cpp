/*
 * Puts the cloud data set component on the kPalettePage palette page.
 */
#include "datastores/CloudDataSetReg.h"

#include <typeinfo>

#include "datastores/CloudDataSet.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

void RegisterCloudDataSet() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TCloudDataSet))});
}

}  // namespace nephora
