// Calculated fields, read-only data sets, record constraints and string trimming.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"

namespace nephora {
namespace {

// A call that returns normally counts as a failure, as does an error whose message differs from
// Message.
void ExpectDataSetError(const std::function<void()>& Call, const std::string& Message) {
  try {
    Call();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), Message);
  }
}

// Three priced lines with a calculated total and label.
class CalcFieldTest : public ::testing::Test {
 protected:
  // The handler counts its calls and records the state it ran in. It sets Total to Price × FFactor
  // × Qty and Label to the name, " x" and the quantity. Changing FFactor between visits shows
  // whether a value was recomputed or read back. SetUp ends on the first record, pen.
  void SetUp() override {
    FDataSet = MakeComponent<TClientDataSet>();
    FDataSet->FieldDefs()->Add("Name", ftWideString, 20);
    FDataSet->FieldDefs()->Add("Price", ftFloat);
    FDataSet->FieldDefs()->Add("Qty", ftInteger);
    FDataSet->FieldDefs()->Add("Total", ftFloat)->FieldKind = fkCalculated;
    FDataSet->FieldDefs()->Add("Label", ftWideString, 30)->FieldKind = fkCalculated;
    FDataSet->OnCalcFields = [this](TDataSet* d) {
      ++FCalls;
      FStates.push_back(d->State());
      d->FieldByName("Total")->SetAsFloat(d->FieldByName("Price")->AsFloat() * FFactor *
                                          d->FieldByName("Qty")->AsInteger());
      d->FieldByName("Label")->SetAsString(d->FieldByName("Name")->AsString() + " x" +
                                           d->FieldByName("Qty")->AsString());
    };
    FDataSet->CreateDataSet();
    Add("pen", 1.5, 2);
    Add("ink", 4.0, 3);
    Add("pad", 2.0, 5);
    FDataSet->First();
  }
  void Add(const char* Name, double Price, int Qty) {
    FDataSet->Append();
    FDataSet->FieldByName("Name")->SetAsString(Name);
    FDataSet->FieldByName("Price")->SetAsFloat(Price);
    FDataSet->FieldByName("Qty")->SetAsInteger(Qty);
    FDataSet->Post();
  }
  double Total() { return FDataSet->FieldByName("Total")->AsFloat(); }
  std::string Label() { return FDataSet->FieldByName("Label")->AsString(); }

  std::unique_ptr<TClientDataSet> FDataSet;
  int FCalls = 0;
  double FFactor = 1;
  // Data set state seen by each OnCalcFields call, in call order.
  std::vector<TDataSetState> FStates;
};

