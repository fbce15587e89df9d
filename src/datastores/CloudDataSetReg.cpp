#include "datastores/CloudDataSetReg.h"

#include <typeinfo>

#include "datastores/CloudDataSet.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora {

void RegisterCloudDataSet() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TCloudDataSet))});
}

}  // namespace nephora
