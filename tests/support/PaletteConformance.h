#pragma once
// The palette registration every component module shares, run over a table of the modules of
// a test program: a module's Register routine puts its classes on the library's page in the
// order given, each once however often it runs; the logic classes beside them stay off; the
// design-time side makes each class by its name, alone and on a form. None of the classes was on
// the palette before the first test ran: no module registers while the library loads. A test
// program lists its modules:
//
//   const test::PaletteModule kModules[] = {
//       {"Twitter", &twitter::Register, {"TWexTwitter"}, {"TWexCustomTwitter"}},
//   };
//   INSTANTIATE_TEST_SUITE_P(Social, PaletteRegistration, ::testing::ValuesIn(kModules),
//                            test::PaletteModuleName);

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::test {

/// One module's row of the table.
struct PaletteModule {
  const char* Name;                     // the instance's name in the test list
  void (*Register)();                   // the module's Register routine
  std::vector<std::string> Classes;     // on the library's page, in this order
  std::vector<std::string> OffPalette;  // registered classes that are no palette items
};

inline void PrintTo(const PaletteModule& Module, std::ostream* Out) {
  *Out << Module.Name;
}

inline std::string PaletteModuleName(const ::testing::TestParamInfo<PaletteModule>& Info) {
  return Info.param.Name;
}

/// The palette as it stood before the first test of the program ran.
inline std::vector<TPaletteEntry>& PaletteAtStart() {
  static std::vector<TPaletteEntry> entries;
  return entries;
}

class PaletteAtStartEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { PaletteAtStart() = PaletteComponents(); }
};

// Taken once per program, after every library unit has loaded and before any test.
inline ::testing::Environment* const kPaletteAtStart =
    ::testing::AddGlobalTestEnvironment(new PaletteAtStartEnvironment);

class PaletteRegistration : public ::testing::TestWithParam<PaletteModule> {};

TEST_P(PaletteRegistration, PutsItsClassesOnTheLibraryPageOnceInOrder) {
  const PaletteModule& m = GetParam();
  auto ours = [&m](const std::string& Name) {
    return std::find(m.Classes.begin(), m.Classes.end(), Name) != m.Classes.end();
  };
  for (const TPaletteEntry& e : PaletteAtStart())
    EXPECT_FALSE(ours(e.Class->ClassName())) << e.Class->ClassName() << " was on the palette "
                                             << "before any Register ran";
  m.Register();
  m.Register();

  std::vector<std::string> listed;
  for (const TPaletteEntry& e : PaletteComponents()) {
    if (!ours(e.Class->ClassName())) continue;
    EXPECT_EQ(e.Page, kPalettePage) << e.Class->ClassName();
    listed.push_back(e.Class->ClassName());
  }
  EXPECT_EQ(listed, m.Classes);  // each once, in the order given
  for (const std::string& name : m.OffPalette) EXPECT_EQ(PalettePage(name), "") << name;

  // Made alone and placed on a form, each is that very class, not a relative.
  const std::unique_ptr<TComponent> form = MakeComponent<TComponent>();
  for (const std::string& name : m.Classes) {
    SCOPED_TRACE(name);
    const TClass* cls = GetClass(name);
    ASSERT_NE(cls, nullptr);
    const std::unique_ptr<TObject> made = cls->Create();
    ASSERT_NE(made, nullptr);
    const TObject& madeObject = *made;
    EXPECT_EQ(ClassOfType(typeid(madeObject)), cls);
    EXPECT_EQ(made->ClassName(), name);
    TComponent* placed = cls->CreateComponent(form.get());
    ASSERT_NE(placed, nullptr);
    const TComponent& placedObject = *placed;
    EXPECT_EQ(ClassOfType(typeid(placedObject)), cls);
    EXPECT_EQ(placed->Owner(), form.get());
  }
}

}  // namespace nephora::test
