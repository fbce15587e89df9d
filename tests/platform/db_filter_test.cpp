// Filters, Locate and bookmarks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"

namespace nephora {
namespace {

// Fixture of five records in table order with Key 1 to 5. Ref holds the same digits as Key but as
// text, so cases can compare a text field with a number and an integer field with quoted text.
// Tests read their results as the list of Key values in the order shown.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDataSet = MakeComponent<TClientDataSet>();
    FDataSet->FieldDefs()->Add("Name", ftWideString, 40);
    FDataSet->FieldDefs()->Add("Service", ftWideString, 40);
    FDataSet->FieldDefs()->Add("Key", ftInteger);
    FDataSet->FieldDefs()->Add("Ref", ftString, 10);
    FDataSet->CreateDataSet();
    // Row 5 has an empty Name and a Service no filter asks for. It is the match for "Name = ''"
    // and for the empty-text Locate case.
    struct Row {
      const char* name;
      const char* service;
      int key;
    } const rows[] = {
        {"ann", "cal", 1},  {"bob", "cal", 2}, {"O'Hara", "card", 3},
        {"ann", "card", 4}, {"", "x", 5},
    };
    for (const Row& r : rows) Add(r.name, r.service, r.key);
    // After the last Post the cursor sits on key 5; First puts it back on key 1 for every test.
    FDataSet->First();
  }
  // Appends and posts one record, with Ref set from the key (key 3 gives "3"). Under a filter the
  // tests show that a posted record becomes current only if the filter admits it.
  void Add(const std::string& name, const std::string& service, int key) {
    FDataSet->Append();
    FDataSet->FieldByName("Name")->SetAsString(name);
    FDataSet->FieldByName("Service")->SetAsString(service);
    FDataSet->FieldByName("Key")->SetAsInteger(key);
    FDataSet->FieldByName("Ref")->SetAsString(std::to_string(key));
    FDataSet->Post();
  }
  int Key() { return FDataSet->FieldByName("Key")->AsInteger(); }
  // Walks from First to Eof, so it reflects the filter and any index in force. It leaves the
  // cursor at Eof, so a test that reads the current record afterwards must move it first.
  std::vector<int> Keys() {
    std::vector<int> keys;
    FDataSet->First();
    while (!FDataSet->Eof()) {
      keys.push_back(Key());
      FDataSet->Next();
    }
    return keys;
  }
  std::unique_ptr<TClientDataSet> FDataSet;
};

// Only "=" and "and" are read; square brackets around a field name and any letter case of AND are
// accepted. Quoted text is converted for an integer field ("Key = '2'") and a number for a text
// field ("Ref = 4"). Comparison keeps letter case ("ANN" matches nothing). A doubled quote stands
// for one quote. A number against a text that never holds it matches nothing rather than raising.
// An empty or blank filter admits every record.
TEST_F(FilterTest, AdmitsTheMatchingRecords) {
  struct Case {
    const char* filter;
    std::vector<int> keys;
  } const cases[] = {
      {"Service = 'cal'", {1, 2}},
      {"Name = 'O''Hara'", {3}},
      {"Key = 3", {3}},
      {"Key = '2'", {2}},
      {"Ref = 4", {4}},
      {"Name = 'ann' and Service = 'card'", {4}},
      {"[Key] = 4 AND Service='card'", {4}},
      {"Name = 'ANN'", {}},
      {"Name = ''", {5}},
      {"Service = 5", {}},
      {"", {1, 2, 3, 4, 5}},
      {"   ", {1, 2, 3, 4, 5}},
  };
  // Filtering is on before the first filter is set, so each SetFilter must re-filter at once;
  // RecordCount counts only the records the filter admits.
  FDataSet->SetFiltered(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    FDataSet->SetFilter(c.filter);
    EXPECT_EQ(FDataSet->RecordCount(), static_cast<int>(c.keys.size()));
    EXPECT_EQ(Keys(), c.keys);
  }
  // Turning filtering off shows all five again whatever filter was last set.
  FDataSet->SetFiltered(false);
  EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Each bad filter raises EDatabaseError with its exact message from SetFilter itself while the
// data set is open. "or" is refused like any other text the reader cannot parse, and a value that
// does not fit the field's type is refused too.
TEST_F(FilterTest, RefusesWhatItCannotRead) {
  struct Case {
    const char* filter;
    const char* message;
  } const cases[] = {
      {"Service = ", "Invalid filter expression 'Service = '"},
      {"Service = 'cal' or Key = 1", "Invalid filter expression 'Service = 'cal' or Key = 1'"},
      {"Name = 'open", "Invalid filter expression 'Name = 'open'"},
      {"Service 'cal'", "Invalid filter expression 'Service 'cal''"},
      {"Nope = 1", "Field 'Nope' not found"},
      {"Key = 'x'", "'x' is not a valid integer value for field 'Key'"},
  };
  // A good filter is in force first, so each refusal can be checked to leave both the Filter text
  // and the shown records as they were.
  FDataSet->SetFilter("Service = 'cal'");
  FDataSet->SetFiltered(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    try {
      FDataSet->SetFilter(c.filter);
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The filter in force stays.
    EXPECT_EQ(FDataSet->Filter(), "Service = 'cal'");
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2}));
  }
  // A filter is read when the data set opens.
  FDataSet->Close();
  FDataSet->SetFilter("Nope = 1");
  EXPECT_THROW(FDataSet->Open(), EDatabaseError);
  EXPECT_FALSE(FDataSet->Active());
  FDataSet->SetFilter("Key = 5");
  FDataSet->Open();
  EXPECT_EQ(Keys(), (std::vector<int>{5}));
}

