// The storage modules on the palette: one row a module, in the shared suite.

#include <gtest/gtest.h>

#include "storage/amazon/CloudAmazonCloudDriveReg.h"
#include "storage/box/CloudBoxNetReg.h"
#include "storage/dropbox/CloudDropBoxReg.h"
#include "storage/gdrive/CloudGDriveReg.h"
#include "storage/hidrive/CloudHiDriveReg.h"
#include "storage/hubic/CloudHubicReg.h"
#include "storage/onedrive/CloudWinLiveReg.h"
#include "storage/treeview/CloudTreeViewAdapter.h"
#include "storage/yandex/CloudYandexDiskReg.h"
#include "support/PaletteConformance.h"

namespace nephora::test {
namespace {

// Each row gives a module's display name and its Register function, then two lists of class names;
// the lists may differ in length, as OneDrive's first list has two names and TreeView's second
// list is empty.
const PaletteModule kStorageModules[] = {
    {"Amazon", &amazon::Register, {"TWexAmazonCloudDrive"}, {"TWexCustomAmazonCloudDrive"}},
    {"Box", &box::Register, {"TWexBoxNetDrive"}, {"TWexCustomBoxNetDrive"}},
    {"DropBox", &dropbox::Register, {"TWexDropBox"}, {"TWexCustomDropBox"}},
    {"GDrive", &gdrive::Register, {"TWexGDrive"}, {"TWexCustomGDrive"}},
    {"HiDrive", &hidrive::Register, {"TWexHiDrive"}, {"TWexCustomHiDrive"}},
    {"Hubic", &hubic::Register, {"TWexHubic"}, {"TWexCustomHubic"}},
    {"OneDrive", &onedrive::Register, {"TWexSkyDrive", "TWexOneDrive"}, {"TWexCustomSkyDrive"}},
    {"TreeView", &treeview::Register, {"TCloudTreeViewAdapter"}, {}},
    {"Yandex", &yandex::Register, {"TWexYandexDisk"}, {"TWexCustomYandexDisk"}},
};

// Runs the shared PaletteRegistration suite once for each row, under the "Storage" prefix.
// PaletteModuleName names each instance, and gtest requires those names to be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Storage, PaletteRegistration, ::testing::ValuesIn(kStorageModules),
                         PaletteModuleName);

}  // namespace
}  // namespace nephora::test
