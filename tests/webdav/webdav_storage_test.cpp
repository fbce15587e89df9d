// The sync storage: its records, the dispatch to targets, the synchronisers and the links
// between storages, synchronisers and clients; the folder lists of real (loopback) clients
// read back by the data-set tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetOwner_p.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"
#include "webdav_folder_owner.h"

namespace nephora::webdav {
namespace {

using test::CalDavPreset;
using test::CardDavPreset;
using test::FakeService;

const char* const kStoreService = "CALDAV;/calendars/alice/work/";

// Adds a target to the storage's own target list, sets the component types it serves and calls
// SetIsDefault only when asked, so a target not asked for keeps whatever default flag Add gave it.
// The returned pointer is owned by the collection, not by the caller.
TWebDavSyncStorageTarget* AddTarget(TWebDavSyncStorageBase& Storage, TWDComponentTypes Types,
                                    bool IsDefault = false) {
  TWebDavSyncStorageTarget* target = Storage.StorageTargets()->Add();
  target->SupportedComponents = Types;
  if (IsDefault) target->SetIsDefault(true);
  return target;
}

// Checks four rules of category look-ups. GetCategory creates a category on a miss, so the second
// call finds the first one and the count stays at 1. Look-ups match service and username without
// regard to case, but the category keeps the case it was first given. GetIndex answers -1 on a
// miss.
TEST(SyncRecords, LookUpsIgnoreCaseAndKeepTheStoredCase) {
  TWdSyncCategoryCollection categories(nullptr);
  TWDSyncCategory* category = categories.GetCategory("CalDav;/Work/", "Alice");
  EXPECT_EQ(categories.GetCategory("CALDAV;/work/", "alice"), category);
  EXPECT_EQ(category->Service, "CalDav;/Work/");
  EXPECT_EQ(category->Username, "Alice");
  EXPECT_EQ(category->SyncToken, "");
  EXPECT_EQ(categories.GetIndex("CALDAV;/work/", "bob"), -1);
  EXPECT_FALSE(categories.Exists("CARDDAV;/work/", "alice"));
  EXPECT_EQ(categories.Count(), 1);

  TWdSyncItemCollection* items = category->Items();
  // On a miss GetItem adds an item with an empty path. Exists cannot find that item until SetPath
  // gives it one; from then on look-ups ignore case.
  TWDSyncItem* added = items->GetItem("/Work/Event.ics");
  EXPECT_EQ(added->Path(), "");  // the caller sets the path
  EXPECT_FALSE(items->Exists("/Work/Event.ics"));
  added->SetPath("/Work/Event.ics");
  EXPECT_TRUE(items->Exists("/work/EVENT.ics"));
  EXPECT_EQ(items->GetItem("/WORK/event.ics"), added);
  EXPECT_EQ(items->Count(), 1);
  EXPECT_EQ(added->Hash(), "");
}

// The path index kept with the items against a plain scan of them, through every way items
// come, go, move or change their path: random steps over a few paths in mixed letter case
// (so that equal paths occur), each followed by a look-up of every path.
TEST(SyncRecords, PathIndexAgreesWithAScanThroughEveryChange) {
  // The probes include pairs that differ only in case, so equal paths occur. The empty path also
  // matches items added with no path at all.
  const std::vector<std::string> paths = {"/w/a.ics", "/W/A.ics", "/w/b.ics",
                                          "/w/B.ICS", "/w/c.ics", ""};
  // Reference answer: the lowest index whose lower-cased path equals the probe. The kept index
  // must therefore return the first of several equal paths, not any of them.
  const auto scan = [](const TWdSyncItemCollection& Items, const std::string& Path) {
    for (int i = 0; i < Items.Count(); ++i)
      if (LowerCase(Items.Items(i)->Path()) == LowerCase(Path)) return i;
    return -1;
  };
  TWdSyncItemCollection source(nullptr);  // to assign from
  source.Add()->SetPath("/w/B.ics");
  source.Add()->SetPath("/w/d.ics");
  TWdSyncItemCollection items(nullptr);
  std::uint32_t seed = 7;
  // Fixed-seed linear congruential generator, so every run makes the same 3000 steps. The shift
  // drops the low bits before the modulo, and Bound must be above zero. Example: seed 7 becomes
  // 3429651764; shifted right by 8 that is 13397077, and 13397077 % 6 = 1, so the first step uses
  // "/W/A.ics".
  const auto next = [&seed](int Bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(Bound));
  };
  for (int step = 0; step < 3000; ++step) {
    const std::string& path = paths[static_cast<std::size_t>(next(static_cast<int>(paths.size())))];
    const int count = items.Count();
    // next is not called with a count of zero, which would take a modulo by zero. On an empty
    // collection pick is 0, the one index Insert can take there.
    const int pick = count ? next(count) : 0;
    const int op = next(10);
    // Names the step and the operation, so a failing ASSERT below points to the exact point in the
    // repeatable sequence.
    SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(op));
    switch (op) {
      case 0:  // GetItem, the caller setting the path of a new item
        // A hit returns an item that already has a path; only a new item comes back with an empty
        // one. Setting the path only then follows the caller contract shown in the first test. A
        // new item made for the "" probe stays without a path.
        if (TWDSyncItem* item = items.GetItem(path); item->Path().empty()) item->SetPath(path);
        break;
      case 1:  // added with no path at all
        items.Add();
        break;
      case 2:
        // Inserting at pick shifts every later item up by one, so every stored index after it must
        // move too.
        items.Insert(pick)->SetPath(path);
        break;
      case 3:  // renamed
        if (count) items.Items(pick)->SetPath(path);
        break;
      case 4:
        if (count) items.Delete(pick);
        break;
      case 5:  // moved, which changes which of equal paths comes first
        // Moving an item can put a later duplicate ahead of an earlier one, which changes which
        // index GetIndex must report.
        if (count) items.Items(pick)->SetIndex(next(count));
        break;
      case 6:  // written through Items[Index]
        // The slot is written from one of the two source items. "/w/B.ics" then matches two of the
        // probes, while "/w/d.ics" matches none.
        if (count) items.SetItem(pick, source.Items(next(2)));
        break;
      case 7:
        // Clear and Assign fire only once in 20 and once in 50 of their turns. This lets the
        // collection grow long enough for duplicates and moves to matter.
        if (next(20) == 0) items.Clear();
        break;
      case 8:
        if (next(50) == 0) items.Assign(&source);
        break;
      default:  // freed directly
        // Here the item is freed directly rather than through the collection. The collection must
        // still drop it from both its list and its index.
        if (count) delete items.Items(pick);
        break;
    }
    // Every probe, including "", is checked after every step. ASSERT stops at the first
    // disagreement, so the trace names the step that caused it.
    for (const std::string& probe : paths) {
      ASSERT_EQ(items.GetIndex(probe), scan(items, probe)) << "path " << probe;
      ASSERT_EQ(items.Exists(probe), scan(items, probe) != -1) << "path " << probe;
    }
  }
}

