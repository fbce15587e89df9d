// Aggregates of the client data set.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/values/DateUtils.h"

namespace nephora {
namespace {

// All dates fall in January 2024, so Day(1) < Day(2) < Day(3) gives a known MIN and MAX.
TFieldValue Day(int D) {
  return TFieldValue::FromDateTime(EncodeDate(2024, 1, D));
}

// Each test starts with an open, empty client data set holding four stored fields and one
// calculated field. Aggregates added through Aggregate are active but compute only while the data
// set's SetAggregatesActive switch is on.
class AggregateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDataSet = MakeComponent<TClientDataSet>();
    FDataSet->FieldDefs()->Add("Qty", ftInteger);
    FDataSet->FieldDefs()->Add("Price", ftFloat);
    FDataSet->FieldDefs()->Add("Name", ftWideString, 20);
    FDataSet->FieldDefs()->Add("Day", ftDate);
    // Total has no OnCalcFields handler here; it exists so the last test can check that calculated
    // fields are refused.
    FDataSet->FieldDefs()->Add("Total", ftFloat)->FieldKind = fkCalculated;
    FDataSet->CreateDataSet();
  }
  void Add(const TFieldValue& Qty, const TFieldValue& Price, const TFieldValue& Name,
           const TFieldValue& D) {
    FDataSet->Append();
    FDataSet->FieldByName("Qty")->SetValue(Qty);
    FDataSet->FieldByName("Price")->SetValue(Price);
    FDataSet->FieldByName("Name")->SetValue(Name);
    FDataSet->FieldByName("Day")->SetValue(D);
    FDataSet->Post();
  }
  // Names the aggregate after its expression, which lets Find look it up by that text, then
  // activates it.
  TAggregate* Aggregate(const std::string& Expression) {
    TAggregate* aggregate = FDataSet->Aggregates()->Add();
    aggregate->AggregateName = Expression;
    aggregate->SetExpression(Expression);
    aggregate->SetActive(true);
    return aggregate;
  }
  std::unique_ptr<TClientDataSet> FDataSet;
};

// With no records, every aggregate but COUNT is null. In the many case nulls are skipped: SUM(Qty)
// is 2 + 5 - 1 = 6 over three values, so AVG(Qty) is 6 / 3 = 2.0, while COUNT(*) counts all four
// records. SUM(Price) is 1.5 + 0.25 + 3.0 = 4.75. The last expression shows that case, spaces and
// brackets around the field name are accepted.
TEST_F(AggregateTest, EachAggregateOverNoneOneAndManyRecords) {
  const TFieldValue null;
  struct Case {
    const char* expression;
    TFieldValue none, one, many;
  } const cases[] = {
      {"SUM(Qty)", null, 2, 6},
      {"SUM(Price)", null, 1.5, 4.75},
      {"COUNT(Qty)", 0, 1, 3},
      {"COUNT(*)", 0, 1, 4},
      {"MIN(Qty)", null, 2, -1},
      {"MAX(Qty)", null, 2, 5},
      {"AVG(Qty)", null, 2.0, 2.0},
      {"AVG(Price)", null, 1.5, 4.75 / 3},
      {"MIN(Name)", null, "b", "A"},
      {"MAX(Name)", null, "b", "c"},
      {"MIN(Day)", null, Day(2), Day(1)},
      {"MAX(Day)", null, Day(2), Day(3)},
      {" sum ( [Price] ) ", null, 1.5, 4.75},
  };
  std::vector<TAggregate*> aggregates;
  for (const auto& c : cases) aggregates.push_back(Aggregate(c.expression));
  // Takes a pointer to one column of expected values, so one loop checks the none, one and many
  // states against the same aggregates.
  const auto check = [&](TFieldValue Case::*expected) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].expression);
      EXPECT_EQ(aggregates[i]->Value(), cases[i].*expected);
    }
  };
  // Not in use until the data set's switch is on.
  EXPECT_EQ(aggregates[3]->Value(), null);
  EXPECT_FALSE(aggregates[3]->InUse());
  FDataSet->SetAggregatesActive(true);
  EXPECT_TRUE(aggregates[3]->InUse());
  check(&Case::none);
  Add(2, 1.5, "b", Day(2));
  check(&Case::one);
  Add(null, 0.25, "A", Day(1));
  Add(5, null, "c", null);
  Add(-1, 3.0, null, Day(3));
  check(&Case::many);
  // Find matches the name without regard to case.
  EXPECT_EQ(FDataSet->Aggregates()->Find("count(*)"), aggregates[3]);

  // Switched off, closed or inactive, an aggregate has no value.
  aggregates[0]->SetActive(false);
  EXPECT_EQ(aggregates[0]->Value(), null);
  // Closing drops the value; reopening recomputes it from the stored records.
  FDataSet->Close();
  EXPECT_EQ(aggregates[2]->Value(), null);
  FDataSet->Open();
  EXPECT_EQ(aggregates[2]->Value(), TFieldValue(3));
  FDataSet->SetAggregatesActive(false);
  EXPECT_EQ(aggregates[2]->Value(), null);
}

