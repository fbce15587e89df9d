// The users-and-folders dialog over a data set whose storage holds two accounts: the tree it
// shows, ticks applied or left pending, and the folder chosen, each played by a script in
// the user's place while the dialog runs modally.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/drawing/Graphics.h"
#include "platform/system/Files.h"
#include "platform/system/Threads.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TreeView.h"
#include "support/ModalWatchdog.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/dataset/CloudWebDavDataSet.h"
#include "webdav/dialogs/CloudCheckTV.h"
#include "webdav/dialogs/CloudWebDavFoldersList.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {
namespace {

const char* const kAliceWork = "CALDAV;/principals/alice/\\CALDAV;/cal/alice/work/";
const char* const kAlicePersonal = "CALDAV;/principals/alice/\\CALDAV;/cal/alice/personal/";
const char* const kBobHome = "CALDAV;/principals/bob/\\CALDAV;/cal/bob/home/";

using TDialogScript = std::function<void(TWebDavFoldersListFrm&)>;

/// What a tree shows: one line per node, indented by level, with its image and check.
std::vector<std::string> TreeLines(TTreeView& Tree) {
  auto* checks = dynamic_cast<TCheckTreeView*>(&Tree);
  std::vector<std::string> lines;
  for (TTreeNode* n = Tree.Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
    std::string line =
        std::string(n->Level() * 2, ' ') + n->Text + " #" + std::to_string(n->ImageIndex);
    if (checks != nullptr) line += checks->GetChecked(n) ? " [x]" : " [ ]";
    if (n->Selected()) line += " *";
    if (n->HasChildren() && !n->Expanded()) line += " (collapsed)";
    lines.push_back(line);
  }
  return lines;
}

/// A press on the node's check box, as the user ticks it.
void ClickCheckBox(TTreeView& Tree, TTreeNode* Node) {
  const TRect box = Node->StateIconRect();
  ASSERT_GT(box.Width(), 0) << Node->Text << " has no check box";
  Tree.LButtonDown(box.Left + box.Width() / 2, box.Top + box.Height() / 2);
}

/// A storage with two accounts: alice ("Alice Example") with the calendars "Work" (one
/// event) and "Personal" (one event), bob (no display text) with "Home" (one event).
class FoldersListTest : public ::testing::Test {
 protected:
  FoldersListTest() {
    TWebDavSyncStorageTarget* target = FStorage->StorageTargets()->Add();
    target->SupportedComponents = TWDComponentTypes{wdctCalDav};
    SaveCalendars("alice", "Alice Example",
                  {{"/cal/alice/work/", "Work"}, {"/cal/alice/personal/", "Personal"}});
    SaveCalendars("bob", "", {{"/cal/bob/home/", "Home"}});
    Store("alice", "CALDAV;/cal/alice/work/", "/cal/alice/work/meeting.ics", "meeting.ics");
    Store("alice", "CALDAV;/cal/alice/personal/", "/cal/alice/personal/lunch.ics", "lunch.ics");
    Store("bob", "CALDAV;/cal/bob/home/", "/cal/bob/home/lunch.ics", "lunch.ics");
    FDataSet->SetStorage(FStorage.get());
    FDataSet->Open();
  }
  ~FoldersListTest() override { SetModalScript(nullptr); }

  void SaveCalendars(const std::string& User, const std::string& Caption,
                     const std::vector<std::pair<std::string, std::string>>& Calendars) {
    auto dav = MakeComponent<TWexCalDav>();
    dav->SetUsername(User);
    dav->SetDisplayText(Caption);
    dav->SetPrincipalPath("/principals/" + User + "/");
    for (const auto& [href, caption] : Calendars) {
      TCalDavCalendar* calendar = dav->Calendars()->Add();
      calendar->Referer = href;
      calendar->DisplayText = caption;
    }
    FStorage->SaveCalDav(dav.get());
  }
  void Store(const std::string& User, const std::string& Folder, const std::string& Href,
             const std::string& FixtureName) {
    TWebDavDataSetItem item;
    item.ComponentType = wdctCalDav;
    item.Data = ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/webdav-dataset/" + FixtureName);
    item.Referer = Href;
    item.SetWDContentType(ctvCalendar);
    FStorage->InsertItem(Folder, User, &item);
  }

  /// Runs Show (which opens the dialog) with Script playing the user; fails the test when
  /// no dialog ran the script.
  template <class F>
  auto WithDialog(TDialogScript Script, F&& Show) {
    bool ran = false;
    SetModalScript([&ran, Script](TForm& Form) {
      ran = true;
      auto* dialog = dynamic_cast<TWebDavFoldersListFrm*>(&Form);
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->Visible());
      Script(*dialog);
      // The modal loop waits up to 50 ms for a step before it looks at the result the
      // script left: an empty step ends that wait at once.
      TThread::Queue([] {});
    });
    test::ModalWatchdog watchdog;
    struct TRanCheck {
      bool& Ran;
      ~TRanCheck() { EXPECT_TRUE(Ran) << "no dialog was shown"; }
    } const check{ran};
    return Show();
  }

