// The tree-view adapter with a scripted storage that records its calls and the headless tree
// view: what each init method shows, lazy folder listing, the change-handler chain, the
// cursor, and freeing the control, the storage or the adapter in any order; and over
// Dropbox's fake, a folder whose listing failed.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/CloudStorage.h"
#include "platform/objects/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TreeView.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "storage/openstack/CloudCustomOpenStack.h"
#include "storage/treeview/CloudTreeViewAdapter.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::treeview {
namespace {

// name -> its entries; a trailing "/" marks a folder.
const std::map<std::string, std::vector<std::string>> kFolders = {
    {"", {"Docs/", "Empty/", "top.txt"}},
    {"Docs", {"a.txt", "Sub/"}},
    {"Sub", {"b.txt"}},
    {"Empty", {}},
};

void AddEntries(TCloudItems* Items, const std::string& Folder, bool Deep) {
  for (const std::string& entry : kFolders.at(Folder)) {
    TCloudItem* item = Items->Add();
    const bool folder = entry.back() == '/';
    item->FileName = folder ? entry.substr(0, entry.size() - 1) : entry;
    item->ItemType = folder ? ciFolder : ciFile;
    if (folder && Deep) {
      item->CheckFolder();
      AddEntries(item->Folder(), item->FileName, true);
    }
  }
}

// A storage whose listings come from kFolders; it records each call and the cursor then.
class TScriptedStorage : public TCloudStorage {
 public:
  using TCloudStorage::TCloudStorage;
  std::string ClassName() const override { return "TScriptedStorage"; }

  std::vector<std::string> Calls;
  std::vector<TCursor> Cursors;
  bool Fail = false;
  std::function<void()> DuringListing;  // an application's handler run by the listing

  TCloudItems* GetFolderListHierarchical(TCloudItem* Folder, bool IsRootFolder) override {
    const std::string name = Folder != nullptr ? Folder->FileName : std::string();
    Record("list " + name + (IsRootFolder ? " as root" : ""));
    if (IsRootFolder || Folder == nullptr) {
      Drive()->Clear();  // frees Folder when it was one of Drive's items
      AddEntries(Drive(), name, false);
      return Drive();
    }
    Folder->CheckFolder();
    AddEntries(Folder->Folder(), name, false);
    return Folder->Folder();
  }
  void GetDriveInfo() override {
    Record("drive");
    Drive()->Clear();
    AddEntries(Drive(), "", true);
  }
  bool TestTokens() override { return true; }

 private:
  void Record(const std::string& Call) {
    Calls.push_back(Call);
    Cursors.push_back(Screen->Cursor);
    // A copy runs, so that a hook may clear itself.
    if (const std::function<void()> hook = DuringListing) hook();
    if (Fail) throw Exception("listing failed");
  }
};

// An OpenStack storage whose drive comes from kFolders.
class TScriptedOpenStack : public openstack::TWexCustomOpenStack {
 public:
  using TWexCustomOpenStack::TWexCustomOpenStack;
  std::vector<std::string> Calls;
  void GetDriveInfo() override {
    Calls.push_back("drive");
    Drive()->Clear();
    AddEntries(Drive(), "", true);
  }
  bool TestTokens() override { return true; }
};

// Items whose memory is used again at once, the last freed first, as a release build's
// allocator does: the items of a refilled drive take the places of those freed.
class TRecycledItem : public TCloudItem {
 public:
  static void* operator new(std::size_t Size) {
    if (Blocks().empty()) return ::operator new(Size);
    void* block = Blocks().back();
    Blocks().pop_back();
    return block;
  }
  static void operator delete(void* Block) noexcept { Blocks().push_back(Block); }