// Qty 4, 9, 1, 9, 6 with Price at half the Qty give a sum of 29 and an average price of 14.5 / 5 =
// 2.9. Aggregates must follow each change without a rebuild. Raising 1 to 5 at price 2.5 gives sum
// 33, minimum 4 and average 16.5 / 5 = 3.3. Deleting one 9 keeps the maximum at 9 because the
// other 9 remains.
TEST_F(AggregateTest, FollowEditsDeletesAndTheFilter) {
  for (int q : {4, 9, 1, 9, 6}) Add(q, q * 0.5, "n" + std::to_string(q), Day(q));
  TAggregate* sum = Aggregate("SUM(Qty)");
  TAggregate* min = Aggregate("MIN(Qty)");
  TAggregate* max = Aggregate("MAX(Qty)");
  TAggregate* avg = Aggregate("AVG(Price)");
  TAggregate* count = Aggregate("COUNT(*)");
  FDataSet->SetAggregatesActive(true);
  // ASSERT_TRUE returns only from this lambda, so a failed Locate still lets the step's checks
  // run.
  const auto at = [&](int q) { ASSERT_TRUE(FDataSet->Locate("Qty", {q})); };
  struct Step {
    const char* name;
    std::function<void()> change;
    TFieldValue sum, min, max, avg, count;
  } const steps[] = {
      {"as added", [] {}, 29, 1, 9, 2.9, 5},
      {"the minimum raised",
       [&] {
         at(1);
         FDataSet->Edit();
         FDataSet->FieldByName("Qty")->SetAsInteger(5);
         FDataSet->FieldByName("Price")->SetAsFloat(2.5);
         FDataSet->Post();
       },
       33, 4, 9, 3.3, 5},
      {"one of two maxima deleted",
       [&] {
         at(9);
         FDataSet->Delete();
       },
       24, 4, 9, 3.0, 4},
      {"the other deleted",
       [&] {
         at(9);
         FDataSet->Delete();
       },
       15, 4, 6, 2.5, 3},
      {"a pending edit does not count",
       [&] {
         at(6);
         FDataSet->Edit();
         FDataSet->FieldByName("Qty")->SetAsInteger(100);
       },
       15, 4, 6, 2.5, 3},
      {"posted", [&] { FDataSet->Post(); }, 109, 4, 100, 2.5, 3},
      {"filtered",
       [&] {
         // Only records the filter admits count, so every value comes from n4 (Qty 4, Price 2.0).
         // A posted record the filter hides changes nothing until the filter is turned off, which
         // gives 109 + 1000 = 1109 and an average of (7.5 + 1.0) / 4 = 2.125.
         FDataSet->SetFilter("Name = 'n4'");
         FDataSet->SetFiltered(true);
       },
       4, 4, 4, 2.0, 1},
      {"a hidden record posted", [&] { Add(1000, 1.0, "n1000", Day(9)); }, 4, 4, 4, 2.0, 1},
      {"unfiltered", [&] { FDataSet->SetFiltered(false); }, 1109, 4, 1000, 2.125, 4},
      {"emptied", [&] { FDataSet->EmptyDataSet(); }, TFieldValue(), TFieldValue(), TFieldValue(),
       TFieldValue(), 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(sum->Value(), step.sum);
    EXPECT_EQ(min->Value(), step.min);
    EXPECT_EQ(max->Value(), step.max);
    EXPECT_EQ(avg->Value(), step.avg);
    EXPECT_EQ(count->Value(), step.count);
  }
}

TEST_F(AggregateTest, SumsStayExactBeyondTheirRange) {
  constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
  // L is added after the data set exists, and it is closed and reopened before L is set or
  // aggregated.
  FDataSet->FieldDefs()->Add("L", ftLargeint);
  FDataSet->Close();
  FDataSet->Open();
  TAggregate* sum = Aggregate("SUM(L)");
  TAggregate* floats = Aggregate("SUM(Price)");
  FDataSet->SetAggregatesActive(true);
  const auto add = [&](const TFieldValue& L, double Price) {
    FDataSet->Append();
    FDataSet->FieldByName("L")->SetValue(L);
    FDataSet->FieldByName("Price")->SetAsFloat(Price);
    FDataSet->Post();
  };
  add(big, 1e20);
  add(1, 1.0);
  // Past the 64-bit range the sum is a float.
  EXPECT_EQ(sum->Value(), TFieldValue(9223372036854775808.0));
  // Removing the record that pushed the sum past the range must give back the exact integer 1, not
  // a float remainder.
  FDataSet->First();
  FDataSet->Delete();
  EXPECT_EQ(sum->Value(), TFieldValue(1));
  // The 1 survives the removal of 1e20, which a plain running float sum loses.
  EXPECT_EQ(floats->Value(), TFieldValue(1.0));
}

// Each bad expression is tried at four points: SetExpression on an aggregate in use, SetActive,
// turning the switch on, and Open. Each must throw EDatabaseError with the same message and leave
// the prior state. The good aggregate keeps its expression and value, the switch stays off, and
// the data set stays closed.
TEST_F(AggregateTest, ExpressionsItCannotComputeChangeNothing) {
  Add(1, 1.0, "x", Day(1));
  TAggregate* good = Aggregate("SUM(Qty)");
  FDataSet->SetAggregatesActive(true);
  struct Case {
    const char* expression;
    const char* message;
  } const cases[] = {
      {"TOTAL(Qty)", "Unsupported aggregate expression 'TOTAL(Qty)'"},
      {"SUM(Qty) + 1", "Unsupported aggregate expression 'SUM(Qty) + 1'"},
      {"SUM(Qty", "Unsupported aggregate expression 'SUM(Qty'"},
      {"SUM(*)", "Unsupported aggregate expression 'SUM(*)'"},
      {"Qty", "Unsupported aggregate expression 'Qty'"},
      {"SUM(Name)", "Aggregate 'SUM(Name)' needs a numeric field"},
      {"AVG(Day)", "Aggregate 'AVG(Day)' needs a numeric field"},
      {"MAX(Nope)", "Field 'Nope' not found"},
      {"COUNT(Total)", "Calculated field 'Total' cannot be used in an aggregate"},
  };
  const auto expectError = [](const std::function<void()>& call, const char* message) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    // In use: the expression is refused.
    expectError([&] { good->SetExpression(c.expression); }, c.message);
    EXPECT_EQ(good->Expression(), "SUM(Qty)");
    EXPECT_EQ(good->Value(), TFieldValue(1));
    // Coming into use: the aggregate stays out of use.
    TAggregate* bad = FDataSet->Aggregates()->Add();
    bad->SetExpression(c.expression);
    expectError([&] { bad->SetActive(true); }, c.message);
    EXPECT_FALSE(bad->Active());
    // Removes the refused aggregate so the next step starts with only the good one.
    bad->Collection()->Delete(bad->Index());
    // With the data set's switch: nothing comes into use.
    FDataSet->SetAggregatesActive(false);
    bad = FDataSet->Aggregates()->Add();
    bad->SetExpression(c.expression);
    bad->SetActive(true);
    expectError([&] { FDataSet->SetAggregatesActive(true); }, c.message);
    EXPECT_FALSE(FDataSet->AggregatesActive());
    EXPECT_FALSE(good->InUse());
    // Opening: the data set stays closed.
    FDataSet->Close();
    FDataSet->SetAggregatesActive(true);
    expectError([&] { FDataSet->Open(); }, c.message);
    EXPECT_FALSE(FDataSet->Active());
    // The bad aggregate must go before reopening, or Open would refuse it again.
    bad->Collection()->Delete(bad->Index());
    FDataSet->Open();
    EXPECT_EQ(good->Value(), TFieldValue(1));
  }
}

}  // namespace
}  // namespace nephora
