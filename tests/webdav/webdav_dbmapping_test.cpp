// The database kind of a storage target over two in-memory client data sets: validation,
// the row operations, the category link of item rows, filters and the folder lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/objects/Exceptions.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetOwner_p.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"
#include "webdav_folder_owner.h"

namespace nephora::webdav {
namespace {

// Minimal calendar body written as item data; the tests compare the Data column and the queried
// StringData against this exact text.
const char* const kDbVEvent = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
// A second body that differs from the first, so the Data column shows whether an update replaced
// the inserted text.
const char* const kDbVEvent2 = "BEGIN:VCALENDAR\r\nSUMMARY:v2\r\nEND:VCALENDAR\r\n";
// Content type set on every test item and checked in the ContentType column; the CardDAV query
// test relies on calendar content not matching CardDAV.
const char* const kDbCalendarType = "text/calendar; charset=utf-8";

// A category table keyed by an integer ID (numbered on insert) or by its Service text, and
// an item table linked to it; a storage whose one target keeps its data there.
class DbTarget : public ::testing::Test {
 protected:
  // Each test starts with the integer-keyed layout; TextKeyWithAQuote calls Build(true) again to
  // switch to text keys.
  void SetUp() override { Build(false); }

  // Creates both client data sets and hooks them to the two data sources, then points every field
  // name of the target's category and item mappings at those columns; TextKey chooses the type of
  // the item table's Category column and an alias that joins it to Service instead of ID.
  void Build(bool TextKey) {
    Categories = MakeComponent<TClientDataSet>();
    Categories->FieldDefs()->Add("ID", ftInteger);
    Categories->FieldDefs()->Add("Service", ftWideString, 200);
    Categories->FieldDefs()->Add("Username", ftWideString, 100);
    Categories->FieldDefs()->Add("SyncToken", ftWideString, 100);
    Categories->FieldDefs()->Add("ListType", ftWideString, 20);
    Categories->FieldDefs()->Add("Data", ftWideMemo);
    Categories->CreateDataSet();
    // Numbering in OnNewRecord gives each new category row the next ID, starting at 1, so the
    // first category a test touches is 1 and the second is 2, as the expected row texts assume.
    Categories->OnNewRecord = [this](TDataSet* D) {
      D->FieldByName("ID")->SetAsInteger(++FNextId);
    };
    Items = MakeComponent<TClientDataSet>();
    // The column's type follows the category column it links to: text when it joins Service,
    // integer when it joins ID.
    Items->FieldDefs()->Add("Category", TextKey ? ftWideString : ftInteger, 200);
    Items->FieldDefs()->Add("Path", ftWideString, 200);
    Items->FieldDefs()->Add("Data", ftWideMemo);
    Items->FieldDefs()->Add("ContentType", ftWideString, 50);
    Items->FieldDefs()->Add("State", ftWideString, 10);
    Items->FieldDefs()->Add("ETag", ftWideString, 50);
    Items->FieldDefs()->Add("Created", ftDateTime);
    Items->FieldDefs()->Add("Modified", ftDateTime);
    Items->CreateDataSet();
    // The mappings reach the tables only through these two sources, so a rebuild just repoints
    // them at the new data sets.
    CategorySource->SetDataSet(Categories.get());
    ItemSource->SetDataSet(Items.get());

    // Selects the database kind of target, which makes the storage operations use the field
    // mappings set below.
    Target->StorageObject = wdssDB;
    TWebDavSynceCategoryFMapping& c = *Target->DBFieldMapping()->CategoryMapping();
    c.ListTypeField = "ListType";
    c.DataField = "Data";
    c.SyncTokenField = "SyncToken";
    c.UsernameField = "Username";
    c.ServiceField = "Service";
    c.SetDataSource(CategorySource.get());
    TWebDavSyncItemFMapping& i = *Target->DBFieldMapping()->ItemMapping();
    i.ItemStateField = "State";
    // The alias reads item column = category column, and spaces around the parts are accepted, as
    // the text-key form shows; ARowThatCannotBeWrittenIsCancelled shows that a form without "="
    // makes insertion fail.
    i.ForeignKeyFieldAlias = TextKey ? " Category = Service " : "Category=ID";
    i.ContentTypeField = "ContentType";
    i.PathField = "Path";
    i.DataField = "Data";
    i.ETagField = "ETag";
    i.CreationDateField = "Created";
    i.ModifiedDateField = "Modified";
    i.SetDataSource(ItemSource.get());
  }