TEST_F(CalcFieldTest, ComputedWhenARecordBecomesCurrentNeverStored) {
  FDataSet->Next();
  const TBookmark ink = FDataSet->GetBookmark();
  FDataSet->First();
  struct Case {
    const char* name;
    std::function<void(TDataSet&)> move;
    double total;
    const char* label;
  } const cases[] = {
      {"first", [](TDataSet& d) { d.First(); }, 3.0, "pen x2"},
      {"next", [](TDataSet& d) { d.Next(); }, 12.0, "ink x3"},
      {"last", [](TDataSet& d) { d.Last(); }, 10.0, "pad x5"},
      {"prior", [](TDataSet& d) { d.Prior(); }, 12.0, "ink x3"},
      {"locate", [](TDataSet& d) { d.Locate("Name", {"pen"}); }, 3.0, "pen x2"},
      {"bookmark", [&](TDataSet& d) { d.GotoBookmark(ink); }, 12.0, "ink x3"},
      {"reopened",
       [](TDataSet& d) {
         d.Close();
         d.Open();
       },
       3.0, "pen x2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FCalls = 0;
    FStates.clear();
    c.move(*FDataSet);
    EXPECT_EQ(FCalls, 1);
    EXPECT_EQ(FStates, std::vector<TDataSetState>{dsCalcFields});
    EXPECT_EQ(Total(), c.total);
    EXPECT_EQ(Label(), c.label);
    EXPECT_EQ(FDataSet->State(), dsBrowse);
  }
  // Nothing was stored: a new rule shows on the next visit.
  FFactor = 10;
  FDataSet->Last();
  EXPECT_EQ(Total(), 100.0);

  // Only the handler writes calculated fields, and it writes nothing else.
  FDataSet->Edit();
  ExpectDataSetError([&] { FDataSet->FieldByName("Total")->SetAsFloat(1); },
                     "Field 'Total' cannot be modified");
  FDataSet->Cancel();
  std::string inHandler;
  // Writing a stored field inside the handler throws there. This handler catches the error, so
  // First still succeeds and Price keeps 1.5. Total reads null because this handler never sets it.
  FDataSet->OnCalcFields = [&](TDataSet* d) {
    try {
      d->FieldByName("Price")->SetAsFloat(0);
    } catch (const EDatabaseError& e) {
      inHandler = e.Message();
    }
  };
  FDataSet->First();
  EXPECT_EQ(inHandler, "Field 'Price' cannot be modified");
  EXPECT_EQ(FDataSet->FieldByName("Price")->AsFloat(), 1.5);
  EXPECT_TRUE(FDataSet->FieldByName("Total")->IsNull());  // cleared, not set

  // Filters read stored values only.
  FDataSet->SetFilter("Total = 3");
  // Turning the filter on is the step that rejects a filter naming a calculated field.
  ExpectDataSetError([&] { FDataSet->SetFiltered(true); },
                     "Calculated field 'Total' cannot be used in a filter");
}

// With AutoCalcFields on, each field set in dsEdit reruns the handler: two sets, two calls, and
// Total reads 3.0 × 10 = 30 before Post. With it off, Total keeps the stale 1.5 × 2 = 3.0 until
// Post recomputes it. Each case ends by restoring pen's Qty 2 and Price 1.5.
TEST_F(CalcFieldTest, AutoCalcFieldsFollowsEachChangeInEditMode) {
  struct Case {
    bool autoCalc;
    double whileEditing;
    int calls;
  } const cases[] = {{true, 30.0, 2}, {false, 3.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.autoCalc);
    FDataSet->AutoCalcFields = c.autoCalc;
    FDataSet->First();
    FDataSet->Edit();
    FCalls = 0;
    FDataSet->FieldByName("Qty")->SetAsInteger(10);
    FDataSet->FieldByName("Price")->SetAsFloat(3.0);
    EXPECT_EQ(Total(), c.whileEditing);
    FDataSet->Post();
    EXPECT_EQ(Total(), 30.0);
    EXPECT_EQ(FCalls, c.calls + 1);  // and once when posted
    FDataSet->Edit();
    FDataSet->FieldByName("Qty")->SetAsInteger(2);
    FDataSet->FieldByName("Price")->SetAsFloat(1.5);
    FDataSet->Post();
  }
  // A new record is computed when it begins, before any field is set.
  FDataSet->AutoCalcFields = false;
  FCalls = 0;
  FDataSet->Append();
  EXPECT_EQ(FCalls, 1);
  // Price and Qty are still null here: the product reads as 0, and Name and Qty read as empty
  // strings, so Label is " x".
  EXPECT_EQ(Total(), 0.0);
  EXPECT_EQ(Label(), " x");
  FDataSet->Cancel();
  EXPECT_EQ(Total(), 10.0);  // back on the last record
}

// Once ReadOnly is set, each change must throw one of two accepted messages. The data set must
// then stay in dsBrowse with both records, and the first record's name unchanged.
TEST(ClientDataSet, ReadOnlyRefusesEachChange) {
  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("Name", ftWideString, 20);
  ds->CreateDataSet();
  for (const char* name : {"a", "b"}) {
    ds->Append();
    ds->FieldByName("Name")->SetAsString(name);
    ds->Post();
  }
  ds->ReadOnly = true;
  struct Case {
    const char* name;
    void (*change)(TDataSet&);
  } const cases[] = {
      {"edit", [](TDataSet& d) { d.Edit(); }},
      {"insert", [](TDataSet& d) { d.Insert(); }},
      {"append", [](TDataSet& d) { d.Append(); }},
      {"delete", [](TDataSet& d) { d.Delete(); }},
      {"set a field", [](TDataSet& d) { d.FieldByName("Name")->SetAsString("x"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ds->First();
    try {
      c.change(*ds);
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message() == "Cannot modify a read-only dataset" ||
                  e.Message() == "Dataset not in edit or insert mode")
          << e.Message();
    }
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "a");
  }
}

// Defines the fields without creating the data set, so each test adds its constraints before it
// creates or opens it.
class ConstraintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDataSet = MakeComponent<TClientDataSet>();
    FDataSet->FieldDefs()->Add("Qty", ftInteger);
    FDataSet->FieldDefs()->Add("Price", ftFloat);
    FDataSet->FieldDefs()->Add("Name", ftWideString, 20);
  }
  // An empty ErrorMessage makes a failure report a message that quotes the constraint text
  // instead.
  void Constrain(const char* Text, const char* Message) {
    TCheckConstraint* c = FDataSet->Constraints()->Add();
    c->CustomConstraint = Text;
    c->ErrorMessage = Message;
  }
  void Set(const TFieldValue& Qty, const TFieldValue& Price, const TFieldValue& Name) {
    FDataSet->FieldByName("Qty")->SetValue(Qty);
    FDataSet->FieldByName("Price")->SetValue(Price);
    FDataSet->FieldByName("Name")->SetValue(Name);
  }
  std::unique_ptr<TClientDataSet> FDataSet;
};