// A posted record that the filter admits becomes current. One it refuses is stored but hidden, and
// the cursor stays on key 6. Editing key 1 so that the filter drops it moves the cursor to the
// next shown record, key 2.
TEST_F(FilterTest, PostedRecordsFollowTheFilter) {
  FDataSet->SetFilter("Service = 'cal'");
  FDataSet->SetFiltered(true);
  Add("cat", "cal", 6);
  EXPECT_EQ(Key(), 6);
  Add("dog", "card", 7);  // stored, not shown
  EXPECT_EQ(Key(), 6);
  FDataSet->First();
  FDataSet->Edit();
  FDataSet->FieldByName("Service")->SetAsString("card");
  FDataSet->Post();
  EXPECT_EQ(Key(), 2);
  EXPECT_EQ(Keys(), (std::vector<int>{2, 6}));
  FDataSet->SetFiltered(false);
  EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

// Options and the handler both narrow the expression: a record must pass both. A trailing '*'
// compares a prefix unless foNoPartialCompare is set, and '*' alone admits every record, the empty
// Name of key 5 included. With no expression the handler decides alone.
TEST_F(FilterTest, HandlerAndOptionsJoinTheFilter) {
  const TFilterRecordEvent evenKeys = [](TDataSet* d, bool& accept) {
    accept = d->FieldByName("Key")->AsInteger() % 2 == 0;
  };
  struct Case {
    const char* filter;
    TFilterOptions options;
    bool handler;
    std::vector<int> keys;
  } const cases[] = {
      {"Name = 'ANN'", {}, false, {}},
      {"Name = 'ANN'", {foCaseInsensitive}, false, {1, 4}},
      {"Name = 'o''h*'", {foCaseInsensitive}, false, {3}},
      {"Name = 'a*'", {}, false, {1, 4}},
      {"Name = 'a*'", {foNoPartialCompare}, false, {}},
      {"Name = '*'", {}, false, {1, 2, 3, 4, 5}},
      {"Ref = '1*'", {}, false, {1}},
      {"", {}, true, {2, 4}},
      {"Service = 'ca*'", {}, true, {2, 4}},
      {"Service = 'cal'", {}, true, {2}},
      {"Service = 'CARD'", {foCaseInsensitive}, true, {4}},
  };
  FDataSet->SetFiltered(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    FDataSet->SetFilterOptions(c.options);
    // A default TFilterRecordEvent removes the handler, so the cases without one see only the
    // expression.
    FDataSet->SetOnFilterRecord(c.handler ? evenKeys : TFilterRecordEvent());
    FDataSet->SetFilter(c.filter);
    EXPECT_EQ(Keys(), c.keys);
  }
  // A posted record is offered to the handler too.
  FDataSet->SetFilter("");
  Add("eve", "cal", 6);
  Add("fay", "cal", 7);
  EXPECT_EQ(Keys(), (std::vector<int>{2, 4, 6}));
}

// The handler runs once per record when filtering turns on, never while unfiltered. During each
// call the state is dsFilter, and it is dsBrowse again afterwards. A handler that raises is
// refused: the previous handler, the shown records and the cursor all stay as they were.
TEST_F(FilterTest, HandlerReadsEachRecordAndItsErrorsChangeNothing) {
  std::vector<int> offered;
  std::vector<TDataSetState> states;
  FDataSet->SetOnFilterRecord([&](TDataSet* d, bool& accept) {
    offered.push_back(d->FieldByName("Key")->AsInteger());
    states.push_back(d->State());
    accept = d->FieldByName("Service")->AsString() == "card";
  });
  EXPECT_TRUE(offered.empty());  // not while unfiltered
  FDataSet->SetFiltered(true);
  // All five records are offered in table order at the moment Filtered becomes true.
  EXPECT_EQ(offered, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(states, std::vector<TDataSetState>(5, dsFilter));
  EXPECT_EQ(FDataSet->State(), dsBrowse);
  EXPECT_EQ(Keys(), (std::vector<int>{3, 4}));
  // A new handler applies at once.
  FDataSet->SetOnFilterRecord(
      [](TDataSet* d, bool& accept) { accept = d->FieldByName("Key")->AsInteger() > 3; });
  EXPECT_EQ(Keys(), (std::vector<int>{4, 5}));

  const TFilterRecordEvent failing = [](TDataSet* d, bool&) {
    if (d->FieldByName("Key")->AsInteger() == 4) throw EDatabaseError("handler failed");
  };
  // Last puts the cursor on key 5, so the test can check that the refused handler leaves it there.
  FDataSet->Last();
  // Setting a handler while filtered re-filters at once, so the error from key 4 comes out of the
  // setter itself.
  EXPECT_THROW(FDataSet->SetOnFilterRecord(failing), EDatabaseError);
  EXPECT_EQ(FDataSet->FieldByName("Key")->AsInteger(), 5);
  EXPECT_EQ(Keys(), (std::vector<int>{4, 5}));
  FDataSet->SetFiltered(false);
  FDataSet->SetOnFilterRecord(failing);
  // Turning filtering on with a handler that raises fails and leaves Filtered false, with all five
  // records shown.
  EXPECT_THROW(FDataSet->SetFiltered(true), EDatabaseError);
  EXPECT_FALSE(FDataSet->Filtered());
  EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Fields are separated by ';' with one value per field, and field names are found without regard
// to letter case ("name"). Values are converted between integer and text. An unknown field or an
// unconvertible value raises, and under a filter only shown records are searched.
TEST_F(FilterTest, LocateFindsTheFirstMatch) {
  struct Case {
    const char* name;
    const char* fields;
    std::vector<TFieldValue> values;
    TLocateOptions options;
    int key;  // 0: not found
  } const cases[] = {
      {"one text field", "Name", {"bob"}, {}, 2},
      {"two fields", "Name;Service", {"ann", "card"}, {}, 4},
      {"letter case counts", "Name", {"ANN"}, {}, 0},
      {"letter case ignored", "name", {"ANN"}, {loCaseInsensitive}, 1},
      {"partial key", "Name", {"O'"}, {loPartialKey}, 3},
      {"a partial key must match whole without the option", "Name", {"O'"}, {}, 0},
      {"integer field", "Key", {4}, {}, 4},
      {"integer field from text", "Key", {"4"}, {}, 4},
      {"text field from an integer", "Ref", {3}, {}, 3},
      {"empty text", "Name", {""}, {}, 5},
      {"no such record", "Name;Service", {"ann", "x"}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each search starts on key 2, so a miss must leave the cursor there. A hit on key 1 shows
    // that Locate searches from the first record, not from the cursor.
    FDataSet->First();
    FDataSet->Next();
    EXPECT_EQ(FDataSet->Locate(c.fields, c.values, c.options), c.key != 0);
    EXPECT_EQ(Key(), c.key != 0 ? c.key : 2);  // not found: the cursor stays
  }
  EXPECT_THROW(FDataSet->Locate("Nope", {"x"}), EDatabaseError);
  EXPECT_THROW(FDataSet->Locate("Key", {"x"}), EDatabaseError);

  FDataSet->SetFilter("Service = 'card'");
  FDataSet->SetFiltered(true);
  // Key 2 ("bob") is hidden by the filter, so Locate does not find it.
  EXPECT_FALSE(FDataSet->Locate("Name", {"bob"}));  // filtered out
  EXPECT_TRUE(FDataSet->Locate("Name", {"ann"}));
  EXPECT_EQ(Key(), 4);
}

// Appends keys 6 to 9 after the fixture's five records. The case names state each folding rule;
// with loPartialKey the key is compared as a prefix after both sides are folded.
TEST_F(FilterTest, LocateIgnoresCaseBeyondAscii) {
  Add("\xC3\x84pfel", "de", 6);                                                      // Äpfel
  Add("\xCE\xBF\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xB5\xCF\x85\xCF\x82", "el", 7);  // οδυσσευς
  Add("\xE2\x84\xAA"
      "elvin",
      "en", 8);  // Kelvin sign
  Add("stra\xC3\x9F"
      "e",
      "de", 9);  // straße
  struct Case {
    const char* name;
    std::string key;
    TLocateOptions options;
    int found;  // 0: not found
  } const cases[] = {
      {"umlaut", "\xC3\xA4pfel", {loCaseInsensitive}, 6},
      {"umlaut as prefix", "\xC3\x84PF", {loCaseInsensitive, loPartialKey}, 6},
      {"case counts without the option", "\xC3\xA4pfel", {}, 0},
      {"final sigma folds like sigma",
       "\xCE\x9F\xCE\x94\xCE\xA5\xCE\xA3\xCE\xA3\xCE\x95\xCE\xA5\xCE\xA3",
       {loCaseInsensitive},
       7},
      {"folding changes the byte length", "KEL", {loCaseInsensitive, loPartialKey}, 8},
      {"a longer key is no prefix", "\xC3\xA4pfelbaum", {loCaseInsensitive, loPartialKey}, 0},
      {"simple folding keeps sharp s", "STRASSE", {loCaseInsensitive}, 0},
      {"capital sharp s folds to sharp s",
       "STRA\xE1\xBA\x9E"
       "E",
       {loCaseInsensitive},
       9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every search starts on key 1, so a miss must leave the cursor on key 1.
    FDataSet->First();
    EXPECT_EQ(FDataSet->Locate("Name", {c.key}, c.options), c.found != 0);
    EXPECT_EQ(Key(), c.found != 0 ? c.found : 1);
  }
}

// A bookmark survives moves and inserts before its record. It is not valid while its record is
// filtered out, and it stops being valid when its record is deleted or the data set is emptied.
TEST_F(FilterTest, BookmarksReturnToTheirRecord) {
  // Two steps from key 1 land on key 3, the third record.
  FDataSet->MoveBy(2);
  const TBookmark third = FDataSet->GetBookmark();
  EXPECT_TRUE(FDataSet->BookmarkValid(third));
  FDataSet->Last();
  FDataSet->GotoBookmark(third);
  EXPECT_EQ(Key(), 3);

  // Records inserted before it do not move it.
  FDataSet->First();
  // Inserting at the first record puts the new record before key 1, so key 3 moves one place down
  // in table order; the bookmark still finds it.
  FDataSet->Insert();
  FDataSet->FieldByName("Key")->SetAsInteger(0);
  FDataSet->Post();
  FDataSet->GotoBookmark(third);
  EXPECT_EQ(Key(), 3);

  FDataSet->SetFilter("Key = 1");
  FDataSet->SetFiltered(true);
  EXPECT_FALSE(FDataSet->BookmarkValid(third));
  FDataSet->SetFiltered(false);
  // With the filter off the bookmark is usable again; the cursor goes to key 3, which is then
  // deleted.
  FDataSet->GotoBookmark(third);
  FDataSet->Delete();
  EXPECT_FALSE(FDataSet->BookmarkValid(third));
  try {
    FDataSet->GotoBookmark(third);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Record not found");
  }
  EXPECT_FALSE(FDataSet->BookmarkValid(TBookmark{}));
  TBookmark released = third;
  // FreeBookmark takes its argument by reference and empties it, so it converts to false
  // afterwards.
  FDataSet->FreeBookmark(released);
  EXPECT_FALSE(released);

  // A reload does not bring a bookmark back: it would land on another record.
  FDataSet->EmptyDataSet();
  for (int key : {10, 20, 30}) Add("x", "y", key);
  FDataSet->First();
  FDataSet->Next();
  const TBookmark second = FDataSet->GetBookmark();
  // Emptying makes the bookmark taken on key 20 invalid, even though key 21 later takes the same
  // place in table order.
  FDataSet->EmptyDataSet();
  EXPECT_FALSE(FDataSet->BookmarkValid(second));
  for (int key : {11, 21, 31}) Add("x", "y", key);
  FDataSet->First();
  FDataSet->Next();
  EXPECT_FALSE(FDataSet->BookmarkValid(second));
  EXPECT_THROW(FDataSet->GotoBookmark(second), EDatabaseError);
  EXPECT_NE(FDataSet->GetBookmark(), second);
  EXPECT_EQ(Key(), 21);  // the cursor stayed where it was
}

}  // namespace
}  // namespace nephora
