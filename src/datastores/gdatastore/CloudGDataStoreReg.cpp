#include "datastores/gdatastore/CloudGDataStoreReg.h"

#include <typeinfo>

#include "datastores/gdatastore/CloudGDataStore.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::gdatastore {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGDataStore))});
}

}  // namespace nephora::gdatastore
