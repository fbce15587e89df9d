#include "datastores/CloudDataAdapterReg.h"

#include <typeinfo>

#include "datastores/CloudDataAdapter.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora {

void RegisterCloudDataAdapter() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TCloudDataStoreAdapter))});
}

}  // namespace nephora
