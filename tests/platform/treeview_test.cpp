/*
 * Exercises TTreeView and its node collection against a five-node fixture tree: node structure and
 * flat indexing, stable item ids, selection notifications, expansion, image-list lifetime, hit
 * testing over the computed row geometry, and check-box state images. The fixture's OnChange
 * handler records each notified node's text, or "nil", together with the item count at that
 * moment. Tests can therefore check both the order of notifications and that no handler ran
 * against a half-removed tree. Nodes are reached through Items().Item(i), whose index order is a
 * depth-first walk.
 */
#include "platform/ui/TreeView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"

namespace nephora {
namespace {

/// A tree view whose window has the system control's check-box style while Boxes is set.
class CheckStyleTreeView : public TTreeView {
 public:
  using TTreeView::TTreeView;
  // Read by CreateParams each time the window is made, so clearing it and then calling RecreateWnd
  // yields a window without TVS_CHECKBOXES.
  bool Boxes = true;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TTreeView::CreateParams(Params);
    // The base parameters are built first, so the flag is ORed into the style the base chose
    // instead of replacing it.
    if (Boxes) Params.Style |= TVS_CHECKBOXES;
  }
};

class TreeViewTest : public ::testing::Test {
 protected:
  // Add inserts a sibling after the given node (nullptr for the first top-level node) and AddChild
  // appends under it, so a2 becomes a's second child and b a second top-level node. The removal
  // test calls SetUp again after Clear to rebuild the same tree.
  void SetUp() override {
    // a
    //   a1
    //     a1x
    //   a2
    // b
    a = tree->Items().Add(nullptr, "a");
    a1 = tree->Items().AddChild(a, "a1");
    a1x = tree->Items().AddChildObject(a1, "a1x", &payload);
    a2 = tree->Items().Add(a1, "a2");
    b = tree->Items().Add(a, "b");
    // Installed after the nodes are built, so nothing done while building is recorded. Count is
    // read inside the handler, so the recorded number is the item count at notification time.
    tree->OnChange = [this](TObject* Sender, TTreeNode* Node) {
      EXPECT_EQ(Sender, tree.get());
      changes.push_back(Node == nullptr ? "nil" : Node->Text);
      countsSeen.push_back(tree->Items().Count());
    };
  }

  // Collects texts by flat index, which follows depth-first order: a, a1, a1x, a2, b.
  std::vector<std::string> Walk() const {
    std::vector<std::string> texts;
    for (int i = 0; i < tree->Items().Count(); ++i) texts.push_back(tree->Items().Item(i)->Text);
    return texts;
  }

  std::unique_ptr<TTreeView> tree = MakeComponent<CheckStyleTreeView>();
  TObject payload;
  // Raw pointers into the tree; a Delete or Clear leaves them dangling, which is why the removal
  // test finds nodes again by text.
  TTreeNode *a, *a1, *a1x, *a2, *b;
  std::vector<std::string> changes;
  std::vector<int> countsSeen;
};

TEST_F(TreeViewTest, NodesFormATreeWalkedDepthFirst) {
  EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "a1", "a1x", "a2", "b"}));
  EXPECT_EQ(tree->Items().TopLevelCount(), 2);
  EXPECT_EQ(tree->Items().GetFirstNode(), a);
  EXPECT_EQ(a->Count(), 2);
  EXPECT_EQ(a->Item(1), a2);
  EXPECT_EQ(a2->Parent(), a);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(a1x->Level(), 2);
  EXPECT_EQ(a2->Index(), 1);
  EXPECT_EQ(a1x->GetNext(), a2);
  EXPECT_EQ(a2->GetNext(), b);
  EXPECT_EQ(b->GetNext(), nullptr);
  EXPECT_EQ(a1x->Data, &payload);
  EXPECT_EQ(a->Data, nullptr);
  EXPECT_EQ(b->TreeView(), tree.get());
  EXPECT_EQ(a->ImageIndex, -1);
  EXPECT_EQ(a->SelectedIndex, -1);
  EXPECT_EQ(a->ExpandedImageIndex, -1);
  // Flat indexes run 0 to 4, so 5 and -1 are out of range; a has two children, so its index 2 is
  // out of range too.
  EXPECT_THROW(tree->Items().Item(5), EListError);
  EXPECT_THROW(tree->Items().Item(-1), EListError);
  EXPECT_THROW(a->Item(2), EListError);

  // Nodes of this tree passed to another view are refused with EInvalidOperation, and the refused
  // AddChild leaves the other view empty.
  auto other = MakeComponent<TTreeView>();
  EXPECT_THROW(other->Items().AddChild(a, "x"), EInvalidOperation);
  EXPECT_THROW(other->SetSelected(a), EInvalidOperation);
  EXPECT_THROW(other->Items().Delete(a), EInvalidOperation);
  EXPECT_EQ(other->Items().Count(), 0);
}