// Rule under test: the default target wins if it serves the type; otherwise the first serving
// target wins; otherwise the answer is none. In DefaultNotServing, target 0 is the default but
// serves only CardDAV, so target 1 is found. In NoneServing, the second target serves nothing at
// all.
TEST(SyncRecords, GetDefault) {
  struct Case {
    const char* Name;
    std::vector<std::pair<TWDComponentTypes, bool>> Targets;  // served types, IsDefault
    TWDComponentType Type;
    int Expected;
  } const cases[] = {
      {"NoTargets", {}, wdctCalDav, -1},
      {"FirstServing",
       {{{wdctCardDav}, false}, {{wdctCalDav}, false}, {{wdctCalDav}, false}},
       wdctCalDav,
       1},
      {"DefaultServing", {{{wdctCalDav}, false}, {{wdctCalDav}, true}}, wdctCalDav, 1},
      {"DefaultNotServing", {{{wdctCardDav}, true}, {{wdctCalDav}, false}}, wdctCalDav, 1},
      {"NoneServing", {{{wdctCardDav}, true}, {{}, false}}, wdctCalDav, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh storage for each case keeps targets from one case out of the next.
    auto storage = MakeComponent<TWebDavSyncStorageBase>();
    for (const auto& [types, isDefault] : c.Targets) AddTarget(*storage, types, isDefault);
    TWebDavSyncStorageTarget* found = storage->StorageTargets()->GetDefault(c.Type);
    // Compares indexes rather than pointers, with a null result mapped to -1 so it matches the
    // table.
    EXPECT_EQ(found ? found->Index() : -1, c.Expected);
  }
}

// Two targets serving CalDAV, the second the default.
class StorageDispatchTest : public ::testing::Test {
 protected:
  // FStorage is declared before FFirst and FSecond, so it is built first. The AddTarget calls in
  // this initialiser list depend on that declaration order.
  StorageDispatchTest()
      : FFirst(AddTarget(*FStorage, {wdctCalDav})),
        FSecond(AddTarget(*FStorage, {wdctCalDav}, true)) {}

  // Adds to FItems, which owns the item, a minimal empty calendar carrying the given referer and
  // state.
  TCalDavItem* Item(const std::string& Path, TWebdavItemState State = wdisNone) {
    TCalDavItem* item = FItems.Add();
    item->SetReferer(Path);
    item->SetStringData("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    item->SetItemState(State);
    return item;
  }
  // Lists the paths one target keeps for kStoreService and "alice". The list is empty when the
  // target has no such category, which is also the case for a target that was never written.
  static std::vector<std::string> Paths(const TWebDavSyncStorageTarget* Target) {
    std::vector<std::string> out;
    const TWdSyncCategoryCollection* categories = Target->Categories();
    const int index = categories->GetIndex(kStoreService, "alice");
    if (index == -1) return out;
    for (const TWDSyncItem* item : *categories->Items(index)->Items()) out.push_back(item->Path());
    return out;
  }

  std::unique_ptr<TWexWebDavStorage> FStorage = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTarget* FFirst;
  TWebDavSyncStorageTarget* FSecond;
  TCalDavItemCollection FItems{nullptr, nullptr};
};

// Writes through the storage reach both targets; reads come from the default (FSecond) alone.
// FFirst is then changed directly, and the storage still reads "t1" and only "/a.ics", which shows
// FFirst is not consulted. Deleting "/A.ics" removes "/a.ics" by a case-blind match, and
// ClearItems empties FFirst as well.
TEST_F(StorageDispatchTest, ChangesReachEveryTargetReadsOnlyTheDefault) {
  FStorage->InsertItem(kStoreService, "alice", Item("/a.ics"));
  FStorage->SetSyncToken(kStoreService, "alice", "t1", wdctCalDav);
  EXPECT_EQ(Paths(FFirst), std::vector<std::string>{"/a.ics"});
  EXPECT_EQ(Paths(FSecond), std::vector<std::string>{"/a.ics"});
  EXPECT_EQ(FFirst->GetSyncToken(kStoreService, "alice", wdctCalDav), "t1");

  FFirst->SetSyncToken(kStoreService, "alice", "first", wdctCalDav);
  FFirst->InsertItem(kStoreService, "alice", Item("/only-first.ics"));
  EXPECT_EQ(FStorage->GetSyncToken(kStoreService, "alice", wdctCalDav), "t1");
  TCalDavItemCollection read(nullptr, nullptr);
  FStorage->QueryItems(kStoreService, "alice", &read, wdctCalDav);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Items(0)->Referer(), "/a.ics");

  FStorage->DeleteItem(kStoreService, "alice", Item("/A.ics"));
  EXPECT_EQ(Paths(FFirst), std::vector<std::string>{"/only-first.ics"});
  EXPECT_EQ(Paths(FSecond), std::vector<std::string>{});
  FStorage->ClearItems(kStoreService, "alice");
  EXPECT_EQ(Paths(FFirst), std::vector<std::string>{});
}

TEST_F(StorageDispatchTest, ReadsForAnUnservedTypeAnswerEmpty) {
  // Neither target serves CalDAV now. A CalDAV read therefore finds no default: the token comes
  // back empty even though a CardDAV token was stored.
  FFirst->SupportedComponents = FSecond->SupportedComponents = TWDComponentTypes{wdctCardDav};
  FSecond->SetSyncToken(kStoreService, "alice", "t1", wdctCardDav);
  EXPECT_EQ(FStorage->GetSyncToken(kStoreService, "alice", wdctCalDav), "");
  // The return value is discarded. The item only pre-fills FItems, to show that the query leaves
  // an existing CalDAV collection untouched.
  Item("/kept.ics");
  FStorage->QueryItems(kStoreService, "alice", &FItems, wdctCalDav);
  ASSERT_EQ(FItems.Count(), 1);
  EXPECT_EQ(FItems.Items(0)->Referer(), "/kept.ics");
  TWebDavDataSetItemCollection records(nullptr);
  // A data-set record collection is also handed back with no records.
  FStorage->QueryItems(kStoreService, "alice", &records, wdctCalDav);
  EXPECT_EQ(records.Count(), 0);
}

TEST_F(StorageDispatchTest, AnExceptionEndsTheLoopAtItsTarget) {
  // The exception from the first target stops the dispatch loop, so the second target never
  // receives the item.
  FFirst->StorageObject = wdssCustom;  // no handlers: validation fails
  EXPECT_THROW(FStorage->InsertItem(kStoreService, "alice", Item("/a.ics")), Exception);
  EXPECT_EQ(Paths(FSecond), std::vector<std::string>{});
  // Reads go to the default alone, which still answers.
  EXPECT_NO_THROW(FStorage->GetSyncToken(kStoreService, "alice", wdctCalDav));
}

// A storage that records which of its own operations SynchronizeItem chose.
class RecordingStorage : public TWebDavSyncStorageBase {
 public:
  explicit RecordingStorage(TComponent* AOwner) : TWebDavSyncStorageBase(AOwner) {}
  using TWebDavSyncStorageBase::DeleteItem;
  using TWebDavSyncStorageBase::InsertItem;
  using TWebDavSyncStorageBase::UpdateItem;
  // The using declarations above keep the base class's other overloads of these names visible,
  // since declaring an override in the derived class would hide them. Each override only records
  // which operation was chosen.
  void InsertItem(const std::string&, const std::string&, TWebDavItem*) override {
    Calls.push_back("Insert");
  }
  void UpdateItem(const std::string&, const std::string&, TWebDavItem*) override {
    Calls.push_back("Update");
  }
  void DeleteItem(const std::string&, const std::string&, TWebDavItem*) override {
    Calls.push_back("Delete");
  }
  std::vector<std::string> Calls;
};

// Server-side states map to storage operations: updated and done lead to Update, inserted to
// Insert, deleted to Delete. No state and every client-side state lead to no call at all.
TEST(SyncStorage, SynchronizeItemByState) {
  struct Case {
    TWebdavItemState State;
    const char* Call;
  } const cases[] = {
      {wdisUpdatedInServer, "Update"},
      {wdisDoneInServer, "Update"},
      {wdisInsertedInServer, "Insert"},
      {wdisDeletedInServer, "Delete"},
      {wdisNone, ""},
      {wdisUpdatedInClient, ""},
      {wdisInsertedInClient, ""},
      {wdisDeletedInClient, ""},
  };
  TCalDavItemCollection items(nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.State);
    // A fresh storage for each case, so Calls holds only the call made for that state.
    auto storage = MakeComponent<RecordingStorage>();
    TCalDavItem* item = items.Add();
    item->SetItemState(c.State);
    storage->SynchronizeItem(kStoreService, "alice", item);
    // An empty Call string in the table stands for "no call expected".
    EXPECT_EQ(storage->Calls,
              *c.Call ? std::vector<std::string>{c.Call} : std::vector<std::string>{});
  }
}

