// The headless controls: focus and tab order, parent fonts, scaling to a resolution, mouse
// input, painting into a canvas, the configured screen, and the number routines they share.

#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pictures_support.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/MathUtils.h"
#include "platform/ui/Forms.h"

// Test controls (in a named namespace: GCC 12 takes the deletion of a component of an unnamed
// namespace's class, inlined whole, for a mismatched delete).
namespace nephora::controls_test {

/// A windowed control that records how the focus comes and goes.
class FocusProbe : public TWinControl {
 public:
  // Takes tab stops and is 10x10, so a press at (2,3) lands inside it and a release at x=40 falls
  // outside.
  explicit FocusProbe(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    Width = 10;
    Height = 10;
  }
  std::vector<std::string> Log;

 protected:
  // Each focus change appends "enter " or "exit " with the control's name, letting the tests check
  // the order of events.
  void DoEnter() override { Log.push_back("enter " + Name()); }
  void DoExit() override { Log.push_back("exit " + Name()); }
};

/// A graphic control that paints a filled square in its top-left quarter.
class Square : public TGraphicControl {
 public:
  explicit Square(TComponent* AOwner) : TGraphicControl(AOwner) {}
  int Paints = 0;

 protected:
  // Counts each paint and fills only the top-left quarter red. For an 8x8 control that is
  // {0,0,4,4}; the rest is left undrawn, so the parent's background shows through.
  void Paint() override {
    ++Paints;
    Canvas().Brush.Color = clRed;
    Canvas().FillRect({0, 0, Width / 2, Height / 2});
  }
};

}  // namespace nephora::controls_test

namespace nephora::test {
namespace {

using controls_test::FocusProbe;
using controls_test::Square;

/// The screen back at its start configuration after each test.
class ControlsTest : public ::testing::Test {
 protected:
  // Screen is global, so the monitors and the cursor are put back to the single default monitor
  // after each test.
  void TearDown() override {
    Screen->SetMonitors({});
    Screen->CursorPos = {};
  }
  // A fresh form for every test, owning every control that Probe makes.
  std::unique_ptr<TForm> form = MakeComponent<TForm>();