// A handle names one node for good: once the node is gone, a node made later (even at its
// address) does not answer to it, nor does a node of another tree.
TEST_F(TreeViewTest, AHandleFindsItsNodeOnlyWhileTheTreeHoldsIt) {
  const std::uint64_t ids[] = {a->ItemId(), a1->ItemId(), a1x->ItemId(), a2->ItemId(), b->ItemId()};
  const TTreeNode* nodes[] = {a, a1, a1x, a2, b};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(tree->Items().GetNode(ids[i]), nodes[i]) << nodes[i]->Text;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
  }
  auto other = MakeComponent<TTreeView>();
  EXPECT_EQ(other->Items().GetNode(ids[0]), nullptr);

  // Deleting a1 also drops its child a1x, while the sibling a2 keeps its id.
  tree->Items().Delete(a1);
  EXPECT_EQ(tree->Items().GetNode(ids[1]), nullptr);
  EXPECT_EQ(tree->Items().GetNode(ids[2]), nullptr);
  EXPECT_EQ(tree->Items().GetNode(ids[3]), a2);
  tree->Items().Clear();
  // Many new nodes: an allocator that reuses memory puts some at the old addresses.
  for (int i = 0; i < 64; ++i) tree->Items().AddChild(nullptr, "new");
  // None of the 64 new nodes may answer to an old id, even one that sits at a recycled address.
  for (const std::uint64_t id : ids) EXPECT_EQ(tree->Items().GetNode(id), nullptr);
}

// The repeated SetSelected(a1) and the SetSelected(false) on the unselected a1 change nothing and
// fire nothing, which leaves exactly a1, a2 and nil.
TEST_F(TreeViewTest, SelectingAnotherNodeFiresOnChangeOnce) {
  tree->SetSelected(a1);
  tree->SetSelected(a1);
  a2->SetSelected(true);
  a1->SetSelected(false);  // not the selected node: nothing
  EXPECT_TRUE(a2->Selected());
  a2->SetSelected(false);
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(changes, (std::vector<std::string>{"a1", "a2", "nil"}));
}

