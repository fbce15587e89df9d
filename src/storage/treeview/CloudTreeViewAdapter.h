#pragma once
// A non-visual component that shows a storage's folders and files in a tree view and lists a
// folder when the user selects it. It follows the storage's connection through
// ICloudStorageAdapter, so the tree fills and empties by itself.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/storage/CloudStorage.h"
#include "platform/ui/TreeView.h"

namespace nephora::treeview {

/// What the adapter shows when its storage connects.
enum TCloudAdapterInitMethod { cmRoot, cmDrive, cmFolder };

/// Shows a TCloudStorage in a TTreeView: each node's text is an item's FileName and its
/// data the item, which stays owned by the storage's collections.
///
/// Neither the tree view nor the storage is owned: the adapter learns through
/// free-notification when one is freed and drops its reference. For each node it adds, the
/// adapter keeps a reference to the node's item that learns when the item is freed
/// (TCloudItemRef), so a node whose item is gone (the application refilled Drive, say) has
/// its data cleared instead of being followed, whatever now lives at the item's old address;
/// a node the adapter did not add is not listed. The folder of cmFolder is held the same way.
/// The change handler the adapter installs on a control does nothing once the adapter is
/// freed, and the adapter gives its current control the previous handler back when it goes.
/// Main thread only.
class TCloudTreeViewAdapter : public TComponent, public ICloudStorageAdapter {
 public:
  explicit TCloudTreeViewAdapter(TComponent* AOwner);
  ~TCloudTreeViewAdapter() override;
  std::string ClassName() const override { return "TCloudTreeViewAdapter"; }

  TTreeView* TreeView() const noexcept { return FTreeView; }
  /// Stores the control; saves its current change handler as the previous one and installs
  /// NodeChange. The control replaced keeps the handler it has.
  void SetTreeView(TTreeView* Value);
  TCloudStorage* CloudStorage() const noexcept { return FCloudStorage; }
  /// Unregisters from the storage set before (when it differs) and registers with Value.
  void SetCloudStorage(TCloudStorage* Value);
  TCloudAdapterInitMethod InitMethod = cmRoot;
  /// The folder cmFolder shows; only stored. nullptr once the item has been freed.
  TCloudItem* Folder() const noexcept { return FFolder.Get(); }
  void SetFolder(TCloudItem* Value) { FFolder = Value != nullptr ? Value->Ref() : TCloudItemRef(); }

  /// An OpenStack storage shows its whole drive; any other storage what InitMethod says.
  void ConnectAdapter() override;
  /// ClearTreeView.
  void DisconnectAdapter() override;

  // The three fillers raise "No Treeview control assigned", then "No cloud storage
  // assigned", before any request; the cursor is the hourglass while they list and the
  // default afterwards, also when the listing raises.

  /// The storage's root listing at the top level.
  void InitRoot();
  /// The storage's whole drive (GetDriveInfo) at the top level.
  void InitDrive();
  /// The content of Folder at the top level.
  void InitFolder(TCloudItem* Folder);
  /// ClearTreeView, then the storage's Drive as it stands; sends nothing.
  void InitTreeView();
  /// Removes every node without change handling; nothing without a tree view.
  void ClearTreeView();

  /// The change handler installed on the control: lists a folder node without children
  /// (not for an OpenStack storage, whose whole drive is shown) and expands it, then calls
  /// the previous handler when it is not this one. When the listing raises, the selection
  /// goes back, without change handling, to the node the previous handler was last told of
  /// (none when that node is gone or is Node itself), so that the view shows what the
  /// application knows and selecting or clicking Node again lists it; the exception goes on.
  /// A handler run by the listing may free the control, remove Node from it (clear its nodes)
  /// or free the adapter: then none of them is touched again and no handler is called.
  /// It may also select other nodes: what was listed is still shown (once, when a nested
  /// change listed Node too), but the previous handler is told of Node only while Node is
  /// still the selected node and a nested change has not told it of Node already; a failed
  /// listing then leaves the selection where the handler put it.
  void NodeChange(TObject* Sender, TTreeNode* Node);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  /// The checks and the cursor around a listing (called with the storage), then the
  /// collection it answers filled in at the top level, unless a handler run by the listing
  /// freed the control or the adapter.
  template <class Listing>
  void InitWith(Listing&& List);
  /// Adds the nodes of Items under Parent (the top level without one), remembering each
  /// node's item.
  void AddNodes(TTreeView& View, TTreeNode* Parent, const TCloudItems* Items);
  /// Removes every node and forgets them.
  void RemoveNodes();
  /// After the listing of Failed, the selected node, raised: selects the node the
  /// application was last told of, or none, without change handling. Never raises.
  void PutSelectionBack(const TTreeNode* Failed) noexcept;
  /// Whether the node the previous handler was last told of is Node, told after the count
  /// of tellings was Count (a change run by a listing told the application of it).
  bool ToldSince(const TTreeNode* Node, std::uint64_t Count) const noexcept;
  /// Whether the storage is of the OpenStack family (TWexCustomOpenStack or a descendant).
  bool IsOpenStack() const;

  /// What the adapter put in a node it added: the data and a reference to the item.
  struct TNodeItem {
    const TObject* Data;
    TCloudItemRef Item;
  };

  TTreeView* FTreeView = nullptr;
  TCloudStorage* FCloudStorage = nullptr;
  TTVChangedEvent FOriginalOnChange;
  TCloudItemRef FFolder;
  std::map<const TTreeNode*, TNodeItem> FNodes;
  /// The node the previous handler was last told of (or would have been, with none set) and
  /// its data then; only compared, never followed, until it is found among the view's nodes.
  const TTreeNode* FToldNode = nullptr;
  const TObject* FToldData = nullptr;
  /// How many times the previous handler has been told of a node (or would have been).
  std::uint64_t FToldCount = 0;
  /// Lives as long as the adapter; the installed handler reaches the adapter through it.
  std::shared_ptr<TCloudTreeViewAdapter*> FSelf;
  /// The one handler the adapter installs (its copies compare equal).
  TTVChangedEvent FNodeChangeEvent;
};

/// Puts TCloudTreeViewAdapter on the palette page kPalettePage; calling it again changes
/// nothing.
void Register();

}  // namespace nephora::treeview
