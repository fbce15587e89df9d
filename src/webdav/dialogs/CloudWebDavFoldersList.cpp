/*
 * Builds the users-and-folders dialog in code and runs it in one of two modes. The constructor
 * makes three buttons, an image list and two trees: ListTree with check boxes, and the hidden
 * ListTreeUnChecked. SelectFolder swaps their visibility before LoadFromDs, which fills only the
 * visible tree. A tick in ListTree reaches ListTreeNodeCheckChanged, which copies the node's check
 * into its account's or folder's TempSel. "Ok" and "Apply" then call ApplySelected on the data
 * set's accounts. Both static entry points make a fresh form and hand it to RunFoldersListForm.
 */
#include "webdav/dialogs/CloudWebDavFoldersList.h"

#include <memory>

#include "core/base/CloudEvents.h"
#include "platform/drawing/Graphics.h"
#include "platform/ui/TreeView.h"
#include "webdav/dataset/CloudWebDavDataSet.h"
#include "webdav/dialogs/CloudCheckTV.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {

namespace {

constexpr int kFolderImage = 0;
constexpr int kAccountImage = 1;

TButton* AddFolderListButton(TWebDavFoldersListFrm& Form, const char* Name, int Left, int Top,
                             const char* Caption, void (TWebDavFoldersListFrm::*Click)(TObject*)) {
  TButton* button = CreateComponent<TButton>(&Form);
  button->SetName(Name);
  button->SetParent(&Form);
  button->Left = Left;
  button->Top = Top;
  button->Width = 75;
  button->Height = 25;
  button->Caption = Caption;
  // The click handler is bound to Form, so each button calls that form's member function.
  button->OnClick = TNotifyEvent(&Form, Click);
  return button;
}

template <class TView>
TView* AddFolderListTree(TWebDavFoldersListFrm& Form, const char* Name, TImageList* Images) {
  TView* tree = CreateComponent<TView>(&Form);
  tree->SetName(Name);
  tree->SetParent(&Form);
  tree->Width = 275;
  tree->Height = 209;
  tree->HideSelection = false;
  tree->SetImages(Images);
  tree->Indent = 19;
  tree->RowSelect = true;
  return tree;
}

TTreeNode* AddFolderListNode(TTreeView& Tree, TTreeNode* Parent, const std::string& Caption,
                             TObject* Data, int Image) {
  TTreeNode* node = Tree.Items().AddChildObject(Parent, Caption, Data);
  node->ImageIndex = Image;
  node->SelectedIndex = Image;
  return node;
}

/// Shows Form modally and frees it afterwards, unless a step of the modal loop freed it.
void RunFoldersListForm(std::unique_ptr<TWebDavFoldersListFrm>& Form) {
  // TFreedWatch notes whether the form was freed during ShowModal. If it was, release drops the
  // unique_ptr's ownership so that the form is not freed a second time. This holds both when
  // ShowModal throws and when it returns.
  TFreedWatch watch(*Form);
  try {
    Form->ShowModal();
  } catch (...) {
    if (watch.Freed()) (void)Form.release();
    throw;
  }
  if (watch.Freed()) (void)Form.release();
}

}  // namespace

TWebDavFoldersListFrm::TWebDavFoldersListFrm(TComponent* AOwner) : TForm(AOwner) {
  SetName("WebDavFoldersListFrm");
  SetClientWidth(275);
  SetClientHeight(253);
  BorderIcons = TBorderIcons{biSystemMenu};
  BorderStyle = bsSingle;
  Caption = "Users and Folders ";
  Color = clBtnFace;
  Font().Name = "Tahoma";
  Font().Height = -11;
  Position = poMainFormCenter;

  Button1 =
      AddFolderListButton(*this, "Button1", 191, 222, "Ok", &TWebDavFoldersListFrm::Button1Click);
  Button2 = AddFolderListButton(*this, "Button2", 110, 223, "Cancel",
                                &TWebDavFoldersListFrm::Button2Click);
  Button3 =
      AddFolderListButton(*this, "Button3", 29, 223, "Apply", &TWebDavFoldersListFrm::Button3Click);

  ImageList2 = CreateComponent<TImageList>(this);
  ImageList2->SetName("ImageList2");
  ImageList2->Count = 2;  // 0: a folder, 1: an account

  ListTree = AddFolderListTree<TCheckTreeView>(*this, "ListTree", ImageList2);
  ListTree->AutoExpand = true;
  ListTree->OnNodeCheckedChanged =
      TTreeViewCheckChangedEvent(this, &TWebDavFoldersListFrm::ListTreeNodeCheckChanged);

  // The tree is created hidden. SelectFolder shows it and hides ListTree before loading, and this
  // choice of visible tree is what selects the mode.
  ListTreeUnChecked = AddFolderListTree<TTreeView>(*this, "ListTreeUnChecked", ImageList2);
  ListTreeUnChecked->SetVisible(false);
}

void TWebDavFoldersListFrm::ShowListForm(TCustomWebDavDataSet* ADataset) {
  auto form = MakeComponent<TWebDavFoldersListFrm>();
  form->LoadFromDs(ADataset);
  RunFoldersListForm(form);
}

