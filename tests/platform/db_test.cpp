/*
 * Tests for TDataSet and TClientDataSet: their error messages, cursor movement, editing states,
 * old values, event order, and a randomized run checked against a plain list of rows with a filter
 * and bookmarks. FiveRecords builds the usual starting table. RecordNames reads the whole table
 * back in order. ExpectError runs one call and compares the EDatabaseError text. Most tests are
 * tables of cases under SCOPED_TRACE, and each case starts from a new data set. The exception is
 * the fixture test, where one data set is shared by all cases and is reset between them.
 */
#include "platform/data/DB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/data/DBClient.h"

namespace nephora {
namespace {

// Fixture with a data set that has a 20-wide string Name and an unsized string Value. SetUp does
// not open it, so each test decides when it becomes active.
class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDataSet = MakeComponent<TDataSet>();
    FDataSet->FieldDefs()->Add("Name", ftString, 20);
    FDataSet->FieldDefs()->Add("Value", ftString);
  }
  std::unique_ptr<TDataSet> FDataSet;
};

// A data set of five records named "r1".."r5", open on the first.
std::unique_ptr<TClientDataSet> FiveRecords() {
  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("Name", ftWideString, 20);
  ds->FieldDefs()->Add("N", ftInteger);
  ds->CreateDataSet();
  for (int i = 1; i <= 5; ++i) {
    ds->Append();
    ds->FieldByName("Name")->SetAsString("r" + std::to_string(i));
    ds->FieldByName("N")->SetAsInteger(i);
    ds->Post();
  }
  ds->First();
  return ds;
}

// Reads Name from the first record to Eof, then returns to the record that was current on entry.
// This lets a caller check the cursor position before or after the call.
std::vector<std::string> RecordNames(TDataSet& ds) {
  std::vector<std::string> names;
  const TBookmark here = ds.GetBookmark();
  ds.First();
  while (!ds.Eof()) {
    names.push_back(ds.FieldByName("Name")->AsString());
    ds.Next();
  }
  // The check is needed because GotoBookmark throws EDatabaseError for a bookmark that is no
  // longer valid, as the random test shows. One example is a bookmark taken on a data set that is
  // now empty.
  if (ds.BookmarkValid(here)) ds.GotoBookmark(here);
  return names;
}

