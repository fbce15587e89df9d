// Storage targets: the order of gate, event and validation per operation, the in-memory
// operations, the custom kind's checks and the default flag.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {
namespace {

// The service string and user that every operation here passes; the target's category for this
// pair is what Stored reads.
const char* const kTargetService = "CALDAV;/calendars/alice/work/";
const char* const kTargetUser = "alice";
const char* const kTargetVEvent = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
// The content type set on every item, so tests can check that it survives storing and querying.
const char* const kTargetCalendarType = "text/calendar; charset=utf-8";

// A storage with one target serving CalDAV whose every handler writes its name into Log
// (without taking the operation over unless Take names it).
struct TargetBench {
  // The target serves CalDAV only, so calls passing wdctCalDav get past the component gate, and
  // switching the target to CardDAV shuts them out.
  TargetBench() {
    FTarget = FStorage->StorageTargets()->Add();
    FTarget->SupportedComponents = TWDComponentTypes{wdctCalDav};
  }

  // Each handler calls Record. The name goes into Log in call order, and the handler claims the
  // event only when Take names it, so with Take empty every event falls through to the target's
  // own work.
  bool Record(const std::string& Name) {
    Log.push_back(Name);
    return Take == Name;
  }

  // Installs a recording handler on each of the thirteen events. The Exists handlers also answer
  // ExistsAnswer, and the token reader answers from-handler.
  void RecordEverything() {
    TWebDavSyncStorageTarget& t = *FTarget;
    t.OnExists = [this](TObject*, const std::string&, const std::string&, TWebDavItem*,
                        bool& Result, bool& Handled) {
      Handled = Record("OnExists");
      Result = ExistsAnswer;
    };
    t.OnDataSetExists = [this](TObject*, const std::string&, const std::string&,
                               TWebDavDataSetItem*, bool& Result, bool& Handled) {
      Handled = Record("OnDataSetExists");
      Result = ExistsAnswer;
    };
    // Builds one item handler per name; Name points to a string literal, so the capture outlives
    // the call.
    auto item = [this](const char* Name) {
      return [this, Name](TObject*, const std::string&, const std::string&, TWebDavItem*,
                          bool& Handled) { Handled = Record(Name); };
    };
    auto dataSetItem = [this](const char* Name) {
      return [this, Name](TObject*, const std::string&, const std::string&, TWebDavDataSetItem*,
                          bool& Handled) { Handled = Record(Name); };
    };
    t.OnInsert = item("OnInsert");
    t.OnUpdate = item("OnUpdate");
    t.OnDelete = item("OnDelete");
    t.OnDataSetInsert = dataSetItem("OnDataSetInsert");
    t.OnDataSetUpdate = dataSetItem("OnDataSetUpdate");
    t.OnDataSetDelete = dataSetItem("OnDataSetDelete");
    t.OnClear = [this](TObject*, const std::string&, const std::string&, bool& Handled) {
      Handled = Record("OnClear");
    };
    t.OnQueryItems = [this](TObject*, const std::string&, const std::string&,
                            TWebDavItemCollection*,
                            bool& Handled) { Handled = Record("OnQueryItems"); };
    t.OnDataSetQueryItems = [this](TObject*, const std::string&, const std::string&,
                                   TWebDavDataSetItemCollection*,
                                   bool& Handled) { Handled = Record("OnDataSetQueryItems"); };
    t.OnSetSyncToken = [this](TObject*, const std::string&, const std::string&, const std::string&,
                              bool& Handled) { Handled = Record("OnSetSyncToken"); };
    t.OnGetSyncToken = [this](TObject*, const std::string&, const std::string&, std::string& Token,
                              bool& Handled) {
      Handled = Record("OnGetSyncToken");
      Token = "from-handler";
    };
  }

