#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/Classes.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "storage/dropbox/CloudDropBox.h"
#include "storage/dropbox/CloudDropBoxReg.h"

namespace nephora::dropbox {
namespace {

long PaletteCount(const std::string& ClassName) {
  const std::vector<TPaletteEntry> all = PaletteComponents();
  return std::count_if(all.begin(), all.end(),
                       [&](const TPaletteEntry& e) { return e.Class->ClassName() == ClassName; });
}

TEST(DropBoxRegistration, RegisterPutsTheComponentOnTheLibraryPage) {
  // Nothing lands on the palette while the library loads.
  EXPECT_EQ(PalettePage("TWexDropBox"), "");
  Register();
  Register();
  EXPECT_EQ(PalettePage("TWexDropBox"), "Quarn Cloud");
  EXPECT_EQ(PaletteCount("TWexDropBox"), 1);
  EXPECT_EQ(PalettePage("TWexCustomDropBox"), "");  // the logic class is not a palette item

  // The design-time side makes the component from its palette entry.
  const std::vector<TPaletteEntry> all = PaletteComponents();
  const auto entry = std::find_if(all.begin(), all.end(), [](const TPaletteEntry& e) {
    return e.Class->ClassName() == "TWexDropBox";
  });
  ASSERT_NE(entry, all.end());
  EXPECT_EQ(entry->Class, FindClass("TWexDropBox"));
  std::unique_ptr<TObject> made = entry->Class->Create();
  auto* box = dynamic_cast<TWexDropBox*>(made.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->ClassName(), "TWexDropBox");
  EXPECT_FALSE(box->ExternalBrowser);
  EXPECT_EQ(box->App()->CallBackPort, 8888);  // the inherited construction step ran

  // Dropped on a form: the owner frees it.
  auto form = MakeComponent<TComponent>();
  TComponent* placed = entry->Class->CreateComponent(form.get());
  ASSERT_NE(dynamic_cast<TWexDropBox*>(placed), nullptr);
  EXPECT_EQ(placed->Owner(), form.get());
}

}  // namespace
}  // namespace nephora::dropbox