  // Owner and parent are set apart: every probe is owned by the form but can be parented inside
  // another control, as the nested cases need.
  FocusProbe* Probe(const std::string& Name, TWinControl* Parent) {
    auto* p = CreateComponent<FocusProbe>(form.get());
    p->SetName(Name);
    p->SetParent(Parent);
    return p;
  }
};

// Created in order, A, B and C get tab orders 0, 1 and 2; moving C to 0 shifts A and B to 1 and 2.
// Focus is refused while the form is hidden, and Show gives it to the first tab stop, C.
TEST_F(ControlsTest, AShownFormFocusesItsFirstTabStopAndTheFocusFollowsVisibilityAndOrder) {
  FocusProbe* a = Probe("A", form.get());
  FocusProbe* b = Probe("B", form.get());
  FocusProbe* c = Probe("C", form.get());
  c->SetTabOrder(0);
  EXPECT_EQ(c->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  EXPECT_EQ(b->TabOrder(), 2);
  EXPECT_FALSE(a->Focused());
  EXPECT_THROW(a->SetFocus(), EInvalidOperation);  // the form is hidden

  form->Show();
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(Screen->ActiveControl(), c);
  EXPECT_EQ(form->ActiveControl(), c);

  // Moves forward from C to the next control in tab order, A; C's log shows that it entered and
  // then left.
  form->SelectNext(c, true, true);
  EXPECT_TRUE(a->Focused());
  EXPECT_EQ(c->Log, (std::vector<std::string>{"enter C", "exit C"}));
  b->SetEnabled(false);
  // Going forward from A, the disabled B is skipped and the end of the tab order wraps round to C.
  form->SelectNext(a, true, true);  // skips the disabled one and wraps around
  EXPECT_TRUE(c->Focused());
  EXPECT_THROW(b->SetFocus(), EInvalidOperation);

  // Hiding the focused control takes the focus off the screen, and a hidden control can no longer
  // be focused.
  c->SetVisible(false);
  EXPECT_EQ(Screen->ActiveControl(), nullptr);
  EXPECT_FALSE(c->CanFocus());
  a->SetFocus();
  EXPECT_EQ(form->ActiveControl(), a);
  // Hiding the form clears only the screen's focus; the form keeps A as its active control.
  form->Hide();
  EXPECT_EQ(Screen->ActiveControl(), nullptr);
  form->Show();
  EXPECT_TRUE(a->Focused());  // the active control takes it again
}

// Deleting the focused control, or moving it to another form, clears the active control on both
// the screen and the old form.
TEST_F(ControlsTest, FreeingOrMovingTheFocusedControlLeavesNoDanglingFocus) {
  FocusProbe* a = Probe("A", form.get());
  FocusProbe* b = Probe("B", form.get());
  form->Show();
  a->SetFocus();
  delete a;
  EXPECT_EQ(Screen->ActiveControl(), nullptr);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  b->SetFocus();
  auto other = MakeComponent<TForm>();
  b->SetParent(other.get());
  EXPECT_EQ(Screen->ActiveControl(), nullptr);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  // B's tab order restarts at 0 among its new siblings.
  EXPECT_EQ(b->TabOrder(), 0);
  // A form cannot be placed inside a control that it contains.
  EXPECT_THROW(form->SetParent(static_cast<TWinControl*>(Probe("C", form.get()))),
               EInvalidOperation);
}

// By default the search climbs to the outermost form; passing false stops at the nearest one. A
// control with no parent form gives nullptr, and so does null.
TEST_F(ControlsTest, GetParentFormFindsTheTopmostOrTheNearestForm) {
  auto inner = MakeComponent<TForm>();
  FocusProbe* panel = Probe("Panel", inner.get());
  FocusProbe* leaf = Probe("Leaf", panel);
  inner->SetParent(form.get());
  EXPECT_EQ(GetParentForm(leaf), form.get());
  EXPECT_EQ(GetParentForm(leaf, false), inner.get());
  EXPECT_EQ(GetParentForm(form.get()), form.get());
  auto loose = MakeComponent<FocusProbe>();
  EXPECT_EQ(GetParentForm(loose.get()), nullptr);
  EXPECT_EQ(GetParentForm(nullptr), nullptr);
  // Detaches inner before its unique_ptr frees it at the end of the test, while form still lives.
  inner->SetParent(nullptr);
}

// With ParentFont set, B copies the font of its parent A, which copies the form's font after
// FontChanged. Giving A its own font clears A's ParentFont, and B, still following its parent,
// takes A's font.
TEST_F(ControlsTest, ChildrenFollowTheParentFontUntilTheyGetTheirOwn) {
  FocusProbe* a = Probe("A", form.get());
  FocusProbe* b = Probe("B", a);
  form->Font().Name = "DejaVu Serif";
  form->Font().Height = -20;
  form->FontChanged();
  EXPECT_EQ(b->Font().Name, "DejaVu Serif");
  EXPECT_EQ(b->Font().Height, -20);
  EXPECT_TRUE(b->ParentFont());

  TFont own;
  own.Name = "DejaVu Sans Mono";
  a->SetFont(&own);
  EXPECT_FALSE(a->ParentFont());
  EXPECT_EQ(b->Font().Name, "DejaVu Sans Mono");  // b follows a now
  form->Font().Height = -30;
  form->FontChanged();
  EXPECT_EQ(a->Font().Name, "DejaVu Sans Mono");
  // Turning ParentFont back on pulls in the form's current height, -30, for A and through A for B.
  a->SetParentFont(true);
  EXPECT_EQ(a->Font().Height, -30);
  EXPECT_EQ(b->Font().Height, -30);
}

// Going from 96 to 144 scales by 1.5, rounding halves away from zero: A's 10,20 and 31x40 become
// 15,30 and 47x60, MinWidth 20 becomes 30, and font height -11 becomes -17. The form's own bounds
// and its design PixelsPerInch are left unchanged.
TEST_F(ControlsTest, ScalingToAResolutionScalesBoundsConstraintsAndFontsButNotTheFormsOwnBounds) {
  form->SetBounds(10, 20, 300, 200);
  FocusProbe* a = Probe("A", form.get());
  a->SetBounds(10, 20, 31, 40);
  a->Constraints()->MinWidth = 20;
  a->Font().Height = -11;
  a->FontChanged();
  FocusProbe* b = Probe("B", a);
  b->SetBounds(1, 1, 3, 3);
  EXPECT_EQ(b->CurrentPPI(), 96);

  form->ScaleForPPI(144);
  EXPECT_EQ(form->BoundsRect(), (TRect{10, 20, 310, 220}));
  EXPECT_EQ(a->BoundsRect(), (TRect{15, 30, 15 + 47, 30 + 60}));  // 46.5 rounds away from 0
  EXPECT_EQ(a->Constraints()->MinWidth, 30);
  EXPECT_EQ(a->Constraints()->MaxWidth, 0);  // no limit stays no limit
  EXPECT_EQ(a->Font().Height, -17);          // -16.5
  EXPECT_EQ(a->Font().PixelsPerInch, 144);
  EXPECT_EQ(b->Font().Height, -17);  // the parent's font, taken again
  EXPECT_EQ(b->CurrentPPI(), 144);
  EXPECT_EQ(form->PixelsPerInch, 96);  // the design resolution stays

  form->ScaleForPPI(0);  // ignored
  EXPECT_EQ(a->Width, 47);
  // Going back to 96 scales by 96/144: -17 gives -11.33, which rounds to the original -11.
  form->ScaleForPPI(96);
  EXPECT_EQ(a->Font().Height, -11);
}

// Two monitors side by side, the right one primary at 144 PPI. The screen's width, 3000-1000 =
// 2000, and its resolution match the primary's. A monitor's work area defaults to its bounds, and
// index 2 is out of range.
TEST_F(ControlsTest, TheScreenIsConfiguredMonitorsAndTheFormIsOnTheOneHoldingMostOfIt) {
  TMonitor left;
  left.BoundsRect = {0, 0, 1000, 800};
  TMonitor right;
  right.BoundsRect = {1000, 0, 3000, 1200};
  right.PixelsPerInch = 144;
  right.Primary = true;
  Screen->SetMonitors({left, right});
  ASSERT_EQ(Screen->MonitorCount(), 2);
  EXPECT_EQ(Screen->PrimaryMonitor()->MonitorNum, 1);
  EXPECT_EQ(Screen->Width, 2000);
  EXPECT_EQ(Screen->PixelsPerInch(), 144);
  EXPECT_EQ(Screen->Monitors(0)->WorkareaRect, left.BoundsRect);
  EXPECT_THROW(Screen->Monitors(2), EListError);

  struct Case {
    const char* name;
    TRect bounds;
    int monitor;
  } const cases[] = {
      {"inside the left one", {10, 10, 300, 300}, 0},
      {"mostly on the right one", {900, 10, 1300, 300}, 1},
      {"off the desktop, nearest the left", {-500, 100, -100, 300}, 0},
      {"below the right one", {2000, 1500, 2100, 1600}, 1},
  };
  // In the second case, x 900..1300 puts 100 pixels on the left monitor and 300 on the right, so
  // the right one wins. Bounds off the desktop go to the nearest monitor: x -500..-100 lies beside
  // the left one, and y 1500 lies below the right one, the only monitor spanning x 2000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->SetBounds(c.bounds.Left, c.bounds.Top, c.bounds.Width(), c.bounds.Height());
    EXPECT_EQ(form->Monitor()->MonitorNum, c.monitor);
  }

  // Metrics are scaled by the asked DPI over 96, 17 becoming 26 at 144; index 0 gives 0.
  EXPECT_EQ(GetSystemMetricsForDpi(SM_CXHSCROLL, 96), 17);
  EXPECT_EQ(GetSystemMetricsForDpi(SM_CXHSCROLL, 144), 26);  // 25.5
  EXPECT_EQ(GetSystemMetricsForDpi(0, 144), 0);
  TMonitor flat;
  flat.BoundsRect = {0, 0, 100, 0};
  // A monitor with zero height is refused with EArgumentException and the previous two are kept.
  // An empty list gives back one default monitor at 96 PPI.
  EXPECT_THROW(Screen->SetMonitors({flat}), EArgumentException);
  EXPECT_EQ(Screen->MonitorCount(), 2);  // unchanged
  Screen->SetMonitors({});
  EXPECT_EQ(Screen->MonitorCount(), 1);
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
}

// A left press and release inside an enabled control make a click. The press allocates the handle;
// the release at (4,4), inside the 10x10 control, fires OnClick before OnMouseUp, while one at
// x=40 fires only OnMouseUp. mbLeft prints as 0 and mbRight as 1. A double click fires OnDblClick
// and then a press flagged ssDouble, and a disabled control reports nothing.
TEST_F(ControlsTest, AClickIsAPressAndAReleaseInsideAnEnabledControl) {
  FocusProbe* a = Probe("A", form.get());
  std::vector<std::string> events;
  a->OnClick = [&](TObject*) { events.push_back("click"); };
  a->OnDblClick = [&](TObject*) { events.push_back("dblclick"); };
  a->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    events.push_back("down " + std::to_string(b) + (s.Contains(ssDouble) ? " double " : " ") +
                     std::to_string(x) + "," + std::to_string(y));
  };
  a->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) {
    events.push_back("up " + std::to_string(b));
  };
  a->MouseButtonDown(mbLeft, 2, 3);
  EXPECT_TRUE(a->HandleAllocated());
  a->MouseButtonUp(mbLeft, 4, 4);
  a->MouseButtonDown(mbLeft, 2, 3);
  a->MouseButtonUp(mbLeft, 40, 4);  // released outside: no click
  a->MouseButtonDown(mbRight, 1, 1);
  a->MouseDoubleClick(5, 5);
  a->SetEnabled(false);
  a->MouseButtonDown(mbLeft, 1, 1);
  a->MouseButtonUp(mbLeft, 1, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"down 0 2,3", "click", "up 0", "down 0 2,3", "up 0",
                                              "down 1 1,1", "dblclick", "down 0 double 5,5"}));
}