TEST(SyncStorage, DesignTimeDefaultTarget) {
  // Made while a form is read in the designer: the flags are set before the second phase.
  struct DroppedStorage : TWexWebDavStorage {
    // Both flags are set inside the constructor, so they are already on before MakeComponent
    // finishes building the storage. Only then does it receive the single default target checked
    // below.
    explicit DroppedStorage(TComponent* AOwner) : TWexWebDavStorage(AOwner) {
      SetReading(true);
      SetDesigning(true);
    }
  };
  auto dropped = MakeComponent<DroppedStorage>();
  ASSERT_EQ(dropped->StorageTargets()->Count(), 1);
  const TWebDavSyncStorageTarget* target = dropped->StorageTargets()->Items(0);
  EXPECT_EQ(target->SupportedComponents, (TWDComponentTypes{wdctCalDav, wdctCardDav}));
  EXPECT_FALSE(target->IsDefault());
  EXPECT_EQ(target->StorageObject, wdssInMemory);
  EXPECT_EQ(target->Location(), "");

  // A storage made the ordinary way starts with no targets.
  EXPECT_EQ(MakeComponent<TWexWebDavStorage>()->StorageTargets()->Count(), 0);
  auto designer = MakeComponent<TComponent>();
  designer->SetDesigning(true);
  // An owner in design mode is not enough on its own: without the reading flag, no target is
  // added.
  EXPECT_EQ(CreateComponent<TWexWebDavStorage>(designer.get())->StorageTargets()->Count(), 0);
}