std::string TWebDavFoldersListFrm::SelectFolder(TCustomWebDavDataSet* ADataset,
                                                const std::string& Folder) {
  auto form = MakeComponent<TWebDavFoldersListFrm>();
  form->Button3->SetVisible(false);
  form->ListTreeUnChecked->SetVisible(true);
  form->ListTree->SetVisible(false);
  form->DefFolder = Folder;
  form->LoadFromDs(ADataset);
  RunFoldersListForm(form);
  // form is null when the modal loop freed the form, and the result is then the empty text.
  return form ? form->SelectedFolder : std::string();
}

void TWebDavFoldersListFrm::LoadFromDs(TCustomWebDavDataSet* ADataset) {
  // Visibility must be set before this call, since it alone decides which tree is filled and
  // whether checks are written.
  if (ListTree->Visible()) FillTree(*ListTree, ADataset, true);
  if (ListTreeUnChecked->Visible()) FillTree(*ListTreeUnChecked, ADataset, false);
}

void TWebDavFoldersListFrm::FillTree(TTreeView& Tree, TCustomWebDavDataSet* ADataset, bool Checks) {
  // Loading ends and ds is set whether the fill succeeds or fails, after the tree's update
  // (declared below, so ended first, while Loading still holds): its change hooks run there.
  struct TFillEnd {
    TWebDavFoldersListFrm& Form;
    TCustomWebDavDataSet* DataSet;
    ~TFillEnd() {
      Form.Loading = false;
      Form.ds = DataSet;
    }
  };
  // end is declared before update, so it is destroyed after it. The tree's update ends while
  // Loading is still true, and only then are Loading cleared and ds set.
  const TFillEnd end{*this, ADataset};
  Loading = true;
  const nephora::internal::TUpdateScope<TTreeNodes> update(Tree.Items());
  TWebDavDataSetUserCollection* accounts = ADataset != nullptr ? ADataset->Accounts() : nullptr;
  for (int i = 0; accounts != nullptr && i < accounts->Count(); ++i) {
    TWebDavDataSetUser* account = accounts->Items(i);
    TTreeNode* accountNode =
        AddFolderListNode(Tree, nullptr, account->DisplayText(), account, kAccountImage);
    // Checks is true only when Tree is ListTree, so the check goes to the same tree. SetChecked
    // fires no OnNodeCheckedChanged, so loading leaves TempSel untouched.
    if (Checks) ListTree->SetChecked(accountNode, account->Selected());
    TWebDavDataSetFolderCollection* folders = account->Folders();
    for (int j = 0; j < folders->Count(); ++j) {
      TWebDavDataSetFolder* folder = folders->Items(j);
      TTreeNode* folderNode =
          AddFolderListNode(Tree, accountNode, folder->DisplayText, folder, kFolderImage);
      if (Checks)
        ListTree->SetChecked(folderNode, folder->Selected());
      else if ((DefFolder.empty() && Tree.Selected() == nullptr) || folder->Path() == DefFolder)
        Tree.SetSelected(folderNode);
    }
    accountNode->Expand(true);
  }
}

void TWebDavFoldersListFrm::Button1Click(TObject* /*Sender*/) {
  if (ListTree->Visible() && ds != nullptr) ds->Accounts()->ApplySelected();
  if (ListTreeUnChecked->Visible()) {
    TTreeNode* node = ListTreeUnChecked->Selected();
    // An account node carries no folder path: nothing was chosen.
    auto* folder = node != nullptr ? dynamic_cast<TWebDavDataSetFolder*>(node->Data) : nullptr;
    SelectedFolder = folder != nullptr ? folder->Path() : std::string();
  }
  Close();
}

void TWebDavFoldersListFrm::Button2Click(TObject* /*Sender*/) {
  Close();
}

void TWebDavFoldersListFrm::Button3Click(TObject* /*Sender*/) {
  if (ds != nullptr) ds->Accounts()->ApplySelected();
}

void TWebDavFoldersListFrm::ListTreeNodeCheckChanged(TObject* /*Sender*/, TTreeNode* Node,
                                                     bool /*NewState*/) {
  if (Node == nullptr) return;
  // The check is read back from ListTree rather than taken from NewState, so TempSel follows the
  // node's state after propagation.
  if (auto* account = dynamic_cast<TWebDavDataSetUser*>(Node->Data))
    account->TempSel = ListTree->GetChecked(Node);
  else if (auto* folder = dynamic_cast<TWebDavDataSetFolder*>(Node->Data))
    folder->TempSel = ListTree->GetChecked(Node);
}

// The data set's dialogs.

void TCustomWebDavDataSet::ShowViewDialog() {
  // The data set's dialog methods are defined here and only forward to the form's static entry
  // points.
  TWebDavFoldersListFrm::ShowListForm(this);
}

std::string TCustomWebDavDataSet::SelectFolder(const std::string& Folder) {
  return TWebDavFoldersListFrm::SelectFolder(this, Folder);
}

}  // namespace nephora::webdav
