#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/CloudStorage.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"

namespace nephora {
namespace {

int gLiveItems = 0;

/// A service's own item and collection classes, counting live items.
class TTestItem : public TCloudItem {
 public:
  TTestItem() { ++gLiveItems; }
  ~TTestItem() override { --gLiveItems; }
  std::string ClassName() const override { return "TTestItem"; }
  std::string ID;
};

class TTestItems : public TCloudItemsOf<TTestItems, TTestItem> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "TTestItems"; }
};

/// A collection class that forgot to make collections of its own class.
class TForgetfulItems : public TCloudItems {
 public:
  using TCloudItems::TCloudItems;
  std::string ClassName() const override { return "TForgetfulItems"; }
};

/// A storage that uses its own collection class and records the connection steps.
class TTestStorage : public TCloudStorage {
 public:
  using TCloudStorage::TCloudStorage;
  std::string ClassName() const override { return "TTestStorage"; }

  std::unique_ptr<TCloudItems> CreateCloudItems() override {
    return std::make_unique<TTestItems>(this, nullptr);
  }
  bool TestTokens() override { return true; }

  std::vector<std::string>* Log = nullptr;

  /// The folder tree through the base's walker, into Drive: every folder holds the folders
  /// named in Tree (by its own name, "" for the root) and a file; "loop" holds a folder of its
  /// own name for ever; the listing of the folder named Failing ("" the root) raises after
  /// its entries.
  std::vector<std::string> Listed;
  void Walk(const std::vector<std::pair<std::string, std::vector<std::string>>>& Tree,
            TListingFill Load = lfRefill, const char* Failing = nullptr) {
    WalkFolderTree(
        *Drive(), Load,
        [&](TCloudItem* Folder, TCloudItems& Into) {
          const std::string name = Folder != nullptr ? Folder->FileName : std::string();
          Listed.push_back(name);
          for (const auto& [folder, children] : Tree)
            if (folder == name)
              for (const std::string& child : children) {
                TCloudItem* item = Into.Add();
                item->FileName = child;
                item->ItemType = ciFolder;
              }
          Into.Add()->FileName = name + ".txt";
          if (Failing != nullptr && name == Failing) throw Exception("listing refused");
        },
        [](const TCloudItem& Folder) { return Folder.FileName != "skipped"; });
  }
  using TCloudStorage::kMaxFolderTreeDepth;

  /// A folder listing through the base's body, into Flat as the flat list; Entries items
  /// ("e0", "e1", ...) are listed, and the listing counts as found when there are some. With
  /// Fails, the listing raises after its entries.
  std::unique_ptr<TTestItems> Flat = std::make_unique<TTestItems>(this, nullptr);
  TCloudItems* List(TCloudItem* Folder, bool Hierarchical, int Entries, bool AsRoot = false,
                    bool Lazy = false, bool Fails = false) {
    const auto fill = [Entries, Fails](TFolderListTarget& Into) {
      for (int i = 0; i < Entries; ++i) Into.Add()->FileName = "e" + std::to_string(i);
      if (Fails) throw Exception("listing refused");
      return Entries > 0;
    };
    return ListFolder(Folder, Hierarchical, *Flat, fill, AsRoot, Lazy);
  }
};

class RecordingAdapter : public ICloudStorageAdapter {
 public:
  explicit RecordingAdapter(std::vector<std::string>& Log, std::string Name)
      : FLog(Log), FName(std::move(Name)) {}
  void ConnectAdapter() override { FLog.push_back(FName + " connect"); }
  void DisconnectAdapter() override { FLog.push_back(FName + " disconnect"); }

 private:
  std::vector<std::string>& FLog;
  std::string FName;
};

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage->App()->SetKey("key");
    storage->OnConnected = [this](TObject* Sender) {
      EXPECT_EQ(Sender, storage.get());
      log.push_back("OnConnected");
    };
  }
  void TearDown() override {
    storage.reset();
    EXPECT_EQ(gLiveItems, 0);
  }

  std::unique_ptr<TTestStorage> storage = MakeComponent<TTestStorage>();
  std::vector<std::string> log;
};