 private:
  static std::vector<void*>& Blocks() {
    static auto* blocks = new std::vector<void*>();  // kept, with its blocks, to the end
    return *blocks;
  }
};

class TRecycledItems : public TCloudItemsOf<TRecycledItems, TRecycledItem> {
  using TCloudItemsOf::TCloudItemsOf;
};

class TRecycledStorage : public TScriptedStorage {
 public:
  using TScriptedStorage::TScriptedStorage;
  std::unique_ptr<TCloudItems> CreateCloudItems() override {
    return std::make_unique<TRecycledItems>(this, nullptr);
  }
};

// The tree drawn as "name(child child) name".
std::string Draw(const TTreeNode* First) {
  std::string out;
  for (const TTreeNode* n = First; n != nullptr; n = n->GetNextSibling()) {
    if (!out.empty()) out += ' ';
    out += n->Text;
    if (n->HasChildren()) out += "(" + Draw(n->GetFirstChild()) + ")";
  }
  return out;
}

TTreeNode* NodeNamed(TTreeView& View, const std::string& Text) {
  for (int i = 0; i < View.Items().Count(); ++i)
    if (View.Items().Item(i)->Text == Text) return View.Items().Item(i);
  return nullptr;
}

class TreeViewAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FStorage->App()->SetKey("key");
    FView->OnChange = [this](TObject*, TTreeNode* Node) {
      FAppChanges.push_back(Node != nullptr ? Node->Text : "<none>");
    };
    FAdapter->SetTreeView(FView.get());
    FAdapter->SetCloudStorage(FStorage.get());
  }
  void Select(const std::string& Text) {
    TTreeNode* node = NodeNamed(*FView, Text);
    ASSERT_NE(node, nullptr) << Text;
    FView->SetSelected(node);
  }

  std::unique_ptr<TTreeView> FView = MakeComponent<TTreeView>();
  std::unique_ptr<TScriptedStorage> FStorage = MakeComponent<TScriptedStorage>();
  std::unique_ptr<TCloudTreeViewAdapter> FAdapter = MakeComponent<TCloudTreeViewAdapter>();
  std::vector<std::string> FAppChanges;  // the application's own change handler
};

TEST_F(TreeViewAdapterTest, RootFillsInFolderByFolder) {
  EXPECT_EQ(FAdapter->InitMethod, cmRoot);
  ASSERT_TRUE(FStorage->Connect());
  EXPECT_EQ(Draw(FView->Items().GetFirstNode()), "Docs Empty top.txt");
  EXPECT_EQ(FView->Items().GetFirstNode()->Data, FStorage->Drive()->Items(0));

  Select("Docs");
  EXPECT_EQ(Draw(FView->Items().GetFirstNode()), "Docs(a.txt Sub) Empty top.txt");
  EXPECT_TRUE(NodeNamed(*FView, "Docs")->Expanded());
  Select("top.txt");
  Select("Docs");  // listed already: nothing is sent
  Select("Empty");
  Select("top.txt");
  Select("Empty");  // listed empty: listed again
  EXPECT_EQ(FStorage->Calls,
            (std::vector<std::string>{"list ", "list Docs", "list Empty", "list Empty"}));
  EXPECT_EQ(FAppChanges,
            (std::vector<std::string>{"Docs", "top.txt", "Docs", "Empty", "top.txt", "Empty"}));

  FStorage->Disconnect();
  EXPECT_EQ(FView->Items().Count(), 0);
  EXPECT_EQ(FAppChanges.size(), 6u) << "clearing fires no change handling";
}

TEST_F(TreeViewAdapterTest, DriveAndFolderMethods) {
  FAdapter->InitMethod = cmDrive;
  ASSERT_TRUE(FStorage->Connect());
  EXPECT_EQ(Draw(FView->Items().GetFirstNode()), "Docs(a.txt Sub(b.txt)) Empty top.txt");
  EXPECT_EQ(FStorage->Calls, std::vector<std::string>{"drive"});

  FAdapter->InitMethod = cmFolder;
  FAdapter->SetFolder(FStorage->Drive()->Items(0));
  ASSERT_TRUE(FStorage->Connect());
  EXPECT_EQ(Draw(FView->Items().GetFirstNode()), "a.txt Sub");
  EXPECT_EQ(FStorage->Calls.back(), "list Docs as root");
}

TEST_F(TreeViewAdapterTest, AnOpenStackStorageAlwaysShowsItsWholeDrive) {
  auto swift = MakeComponent<TScriptedOpenStack>();
  swift->App()->SetKey("key");
  FAdapter->SetCloudStorage(swift.get());
  EXPECT_EQ(FStorage->Adapter(), nullptr);
  for (TCloudAdapterInitMethod method : {cmRoot, cmFolder}) {
    FAdapter->InitMethod = method;
    ASSERT_TRUE(swift->Connect());
    EXPECT_EQ(Draw(FView->Items().GetFirstNode()), "Docs(a.txt Sub(b.txt)) Empty top.txt");
  }
  Select("Empty");  // its folder listing would raise "Not supported by this service"
  EXPECT_EQ(swift->Calls, (std::vector<std::string>{"drive", "drive"}));
  EXPECT_EQ(FAppChanges, std::vector<std::string>{"Empty"});
}

