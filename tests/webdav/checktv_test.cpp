// The check tree view: propagation of a check to parents and children, the event a click or
// the space key fires, and the check-box style.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/TreeView.h"
#include "webdav/dialogs/CloudCheckTV.h"

namespace nephora::webdav {
namespace {

/// Three levels, all unchecked:
///   r
///     a
///       a1
///       a2
///     b
///       b1
///   s
class CheckTreeViewTest : public ::testing::Test {
 protected:
  // SetUp builds the tree, expands it and creates the window before it installs the handler, so
  // building records no event and every node has a row with a box to click.
  void SetUp() override {
    TTreeNodes& items = tree->Items();
    r = items.Add(nullptr, "r");
    a = items.AddChild(r, "a");
    a1 = items.AddChild(a, "a1");
    a2 = items.AddChild(a, "a2");
    b = items.AddChild(r, "b");
    b1 = items.AddChild(b, "b1");
    s = items.Add(nullptr, "s");
    tree->FullExpand();
    tree->HandleNeeded();  // the window, as when the control is shown
    // Each event is stored as the node text, "+" or "-" for the new state, a space, then the
    // checked list at that moment; checking a1 under chCheckParent gives "a1+ r,a,a1".
    tree->OnNodeCheckedChanged = [this](TObject* Sender, TTreeNode* Node, bool NewState) {
      EXPECT_EQ(Sender, tree.get());
      // Propagation has run before the event.
      events.push_back(Node->Text + (NewState ? "+" : "-") + " " + Checked());
    };
  }

  /// The checked nodes, in tree order.
  std::string Checked() {
    // Walks with GetNext, so nodes come depth first (r,a,a1,a2,b,b1,s), joined by commas with no
    // leading one; an empty string means nothing is checked.
    std::string out;
    for (TTreeNode* n = tree->Items().GetFirstNode(); n != nullptr; n = n->GetNext())
      if (tree->GetChecked(n)) out += (out.empty() ? "" : ",") + n->Text;
    return out;
  }
  // Returns the first node in tree order with that text, or nullptr; the fixture's texts are all
  // distinct.
  TTreeNode* ByText(const std::string& Text) const {
    for (TTreeNode* n = tree->Items().GetFirstNode(); n != nullptr; n = n->GetNext())
      if (n->Text == Text) return n;
    return nullptr;
  }
  // Clicks one pixel inside the state icon; the assertion makes a missing box fail here instead of
  // clicking beside it, and it returns only from this helper.
  void ClickBox(TTreeNode* Node) {
    const TRect box = Node->StateIconRect();
    ASSERT_GT(box.Width(), 0);
    tree->LButtonDown(box.Left + 1, box.Top + 1);
  }

  std::unique_ptr<TCheckTreeView> tree = MakeComponent<TCheckTreeView>();
  TTreeNode *r, *a, *a1, *a2, *b, *b1, *s;
  std::vector<std::string> events;
};

TEST_F(CheckTreeViewTest, SetCheckedPropagatesAsTheHierarchySaysAndFiresNothing) {
  struct Step {
    const char* node;
    bool value;
  };
  struct Case {
    const char* name;
    TCheckHierarchySet hierarchy;
    std::vector<Step> steps;
    const char* checked;  // after the steps
  } const cases[] = {
      {"no hierarchy: only the node", {}, {{"a", true}}, "a"},
      {"children: the whole subtree", {chCheckChilds}, {{"r", true}}, "r,a,a1,a2,b,b1"},
      {"children: unchecking leaves them", {chCheckChilds}, {{"a", true}, {"a", false}}, "a1,a2"},
      {"parents: every ancestor", {chCheckParent}, {{"a1", true}}, "r,a,a1"},
      {"parents: a checked sibling keeps the parent",
       {chCheckParent},
       {{"a1", true}, {"a2", true}, {"a1", false}},
       "r,a,a2"},
      {"parents: the last checked child unchecks parent and grandparent",
       {chCheckParent},
       {{"a1", true}, {"a1", false}},
       ""},
      {"parents: the grandparent stays while another branch is checked",
       {chCheckParent},
       {{"a1", true}, {"b1", true}, {"a1", false}},
       "r,b,b1"},
      {"both: a parent checked from below checks its other children too",
       {chCheckParent, chCheckChilds},
       {{"b", true}},
       "r,a,a1,a2,b,b1"},
      {"setting the same value again does nothing",
       {chCheckChilds},
       {{"a1", true}, {"a", false}},
       "a1"},
  };
  // The hierarchy is emptied before the reset so that unchecking every node touches each node
  // alone, then the case's hierarchy applies to its steps.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree->CheckHierarchy = {};
    for (TTreeNode* n = tree->Items().GetFirstNode(); n != nullptr; n = n->GetNext())
      tree->SetChecked(n, false);
    tree->CheckHierarchy = c.hierarchy;
    // In "unchecking leaves them", checking a checks a,a1,a2, but unchecking a clears only a. In
    // "the same value again", a is already unchecked, so the false step changes nothing and a1
    // stays.
    for (const Step& step : c.steps) tree->SetChecked(ByText(step.node), step.value);
    EXPECT_EQ(Checked(), c.checked);
  }
  // SetChecked fired the event in no case.
  EXPECT_TRUE(events.empty());
}

TEST_F(CheckTreeViewTest, AClickOnTheBoxFiresOnceWithTheNewStateAndOnTheTextNever) {
  tree->CheckHierarchy = {chCheckParent};
  ClickBox(a1);
  // The ancestors are already checked when the event runs, because propagation comes first.
  EXPECT_EQ(events, (std::vector<std::string>{"a1+ r,a,a1"}));
  ClickBox(a1);
  // The second click unchecks a1, and with no other checked child a and r go too, so the list
  // after the space is empty.
  EXPECT_EQ(events.back(), "a1- ");
  ASSERT_EQ(events.size(), 2u);

  // The text selects the node and leaves its check alone.
  const TRect text = b->DisplayRect(true);
  tree->LButtonDown(text.Left + 2, text.Top + 2);
  EXPECT_EQ(tree->Selected(), b);
  // Below the last row: no node.
  tree->LButtonDown(30, 7 * TTreeView::ItemHeight + 3);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(Checked(), "");
}

TEST_F(CheckTreeViewTest, TheSpaceKeyTogglesTheSelectedNode) {
  // Space with no selection neither checks nor fires.
  tree->KeyDown(VK_SPACE);  // nothing selected
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Checked(), "");

