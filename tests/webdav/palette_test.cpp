// The WebDAV module on the palette, in the shared suite: twelve components in one routine.

#include <gtest/gtest.h>

#include "support/PaletteConformance.h"
#include "webdav/CloudWebDavReg.h"

namespace nephora::test {
namespace {

const PaletteModule kWebDavModules[] = {
    {"WebDav",
     &webdav::Register,
     {"TWexWebDav", "TWexCalDav", "TWexCardDav", "TiCloudContacts", "TiCloudCalendar",
      "TWexCardDavFilter", "TWexCalDavFilter", "TWexWebDavFilter", "TWexWebDavStorage",
      "TWexWebDavSync", "TWexWebDavDataSet", "TWexWebDavCollectionFieldDataSet"},
     {"TCheckTreeView", "TCustomWebDavDataSet", "TCustomWebDavCollectionFieldDataSet"}},
};

INSTANTIATE_TEST_SUITE_P(WebDav, PaletteRegistration, ::testing::ValuesIn(kWebDavModules),
                         PaletteModuleName);

}  // namespace
}  // namespace nephora::test
