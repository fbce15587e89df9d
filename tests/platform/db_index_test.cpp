// Indexes of the client data set: IndexFieldNames, IndexDefs and IndexName.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/values/DateUtils.h"

namespace nephora {
namespace {

// Seven records whose keys tie, sort across letter case and non-ASCII letters, and hold
// nulls. Id numbers them in table order.
class IndexTest : public ::testing::Test {
 protected:
  // Seven records with Id 1 to 7 in table order. Rows 1, 4 and 7 share the same D, rows 1, 3 and 6
  // share N = 3, rows 1 and 5 share F = 2.5, and three rows spell anna in two cases.
  void SetUp() override {
    FDataSet = MakeComponent<TClientDataSet>();
    FDataSet->FieldDefs()->Add("Id", ftInteger);
    FDataSet->FieldDefs()->Add("Name", ftWideString, 20);
    FDataSet->FieldDefs()->Add("N", ftInteger);
    FDataSet->FieldDefs()->Add("F", ftFloat);
    FDataSet->FieldDefs()->Add("D", ftDate);
    FDataSet->CreateDataSet();
    // A default TFieldValue is null; SetValue with it leaves the field null.
    const TFieldValue null;
    const TFieldValue march = TFieldValue::FromDateTime(EncodeDate(2024, 3, 1));
    struct Row {
      TFieldValue name, n, f, d;
    } const rows[] = {
        {"Zoë", 3, 2.5, march},
        {"anna", null, -1.0, null},
        {"Émile", 3, 0.5, TFieldValue::FromDateTime(EncodeDate(2023, 12, 31))},
        {"Anna", -7, null, march},
        {null, 10, 2.5, TFieldValue::FromDateTime(EncodeDate(1999, 1, 1))},
        {"zoe", 3, -0.25, TFieldValue::FromDateTime(EncodeDate(2024, 2, 29))},
        {"anna", 0, 1e10, march},
    };
    int id = 0;
    for (const Row& r : rows) {
      FDataSet->Append();
      FDataSet->FieldByName("Id")->SetAsInteger(++id);
      FDataSet->FieldByName("Name")->SetValue(r.name);
      FDataSet->FieldByName("N")->SetValue(r.n);
      FDataSet->FieldByName("F")->SetValue(r.f);
      FDataSet->FieldByName("D")->SetValue(r.d);
      FDataSet->Post();
    }
    FDataSet->First();
  }
  int Id() { return FDataSet->FieldByName("Id")->AsInteger(); }
  // Walks from First to Eof, leaving the cursor at Eof.
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) ids.push_back(Id());
    return ids;
  }
  // DescFields and CaseInsFields are ';' lists naming which of Fields sort descending or without
  // letter case; an empty string names none. The definition takes effect only when selected by
  // SetIndexName.
  TIndexDef* AddIndex(const char* Name, const char* Fields, const char* Desc, const char* CaseIns) {
    TIndexDef* def = FDataSet->IndexDefs()->Add();
    def->Name = Name;
    def->Fields = Fields;
    def->DescFields = Desc;
    def->CaseInsFields = CaseIns;
    return def;
  }
  std::unique_ptr<TClientDataSet> FDataSet;
};

