#pragma once
// The users-and-folders dialog of the WebDAV data set: a small modal window that shows the
// data set's accounts and folders as a tree, either with check boxes (which accounts and
// folders the data set shows) or as a plain tree in which one folder is chosen.

#include <string>

#include "platform/ui/Forms.h"

namespace nephora {
class TTreeNode;
class TTreeView;
class TImageList;
}  // namespace nephora

namespace nephora::webdav {

class TCheckTreeView;
class TCustomWebDavDataSet;

/// The dialog's form. Its controls are owned by the form; each tree node carries (unowned)
/// the account (TWebDavDataSetUser) or folder (TWebDavDataSetFolder) it stands for. The
/// data set is not owned and must outlive the form. Main thread only.
///
/// Check mode (ShowListForm): ListTree shows every account and folder with its Selected as
/// the check; a tick changes only the pending selection (TempSel), which "Apply" and "Ok"
/// apply (the data set re-fills). "Cancel" and the close box leave pending ticks pending.
/// Choose mode (SelectFolder): ListTreeUnChecked, without check boxes and "Apply", returns
/// the path of the folder selected when "Ok" is pressed; the empty text for "Cancel", the
/// close box, or an account node selected.
class TWebDavFoldersListFrm : public TForm {
 public:
  explicit TWebDavFoldersListFrm(TComponent* AOwner);
  std::string ClassName() const override { return "TWebDavFoldersListFrm"; }

  /// Check mode: a fresh form filled from ADataset, shown modally and freed when it closes.
  static void ShowListForm(TCustomWebDavDataSet* ADataset);
  /// Choose mode with Folder ("account service\folder service") preselected, or the first
  /// folder when Folder is empty; the chosen folder's path, or "" when none was chosen.
  static std::string SelectFolder(TCustomWebDavDataSet* ADataset, const std::string& Folder);

  /// Fills whichever tree is visible from ADataset's accounts and sets ds. A failure ends
  /// the tree's update mode and clears Loading before it passes on.
  void LoadFromDs(TCustomWebDavDataSet* ADataset);

  // Handlers of the controls.
  /// "Ok": applies the ticks (check mode) or takes the selected folder's path (choose
  /// mode), then closes.
  void Button1Click(TObject* Sender);
  /// "Cancel": closes; pending ticks stay pending.
  void Button2Click(TObject* Sender);
  /// "Apply": applies the ticks; the window stays open.
  void Button3Click(TObject* Sender);
  /// A ticked or unticked node: its account's or folder's TempSel takes the node's check.
  void ListTreeNodeCheckChanged(TObject* Sender, TTreeNode* Node, bool NewState);

  TButton* Button1;
  TButton* Button2;
  TButton* Button3;
  TCheckTreeView* ListTree;
  TTreeView* ListTreeUnChecked;
  TImageList* ImageList2;

  /// The data set shown (set by LoadFromDs).
  TCustomWebDavDataSet* ds = nullptr;
  /// Set while the trees are filled.
  bool Loading = false;
  /// The folder path to preselect in choose mode.
  std::string DefFolder;
  /// The chosen folder path; empty until "Ok" sets it.
  std::string SelectedFolder;

 private:
  /// Fills Tree (ListTree with checks, or ListTreeUnChecked) from ADataset's accounts.
  void FillTree(TTreeView& Tree, TCustomWebDavDataSet* ADataset, bool Checks);
};

}  // namespace nephora::webdav