// PaintTo at (5,5) puts the 40x30 form over target pixels 5..44 by 5..34. The square at (4,4)
// lands on 9..16 with its red quarter on 9..12, so (10,10) is red and (15,15) shows the form's
// blue. The child covers 25..34 by 15..24, and the hidden square's place, 35..44 by 5..14, stays
// blue.
TEST_F(ControlsTest, PaintToDrawsTheBackgroundTheGraphicChildrenAndTheWindowedChildren) {
  form->SetBounds(0, 0, 40, 30);
  form->Color = clBlue;
  auto* square = CreateComponent<Square>(form.get());
  square->SetBounds(4, 4, 8, 8);
  square->SetParent(form.get());
  FocusProbe* child = Probe("Child", form.get());
  child->Color = clLime;
  child->SetBounds(20, 10, 10, 10);
  auto* hidden = CreateComponent<Square>(form.get());
  hidden->SetBounds(30, 0, 10, 10);
  hidden->SetVisible(false);
  hidden->SetParent(form.get());

  TBitmap target(50, 40);  // white
  form->PaintTo(target.Canvas(), 5, 5);
  struct Case {
    const char* name;
    int x, y;
    TColor expected;
  } const cases[] = {
      {"outside the form", 2, 2, clWhite},
      {"form background", 6, 6, clBlue},
      {"graphic child's drawing", 10, 10, clRed},
      {"graphic child transparent where it does not draw", 15, 15, clBlue},
      {"windowed child", 27, 17, clLime},
      {"hidden child not drawn", 40, 7, clBlue},
      {"past the form", 46, 36, clWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ColorNear(target.Canvas().Pixels(c.x, c.y), c.expected));
  }

  // Invalidate only marks the control. Update runs the pending paint once and clears the mark,
  // while Repaint paints at once, adding a second call.
  square->Invalidate();
  EXPECT_TRUE(square->PaintPending());
  const int before = square->Paints;
  form->Update();
  EXPECT_FALSE(square->PaintPending());
  EXPECT_EQ(square->Paints, before + 1);
  EXPECT_TRUE(ColorNear(square->Canvas().Pixels(1, 1), clRed));
  square->Repaint();
  EXPECT_EQ(square->Paints, before + 2);

  // A zero-width control draws nothing, so its black colour never reaches pixel (0,0).
  auto empty = MakeComponent<FocusProbe>();
  empty->SetBounds(0, 0, 0, 10);
  empty->Color = clBlack;
  empty->PaintTo(target.Canvas(), 0, 0);
  EXPECT_TRUE(ColorNear(target.Canvas().Pixels(0, 0), clWhite));
}

