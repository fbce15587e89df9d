/*
 * Registers TWexGDataStore on the design-time palette page kPalettePage, finding its class from
 * the component's runtime type.
 */
#include "datastores/gdatastore/CloudGDataStoreReg.h"

#include <typeinfo>

#include "datastores/gdatastore/CloudGDataStore.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::gdatastore {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGDataStore))});
}

}  // namespace nephora::gdatastore
