#pragma once
// Headless tree view: nodes with text, data, image indexes, expansion and one selected node,
// and the change event that fires when the selection changes. It also models what the
// system's tree control keeps: each node's item state (its state image index), the
// check-box style, the rows' geometry for hit tests, and the handling of a left button press
// and of the space key.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Types.h"
#include "platform/ui/Forms.h"

namespace nephora {

/// Style bit of the tree control: a check box in front of every node (state image 1 is
/// unchecked, 2 checked).
inline constexpr unsigned TVS_CHECKBOXES = 0x0100;
/// The state image index in the item state (bits 12 to 15).
inline constexpr unsigned TVIS_STATEIMAGEMASK = 0xF000;
constexpr unsigned IndexToStateImageMask(unsigned Index) noexcept {
  return (Index & 0xFu) << 12;
}

/// Where a point lies relative to the rows of a tree view.
enum THitTest {
  htAbove,
  htBelow,
  htNowhere,
  htOnItem,
  htOnButton,
  htOnIcon,
  htOnIndent,
  htOnLabel,
  htOnRight,
  htOnStateIcon,
  htToLeft,
  htToRight
};
using THitTests = TSet<THitTest>;

class TTreeNodes;
class TTreeView;

/// An image list; the tree view only needs to know whether it has one.
class TCustomImageList : public TComponent {
 public:
  explicit TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TCustomImageList"; }
  int Count = 0;
};

class TImageList : public TCustomImageList {
 public:
  using TCustomImageList::TCustomImageList;
  std::string ClassName() const override { return "TImageList"; }
};

/// One node of a tree view. A node owns its children; the top-level nodes belong to the
/// view's TTreeNodes. Data points to an object the node does not own. Image indexes are -1
/// (no image) until set.
class TTreeNode {
 public:
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;
  ~TTreeNode();

  std::string Text;
  TObject* Data = nullptr;
  int ImageIndex = -1;
  int SelectedIndex = -1;
  int ExpandedImageIndex = -1;

  /// The state image index (0: none), kept in bits 12 to 15 of the item state.
  int StateIndex() const noexcept { return static_cast<int>((FState & TVIS_STATEIMAGEMASK) >> 12); }
  void SetStateIndex(int Value) noexcept;

  /// The node's row (TextOnly false) or the rectangle of its text, in client coordinates;
  /// empty while the node is hidden in a collapsed parent. See TTreeView for the geometry.
  TRect DisplayRect(bool TextOnly) const;
  /// The rectangle of the node's state image (its check box); empty when it has none.
  TRect StateIconRect() const;

  /// The handle of the control's item for this node. No two nodes made in the process share
  /// one, so a node found again by its handle is this node, not a later one at its address.
  std::uint64_t ItemId() const noexcept { return FItemId; }
  TTreeNodes* Owner() const noexcept { return FOwner; }
  TTreeView* TreeView() const noexcept;
  /// The parent node; nullptr for a top-level node.
  TTreeNode* Parent() const noexcept { return FParent; }
  int Count() const noexcept { return static_cast<int>(FChildren.size()); }
  bool HasChildren() const noexcept { return !FChildren.empty(); }
  /// The Index-th child; EListError when Index is out of range.
  TTreeNode* Item(int Index) const;
  TTreeNode* GetFirstChild() const noexcept;
  TTreeNode* GetNextSibling() const noexcept;
  /// The next node in depth-first order (child, else next sibling, else a parent's next
  /// sibling); nullptr after the last node.
  TTreeNode* GetNext() const noexcept;
  /// Position among its siblings.
  int Index() const noexcept;
  /// Depth: 0 for a top-level node.
  int Level() const noexcept;

  /// Expanding a node without children does nothing.
  bool Expanded() const noexcept { return FExpanded; }
  void Expand(bool Recurse);
  void Collapse(bool Recurse);

  bool Selected() const noexcept;
  /// Selects this node (true) or clears the selection when this node holds it (false).
  void SetSelected(bool Value);

  /// Removes this node and its children from the tree and frees them.
  void Delete();

 private:
  friend class TTreeNodes;
  friend class TTreeView;
  explicit TTreeNode(TTreeNodes* AOwner, TTreeNode* AParent) : FOwner(AOwner), FParent(AParent) {}
  std::vector<std::unique_ptr<TTreeNode>>& Siblings() const noexcept;

  TTreeNodes* FOwner;
  TTreeNode* FParent;
  std::vector<std::unique_ptr<TTreeNode>> FChildren;
  bool FExpanded = false;
  unsigned FState = 0;  // the item state of the system control
  std::uint64_t FItemId = 0;
};

/// The nodes of a tree view. Count and Item walk all nodes in depth-first order.
class TTreeNodes {
 public:
  explicit TTreeNodes(TTreeView* AOwner) : FOwner(AOwner) {}
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;
  ~TTreeNodes();

  TTreeView* Owner() const noexcept { return FOwner; }

  /// A new node after the last sibling of Sibling (a top-level node when Sibling is null).
  TTreeNode* Add(TTreeNode* Sibling, const std::string& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const std::string& S, TObject* Data);
  /// A new last child of Parent (a top-level node when Parent is null).
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, TObject* Data);

