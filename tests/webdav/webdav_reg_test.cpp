// Palette registration of the WebDAV family.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "webdav/CloudWebDavReg.h"

namespace nephora::webdav {
namespace {

// The library's twelve components must reach the palette only through Register, all on one page,
// each listed once and in the order of the family list, and each must be creatable with a form as
// its owner.
TEST(WebDavRegistration, RegisterPutsTheTwelveComponentsOnTheLibraryPageInOrder) {
  const std::vector<std::string> family = {
      "TWexWebDav",       "TWexCalDav",        "TWexCardDav",
      "TiCloudContacts",  "TiCloudCalendar",   "TWexCardDavFilter",
      "TWexCalDavFilter", "TWexWebDavFilter",  "TWexWebDavStorage",
      "TWexWebDavSync",   "TWexWebDavDataSet", "TWexWebDavCollectionFieldDataSet",
  };
  // Nothing lands on the palette while the library loads.
  for (const std::string& name : family) EXPECT_EQ(PalettePage(name), "") << name;
  // Register runs twice so that the later comparison with family, which would see any name twice,
  // shows a repeated call adds no second entry.
  Register();
  Register();

  std::vector<std::string> listed;
  const std::set<std::string> names(family.begin(), family.end());
  for (const TPaletteEntry& entry : PaletteComponents()) {
    // Entries of classes outside the family are skipped, so the palette may hold other components
    // without failing the order check.
    if (names.count(entry.Class->ClassName()) == 0) continue;
    EXPECT_EQ(entry.Page, "Quarn Cloud");
    listed.push_back(entry.Class->ClassName());
  }
  EXPECT_EQ(listed, family);  // each once, in the palette's order
  for (const char* other :
       {"TCheckTreeView", "TCustomWebDavDataSet", "TCustomWebDavCollectionFieldDataSet"})
    EXPECT_EQ(PalettePage(other), "") << other;

  // The design-time side places each one on a form.
  auto form = MakeComponent<TComponent>();
  for (const std::string& name : family) {
    SCOPED_TRACE(name);
    // ASSERT ends the test at the first class the registry cannot find, and SCOPED_TRACE reports
    // which name it was.
    const TClass* cls = FindClass(name);
    ASSERT_NE(cls, nullptr);
    TComponent* placed = cls->CreateComponent(form.get());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->ClassName(), name);
    EXPECT_EQ(placed->Owner(), form.get());
  }
}

}  // namespace
}  // namespace nephora::webdav
