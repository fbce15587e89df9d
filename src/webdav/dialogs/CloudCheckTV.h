#pragma once
// A tree view with a check box in front of every node, drawn and toggled by the tree control
// itself (its check-box style), which can carry a check to the node's parent or children and
// tells the application when the user changed a check.

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/ui/TreeView.h"

namespace nephora::webdav {

/// Which relatives follow a node's check.
enum TCheckHierarchy { chCheckParent, chCheckChilds };
using TCheckHierarchySet = TSet<TCheckHierarchy>;

/// Sender, the node whose check the user changed, and its new check.
using TTreeViewCheckChangedEvent = TEvent<TObject*, TTreeNode*, bool>;

/// The check tree view. A node's check is its state image in the tree control (1 unchecked,
/// 2 checked), not a field of the node. Main thread only.
///
/// Propagation (after SetChecked, a click or the space key changed a check): with
/// chCheckChilds a checked node checks its children, and so its whole subtree (unchecking
/// leaves the children as they are); with chCheckParent a checked node checks its parent,
/// and an unchecked one unchecks its parent when none of the parent's children is checked
/// any more; both carry on upwards.
class TCheckTreeView : public TTreeView {
 public:
  /// CheckHierarchy empty, CheckBoxes on.
  explicit TCheckTreeView(TComponent* AOwner);
  std::string ClassName() const override { return "TCheckTreeView"; }

  /// Whether Node is checked (state image 2). Raises EAbort (no message) when the tree
  /// control refuses to report the node's state (no node, or a node of another tree).
  bool GetChecked(TTreeNode* Node);
  /// Checks or unchecks Node and propagates; fires no OnNodeCheckedChanged. Nothing when the
  /// node's check already equals Value.
  void SetChecked(TTreeNode* Node, bool Value);

  bool CheckBoxes() const noexcept { return FCheckBoxes; }
  /// A change re-makes the window so that the style takes effect (the checks stay).
  void SetCheckBoxes(bool Value);

  TCheckHierarchySet CheckHierarchy;
  /// Fired after a left button press or the space key changed a node's check.
  TTreeViewCheckChangedEvent OnNodeCheckedChanged;

 protected:
  /// The inherited parameters, plus the tree control's check-box style when CheckBoxes.
  void CreateParams(TCreateParams& Params) override;
  /// Carries Node's check to its relatives as CheckHierarchy says.
  void PerformCheck(TTreeNode* Node);
  /// PerformCheck, then OnNodeCheckedChanged.
  void DoNodeCheckedChanged(TTreeNode* Node, bool NewState);
  void WMLButtonDown(TWMMouse& Message) override;
  void WMKeyDown(TWMKey& Message) override;

 private:
  /// Node's check, false for no node.
  bool CheckOf(TTreeNode* Node);

  bool FCheckBoxes = true;
};

}  // namespace nephora::webdav