TEST(CloudStorageBase, ANewStorageHasAnEmptyRootDriveOfItsOwn) {
  auto base = MakeComponent<TCloudStorage>();
  ASSERT_NE(base->Drive(), nullptr);
  EXPECT_EQ(base->Drive()->Count(), 0);
  EXPECT_EQ(base->Drive()->CloudStorage(), base.get());
  EXPECT_EQ(base->Drive()->Folder(), nullptr);
  EXPECT_EQ(base->Drive()->ClassName(), "TCloudItems");
  EXPECT_EQ(base->Adapter(), nullptr);
}

TEST_F(StorageTest, DriveComesFromTheServicesCollectionClass) {
  EXPECT_EQ(storage->Drive()->ClassName(), "TTestItems");
  EXPECT_EQ(storage->Drive()->Add()->ClassName(), "TTestItem");
}

TEST_F(StorageTest, ItemsKnowTheirStorageAndParentFolderAcrossLevels) {
  TCloudItem* folder = storage->Drive()->Add();
  folder->ItemType = ciFolder;
  EXPECT_EQ(folder->CloudStorage(), storage.get());
  EXPECT_EQ(folder->ParentFolder(), nullptr);
  EXPECT_EQ(folder->Folder(), nullptr);

  folder->CheckFolder();
  TCloudItems* sub = folder->Folder();
  ASSERT_NE(sub, nullptr);
  folder->CheckFolder();
  EXPECT_EQ(folder->Folder(), sub) << "an existing collection stays";
  EXPECT_EQ(sub->ClassName(), "TTestItems");
  EXPECT_EQ(sub->Folder(), folder);
  EXPECT_EQ(sub->CloudStorage(), storage.get());

  TCloudItem* child = sub->Add();
  EXPECT_EQ(child->ClassName(), "TTestItem");
  EXPECT_EQ(child->ParentFolder(), folder);
  EXPECT_EQ(child->CloudStorage(), storage.get());
  child->CheckFolder();
  TCloudItem* grandchild = child->Folder()->Add();
  EXPECT_EQ(grandchild->ParentFolder(), child);

  // A collection the storage makes for a folder lists that folder.
  auto listed = storage->CreateCloudItemsFolder(folder);
  EXPECT_EQ(listed->Folder(), folder);
  EXPECT_EQ(listed->CloudStorage(), storage.get());
}

TEST_F(StorageTest, FreeingFolderItemsFreesTheirNestedCollections) {
  TCloudItem* top = storage->Drive()->Add();
  TCloudItem* level = top;
  for (int depth = 0; depth < 4; ++depth) {
    level->ItemType = ciFolder;
    level->CheckFolder();
    level->Folder()->Add();
    level = level->Folder()->Add();
  }
  storage->Drive()->Add();
  EXPECT_EQ(gLiveItems, 10);
  delete top;  // leaves Drive, taking its whole subtree along
  EXPECT_EQ(storage->Drive()->Count(), 1);
  EXPECT_EQ(gLiveItems, 1);

  // The rest goes with the storage (checked in TearDown), also a replaced sub-folder.
  TCloudItem* other = storage->Drive()->Items(0);
  other->CheckFolder();
  other->Folder()->Add();
  other->SetFolder(std::make_unique<TTestItems>(storage.get(), other));
  EXPECT_EQ(other->Folder()->Count(), 0);
  other->Folder()->Add();
  EXPECT_EQ(gLiveItems, 2);
}

TEST_F(StorageTest, CheckFolderRefusesACollectionClassThatMakesTheWrongClass) {
  TForgetfulItems items(storage.get(), nullptr);
  TCloudItem* item = items.Add();
  try {
    item->CheckFolder();
    FAIL() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "TForgetfulItems does not make collections of its own class");
  }
  EXPECT_EQ(item->Folder(), nullptr);
}

