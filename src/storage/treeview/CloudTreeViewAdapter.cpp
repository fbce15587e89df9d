#include "storage/treeview/CloudTreeViewAdapter.h"

#include <typeinfo>

#include "core/CloudBaseWin.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "storage/openstack/CloudCustomOpenStack.h"

namespace nephora::treeview {

namespace {

// Whether Item is one of the items of Items or of their sub-collections.
bool Holds(const TCloudItems* Items, const TObject* Item) {
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i) {
    const TCloudItem* item = Items->Items(i);
    if (item == Item || Holds(item->Folder(), Item)) return true;
  }
  return false;
}

// The hourglass while it lives, the default cursor afterwards, whatever way the scope ends.
class THourGlass {
 public:
  THourGlass() { Screen->Cursor = crHourGlass; }
  ~THourGlass() { Screen->Cursor = crDefault; }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;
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
  if (AComponent == FTreeView) FTreeView = nullptr;
  if (AComponent == FCloudStorage) {
    FCloudStorage = nullptr;
    FFolder = nullptr;  // freed with the storage's collections
  }
}

void TCloudTreeViewAdapter::SetTreeView(TTreeView* Value) {
  if (FTreeView != nullptr && FTreeView != Value) RemoveFreeNotification(FTreeView);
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
      return InitFolder(LiveItem(FFolder));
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
  const TCloudItems* items = List();
  // A handler run by the listing may have freed the control.
  if (FTreeView == nullptr) return;
  FTreeView->Items().Clear();
  AddCloudItemNodes(*FTreeView, nullptr, items, 0);
}

void TCloudTreeViewAdapter::InitRoot() {
  InitWith([&] { return FCloudStorage->GetFolderListHierarchical(nullptr, false); });
}

void TCloudTreeViewAdapter::InitDrive() {
  InitWith([&] {
    FCloudStorage->GetDriveInfo();
    return FCloudStorage->Drive();
  });
}

void TCloudTreeViewAdapter::InitFolder(TCloudItem* Folder) {
  InitWith([&] { return FCloudStorage->GetFolderListHierarchical(Folder, true); });
}

void TCloudTreeViewAdapter::InitTreeView() {
  ClearTreeView();
  if (FTreeView != nullptr && FCloudStorage != nullptr)
    AddCloudItemNodes(*FTreeView, nullptr, FCloudStorage->Drive(), 0);
}

void TCloudTreeViewAdapter::ClearTreeView() {
  if (FTreeView == nullptr) return;
  FTreeView->OnChange = nullptr;
  FTreeView->Items().Clear();
  FTreeView->OnChange = FNodeChangeEvent;
}

bool TCloudTreeViewAdapter::IsOpenStack() const {
  return dynamic_cast<const openstack::TWexCustomOpenStack*>(FCloudStorage) != nullptr;
}

TCloudItem* TCloudTreeViewAdapter::LiveItem(const TObject* Item) const {
  if (Item == nullptr || FCloudStorage == nullptr || !Holds(FCloudStorage->Drive(), Item))
    return nullptr;
  // Found among the storage's live items, so the pointer may now be followed.
  return const_cast<TCloudItem*>(static_cast<const TCloudItem*>(Item));
}

void TCloudTreeViewAdapter::NodeChange(TObject* Sender, TTreeNode* Node) {
  if (Node == nullptr || Node->Data == nullptr) return;
  TCloudItem* item = LiveItem(Node->Data);
  // An item no longer in the storage's tree was freed (or never was the storage's): the
  // node is treated as one without data.
  if (item == nullptr || Node->Text != item->FileName) {
    Node->Data = nullptr;
    return;
  }
  const TTVChangedEvent previous = FOriginalOnChange;
  {
    THourGlass cursor;
    // An OpenStack storage shows its whole drive and lists no single folder (its folder
    // listing raises): an empty folder there has nothing more to show.
    if (item->ItemType == ciFolder && !Node->HasChildren() && !IsOpenStack()) {
      const TCloudItems* items = FCloudStorage->GetFolderListHierarchical(item, false);
      TTreeView* view = FTreeView != nullptr ? FTreeView : dynamic_cast<TTreeView*>(Sender);
      if (items != nullptr && view != nullptr) {
        AddCloudItemNodes(*view, Node, items, 0);
        Node->Expand(false);
      }
    }
  }
  TTreeView* view = FTreeView != nullptr ? FTreeView : dynamic_cast<TTreeView*>(Sender);
  if (previous && (view == nullptr || previous != view->OnChange)) previous(Sender, Node);
}

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TCloudTreeViewAdapter))});
}

}  // namespace nephora::treeview