  // Builds a CalDAV item with a fixed body, ETag, content type and dates so that each column can
  // be checked, and varies only the path and state; FItems owns the item.
  TCalDavItem* Item(const std::string& Path, TWebdavItemState State = wdisNone) {
    TCalDavItem* item = FItems.Add();
    item->SetReferer(Path);
    item->SetStringData(kDbVEvent);
    item->SetETag("\"e1\"");
    item->SetContentType(kDbCalendarType);
    item->SetCreationDate(45000.25);
    item->SetModifiedDate(45001.5);
    item->SetItemState(State);
    return item;
  }
  // A fresh data-set item carries the text state "INSERTED" and no ETag or dates; DataSetItemRows
  // uses that state to show that deleting such an item removes its row.
  TWebDavDataSetItem* DataSetItem(const std::string& Path, const std::string& Data = kDbVEvent) {
    TWebDavDataSetItem* item = FDataSetItems.Add();
    item->Referer = Path;
    item->Data = Data;
    item->ContentType = kDbCalendarType;
    item->ItemState = "INSERTED";
    item->ComponentType = wdctCalDav;
    return item;
  }

  // Every row of a table as "column=value" joined by "|", one text per row, unfiltered.
  static std::vector<std::string> Rows(TDataSet* D, const std::vector<std::string>& Columns) {
    // Saves the filter flag and restores it afterwards, so a test that checks Filtered() after
    // calling Rows sees the state the storage left.
    const bool filtered = D->Filtered();
    D->SetFiltered(false);
    std::vector<std::string> out;
    for (D->First(); !D->Eof(); D->Next()) {
      std::string row;
      for (const std::string& c : Columns)
        row += (row.empty() ? "" : "|") + D->FieldByName(c)->AsString();
      out.push_back(row);
    }
    D->SetFiltered(filtered);
    std::sort(out.begin(), out.end());  // Insert puts a row before the current one
    return out;
  }
  // The Category column shows the linked category key, and State shows the written state text,
  // which is empty for an item with nothing pending.
  std::vector<std::string> ItemRows() { return Rows(Items.get(), {"Category", "Path", "State"}); }
  std::vector<std::string> CategoryRows() {
    return Rows(Categories.get(), {"ID", "Service", "Username", "SyncToken"});
  }

