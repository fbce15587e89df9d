// Screen scaling, fonts and forms as toolbox routines, and the control screenshot. The
// screen is configured (monitors, mouse position); fonts come from the fixture fontconfig
// file, which lists DejaVu only.

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/StringList.h"
#include "platform/system/Threads.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

// Fontconfig keeps its configuration for the life of the process; LeakSanitizer would report
// it at exit.
extern "C" const char* __lsan_default_suppressions() {
  // Each line of the returned text is one suppression, naming a shared library whose leaked
  // allocations are not reported.
  return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}

// A form class the scaling leaves at its size (in a named namespace, for GCC 12's sake).
namespace nephora::screen_test {

// Only ClassName differs from TForm, so the width that ScaleForCurrentDPI leaves unchanged on this
// form can come from the returned name alone.
class TPopup : public TForm {
 public:
  explicit TPopup(TComponent* AOwner) : TForm(AOwner) {}
  std::string ClassName() const override { return "TCloudCustomPopupForm"; }
};

/// A windowed control that draws a black bar across its top rows over its background.
class TBarControl : public TWinControl {
 public:
  explicit TBarControl(TComponent* AOwner) : TWinControl(AOwner) {}

 protected:
  // The fill covers x from 0 to Width and rows 0 and 1. The screenshot test expects black at row 1
  // and the control's Color at row 2, so the rectangle's bottom edge is exclusive.
  void PaintWindow(TCanvas& Canvas) override {
    Canvas.Brush.Color = clBlack;
    Canvas.FillRect({0, 0, Width, 2});
  }
};

}  // namespace nephora::screen_test

namespace nephora {
namespace {

using screen_test::TBarControl;
using screen_test::TPopup;

// Fontconfig reads FONTCONFIG_FILE once, when it is first initialised.
const bool ScreenFontsConfigured = [] {
  ::setenv("FONTCONFIG_FILE", (std::string(NEPHORA_TEST_DATA) + "/pictures/fonts.conf").c_str(), 1);
  // The bool only makes the setenv call run during static initialisation, before any test in this
  // file starts.
  return true;
}();

// Each test gets one 2880 by 1620 monitor at 144 pixels per inch, so a scale against 96 comes out
// as 1.5.
class CloudUtilsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    TMonitor monitor;
    monitor.BoundsRect = {0, 0, 2880, 1620};
    monitor.PixelsPerInch = 144;
    Screen->SetMonitors({monitor});
  }
  // TearDown clears the monitors, the cursor position and the main form, so the next test starts
  // from the defaults.
  void TearDown() override {
    Screen->SetMonitors({});
    Screen->CursorPos = {};
    Application->SetMainForm(nullptr);
  }
};

