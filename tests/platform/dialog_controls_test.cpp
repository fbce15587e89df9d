// The controls of dialogs: the spin edit (its value within its bounds, none when both are 0,
// the Up and Down steps, the characters it takes), a button's modal result ending its form's
// modal loop, the combo box's values and text, and the group box's frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/drawing/Graphics.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Spin.h"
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

TEST(ComboBox, ValuesAndText) {
  auto form = MakeComponent<TForm>();
  auto* combo = CreateComponent<TComboBox>(form.get());
  combo->SetParent(form.get());
  TStringList values;
  values.SetCommaText("Red,Green,Grey");
  combo->SetItems(&values);
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };

  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "Green");
  combo->SetText("grey");  // letter case counts
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetText("Grey");
  EXPECT_EQ(combo->ItemIndex(), 2);
  combo->KeyDown(VK_UP);
  EXPECT_EQ(combo->Text(), "Green");
  combo->KeyDown(VK_DOWN);
  combo->KeyDown(VK_DOWN);  // the last value stays
  EXPECT_EQ(combo->Text(), "Grey");
  EXPECT_EQ(changes, 5);

  // A drop-down list never holds another text; a typed letter picks the next value with it.
  combo->Style = csDropDownList;
  combo->SetText("Blue");
  EXPECT_EQ(combo->Text(), "Grey");
  form->Show();
  combo->SetFocus();
  combo->KeyPress(U'r');
  EXPECT_EQ(combo->Text(), "Red");
  combo->KeyPress(U'g');
  EXPECT_EQ(combo->Text(), "Green");
  combo->KeyPress(U'g');
  EXPECT_EQ(combo->Text(), "Grey");
  combo->KeyPress(U'x');
  EXPECT_EQ(combo->Text(), "Grey");
  combo->SetItemIndex(-1);
  EXPECT_EQ(combo->Text(), "");
}

TEST(GroupBox, FramesItsControlsUnderItsCaption) {
  auto form = MakeComponent<TForm>();
  auto* group = CreateComponent<TGroupBox>(form.get());
  group->SetParent(form.get());
  group->Caption = "Account";
  auto* inside = CreateComponent<TSpinEdit>(form.get());
  inside->SetParent(group);
  inside->SetBounds(20, 30, 100, 22);
  EXPECT_EQ(inside->Parent(), group);
  TCanvas canvas(group->Width, group->Height);
  group->PaintTo(canvas, 0, 0);
  const int top = internal::MeasureTextExtent(group->Font(), "Wg").cy / 2;
  EXPECT_EQ(canvas.Pixels(0, top + 5), ColorToRGB(clBtnShadow));
  EXPECT_EQ(canvas.Pixels(group->Width - 1, top + 5), ColorToRGB(clBtnShadow));
  EXPECT_EQ(canvas.Pixels(2, top), ColorToRGB(clBtnShadow));  // the line left of the caption
  EXPECT_NE(canvas.Pixels(12, top), ColorToRGB(clBtnShadow));  // the caption covers it
}

}  // namespace
}  // namespace nephora::test