  // Each test owns one storage with one target.
  std::unique_ptr<TWexWebDavStorage> Storage = MakeComponent<TWexWebDavStorage>();
  // Runs during member initialization after Storage, because members are initialized in
  // declaration order; the target belongs to the storage's target collection.
  TWebDavSyncStorageTarget* Target = [this] {
    TWebDavSyncStorageTarget* t = Storage->StorageTargets()->Add();
    // All three kinds are enabled so the folder-list test can query CalDAV, CardDAV and WebDAV
    // accounts from the same target.
    t->SupportedComponents = TWDComponentTypes{wdctWebDav, wdctCalDav, wdctCardDav};
    return t;
  }();
  std::unique_ptr<TClientDataSet> Categories;
  std::unique_ptr<TClientDataSet> Items;
  std::unique_ptr<TDataSource> CategorySource = MakeComponent<TDataSource>();
  std::unique_ptr<TDataSource> ItemSource = MakeComponent<TDataSource>();
  // These collections own the items made by Item and DataSetItem and live for the whole test, so
  // the pointers handed to the storage stay valid.
  TCalDavItemCollection FItems{nullptr, nullptr};
  TWebDavDataSetItemCollection FDataSetItems{nullptr};
  // The last ID handed out by OnNewRecord; Build does not reset it.
  int FNextId = 0;
};

// Service keys of two categories; CategoryRows shows that they are stored unchanged in the Service
// column.
const char* const kCal = "CALDAV;/cal/";
const char* const kOther = "CALDAV;/other/";

TEST_F(DbTarget, ValidationMessagesInOrder) {
  TWebDavSynceCategoryFMapping& c = *Target->DBFieldMapping()->CategoryMapping();
  TWebDavSyncItemFMapping& i = *Target->DBFieldMapping()->ItemMapping();
  auto noSet = MakeComponent<TDataSource>();
  // Each case pairs the expected message with a change that breaks one check, listed in the order
  // ValidateStorage checks them.
  struct Case {
    const char* message;
    std::function<void()> breakIt;
  } const cases[] = {
      {"DataSource is not Implemented for SyncItemMapping", [&] { i.SetDataSource(nullptr); }},
      {"DataSource is not Implemented for CategoryMapping", [&] { c.SetDataSource(nullptr); }},
      {"DataSet is not Implemented for SyncItemMapping", [&] { i.SetDataSource(noSet.get()); }},
      {"DataSet is not Implemented for CategoryMapping", [&] { c.SetDataSource(noSet.get()); }},
      {"Usernamefield is not defined for CategoryMapping", [&] { c.UsernameField.clear(); }},
      {"Servicefield is not defined for CategoryMapping", [&] { c.ServiceField.clear(); }},
      {"SyncTokenField is not defined for CategoryMapping", [&] { c.SyncTokenField.clear(); }},
      {"ListTypeField is not defined for CategoryMapping", [&] { c.ListTypeField.clear(); }},
      {"DataField is not defined for CategoryMapping", [&] { c.DataField.clear(); }},
      {"PathField is not defined for SyncItemMapping", [&] { i.PathField.clear(); }},
      {"ContentTypeField is not defined for SyncItemMapping", [&] { i.ContentTypeField.clear(); }},
      {"DataField is not defined for SyncItemMapping", [&] { i.DataField.clear(); }},
      {"ItemState is not defined for SyncItemMapping", [&] { i.ItemStateField.clear(); }},
  };
  // Break every check from the last to the first: each time the first broken one is raised,
  // and every check still runs without RaiseError.
  EXPECT_TRUE(Target->ValidateStorage(true));
  // Walking backwards, the cases before k are still intact, so the message raised is case k's.
  // With k=12 only ItemStateField is cleared and its message comes; at k=11 the item DataField is
  // cleared too, and its message wins because it is checked first.
  for (int k = std::size(cases) - 1; k >= 0; --k) {
    SCOPED_TRACE(cases[k].message);
    cases[k].breakIt();
    try {
      Target->ValidateStorage(true);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), cases[k].message);
    }
    // With RaiseError false, the same failure comes back as false instead of an exception.
    EXPECT_FALSE(Target->ValidateStorage(false));
  }
  // Operations validate first: nothing is touched.
  EXPECT_THROW(Storage->GetSyncToken(kCal, "alice", wdctCalDav), Exception);
  EXPECT_TRUE(CategoryRows().empty());
}

// The path check still fails, yet the closed table is opened and the filter removed, so both steps
// run before the field checks.
TEST_F(DbTarget, ValidationOpensAndUnfiltersBothTables) {
  Categories->Close();
  // A filter that hides rows; validation has to clear both the filter text and the Filtered flag.
  Items->SetFilter("Path = 'x'");
  Items->SetFiltered(true);
  Target->DBFieldMapping()->ItemMapping()->PathField.clear();
  EXPECT_FALSE(Target->ValidateStorage(false));
  EXPECT_TRUE(Categories->Active());
  EXPECT_FALSE(Items->Filtered());
  EXPECT_EQ(Items->Filter(), "");
}

TEST_F(DbTarget, TokensAndCategoryRows) {
  // The first look-up inserts the row and answers empty text.
  EXPECT_EQ(Storage->GetSyncToken(kCal, "alice", wdctCalDav), "");
  EXPECT_EQ(CategoryRows(), std::vector<std::string>{"1|CALDAV;/cal/|alice|"});
  // Setting the token updates the row found by service and user instead of adding a second row.
  Storage->SetSyncToken(kCal, "alice", "tok-1", wdctCalDav);
  EXPECT_EQ(Storage->GetSyncToken(kCal, "alice", wdctCalDav), "tok-1");
  // Exact case: another letter case is another row.
  Storage->SetSyncToken(kCal, "Alice", "tok-2", wdctCalDav);
  // An empty token is written back as empty text into row 1, which keeps its ID.
  Storage->SetSyncToken(kCal, "alice", "", wdctCalDav);
  EXPECT_EQ(CategoryRows(),
            (std::vector<std::string>{"1|CALDAV;/cal/|alice|", "2|CALDAV;/cal/|Alice|tok-2"}));
}

