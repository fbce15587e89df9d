#include "storage/treeview/CloudTreeViewAdapter.h"

#include <cstdint>
#include <optional>
#include <typeinfo>

#include "core/base/CloudEvents.h"
#include "core/signin/CloudBaseWin.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Forms.h"
#include "storage/openstack/CloudCustomOpenStack.h"

namespace nephora::treeview {

namespace {

// The hourglass while it lives, the default cursor afterwards, whatever way the scope ends.
class THourGlass {
 public:
  THourGlass() { Screen->Cursor = crHourGlass; }
  ~THourGlass() { Screen->Cursor = crDefault; }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;
};

// What a handler run by a listing may free or take away: the adapter, the control and the
// node the listing is for. After the listing the adapter goes on only while all of them are
// still there; otherwise it touches none of them.
class TListingWatch {
 public:
  TListingWatch(TComponent& Adapter, TTreeView* View, const TTreeNode* Node = nullptr)
      : FAdapter(Adapter), FViewPtr(View), FNodeId(Node != nullptr ? Node->ItemId() : 0) {
    if (View != nullptr) FView.emplace(*View);
  }

  /// The adapter and the control live, and the control still holds the node (that node, not
  /// one made since at its address).
  bool Intact() const noexcept {
    if (FAdapter.Freed() || (FView && FView->Freed())) return false;
    return FNodeId == 0 || (FViewPtr != nullptr && FViewPtr->Items().GetNode(FNodeId) != nullptr);
  }

 private:
  TFreedWatch FAdapter;
  std::optional<TFreedWatch> FView;
  TTreeView* FViewPtr;
  std::uint64_t FNodeId;  // 0: no node watched
};

}  // namespace

TCloudTreeViewAdapter::TCloudTreeViewAdapter(TComponent* AOwner)
    : TComponent(AOwner), FSelf(std::make_shared<TCloudTreeViewAdapter*>(this)) {
  FNodeChangeEvent = TTVChangedEvent(
      [self = std::weak_ptr<TCloudTreeViewAdapter*>(FSelf)](TObject* Sender, TTreeNode* Node) {
        if (const auto adapter = self.lock()) (*adapter)->NodeChange(Sender, Node);
      });
}

TCloudTreeViewAdapter::~TCloudTreeViewAdapter() {
  if (FCloudStorage != nullptr) FCloudStorage->UnregisterAdapter();
  if (FTreeView != nullptr && FTreeView->OnChange == FNodeChangeEvent)
    FTreeView->OnChange = FOriginalOnChange;
  // FSelf goes with the adapter: handlers left on earlier controls do nothing from now on.
}

void TCloudTreeViewAdapter::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FTreeView) {
    FTreeView = nullptr;
    FNodes.clear();
    FToldNode = nullptr;
  }
  if (AComponent == FCloudStorage) FCloudStorage = nullptr;
}

void TCloudTreeViewAdapter::SetTreeView(TTreeView* Value) {
  if (FTreeView != nullptr && FTreeView != Value) {
    RemoveFreeNotification(FTreeView);
    FNodes.clear();
    FToldNode = nullptr;
  }
  FTreeView = Value;
  if (Value == nullptr) return;
  FreeNotification(Value);
  FOriginalOnChange = Value->OnChange;
  Value->OnChange = FNodeChangeEvent;
}

void TCloudTreeViewAdapter::SetCloudStorage(TCloudStorage* Value) {
  if (FCloudStorage != nullptr && Value != FCloudStorage) {
    FCloudStorage->UnregisterAdapter();
    RemoveFreeNotification(FCloudStorage);
  }
  FCloudStorage = Value;
  if (Value == nullptr) return;
  FreeNotification(Value);
  Value->RegisterAdapter(this);
}

void TCloudTreeViewAdapter::ConnectAdapter() {
  if (IsOpenStack()) return InitDrive();
  switch (InitMethod) {
    case cmRoot:
      return InitRoot();
    case cmDrive:
      return InitDrive();
    case cmFolder:
      // A folder item freed since it was set (Drive refilled) is not passed on.
      return InitFolder(FFolder.Get());
  }
}

void TCloudTreeViewAdapter::DisconnectAdapter() {
  ClearTreeView();
}

template <class Listing>
void TCloudTreeViewAdapter::InitWith(Listing&& List) {
  if (FTreeView == nullptr) throw Exception("No Treeview control assigned");
  if (FCloudStorage == nullptr) throw Exception("No cloud storage assigned");
  THourGlass cursor;
  const TListingWatch watch(*this, FTreeView);
  const TCloudItems* items = List(*FCloudStorage);
  if (!watch.Intact() || FTreeView == nullptr) return;
  RemoveNodes();
  AddNodes(*FTreeView, nullptr, items);
}

// The listings read only the storage they are given: the adapter may be gone when they end.
void TCloudTreeViewAdapter::InitRoot() {
  InitWith(
      [](TCloudStorage& Storage) { return Storage.GetFolderListHierarchical(nullptr, false); });
}

void TCloudTreeViewAdapter::InitDrive() {
  InitWith([](TCloudStorage& Storage) {
    Storage.GetDriveInfo();
    return Storage.Drive();
  });
}