// The three fillers, each as an adapter's call.
struct TFiller {
  const char* name;
  void (*call)(TCloudTreeViewAdapter&);
} const kFillers[] = {
    {"InitRoot", [](TCloudTreeViewAdapter& a) { a.InitRoot(); }},
    {"InitDrive", [](TCloudTreeViewAdapter& a) { a.InitDrive(); }},
    {"InitFolder", [](TCloudTreeViewAdapter& a) { a.InitFolder(nullptr); }},
};

TEST_F(TreeViewAdapterTest, TheChecksComeFirstAndInOrder) {
  auto bare = MakeComponent<TCloudTreeViewAdapter>();
  auto message = [](TCloudTreeViewAdapter& Adapter, void (*Call)(TCloudTreeViewAdapter&)) {
    try {
      Call(Adapter);
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("no exception");
  };
  for (const auto& c : kFillers) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message(*bare, c.call), "No Treeview control assigned");
    bare->SetCloudStorage(FStorage.get());
    EXPECT_EQ(message(*bare, c.call), "No Treeview control assigned");
    bare->SetCloudStorage(nullptr);
    bare->SetTreeView(FView.get());
    EXPECT_EQ(message(*bare, c.call), "No cloud storage assigned");
    bare->SetTreeView(nullptr);
  }
  EXPECT_TRUE(FStorage->Calls.empty());
}

TEST_F(TreeViewAdapterTest, TheCursorIsTheHourglassOnlyWhileListing) {
  FStorage->Fail = true;
  EXPECT_THROW(FAdapter->InitRoot(), Exception);
  EXPECT_EQ(Screen->Cursor, crDefault);
  EXPECT_THROW(FAdapter->InitDrive(), Exception);
  EXPECT_EQ(Screen->Cursor, crDefault);
  FStorage->Fail = false;
  FAdapter->InitRoot();
  FStorage->Fail = true;
  EXPECT_THROW(Select("Docs"), Exception);
  EXPECT_EQ(Screen->Cursor, crDefault);
  FStorage->Fail = false;
  Select("top.txt");
  Select("Docs");
  EXPECT_EQ(Screen->Cursor, crDefault);
  EXPECT_EQ(FStorage->Cursors, std::vector<TCursor>(5, crHourGlass));
}

// A listing that fails while the node the application was told of is the failing folder itself
// (the selection was cleared in between, which the application does not hear of) or is gone:
// the selection goes to no node, without change handling, and picking the folder lists it.
TEST_F(TreeViewAdapterTest, AFailedListingWithNoKnownNodeToGoBackToClearsTheSelection) {
  FAdapter->InitRoot();
  Select("Empty");  // listed empty: listed again on every selection
  FView->SetSelected(nullptr);
  FStorage->Fail = true;
  EXPECT_THROW(Select("Empty"), Exception);
  EXPECT_EQ(FView->Selected(), nullptr);

  FStorage->Fail = false;
  Select("top.txt");
  FView->Items().Delete(NodeNamed(*FView, "top.txt"));
  FStorage->Fail = true;
  EXPECT_THROW(Select("Docs"), Exception);
  EXPECT_EQ(FView->Selected(), nullptr);
  EXPECT_EQ(FAppChanges, (std::vector<std::string>{"Empty", "top.txt"}));

  FStorage->Fail = false;
  Select("Docs");
  Select("Empty");
  EXPECT_EQ(Draw(FView->Items().GetFirstNode()), "Docs(a.txt Sub) Empty");
  EXPECT_EQ(FAppChanges, (std::vector<std::string>{"Empty", "top.txt", "Docs", "Empty"}));
  EXPECT_EQ(FStorage->Calls, (std::vector<std::string>{"list ", "list Empty", "list Empty",
                                                       "list Docs", "list Docs", "list Empty"}));
}