// "N" traces as null (2), -7 (4), 0 (7), the tied 3s in table order (1, 3, 6), then 10 (5). " D ;
// N " trims the spaces around names, yet IndexFieldNames returns the text as set. Under it, the
// three March days tie on D and are ordered by N: 4 (-7), 7 (0), 1 (3).
TEST_F(IndexTest, IndexFieldNamesOrderByOneAndTwoFields) {
  struct Case {
    const char* fields;
    std::vector<int> ids;
  } const cases[] = {
      // Null first; letters by their folded code points, capitals first among equal ones,
      // equal names in table order; "Émile" after "z".
      {"Name", {5, 4, 2, 7, 6, 1, 3}},   {"N", {2, 4, 7, 1, 3, 6, 5}},
      {"F", {4, 2, 6, 3, 1, 5, 7}},      {"D", {2, 5, 3, 6, 1, 4, 7}},
      {"N;Name", {2, 4, 7, 6, 1, 3, 5}}, {" D ; N ", {2, 5, 3, 6, 4, 7, 1}},
      {"", {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    FDataSet->SetIndexFieldNames(c.fields);
    EXPECT_EQ(FDataSet->IndexFieldNames(), c.fields);
    EXPECT_EQ(Ids(), c.ids);
  }
}

// Index names and CaseInsFields entries are matched without regard to letter case ("byNameNoCase",
// "name"). In ByDayDescThenName the tied March days fall to Name without case: Anna (4), anna (7),
// Zoë (1). The later days follow, and the null D of 2 comes last.
TEST_F(IndexTest, IndexDefsDescendAndIgnoreCase) {
  AddIndex("ByName", "Name", "", "");
  AddIndex("ByNameNoCase", "Name", "", "Name");
  AddIndex("ByNDesc", "N", "N", "");
  AddIndex("ByDayDescThenName", "D;Name", "D", "name");
  struct Case {
    const char* index;
    std::vector<int> ids;
  } const cases[] = {
      {"ByName", {5, 4, 2, 7, 6, 1, 3}},
      {"byNameNoCase", {5, 2, 4, 7, 6, 1, 3}},  // the three "anna" in table order
      {"ByNDesc", {5, 1, 3, 6, 7, 4, 2}},       // ties keep table order, null last
      {"ByDayDescThenName", {4, 7, 1, 6, 3, 5, 2}},
      {"", {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    FDataSet->SetIndexName(c.index);
    EXPECT_EQ(Ids(), c.ids);
  }
  // The two ways exclude each other.
  FDataSet->SetIndexName("ByName");
  FDataSet->SetIndexFieldNames("N");
  EXPECT_EQ(FDataSet->IndexName(), "");
  FDataSet->SetIndexName("ByNDesc");
  EXPECT_EQ(FDataSet->IndexFieldNames(), "");
  EXPECT_EQ(Ids(), (std::vector<int>{5, 1, 3, 6, 7, 4, 2}));
}

TEST_F(IndexTest, RecordsKeepTheirPlaceThroughChanges) {
  // Record 3 sits between 1 and 2 in table order before any index is set.
  FDataSet->Locate("Id", {2});
  // Insert puts record 8 before the current record 2 in table order; N = 1 sorts it between 0 and
  // 3.
  FDataSet->Insert();
  FDataSet->FieldByName("Id")->SetAsInteger(8);
  FDataSet->FieldByName("N")->SetAsInteger(1);
  FDataSet->Post();
  const TBookmark eight = FDataSet->GetBookmark();

  FDataSet->Locate("Id", {6});
  FDataSet->SetIndexFieldNames("N");
  EXPECT_EQ(Id(), 6);  // still current, at its new place
  // RecNo is the 1-based place in the shown order: 6 is the seventh of eight records.
  EXPECT_EQ(FDataSet->RecNo(), 7);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 7, 8, 1, 3, 6, 5}));

  // A posted change moves the record and keeps it current.
  FDataSet->Locate("Id", {5});
  FDataSet->Edit();
  FDataSet->FieldByName("N")->SetAsInteger(-100);
  FDataSet->Post();
  EXPECT_EQ(Id(), 5);
  // N = -100 sorts before every other number, and only the null N of record 2 comes before it, so
  // RecNo is 2.
  EXPECT_EQ(FDataSet->RecNo(), 2);
  // A new record shows at its place, after the records of equal key.
  FDataSet->First();
  // Under an index Insert ignores the cursor: record 9 takes the place of its key, after records
  // 1, 3 and 6, which share N = 3.
  FDataSet->Insert();
  FDataSet->FieldByName("Id")->SetAsInteger(9);
  FDataSet->FieldByName("N")->SetAsInteger(3);
  FDataSet->Post();
  EXPECT_EQ(Id(), 9);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 5, 4, 7, 8, 1, 3, 6, 9}));
  FDataSet->Locate("Id", {7});
  FDataSet->Delete();
  // Deleting 7 makes the next record in index order, 8, current.
  EXPECT_EQ(Id(), 8);
  // Locate finds the first match in the shown order.
  EXPECT_TRUE(FDataSet->Locate("N", {3}));
  EXPECT_EQ(Id(), 1);
  FDataSet->GotoBookmark(eight);
  EXPECT_EQ(Id(), 8);

  // Without the index the table order is back: 8 where it was inserted, 9 at the end.
  FDataSet->SetIndexFieldNames("");
  EXPECT_EQ(Id(), 8);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 8, 2, 3, 4, 5, 6, 9}));

  // An index named while closed applies when the data set opens.
  FDataSet->Close();
  FDataSet->SetIndexFieldNames("Name");
  FDataSet->Open();
  // Records 8 and 9 have no Name and tie with 5's null Name in table order. Then come Anna (4),
  // anna (2), zoe (6), Zoë (1) and Émile (3).
  EXPECT_EQ(Ids(), (std::vector<int>{8, 5, 9, 4, 2, 6, 1, 3}));
}