// Only EDatabaseError is caught, so any other exception escapes and fails the test. A call that
// returns normally records a failure but does not stop the caller's loop.
void ExpectError(void (*call)(TDataSet&), TDataSet& ds, const std::string& message) {
  try {
    call(ds);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST_F(DataSetTest, ErrorsOfClosedDataSetsMissingFieldsAndBrowseMode) {
  struct Case {
    const char* name;
    bool open;
    void (*call)(TDataSet&);
    const char* message;
  } const cases[] = {
      {"edit while closed", false, [](TDataSet& d) { d.Edit(); },
       "Cannot perform this operation on a closed dataset"},
      {"post while closed", false, [](TDataSet& d) { d.Post(); },
       "Cannot perform this operation on a closed dataset"},
      {"move while closed", false, [](TDataSet& d) { d.Next(); },
       "Cannot perform this operation on a closed dataset"},
      {"field of a closed data set", false, [](TDataSet& d) { d.FieldByName("Name"); },
       "Field 'Name' not found"},
      {"missing field", true, [](TDataSet& d) { d.FieldByName("REFRESH_TOKEN"); },
       "Field 'REFRESH_TOKEN' not found"},
      {"post while browsing", true, [](TDataSet& d) { d.Post(); },
       "Dataset not in edit or insert mode"},
      {"set while browsing", true, [](TDataSet& d) { d.FieldByName("Name")->SetAsString("x"); },
       "Dataset not in edit or insert mode"},
      {"delete on an empty data set", true, [](TDataSet& d) { d.Delete(); },
       "Cannot perform this operation on an empty dataset"},
      {"locate with fewer values than fields", true,
       [](TDataSet& d) { d.Locate("Name;Value", {"a"}); },
       "Locate needs one key value for each key field"},
      {"read-only data set", true,
       [](TDataSet& d) {
         // ReadOnly is set inside the call, after the loop has opened the data set, so the error
         // comes from Append and not from opening.
         d.ReadOnly = true;
         d.Append();
       },
       "Cannot modify a read-only dataset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case leaves ReadOnly set on the shared fixture, so it is cleared before each case.
    // SetActive then opens or closes the data set as the case needs.
    FDataSet->ReadOnly = false;
    FDataSet->SetActive(c.open);
    ExpectError(c.call, *FDataSet, c.message);
  }
}

// Until SetName is called, error messages carry no prefix. Afterwards each one starts with "Items:
// ".
TEST(DataSet, ErrorsNameTheDataSetAndGuardFieldsAndTables) {
  auto ds = MakeComponent<TClientDataSet>();
  ExpectError([](TDataSet& d) { d.Open(); }, *ds, "Missing data provider or data packet");
  ExpectError([](TDataSet& d) { static_cast<TClientDataSet&>(d).CreateDataSet(); }, *ds,
              "No fields defined. Cannot create dataset");
  // The fourth argument makes Key a field that Post refuses to leave empty, as shown by the "must
  // have a value" error below.
  ds->FieldDefs()->Add("Key", ftString, 10, true);
  ds->FieldDefs()->Add("Fixed", ftString);
  // The faReadonly attribute on the definition makes SetAsString on Fixed throw, even in insert
  // mode.
  ds->FieldDefs()->Items(1)->Attributes.Include(faReadonly);
  ds->SetName("Items");
  ds->CreateDataSet();
  ExpectError([](TDataSet& d) { static_cast<TClientDataSet&>(d).CreateDataSet(); }, *ds,
              "Items: Cannot perform this operation on an open dataset");
  ExpectError([](TDataSet& d) { d.FieldByName("Nope"); }, *ds, "Items: Field 'Nope' not found");
  ds->Append();
  ExpectError([](TDataSet& d) { d.FieldByName("Fixed")->SetAsString("x"); }, *ds,
              "Items: Field 'Fixed' cannot be modified");
  ExpectError([](TDataSet& d) { d.Post(); }, *ds, "Items: Field 'Key' must have a value");
  // A refused Post leaves the record in dsInsert, so it can be completed and posted again.
  EXPECT_EQ(ds->State(), dsInsert);
  ds->FieldByName("Key")->SetAsString("k");
  ds->Post();
  EXPECT_EQ(ds->RecordCount(), 1);
}

TEST_F(DataSetTest, EditPostCancelAndTheCursor) {
  FDataSet->Open();
  EXPECT_TRUE(FDataSet->Active());
  EXPECT_TRUE(FDataSet->Eof());
  // FindField matches names without regard to letter case. It returns nullptr for an unknown name
  // where FieldByName throws.
  EXPECT_EQ(FDataSet->FindField("name"), FDataSet->Fields()->Fields(0));
  EXPECT_EQ(FDataSet->FindField("nope"), nullptr);

  // With no records, Edit moves to dsInsert and starts a new record instead of failing.
  FDataSet->Edit();  // nothing to edit: a new record
  EXPECT_EQ(FDataSet->State(), dsInsert);
  FDataSet->FieldByName("Name")->SetAsString("a long name that is longer than twenty");
  FDataSet->Post();
  FDataSet->Append();
  FDataSet->FieldByName("Name")->SetAsString("second");
  FDataSet->FieldByName("Value")->SetAsString("2");
  FDataSet->Post();
  EXPECT_EQ(FDataSet->RecordCount(), 2);
  // After posting an appended record, the cursor stays on it, which is record 2 of 2.
  EXPECT_EQ(FDataSet->RecNo(), 2);

  FDataSet->First();
  TField* name = FDataSet->FieldByName("NAME");
  // Longer than the field's size, and kept whole.
  EXPECT_EQ(name->AsString(), "a long name that is longer than twenty");
  // A field that was never set stays null and does not read back as an empty value.
  EXPECT_TRUE(FDataSet->FieldByName("Value")->IsNull());
  FDataSet->Edit();
  name->SetAsString("changed");
  // Cancel throws away the pending change, so the stored long name reads back.
  FDataSet->Cancel();
  EXPECT_EQ(name->AsString(), "a long name that is longer than twenty");
  FDataSet->Edit();
  name->SetAsString("changed");
  FDataSet->Next();  // a move posts the pending change
  EXPECT_EQ(name->AsString(), "second");
  FDataSet->Next();
  EXPECT_TRUE(FDataSet->Eof());

  FDataSet->Close();
  // Closing removes the fields themselves, not only the data. Opening again rebuilds them from the
  // field definitions.
  EXPECT_EQ(FDataSet->Fields()->Count(), 0);
  FDataSet->Open();  // the records stay
  EXPECT_EQ(FDataSet->RecordCount(), 2);
  EXPECT_EQ(FDataSet->FieldByName("Name")->AsString(), "changed");
}

// OldValue is the record as stored while it is edited (also across a refused post), null in
// a new record, and the value itself otherwise.
TEST(DataSet, OldValueIsTheStoredRecordWhileEditing) {
  const std::unique_ptr<TClientDataSet> ds = FiveRecords();
  TField* name = ds->FieldByName("Name");
  TField* n = ds->FieldByName("N");
  EXPECT_EQ(name->OldValue(), TFieldValue("r1"));  // browsing: the value
  ds->Edit();
  name->SetAsString("changed");
  n->Clear();
  EXPECT_EQ(name->OldValue(), TFieldValue("r1"));
  EXPECT_EQ(n->OldValue(), TFieldValue(1));
  EXPECT_EQ(name->Value(), TFieldValue("changed"));
  // A BeforePost handler that throws makes Post throw. The edits stay pending, and OldValue still
  // shows the stored "r1".
  ds->BeforePost = [](TDataSet*) { throw EDatabaseError("refused"); };
  EXPECT_THROW(ds->Post(), EDatabaseError);
  EXPECT_EQ(name->OldValue(), TFieldValue("r1"));
  ds->BeforePost = nullptr;
  ds->Post();
  // Once posted, the new value is the stored one, so OldValue follows it.
  EXPECT_EQ(name->OldValue(), TFieldValue("changed"));
  ds->Edit();
  EXPECT_EQ(name->OldValue(), TFieldValue("changed"));
  ds->Cancel();
  ds->Append();
  name->SetAsString("new");
  EXPECT_TRUE(name->OldValue().IsNull());
  ds->Cancel();
}

TEST(DataSet, Navigation) {
  // kMoveBy is the only step that uses distance, and moved is the count MoveBy is expected to
  // return. For example, MoveBy(10) from record 1 returns 4, leaves RecNo at 5 and sets Eof.
  enum Op { kFirst, kLast, kNext, kPrior, kMoveBy };
  struct Step {
    Op op;
    int distance;
    int moved;
    int recNo;
    bool bof;
    bool eof;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } const cases[] = {
      {"opened on the first", {{kFirst, 0, 0, 1, true, false}}},
      {"next to the end",
       {{kNext, 1, 1, 2, false, false},
        {kMoveBy, 2, 2, 4, false, false},
        {kNext, 1, 1, 5, false, false},
        {kNext, 1, 0, 5, false, true},
        {kNext, 1, 0, 5, false, true}}},
      {"a long move stops at the end", {{kMoveBy, 10, 4, 5, false, true}}},
      {"last then back", {{kLast, 0, 0, 5, false, true}, {kPrior, -1, -1, 4, false, false}}},
      {"a long move back stops at the start",
       {{kLast, 0, 0, 5, false, true}, {kMoveBy, -10, -4, 1, true, false}}},
      {"prior on the first sets Bof", {{kPrior, -1, 0, 1, true, false}}},
      {"first resets Eof", {{kMoveBy, 10, 4, 5, false, true}, {kFirst, 0, 0, 1, true, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = FiveRecords();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& s = c.steps[i];
      switch (s.op) {
        case kFirst:
          ds->First();
          break;
        case kLast:
          ds->Last();
          break;
        case kNext:
          ds->Next();
          break;
        case kPrior:
          ds->Prior();
          break;
        case kMoveBy:
          EXPECT_EQ(ds->MoveBy(s.distance), s.moved);
          break;
      }
      EXPECT_EQ(ds->RecNo(), s.recNo);
      // FiveRecords stores N equal to each record's position, so N must match RecNo after every
      // step.
      EXPECT_EQ(ds->FieldByName("N")->AsInteger(), s.recNo);
      EXPECT_EQ(ds->Bof(), s.bof);
      EXPECT_EQ(ds->Eof(), s.eof);
    }
  }

  // On an empty data set, Bof and Eof are both set, RecNo is 0, MoveBy moves 0, and fields read as
  // empty strings.
  auto empty = MakeComponent<TClientDataSet>();
  empty->FieldDefs()->Add("Name", ftString);
  empty->CreateDataSet();
  EXPECT_TRUE(empty->Bof() && empty->Eof() && empty->IsEmpty());
  EXPECT_EQ(empty->MoveBy(1), 0);
  EXPECT_EQ(empty->RecNo(), 0);
  EXPECT_EQ(empty->FieldByName("Name")->AsString(), "");
}

// Each case starts on r1 of a new five-record table. It then checks that the data set is back in
// dsBrowse, which record is current, and the order of all names.
TEST(DataSet, EditingStates) {
  struct Case {
    const char* name;
    void (*act)(TDataSet&);
    std::vector<std::string> names;
    const char* current;
  } const cases[] = {
      {"insert goes before the current record",
       [](TDataSet& d) {
         // Moving 2 from r1 lands on r3, so Insert places the new record between r2 and r3.
         d.MoveBy(2);
         d.Insert();
         d.FieldByName("Name")->SetAsString("new");
         d.Post();
       },
       {"r1", "r2", "new", "r3", "r4", "r5"},
       "new"},
      {"append goes to the end",
       [](TDataSet& d) {
         d.Append();
         d.FieldByName("Name")->SetAsString("new");
         d.Post();
       },
       {"r1", "r2", "r3", "r4", "r5", "new"},
       "new"},
      {"a move drops an unmodified new record",
       [](TDataSet& d) {
         d.Append();
         d.First();
       },
       {"r1", "r2", "r3", "r4", "r5"},
       "r1"},
      {"a move posts a modified new record",
       [](TDataSet& d) {
         // Insert on r1 puts the new record first. Because its Name was set, moving to Last posts
         // it instead of dropping it.
         d.Insert();
         d.FieldByName("Name")->SetAsString("new");
         d.Last();
       },
       {"new", "r1", "r2", "r3", "r4", "r5"},
       "r5"},
      {"cancelling an insert returns to the record",
       [](TDataSet& d) {
         d.Next();
         d.Insert();
         d.FieldByName("Name")->SetAsString("new");
         d.Cancel();
       },
       {"r1", "r2", "r3", "r4", "r5"},
       "r2"},
      {"delete moves to the next record",
       [](TDataSet& d) {
         d.Next();
         d.Delete();
       },
       {"r1", "r3", "r4", "r5"},
       "r3"},
      {"deleting the last record moves back",
       [](TDataSet& d) {
         d.Last();
         d.Delete();
       },
       {"r1", "r2", "r3", "r4"},
       "r4"},
      {"delete while inserting cancels the insert",
       [](TDataSet& d) {
         d.Append();
         d.FieldByName("Name")->SetAsString("new");
         // Deleting while inserting drops the new record. The cursor ends on r5, the last record,
         // not on r1 where Append was called.
         d.Delete();
       },
       {"r1", "r2", "r3", "r4", "r5"},
       "r5"},
      {"edit keeps the position",
       [](TDataSet& d) {
         d.MoveBy(3);
         d.Edit();
         d.FieldByName("Name")->SetAsString("four");
         d.Post();
       },
       {"r1", "r2", "r3", "four", "r5"},
       "four"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = FiveRecords();
    c.act(*ds);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), c.current);
    EXPECT_EQ(RecordNames(*ds), c.names);
  }

  // Deleting until the table is empty leaves both Bof and Eof set.
  auto ds = FiveRecords();
  while (!ds->IsEmpty()) ds->Delete();
  EXPECT_TRUE(ds->Bof() && ds->Eof());
  EXPECT_EQ(ds->RecordCount(), 0);
}

// Records the data-set events by name.
struct EventLog {
  std::vector<std::string> names;
  // Replaces every handler on the data set with one that appends its own event name to names.
  void Attach(TDataSet& ds) {
    // The handlers capture this, so the log must stay at the same address for as long as the data
    // set can fire them.
    const auto add = [this](const char* name) {
      return TDataSetNotifyEvent([this, name](TDataSet*) { names.push_back(name); });
    };
    ds.BeforeOpen = add("BeforeOpen");
    ds.AfterOpen = add("AfterOpen");
    ds.BeforeClose = add("BeforeClose");
    ds.AfterClose = add("AfterClose");
    ds.BeforeInsert = add("BeforeInsert");
    ds.AfterInsert = add("AfterInsert");
    ds.BeforeEdit = add("BeforeEdit");
    ds.AfterEdit = add("AfterEdit");
    ds.BeforePost = add("BeforePost");
    ds.AfterPost = add("AfterPost");
    ds.BeforeCancel = add("BeforeCancel");
    ds.AfterCancel = add("AfterCancel");
    ds.BeforeDelete = add("BeforeDelete");
    ds.AfterDelete = add("AfterDelete");
    ds.BeforeScroll = add("BeforeScroll");
    ds.AfterScroll = add("AfterScroll");
    ds.BeforeRefresh = add("BeforeRefresh");
    ds.AfterRefresh = add("AfterRefresh");
    ds.OnNewRecord = add("OnNewRecord");
  }
};

// The expected lists show several rules. Insert and Append fire a scroll pair around OnNewRecord.
// Cancelling an insert fires a second scroll pair. Edit and Cancel fire no scrolls. A Locate that
// finds nothing fires BeforeScroll alone.
TEST(DataSet, EventsInOrder) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    void (*act)(TDataSet&);
    Names events;
  } const cases[] = {
      {"close and open",
       [](TDataSet& d) {
         d.Close();
         d.Open();
       },
       {"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen", "AfterScroll"}},
      {"append and post",
       [](TDataSet& d) {
         d.Append();
         d.FieldByName("Name")->SetAsString("x");
         d.Post();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost",
        "AfterPost"}},
      {"cancel an insert",
       [](TDataSet& d) {
         d.Insert();
         d.Cancel();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel",
        "BeforeScroll", "AfterCancel", "AfterScroll"}},
      {"edit and cancel",
       [](TDataSet& d) {
         d.Edit();
         d.Cancel();
       },
       {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
      {"a move posts the modified record first",
       [](TDataSet& d) {
         d.Edit();
         d.FieldByName("Name")->SetAsString("x");
         d.Next();
       },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
      {"delete",
       [](TDataSet& d) { d.Delete(); },
       {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
      {"refresh", [](TDataSet& d) { d.Refresh(); }, {"BeforeRefresh", "AfterRefresh"}},
      {"a locate that finds nothing",
       [](TDataSet& d) { d.Locate("Name", {"none"}); },
       {"BeforeScroll"}},
  };
  // A fresh data set and log for each case, so events from opening the data set are not recorded.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = FiveRecords();
    EventLog log;
    log.Attach(*ds);
    c.act(*ds);
    EXPECT_EQ(log.names, c.events);
  }
}

TEST(DataSet, NewRecordDefaultsAreNoChange) {
  auto ds = FiveRecords();
  // Values set in OnNewRecord do not mark the record as modified. So the First below drops the new
  // record, and the count stays at 5.
  ds->OnNewRecord = [](TDataSet* d) { d->FieldByName("N")->SetAsInteger(99); };
  ds->Append();
  EXPECT_EQ(ds->FieldByName("N")->AsInteger(), 99);
  EXPECT_FALSE(ds->Modified());
  ds->First();  // an unmodified new record is dropped
  EXPECT_EQ(ds->RecordCount(), 5);
  ds->Append();
  ds->FieldByName("Name")->SetAsString("r6");
  ds->Post();
  // The default is applied again to the later append, and the posted record keeps it.
  EXPECT_EQ(ds->FieldByName("N")->AsInteger(), 99);
}

// Random inserts, appends, deletes, edits that hide a record under the filter, filter changes,
// moves, bookmarks and reloads, checked step by step against a plain list of the rows.
TEST(DataSet, StaysInStepWithAListThroughRandomEdits) {
  struct Row {
    int n;
    std::string name;
  };
  std::vector<Row> model;  // every row in table order
  // Mirrors whether the data set is filtered. The filter text is set below, but it only takes
  // effect when SetFiltered toggles it.
  bool filtered = false;
  const auto visible = [&](const Row& r) { return !filtered || r.name == "a"; };
  const auto shown = [&] {
    std::vector<int> v;
    for (const Row& r : model)
      if (visible(r)) v.push_back(r.n);
    return v;
  };

  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("Name", ftString, 4);
  ds->FieldDefs()->Add("N", ftInteger);
  ds->CreateDataSet();
  // Only rows named "a" pass this expression once filtering is on.
  ds->SetFilter("Name = 'a'");
  const auto current = [&] { return ds->FieldByName("N")->AsInteger(); };
  // Keyed by N, so a later bookmark of the same row replaces the earlier one.
  std::map<int, TBookmark> marks;  // bookmark taken of each row number

  // The fixed seed makes the same 3000 steps run every time.
  std::mt19937 random(59);
  // Returns a value from 0 to n - 1. n must be positive, which is why every branch that picks a
  // row requires before to be non-empty.
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  int next = 1;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const std::vector<int> before = shown();
    const int op = pick(100);
    // op ranges: 0-29 add, 30-49 delete, 50-64 rename, 65-69 toggle the filter, 70-89 bookmark,
    // 90-98 go to a bookmark, 99 empty the table. If a guard fails, the later branches are tried.
    // For example, op 40 with nothing shown skips delete and rename and toggles the filter
    // instead.
    if (op < 30) {  // append or insert a row named "a" or "b"
      // Inserting needs a visible row to stand before. Otherwise the row is appended at the end of
      // the model.
      const bool insert = op < 15 && !before.empty();
      // About one new row in three is named "b", which hides it whenever the filter is on.
      const std::string name = pick(3) == 0 ? "b" : "a";
      int at = static_cast<int>(model.size());
      if (insert) {
        ds->First();
        ds->MoveBy(pick(static_cast<int>(before.size())));
        // The model index of the current row, so the model gets the new row just before it, as
        // Insert places it.
        at = static_cast<int>(std::find_if(model.begin(), model.end(),
                                           [&](const Row& r) { return r.n == current(); }) -
                              model.begin());
        ds->Insert();
      } else {
        ds->Append();
      }
      ds->FieldByName("Name")->SetAsString(name);
      ds->FieldByName("N")->SetAsInteger(next);
      ds->Post();
      model.insert(model.begin() + at, Row{next, name});
      // A new row hidden by the filter cannot be current, so the cursor is checked only when the
      // row is visible.
      if (visible(model[static_cast<std::size_t>(at)])) {
        EXPECT_EQ(current(), next);
      }
      ++next;
    } else if (op < 50 && !before.empty()) {  // delete a row
      ds->First();
      ds->MoveBy(pick(static_cast<int>(before.size())));
      const int gone = current();
      ds->Delete();
      std::erase_if(model, [&](const Row& r) { return r.n == gone; });
    } else if (op < 65 && !before.empty()) {  // rename a row, which may hide it
      ds->First();
      ds->MoveBy(pick(static_cast<int>(before.size())));
      const int n = current();
      const std::string name = pick(2) == 0 ? "b" : "a";
      ds->Edit();
      ds->FieldByName("Name")->SetAsString(name);
      ds->Post();
      for (Row& r : model)
        if (r.n == n) r.name = name;
    } else if (op < 70) {
      filtered = !filtered;
      ds->SetFiltered(filtered);
    } else if (op < 90 && !before.empty()) {  // take a bookmark somewhere
      ds->First();
      ds->MoveBy(pick(static_cast<int>(before.size())));
      marks[current()] = ds->GetBookmark();
    } else if (op < 99 && !marks.empty()) {  // go to a bookmark if its row is still shown
      auto it = marks.begin();
      std::advance(it, pick(static_cast<int>(marks.size())));
      // Validity is judged from the rows shown before this step. Nothing in this branch changes
      // the table or the filter.
      const bool valid = std::find(before.begin(), before.end(), it->first) != before.end();
      EXPECT_EQ(ds->BookmarkValid(it->second), valid);
      if (valid) {
        ds->GotoBookmark(it->second);
        EXPECT_EQ(current(), it->first);
      } else {
        EXPECT_THROW(ds->GotoBookmark(it->second), EDatabaseError);
      }
    } else if (op == 99) {
      ds->EmptyDataSet();
      model.clear();
    }

    // After every step, the row count and the current row must match the model. The current row is
    // found at index RecNo - 1 of the rows shown.
    const std::vector<int> after = shown();
    ASSERT_EQ(ds->RecordCount(), static_cast<int>(after.size()));
    if (!after.empty()) {
      ASSERT_GE(ds->RecNo(), 1);
      ASSERT_EQ(current(), after[static_cast<std::size_t>(ds->RecNo() - 1)]);
    }
    // Every 100 steps, the test walks all shown rows and checks every stored bookmark. The walk
    // leaves the cursor at Eof for the next step.
    if (step % 100 == 0) {
      std::vector<int> walked;
      for (ds->First(); !ds->Eof(); ds->Next()) walked.push_back(current());
      ASSERT_EQ(walked, after);
      for (const auto& [n, mark] : marks)
        EXPECT_EQ(ds->BookmarkValid(mark), std::find(after.begin(), after.end(), n) != after.end());
    }
  }
}

}  // namespace
}  // namespace nephora