// A handler run by a listing frees what the adapter works on afterwards: the control (and the
// selected node with it), the node alone (the tree's nodes cleared, or shown afresh, when new
// nodes may take the old ones' places), or the adapter. The adapter touches none of them
// afterwards and does not call the application's handler; a listing that then fails still
// raises its error. The sanitizer build reports any touch.
// Or the handler moves the selection (a progress handler that lets the user click on): the
// listed items are still shown, but the application hears only of what the view shows
// selected, each selection once, and a listing that then fails leaves that selection.
TEST_F(TreeViewAdapterTest, WhatAListingsHandlerFreesOrSelectsIsRespected) {
  // Selects the named nodes in turn ("" clears the selection); their listings answer.
  auto selecting = [this](std::vector<std::string> Names) {
    return [this, Names] {
      FStorage->DuringListing = nullptr;
      const bool fail = FStorage->Fail;
      FStorage->Fail = false;
      for (const std::string& name : Names)
        if (name.empty())
          FView->SetSelected(nullptr);
        else
          Select(name);
      FStorage->Fail = fail;
    };
  };
  using Texts = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void()> hook;
    const char* tree;          // what the view shows afterwards; nullptr when it was freed
    const char* treeIfFailed;  // the same when the listing of Docs fails
    const char* selected;      // the node selected afterwards ("" for none)
    Texts heard;               // what the application hears
    Texts calls;               // the listings sent
  } const cases[] = {
      {"the control is freed", [this] { FView.reset(); }, nullptr, nullptr, "", {}, {"list Docs"}},
      {"the nodes are cleared", [this] { FView->Items().Clear(); }, "", "", "", {}, {"list Docs"}},
      {"the tree is shown afresh",
       [this] {
         FStorage->DuringListing = nullptr;
         FAdapter->InitTreeView();
       },
       "Docs Empty top.txt",
       "Docs Empty top.txt",
       "",
       {},
       {"list Docs"}},
      {"the adapter is freed",
       [this] { FAdapter.reset(); },
       "Docs Empty top.txt",
       "Docs Empty top.txt",
       "Docs",
       {},
       {"list Docs"}},
      {"another folder is selected",
       selecting({"Empty"}),
       "Docs(a.txt Sub) Empty top.txt",
       "Docs Empty top.txt",
       "Empty",
       {"Empty"},
       {"list Docs", "list Empty"}},
      {"another folder is selected, then this one again",
       selecting({"Empty", "Docs"}),
       "Docs(a.txt Sub) Empty top.txt",
       "Docs(a.txt Sub) Empty top.txt",
       "Docs",
       {"Empty", "Docs"},
       {"list Docs", "list Empty", "list Docs"}},
      {"the selection is cleared",
       selecting({""}),
       "Docs(a.txt Sub) Empty top.txt",
       "Docs Empty top.txt",
       "",
       {},
       {"list Docs"}},
  };
  for (const auto& c : cases)
    for (const bool fail : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fail ? ", the listing fails" : ", the listing answers"));
      FView = MakeComponent<TTreeView>();
      FAdapter = MakeComponent<TCloudTreeViewAdapter>();
      SetUp();
      FAdapter->InitRoot();
      Select("top.txt");
      FAppChanges.clear();
      const std::size_t sent = FStorage->Calls.size();
      FStorage->Fail = fail;
      FStorage->DuringListing = c.hook;
      TTreeNode* docs = NodeNamed(*FView, "Docs");
      TTreeView* view = FView.get();
      if (fail)
        EXPECT_THROW(view->SetSelected(docs), Exception);
      else
        view->SetSelected(docs);
      FStorage->DuringListing = nullptr;
      FStorage->Fail = false;
      EXPECT_EQ(FAppChanges, c.heard);
      EXPECT_EQ(
          Texts(FStorage->Calls.begin() + static_cast<std::ptrdiff_t>(sent), FStorage->Calls.end()),
          c.calls);
      if (c.tree == nullptr) {
        EXPECT_EQ(FView, nullptr);
        EXPECT_EQ(FAdapter->TreeView(), nullptr);
        continue;
      }
      EXPECT_EQ(Draw(FView->Items().GetFirstNode()), fail ? c.treeIfFailed : c.tree);
      EXPECT_EQ(FView->Selected() != nullptr ? FView->Selected()->Text : "", c.selected);
      if (const TTreeNode* shown = NodeNamed(*FView, "Docs"); shown && shown->HasChildren()) {
        EXPECT_TRUE(shown->Expanded());
      }
      if (FAdapter == nullptr || FView->Items().Count() == 0) continue;
      // The adapter still works: a folder selected now is listed and the application hears of it.
      FView->SetSelected(nullptr);
      Select("Empty");
      EXPECT_EQ(FStorage->Calls.back(), "list Empty");
      EXPECT_EQ(FAppChanges.size(), c.heard.size() + 1);
      EXPECT_EQ(FAppChanges.back(), "Empty");
    }
}