// Values at the edges of each kind's order: infinities, NaN after every number, -0 equal to
// 0, integers beyond 2^53 (which no float holds exactly), texts with a NUL inside and texts
// that one starts with, and Booleans; ascending and descending, ties in table order.
TEST(IndexOrder, EdgeValuesOfEachKind) {
  // F traces as null, -inf, -0 and 0 in table order (2, 3), inf, then NaN. T puts a text before
  // every text it starts, so "a" < "a\0" < "a\0b". B;F breaks B's ties by F, so among nulls record
  // 6 (F null) precedes 3 (F 0). TDesc reverses T and keeps null last.
  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("Id", ftInteger);
  ds->FieldDefs()->Add("F", ftFloat);
  ds->FieldDefs()->Add("L", ftLargeint);
  ds->FieldDefs()->Add("T", ftWideString, 20);
  ds->FieldDefs()->Add("B", ftBoolean);
  TIndexDef* def = ds->IndexDefs()->Add();
  def->Name = "TDesc";
  def->Fields = "T";
  def->DescFields = "T";
  ds->CreateDataSet();
  const TFieldValue null;
  // A double cannot hold big + 1, so comparing these integers as doubles would tie big and big +
  // 1; the expected L order keeps them apart.
  const std::int64_t big = std::int64_t{1} << 53;
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    TFieldValue f, l, t, b;
  } const rows[] = {
      {std::nan(""), big + 1, std::string("a\0b", 3), true},
      {-0.0, big, "a", false},
      {0.0, -big - 5, "A", null},
      {inf, 0, std::string("a\0", 2), true},
      {-inf, big + 1, "", false},
      {null, null, null, null},
  };
  int id = 0;
  for (const Row& r : rows) {
    ds->Append();
    ds->FieldByName("Id")->SetAsInteger(++id);
    ds->FieldByName("F")->SetValue(r.f);
    ds->FieldByName("L")->SetValue(r.l);
    ds->FieldByName("T")->SetValue(r.t);
    ds->FieldByName("B")->SetValue(r.b);
    ds->Post();
  }
  const auto ids = [&] {
    std::vector<int> v;
    for (ds->First(); !ds->Eof(); ds->Next()) v.push_back(ds->FieldByName("Id")->AsInteger());
    return v;
  };
  struct Case {
    const char* fields;
    std::vector<int> ids;
  } const cases[] = {
      {"F", {6, 5, 2, 3, 4, 1}},
      {"L", {6, 3, 4, 2, 1, 5}},
      {"T", {6, 5, 3, 2, 4, 1}},
      {"B", {3, 6, 2, 5, 1, 4}},
      {"B;F", {6, 3, 5, 2, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    ds->SetIndexFieldNames(c.fields);
    EXPECT_EQ(ids(), c.ids);
  }
  ds->SetIndexName("TDesc");
  EXPECT_EQ(ids(), (std::vector<int>{1, 4, 2, 3, 5, 6}));
}

TEST_F(IndexTest, RefusesWhatItCannotOrderByChangingNothing) {
  // The calculated field is added as a definition, and the data set is reopened so that the field
  // exists.
  TFieldDef* total = FDataSet->FieldDefs()->Add("Total", ftFloat);
  total->FieldKind = fkCalculated;
  FDataSet->Close();
  FDataSet->Open();
  // The index names a descending field that does not exist; this is found only when the index is
  // selected.
  AddIndex("Broken", "N", "Nope", "");
  FDataSet->SetIndexFieldNames("N");
  FDataSet->Locate("Id", {3});
  struct Case {
    const char* name;
    void (*set)(TClientDataSet&);
    const char* message;
  } const cases[] = {
      {"unknown field", [](TClientDataSet& d) { d.SetIndexFieldNames("Name;Nope"); },
       "Field 'Nope' not found"},
      {"calculated field", [](TClientDataSet& d) { d.SetIndexFieldNames("Total"); },
       "Calculated field 'Total' cannot be used in an index"},
      {"unknown index", [](TClientDataSet& d) { d.SetIndexName("Missing"); },
       "Index 'Missing' not found"},
      {"unknown descending field", [](TClientDataSet& d) { d.SetIndexName("Broken"); },
       "Field 'Nope' not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.set(*FDataSet);
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // After each refusal the index, the cursor on 3 and the shown order are as before.
    EXPECT_EQ(FDataSet->IndexFieldNames(), "N");
    EXPECT_EQ(FDataSet->IndexName(), "");
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 7, 1, 3, 6, 5}));
    // Ids left the cursor at Eof; this puts it back on 3 for the next case.
    FDataSet->Locate("Id", {3});
  }
  // Named while closed, a bad index refuses the opening.
  FDataSet->Close();
  // While closed, a bad field name is accepted, and Open raises and leaves the data set inactive.
  FDataSet->SetIndexFieldNames("Nope");
  EXPECT_THROW(FDataSet->Open(), EDatabaseError);
  EXPECT_FALSE(FDataSet->Active());
  FDataSet->SetIndexFieldNames("Id");
  FDataSet->Open();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