// SetStorageTargets copies into the storage's own collection rather than adopting the other one:
// the pointer stays the same, and each copy carries the served types, the default flag, the
// storage object, the location and the handler.
TEST(SyncStorage, AssigningTargetsCopiesThem) {
  auto source = MakeComponent<TWexWebDavStorage>();
  AddTarget(*source, {wdctCardDav});
  TWebDavSyncStorageTarget* second = AddTarget(*source, {wdctCalDav}, true);
  second->StorageObject = wdssCustom;
  second->SetLocation("/tmp/unused.xml");
  int inserts = 0;
  // The handler is only compared with its copy below; nothing in this test calls it.
  second->OnInsert = [&inserts](TObject*, const std::string&, const std::string&, TWebDavItem*,
                                bool&) { ++inserts; };

  auto storage = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTargetCollection* own = storage->StorageTargets();
  storage->SetStorageTargets(source->StorageTargets());
  ASSERT_EQ(storage->StorageTargets(), own);
  ASSERT_EQ(own->Count(), 2);
  const TWebDavSyncStorageTarget* copy = own->Items(1);
  EXPECT_NE(copy, second);
  EXPECT_EQ(copy->SupportedComponents, TWDComponentTypes{wdctCalDav});
  EXPECT_TRUE(copy->IsDefault());
  EXPECT_FALSE(own->Items(0)->IsDefault());
  EXPECT_EQ(copy->StorageObject, wdssCustom);
  EXPECT_EQ(copy->Location(), "/tmp/unused.xml");
  EXPECT_TRUE(copy->OnInsert == second->OnInsert);
  // Freeing the source shows that the copies hold nothing that depends on it.
  source.reset();
  // GetDefault still picks the copied default target once the source is gone.
  EXPECT_EQ(own->GetDefault(wdctCalDav), copy);
}