  // Items live in FItems, which owns them; the Referer is the path the target stores, and the
  // state is given in its enum form.
  TCalDavItem* Item(const std::string& Path, TWebdavItemState State = wdisNone) {
    TCalDavItem* item = FItems.Add();
    item->SetReferer(Path);
    item->SetStringData(kTargetVEvent);
    item->SetETag("\"e1\"");
    item->SetContentType(kTargetCalendarType);
    item->SetItemState(State);
    return item;
  }
  // Data set items give their state as text (INSERTED, UPDATED, DELETED or empty) and default to
  // the calendar content type.
  TWebDavDataSetItem* DataSetItem(const std::string& Path, const std::string& State = "",
                                  const std::string& ContentType = kTargetCalendarType) {
    TWebDavDataSetItem* item = FDataSetItems.Add();
    item->Referer = Path;
    item->Data = kTargetVEvent;
    item->ContentType = ContentType;
    item->ItemState = State;
    item->ComponentType = wdctCalDav;
    return item;
  }
  // Stored is called before anything has been stored, so it relies on GetCategory returning the
  // category for the fixed service and user in that case.
  TWdSyncItemCollection* Stored() {
    return FTarget->Categories()->GetCategory(kTargetService, kTargetUser)->Items();
  }
  // Lists the stored items as path=state in stored order, so one comparison covers paths, marks
  // and removals.
  std::vector<std::string> StoredStates() {
    std::vector<std::string> out;
    for (const TWDSyncItem* item : *Stored()) out.push_back(item->Path() + "=" + item->ItemState);
    return out;
  }

