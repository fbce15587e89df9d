// The headless list box (rows, highlight, keys, mouse, owner drawing) and hint window (shown
// without the focus, hidden by cancel mode and deactivation, frame hit test).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/HintWindow.h"
#include "platform/ui/ListBox.h"

// Test controls (in a named namespace: GCC 12 takes the deletion of a component of an unnamed
// namespace's class, inlined whole, for a mismatched delete).
namespace nephora::listbox_test {

/// A list that asks for Tab.
class TabList : public TListBox {
 public:
  using TListBox::TListBox;

 protected:
  // Tab is wanted here; other keys fall back to the base list, which does not take Tab.
  bool WantSpecialKey(unsigned short Key, TShiftState Shift) override {
    return Key == VK_TAB || TListBox::WantSpecialKey(Key, Shift);
  }
};

}  // namespace nephora::listbox_test

namespace nephora::test {
namespace {

using listbox_test::TabList;

class ListBoxTest : public ::testing::Test {
 protected:
  // With ItemHeight 10 and a height of 40, exactly four rows show; Next is where focus goes when
  // Tab leaves the list.
  void SetUp() override {
    Form = MakeComponent<TForm>();
    Form->SetBounds(0, 0, 300, 300);
    List = CreateComponent<TListBox>(Form.get());
    List->SetParent(Form.get());
    List->ItemHeight = 10;
    List->SetBounds(0, 0, 100, 40);  // four rows show
    for (int i = 0; i < 10; ++i) List->Items()->Add("row " + std::to_string(i));
    Next = CreateComponent<TEdit>(Form.get());
    Next->SetParent(Form.get());
    Form->Show();
  }
  std::unique_ptr<TForm> Form;
  TListBox* List = nullptr;
  TEdit* Next = nullptr;
};

// Page Down from 1 lands on 4 and Page Up from 7 on 4, one page of four visible rows less one.
// With no highlight (-1), Up and Down both go to row 0. The two checks after the key require the
// new row to lie in [TopIndex, TopIndex + VisibleRows).
TEST_F(ListBoxTest, KeysMoveTheHighlightAndScrollItIntoView) {
  struct Case {
    const char* Name;
    int From;
    unsigned short Key;
    int To;
  } const cases[] = {
      {"Down", 2, VK_DOWN, 3},
      {"Down on the last", 9, VK_DOWN, 9},
      {"Up", 2, VK_UP, 1},
      {"Up on the first", 0, VK_UP, 0},
      {"Up from none", -1, VK_UP, 0},
      {"Down from none", -1, VK_DOWN, 0},
      {"Home", 5, VK_HOME, 0},
      {"End", 5, VK_END, 9},
      {"Page Down", 1, VK_NEXT, 4},
      {"Page Up", 7, VK_PRIOR, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    List->SetItemIndex(c.From);
    List->KeyDown(c.Key);
    EXPECT_EQ(List->ItemIndex(), c.To);
    EXPECT_LE(List->TopIndex(), c.To);
    EXPECT_GT(List->TopIndex() + List->VisibleRows(), c.To);
  }
  // 10 is past the last row, 9, so the highlight is cleared to -1.
  List->SetItemIndex(10);
  EXPECT_EQ(List->ItemIndex(), -1);
}

TEST_F(ListBoxTest, APressHighlightsTheRowUnderItAndItsReleaseIsReported) {
  Next->SetFocus();
  List->SetTopIndex(3);
  std::vector<std::string> heard;
  List->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int Y) {
    heard.push_back("up " + std::to_string(Y));
  };
  // With TopIndex 3, y 25 is row 3 + 25 / 10 = 5; y 45 is below the 40-pixel list, so -1.
  EXPECT_EQ(List->ItemAtPos({5, 25}), 5);
  EXPECT_EQ(List->ItemAtPos({5, 45}), -1);
  List->MouseButtonDown(mbLeft, 5, 25);
  List->MouseButtonUp(mbLeft, 5, 25);
  EXPECT_EQ(List->ItemIndex(), 5);
  // The press also takes the focus from Next.
  EXPECT_TRUE(List->Focused());
  EXPECT_EQ(heard, (std::vector<std::string>{"up 25"}));
}

TEST_F(ListBoxTest, TabLeavesTheListUnlessItAsksForIt) {
  List->SetFocus();
  List->KeyDown(VK_TAB);
  EXPECT_TRUE(Next->Focused());

  // The TabList keeps the focus on Tab, and the matching key press reaches OnKeyPress.
  auto* asking = CreateComponent<TabList>(Form.get());
  asking->SetParent(Form.get());
  asking->SetFocus();
  std::vector<char32_t> typed;
  asking->OnKeyPress = [&](TObject*, char32_t& Key) { typed.push_back(Key); };
  asking->KeyDown(VK_TAB);
  asking->KeyPress(U'\t');
  EXPECT_TRUE(asking->Focused());
  EXPECT_EQ(typed, (std::vector<char32_t>{U'\t'}));
}

TEST_F(ListBoxTest, AnOwnerDrawnListDrawsTheVisibleRowsThroughItsEvent) {
  List->Style = lbOwnerDrawFixed;
  List->SetTopIndex(2);
  List->SetItemIndex(3);
  std::vector<std::string> drawn;
  List->OnDrawItem = [&](TWinControl*, int Index, const TRect& R, TOwnerDrawState State) {
    drawn.push_back(std::to_string(Index) + "@" + std::to_string(R.Top) +
                    (State.Contains(odSelected) ? "*" : ""));
  };
  TCanvas canvas(100, 40);
  List->PaintTo(canvas, 0, 0);
  // Only rows 2 to 5 are visible and drawn. Each row's top is (Index - TopIndex) * ItemHeight, so
  // row 3 is at 10, and only the highlighted row 3 gets odSelected.
  EXPECT_EQ(drawn, (std::vector<std::string>{"2@0", "3@10*", "4@20", "5@30"}));
}

TEST(HintWindow, ShowsWithoutTheFocusAndHidesOnCancelAndDeactivation) {
  auto form = MakeComponent<TForm>();
  auto* edit = CreateComponent<TEdit>(form.get());
  edit->SetParent(form.get());
  form->Show();
  edit->SetFocus();

  auto hint = MakeComponent<THintWindow>();
  EXPECT_FALSE(hint->Visible());
  EXPECT_FALSE(hint->TopMost());
  EXPECT_TRUE(hint->DropShadow);
  EXPECT_EQ(hint->BorderWidth, 1);
  // Each pass shows the hint, then hides it, first by cancel mode and then by deactivation; the
  // edit keeps the focus while the hint shows.
  for (const bool cancel : {true, false}) {
    hint->ShowAt({300, 200, 380, 260});
    EXPECT_TRUE(hint->Visible());
    EXPECT_TRUE(hint->TopMost());
    EXPECT_EQ(hint->BoundsRect(), (TRect{300, 200, 380, 260}));
    EXPECT_TRUE(edit->Focused());
    cancel ? hint->CancelMode() : hint->Deactivate();
    EXPECT_FALSE(hint->Visible());
  }
  hint->ShowAt({0, 0, 10, 10});
  hint->Activate();
  EXPECT_TRUE(hint->Visible());
  // The frame hit test gives HTTRANSPARENT, so the hint does not take the mouse.
  EXPECT_EQ(hint->HitTest(5, 5), HTTRANSPARENT);
}

}  // namespace
}  // namespace nephora::test