// ---------------------------------------------------------------------------------------------
// Synchronisers and links

TEST(SyncLinks, ASynchroniserWithoutStorageKeepsNothing) {
  // Without a storage of its own, a synchroniser uses an internal storage with no targets. Writes
  // to it are dropped, reads come back empty, and PublishedStorage stays null.
  auto sync = MakeComponent<TWexWebDavSync>();
  TWebDavSyncStorageBase* internal = sync->Storage();
  ASSERT_NE(internal, nullptr);
  EXPECT_EQ(sync->PublishedStorage(), nullptr);
  EXPECT_EQ(internal->StorageTargets()->Count(), 0);
  TCalDavItemCollection items(nullptr, nullptr);
  TCalDavItem* item = items.Add();
  item->SetReferer("/a.ics");
  item->SetItemState(wdisInsertedInServer);
  internal->SynchronizeItem(kStoreService, "alice", item);
  internal->SetSyncToken(kStoreService, "alice", "t1", wdctCalDav);
  EXPECT_EQ(internal->GetSyncToken(kStoreService, "alice", wdctCalDav), "");
  TCalDavItemCollection read(nullptr, nullptr);
  internal->QueryItems(kStoreService, "alice", &read, wdctCalDav);
  EXPECT_EQ(read.Count(), 0);

  auto storage = MakeComponent<TWexWebDavStorage>();
  sync->SetStorage(storage.get());
  EXPECT_EQ(sync->Storage(), storage.get());
  // Clearing the storage brings back the internal one. It also takes the synchroniser off the
  // former storage's list of connected items.
  sync->SetStorage(nullptr);
  EXPECT_EQ(sync->Storage(), internal);
  EXPECT_TRUE(storage->ConnectedItems().empty());
}