TEST_F(StorageTest, AssignCopiesTheListedValuesOnly) {
  TCloudItem* source = storage->Drive()->Add();
  source->FileName = "report.pdf";
  source->ItemType = ciFolder;
  source->Size = 5'000'000'000;
  source->ModifiedDate = 42000.5;
  source->CreationDate = 41000.25;
  source->Tag = 7;
  source->LocalFileName = "/src";
  source->Resumeurl = "https://upload.test/src";
  source->StartRange = 1;
  source->EndRange = 2;

  TCloudItem* target = storage->Drive()->Add();
  target->LocalFileName = "/tmp/x";
  target->Resumeurl = "https://upload.test/session";
  target->StartRange = 100;
  target->EndRange = 199;
  target->CheckFolder();
  TCloudItems* keptFolder = target->Folder();

  storage->Drive()->SetItem(1, source);  // the indexed write assigns into the item
  EXPECT_EQ(storage->Drive()->Items(1), target);
  EXPECT_EQ(target->FileName, "report.pdf");
  EXPECT_EQ(target->ItemType, ciFolder);
  EXPECT_EQ(target->Size, 5'000'000'000);
  EXPECT_EQ(target->ModifiedDate, 42000.5);
  EXPECT_EQ(target->CreationDate, 41000.25);
  EXPECT_EQ(target->Tag, 7);
  EXPECT_EQ(target->LocalFileName, "/tmp/x");
  EXPECT_EQ(target->Resumeurl, "https://upload.test/session");
  EXPECT_EQ(target->StartRange, 100);
  EXPECT_EQ(target->EndRange, 199);
  EXPECT_EQ(target->Folder(), keptFolder);

  TStringList notAnItem;
  EXPECT_NO_THROW(target->Assign(&notAnItem));
  EXPECT_NO_THROW(target->Assign(nullptr));
  EXPECT_EQ(target->FileName, "report.pdf");
}

TEST_F(StorageTest, TheAdapterHearsOfConnectionsAfterOnConnectedAndOfDisconnects) {
  storage->Disconnect();  // no adapter: nothing
  EXPECT_TRUE(storage->Connect());
  EXPECT_EQ(log, std::vector<std::string>{"OnConnected"});

  RecordingAdapter first(log, "first"), second(log, "second");
  storage->RegisterAdapter(&first);
  storage->RegisterAdapter(&second);  // replaces the first
  EXPECT_EQ(storage->Adapter(), &second);
  log.clear();
  EXPECT_TRUE(storage->Connect());
  storage->Disconnect();
  EXPECT_TRUE(storage->Connect());
  EXPECT_EQ(log, (std::vector<std::string>{"OnConnected", "second connect", "second disconnect",
                                           "OnConnected", "second connect"}));

  storage->UnregisterAdapter();
  log.clear();
  storage->Connect();
  storage->Disconnect();
  EXPECT_EQ(log, std::vector<std::string>{"OnConnected"});
}

// The walker lists each folder after its parent's whole listing, depth first, gives every
// folder a sub-collection of the collection's class, leaves out the folders refused, and
// stops at its depth bound.
TEST_F(StorageTest, TheFolderWalkerListsTheTreeDepthFirstToItsBound) {
  storage->Walk({{"", {"a", "skipped", "b"}}, {"a", {"a1"}}, {"b", {"b1"}}});
  EXPECT_EQ(storage->Listed, (std::vector<std::string>{"", "a", "a1", "b", "b1"}));
  const TCloudItems* drive = storage->Drive();
  ASSERT_EQ(drive->Count(), 4);
  ASSERT_NE(drive->Items(1)->Folder(), nullptr) << "a refused folder still gets its collection";
  EXPECT_EQ(drive->Items(1)->Folder()->Count(), 0);
  EXPECT_NE(dynamic_cast<const TTestItems*>(drive->Items(0)->Folder()), nullptr);
  EXPECT_EQ(drive->Items(0)->Folder()->Folder(), drive->Items(0));
  EXPECT_EQ(drive->Items(3)->Folder(), nullptr) << "a file";

  storage->Listed.clear();
  storage->Walk({{"", {"loop"}}, {"loop", {"loop"}}});
  EXPECT_EQ(storage->Listed.size(), TTestStorage::kMaxFolderTreeDepth + 1u);
}

// A tree loads whole or not at all: a listing that raises anywhere in the tree raises out of
// the walk, and the root holds what it held before, whether the load refills or appends.
TEST_F(StorageTest, AFailingListingLeavesTheRootAsItWas) {
  const auto names = [](const TCloudItems* Items) {
    std::string text;
    for (const TCloudItem* item : *Items)
      text += item->FileName + (item->Folder() != nullptr ? "/" : "") + ";";
    return text;
  };
  storage->Walk({{"", {"a"}}, {"a", {"a1"}}});
  const std::string before = names(storage->Drive());
  ASSERT_EQ(before, "a/;.txt;");
  const int live = gLiveItems;
  const struct Case {
    const char* Name;
    const char* Failing;
  } cases[] = {{"the root", ""}, {"a folder deep down", "b1"}};
  for (const Case& c : cases)
    for (const TListingFill load : {lfRefill, lfAppend}) {
      SCOPED_TRACE(std::string(c.Name) + (load == lfRefill ? ", refill" : ", append"));
      EXPECT_THROW(
          storage->Walk({{"", {"b", "c"}}, {"b", {"b1"}}, {"b1", {"b2"}}}, load, c.Failing),
          Exception);
      EXPECT_EQ(names(storage->Drive()), before);
      EXPECT_EQ(gLiveItems, live) << "what the failed walk added is freed";
    }
}

// The body both folder lists share: which collection is filled, which is cleared first, and
// when a folder's sub-collection is made.
TEST_F(StorageTest, TheFolderListingFillsTheCollectionItsCallerChose) {
  TCloudItems* drive = storage->Drive();
  TCloudItems* flat = storage->Flat.get();
  const auto addFolder = [](TCloudItems* Items) {
    TCloudItem* item = Items->Add();
    item->ItemType = ciFolder;
    return item;
  };

  // The flat list is cleared, even when the folder listed is one of its items.
  TCloudItem* listed = addFolder(flat);
  flat->Add();
  EXPECT_EQ(storage->List(listed, false, 2), flat);
  ASSERT_EQ(flat->Count(), 2);
  EXPECT_EQ(flat->Items(1)->FileName, "e1");
  EXPECT_EQ(storage->List(nullptr, false, 0), nullptr);
  EXPECT_EQ(flat->Count(), 0);

  // The root (or a folder listed as the root) goes to Drive, cleared first.
  TCloudItem* folder = addFolder(drive);
  EXPECT_EQ(storage->List(folder, true, 1, true), drive);
  EXPECT_EQ(drive->Count(), 1);
  EXPECT_EQ(storage->List(nullptr, true, 3), drive);
  EXPECT_EQ(drive->Count(), 3);

  // A folder's sub-collection is appended to; Drive and the flat list stay as they are.
  folder = addFolder(drive);
  TCloudItems* sub = storage->List(folder, true, 2);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub, folder->Folder());
  EXPECT_NE(dynamic_cast<TTestItems*>(sub), nullptr);
  EXPECT_EQ(storage->List(folder, true, 1), sub);
  EXPECT_EQ(sub->Count(), 3);
  EXPECT_EQ(drive->Count(), 4);

  // An empty folder: nothing found; its sub-collection is made before the listing, or with
  // Lazy only when an entry arrives.
  TCloudItem* eager = addFolder(drive);
  TCloudItem* lazy = addFolder(drive);
  EXPECT_EQ(storage->List(eager, true, 0), nullptr);
  EXPECT_NE(eager->Folder(), nullptr);
  EXPECT_EQ(storage->List(lazy, true, 0, false, true), nullptr);
  EXPECT_EQ(lazy->Folder(), nullptr);
  TCloudItems* made = storage->List(lazy, true, 1, false, true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, lazy->Folder());
  EXPECT_EQ(lazy->Folder()->Count(), 1);
}

