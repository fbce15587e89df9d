/*
 * Keeps a tree of nodes as vectors of unique_ptr: top-level nodes in TTreeNodes::FRoots, children
 * in each node's FChildren, with raw back pointers to the owning TTreeNodes and to the parent.
 * Navigation walks parent chains and sibling vectors, so Index, GetNextSibling and the depth-first
 * Count and Item take time linear in the nodes passed. The view holds the selected node; Delete
 * and Clear free the removed nodes first, then fire OnChange with nullptr when the selection was
 * among them.
 */
#include "platform/TreeView.h"

#include <algorithm>

namespace nephora {

namespace {

// True when Subtree is Node itself or one of its ancestors; a null Node gives false.
bool IsInside(const TTreeNode* Node, const TTreeNode* Subtree) noexcept {
  for (const TTreeNode* n = Node; n != nullptr; n = n->Parent())
    if (n == Subtree) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTreeNode

TTreeNode::~TTreeNode() = default;

TTreeView* TTreeNode::TreeView() const noexcept {
  return FOwner->Owner();
}

std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const noexcept {
  // The vector that owns this node: the parent's children, or the tree's roots for a top-level
  // node.
  return FParent != nullptr ? FParent->FChildren : FOwner->FRoots;
}

TTreeNode* TTreeNode::Item(int Index) const {
  if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
  return FChildren[static_cast<std::size_t>(Index)].get();
}

TTreeNode* TTreeNode::GetFirstChild() const noexcept {
  return FChildren.empty() ? nullptr : FChildren.front().get();
}

int TTreeNode::Index() const noexcept {
  const auto& siblings = Siblings();
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const noexcept {
  const auto& siblings = Siblings();
  const int i = Index();
  // The last sibling, and a node not found among its siblings, have no next sibling.
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= siblings.size()) return nullptr;
  return siblings[static_cast<std::size_t>(i) + 1].get();
}

TTreeNode* TTreeNode::GetNext() const noexcept {
  if (!FChildren.empty()) return FChildren.front().get();
  // Example: root A with children B and C, and D under B, gives A, B, D, C; from D, which has no
  // sibling, the climb reaches B and returns C.
  for (const TTreeNode* n = this; n != nullptr; n = n->FParent)
    if (TTreeNode* next = n->GetNextSibling()) return next;
  return nullptr;
}

int TTreeNode::Level() const noexcept {
  int level = 0;
  for (const TTreeNode* n = FParent; n != nullptr; n = n->FParent) ++level;
  return level;
}

void TTreeNode::Expand(bool Recurse) {
  // A childless node stays collapsed, while Collapse clears the flag unconditionally.
  if (!FChildren.empty()) FExpanded = true;
  if (Recurse)
    for (auto& c : FChildren) c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  FExpanded = false;
  if (Recurse)
    for (auto& c : FChildren) c->Collapse(true);
}

bool TTreeNode::Selected() const noexcept {
  return TreeView()->Selected() == this;
}

void TTreeNode::SetSelected(bool Value) {
  TTreeView* view = TreeView();
  // Goes through the view so OnChange fires; false only clears a selection this node holds.
  if (Value)
    view->SetSelected(this);
  else if (view->Selected() == this)
    view->SetSelected(nullptr);
}

void TTreeNode::Delete() {
  FOwner->Delete(this);
}

// ---------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Insert(TTreeNode* Parent, const std::string& S, TObject* Data) {
  // Parent's owner is checked so a node is never linked into another tree's structure.
  if (Parent != nullptr && Parent->FOwner != this)
    throw EInvalidOperation("The node belongs to another tree view");
  std::unique_ptr<TTreeNode> node(new TTreeNode(this, Parent));
  node->Text = S;
  node->Data = Data;
  TTreeNode* result = node.get();
  (Parent != nullptr ? Parent->FChildren : FRoots).push_back(std::move(node));
  return result;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
  return AddObject(Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, TObject* Data) {
  // Checked before reading Sibling->FParent; the new node shares Sibling's parent and goes last,
  // or is top-level when Sibling is null.
  if (Sibling != nullptr && Sibling->FOwner != this)
    throw EInvalidOperation("The node belongs to another tree view");
  return Insert(Sibling != nullptr ? Sibling->FParent : nullptr, S, Data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) {
  return Insert(Parent, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, TObject* Data) {
  return Insert(Parent, S, Data);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (Node == nullptr) return;
  if (Node->FOwner != this) throw EInvalidOperation("The node belongs to another tree view");
  auto& siblings = Node->Siblings();
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [Node](const std::unique_ptr<TTreeNode>& p) { return p.get() == Node; });
  // A node not found among its siblings is left alone, and no event fires.
  if (it == siblings.end()) return;
  // The subtree is unlinked and freed before the change event runs, so a handler never
  // meets a half-removed node.
  std::unique_ptr<TTreeNode> removed = std::move(*it);
  siblings.erase(it);
  TTreeNode* parent = removed->FParent;
  // Tested before the subtree is freed, while FSelected may still point into it; a selected
  // descendant counts too.
  const bool lostSelection = IsInside(FOwner->FSelected, removed.get());
  if (lostSelection) FOwner->FSelected = nullptr;
  removed.reset();
  // A parent that lost its last child is marked collapsed, matching Expand's rule for childless
  // nodes.
  if (parent != nullptr && parent->FChildren.empty()) parent->FExpanded = false;
  if (lostSelection) FOwner->OnChange(FOwner, nullptr);
}

void TTreeNodes::Clear() {
  // The roots are moved out first so FRoots is empty while the nodes are destroyed; clear gives
  // the moved-from vector a definite empty state.
  std::vector<std::unique_ptr<TTreeNode>> removed = std::move(FRoots);
  FRoots.clear();
  const bool lostSelection = FOwner->FSelected != nullptr;
  FOwner->FSelected = nullptr;
  removed.clear();
  if (lostSelection) FOwner->OnChange(FOwner, nullptr);
}

int TTreeNodes::Count() const noexcept {
  int n = 0;
  // Walks every node in depth-first order, so the cost grows with the whole tree.
  for (const TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext()) ++n;
  return n;
}

TTreeNode* TTreeNodes::Item(int Index) const {
  // Walks from the first node up to the Index-th; a negative Index or one past the last node
  // raises the list index error.
  if (Index >= 0) {
    int i = 0;
    for (TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext(), ++i)
      if (i == Index) return node;
  }
  internal::RaiseListIndexError(Index);
}

TTreeNode* TTreeNodes::GetFirstNode() const noexcept {
  return FRoots.empty() ? nullptr : FRoots.front().get();
}

// ---------------------------------------------------------------------------------------------
// TTreeView

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner), FItems(this) {}

// The nodes go with FItems, without change events.
TTreeView::~TTreeView() {
  // The pointer is dropped before FItems frees the nodes it points into.
  FSelected = nullptr;
}

void TTreeView::SetSelected(TTreeNode* Node) {
  if (Node != nullptr && Node->Owner() != &FItems)
    throw EInvalidOperation("The node belongs to another tree view");
  // Reselecting the current node fires nothing.
  if (Node == FSelected) return;
  FSelected = Node;
  OnChange(this, Node);
}

void TTreeView::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  if (FImages != nullptr) RemoveFreeNotification(FImages);
  FImages = Value;
  // Registering for free notification lets Notification forget the list when it is removed; the
  // old list was unregistered above.
  if (Value != nullptr) FreeNotification(Value);
}

void TTreeView::FullExpand() {
  // Only top-level nodes are walked here; Expand(true) recurses into the rest.
  for (TTreeNode* n = FItems.GetFirstNode(); n != nullptr; n = n->GetNextSibling()) n->Expand(true);
}

void TTreeView::FullCollapse() {
  for (TTreeNode* n = FItems.GetFirstNode(); n != nullptr; n = n->GetNextSibling())
    n->Collapse(true);
}

void TTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  // Clearing the pointer on opRemove keeps Images from referring to a freed list.
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
  TWinControl::Notification(AComponent, Operation);
}

}  // namespace nephora