// Storage, two synchronisers and a client freed in every order, with every link set.
TEST(SyncLinks, FreedInEveryOrderLeaveNoDanglingLink) {
  // Starting from sorted order, next_permutation visits all 24 orders of the four frees, then
  // returns false and ends the loop.
  std::array<int, 4> order = {0, 1, 2, 3};
  do {
    auto storage = MakeComponent<TWexWebDavStorage>();
    AddTarget(*storage, {wdctCalDav, wdctCardDav});
    auto first = MakeComponent<TWexWebDavSync>();
    auto second = MakeComponent<TWexWebDavSync>();
    auto client = MakeComponent<TWexCalDav>();
    first->SetStorage(storage.get());
    second->SetStorage(storage.get());
    client->SetSynchronizer(first.get());
    // Only the two synchronisers sit in the storage's list; the client links to the first
    // synchroniser instead.
    EXPECT_EQ(storage->ConnectedItems().size(), 2u);

    // Each check is guarded because an earlier step may already have freed that component.
    // Resetting an empty unique_ptr does nothing.
    for (const int step : order) {
      switch (step) {
        case 0:
          // Freeing the storage must clear PublishedStorage in every synchroniser still alive.
          storage.reset();
          if (first) {
            EXPECT_EQ(first->PublishedStorage(), nullptr);
          }
          if (second) {
            EXPECT_EQ(second->PublishedStorage(), nullptr);
          }
          break;
        case 1:
          // Freeing a synchroniser must clear the client's link to it and remove it from the
          // storage's list.
          first.reset();
          if (client) {
            EXPECT_EQ(client->Synchronizer(), nullptr);
          }
          if (storage) {
            EXPECT_EQ(storage->ConnectedItems().size(), second ? 1u : 0u);
          }
          break;
        case 2:
          second.reset();
          if (storage) {
            EXPECT_EQ(storage->ConnectedItems().size(), first ? 1u : 0u);
          }
          break;
        case 3:
          // Freeing the client must remove it from its synchroniser's list.
          client.reset();
          if (first) {
            EXPECT_TRUE(first->ConnectedItems().empty());
          }
          break;
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(SyncLinks, OwnedComponentsFreedWithTheirOwner) {
  auto form = MakeComponent<TComponent>();
  auto* client = CreateComponent<TWexCardDav>(form.get());
  auto* sync = CreateComponent<TWexWebDavSync>(form.get());
  auto* storage = CreateComponent<TWexWebDavStorage>(form.get());
  AddTarget(*storage, {wdctCardDav});
  // The storage is created last, so it goes last: the others leave its list first.
  client->SetSynchronizer(sync);
  sync->SetStorage(storage);
  // Freeing the form frees every component it owns, with all three links still set.
  form.reset();
  SUCCEED();  // AddressSanitizer reports any use of a freed link
}

// ---------------------------------------------------------------------------------------------
// Folder lists of real clients, kept by the storage and read back by the data-set tree

class FolderListTest : public ::testing::Test {
 protected:
  // A single target serving both CalDAV and CardDAV holds every folder list in these tests.
  FolderListTest() { AddTarget(*FStorage, {wdctCalDav, wdctCardDav}); }

  // The accounts the storage gives a data set showing Component.
  std::unique_ptr<TWebDavDataSetUserCollection> Accounts(TWDComponentType Component) {
    // The "stale" entry shows whether QueryUsersAndFolder first clears the collection or leaves it
    // as it was.
    FOwner.Component = Component;
    auto accounts = std::make_unique<TWebDavDataSetUserCollection>(&FOwner);
    accounts->Add()->Service = "stale";
    FStorage->QueryUsersAndFolder(accounts.get());
    return accounts;
  }
  // Looks in the single target's categories and answers null on a miss.
  const TWDSyncCategory* Category(const std::string& Service, const std::string& Username) {
    TWdSyncCategoryCollection* categories = FStorage->StorageTargets()->Items(0)->Categories();
    const int index = categories->GetIndex(Service, Username);
    return index == -1 ? nullptr : categories->Items(index);
  }

  FolderListOwner FOwner;
  std::unique_ptr<TWexWebDavStorage> FStorage = MakeComponent<TWexWebDavStorage>();
};

TEST_F(FolderListTest, CalDavFolders) {
  // The fake service answers at the routed host and port and plays the "standard" script.
  FakeService fake{CalDavPreset::Options()};
  fake.Route("dav.fake.test", 8443);
  fake.Play(CalDavPreset::Script("standard"));
  auto dav = MakeComponent<TWexCalDav>();
  dav->SetUsername("alice");
  dav->SetPassword("s3cret-pw");
  dav->SetUrl("https://dav.fake.test:8443/dav/");
  dav->Open();
  ASSERT_TRUE(dav->Active());
  // The scheduling inbox among the calendars is left out of the list.
  TCalDavCalendar* inbox = dav->Calendars()->Insert(0);
  inbox->Referer = dav->CalDavInfo()->InboxPath();
  inbox->DisplayText = "Inbox";
  ASSERT_TRUE(inbox->IsSystemFolder());
  ASSERT_EQ(dav->Calendars()->Count(), 3);

  // The category key is "CALDAV;" plus the principal path. Each folder's service is "CALDAV;" plus
  // its href. The inserted inbox is left out, so three calendars give two folders, and the text
  // ends with CRLF.
  FStorage->SaveCalDav(dav.get());
  const TWDSyncCategory* category = Category("CALDAV;/principals/alice/", "alice");
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->ListType, "CALDAVFOLDERS");
  EXPECT_EQ(category->Data,
            "<caldavfolders><displaytext>Alice Example</displaytext><contenttype>CALDAV"
            "</contenttype><folder><displaytext>Work</displaytext><href>/calendars/alice/work/"
            "</href><color>#3A87AD</color><contenttype>CALDAV</contenttype><service>CALDAV;"
            "/calendars/alice/work/</service></folder><folder><displaytext>Personal</displaytext>"
            "<href>/calendars/alice/personal/</href><color>#000000</color><contenttype>CALDAV"
            "</contenttype><service>CALDAV;/calendars/alice/personal/</service></folder>"
            "</caldavfolders>\r\n");

  auto accounts = Accounts(wdctCalDav);
  ASSERT_EQ(accounts->Count(), 1);
  const TWebDavDataSetUser* user = accounts->Items(0);
  EXPECT_EQ(user->Service, "CALDAV;/principals/alice/");
  EXPECT_EQ(user->Username, "alice");
  EXPECT_EQ(user->DisplayText(), "Alice Example");
  EXPECT_EQ(user->ContentType, "CALDAV");
  ASSERT_EQ(user->Folders()->Count(), 2);
  const TWebDavDataSetFolder* work = user->Folders()->Items(0);
  EXPECT_EQ(work->Service, "CALDAV;/calendars/alice/work/");
  EXPECT_EQ(work->Referer, "/calendars/alice/work/");
  EXPECT_EQ(work->DisplayText, "Work");
  // The Work folder is Items(1), because the inbox was inserted at index 0.
  EXPECT_EQ(work->Color, dav->Calendars()->Items(1)->Color);
  EXPECT_EQ(user->Folders()->Items(1)->DisplayText, "Personal");

  EXPECT_EQ(Accounts(wdctCardDav)->Count(), 0);  // cleared, and no address-book list kept
  EXPECT_EQ(Accounts(wdctWebDav)->Items(0)->Service, "stale");  // no target: left as it was
}

TEST_F(FolderListTest, CardDavFolders) {
  FakeService fake{CardDavPreset::Options()};
  fake.Route("dav.fake.test", 8443);
  fake.Play(CardDavPreset::Script("standard"));
  auto dav = MakeComponent<TWexCardDav>();
  dav->SetUrl("https://dav.fake.test:8443/dav/addressbooks/alice/");
  dav->SetUsername("Alice");
  dav->SetPassword("secret");
  dav->Open();
  ASSERT_TRUE(dav->Active());
  // The home set itself, listed as an address book, is not a folder.
  TCardDavCard* home = dav->Cards()->Insert(0);
  // The inserted home-set entry is not a card folder, so three entries give two saved folders.
  home->Referer = dav->AddressBookHomeSet();
  home->SetAddressBook(true);
  ASSERT_FALSE(home->IsCardFolder());
  ASSERT_EQ(dav->Cards()->Count(), 3);

  FStorage->SaveCardDav(dav.get());
  // The category is found with "alice" but keeps the "Alice" the client was given, because
  // look-ups ignore case. Unlike CalDAV folders, CardDAV folders carry no color element.
  const TWDSyncCategory* category = Category("CARDDAV;/dav/principals/alice/", "alice");
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->Username, "Alice");
  EXPECT_EQ(category->ListType, "CARDDAVFOLDERS");
  EXPECT_EQ(category->Data,
            "<carddavfolders><displaytext>Alice</displaytext><contenttype>CARDDAV</contenttype>"
            "<folder><displaytext>Alice</displaytext><href>/dav/addressbooks/alice/contacts/"
            "</href><contenttype>CARDDAV</contenttype><service>CARDDAV;/dav/addressbooks/alice/"
            "contacts/</service></folder><folder><displaytext>Alice</displaytext><href>"
            "/dav/addressbooks/alice/work/</href><contenttype>CARDDAV</contenttype><service>"
            "CARDDAV;/dav/addressbooks/alice/work/</service></folder></carddavfolders>\r\n");

  auto accounts = Accounts(wdctCardDav);
  ASSERT_EQ(accounts->Count(), 1);
  const TWebDavDataSetUser* user = accounts->Items(0);
  EXPECT_EQ(user->Service, "CARDDAV;/dav/principals/alice/");
  EXPECT_EQ(user->Username, "Alice");
  ASSERT_EQ(user->Folders()->Count(), 2);
  EXPECT_EQ(user->Folders()->Items(1)->Service, "CARDDAV;/dav/addressbooks/alice/work/");
  EXPECT_EQ(user->Folders()->Items(1)->ContentType, "CARDDAV");
  // Only an address-book list is kept, so a CalDAV data set gets no accounts.
  EXPECT_EQ(Accounts(wdctCalDav)->Count(), 0);
}

// CalDavFolderList is static and needs no connection, so an unopened client with one calendar is
// enough. The ampersands and angle brackets must be escaped in the text, and LoadFromXml must
// restore them.
TEST_F(FolderListTest, TextsAreEscaped) {
  auto dav = MakeComponent<TWexCalDav>();
  dav->SetDisplayText("R&D <team>");
  TCalDavCalendar* calendar = dav->Calendars()->Add();
  calendar->Referer = "/cal/a&b/";
  calendar->DisplayText = "Q&A";
  const std::string text = TWebDavSyncStorageTarget::CalDavFolderList(dav.get());
  EXPECT_NE(text.find("<displaytext>R&amp;D &lt;team&gt;</displaytext>"), std::string::npos);
  EXPECT_NE(text.find("<service>CALDAV;/cal/a&amp;b/</service>"), std::string::npos);
  TWebDavDataSetUser user;
  user.LoadFromXml(text);
  EXPECT_EQ(user.DisplayText(), "R&D <team>");
  EXPECT_EQ(user.Folders()->Items(0)->Service, "CALDAV;/cal/a&b/");
}

}  // namespace
}  // namespace nephora::webdav
