// The data-store modules on the palette: one row a module, in the shared suite.

#include <gtest/gtest.h>

#include "datastores/cloudkit/CloudCloudKitReg.h"
#include "datastores/dropboxdatastore/CloudDropBoxDataStoreReg.h"
#include "datastores/firebase/CloudFirebaseReg.h"
#include "datastores/gdatastore/CloudGDataStoreReg.h"
#include "datastores/pryv/CloudPryvReg.h"
#include "datastores/tabulo/CloudTabuloReg.h"
#include "support/PaletteConformance.h"

namespace nephora::test {
namespace {

// Each row gives a module's name, its Register function, and two lists of class names for the
// shared suite to check. Firebase's second list is empty, and Tabulo registers three classes in
// its first list.
const PaletteModule kDataStoreModules[] = {
    {"CloudKit", &cloudkit::Register, {"TWexCloudKit"}, {"TWexCustomCloudKit"}},
    {"DropBoxDataStore",
     &dropboxdatastore::Register,
     {"TWexDropBoxDataStore"},
     {"TWexCustomDropBoxDataStore"}},
    {"Firebase", &firebase::Register, {"TWexFirebase", "TWexFirebaseObjectDatabase"}, {}},
    {"GDataStore", &gdatastore::Register, {"TWexGDataStore"}, {"TWexCustomGDataStore"}},
    {"Pryv", &pryv::Register, {"TWexPryv"}, {"TWexCustomPryv"}},
    {"Tabulo",
     &tabulo::Register,
     {"TWexTabulo", "TWexTabuloDataSet", "TWexTabuloConnection"},
     {"TWexCustomTabulo"}},
};

// PaletteModuleName names each instance after its row, so a failure reports the module rather than
// an index.
INSTANTIATE_TEST_SUITE_P(DataStores, PaletteRegistration, ::testing::ValuesIn(kDataStoreModules),
                         PaletteModuleName);

}  // namespace
}  // namespace nephora::test