TEST_F(TreeViewTest, RemovingTheSelectionClearsItAfterTheNodesAreGone) {
  // Deleting a takes a1, a1x and a2 with it, which leaves only b (count 1). Deleting a1 takes a1x
  // and leaves 3 nodes, with b still selected and no notification.
  struct Case {
    const char* name;
    const char* select;  // node selected before the removal, or nullptr
    const char* remove;  // node to delete, or nullptr for Clear
    std::vector<std::string> changes;
    int countAfter;
  } const cases[] = {
      {"selected node deleted", "a2", "a2", {"nil"}, 4},
      {"ancestor of the selection deleted", "a1x", "a", {"nil"}, 1},
      {"other node deleted", "b", "a1", {}, 3},
      {"clear with a selection", "a1", nullptr, {"nil"}, 0},
      {"clear without one", nullptr, nullptr, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the fixture. Changes are cleared after the selection, so only the
    // removal's notifications are compared.
    tree->Items().Clear();
    SetUp();
    // Fixture pointers are reassigned by SetUp, so nodes are found by text; returns nullptr if no
    // node matches.
    auto find = [&](const char* text) -> TTreeNode* {
      for (int i = 0; i < tree->Items().Count(); ++i)
        if (tree->Items().Item(i)->Text == text) return tree->Items().Item(i);
      return nullptr;
    };
    if (c.select != nullptr) tree->SetSelected(find(c.select));
    changes.clear();
    countsSeen.clear();
    if (c.remove != nullptr)
      find(c.remove)->Delete();
    else
      tree->Items().Clear();
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(tree->Items().Count(), c.countAfter);
    // Every notification must have seen the final count, which means OnChange fires only after all
    // nodes of the removal are gone.
    for (int seen : countsSeen) EXPECT_EQ(seen, c.countAfter) << "handler saw a half-removed tree";
    // When no notification is expected, the original selection must remain; otherwise nothing is
    // selected.
    EXPECT_EQ(tree->Selected(),
              c.select != nullptr && c.changes.empty() ? find(c.select) : nullptr);
  }
}

// b has no children, so Expand leaves it collapsed. Expand(false) on a expands a alone, and
// FullExpand still skips the leaf a1x.
TEST_F(TreeViewTest, ExpandingNeedsChildren) {
  b->Expand(false);
  EXPECT_FALSE(b->Expanded());
  a->Expand(false);
  EXPECT_TRUE(a->Expanded());
  EXPECT_FALSE(a1->Expanded());
  tree->FullExpand();
  EXPECT_TRUE(a1->Expanded());
  EXPECT_FALSE(a1x->Expanded());
  a1x->Delete();
  EXPECT_FALSE(a1->Expanded()) << "a node that lost its last child is no longer expanded";
  tree->FullCollapse();
  EXPECT_FALSE(a->Expanded());
}

// Destroying the attached image list resets the view's Images to nullptr.
TEST_F(TreeViewTest, AFreedImageListIsForgotten) {
  EXPECT_EQ(tree->Images(), nullptr);
  auto images = MakeComponent<TImageList>();
  tree->SetImages(images.get());
  EXPECT_EQ(tree->Images(), images.get());
  images.reset();
  EXPECT_EQ(tree->Images(), nullptr);
}

// Rows (a expanded, a1 collapsed): 0 a, 1 a1, 2 a2, 3 b; Indent 19, ItemHeight 18.
// a1: indent to 38, check box 38-54, image 54-70, text 70-88.
TEST_F(TreeViewTest, HitTestsFindTheNodeAndThePartUnderAPoint) {
  auto images = MakeComponent<TImageList>();
  tree->SetImages(images.get());
  // a2 keeps ImageIndex -1, so its text starts right after its check box at 54, and x 60 lands on
  // a2's label rather than an image.
  a1->ImageIndex = 0;
  // Showing a1 and a2 but not a1x gives the four rows listed above.
  a->Expand(false);
  // Makes the window with the check-box style, so each row has the 16-pixel box slot from 38 to
  // 54.
  tree->HandleNeeded();
  struct Case {
    const char* name;
    int x, y;
    const char* node;  // nullptr: none
    THitTests hit;
  } const cases[] = {
      {"a's button", 5, 5, "a", {htOnButton}},
      {"a1's indent", 5, 23, "a1", {htOnIndent}},
      {"a1's button", 20, 23, "a1", {htOnButton}},
      {"a1's check box", 40, 23, "a1", {htOnItem, htOnStateIcon}},
      {"a1's image", 60, 23, "a1", {htOnItem, htOnIcon}},
      {"a1's text", 87, 35, "a1", {htOnItem, htOnLabel}},
      {"right of a1's text", 88, 23, "a1", {htOnRight}},
      {"a2 (a1x is hidden)", 60, 37, "a2", {htOnItem, htOnLabel}},
      {"below the last row", 30, 4 * 18, nullptr, {htNowhere}},
      {"above", 30, -1, nullptr, {htAbove}},
      {"right of the client area", 121, 5, nullptr, {htToRight}},
      {"below the client area", 5, 97, nullptr, {htBelow}},
  };
  // y 23 is in row 23 / 18 = 1, which is a1. x 5 lies in the first indent column, and x 20 in the
  // second (19 to 38), where a1's button sits. x 87 is inside the text 70 to 88, while 88 is
  // already past its right edge.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTreeNode* node = tree->GetNodeAt(c.x, c.y);
    EXPECT_EQ(node == nullptr ? "none" : node->Text, c.node == nullptr ? "none" : c.node);
    EXPECT_TRUE(tree->GetHitTestInfoAt(c.x, c.y) == c.hit);
  }
  // Rectangles are left, top, right, bottom with exclusive right and bottom. Row 1 spans y 18 to
  // 36, the whole-row rectangle reaches the client width 121, and a hidden node has an empty
  // rectangle.
  EXPECT_EQ(a1->StateIconRect(), Rect(38, 18, 54, 36));
  EXPECT_EQ(a1->DisplayRect(true), Rect(70, 18, 88, 36));
  EXPECT_EQ(a1->DisplayRect(false), Rect(0, 18, 121, 36));
  EXPECT_EQ(a1x->DisplayRect(false), TRect{});
}