// The same for the fillers: a handler run by the listing that frees the control or the adapter
// leaves both alone afterwards.
TEST_F(TreeViewAdapterTest, AFillerWhoseListingFreesTheControlOrTheAdapterStops) {
  for (const auto& f : kFillers)
    for (const bool freeAdapter : {false, true}) {
      SCOPED_TRACE(std::string(f.name) + (freeAdapter ? ", the adapter" : ", the control"));
      FView = MakeComponent<TTreeView>();
      FAdapter = MakeComponent<TCloudTreeViewAdapter>();
      SetUp();
      FView->Items().AddChild(nullptr, "shown before");
      FStorage->DuringListing = [this, freeAdapter] {
        if (freeAdapter)
          FAdapter.reset();
        else
          FView.reset();
      };
      f.call(*FAdapter);
      FStorage->DuringListing = nullptr;
      if (freeAdapter) {
        EXPECT_EQ(FAdapter, nullptr);
        EXPECT_EQ(Draw(FView->Items().GetFirstNode()), "shown before");
      } else {
        EXPECT_EQ(FView, nullptr);
        EXPECT_EQ(FAdapter->TreeView(), nullptr);
      }
      EXPECT_TRUE(FAppChanges.empty());
    }
}

TEST_F(TreeViewAdapterTest, ImageIndexesOnlyWithAnImageList) {
  auto images = MakeComponent<TImageList>();
  for (TImageList* list : {static_cast<TImageList*>(nullptr), images.get()}) {
    SCOPED_TRACE(list != nullptr ? "with images" : "without");
    FView->SetImages(list);
    FAdapter->InitRoot();
    const TTreeNode* folder = NodeNamed(*FView, "Docs");
    const TTreeNode* file = NodeNamed(*FView, "top.txt");
    const int none = -1;
    EXPECT_EQ(folder->ImageIndex, list ? 0 : none);
    EXPECT_EQ(folder->ExpandedImageIndex, list ? 0 : none);
    EXPECT_EQ(folder->SelectedIndex, none);
    EXPECT_EQ(file->ImageIndex, list ? 1 : none);
    EXPECT_EQ(file->SelectedIndex, list ? 1 : none);
  }
}

TEST_F(TreeViewAdapterTest, HandlerChainWithoutSelfCalls) {
  FAdapter->InitRoot();
  Select("top.txt");  // a file: nothing is sent, the application's handler runs
  EXPECT_EQ(FStorage->Calls.size(), 1u);
  EXPECT_EQ(FAppChanges, std::vector<std::string>{"top.txt"});

  // The adapter's handler is now also the "previous" one: it must not call itself.
  FAdapter->SetTreeView(FView.get());
  Select("Docs");
  EXPECT_EQ(FStorage->Calls.size(), 2u);
  EXPECT_EQ(FAppChanges.size(), 1u);

  // A node without data, or no node: nothing at all.
  FView->Items().AddChild(nullptr, "plain");
  Select("plain");
  EXPECT_EQ(FStorage->Calls.size(), 2u);

  // ClearTreeView removes the selected node without change handling.
  FAdapter->ClearTreeView();
  EXPECT_EQ(FView->Items().Count(), 0);
  EXPECT_EQ(FAppChanges.size(), 1u);
  FAdapter->InitTreeView();  // Drive as it stands, nothing sent
  EXPECT_EQ(Draw(FView->Items().GetFirstNode()), "Docs(a.txt Sub) Empty top.txt");
  EXPECT_EQ(FStorage->Calls.size(), 2u);
}

TEST_F(TreeViewAdapterTest, NodesOfARefilledDriveAreNotFollowed) {
  FAdapter->InitRoot();
  FStorage->GetDriveInfo();  // the application refills Drive: the nodes' items are freed
  Select("Docs");
  Select("top.txt");
  EXPECT_EQ(FStorage->Calls, (std::vector<std::string>{"list ", "drive"}));
  EXPECT_EQ(NodeNamed(*FView, "Docs")->Data, nullptr);
  EXPECT_TRUE(FAppChanges.empty());

  // cmFolder with a folder item freed since: the root is shown instead.
  FAdapter->InitMethod = cmFolder;
  FAdapter->SetFolder(FStorage->Drive()->Items(0));
  FStorage->GetDriveInfo();
  ASSERT_TRUE(FStorage->Connect());
  EXPECT_EQ(FStorage->Calls.back(), "list  as root");
}

