#include "platform/TreeView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nephora {
namespace {

class TreeViewTest : public ::testing::Test {
 protected:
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
    tree->OnChange = [this](TObject* Sender, TTreeNode* Node) {
      EXPECT_EQ(Sender, tree.get());
      changes.push_back(Node == nullptr ? "nil" : Node->Text);
      countsSeen.push_back(tree->Items().Count());
    };
  }

  std::vector<std::string> Walk() const {
    std::vector<std::string> texts;
    for (int i = 0; i < tree->Items().Count(); ++i) texts.push_back(tree->Items().Item(i)->Text);
    return texts;
  }

  std::unique_ptr<TTreeView> tree = MakeComponent<TTreeView>();
  TObject payload;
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
  EXPECT_THROW(tree->Items().Item(5), EListError);
  EXPECT_THROW(tree->Items().Item(-1), EListError);
  EXPECT_THROW(a->Item(2), EListError);

  auto other = MakeComponent<TTreeView>();
  EXPECT_THROW(other->Items().AddChild(a, "x"), EInvalidOperation);
  EXPECT_THROW(other->SetSelected(a), EInvalidOperation);
  EXPECT_THROW(other->Items().Delete(a), EInvalidOperation);
  EXPECT_EQ(other->Items().Count(), 0);
}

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
    tree->Items().Clear();
    SetUp();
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
    for (int seen : countsSeen) EXPECT_EQ(seen, c.countAfter) << "handler saw a half-removed tree";
    EXPECT_EQ(tree->Selected(),
              c.select != nullptr && c.changes.empty() ? find(c.select) : nullptr);
  }
}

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

TEST_F(TreeViewTest, AFreedImageListIsForgotten) {
  EXPECT_EQ(tree->Images(), nullptr);
  auto images = MakeComponent<TImageList>();
  tree->SetImages(images.get());
  EXPECT_EQ(tree->Images(), images.get());
  images.reset();
  EXPECT_EQ(tree->Images(), nullptr);
}

}  // namespace
}  // namespace nephora