TEST_F(DbTarget, WebDavItemRows) {
  // wdisInsertedInServer is written with an empty state, while wdisUpdatedInClient is written as
  // "UPDATED".
  Storage->InsertItem(kCal, "alice", Item("/cal/a.ics", wdisInsertedInServer));
  Storage->InsertItem(kCal, "alice", Item("/cal/b.ics", wdisUpdatedInClient));
  // A change still to be sent is written with its mark.
  EXPECT_EQ(ItemRows(), (std::vector<std::string>{"1|/cal/a.ics|", "1|/cal/b.ics|UPDATED"}));
  // Both rows carry the same fixed values from Item, so whichever row First lands on serves for
  // these checks.
  Items->First();
  EXPECT_EQ(Items->FieldByName("Data")->AsString(), kDbVEvent);
  EXPECT_EQ(Items->FieldByName("ETag")->AsString(), "\"e1\"");
  EXPECT_EQ(Items->FieldByName("ContentType")->AsString(), kDbCalendarType);
  // The dates are stored as the raw date-time numbers from Item and come back exactly.
  EXPECT_EQ(Items->FieldByName("Created")->AsDateTime(), 45000.25);
  EXPECT_EQ(Items->FieldByName("Modified")->AsDateTime(), 45001.5);

  // A server change empties the state column and ends in wdisNone; a client change keeps it.
  ASSERT_TRUE(Items->Locate("Path", {"/cal/b.ics"}));
  Items->Edit();
  Items->FieldByName("State")->SetAsString("UPDATED");
  Items->Post();
  // A server-side completion clears the State column of a.ics, and the item itself ends in
  // wdisNone.
  TCalDavItem* done = Item("/cal/a.ics", wdisDoneInServer);
  Storage->UpdateItem(kCal, "alice", done);
  EXPECT_EQ(done->ItemState(), wdisNone);
  // A client change keeps its mark both on the item and in the State column, and replaces the Data
  // text.
  TCalDavItem* changed = Item("/cal/b.ics", wdisUpdatedInClient);
  changed->SetStringData("changed");
  Storage->UpdateItem(kCal, "alice", changed);
  EXPECT_EQ(changed->ItemState(), wdisUpdatedInClient);
  EXPECT_EQ(ItemRows(), (std::vector<std::string>{"1|/cal/a.ics|", "1|/cal/b.ics|UPDATED"}));
  // Reaches the same target by index 0; the lookup matches the category and the exact path.
  EXPECT_TRUE(Storage->StorageTargets()->Items(0)->Exists(kCal, "alice", Item("/cal/b.ics")));
  EXPECT_FALSE(Target->Exists(kCal, "alice", Item("/cal/B.ics")));  // exact path

  // A missing row is inserted by UpdateItem; DeleteItem removes the row.
  Storage->UpdateItem(kCal, "alice", Item("/cal/c.ics", wdisInsertedInServer));
  Storage->DeleteItem(kCal, "alice", Item("/cal/a.ics"));
  EXPECT_EQ(ItemRows(), (std::vector<std::string>{"1|/cal/b.ics|UPDATED", "1|/cal/c.ics|"}));

  // The query returns the category's rows, dates and states included.
  TCalDavItemCollection found(nullptr, nullptr);
  Storage->QueryItems(kCal, "alice", &found, wdctCalDav);
  ASSERT_EQ(found.Count(), 2);
  TWebDavItem* b = found.Items(found.FindIndexByReferer("/cal/b.ics"));
  // The Data column holds the text from the last UpdateItem, not the inserted body.
  EXPECT_EQ(b->StringData(), "changed");
  // The stored "UPDATED" text is read back as wdisUpdatedInClient.
  EXPECT_EQ(b->ItemState(), wdisUpdatedInClient);
  EXPECT_EQ(b->ModifiedDate(), 45001.5);
  EXPECT_EQ(b->ContentType(), kDbCalendarType);
  // With ApplyFilterForQueryItems on by default, the query filters the item table and leaves it
  // unfiltered afterwards.
  EXPECT_FALSE(Items->Filtered());
}

