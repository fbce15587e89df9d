// The imaging modules on the palette: one row a module, in the shared suite.

#include <gtest/gtest.h>

#include "imaging/CloudImageReg.h"
#include "imaging/CloudLookupEditReg.h"
#include "imaging/exif/CloudExifReg.h"
#include "support/PaletteConformance.h"

namespace nephora::test {
namespace {

const PaletteModule kImagingModules[] = {
    {"CloudImage", &RegisterCloudImage, {"TWexCloudImage"}, {}},
    {"CloudLookupEdit", &RegisterCloudLookupEdit, {"TWexCloudLookupEdit"}, {}},
    {"CloudExif", &exif::Register, {"TWexCloudExifImage"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Imaging, PaletteRegistration, ::testing::ValuesIn(kImagingModules),
                         PaletteModuleName);

}  // namespace
}  // namespace nephora::test