// A dpi of 0 asks for the form's own PixelsPerInch. On the 144 monitor, 144 / 96 = 1.5 and 144 /
// 120 = 1.2. Scaled off, a component with no form, and no component with no main form each give 1.
TEST_F(CloudUtilsScreen, TheScaleComesFromTheMonitorOfTheComponentsForm) {
  auto form = MakeComponent<TForm>();
  auto* child = CreateComponent<TBarControl>(form.get());
  child->SetParent(form.get());
  auto* plain = CreateComponent<TComponent>(form.get());
  auto loose = MakeComponent<TComponent>();
  auto unscaled = MakeComponent<TForm>();
  unscaled->Scaled = false;
  auto designedAt120 = MakeComponent<TForm>();
  designedAt120->PixelsPerInch = 120;

  struct Case {
    const char* name;
    const TComponent* owner;
    int dpi;
    float scale;
  } const cases[] = {
      {"the form itself", form.get(), 96, 1.5f},
      {"a control on it", child, 96, 1.5f},
      {"a component it owns", plain, 96, 1.5f},
      {"default: the design resolution", form.get(), 0, 1.5f},
      {"designed at 120", designedAt120.get(), 0, 1.2f},
      {"designed at 120, asked for 96", designedAt120.get(), 96, 1.5f},
      {"scaling off", unscaled.get(), 96, 1.0f},
      {"no owner form", loose.get(), 96, 1.0f},
      {"nothing, without a main form", nullptr, 96, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(TCloudUtils::GetDPIScale(c.owner, c.dpi), c.scale);
    // IsHighDPIScale must agree with GetDPIScale, returning true exactly when the scale is above
    // 1.
    EXPECT_EQ(TCloudUtils::IsHighDPIScale(c.owner, c.dpi), c.scale > 1);
  }
  // With no component, the main form is used: designed at 120 it gives 1.2, and with its
  // PixelsPerInch at 0 the result falls back to 1.
  Application->SetMainForm(designedAt120.get());
  EXPECT_FLOAT_EQ(TCloudUtils::GetDPIScale(nullptr, 0), 1.2f);
  designedAt120->PixelsPerInch = 0;
  EXPECT_FLOAT_EQ(TCloudUtils::GetDPIScale(nullptr, 0), 1.0f);

  // The monitor that shows the form decides.
  TMonitor left;
  left.BoundsRect = {0, 0, 1000, 800};
  TMonitor right;
  right.BoundsRect = {1000, 0, 3000, 1200};
  right.PixelsPerInch = 192;
  Screen->SetMonitors({left, right});
  // At x 1100 the form lies on the right monitor, and 192 / 96 gives 2. Moved back to x 10 it is
  // on the left monitor, whose expected scale is 1.
  form->SetBounds(1100, 10, 300, 200);
  EXPECT_FLOAT_EQ(TCloudUtils::GetDPIScale(child, 96), 2.0f);
  form->SetBounds(10, 10, 300, 200);
  EXPECT_FLOAT_EQ(TCloudUtils::GetDPIScale(child, 96), 1.0f);
}

// Bounds scale by 1.5 from their origin, so the panel at 10,10 sized 100 by 50 becomes 15,15 sized
// 150 by 75, that is the rect 15,15,165,90. The form's 300 by 201 becomes 450 by 302.
TEST_F(CloudUtilsScreen, ScalingForTheCurrentResolutionBringsFontsTo96AndScalesTheForm) {
  auto form = MakeComponent<TForm>();
  form->SetBounds(0, 0, 300, 201);
  auto* panel = CreateComponent<TBarControl>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(10, 10, 100, 50);
  // Fonts made at the screen's 144 pixels per inch: 16 pixels is 11 at 96.
  panel->Font().PixelsPerInch = 144;
  panel->Font().Height = -16;
  panel->FontChanged();
  auto* label = CreateComponent<TBarControl>(form.get());
  label->SetParent(panel);
  label->Font().PixelsPerInch = 144;
  label->Font().Height = -16;
  label->FontChanged();

  // One call on the form also reaches the label nested in the panel; both fonts end at -17.
  TCloudUtils::ScaleForCurrentDPI(form.get());
  EXPECT_EQ(panel->Font().Height, -17);  // -11 at 96, then -16.5 at 144
  EXPECT_EQ(label->Font().Height, -17);
  EXPECT_EQ(panel->BoundsRect(), (TRect{15, 15, 165, 90}));
  EXPECT_EQ(form->Width, 450);
  EXPECT_EQ(form->Height, 302);  // 301.5, halves to even

  // The popup keeps its 100 width, while its item goes from 10 to 15.
  auto popup = MakeComponent<TPopup>();
  popup->SetBounds(0, 0, 100, 100);
  auto* item = CreateComponent<TBarControl>(popup.get());
  item->SetParent(popup.get());
  item->SetBounds(0, 0, 10, 10);
  TCloudUtils::ScaleForCurrentDPI(popup.get());
  EXPECT_EQ(popup->Width, 100);
  EXPECT_EQ(item->Width, 15);  // its controls are scaled all the same

  auto unscaled = MakeComponent<TForm>();
  unscaled->Scaled = false;
  // With Scaled off, the form's 320 width stays as it is. Null is then accepted by both scaling
  // routines.
  TCloudUtils::ScaleForCurrentDPI(unscaled.get());
  EXPECT_EQ(unscaled->Width, 320);
  TCloudUtils::ScaleForCurrentDPI(nullptr);
  TCloudUtils::ScaleForDPI(nullptr, 144);
  // An explicit 288 against the 144 already applied doubles the item, from 15 to 30.
  TCloudUtils::ScaleForDPI(item, 288);
  EXPECT_EQ(item->Width, 30);
}

// Each row is n * num / den rounded to the nearest integer, with halves away from zero: 5*3/2 =
// 7.5 gives 8, -7/-2 = 3.5 gives 4, and 7/3 gives 2. A zero denominator gives -1. 2147483647*2/4 =
// 1073741823.5 gives 1073741824, so the product is formed wider than int. Results beyond int clamp
// to its limits.
TEST(CloudUtilsScaling, MulDivRoundsHalvesAwayFromZeroAndSetFontSizeGoesThroughPoints) {
  struct Case {
    int n, num, den, expected;
  } const cases[] = {
      {5, 3, 2, 8},
      {-5, 3, 2, -8},
      {1, 1, 0, -1},
      {2147483647, 2, 4, 1073741824},
      {7, 1, 3, 2},
      {-7, 1, -2, 4},
      {2147483647, 2147483647, 1, std::numeric_limits<int>::max()},
      {-2147483647, 2, 1, std::numeric_limits<int>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.num) + " " + std::to_string(c.den));
    EXPECT_EQ(TCloudUtils::MulDivInt(c.n, c.num, c.den), c.expected);
  }
  // The float version does not round, so 7.5 stays 7.5; a zero denominator gives -1 here as well.
  EXPECT_FLOAT_EQ(TCloudUtils::MulDivSingle(5, 3, 2), 7.5f);
  EXPECT_FLOAT_EQ(TCloudUtils::MulDivSingle(-1.5f, 0.5f, 3), -0.25f);
  EXPECT_FLOAT_EQ(TCloudUtils::MulDivSingle(5, 3, 0), -1);

  // SetFontSize turns pixels at 96 into whole points (size * 72 / 96), then turns them back into a
  // negative height at 96 * scale pixels per inch. For example, 16 px is 12 pt, and at scale 1.5
  // that is 12 * 144 / 72 = 24.
  struct FontCase {
    float size, scale;
    int height;
  } const fonts[] = {
      {16, 1.5f, -24},  // 12 points at 144
      {16, 1, -16},
      {13, 1, -13},      // 9.75 points round to 10, 13.33 pixels to 13
      {11, 1.25f, -13},  // 8.25 points to 8, 13.33 pixels at 120 to 13
  };
  for (const FontCase& f : fonts) {
    SCOPED_TRACE(f.size);
    TFont font;
    TCloudUtils::SetFontSize(&font, f.size, f.scale);
    EXPECT_EQ(font.Height, f.height);
  }
  // A null font is accepted without throwing.
  TCloudUtils::SetFontSize(nullptr, 16, 1);
}

