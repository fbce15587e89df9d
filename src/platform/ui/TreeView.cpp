/*
 * Tree nodes, their owning list and a headless tree view. TTreeNodes owns the roots through
 * unique_ptrs and each node owns its children the same way; siblings, indexes and levels are found
 * by walking these lists and parent links. The view keeps the selection in FSelected; deleting or
 * clearing nodes that hold it resets it and fires OnChange. Geometry is computed on demand: a
 * node's row is its position among shown nodes (children only of expanded nodes), and its row's
 * parts come from level, Indent, fixed icon widths and character count. Hit testing, mouse clicks
 * and display rectangles all use that layout; checkbox state images exist only once the window has
 * TVS_CHECKBOXES.
 */
#include "platform/ui/TreeView.h"

#include <algorithm>
#include <atomic>

namespace nephora {

namespace {

// Walks up from Node through its parents, so a node counts as inside itself.
bool IsInside(const TTreeNode* Node, const TTreeNode* Subtree) noexcept {
  for (const TTreeNode* n = Node; n != nullptr; n = n->Parent())
    if (n == Subtree) return true;
  return false;
}

// Width of both the state-image slot and the node-image slot.
constexpr int kTreeIconWidth = 16;

/// The next shown node after Node (children only of an expanded node); nullptr at the end.
TTreeNode* NextShownNode(const TTreeNode* Node) noexcept {
  // Pre-order step that skips collapsed subtrees: for a collapsed node A, the next shown node is
  // A's next sibling, or the next sibling of the nearest ancestor that has one.
  if (Node->Expanded() && Node->HasChildren()) return Node->GetFirstChild();
  for (const TTreeNode* n = Node; n != nullptr; n = n->Parent())
    if (TTreeNode* next = n->GetNextSibling()) return next;
  return nullptr;
}

/// The shown node in row Row; nullptr past the last row.
TTreeNode* NodeInRow(const TTreeNodes& Items, int Row) noexcept {
  TTreeNode* n = Items.GetFirstNode();
  // A negative Row never enters the loop and yields the first root.
  for (; n != nullptr && Row > 0; --Row) n = NextShownNode(n);
  return n;
}

// Counts UTF-8 code points by skipping continuation bytes (top bits 10), so "é" (two bytes) counts
// as one character.
int TreeTextChars(const std::string& Text) noexcept {
  return static_cast<int>(std::count_if(Text.begin(), Text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  }));
}

/// A row's parts from left to right, in client coordinates.
struct TTreeRowLayout {
  int Top = 0;
  int IndentEnd = 0;  // the level's indent and the root button end here
  int StateEnd = 0;   // the state image, when there is one, ends here
  int IconEnd = 0;
  int TextEnd = 0;
};

/// The layout of a shown node in row Row (see the geometry in TreeView.h).
TTreeRowLayout TreeRowLayout(const TTreeView& View, const TTreeNode& Node, int Row,
                             bool StateIcon) noexcept {
  TTreeRowLayout out;
  out.Top = Row * TTreeView::ItemHeight;
  // Level + 1 gives roots one Indent of their own, which holds the button. With Indent 19, a
  // level-1 node with state and node images and text "ab" gets IndentEnd 38, StateEnd 54, IconEnd
  // 70, TextEnd 74 + 2 * CharWidth.
  out.IndentEnd = (Node.Level() + 1) * View.Indent;
  out.StateEnd = out.IndentEnd + (StateIcon ? kTreeIconWidth : 0);
  const bool icon = View.Images() != nullptr && Node.ImageIndex >= 0;
  out.IconEnd = out.StateEnd + (icon ? kTreeIconWidth : 0);
  out.TextEnd = out.IconEnd + TreeTextChars(Node.Text) * TTreeView::CharWidth + 4;
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTreeNode

TTreeNode::~TTreeNode() = default;

// The node list's owner is the view.
TTreeView* TTreeNode::TreeView() const noexcept {
  return FOwner->Owner();
}

std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const noexcept {
  // Roots have no parent, so their siblings are the owner's root list.
  return FParent != nullptr ? FParent->FChildren : FOwner->FRoots;
}

TTreeNode* TTreeNode::Item(int Index) const {
  // Index is checked against the number of direct children.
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

// Index() is a linear scan, so this costs time in proportion to the number of siblings.
TTreeNode* TTreeNode::GetNextSibling() const noexcept {
  const auto& siblings = Siblings();
  const int i = Index();
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= siblings.size()) return nullptr;
  return siblings[static_cast<std::size_t>(i) + 1].get();
}

// Unlike NextShownNode, this visits children of collapsed nodes too, so walks with it cover every
// node.
TTreeNode* TTreeNode::GetNext() const noexcept {
  if (!FChildren.empty()) return FChildren.front().get();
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
  // A node without children is never marked expanded, but the recursion still reaches deeper
  // nodes.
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

// Clearing the selection only takes effect when this node is the selected one; otherwise nothing
// changes.
void TTreeNode::SetSelected(bool Value) {
  TTreeView* view = TreeView();
  if (Value)
    view->SetSelected(this);
  else if (view->Selected() == this)
    view->SetSelected(nullptr);
}

void TTreeNode::Delete() {
  FOwner->Delete(this);
}

void TTreeNode::SetStateIndex(int Value) noexcept {
  // The index is stored in the state-image bits of FState; the other state bits are kept.
  FState = (FState & ~TVIS_STATEIMAGEMASK) | IndexToStateImageMask(static_cast<unsigned>(Value));
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
  const TTreeView* view = TreeView();
  const int row = view->RowOf(this);
  // A node under a collapsed ancestor has no row and gets an empty rectangle.
  if (row < 0) return {};
  const TTreeRowLayout layout =
      TreeRowLayout(*view, *this, row, view->HasCheckBoxes() && StateIndex() > 0);
  const int bottom = layout.Top + TTreeView::ItemHeight;
  // The text rectangle starts after the node image; the full rectangle spans the view's width.
  if (TextOnly) return {layout.IconEnd, layout.Top, layout.TextEnd, bottom};
  return {0, layout.Top, view->Width, bottom};
}

TRect TTreeNode::StateIconRect() const {
  const TTreeView* view = TreeView();
  const int row = view->RowOf(this);
  if (row < 0 || !view->HasCheckBoxes() || StateIndex() == 0) return {};
  const TTreeRowLayout layout = TreeRowLayout(*view, *this, row, true);
  return {layout.IndentEnd, layout.Top, layout.StateEnd, layout.Top + TTreeView::ItemHeight};
}

// ---------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Insert(TTreeNode* Parent, const std::string& S, TObject* Data) {
  // A parent from another node list is rejected before anything is created.
  if (Parent != nullptr && Parent->FOwner != this)
    throw EInvalidOperation("The node belongs to another tree view");
  std::unique_ptr<TTreeNode> node(new TTreeNode(this, Parent));
  // Ids come from one counter shared by all tree views, start at 1 and are never reused; GetNode
  // looks nodes up by them.
  static std::atomic<std::uint64_t> lastItemId{0};
  node->FItemId = ++lastItemId;
  node->Text = S;
  node->Data = Data;
  FOwner->GiveCheckBox(*node);
  TTreeNode* result = node.get();
  (Parent != nullptr ? Parent->FChildren : FRoots).push_back(std::move(node));
  return result;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
  return AddObject(Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, TObject* Data) {
  if (Sibling != nullptr && Sibling->FOwner != this)
    throw EInvalidOperation("The node belongs to another tree view");
  // The new node becomes the last sibling of Sibling; a null Sibling makes it the last root.
  return Insert(Sibling != nullptr ? Sibling->FParent : nullptr, S, Data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) {
  return Insert(Parent, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, TObject* Data) {
  return Insert(Parent, S, Data);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  // A null node, or one not found among its siblings, is ignored.
  if (Node == nullptr) return;
  if (Node->FOwner != this) throw EInvalidOperation("The node belongs to another tree view");
  auto& siblings = Node->Siblings();
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [Node](const std::unique_ptr<TTreeNode>& p) { return p.get() == Node; });
  if (it == siblings.end()) return;
  // The subtree is unlinked and freed before the change event runs, so a handler never
  // meets a half-removed node.
  std::unique_ptr<TTreeNode> removed = std::move(*it);
  siblings.erase(it);
  TTreeNode* parent = removed->FParent;
  // The selection is lost when the selected node is the removed node or any node under it; this is
  // checked while the subtree still exists.
  const bool lostSelection = IsInside(FOwner->FSelected, removed.get());
  if (lostSelection) FOwner->FSelected = nullptr;
  removed.reset();
  // A parent left without children is collapsed, matching Expand, which never marks a childless
  // node expanded.
  if (parent != nullptr && parent->FChildren.empty()) parent->FExpanded = false;
  if (lostSelection) FOwner->OnChange(FOwner, nullptr);
}

void TTreeNodes::Clear() {
  // A moved-from vector is left in an unspecified state, so it is cleared explicitly.
  std::vector<std::unique_ptr<TTreeNode>> removed = std::move(FRoots);
  FRoots.clear();
  // The selection is always one of this list's nodes, so clearing all nodes loses any selection.
  const bool lostSelection = FOwner->FSelected != nullptr;
  FOwner->FSelected = nullptr;
  removed.clear();
  if (lostSelection) FOwner->OnChange(FOwner, nullptr);
}

// Counts every node, hidden ones included, by a full walk.
int TTreeNodes::Count() const noexcept {
  int n = 0;
  for (const TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext()) ++n;
  return n;
}

TTreeNode* TTreeNodes::Item(int Index) const {
  // A negative index and one past the last node both reach the error.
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

TTreeNode* TTreeNodes::GetNode(std::uint64_t ItemId) const noexcept {
  for (TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext())
    if (node->FItemId == ItemId) return node;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TTreeView

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner), FItems(this) {
  Width = 121;
  Height = 97;
}

// The nodes go with FItems, without change events.
TTreeView::~TTreeView() {
  FSelected = nullptr;
}

void TTreeView::SetSelected(TTreeNode* Node) {
  // A node from another view is rejected; nullptr is allowed and clears the selection.
  if (Node != nullptr && Node->Owner() != &FItems)
    throw EInvalidOperation("The node belongs to another tree view");
  // Selecting the current node again fires no event.
  if (Node == FSelected) return;
  FSelected = Node;
  OnChange(this, Node);
}

void TTreeView::SetImages(TCustomImageList* Value) {
  // Registering for free notification lets Notification clear FImages when the list is freed.
  if (Value == FImages) return;
  if (FImages != nullptr) RemoveFreeNotification(FImages);
  FImages = Value;
  if (Value != nullptr) FreeNotification(Value);
}

void TTreeView::FullExpand() {
  // Only the roots are iterated; the recursive Expand covers their subtrees.
  for (TTreeNode* n = FItems.GetFirstNode(); n != nullptr; n = n->GetNextSibling()) n->Expand(true);
}

void TTreeView::FullCollapse() {
  for (TTreeNode* n = FItems.GetFirstNode(); n != nullptr; n = n->GetNextSibling())
    n->Collapse(true);
}

bool TTreeView::HasCheckBoxes() const noexcept {
  // Before the window exists there are no checkboxes, whatever the style.
  return HandleAllocated() && (WindowParams().Style & TVS_CHECKBOXES) != 0;
}

void TTreeView::GiveCheckBox(TTreeNode& Node) const noexcept {
  // Only nodes without a state image get index 1; an existing index is kept.
  if (HasCheckBoxes() && Node.StateIndex() == 0) Node.SetStateIndex(1);
}

void TTreeView::ToggleStateImage(TTreeNode& Node) noexcept {
  // The system control steps to the next state image, after the last (2) back to the first.
  Node.SetStateIndex(Node.StateIndex() == 1 ? 2 : 1);
}

void TTreeView::CreateWnd() {
  TWinControl::CreateWnd();
  // Nodes added before the window existed, hidden ones included, get their checkbox here.
  for (TTreeNode* n = FItems.GetFirstNode(); n != nullptr; n = n->GetNext()) GiveCheckBox(*n);
}

bool TTreeView::GetItemState(const TTreeNode* Node, unsigned Mask, unsigned& State) {
  if (Node == nullptr || Node->Owner() != &FItems) return false;
  // Like SetItemState, this creates the window first; a node of another view gives false.
  HandleNeeded();
  State = Node->FState & Mask;
  return true;
}

bool TTreeView::SetItemState(TTreeNode* Node, unsigned State, unsigned Mask) {
  if (Node == nullptr || Node->Owner() != &FItems) return false;
  HandleNeeded();
  // Only the bits in Mask change: State 0x3 with Mask 0x2 sets bit 0x2 and leaves bit 0x1 as it
  // was.
  Node->FState = (Node->FState & ~Mask) | (State & Mask);
  return true;
}

// Returns -1 for a hidden node or one of another view.
int TTreeView::RowOf(const TTreeNode* Node) const noexcept {
  int row = 0;
  for (const TTreeNode* n = FItems.GetFirstNode(); n != nullptr; n = NextShownNode(n), ++row)
    if (n == Node) return row;
  return -1;
}

TTreeNode* TTreeView::GetNodeAt(int X, int Y) const {
  const THitTests hit = GetHitTestInfoAt(X, Y);
  // Outside the client area or below the last row gives nullptr; indent, button and right-of-text
  // hits still give the row's node.
  if (hit.Empty() || !(hit * THitTests{htNowhere, htAbove, htBelow, htToLeft, htToRight}).Empty())
    return nullptr;
  return NodeInRow(FItems, Y / ItemHeight);
}

THitTests TTreeView::GetHitTestInfoAt(int X, int Y) const {
  THitTests result;
  // The outside flags can combine, for example htAbove with htToLeft.
  if (Y < 0) result.Include(htAbove);
  if (Y >= Height) result.Include(htBelow);
  if (X < 0) result.Include(htToLeft);
  if (X >= Width) result.Include(htToRight);
  if (!result.Empty()) return result;
  const int row = Y / ItemHeight;
  const TTreeNode* node = NodeInRow(FItems, row);
  if (node == nullptr) return {htNowhere};
  const TTreeRowLayout layout =
      TreeRowLayout(*this, *node, row, HasCheckBoxes() && node->StateIndex() > 0);
  if (X < layout.IndentEnd)
    return {node->HasChildren() && X >= layout.IndentEnd - Indent ? htOnButton : htOnIndent};
  if (X < layout.StateEnd) return {htOnItem, htOnStateIcon};
  if (X < layout.IconEnd) return {htOnItem, htOnIcon};
  if (X < layout.TextEnd) return {htOnItem, htOnLabel};
  return {htOnRight};
}

void TTreeView::WMLButtonDown(TWMMouse& Message) {
  const THitTests hit = GetHitTestInfoAt(Message.XPos, Message.YPos);
  TTreeNode* node = GetNodeAt(Message.XPos, Message.YPos);
  if (node == nullptr) return;
  // A click on the state icon toggles it and does not select the node.
  if (hit.Contains(htOnStateIcon)) {
    ToggleStateImage(*node);
    return;
  }
  // With RowSelect, a click right of the text also selects; clicks on the indent or button do
  // nothing.
  if (hit.Contains(htOnItem) || (RowSelect && hit.Contains(htOnRight))) {
    SetSelected(node);
    // AutoExpand expands only the clicked node, not its subtree.
    if (AutoExpand) node->Expand(false);
  }
}

void TTreeView::WMKeyDown(TWMKey& Message) {
  // Space toggles only a selected node that shows a state image.
  if (Message.CharCode == VK_SPACE && FSelected != nullptr && HasCheckBoxes() &&
      FSelected->StateIndex() > 0)
    ToggleStateImage(*FSelected);
}

void TTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  // The freed image list is forgotten before the base class handles the notification.
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
  TWinControl::Notification(AComponent, Operation);
}

}  // namespace nephora
