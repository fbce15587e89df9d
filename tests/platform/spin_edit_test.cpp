// The spin edit: its value within its bounds (none when both are 0), the Up and Down steps and
// the characters it takes; a button's modal result ending its form's modal loop.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Forms.h"
#include "platform/Spin.h"
#include "support/ModalWatchdog.h"

namespace nephora::test {
namespace {

TEST(SpinEdit, ValueStepsAndBounds) {
  struct Case {
    const char* Name;
    int Min;
    int Max;
    std::string Text;
    int Value;
  } const cases[] = {
      {"unbounded, large", 0, 0, "70000", 70000}, {"unbounded, negative", 0, 0, "-12", -12},
      {"not a number", 0, 0, "12a", 0},           {"empty", 0, 0, "", 0},
      {"above the range", 1, 10, "11", 10},       {"below the range", 1, 10, "-3", 1},
  };
  auto form = MakeComponent<TForm>();
  auto* spin = CreateComponent<TSpinEdit>(form.get());
  spin->SetParent(form.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    spin->MinValue = c.Min;
    spin->MaxValue = c.Max;
    spin->SetText(c.Text);
    EXPECT_EQ(spin->Value(), c.Value);
  }
  spin->MinValue = 0;
  spin->MaxValue = 0;
  spin->SetValue(65535);
  spin->Increment = 5;
  int changes = 0;
  spin->OnChange = [&](TObject*) { ++changes; };
  spin->KeyDown(VK_UP);
  EXPECT_EQ(spin->Text(), "65540");
  EXPECT_TRUE(spin->Modified());
  spin->KeyDown(VK_DOWN);
  spin->KeyDown(VK_DOWN);
  EXPECT_EQ(spin->Value(), 65530);
  EXPECT_EQ(changes, 3);

  form->Show();
  spin->SetFocus();
  spin->SetText("");
  spin->TypeText("-4x2.5");
  EXPECT_EQ(spin->Text(), "-425");
}

TEST(Button, AModalResultClosesItsModalForm) {
  auto form = MakeComponent<TForm>();
  auto* ok = CreateComponent<TButton>(form.get());
  ok->SetParent(form.get());
  ok->ModalResult = mrOk;
  auto* plain = CreateComponent<TButton>(form.get());
  plain->SetParent(form.get());
  int clicks = 0;
  plain->OnClick = [&](TObject*) { ++clicks; };
  ModalWatchdog watchdog([&] { form->Close(); });
  SetModalScript([&](TForm&) {
    plain->Click();  // no result: the form stays open
    EXPECT_TRUE(form->Visible());
    ok->Click();
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(form->Visible());
}

}  // namespace
}  // namespace nephora::test