// A folder listing is whole or raises: the collection it fills then holds what it held
// before, whatever the target, and a sub-collection the listing made goes again.
TEST_F(StorageTest, AFailingFolderListingLeavesItsTargetAsItWas) {
  const auto names = [](const TCloudItems* Items) {
    std::string text;
    for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
      text += Items->Items(i)->FileName + ";";
    return Items != nullptr ? text : std::string("none");
  };
  const auto addFolder = [](TCloudItems* Items, const std::string& Name) {
    TCloudItem* item = Items->Add();
    item->ItemType = ciFolder;
    item->FileName = Name;
    return item;
  };
  TCloudItem* listedFromFlat = addFolder(storage->Flat.get(), "flat");
  TCloudItem* root = addFolder(storage->Drive(), "root");
  TCloudItem* filled = addFolder(storage->Drive(), "filled");
  filled->CheckFolder();
  filled->Folder()->Add()->FileName = "kept";
  TCloudItem* eager = addFolder(storage->Drive(), "eager");
  TCloudItem* lazy = addFolder(storage->Drive(), "lazy");
  const struct Case {
    const char* Name;
    TCloudItem* Folder;
    bool Hierarchical;
    bool AsRoot;
    bool Lazy;
    std::function<const TCloudItems*()> Target;
  } cases[] = {
      {"flat list", listedFromFlat, false, false, false, [&] { return storage->Flat.get(); }},
      {"Drive", nullptr, true, false, false, [&] { return storage->Drive(); }},
      {"folder as root", root, true, true, false, [&] { return storage->Drive(); }},
      {"folder's sub-collection", filled, true, false, false, [&] { return filled->Folder(); }},
      {"sub-collection made", eager, true, false, false, [&] { return eager->Folder(); }},
      {"sub-collection made lazily", lazy, true, false, true, [&] { return lazy->Folder(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string before = names(c.Target());
    const int live = gLiveItems;
    EXPECT_THROW(storage->List(c.Folder, c.Hierarchical, 2, c.AsRoot, c.Lazy, true), Exception);
    EXPECT_EQ(names(c.Target()), before);
    EXPECT_EQ(gLiveItems, live);
  }
  EXPECT_EQ(eager->Folder(), nullptr);
  EXPECT_EQ(names(storage->Drive()), "root;filled;eager;lazy;");
}

TEST_F(StorageTest, BaseOperationsReportNotSupported) {
  TCloudItem* item = storage->Drive()->Add();
  EXPECT_EQ(storage->GetFolderList(nullptr), nullptr);
  EXPECT_EQ(storage->GetFolderList(item), nullptr);
  EXPECT_EQ(storage->GetFolderListHierarchical(item, true), nullptr);
  EXPECT_EQ(storage->CreateFolder(item, "new"), nullptr);
  EXPECT_FALSE(storage->Delete(item));
  EXPECT_FALSE(storage->Delete(std::string("/a/b.txt")));
  EXPECT_FALSE(storage->Download(item, "/tmp/never"));
  EXPECT_FALSE(storage->Download(std::string("/a/b.txt"), "/tmp/never"));
  EXPECT_EQ(storage->Upload(item, "/tmp/f"), nullptr);
  EXPECT_EQ(storage->Upload(item, "/tmp/f", "about f"), nullptr);
  EXPECT_EQ(storage->Upload(std::string("/folder"), "/tmp/f"), nullptr);
  EXPECT_EQ(storage->SearchList("q", true, nullptr), nullptr);
  EXPECT_EQ(storage->Drive()->Count(), 1);

  TCloudItems* drive = storage->Drive();
  storage->GetDriveInfo();
  EXPECT_EQ(storage->Drive(), drive);
  EXPECT_EQ(drive->Count(), 0);
}

TEST(CloudLookupProvider, BaseLookupLeavesTheListAsItIs) {
  auto provider = MakeComponent<TCloudLookupProvider>();
  TStringList values;
  values.Add("kept");
  provider->Lookup("ams", &values);
  ASSERT_EQ(values.Count(), 1);
  EXPECT_EQ(values.Strings(0), "kept");
}

}  // namespace
}  // namespace nephora