TEST_F(DbTarget, DataSetItemRows) {
  Storage->InsertItem(kCal, "alice", DataSetItem("/cal/new.ics"));
  Storage->DeleteItem(kCal, "alice", DataSetItem("/cal/new.ics"));
  EXPECT_TRUE(ItemRows().empty());  // never on the server: the row goes

  // server.ics comes from a CalDAV item with no pending state, so its row's state is empty until
  // the data-set update below marks it "UPDATED"; local.ics keeps "INSERTED" through its update.
  Storage->InsertItem(kCal, "alice", Item("/cal/server.ics"));
  Storage->InsertItem(kCal, "alice", DataSetItem("/cal/local.ics"));
  Storage->UpdateItem(kCal, "alice", DataSetItem("/cal/server.ics", kDbVEvent2));
  Storage->UpdateItem(kCal, "alice", DataSetItem("/cal/local.ics", kDbVEvent2));
  EXPECT_EQ(ItemRows(),
            (std::vector<std::string>{"1|/cal/local.ics|INSERTED", "1|/cal/server.ics|UPDATED"}));
  // Deleting a row that exists on the server marks it "DELETED" instead of removing it; in the
  // sorted rows server.ics is at index 1.
  Storage->DeleteItem(kCal, "alice", DataSetItem("/cal/server.ics"));
  EXPECT_EQ(ItemRows()[1], "1|/cal/server.ics|DELETED");

  // The data-set query leaves the deleted row out; the WebDAV query returns it.
  TWebDavDataSetItemCollection shown(nullptr);
  Storage->QueryItems(kCal, "alice", &shown, wdctCalDav);
  ASSERT_EQ(shown.Count(), 1);
  EXPECT_EQ(shown.Items(0)->Referer, "/cal/local.ics");
  EXPECT_EQ(shown.Items(0)->Data, kDbVEvent2);
  EXPECT_EQ(shown.Items(0)->ItemState, "INSERTED");
  TWebDavDataSetItemCollection cards(nullptr);
  Storage->QueryItems(kCal, "alice", &cards, wdctCardDav);
  EXPECT_EQ(cards.Count(), 0);  // calendar content does not suit CardDAV
  TCalDavItemCollection sent(nullptr, nullptr);
  // The WebDAV query also returns rows marked deleted, reading "DELETED" back as
  // wdisDeletedInClient.
  Storage->QueryItems(kCal, "alice", &sent, wdctCalDav);
  ASSERT_EQ(sent.Count(), 2);
  EXPECT_EQ(sent.Items(sent.FindIndexByReferer("/cal/server.ics"))->ItemState(),
            wdisDeletedInClient);
}

// The two categories get IDs 1 and 2, and every item operation matches on both the category key
// and the path, so equal paths do not collide.
TEST_F(DbTarget, CategoriesSharingAPathKeepTheirOwnRows) {
  Storage->InsertItem(kCal, "alice", Item("/shared.ics"));
  Storage->InsertItem(kOther, "bob", Item("/shared.ics"));
  TCalDavItem* update = Item("/shared.ics");
  // The changed ETag shows afterwards that the update reached bob's row only.
  update->SetETag("\"bob-2\"");
  Storage->UpdateItem(kOther, "bob", update);
  EXPECT_TRUE(Target->Exists(kOther, "bob", Item("/shared.ics")));
  // The category lookup includes the username, so the same service key with another user finds no
  // row.
  EXPECT_FALSE(Target->Exists(kCal, "carol", Item("/shared.ics")));
  Storage->DeleteItem(kCal, "alice", Item("/shared.ics"));
  // Alice's row (category 1) is gone, and bob's (category 2) stays with the updated ETag.
  EXPECT_EQ(ItemRows(), std::vector<std::string>{"2|/shared.ics|"});
  Items->First();
  EXPECT_EQ(Items->FieldByName("ETag")->AsString(), "\"bob-2\"");
}