  std::unique_ptr<TWexWebDavStorage> FStorage = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTarget* FTarget = nullptr;
  // Neither collection has an owner, so both stay apart from the storage and hold only what the
  // tests put in them.
  TCalDavItemCollection FItems{nullptr, nullptr};
  TWebDavDataSetItemCollection FDataSetItems{nullptr};
  std::vector<std::string> Log;
  std::string Take;  // the handler that sets Handled
  // The answer the recording Exists handlers report.
  bool ExistsAnswer = false;
};

class StorageTargetTest : public ::testing::Test, protected TargetBench {};

// Every operation of a custom target that misses all handlers but its own: an event raised
// before the validation is seen, one raised after it is not.
TEST_F(StorageTargetTest, EventBeforeOrAfterValidationPerOperation) {
  // Under the custom kind each operation here fails validation because the other handlers are
  // gone, so whether its own event shows in Log tells whether that event is raised before or after
  // the validation.
  struct Case {
    const char* Name;
    const char* Event;
    bool EventFirst;
    std::function<void(TargetBench&)> Run;
  } const cases[] = {
      {"SetSyncToken", "OnSetSyncToken", true,
       [](TargetBench& f) {
         f.FTarget->SetSyncToken(kTargetService, kTargetUser, "t", wdctCalDav);
       }},
      {"GetSyncToken", "OnGetSyncToken", true,
       [](TargetBench& f) { f.FTarget->GetSyncToken(kTargetService, kTargetUser, wdctCalDav); }},
      {"QueryItems", "OnQueryItems", true,
       [](TargetBench& f) {
         f.FTarget->QueryItems(kTargetService, kTargetUser, &f.FItems, wdctCalDav);
       }},
      {"DataSetQueryItems", "OnDataSetQueryItems", true,
       [](TargetBench& f) {
         f.FTarget->QueryItems(kTargetService, kTargetUser, &f.FDataSetItems, wdctCalDav);
       }},
      {"ClearItems", "OnClear", true,
       [](TargetBench& f) { f.FTarget->ClearItems(kTargetService, kTargetUser); }},
      {"InsertItem", "OnInsert", false,
       [](TargetBench& f) {
         f.FTarget->InsertItem(kTargetService, kTargetUser, f.Item("/a.ics"));
       }},
      {"UpdateItem", "OnUpdate", false,
       [](TargetBench& f) {
         f.FTarget->UpdateItem(kTargetService, kTargetUser, f.Item("/a.ics"));
       }},
      {"DeleteItem", "OnDelete", false,
       [](TargetBench& f) {
         f.FTarget->DeleteItem(kTargetService, kTargetUser, f.Item("/a.ics"));
       }},
      {"Exists", "OnExists", false,
       [](TargetBench& f) { f.FTarget->Exists(kTargetService, kTargetUser, f.Item("/a.ics")); }},
      {"DataSetInsert", "OnDataSetInsert", false,
       [](TargetBench& f) {
         f.FTarget->InsertItem(kTargetService, kTargetUser, f.DataSetItem("/a.ics"));
       }},
      {"DataSetUpdate", "OnDataSetUpdate", false,
       [](TargetBench& f) {
         f.FTarget->UpdateItem(kTargetService, kTargetUser, f.DataSetItem("/a.ics"));
       }},
      {"DataSetDelete", "OnDataSetDelete", false,
       [](TargetBench& f) {
         f.FTarget->DeleteItem(kTargetService, kTargetUser, f.DataSetItem("/a.ics"));
       }},
      {"DataSetExists", "OnDataSetExists", false,
       [](TargetBench& f) {
         f.FTarget->Exists(kTargetService, kTargetUser, f.DataSetItem("/a.ics"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh bench per case means no state carries over; the handlers capture the bench's
    // address, which stays fixed on the heap.
    auto fixture = std::make_unique<TargetBench>();
    fixture->RecordEverything();
    TWebDavSyncStorageTarget& t = *fixture->FTarget;
    const std::string own = c.Event;
    // Keep only this operation's own handler.
    t.OnExists = own == "OnExists" ? t.OnExists : nullptr;
    t.OnDataSetExists = own == "OnDataSetExists" ? t.OnDataSetExists : nullptr;
    t.OnInsert = own == "OnInsert" ? t.OnInsert : nullptr;
    t.OnUpdate = own == "OnUpdate" ? t.OnUpdate : nullptr;
    t.OnDelete = own == "OnDelete" ? t.OnDelete : nullptr;
    t.OnDataSetInsert = own == "OnDataSetInsert" ? t.OnDataSetInsert : nullptr;
    t.OnDataSetUpdate = own == "OnDataSetUpdate" ? t.OnDataSetUpdate : nullptr;
    t.OnDataSetDelete = own == "OnDataSetDelete" ? t.OnDataSetDelete : nullptr;
    t.OnClear = own == "OnClear" ? t.OnClear : nullptr;
    t.OnQueryItems = own == "OnQueryItems" ? t.OnQueryItems : nullptr;
    t.OnDataSetQueryItems = own == "OnDataSetQueryItems" ? t.OnDataSetQueryItems : nullptr;
    t.OnSetSyncToken = own == "OnSetSyncToken" ? t.OnSetSyncToken : nullptr;
    t.OnGetSyncToken = own == "OnGetSyncToken" ? t.OnGetSyncToken : nullptr;
    t.StorageObject = wdssCustom;

    EXPECT_THROW(c.Run(*fixture), Exception);
    EXPECT_EQ(fixture->Log,
              c.EventFirst ? std::vector<std::string>{own} : std::vector<std::string>{});

    // A handler that takes an event-first operation over skips the validation.
    if (c.EventFirst) {
      fixture->Take = own;
      EXPECT_NO_THROW(c.Run(*fixture));
    }
    // The gate comes before both: a target not serving CalDAV sees nothing and raises nothing.
    fixture->Log.clear();
    t.SupportedComponents = TWDComponentTypes{wdctCardDav};
    if (own != "OnClear") {
      EXPECT_NO_THROW(c.Run(*fixture));
      EXPECT_TRUE(fixture->Log.empty());
    }
  }
}

// OnExists is claimed and answers true, so the update goes on to OnUpdate, which does not claim
// it. The validation that follows sees OnClear gone and raises with the message of the first
// missing handler.
TEST_F(StorageTargetTest, UpdateRunsExistsThenUpdateAndValidatesAgainAfterTheEvent) {
  RecordEverything();
  FTarget->StorageObject = wdssCustom;
  ExistsAnswer = true;
  Take = "OnExists";
  // The OnUpdate handler drops OnClear: the validation after the event notices.
  FTarget->OnUpdate = [this](TObject* Sender, const std::string&, const std::string&, TWebDavItem*,
                             bool&) {
    Log.push_back("OnUpdate");
    // Handlers receive the target itself as Sender.
    EXPECT_EQ(Sender, FTarget);
    FTarget->OnClear = nullptr;
  };
  try {
    FTarget->UpdateItem(kTargetService, kTargetUser, Item("/a.ics"));
    FAIL() << "no validation after OnUpdate";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "OnClear Event is not implemented for custom storage");
  }
  EXPECT_EQ(Log, (std::vector<std::string>{"OnExists", "OnUpdate"}));
}

// The handlers record but claim nothing, so the target's own work runs: an unknown path is
// inserted, and the second call finds it although its case differs, so the path match ignores
// case.
TEST_F(StorageTargetTest, UpdateOfAnUnknownPathBecomesAnInsert) {
  RecordEverything();
  FTarget->UpdateItem(kTargetService, kTargetUser, Item("/new.ics"));
  FTarget->UpdateItem(kTargetService, kTargetUser, Item("/NEW.ics"));  // now known
  EXPECT_EQ(Log, (std::vector<std::string>{"OnExists", "OnInsert", "OnExists", "OnUpdate"}));
  ASSERT_EQ(Stored()->Count(), 1);
  // The update stores the path in the case of the latest item.
  EXPECT_EQ(Stored()->Items(0)->Path(), "/NEW.ics");  // the update rewrote the path
  EXPECT_EQ(Stored()->Items(0)->ContentType, kTargetCalendarType);

  // A custom target without OnExists never finds anything: every update inserts.
  Log.clear();
  FTarget->StorageObject = wdssCustom;
  FTarget->OnExists = nullptr;
  FTarget->UpdateItem(kTargetService, kTargetUser, Item("/new.ics"));
  EXPECT_EQ(Log, std::vector<std::string>{"OnInsert"});
}

// A server state (done or updated in server) clears the stored mark and resets the item to none,
// while a client state keeps the stored UPDATED mark and the item's own state. The data is
// rewritten in every case.
TEST_F(StorageTargetTest, UpdateClearsTheStoredMarkOnlyForServerStates) {
  struct Case {
    const char* Name;
    TWebdavItemState State;
    const char* StoredAfter;
    TWebdavItemState StateAfter;
  } const cases[] = {
      {"DoneInServer", wdisDoneInServer, "", wdisNone},
      {"UpdatedInServer", wdisUpdatedInServer, "", wdisNone},
      {"UpdatedInClient", wdisUpdatedInClient, "UPDATED", wdisUpdatedInClient},
      {"InsertedInClient", wdisInsertedInClient, "UPDATED", wdisInsertedInClient},
      {"DeletedInClient", wdisDeletedInClient, "UPDATED", wdisDeletedInClient},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same stored item is reused, with its path and mark reset for each case.
    TWDSyncItem* stored = Stored()->GetItem("/a.ics");
    stored->SetPath("/a.ics");
    stored->ItemState = "UPDATED";
    TCalDavItem* item = Item("/a.ics", c.State);
    item->SetStringData("changed");
    FTarget->UpdateItem(kTargetService, kTargetUser, item);
    EXPECT_EQ(stored->ItemState, c.StoredAfter);
    EXPECT_EQ(stored->Data, "changed");
    EXPECT_EQ(item->ItemState(), c.StateAfter);
  }
}

// An item inserted while it holds a change still to be sent is stored with its mark (the
// clients store such changes again after clearing a folder); any other keeps the stored mark.
TEST_F(StorageTargetTest, InsertCarriesTheMarkOfAChangeToSend) {
  // The client states map to the marks UPDATED, INSERTED and DELETED, a deletion replacing an
  // earlier UPDATED mark; a server insert stores no mark of its own and keeps one already stored.
  struct Case {
    const char* Name;
    TWebdavItemState State;
    const char* StoredBefore;  // nullptr: no stored item yet
    const char* StoredAfter;
  } const cases[] = {
      {"UpdatedInClient", wdisUpdatedInClient, nullptr, "UPDATED"},
      {"InsertedInClient", wdisInsertedInClient, nullptr, "INSERTED"},
      {"DeletedInClient", wdisDeletedInClient, "UPDATED", "DELETED"},
      {"InsertedInServer", wdisInsertedInServer, nullptr, ""},
      {"InsertedInServer over a mark", wdisInsertedInServer, "UPDATED", "UPDATED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Stored()->Clear();
    if (c.StoredBefore) {
      TWDSyncItem* stored = Stored()->GetItem("/a.ics");
      stored->SetPath("/a.ics");
      stored->ItemState = c.StoredBefore;
    }
    // The count stays one even over a stored path, so inserting a known path replaces that item
    // rather than adding a second.
    FTarget->InsertItem(kTargetService, kTargetUser, Item("/a.ics", c.State));
    ASSERT_EQ(Stored()->Count(), 1);
    EXPECT_EQ(Stored()->Items(0)->ItemState, c.StoredAfter);
    EXPECT_EQ(Stored()->Items(0)->Data, kTargetVEvent);
  }
}

TEST_F(StorageTargetTest, DataSetChangesMarkTheStoredItems) {
  // A server item, deleted through the data set, is kept marked until it is posted.
  FTarget->InsertItem(kTargetService, kTargetUser, Item("/server.ics"));
  // The plain server item was stored with no mark. Deleting it through the data set under another
  // letter case still matches it, and the item stays in the store, marked DELETED.
  FTarget->DeleteItem(kTargetService, kTargetUser, DataSetItem("/SERVER.ics"));
  // A record inserted then deleted before any synchronisation just goes.
  FTarget->InsertItem(kTargetService, kTargetUser, DataSetItem("/local.ics", "INSERTED"));
  EXPECT_EQ(StoredStates(),
            (std::vector<std::string>{"/server.ics=DELETED", "/local.ics=INSERTED"}));
  // The INSERTED mark makes this deletion remove the stored item instead of marking it.
  FTarget->DeleteItem(kTargetService, kTargetUser, DataSetItem("/local.ics"));
  // Deleting a path never stored changes nothing.
  FTarget->DeleteItem(kTargetService, kTargetUser, DataSetItem("/unknown.ics"));
  EXPECT_EQ(StoredStates(), std::vector<std::string>{"/server.ics=DELETED"});

  TWebDavDataSetItemCollection records(nullptr);
  // A data set query leaves out the DELETED item, so the deleted record does not come back to the
  // data set.
  FTarget->QueryItems(kTargetService, kTargetUser, &records, wdctCalDav);
  EXPECT_EQ(records.Count(), 0);

  TCalDavItemCollection items(nullptr, nullptr);
  // A plain query returns the same item as a client deletion, with its data and ETag.
  FTarget->QueryItems(kTargetService, kTargetUser, &items, wdctCalDav);
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items(0)->Referer(), "/server.ics");
  EXPECT_EQ(items.Items(0)->ItemState(), wdisDeletedInClient);
  EXPECT_EQ(items.Items(0)->StringData(), kTargetVEvent);
  EXPECT_EQ(items.Items(0)->ETag(), "\"e1\"");
  // The content type comes back too, so that posting the change sends it.
  EXPECT_EQ(items.Items(0)->ContentType(), kTargetCalendarType);
}

// A data set update keeps an existing mark (INSERTED stays INSERTED while the data changes), marks
// an unmarked server item UPDATED, and inserts an unknown path with the record's own state.
TEST_F(StorageTargetTest, DataSetUpdateKeepsAStoredMark) {
  FTarget->InsertItem(kTargetService, kTargetUser, DataSetItem("/local.ics", "INSERTED"));
  FTarget->InsertItem(kTargetService, kTargetUser, Item("/server.ics"));
  TWebDavDataSetItem* local = DataSetItem("/local.ics", "UPDATED");
  local->Data = "edited";
  FTarget->UpdateItem(kTargetService, kTargetUser, local);
  FTarget->UpdateItem(kTargetService, kTargetUser, DataSetItem("/server.ics", "UPDATED"));
  FTarget->UpdateItem(kTargetService, kTargetUser, DataSetItem("/other.ics", "INSERTED"));
  EXPECT_EQ(StoredStates(), (std::vector<std::string>{"/local.ics=INSERTED", "/server.ics=UPDATED",
                                                      "/other.ics=INSERTED"}));
  EXPECT_EQ(Stored()->Items(0)->Data, "edited");
}

// The data set query for CalDAV returns only calendar content, dropping the vCard item, and hands
// back records without marks; the plain query does not filter by content type.
TEST_F(StorageTargetTest, QueriesSkipKnownPathsAndOtherContentTypes) {
  FTarget->InsertItem(kTargetService, kTargetUser, DataSetItem("/event.ics", "UPDATED"));
  FTarget->InsertItem(kTargetService, kTargetUser,
                      DataSetItem("/card.vcf", "", "text/vcard; charset=utf-8"));
  FTarget->InsertItem(kTargetService, kTargetUser, Item("/known.ics"));

  TWebDavDataSetItemCollection records(nullptr);
  FTarget->QueryItems(kTargetService, kTargetUser, &records, wdctCalDav);
  ASSERT_EQ(records.Count(), 2);
  EXPECT_EQ(records.Items(0)->Referer, "/event.ics");
  EXPECT_EQ(records.Items(0)->ComponentType, wdctCalDav);
  EXPECT_EQ(records.Items(0)->ItemState, "");  // the mark stays in the store
  EXPECT_EQ(records.Items(1)->Referer, "/known.ics");

  // Item() placed the known.ics item in FItems as well as in the store.
  ASSERT_EQ(FItems.Count(), 1);  // the item inserted above
  // Renaming it in another case checks that the query skips stored paths the collection already
  // holds, matching them without regard to case, and leaves the client copy's data alone.
  FItems.Items(0)->SetReferer("/KNOWN.ics");
  FItems.Items(0)->SetStringData("client copy");
  FTarget->QueryItems(kTargetService, kTargetUser, &FItems, wdctCalDav);
  ASSERT_EQ(FItems.Count(), 3);
  EXPECT_EQ(FItems.Items(0)->StringData(), "client copy");
  EXPECT_EQ(FItems.Items(1)->Referer(), "/event.ics");
  // A stored UPDATED mark comes back as the client-updated state.
  EXPECT_EQ(FItems.Items(1)->ItemState(), wdisUpdatedInClient);
  EXPECT_EQ(FItems.Items(2)->Referer(), "/card.vcf");
}

TEST_F(StorageTargetTest, TokensAndClearing) {
  // Reading the token of an unknown category returns empty text and creates the category.
  EXPECT_EQ(FTarget->GetSyncToken(kTargetService, kTargetUser, wdctCalDav), "");
  EXPECT_EQ(FTarget->Categories()->Count(), 1);  // a read adds the category
  // The username match ignores case, so the token set for ALICE is read back for alice.
  FTarget->SetSyncToken(kTargetService, "ALICE", "t1", wdctCalDav);
  EXPECT_EQ(FTarget->GetSyncToken(kTargetService, kTargetUser, wdctCalDav), "t1");
  // CardDAV is not served, so the gate returns empty text.
  EXPECT_EQ(FTarget->GetSyncToken(kTargetService, kTargetUser, wdctCardDav), "");

  FTarget->InsertItem(kTargetService, kTargetUser, Item("/a.ics"));
  // Clearing removes the items but keeps the category and its token.
  FTarget->ClearItems(kTargetService, kTargetUser);
  EXPECT_EQ(Stored()->Count(), 0);
  EXPECT_EQ(FTarget->GetSyncToken(kTargetService, kTargetUser, wdctCalDav), "t1");

  // A handler that answers the token: the store is neither read nor created.
  RecordEverything();
  Take = "OnGetSyncToken";
  // A claimed OnGetSyncToken answers for the target, so no category is created for the new
  // service.
  EXPECT_EQ(FTarget->GetSyncToken("CALDAV;/other/", kTargetUser, wdctCalDav), "from-handler");
  EXPECT_FALSE(FTarget->Categories()->Exists("CALDAV;/other/", kTargetUser));

  // ClearStorage drops every category, tokens included.
  FTarget->ClearStorage();
  EXPECT_EQ(FTarget->Categories()->Count(), 0);
}

TEST_F(StorageTargetTest, ATargetServingNothingOnlyClears) {
  FTarget->InsertItem(kTargetService, kTargetUser, Item("/a.ics"));
  // With no component served, every operation except ClearItems returns at the gate without
  // calling a handler, and Exists and GetSyncToken give false and empty text.
  FTarget->SupportedComponents = TWDComponentTypes{};
  RecordEverything();
  FTarget->InsertItem(kTargetService, kTargetUser, Item("/b.ics"));
  FTarget->SetSyncToken(kTargetService, kTargetUser, "t", wdctCalDav);
  EXPECT_FALSE(FTarget->Exists(kTargetService, kTargetUser, Item("/a.ics")));
  EXPECT_EQ(FTarget->GetSyncToken(kTargetService, kTargetUser, wdctCalDav), "");
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(Stored()->Count(), 1);
  // ClearItems takes no component type, so it raises OnClear and, because the handler does not
  // claim it, also empties the stored items.
  FTarget->ClearItems(kTargetService, kTargetUser);
  EXPECT_EQ(Log, std::vector<std::string>{"OnClear"});
  EXPECT_EQ(Stored()->Count(), 0);
}

TEST_F(StorageTargetTest, CustomKindChecksItsHandlersInOrder) {
  RecordEverything();
  FTarget->StorageObject = wdssCustom;
  // With all handlers set, the custom kind passes. Handlers are then dropped one by one and stay
  // dropped, so each message shows the check that comes first among those now failing: GetSync,
  // SetSync, Insert, Update, Delete, QueryItems, then Clear.
  EXPECT_TRUE(FTarget->ValidateStorage(true));
  struct Case {
    const char* Message;
    std::function<void(TWebDavSyncStorageTarget&)> Drop;
  } const cases[] = {
      // Dropped from the last check to the first: each row's message comes first.
      {"OnClear Event is not implemented for custom storage",
       [](TWebDavSyncStorageTarget& t) { t.OnClear = nullptr; }},
      {"OnQueryItems Event is not implemented for custom storage",
       [](TWebDavSyncStorageTarget& t) { t.OnQueryItems = nullptr; }},
      {"OnDelete Event is not implemented for custom storage",
       [](TWebDavSyncStorageTarget& t) { t.OnDelete = nullptr; }},
      {"OnUpdate Event is not implemented for custom storage",
       [](TWebDavSyncStorageTarget& t) { t.OnUpdate = nullptr; }},
      {"OnInsert Event is not implemented for custom storage",
       [](TWebDavSyncStorageTarget& t) { t.OnInsert = nullptr; }},
      {"OnSetSync Event is not implemented for custom storage",
       [](TWebDavSyncStorageTarget& t) { t.OnSetSyncToken = nullptr; }},
      {"OnGetSync Event is not implemented for custom storage",
       [](TWebDavSyncStorageTarget& t) { t.OnGetSyncToken = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    c.Drop(*FTarget);
    try {
      // With true a failing validation raises; with false the same validation returns false
      // instead.
      FTarget->ValidateStorage(true);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_FALSE(FTarget->ValidateStorage(false));
  }
}

// Only the exact upper-case words map to client states; another letter case, a trailing space and
// empty text all give none.
TEST_F(StorageTargetTest, ConvertStrToItemStateComparesExactly) {
  struct Case {
    const char* Text;
    TWebdavItemState State;
  } const cases[] = {
      {"UPDATED", wdisUpdatedInClient},
      {"INSERTED", wdisInsertedInClient},
      {"DELETED", wdisDeletedInClient},
      {"", wdisNone},
      {"deleted", wdisNone},
      {"UPDATED ", wdisNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TWebDavSyncStorageTarget::ConvertStrToItemState(c.Text), c.State);
  }
}

TEST_F(StorageTargetTest, OneDefaultPerStorage) {
  TWebDavSyncStorageTarget* second = FStorage->StorageTargets()->Add();
  TWebDavSyncStorageTarget* third = FStorage->StorageTargets()->Add();
  // Setting a target as default clears the flag on the previous default. Clearing a target that is
  // not the default changes nothing, and clearing the default leaves the storage with none.
  FTarget->SetIsDefault(true);
  second->SetIsDefault(true);
  EXPECT_FALSE(FTarget->IsDefault());
  EXPECT_TRUE(second->IsDefault());
  third->SetIsDefault(false);
  EXPECT_TRUE(second->IsDefault());
  second->SetIsDefault(false);
  EXPECT_FALSE(second->IsDefault());
}

}  // namespace
}  // namespace nephora::webdav