// Each case is posted as an insert and, once a record is stored, as an edit of the first record. A
// failing post must throw its message, pass the same message to OnPostError, and keep the insert
// or edit state. After Cancel, the record count and the first record's Qty must be as before.
// Comparisons with null pass, "Admin" passes where "admin" fails, and a blank constraint is
// ignored.
TEST_F(ConstraintTest, AViolatedConstraintRefusesThePostWithItsMessage) {
  Constrain("Qty > 0 AND Qty < 100", "Quantity must be between 1 and 99");
  Constrain("Name IS NOT NULL", "");
  Constrain("[Name] <> 'admin'", "Reserved name");
  Constrain("Price <> 0", "Price cannot be zero");
  Constrain("  ", "an empty constraint checks nothing");
  FDataSet->CreateDataSet();
  const TFieldValue null;
  struct Case {
    TFieldValue qty, price, name;
    const char* message;  // "" when the post goes through
  } const cases[] = {
      {1, 1.0, "pen", ""},
      {0, 1.0, "pen", "Quantity must be between 1 and 99"},
      {100, 1.0, "pen", "Quantity must be between 1 and 99"},
      {null, 1.0, "pen", ""},  // a comparison with null holds
      {5, 1.0, null, "Record constraint 'Name IS NOT NULL' failed"},
      {5, 1.0, "admin", "Reserved name"},
      {5, 1.0, "Admin", ""},
      {5, 0.0, "pen", "Price cannot be zero"},
      {5, null, "pen", ""},
  };
  int stored = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    for (const bool editing : {false, true}) {
      TFieldValue before;
      if (editing) {
        // On the first case nothing is stored yet, so there is no record to edit.
        if (stored == 0) continue;
        FDataSet->First();
        before = FDataSet->FieldByName("Qty")->Value();
        FDataSet->Edit();
      } else {
        FDataSet->Append();
      }
      Set(c.qty, c.price, c.name);
      if (*c.message == '\0') {
        FDataSet->Post();
        if (!editing) ++stored;
        EXPECT_EQ(FDataSet->FieldByName("Qty")->Value(), c.qty);
        continue;
      }
      std::string told;
      FDataSet->OnPostError = [&](TDataSet*, EDatabaseError& e, TDataAction&) {
        told = e.Message();
      };
      ExpectDataSetError([&] { FDataSet->Post(); }, c.message);
      EXPECT_EQ(told, c.message);
      EXPECT_EQ(FDataSet->State(), editing ? dsEdit : dsInsert);
      FDataSet->Cancel();
      FDataSet->OnPostError = {};
      EXPECT_EQ(FDataSet->RecordCount(), stored);
      if (editing) {
        EXPECT_EQ(FDataSet->FieldByName("Qty")->Value(), before);
      }
    }
  }
}

// Open refuses these forms: >=, IS NULL, OR, BETWEEN, a literal on the left, an unknown field, and
// a literal the field's type cannot read. It must throw and leave the data set closed. A
// constraint switched to one of them while open is caught at the next Post instead.
TEST_F(ConstraintTest, OtherFormsAreRefusedWhenTheDataSetOpens) {
  struct Case {
    const char* text;
    const char* message;
  } const cases[] = {
      {"Qty >= 1", "Invalid constraint expression 'Qty >= 1'"},
      {"Qty IS NULL", "Invalid constraint expression 'Qty IS NULL'"},
      {"Qty > 1 OR Qty < 0", "Invalid constraint expression 'Qty > 1 OR Qty < 0'"},
      {"Qty BETWEEN 1 AND 5", "Invalid constraint expression 'Qty BETWEEN 1 AND 5'"},
      {"1 < Qty", "Invalid constraint expression '1 < Qty'"},
      {"Nope = 1", "Field 'Nope' not found"},
      {"Qty > 'x'", "'x' is not a valid integer value for field 'Qty'"},
  };
  FDataSet->CreateDataSet();
  FDataSet->Close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FDataSet->Constraints()->Clear();
    Constrain(c.text, "");
    ExpectDataSetError([&] { FDataSet->Open(); }, c.message);
    EXPECT_FALSE(FDataSet->Active());
    // Changed while open, it is refused at the next post.
    FDataSet->Constraints()->Items(0)->CustomConstraint = "Qty > 0";
    FDataSet->Open();
    FDataSet->Constraints()->Items(0)->CustomConstraint = c.text;
    FDataSet->Append();
    ExpectDataSetError([&] { FDataSet->Post(); }, c.message);
    FDataSet->Cancel();
    FDataSet->Close();
  }
}

// Trailing spaces are cut from ftString and ftWideString values, but leading blanks and a trailing
// tab stay, and an all-space value becomes empty. ftWideMemo keeps its blanks, and
// DisableStringTrim keeps them for every type.
TEST(ClientDataSet, TrailingBlanksOfStringsAreCutUnlessDisabled) {
  struct Case {
    bool disabled;
    TFieldType type;
    const char* value;
    const char* stored;
  } const cases[] = {
      {false, ftString, "ab  ", "ab"},     {false, ftWideString, "  äb ", "  äb"},
      {false, ftString, "   ", ""},        {false, ftString, "a\t ", "a\t"},
      {false, ftWideMemo, "ab  ", "ab  "}, {true, ftString, "ab  ", "ab  "},
      {true, ftWideString, "ab ", "ab "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A fresh data set per case, so DisableStringTrim and the field type are in place before
    // CreateDataSet.
    auto ds = MakeComponent<TClientDataSet>();
    ds->DisableStringTrim = c.disabled;
    ds->FieldDefs()->Add("S", c.type, 10);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("S")->SetAsString(c.value);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("S")->AsString(), c.stored);
  }
}

}  // namespace
}  // namespace nephora