// RoundToInt rounds halves to even (0.5 to 0, 1.5 and 2.5 to 2, -1.5 to -2) and TruncToInt cuts
// toward zero. 1e12 saturates at the int maximum, and NaN gives 0.
TEST(MathUtils, RoundingAndTolerancesAsTheRunTimeLibraryHasThem) {
  struct Case {
    double x;
    int even, trunc;
  } const cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 1},
      {2.5, 2, 2},
      {-0.5, 0, 0},
      {-1.5, -2, -1},
      {2.4999, 2, 2},
      {-2.6, -3, -2},
      {1e12, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
      {std::nan(""), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(RoundToInt(c.x), c.even);
    EXPECT_EQ(TruncToInt(c.x), c.trunc);
  }
  // The default tolerance accepts 1.00009 against 1 but not 1.0002. NaN never equals itself, and
  // an explicit 0.5 accepts a difference of 0.4.
  EXPECT_TRUE(SameValue(1.0f, 1.00009f));
  EXPECT_FALSE(SameValue(1.0f, 1.0002f));
  EXPECT_TRUE(SameValue(10000.0f, 10000.9f));  // relative to the smaller magnitude
  EXPECT_FALSE(SameValue(std::nanf(""), std::nanf("")));
  EXPECT_TRUE(SameValue(1.0f, 1.4f, 0.5f));

  // MulDiv rounds halves away from zero, so 15/2 = 7.5 gives 8 and -7.5 gives -8, and a zero
  // divisor gives -1. The product is formed wider than int, so 2147483647*2/4 = 1073741823.5 gives
  // 1073741824, while a result too large for int also gives -1.
  EXPECT_EQ(MulDiv(5, 3, 2), 8);
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);
  EXPECT_EQ(MulDiv(5, 3, -2), -8);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  EXPECT_EQ(MulDiv(2147483647, 2, 4), 1073741824);
  EXPECT_EQ(MulDiv(2147483647, 2, 1), -1);  // does not fit
}

}  // namespace
}  // namespace nephora::test