  TWebDavDataSetUser* Account(int Index) const { return FDataSet->Accounts()->Items(Index); }
  TWebDavDataSetFolder* Folder(int AccountIndex, int Index) const {
    return Account(AccountIndex)->Folders()->Items(Index);
  }
  static TTreeNode* Node(TTreeView& Tree, int Index) { return Tree.Items().Item(Index); }

  std::unique_ptr<TWexWebDavStorage> FStorage = MakeComponent<TWexWebDavStorage>();
  std::unique_ptr<TWexWebDavDataSet> FDataSet = MakeComponent<TWexWebDavDataSet>();
};

TEST_F(FoldersListTest, CheckModeShowsAccountsAndFoldersWithTheirSelection) {
  Folder(0, 1)->SetSelected(false);  // alice's Personal
  FDataSet->Fillitems();
  WithDialog(
      [&](TWebDavFoldersListFrm& form) {
        EXPECT_EQ(form.Caption, "Users and Folders ");
        EXPECT_EQ(form.ClientWidth(), 275);
        EXPECT_EQ(form.ClientHeight(), 253);
        EXPECT_TRUE(form.BorderIcons == TBorderIcons{biSystemMenu});
        EXPECT_EQ(form.BorderStyle, bsSingle);
        EXPECT_EQ(form.Font().Name, "Tahoma");
        EXPECT_EQ(form.Font().Height, -11);
        EXPECT_EQ(form.Position, poMainFormCenter);
        EXPECT_TRUE(form.ListTree->Visible());
        EXPECT_FALSE(form.ListTreeUnChecked->Visible());
        EXPECT_TRUE(form.Button3->Visible());
        EXPECT_EQ(form.ListTree->Images(), form.ImageList2);
        EXPECT_FALSE(form.ListTree->HideSelection);
        EXPECT_TRUE(form.ListTree->RowSelect);
        EXPECT_TRUE(form.ListTree->CheckHierarchy.Empty());
        EXPECT_EQ(form.ds, FDataSet.get());
        EXPECT_FALSE(form.Loading);
        EXPECT_EQ(form.ListTree->Items().UpdateCount(), 0);
        EXPECT_EQ(TreeLines(*form.ListTree), (std::vector<std::string>{
                                                 "Alice Example #1 [x]",
                                                 "  Work #0 [x]",
                                                 "  Personal #0 [ ]",
                                                 "bob #1 [x]",
                                                 "  Home #0 [x]",
                                             }));
        EXPECT_EQ(Node(*form.ListTree, 2)->Data, Folder(0, 1));
        EXPECT_EQ(Node(*form.ListTree, 3)->Data, Account(1));
        form.Close();  // the close box
      },
      [&] { FDataSet->ShowViewDialog(); });
  // Filling the tree ticked nodes without touching the pending selections.
  EXPECT_FALSE(Folder(0, 1)->TempSel);
  EXPECT_TRUE(Folder(0, 0)->TempSel);
  EXPECT_EQ(FDataSet->RecordCount(), 2);
}

TEST_F(FoldersListTest, CancelKeepsTicksPendingAndALaterApplyAppliesThem) {
  ASSERT_EQ(FDataSet->RecordCount(), 3);
  WithDialog(
      [&](TWebDavFoldersListFrm& form) {
        ClickCheckBox(*form.ListTree, Node(*form.ListTree, 2));  // untick Personal
        form.Button2->Click();                                   // "Cancel"
      },
      [&] { FDataSet->ShowViewDialog(); });
  EXPECT_EQ(FDataSet->RecordCount(), 3);
  EXPECT_TRUE(Folder(0, 1)->Selected());
  EXPECT_FALSE(Folder(0, 1)->TempSel);

  // The next dialog shows the applied selection; "Apply" applies the earlier pending tick
  // together with the new one, at once, and the window stays open.
  WithDialog(
      [&](TWebDavFoldersListFrm& form) {
        EXPECT_TRUE(form.ListTree->GetChecked(Node(*form.ListTree, 2)));
        ClickCheckBox(*form.ListTree, Node(*form.ListTree, 3));  // untick bob
        form.Button3->Click();                                   // "Apply"
        EXPECT_EQ(FDataSet->RecordCount(), 1);
        EXPECT_TRUE(form.Visible());
        form.Close();
      },
      [&] { FDataSet->ShowViewDialog(); });
  EXPECT_FALSE(Folder(0, 1)->Selected());
  EXPECT_FALSE(Account(1)->Selected());
  EXPECT_TRUE(Folder(1, 0)->Selected());  // bob's folder: only the account was unticked
  EXPECT_EQ(FDataSet->RecordCount(), 1);
}