TEST_F(DbTarget, ClearItemsRemovesOnlyTheCategoryRows) {
  // Runs with the query filter on and then off; ClearItems must remove the same rows either way.
  for (bool filter : {true, false}) {
    SCOPED_TRACE(filter);
    Target->DBFieldMapping()->ItemMapping()->ApplyFilterForQueryItems = filter;
    Storage->InsertItem(kCal, "alice", Item("/cal/a.ics"));
    Storage->InsertItem(kCal, "alice", Item("/cal/b.ics"));
    Storage->InsertItem(kOther, "alice", Item("/other/c.ics"));
    Storage->ClearItems(kCal, "alice");
    // kOther's category got ID 2, so "2|" marks its surviving row.
    EXPECT_EQ(ItemRows(), std::vector<std::string>{"2|/other/c.ics|"});
    EXPECT_EQ(CategoryRows().size(), 2u);  // the category rows stay
    // Empties the item table so the second round starts clean; the category rows are found again,
    // keeping IDs 1 and 2.
    Storage->ClearItems(kOther, "alice");
  }
}

// Without the filter, QueryItems returns every item row whatever its category, here the rows of
// both categories.
TEST_F(DbTarget, QueryWithoutTheFilterWalksTheWholeTable) {
  Storage->InsertItem(kCal, "alice", Item("/cal/a.ics"));
  Storage->InsertItem(kOther, "alice", Item("/other/c.ics"));
  Target->DBFieldMapping()->ItemMapping()->ApplyFilterForQueryItems = false;
  TCalDavItemCollection found(nullptr, nullptr);
  Storage->QueryItems(kCal, "alice", &found, wdctCalDav);
  EXPECT_EQ(found.Count(), 2);
}

TEST_F(DbTarget, TextKeyWithAQuote) {
  // Rebuilds with a text Category column joined to Service; new data sets replace the ones from
  // SetUp.
  Build(true);
  // The apostrophe in the key checks that filtering and clearing by a text key still select
  // exactly its rows.
  const std::string quoted = "CALDAV;/cal/o'brien/";
  Storage->InsertItem(quoted, "alice", Item("/a.ics"));
  Storage->InsertItem(kCal, "alice", Item("/b.ics"));
  // The row carries the bare key value.
  EXPECT_EQ(ItemRows(), (std::vector<std::string>{quoted + "|/a.ics|", "CALDAV;/cal/|/b.ics|"}));
  TCalDavItemCollection found(nullptr, nullptr);
  Storage->QueryItems(quoted, "alice", &found, wdctCalDav);
  ASSERT_EQ(found.Count(), 1);
  EXPECT_EQ(found.Items(0)->Referer(), "/a.ics");
  Storage->ClearItems(quoted, "alice");
  EXPECT_EQ(ItemRows(), std::vector<std::string>{"CALDAV;/cal/|/b.ics|"});
}

TEST_F(DbTarget, ARowThatCannotBeWrittenIsCancelled) {
  // Writing to a missing column throws; the insert is cancelled, so the table is back in browse
  // state with no half-made row.
  Target->DBFieldMapping()->ItemMapping()->ETagField = "NoSuchColumn";
  EXPECT_THROW(Storage->InsertItem(kCal, "alice", Item("/cal/a.ics")), Exception);
  EXPECT_EQ(Items->State(), dsBrowse);
  EXPECT_TRUE(ItemRows().empty());
  Target->DBFieldMapping()->ItemMapping()->ETagField = "";
  Target->DBFieldMapping()->ItemMapping()->ForeignKeyFieldAlias = "Category";  // one-sided
  // The alias without "=" fails in the same way and also leaves no row behind.
  EXPECT_THROW(Storage->InsertItem(kCal, "alice", Item("/cal/a.ics")), Exception);
  EXPECT_EQ(Items->State(), dsBrowse);
  EXPECT_TRUE(ItemRows().empty());
}