// Ownership and parentage differ here. control is owned by holder, which form owns, but its parent
// is panel, whose parent is outer. GetOwnerForm therefore follows owners to form, and
// GetParentForm follows parents to outer.
TEST(CloudUtilsForms, OwnerAndParentFormsAndTheMousePosition) {
  auto form = MakeComponent<TForm>();
  auto* holder = CreateComponent<TComponent>(form.get());
  auto* owned = CreateComponent<TComponent>(holder);
  auto* control = CreateComponent<TBarControl>(holder);
  auto* panel = CreateComponent<TBarControl>(form.get());
  auto outer = MakeComponent<TForm>();
  panel->SetParent(outer.get());
  control->SetParent(panel);

  EXPECT_EQ(TCloudUtils::GetOwnerForm(owned), form.get());
  EXPECT_EQ(TCloudUtils::GetOwnerForm(holder), form.get());
  EXPECT_EQ(TCloudUtils::GetOwnerForm(form.get()), nullptr);  // not itself
  EXPECT_EQ(TCloudUtils::GetOwnerForm(nullptr), nullptr);
  EXPECT_EQ(TCloudUtils::GetParentForm(control), outer.get());
  EXPECT_EQ(TCloudUtils::GetParentForm(nullptr), nullptr);
  // With form placed inside outer, GetParentForm climbs past it. The parent is removed again
  // afterwards.
  form->SetParent(outer.get());
  EXPECT_EQ(TCloudUtils::GetParentForm(form.get()), outer.get());  // the topmost
  form->SetParent(nullptr);

  // The negative y is kept, and the cursor position comes back as a TPointF with the same values.
  // This test has no fixture, so it resets CursorPos itself.
  Screen->CursorPos = {640, -12};
  EXPECT_EQ(TCloudUtils::GetMousePos(), (TPointF{640, -12}));
  Screen->CursorPos = {};
}