  tree->CheckHierarchy = {chCheckChilds};
  tree->SetSelected(b);
  tree->KeyDown('A');  // another key: the inherited handling only
  EXPECT_TRUE(events.empty());
  tree->KeyDown(VK_SPACE);
  tree->KeyDown(VK_SPACE);
  // Under chCheckChilds the first space checks b and b1, and the second unchecks only b.
  EXPECT_EQ(events, (std::vector<std::string>{"b+ b,b1", "b- b1"}));
}

TEST_F(CheckTreeViewTest, CheckBoxesIsAStyleOfTheWindowAndTheChecksSurviveItsChange) {
  EXPECT_TRUE(tree->CheckBoxes());
  EXPECT_TRUE(tree->CheckHierarchy.Empty());
  tree->SetChecked(a, true);
  EXPECT_EQ(tree->WindowParams().Style & TVS_CHECKBOXES, TVS_CHECKBOXES);
  // State index 2 marks a checked node, and 1 an unchecked one.
  EXPECT_EQ(a->StateIndex(), 2);
  EXPECT_EQ(b->StateIndex(), 1);

  tree->SetCheckBoxes(false);
  EXPECT_EQ(tree->WindowParams().Style & TVS_CHECKBOXES, 0u);
  EXPECT_TRUE(tree->GetChecked(a));
  // Without the style the box has zero width, so a click near the row's start selects at most and
  // checks nothing.
  EXPECT_EQ(b->StateIconRect().Width(), 0);  // no box to click
  const TRect row = b->DisplayRect(false);
  tree->LButtonDown(tree->Indent * 2 + 1, row.Top + 1);
  EXPECT_FALSE(tree->GetChecked(b));

  tree->SetCheckBoxes(true);
  ClickBox(b);
  EXPECT_EQ(Checked(), "a,b");
  // Only the click fired; SetChecked on a fired nothing, and a's check survived both style
  // changes.
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(CheckTreeViewTest, ANodeTheControlDoesNotKnowAbortsSilently) {
  auto other = MakeComponent<TCheckTreeView>();
  TTreeNode* foreign = other->Items().Add(nullptr, "x");
  // Both a node of another tree and nullptr raise EAbort, while the owning tree reads its own node
  // normally.
  EXPECT_THROW(tree->GetChecked(foreign), EAbort);
  EXPECT_THROW(tree->GetChecked(nullptr), EAbort);
  EXPECT_THROW(tree->SetChecked(foreign, true), EAbort);
  EXPECT_FALSE(other->GetChecked(foreign));
}

TEST(CheckTreeViewClass, PublishesTheHierarchyTheBoxesAndTheEvent) {
  const TClass* cls = GetClass("TCheckTreeView");
  ASSERT_NE(cls, nullptr);
  std::vector<std::string> names;
  for (const TPropInfo* prop : cls->Properties()) names.push_back(prop->Name());
  // The published properties come in this order, Name first.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "CheckHierarchy", "CheckBoxes",
                                             "OnNodeCheckedChanged"}));
  auto tree = MakeComponent<TCheckTreeView>();
  EXPECT_EQ(GetPropText(tree.get(), GetPropInfo(tree.get(), "CheckBoxes")), "True");
  // The set is also written as text in bracket form and read back as the matching set.
  SetPropText(tree.get(), GetPropInfo(tree.get(), "CheckHierarchy"), "[chCheckChilds]");
  EXPECT_TRUE(tree->CheckHierarchy == TCheckHierarchySet{chCheckChilds});
}

}  // namespace
}  // namespace nephora::webdav