TEST_F(DbTarget, FolderListsPerComponentType) {
  const std::string list =
      "<caldavfolders><displaytext>Alice</displaytext><folder><displaytext>Work</displaytext>"
      "<href>/cal/work/</href><contenttype>CALDAV</contenttype></folder></caldavfolders>";
  struct Row {
    const char* service;
    const char* listType;
    std::string data;
  } const rows[] = {{"CALDAV;/p/alice/", "CALDAVFOLDERS", list},
                    {"CALDAV;/p/empty/", "CALDAVFOLDERS", ""},
                    {"CARDDAV;/p/alice/", "CARDDAVFOLDERS", list},
                    {"DAV;/files/", "WEBDAVFOLDERS", list}};
  // Validation opens and unfilters the category table before rows are appended by hand.
  Target->ValidateStorage(true);
  for (const Row& r : rows) {
    // Appended rows get their IDs from OnNewRecord, just like rows the storage inserts.
    Categories->Append();
    Categories->FieldByName("Service")->SetAsString(r.service);
    Categories->FieldByName("Username")->SetAsString("alice");
    Categories->FieldByName("ListType")->SetAsString(r.listType);
    Categories->FieldByName("Data")->SetAsString(r.data);
    Categories->Post();
  }
  struct Case {
    TWDComponentType kind;
    const char* service;
  } const cases[] = {{wdctCalDav, "CALDAV;/p/alice/"},
                     {wdctCardDav, "CARDDAV;/p/alice/"},
                     {wdctWebDav, "DAV;/files/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    FolderListOwner owner;
    owner.Component = c.kind;
    // The owner's Component tells QueryUsersAndFolder which kind to list, and the "stale" entry
    // shows that the collection is emptied before it is filled.
    TWebDavDataSetUserCollection accounts(&owner);
    accounts.Add()->Service = "stale";
    Target->QueryUsersAndFolder(&accounts);
    ASSERT_EQ(accounts.Count(), 1);
    EXPECT_EQ(accounts.Items(0)->Service, c.service);
    EXPECT_EQ(accounts.Items(0)->Username, "alice");
    EXPECT_TRUE(Categories->Filtered());  // left on until the next validation
    Target->ValidateStorage(true);
    EXPECT_FALSE(Categories->Filtered());
  }
}

TEST_F(DbTarget, SavedFolderListGoesToTheAccountRow) {
  // The fake service replays a scripted CalDAV exchange on the routed host and port, so Open runs
  // without a real server.
  test::FakeService fake{test::CalDavPreset::Options()};
  fake.Route("dav.fake.test", 8443);
  fake.Play(test::CalDavPreset::Script("standard"));
  auto dav = MakeComponent<TWexCalDav>();
  dav->SetUsername("alice");
  dav->SetPassword("s3cret-pw");
  dav->SetUrl("https://dav.fake.test:8443/dav/");
  dav->Open();
  ASSERT_TRUE(dav->Active());
  // The saved row's Service is "CALDAV;" plus the connection's principal path, and its Data is the
  // text CalDavFolderList builds from the same connection.
  Storage->SaveCalDav(dav.get());
  Categories->First();
  EXPECT_EQ(Categories->FieldByName("Service")->AsString(), "CALDAV;" + dav->PrincipalPath());
  EXPECT_EQ(Categories->FieldByName("ListType")->AsString(), "CALDAVFOLDERS");
  EXPECT_EQ(Categories->FieldByName("Data")->AsString(),
            TWebDavSyncStorageTarget::CalDavFolderList(dav.get()));
  Storage->ClearStorage();  // nothing for the database kind
  EXPECT_EQ(CategoryRows().size(), 1u);
}

// Checks that a mapping's data source becomes null when the source is freed, and that Assign
// copies both the field names and the source.
TEST(DbMapping, DataSourceClearedWhenFreedAndAssignCopies) {
  auto storage = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTarget* target = storage->StorageTargets()->Add();
  TWebDavSyncItemFMapping* items = target->DBFieldMapping()->ItemMapping();
  EXPECT_EQ(items->Target(), target);
  EXPECT_TRUE(items->ApplyFilterForQueryItems);
  auto source = MakeComponent<TDataSource>();
  items->SetDataSource(source.get());
  target->DBFieldMapping()->CategoryMapping()->SetDataSource(source.get());
  items->PathField = "Path";

  // A mapping that belongs to no target; it is still cleared when the source is freed.
  TWebDavStorageDBFieldMapping copy;
  copy.Assign(target->DBFieldMapping());
  EXPECT_EQ(copy.ItemMapping()->PathField, "Path");
  EXPECT_EQ(copy.ItemMapping()->GetDataSource(), source.get());

  // Freeing the source clears it in every mapping that referred to it, the category mapping and
  // the copy included.
  source.reset();
  EXPECT_EQ(items->GetDataSource(), nullptr);
  EXPECT_EQ(target->DBFieldMapping()->CategoryMapping()->GetDataSource(), nullptr);
  EXPECT_EQ(copy.ItemMapping()->GetDataSource(), nullptr);
}

}  // namespace
}  // namespace nephora::webdav
