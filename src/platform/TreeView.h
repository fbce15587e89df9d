#pragma once
// Headless tree view: nodes with text, data, image indexes, expansion and one selected node,
// and the change event that fires when the selection changes.

#include <memory>
#include <string>
#include <vector>

#include "platform/Forms.h"

namespace nephora {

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
  explicit TTreeNode(TTreeNodes* AOwner, TTreeNode* AParent) : FOwner(AOwner), FParent(AParent) {}
  std::vector<std::unique_ptr<TTreeNode>>& Siblings() const noexcept;

  TTreeNodes* FOwner;
  TTreeNode* FParent;
  std::vector<std::unique_ptr<TTreeNode>> FChildren;
  bool FExpanded = false;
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
  int TopLevelCount() const noexcept { return static_cast<int>(FRoots.size()); }

 private:
  friend class TTreeNode;
  TTreeNode* Insert(TTreeNode* Parent, const std::string& S, TObject* Data);

  TTreeView* FOwner;
  std::vector<std::unique_ptr<TTreeNode>> FRoots;
};

/// Change event: sender and the newly selected node (nullptr when the selection was
/// cleared).
using TTVChangedEvent = TEvent<TObject*, TTreeNode*>;

/// A tree view. Selecting another node fires OnChange; removing the selected node (alone,
/// with its parent, or by Clear) clears the selection and fires OnChange with nullptr.
/// Images is not owned; the view forgets it when the image list is freed.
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

  TTVChangedEvent OnChange;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TTreeNodes;
  friend class TTreeNode;

  TTreeNodes FItems;
  TTreeNode* FSelected = nullptr;
  TCustomImageList* FImages = nullptr;
};

}  // namespace nephora