// A refilled drive whose new items take the old ones' places: a node still pointing at its
// freed item is not followed, although an item of the same name now lives at that address.
TEST(TreeViewAdapterRecycled, ANodeDoesNotFollowAnItemThatTookItsItemsPlace) {
  auto view = MakeComponent<TTreeView>();
  auto storage = MakeComponent<TRecycledStorage>();
  auto adapter = MakeComponent<TCloudTreeViewAdapter>();
  storage->App()->SetKey("key");
  adapter->SetTreeView(view.get());
  adapter->SetCloudStorage(storage.get());
  ASSERT_TRUE(storage->Connect());
  TTreeNode* docs = NodeNamed(*view, "Docs");
  ASSERT_NE(docs, nullptr);
  const TObject* old = docs->Data;

  storage->GetFolderListHierarchical(nullptr, false);  // the application refills Drive
  ASSERT_EQ(storage->Drive()->Items(0), old) << "the new Docs did not take the old one's place";
  view->SetSelected(docs);
  EXPECT_EQ(storage->Calls, (std::vector<std::string>{"list ", "list "}));
  EXPECT_EQ(docs->Data, nullptr);

  // cmFolder with a folder whose place a new item took: the root is shown instead.
  adapter->InitMethod = cmFolder;
  adapter->SetFolder(storage->Drive()->Items(0));
  storage->GetFolderListHierarchical(nullptr, false);
  EXPECT_EQ(adapter->Folder(), nullptr);
  ASSERT_TRUE(storage->Connect());
  EXPECT_EQ(storage->Calls.back(), "list  as root");
}

TEST_F(TreeViewAdapterTest, TheTreeViewFreedFirst) {
  FAdapter->InitRoot();
  FView.reset();
  EXPECT_EQ(FAdapter->TreeView(), nullptr);
  EXPECT_THROW(FStorage->Connect(), Exception);  // "No Treeview control assigned"
  FStorage->Disconnect();
  FAdapter->ClearTreeView();
}

TEST_F(TreeViewAdapterTest, TheStorageFreedFirst) {
  FAdapter->InitRoot();
  FStorage.reset();
  EXPECT_EQ(FAdapter->CloudStorage(), nullptr);
  Select("Docs");  // its item went with the storage
  EXPECT_EQ(NodeNamed(*FView, "Docs")->Data, nullptr);
  FAdapter.reset();
}

TEST_F(TreeViewAdapterTest, TheAdapterFreedFirst) {
  FAdapter->InitRoot();
  auto other = MakeComponent<TTreeView>();
  other->Items().AddChild(nullptr, "x");
  FAdapter->SetTreeView(other.get());  // FView keeps the adapter's handler
  FAdapter.reset();
  EXPECT_EQ(FStorage->Adapter(), nullptr);
  Select("Docs");  // the handler left on FView now does nothing
  FView->OnChange(FView.get(), nullptr);
  other->SetSelected(other->Items().GetFirstNode());  // its own handler came back (none)
  EXPECT_TRUE(FAppChanges.empty());
  FStorage->Disconnect();
  EXPECT_TRUE(FStorage->Connect());
}

TEST_F(TreeViewAdapterTest, FreedByACommonOwner) {
  for (int order = 0; order < 3; ++order) {
    SCOPED_TRACE(order);
    auto form = MakeComponent<TComponent>();
    TTreeView* view = nullptr;
    TScriptedStorage* storage = nullptr;
    TCloudTreeViewAdapter* adapter = nullptr;
    auto make = [&](int Which) {
      if (Which == 0) view = CreateComponent<TTreeView>(form.get());
      if (Which == 1) storage = CreateComponent<TScriptedStorage>(form.get());
      if (Which == 2) adapter = CreateComponent<TCloudTreeViewAdapter>(form.get());
    };
    for (int i = 0; i < 3; ++i) make((order + i) % 3);
    adapter->SetTreeView(view);
    adapter->SetCloudStorage(storage);
    adapter->InitRoot();
    view->SetSelected(view->Items().GetFirstNode());
    form.reset();
  }
}

// Dropbox's entry of a folder or file at the root.
std::string DropBoxEntry(const std::string& Tag, const std::string& Name) {
  return "{\".tag\": \"" + Tag + "\", \"name\": \"" + Name + "\", \"path_display\": \"/" + Name +
         "\", \"id\": \"id:" + Name + "\"}";
}

