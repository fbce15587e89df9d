/*
 * Keeps each node's check as the tree control's state image and carries user changes on to
 * relatives. A left click or the space key goes to the inherited handler first, which lets the
 * control toggle the box. Then the node's check is compared with the one read before. Only a real
 * change on the same node reaches DoNodeCheckedChanged, which calls PerformCheck and then the
 * event. SetChecked writes the state image and calls PerformCheck directly, and PerformCheck
 * recurses through SetChecked.
 */
#include "webdav/dialogs/CloudCheckTV.h"

#include "platform/objects/Exceptions.h"

namespace nephora::webdav {

namespace {
constexpr unsigned kUncheckedImage = 1;
constexpr unsigned kCheckedImage = 2;
}  // namespace

// CheckBoxes starts true (FCheckBoxes); the window is made later, with the style.
TCheckTreeView::TCheckTreeView(TComponent* AOwner) : TTreeView(AOwner) {}

void TCheckTreeView::CreateParams(TCreateParams& Params) {
  TTreeView::CreateParams(Params);
  if (FCheckBoxes) Params.Style |= TVS_CHECKBOXES;
}

void TCheckTreeView::SetCheckBoxes(bool Value) {
  if (Value == FCheckBoxes) return;
  FCheckBoxes = Value;
  RecreateWnd();
}

bool TCheckTreeView::GetChecked(TTreeNode* Node) {
  unsigned state = 0;
  if (!GetItemState(Node, TVIS_STATEIMAGEMASK, state)) throw EAbort("Operation aborted");
  const unsigned checked = IndexToStateImageMask(kCheckedImage);
  return (state & checked) == checked;
}

void TCheckTreeView::SetChecked(TTreeNode* Node, bool Value) {
  // This early return ends the recursion: a parent or child already in the wanted state is neither
  // written nor propagated again.
  if (GetChecked(Node) == Value) return;
  unsigned state = 0;
  if (!GetItemState(Node, TVIS_STATEIMAGEMASK, state)) return;
  SetItemState(Node, IndexToStateImageMask(Value ? kCheckedImage : kUncheckedImage),
               TVIS_STATEIMAGEMASK);
  PerformCheck(Node);
}

void TCheckTreeView::PerformCheck(TTreeNode* Node) {
  const bool checked = GetChecked(Node);
  // Only a check travels down; unchecking a node leaves its children as they are.
  if (CheckHierarchy.Contains(chCheckChilds) && checked)
    for (TTreeNode* child = Node->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling())
      SetChecked(child, true);
  TTreeNode* parent = Node->Parent();
  if (!CheckHierarchy.Contains(chCheckParent) || parent == nullptr) return;
  if (checked) {
    SetChecked(parent, true);
    return;
  }
  for (TTreeNode* sibling = parent->GetFirstChild(); sibling != nullptr;
       sibling = sibling->GetNextSibling())
    if (GetChecked(sibling)) return;
  SetChecked(parent, false);
}

void TCheckTreeView::DoNodeCheckedChanged(TTreeNode* Node, bool NewState) {
  PerformCheck(Node);
  OnNodeCheckedChanged(this, Node, NewState);
}

bool TCheckTreeView::CheckOf(TTreeNode* Node) {
  return Node != nullptr && GetChecked(Node);
}

void TCheckTreeView::WMLButtonDown(TWMMouse& Message) {
  // The node is read before and after the inherited handler, because the control toggles the box
  // there. A click beside the box, or one that selects another node, changes no check, and nothing
  // fires.
  TTreeNode* before = GetNodeAt(Message.XPos, Message.YPos);
  const bool wasChecked = CheckOf(before);
  TTreeView::WMLButtonDown(Message);
  TTreeNode* after = GetNodeAt(Message.XPos, Message.YPos);
  if (before != nullptr && after == before && GetChecked(after) != wasChecked)
    DoNodeCheckedChanged(after, !wasChecked);
}

void TCheckTreeView::WMKeyDown(TWMKey& Message) {
  // Keys other than space go straight to the inherited handler.
  if (Message.CharCode != VK_SPACE) {
    TTreeView::WMKeyDown(Message);
    return;
  }
  TTreeNode* before = Selected();
  const bool wasChecked = CheckOf(before);
  TTreeView::WMKeyDown(Message);
  TTreeNode* after = Selected();
  if (before != nullptr && after == before && GetChecked(after) != wasChecked)
    DoNodeCheckedChanged(after, !wasChecked);
}

}  // namespace nephora::webdav
