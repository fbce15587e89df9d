/*
 * Puts the data-store adapter component on the kPalettePage palette page.
 */
#include "datastores/CloudDataAdapterReg.h"

#include <typeinfo>

#include "datastores/CloudDataAdapter.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

void RegisterCloudDataAdapter() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TCloudDataStoreAdapter))});
}

}  // namespace nephora
