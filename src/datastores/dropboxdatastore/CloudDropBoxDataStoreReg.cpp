/*
 * Registers TWexDropBoxDataStore, the signed-in Dropbox Datastore component, on the palette page
 * kPalettePage, found by its runtime type.
 */
#include "datastores/dropboxdatastore/CloudDropBoxDataStoreReg.h"

#include <typeinfo>

#include "datastores/dropboxdatastore/CloudDropBoxDataStore.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::dropboxdatastore {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexDropBoxDataStore))});
}

}  // namespace nephora::dropboxdatastore