// Random appends, inserts, deletes, key changes, filter changes and index changes, with the
// aggregates in use, checked step by step against a plain list of the rows.
TEST(IndexAndAggregates, StayInStepWithAListThroughRandomChanges) {
  // The model keeps every row in table order, with n as a unique identifier and k null when not
  // set.
  struct Row {
    int n;
    std::optional<int> k;
    std::string t;
  };
  // The texts in index order: folded letters first, then capitals first.
  const std::vector<std::string> texts = {"a", "B", "b", "c"};
  // Rank is the place in texts. Without case, "b" (2) takes the rank of "B" (1), so the two tie
  // and keep table order.
  const auto textRank = [&](const std::string& t, bool caseless) {
    const int rank = static_cast<int>(std::find(texts.begin(), texts.end(), t) - texts.begin());
    return caseless && rank == 2 ? 1 : rank;
  };
  std::vector<Row> model;  // every row in table order
  bool filtered = false;
  int index = 0;  // 0 none, 1 "K", 2 "T;K", 3 K descending then T without case
  // Mirrors the filter "T = 'b'" with foCaseInsensitive and the handler's K != 7; a row with null
  // k passes the handler test here.
  const auto visible = [&](const Row& r) {
    return !filtered || ((r.t == "b" || r.t == "B") && r.k != 7);
  };
  // Null k maps to 0, others to k + 1000 (995 to 1009 for k from -5 to 9), so null sorts first.
  // Case 3 negates, so a null key (0) sorts after every negated key (-995 and below), that is,
  // last in descending order.
  const auto key = [&](const Row& r) {
    const int k = r.k ? *r.k + 1000 : 0;  // null first
    switch (index) {
      case 1:
        return std::make_tuple(k, 0);
      case 2:
        return std::make_tuple(textRank(r.t, false), k);
      case 3:
        return std::make_tuple(-k, textRank(r.t, true));
      default:
        return std::make_tuple(0, 0);
    }
  };
  const auto shown = [&] {
    std::vector<Row> v;
    for (const Row& r : model)
      if (visible(r)) v.push_back(r);
    // stable_sort keeps ties in table order, as the data set does.
    std::stable_sort(v.begin(), v.end(),
                     [&](const Row& a, const Row& b) { return key(a) < key(b); });
    return v;
  };

  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("N", ftInteger);
  ds->FieldDefs()->Add("K", ftInteger);
  ds->FieldDefs()->Add("T", ftString, 4);
  TIndexDef* def = ds->IndexDefs()->Add();
  def->Name = "KDesc";
  def->Fields = "K;T";
  def->DescFields = "K";
  def->CaseInsFields = "T";
  const char* expressions[] = {"SUM(K)", "COUNT(K)", "COUNT(*)", "MIN(K)",
                               "MAX(K)", "AVG(K)",   "MIN(T)",   "MAX(T)"};
  for (const char* expression : expressions) {
    TAggregate* aggregate = ds->Aggregates()->Add();
    aggregate->SetExpression(expression);
    aggregate->SetActive(true);
  }
  ds->SetAggregatesActive(true);
  ds->CreateDataSet();
  // The filter and handler are set now but take effect only when the random steps turn filtering
  // on.
  ds->SetFilterOptions({foCaseInsensitive});
  ds->SetFilter("T = 'b'");
  ds->SetOnFilterRecord(
      [](TDataSet* d, bool& accept) { accept = d->FieldByName("K")->AsInteger() != 7; });
  const auto current = [&] { return ds->FieldByName("N")->AsInteger(); };
  // Follows the expressions in order. SUM and AVG are null without a non-null K. COUNT(K) skips
  // null K, and COUNT(*) counts every shown row. MIN(T) and MAX(T) use the case-keeping rank over
  // all shown rows, whatever their K.
  const auto expectedAggregates = [&](const std::vector<Row>& rows) {
    std::int64_t sum = 0, count = 0;
    std::optional<int> min, max;
    std::optional<std::string> minText, maxText;
    for (const Row& r : rows) {
      if (!minText || textRank(r.t, false) < textRank(*minText, false)) minText = r.t;
      if (!maxText || textRank(r.t, false) > textRank(*maxText, false)) maxText = r.t;
      if (!r.k) continue;
      sum += *r.k;
      ++count;
      min = min ? std::min(*min, *r.k) : *r.k;
      max = max ? std::max(*max, *r.k) : *r.k;
    }
    const auto opt = [](const auto& v) { return v ? TFieldValue(*v) : TFieldValue(); };
    return std::vector<TFieldValue>{
        count ? TFieldValue(sum) : TFieldValue(),
        count,
        static_cast<std::int64_t>(rows.size()),
        opt(min),
        opt(max),
        count ? TFieldValue(static_cast<double>(sum) / static_cast<double>(count)) : TFieldValue(),
        opt(minText),
        opt(maxText)};
  };

  // A fixed seed makes every run take the same steps.
  std::mt19937 random(71);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // Null about one time in six; otherwise a key from -5 to 9.
  const auto randomKey = [&]() -> std::optional<int> {
    if (pick(6) == 0) return std::nullopt;
    return pick(15) - 5;
  };
  const auto setRow = [&](const Row& r) {
    ds->FieldByName("K")->SetValue(r.k ? TFieldValue(*r.k) : TFieldValue());
    ds->FieldByName("T")->SetAsString(r.t);
  };
  int next = 1;
  for (int step = 0; step < 2500; ++step) {
    SCOPED_TRACE(step);
    const std::vector<Row> before = shown();
    // Ops 0 to 14 insert when a row is shown, otherwise append, like 15 to 34. Ops 35 to 49 delete
    // and 50 to 74 change a row. With no row shown, those ops fall through to the filter toggle,
    // since they are below 82. Ops 82 to 91 choose an index, 92 empties, and the rest only check.
    const int op = pick(100);
    const auto goToShown = [&] {
      ds->First();
      // From the first shown row, a random distance below the row count lands on a random shown
      // row.
      ds->MoveBy(pick(static_cast<int>(before.size())));
    };
    if (op < 35) {  // append, or insert before a shown row
      const bool insert = op < 15 && !before.empty();
      Row row{next++, randomKey(), texts[static_cast<std::size_t>(pick(4))]};
      auto at = model.end();
      if (insert) {
        goToShown();
        // Under an index a new row joins the end of the table order.
        if (index == 0)
          at = std::find_if(model.begin(), model.end(),
                            [&](const Row& r) { return r.n == current(); });
        ds->Insert();
      } else {
        ds->Append();
      }
      ds->FieldByName("N")->SetAsInteger(row.n);
      setRow(row);
      ds->Post();
      model.insert(at, row);
      // A posted row that the filter hides need not be current, so only shown rows are checked.
      if (visible(row)) {
        EXPECT_EQ(current(), row.n);
      }
    } else if (op < 50 && !before.empty()) {  // delete a row
      goToShown();
      const int gone = current();
      ds->Delete();
      std::erase_if(model, [&](const Row& r) { return r.n == gone; });
    } else if (op < 75 && !before.empty()) {  // change a row's keys, which may move or hide it
      goToShown();
      const int n = current();
      Row& row = *std::find_if(model.begin(), model.end(), [&](const Row& r) { return r.n == n; });
      if (pick(2) == 0) row.k = randomKey();
      if (pick(2) == 0) row.t = texts[static_cast<std::size_t>(pick(4))];
      ds->Edit();
      setRow(row);
      ds->Post();
      if (visible(row)) {
        EXPECT_EQ(current(), n);
      }
    } else if (op < 82) {
      filtered = !filtered;
      ds->SetFiltered(filtered);
    } else if (op < 92) {
      index = pick(4);
      if (index == 3)
        ds->SetIndexName("KDesc");
      else
        ds->SetIndexFieldNames(index == 0 ? "" : index == 1 ? "K" : "T;K");
    } else if (op == 92) {
      ds->EmptyDataSet();
      model.clear();
    }

    const std::vector<Row> after = shown();
    // After every step the record count matches, and the current record is the model's row at
    // RecNo - 1.
    ASSERT_EQ(ds->RecordCount(), static_cast<int>(after.size()));
    if (!after.empty()) {
      ASSERT_GE(ds->RecNo(), 1);
      ASSERT_EQ(current(), after[static_cast<std::size_t>(ds->RecNo() - 1)].n);
    }
    const std::vector<TFieldValue> expected = expectedAggregates(after);
    for (int i = 0; i < ds->Aggregates()->Count(); ++i)
      ASSERT_EQ(ds->Aggregates()->Items(i)->Value(), expected[static_cast<std::size_t>(i)])
          << ds->Aggregates()->Items(i)->Expression();
    // The full walk runs only every 50 steps; it also leaves the cursor at Eof for the next step.
    if (step % 50 == 0) {
      std::vector<int> walked, wanted;
      for (ds->First(); !ds->Eof(); ds->Next()) walked.push_back(current());
      for (const Row& r : after) wanted.push_back(r.n);
      ASSERT_EQ(walked, wanted);
    }
  }
}

}  // namespace
}  // namespace nephora