  /// Removes Node and its children; a node of another tree is refused (EInvalidOperation).
  void Delete(TTreeNode* Node);
  /// Removes every node.
  void Clear();

  int Count() const noexcept;
  /// The Index-th node in depth-first order; EListError when Index is out of range.
  TTreeNode* Item(int Index) const;
  TTreeNode* GetFirstNode() const noexcept;
  /// The node whose handle is ItemId; nullptr when this tree holds none.
  TTreeNode* GetNode(std::uint64_t ItemId) const noexcept;
  int TopLevelCount() const noexcept { return static_cast<int>(FRoots.size()); }

  /// Update mode (nested): a view in it is not redrawn; nothing else changes.
  void BeginUpdate() noexcept { ++FUpdateCount; }
  void EndUpdate() noexcept {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  int UpdateCount() const noexcept { return FUpdateCount; }

 private:
  friend class TTreeNode;
  TTreeNode* Insert(TTreeNode* Parent, const std::string& S, TObject* Data);

  TTreeView* FOwner;
  std::vector<std::unique_ptr<TTreeNode>> FRoots;
  int FUpdateCount = 0;
};

/// Change event: sender and the newly selected node (nullptr when the selection was
/// cleared).
using TTVChangedEvent = TEvent<TObject*, TTreeNode*>;

/// A tree view. Selecting another node fires OnChange; removing the selected node (alone,
/// with its parent, or by Clear) clears the selection and fires OnChange with nullptr.
/// Images is not owned; the view forgets it when the image list is freed.
///
/// The system control's part, headless: item states (GetItemState, SetItemState) are kept
/// in the nodes, so they survive a re-made window. With the check-box style (TVS_CHECKBOXES
/// in the window's parameters) every node without a state image gets image 1 (unchecked)
/// when the window is made or the node is added. Geometry: one row of ItemHeight pixels per
/// shown node (top-level nodes and the children of expanded nodes), from y = 0, in
/// depth-first order; a node of level L starts at x = (L + 1) * Indent (the first Indent
/// holds the root's button), followed by its state image (16 pixels, when it has one), its
/// image (16 pixels, when Images is set and its ImageIndex is not negative) and its text
/// (CharWidth pixels per character plus 4). State images show (and can be hit) only while
/// the window exists with the check-box style. A left button press on a state image toggles it
/// between 1 and 2; on the text or image (or anywhere on the row with RowSelect) it selects
/// the node. The space key toggles the selected node's state image.
class TTreeView : public TWinControl {
 public:
  explicit TTreeView(TComponent* AOwner);
  ~TTreeView() override;
  std::string ClassName() const override { return "TTreeView"; }

  TTreeNodes& Items() noexcept { return FItems; }
  const TTreeNodes& Items() const noexcept { return FItems; }

  TTreeNode* Selected() const noexcept { return FSelected; }
  /// Selects Node (nullptr clears the selection); fires OnChange when the selection
  /// changes. A node of another tree is refused (EInvalidOperation).
  void SetSelected(TTreeNode* Node);

  TCustomImageList* Images() const noexcept { return FImages; }
  void SetImages(TCustomImageList* Value);

  /// Expands or collapses every node.
  void FullExpand();
  void FullCollapse();

  /// The item state of Node (the bits of Mask). False, and State untouched, when the control
  /// refuses: no node or a node of another tree. Makes the window when needed.
  bool GetItemState(const TTreeNode* Node, unsigned Mask, unsigned& State);
  /// Sets the bits of Mask in Node's item state to those of State; false when refused.
  bool SetItemState(TTreeNode* Node, unsigned State, unsigned Mask);

  /// The shown node whose row holds the point; nullptr for none.
  TTreeNode* GetNodeAt(int X, int Y) const;
  /// Where the point lies: on a row's state image, image, text, indent or right of it, or
  /// above, below, left or right of the client area.
  THitTests GetHitTestInfoAt(int X, int Y) const;

  static constexpr int ItemHeight = 18;
  static constexpr int CharWidth = 7;

  /// Expand a node when it is selected by the mouse.
  bool AutoExpand = false;
  /// Keep the selection shown while the control has no focus (false) or hide it.
  bool HideSelection = true;
  /// A press anywhere on a row selects its node.
  bool RowSelect = false;
  /// Horizontal distance between levels, in pixels.
  int Indent = 19;

  TTVChangedEvent OnChange;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;
  /// The system control's handling: toggles a state image that was hit, selects the node.
  void WMLButtonDown(TWMMouse& Message) override;
  /// The system control's handling: the space key toggles the selected node's state image.
  void WMKeyDown(TWMKey& Message) override;

 private:
  friend class TTreeNodes;
  friend class TTreeNode;

  bool HasCheckBoxes() const noexcept;
  /// State image 1 for a node without one, under the check-box style.
  void GiveCheckBox(TTreeNode& Node) const noexcept;
  static void ToggleStateImage(TTreeNode& Node) noexcept;
  /// Row index of a shown node; -1 for a node hidden in a collapsed parent.
  int RowOf(const TTreeNode* Node) const noexcept;

  TTreeNodes FItems;
  TTreeNode* FSelected = nullptr;
  TCustomImageList* FImages = nullptr;
};

}  // namespace nephora
