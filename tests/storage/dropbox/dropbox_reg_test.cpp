#include <gtest/gtest.h>

#include <memory>

#include "platform/objects/Classes.h"
#include "platform/objects/TypInfo.h"
#include "storage/dropbox/CloudDropBox.h"

namespace nephora::dropbox {
namespace {

// The design-time side makes the component by its class name (its place on the palette is in
// the storage folder's palette table).
TEST(DropBoxRegistration, TheClassMadeByNameRunsTheInheritedConstructionStep) {
  std::unique_ptr<TObject> made = FindClass("TWexDropBox")->Create();
  auto* box = dynamic_cast<TWexDropBox*>(made.get());
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->ExternalBrowser);
  EXPECT_EQ(box->App()->CallBackPort, 8888);
}

}  // namespace
}  // namespace nephora::dropbox
