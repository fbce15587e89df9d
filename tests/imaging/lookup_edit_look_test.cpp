// The lookup edit's frames (3D border, focus border, frames that hide the usual border), its
// transparency, the hint of a text wider than the edit, and the label's font.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "imaging/CloudLookupEdit.h"
#include "platform/drawing/Graphics.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// Test components (in a named namespace: GCC 12 takes the deletion of a component of an
// unnamed namespace's class, inlined whole, for a mismatched delete).
namespace nephora::lookup_edit_look_test {

/// A lookup edit on a system without themes, where the focus border is the edit's own.
class UnthemedLookupEdit : public TWexCloudLookupEdit {
 public:
  explicit UnthemedLookupEdit(TComponent* AOwner) : TWexCloudLookupEdit(AOwner) {
    FIsThemed = false;
  }
};

}  // namespace nephora::lookup_edit_look_test

namespace nephora::test {
namespace {

using lookup_edit_look_test::UnthemedLookupEdit;

class LookupEditLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = MakeComponent<TForm>();
    Form->SetBounds(0, 0, 400, 300);
    Form->Color = clYellow;
    Other = CreateComponent<TEdit>(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(100, 200, 150, 21);
    Form->Show();
    Other->SetFocus();
  }

  template <class T = TWexCloudLookupEdit>
  T* NewEdit() {
    auto* edit = CreateComponent<T>(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(100, 100, 150, 21);
    return edit;
  }

  static std::unique_ptr<TCanvas> Paint(TControl& Control) {
    auto canvas = std::make_unique<TCanvas>(Control.Width, Control.Height);
    Control.PaintTo(*canvas, 0, 0);
    return canvas;
  }

  std::unique_ptr<TForm> Form;
  TEdit* Other = nullptr;
};

TEST_F(LookupEditLookTest, FramesForEachBorderSetting) {
  const TColor shadow = ColorToRGB(clBtnShadow), highlight = ColorToRGB(clBtnHighlight),
               face = ColorToRGB(clBtnFace), window = ColorToRGB(clWindow),
               parent = ColorToRGB(clYellow), black = ColorToRGB(clBlack);
  struct Case {
    const char* Name;
    bool Themed;
    std::function<void(TWexCloudLookupEdit&)> Setup;
    TColor Corner;       // (0, 0)
    TColor Inside;       // (1, 1)
    TColor BottomRight;  // (width - 1, height - 1)
  } const cases[] = {
      {"the usual border", true, [](TWexCloudLookupEdit&) {}, shadow, window, shadow},
      {"Border3D", true, [](TWexCloudLookupEdit& e) { e.SetBorder3D(true); }, shadow, face,
       highlight},
      {"FocusBorderColor, unfocused: the border hidden in the parent's colour", true,
       [](TWexCloudLookupEdit& e) { e.FocusBorderColor = clLime; }, parent, parent, parent},
      {"FocusBorderColor, focused", true,
       [](TWexCloudLookupEdit& e) {
         e.FocusBorderColor = clLime;
         e.SetFocus();
       },
       ColorToRGB(clLime), window, ColorToRGB(clLime)},
      {"themed FocusBorder, mouse inside: the theme's border", true,
       [](TWexCloudLookupEdit& e) {
         e.SetFocusBorder(true);
         e.MouseEnter();
       },
       shadow, window, shadow},
      {"unthemed FocusBorder, mouse outside", false,
       [](TWexCloudLookupEdit& e) { e.SetFocusBorder(true); }, shadow, window, shadow},
      {"unthemed FocusBorder, mouse inside", false,
       [](TWexCloudLookupEdit& e) {
         e.SetFocusBorder(true);
         e.MouseEnter();
       },
       shadow, face, highlight},
      {"unthemed FocusBorder, mouse gone again", false,
       [](TWexCloudLookupEdit& e) {
         e.SetFocusBorder(true);
         e.MouseEnter();
         e.MouseLeave();
       },
       shadow, window, shadow},
      {"unthemed, disabled: no silver frame", false,
       [](TWexCloudLookupEdit& e) { e.SetEnabled(false); }, shadow, ColorToRGB(clSilver), shadow},
      {"themed, disabled: silver", true, [](TWexCloudLookupEdit& e) { e.SetEnabled(false); },
       ColorToRGB(clSilver), ColorToRGB(clSilver), ColorToRGB(clSilver)},
      {"flat, FocusBorder, focused: the 3D border in place of the line", true,
       [](TWexCloudLookupEdit& e) {
         e.SetFlat(true);
         e.SetFocusBorder(true);
         e.SetFocus();
       },
       shadow, face, highlight},
      {"flat, FocusBorder, unfocused: the line", true,
       [](TWexCloudLookupEdit& e) {
         e.SetFlat(true);
         e.SetFocusBorder(true);
       },
       parent, parent, black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWexCloudLookupEdit* edit =
        c.Themed ? NewEdit() : static_cast<TWexCloudLookupEdit*>(NewEdit<UnthemedLookupEdit>());
    edit->HandleNeeded();
    c.Setup(*edit);
    auto canvas = Paint(*edit);
    EXPECT_EQ(canvas->Pixels(0, 0), c.Corner);
    EXPECT_EQ(canvas->Pixels(1, 1), c.Inside);
    EXPECT_EQ(canvas->Pixels(edit->Width - 1, edit->Height - 1), c.BottomRight);
    Other->SetFocus();
  }
}

TEST_F(LookupEditLookTest, TheMouseRepaintsTheFocusBorder) {
  auto* edit = NewEdit();
  edit->Update();
  edit->MouseEnter();
  EXPECT_FALSE(edit->PaintPending());  // nothing to redraw without a focus border
  edit->MouseLeave();
  edit->SetFocusBorder(true);
  edit->Update();
  int heard = 0;
  edit->OnMouseEnter = [&](TObject*) { ++heard; };
  edit->OnMouseLeave = [&](TObject*) { ++heard; };
  edit->MouseEnter();
  EXPECT_TRUE(edit->PaintPending());
  edit->Update();
  edit->MouseLeave();
  EXPECT_TRUE(edit->PaintPending());
  EXPECT_EQ(heard, 2);
}

TEST_F(LookupEditLookTest, FocusKeepsTheTextRectangleOfTheLook) {
  // A focus colour and a focus width nudge the width; the flat rectangle must survive that.
  auto* flat = NewEdit();
  flat->HandleNeeded();
  flat->FlatParentColor = false;
  flat->SetFlat(true);
  flat->FocusColor = clAqua;
  flat->SetFocus();
  EXPECT_EQ(flat->GetRect(), (TRect{4, 3, 146, 17}));
  Other->SetFocus();
  EXPECT_EQ(flat->GetRect(), (TRect{4, 3, 146, 17}));
  flat->FocusWidthInc = 10;
  flat->SetFocus();
  EXPECT_EQ(flat->Width, 160);
  EXPECT_EQ(flat->GetRect(), (TRect{4, 3, 156, 17}));
  Other->SetFocus();
  EXPECT_EQ(flat->GetRect(), (TRect{4, 3, 146, 17}));

  // A borderless edit with a focus border is laid out as a flat one while focused.
  auto* plain = NewEdit();
  plain->HandleNeeded();
  plain->SetBorderStyle(bsNone);
  plain->SetFocusBorder(true);
  plain->SetFocus();
  EXPECT_EQ(plain->GetRect(), (TRect{4, 3, 146, 17}));
  Other->SetFocus();
  EXPECT_EQ(plain->GetRect(), (TRect{0, 0, 150, 21}));
  EXPECT_EQ(plain->Width, 150);
}

TEST_F(LookupEditLookTest, ATransparentEditShowsItsParentBehindTheText) {
  // A red patch of the form under the edit's left part.
  auto* patch = CreateComponent<TLabel>(Form.get());
  patch->SetParent(Form.get());
  patch->SetAutoSize(false);
  patch->SetBounds(90, 95, 30, 30);
  patch->Color = clRed;
  auto* edit = NewEdit();
  edit->SetBorderStyle(bsNone);
  edit->EmptyText = "Search here";

  auto opaque = Paint(*Form);
  EXPECT_EQ(opaque->Pixels(105, 118), ColorToRGB(clWindow));

  edit->SetTransparent(true);
  EXPECT_EQ(edit->Color, clWindow);
  auto clear = Paint(*Form);
  EXPECT_EQ(clear->Pixels(105, 118), ColorToRGB(clRed));     // the patch, at its place
  EXPECT_EQ(clear->Pixels(125, 118), ColorToRGB(clYellow));  // the form beside it
  EXPECT_EQ(clear->Pixels(245, 118), ColorToRGB(clYellow));
  // The empty text is drawn without a background of its own: no white around the letters.
  int white = 0, ink = 0;
  for (int x = 103; x < 160; ++x)
    for (int y = 102; y < 115; ++y) {
      const TColor pixel = clear->Pixels(x, y);
      white += pixel == ColorToRGB(clWindow);
      ink += pixel != ColorToRGB(clYellow) && pixel != ColorToRGB(clRed);
    }
  EXPECT_EQ(white, 0);
  EXPECT_GT(ink, 0);

  // The text is painted over what shows through.
  edit->SetText("MMMM");
  auto text = Paint(*edit);
  ink = 0;
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 15; ++y)
      ink += text->Pixels(x, y) != ColorToRGB(clYellow) && text->Pixels(x, y) != ColorToRGB(clRed);
  EXPECT_GT(ink, 0);
}

TEST_F(LookupEditLookTest, AWideTextBecomesTheHint) {
  auto* edit = NewEdit();
  edit->Hint = "Your name";
  edit->ShowHint = true;
  edit->SetPrefix("> ");
  const std::string wide(60, 'W');
  struct Case {
    const char* Name;
    bool Large;
    bool ShowHint;
    std::string Text;
    bool Shows;
    std::string HintStr;
    TPoint HintPos;
  } const cases[] = {
      {"a short text", true, true, "Ann", true, "Your name", {105, 126}},
      {"a wide text", true, true, wide, true, wide, {100, 100}},
      {"a wide text, not asked", false, true, wide, true, "Your name", {105, 126}},
      {"hints off", true, false, wide, false, wide, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    edit->HintShowLargeText = c.Large;
    edit->ShowHint = c.ShowHint;
    edit->SetText(c.Text);
    THintInfo info;
    EXPECT_EQ(edit->GetHintInfo(5, 10, info), c.Shows);
    if (!c.Shows) continue;
    EXPECT_EQ(info.HintControl, edit);
    EXPECT_EQ(info.HintStr, c.HintStr);
    EXPECT_EQ(info.HintPos, c.HintPos);
  }
}

TEST_F(LookupEditLookTest, TheLabelFontFollowsTheEditOnlyAsLoaded) {
  TFont labelFont;
  labelFont.Name = "DejaVu Serif";
  labelFont.SetSize(14);
  TFont formFont;
  formFont.Name = "DejaVu Sans Mono";

  // Made in code: the label shows LabelFont, until the parent's font changes.
  auto* made = NewEdit();
  made->SetLabelFont(&labelFont);
  made->SetLabelCaption("Made");
  EXPECT_EQ(made->EditLabel()->Font().Name, "DejaVu Serif");

  // Read from a form while following the parent's font: the label takes the edit's font.
  auto* read = CreateComponent<TWexCloudLookupEdit>(Form.get());
  read->SetLoading(true);
  read->SetParent(Form.get());
  read->SetBounds(100, 150, 150, 21);
  read->SetLabelFont(&labelFont);
  read->SetLabelCaption("Read");
  read->Loaded();
  EXPECT_EQ(read->EditLabel()->Font().Name, Form->Font().Name);
  read->SetLabelMargin(8);  // a label property write keeps that choice
  EXPECT_EQ(read->EditLabel()->Font().Name, Form->Font().Name);

  // With ShowError on, the label keeps LabelFont through loading and font changes.
  auto* error = CreateComponent<TWexCloudLookupEdit>(Form.get());
  error->SetLoading(true);
  error->SetParent(Form.get());
  error->ShowError = true;
  error->SetLabelFont(&labelFont);
  error->SetLabelCaption("Error");
  error->Loaded();
  EXPECT_EQ(error->EditLabel()->Font().Name, "DejaVu Serif");

  Form->SetFont(&formFont);
  EXPECT_EQ(made->EditLabel()->Font().Name, "DejaVu Sans Mono");
  EXPECT_EQ(read->EditLabel()->Font().Name, "DejaVu Sans Mono");
  EXPECT_EQ(error->EditLabel()->Font().Name, "DejaVu Serif");

  // A new resolution gives LabelFont the edit's font size.
  made->Font().SetSize(10);
  made->FontChanged();
  Form->ScaleForPPI(144);
  EXPECT_EQ(made->LabelFont()->Size(), 10);
  EXPECT_EQ(made->LabelFont()->Name, "DejaVu Serif");
}

}  // namespace
}  // namespace nephora::test