TEST_F(FoldersListTest, OkAppliesTheTicksAndCloses) {
  WithDialog(
      [&](TWebDavFoldersListFrm& form) {
        ClickCheckBox(*form.ListTree, Node(*form.ListTree, 1));  // untick Work
        EXPECT_EQ(FDataSet->RecordCount(), 3);
        form.Button1->Click();  // "Ok"
        EXPECT_EQ(FDataSet->RecordCount(), 2);
      },
      [&] { FDataSet->ShowViewDialog(); });
  EXPECT_FALSE(Folder(0, 0)->Selected());
  EXPECT_EQ(FDataSet->RecordCount(), 2);
}

TEST_F(FoldersListTest, ChooseModeReturnsTheFolderSelectedAtOk) {
  struct Case {
    const char* name;
    std::string folder;    // the path to preselect
    int preselected;       // node index in the tree; -1: none
    int select;            // node the user selects before ending; -1: keeps the preselection
    const char* ending;    // "Ok", "Cancel" or "close box"
    std::string expected;  // the result
  } const cases[] = {
      {"empty path: the first folder", "", 1, -1, "Ok", kAliceWork},
      {"a later folder", kBobHome, 4, -1, "Ok", kBobHome},
      {"another folder chosen", kBobHome, 4, 2, "Ok", kAlicePersonal},
      {"an unknown path preselects nothing", "X\\Y", -1, -1, "Ok", ""},
      {"an account node selected", "", 1, 3, "Ok", ""},
      {"cancel", kBobHome, 4, -1, "Cancel", ""},
      {"close box", "", 1, -1, "close box", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string result = WithDialog(
        [&](TWebDavFoldersListFrm& form) {
          TTreeView& tree = *form.ListTreeUnChecked;
          EXPECT_TRUE(tree.Visible());
          EXPECT_FALSE(form.ListTree->Visible());
          EXPECT_FALSE(form.Button3->Visible());
          EXPECT_EQ(form.DefFolder, c.folder);
          EXPECT_EQ(tree.Items().Count(), 5);
          EXPECT_EQ(tree.Selected(), c.preselected < 0 ? nullptr : Node(tree, c.preselected));
          EXPECT_EQ(Node(tree, 0)->Text, "Alice Example");
          EXPECT_EQ(Node(tree, 3)->ImageIndex, 1);
          EXPECT_EQ(Node(tree, 4)->ImageIndex, 0);
          if (c.select >= 0) {
            const TRect text = Node(tree, c.select)->DisplayRect(true);
            tree.LButtonDown(text.Left + 1, text.Top + 1);
            EXPECT_EQ(tree.Selected(), Node(tree, c.select));
          }
          if (std::string(c.ending) == "Ok")
            form.Button1->Click();
          else if (std::string(c.ending) == "Cancel")
            form.Button2->Click();
          else
            form.Close();
        },
        [&] { return FDataSet->SelectFolder(c.folder); });
    EXPECT_EQ(result, c.expected);
  }
  EXPECT_EQ(FDataSet->RecordCount(), 3);  // choose mode applies nothing
}

TEST_F(FoldersListTest, ADataSetWithoutAccountsShowsAnEmptyTree) {
  auto empty = MakeComponent<TWexWebDavDataSet>();
  WithDialog(
      [&](TWebDavFoldersListFrm& form) {
        EXPECT_EQ(form.ListTree->Items().Count(), 0);
        form.Button1->Click();
      },
      [&] { empty->ShowViewDialog(); });
  const std::string chosen = WithDialog(
      [&](TWebDavFoldersListFrm& form) {
        EXPECT_EQ(form.ListTreeUnChecked->Items().Count(), 0);
        form.Button1->Click();
      },
      [&] { return empty->SelectFolder(""); });
  EXPECT_EQ(chosen, "");
}

TEST_F(FoldersListTest, AFailureWhileFillingEndsUpdateModeAndLoading) {
  auto form = MakeComponent<TWebDavFoldersListFrm>();
  form->ListTree->SetVisible(false);
  form->ListTreeUnChecked->SetVisible(true);
  bool sawLoading = false;
  form->ListTreeUnChecked->OnChange = [&](TObject*, TTreeNode*) {
    sawLoading = form->Loading;
    throw std::runtime_error("no selection");
  };
  EXPECT_THROW(form->LoadFromDs(FDataSet.get()), std::runtime_error);
  EXPECT_TRUE(sawLoading);
  EXPECT_FALSE(form->Loading);
  EXPECT_EQ(form->ListTreeUnChecked->Items().UpdateCount(), 0);
  EXPECT_EQ(form->ds, FDataSet.get());
}

}  // namespace
}  // namespace nephora::webdav