// Over Dropbox's fake, the application told of a.txt: the second page of folder b's listing
// refused (401) or cut short. Selecting b raises the listing's error, and the view goes back
// to a.txt, which the application knows, without telling it of anything. Once the service
// answers again, selecting or clicking b lists it (both pages again) and the application hears
// of b.
TEST(TreeViewAdapterOverDropBox, AFolderWhoseListingFailedIsListedWhenPickedAgain) {
  using test::FakeReply;
  FakeReply cut = FakeReply::Json(200, "{\"entries\": [" + std::string(4000, ' ') + "]}");
  cut.CloseAfter = 100;
  const FakeReply refused = FakeReply::Json(
      401,
      R"({"error_summary": "expired_access_token/", "error": {".tag": "expired_access_token"}})");
  struct Case {
    const char* name;
    FakeReply failure;
    bool click;  // picked again with the mouse, else through SetSelected
  } const cases[] = {
      {"401, selected again", refused, false},
      {"401, clicked again", refused, true},
      {"cut short, selected again", cut, false},
      {"cut short, clicked again", cut, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake(test::DropBoxPreset::Options());
    auto view = MakeComponent<TTreeView>();
    auto box = MakeComponent<test::WithTokens<dropbox::TWexCustomDropBox>>();
    auto adapter = MakeComponent<TCloudTreeViewAdapter>();
    box->SetTokens("tok");
    std::vector<std::string> heard;  // the application's own change handler
    view->OnChange = [&](TObject*, TTreeNode* Node) {
      heard.push_back(Node != nullptr ? Node->Text : "<none>");
    };
    adapter->SetTreeView(view.get());
    adapter->SetCloudStorage(box.get());

    const FakeReply firstOfB =
        FakeReply::Json(200, "{\"entries\": [" + DropBoxEntry("file", "c.txt") +
                                 "], \"cursor\": \"c1\", \"has_more\": true}");
    fake.On("POST", test::DropBoxPreset::ListFolder)
        .Reply(FakeReply::Json(200, "{\"entries\": [" + DropBoxEntry("file", "a.txt") + ", " +
                                        DropBoxEntry("folder", "b") + "], \"has_more\": false}"))
        .Reply(firstOfB)
        .Reply(firstOfB);
    fake.On("POST", test::DropBoxPreset::ListFolderContinue)
        .Reply(c.failure)
        .Reply(FakeReply::Json(200, "{\"entries\": [" + DropBoxEntry("file", "d.txt") +
                                        "], \"cursor\": \"c2\", \"has_more\": false}"));
    adapter->ConnectAdapter();  // as the storage does once connected
    ASSERT_EQ(Draw(view->Items().GetFirstNode()), "a.txt b");
    TTreeNode* a = NodeNamed(*view, "a.txt");
    TTreeNode* b = NodeNamed(*view, "b");
    view->SetSelected(a);
    ASSERT_EQ(heard, std::vector<std::string>{"a.txt"});

    EXPECT_THROW(view->SetSelected(b), Exception);
    EXPECT_EQ(view->Selected(), a) << "the view shows a node the application was not told of";
    EXPECT_EQ(heard, std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(b->HasChildren());
    EXPECT_EQ(Screen->Cursor, crDefault);

    const std::size_t sent = fake.RequestCount();
    if (c.click) {
      const TRect text = b->DisplayRect(true);
      view->LButtonDown(text.Left + 1, text.Top + 1);
    } else {
      view->SetSelected(b);
    }
    EXPECT_EQ(view->Selected(), b);
    EXPECT_EQ(heard, (std::vector<std::string>{"a.txt", "b"}));
    EXPECT_EQ(Draw(view->Items().GetFirstNode()), "a.txt b(c.txt d.txt)");
    EXPECT_TRUE(b->Expanded());
    ASSERT_EQ(fake.RequestCount(), sent + 2) << "the folder was not listed again";
    const test::RecordedRequest list = fake.Request(sent);
    EXPECT_EQ(list.Path(), test::DropBoxPreset::ListFolder);
    EXPECT_NE(list.Body.find(R"("path": "/b")"), std::string::npos) << list.Body;
    EXPECT_EQ(fake.Request(sent + 1).Path(), test::DropBoxPreset::ListFolderContinue);
    EXPECT_EQ(fake.Request(sent + 1).Body, R"({"cursor": "c1"})");
  }
}

}  // namespace
}  // namespace nephora::treeview