// The list starts with a stale entry and an OnChange counter. GetFonts must replace the contents
// rather than append, and may signal at most two changes.
TEST(CloudUtilsFonts, GetFontsListsEachInstalledFamilyOnceSorted) {
  TStringList fonts;
  fonts.Add("stale");
  int updates = 0;
  fonts.OnChange = [&](TObject*) { ++updates; };
  TCloudUtils::GetFonts(fonts);
  std::vector<std::string> names;
  for (int i = 0; i < fonts.Count(); ++i) names.push_back(fonts.Strings(i));
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "DejaVu Math TeX Gyre", "DejaVu Sans", "DejaVu Sans Condensed", "DejaVu Sans Light",
                "DejaVu Sans Mono", "DejaVu Serif", "DejaVu Serif Condensed"}));
  EXPECT_LE(updates, 2);  // the filling is one update, the sort another
}

// Before HandleNeeded, the result is a transparent 8 by 6 picture that is still white. After it,
// the control paints its Color and the black bar, and the copy is 24-bit with Color as its
// transparent colour.
TEST(CloudControlHelper, AScreenshotIsThePaintedControlOrAnUnfilledPictureOfItsSize) {
  auto control = MakeComponent<TBarControl>();
  control->SetBounds(0, 0, 8, 6);
  control->Color = clLime;

  const std::unique_ptr<TCloudBitmap> before = TCloudControlHelper::MakeScreenshot(*control);
  ASSERT_NE(before->Graphic(), nullptr);
  EXPECT_EQ(before->Graphic()->Width(), 8);
  EXPECT_EQ(before->Graphic()->Height(), 6);
  EXPECT_TRUE(before->Graphic()->Transparent());
  TBitmap unfilled;
  // Assign copies the graphic into a TBitmap, whose canvas pixels can then be read.
  unfilled.Assign(before->Graphic());
  EXPECT_EQ(unfilled.Canvas().Pixels(4, 4), clWhite);  // no window: nothing painted

  control->HandleNeeded();
  const std::unique_ptr<TCloudBitmap> shot = TCloudControlHelper::MakeScreenshot(*control);
  TBitmap painted;
  painted.Assign(shot->Graphic());
  ASSERT_EQ(painted.Width(), 8);
  ASSERT_EQ(painted.Height(), 6);
  EXPECT_EQ(painted.PixelFormat(), pf24bit);
  EXPECT_EQ(painted.TransparentColor(), clLime);
  struct Probe {
    int x, y;
    TColor expected;
  } const probes[] = {{0, 0, clBlack}, {7, 1, clBlack}, {0, 2, clLime}, {7, 5, clLime}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(painted.Canvas().Pixels(p.x, p.y), p.expected);
  }
}

}  // namespace
}  // namespace nephora