TEST_F(TreeViewTest, TheButtonAndTheSpaceKeyToggleStateImagesAsTheSystemControlDoes) {
  tree->FullExpand();
  // Nodes get state image 1 when the window is made with the style, and when added later.
  EXPECT_EQ(a1->StateIndex(), 0);
  tree->HandleNeeded();
  // Making the window with the style gives existing nodes state image 1, and nodes added
  // afterwards get it too.
  EXPECT_EQ(a1->StateIndex(), 1);
  EXPECT_EQ(tree->Items().AddChild(b, "b1")->StateIndex(), 1);

  const TRect box = a1->StateIconRect();
  // A press on the box toggles the state image between 1 and 2 and does not select the node.
  tree->LButtonDown(box.Left, box.Top);
  EXPECT_EQ(a1->StateIndex(), 2);
  EXPECT_EQ(tree->Selected(), nullptr) << "a press on the box does not select";
  tree->LButtonDown(box.Left, box.Top);
  EXPECT_EQ(a1->StateIndex(), 1);

  const TRect text = a2->DisplayRect(true);
  // Without RowSelect, a point right of the text is not on the item, so nothing is selected.
  tree->LButtonDown(text.Right, text.Top);  // right of the text: no selection without RowSelect
  EXPECT_EQ(tree->Selected(), nullptr);
  tree->RowSelect = true;
  tree->AutoExpand = true;
  a1->Collapse(false);
  const TRect row = a1->DisplayRect(true);
  // With RowSelect, a point 10 pixels past a1's text selects a1, and AutoExpand expands it. The
  // press missed the box, so the state image stays 1.
  tree->LButtonDown(row.Right + 10, row.Top);
  EXPECT_EQ(tree->Selected(), a1);
  EXPECT_TRUE(a1->Expanded());
  EXPECT_EQ(a1->StateIndex(), 1);

  // Space toggles the selected node's state image and other keys leave it. None of this fires
  // OnChange, whose only record is the a1 selection.
  tree->KeyDown(VK_SPACE);
  EXPECT_EQ(a1->StateIndex(), 2);
  tree->KeyDown('X');
  EXPECT_EQ(a1->StateIndex(), 2);
  EXPECT_EQ(changes, (std::vector<std::string>{"a1"}));
}

TEST_F(TreeViewTest, ItemStatesSurviveARemadeWindowWithoutTheStyle) {
  tree->HandleNeeded();
  unsigned state = 0;
  // The value carries 0x0F outside TVIS_STATEIMAGEMASK, and only masked bits are written. Reading
  // all 16 bits back gives IndexToStateImageMask(2), which is 2 shifted into bits 12 to 15, or
  // 0x2000.
  ASSERT_TRUE(tree->SetItemState(a2, IndexToStateImageMask(2) | 0x0F, TVIS_STATEIMAGEMASK));
  ASSERT_TRUE(tree->GetItemState(a2, 0xFFFF, state));
  EXPECT_EQ(state, 0x2000u) << "only the bits of the mask were set";

  static_cast<CheckStyleTreeView&>(*tree).Boxes = false;
  tree->RecreateWnd();
  EXPECT_EQ(tree->WindowParams().Style & TVS_CHECKBOXES, 0u);
  // The node keeps state index 2 across the new window. Without the style, though, there is no box
  // to press, and Space does not toggle.
  EXPECT_EQ(a2->StateIndex(), 2);
  EXPECT_EQ(a2->StateIconRect(), TRect{});  // no box to press without the style
  tree->SetSelected(a2);
  tree->KeyDown(VK_SPACE);
  EXPECT_EQ(a2->StateIndex(), 2);

  auto other = MakeComponent<TTreeView>();
  TTreeNode* foreign = other->Items().Add(nullptr, "x");
  // Preset to 7 to show that the failing calls for a foreign or null node leave the output
  // untouched and set nothing on the foreign node.
  state = 7;
  EXPECT_FALSE(tree->GetItemState(foreign, TVIS_STATEIMAGEMASK, state));
  EXPECT_FALSE(tree->GetItemState(nullptr, TVIS_STATEIMAGEMASK, state));
  EXPECT_FALSE(tree->SetItemState(foreign, 0x1000, TVIS_STATEIMAGEMASK));
  EXPECT_EQ(state, 7u);
  EXPECT_EQ(foreign->StateIndex(), 0);

  // Update calls nest by counting, and an extra EndUpdate leaves the count at 0 rather than going
  // below it.
  tree->Items().BeginUpdate();
  tree->Items().BeginUpdate();
  tree->Items().EndUpdate();
  EXPECT_EQ(tree->Items().UpdateCount(), 1);
  tree->Items().EndUpdate();
  tree->Items().EndUpdate();
  EXPECT_EQ(tree->Items().UpdateCount(), 0);
}

}  // namespace
}  // namespace nephora