void TCloudTreeViewAdapter::InitFolder(TCloudItem* Folder) {
  InitWith(
      [Folder](TCloudStorage& Storage) { return Storage.GetFolderListHierarchical(Folder, true); });
}

void TCloudTreeViewAdapter::InitTreeView() {
  ClearTreeView();
  if (FTreeView != nullptr && FCloudStorage != nullptr)
    AddNodes(*FTreeView, nullptr, FCloudStorage->Drive());
}

void TCloudTreeViewAdapter::ClearTreeView() {
  if (FTreeView == nullptr) return;
  FTreeView->OnChange = nullptr;
  RemoveNodes();
  FTreeView->OnChange = FNodeChangeEvent;
}

void TCloudTreeViewAdapter::AddNodes(TTreeView& View, TTreeNode* Parent, const TCloudItems* Items) {
  AddCloudItemNodes(View, Parent, Items, 0, [this](TTreeNode* Node, TCloudItem* Item) {
    FNodes[Node] = TNodeItem{Item, Item->Ref()};
  });
}

void TCloudTreeViewAdapter::RemoveNodes() {
  FNodes.clear();
  FToldNode = nullptr;
  if (FTreeView != nullptr) FTreeView->Items().Clear();
}

void TCloudTreeViewAdapter::PutSelectionBack(const TTreeNode* Failed) noexcept {
  TTreeView* view = FTreeView;
  // A handler run by the listing may have moved the selection or freed the control.
  if (view == nullptr || view->Selected() != Failed) return;
  TTreeNode* told = nullptr;
  if (FToldNode != Failed)
    for (TTreeNode* n = view->Items().GetFirstNode(); n != nullptr; n = n->GetNext())
      if (n == FToldNode && n->Data == FToldData) {
        told = n;
        break;
      }
  // The application never heard of the failed node: it hears of no change back either.
  TTVChangedEvent handler = std::move(view->OnChange);
  view->OnChange = nullptr;
  view->SetSelected(told);
  view->OnChange = std::move(handler);
}

bool TCloudTreeViewAdapter::ToldSince(const TTreeNode* Node, std::uint64_t Count) const noexcept {
  return FToldCount != Count && FToldNode == Node;
}

bool TCloudTreeViewAdapter::IsOpenStack() const {
  return dynamic_cast<const openstack::TWexCustomOpenStack*>(FCloudStorage) != nullptr;
}

void TCloudTreeViewAdapter::NodeChange(TObject* Sender, TTreeNode* Node) {
  if (Node == nullptr || Node->Data == nullptr) return;
  // Only a node the adapter added is followed, and only while its item lives: the data of
  // a node is never compared with items that may have taken a freed item's place.
  TCloudItem* item = nullptr;
  if (const auto added = FNodes.find(Node);
      added != FNodes.end() && added->second.Data == Node->Data) {
    item = added->second.Item.Get();
    if (item == nullptr) {
      Node->Data = nullptr;  // its item was freed: a node without data from now on
      FNodes.erase(added);
      return;
    }
  }
  const TTVChangedEvent previous = FOriginalOnChange;
  const TListingWatch watch(*this, Node->TreeView(), Node);
  const bool wasSelected = Node->Selected();
  const std::uint64_t toldBefore = FToldCount;
  {
    THourGlass cursor;
    // An OpenStack storage shows its whole drive and lists no single folder (its folder
    // listing raises): an empty folder there has nothing more to show.
    if (item != nullptr && item->ItemType == ciFolder && !Node->HasChildren() && !IsOpenStack() &&
        FCloudStorage != nullptr) {
      const TCloudItems* items = nullptr;
      try {
        items = FCloudStorage->GetFolderListHierarchical(item, false);
      } catch (...) {
        // The view would show the folder selected while the application knows another
        // node, and a second selection of the folder would change nothing: the folder
        // would stay unlisted. Unless a change run by the listing has told the application
        // of the folder (and listed it): then the view shows what the application knows.
        if (watch.Intact() && !ToldSince(Node, toldBefore)) PutSelectionBack(Node);
        throw;
      }
      if (!watch.Intact()) return;
      // A change run by the listing may have listed the folder already (another node was
      // selected, then this one again): its items are shown once.
      if (items != nullptr && FTreeView != nullptr && !Node->HasChildren()) {
        AddNodes(*FTreeView, Node, items);
        Node->Expand(false);
      }
    }
  }
  // A handler run by the listing may have moved the selection, and the application has
  // heard of the node selected since, or of this one again: it hears of this node only
  // while the view shows it selected, and of that selection once.
  if ((wasSelected && !Node->Selected()) || ToldSince(Node, toldBefore)) return;
  TTreeView* view = FTreeView != nullptr ? FTreeView : dynamic_cast<TTreeView*>(Sender);
  FToldNode = Node;
  FToldData = Node->Data;
  ++FToldCount;
  if (previous && (view == nullptr || previous != view->OnChange)) previous(Sender, Node);
}

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TCloudTreeViewAdapter))});
}

}  // namespace nephora::treeview
