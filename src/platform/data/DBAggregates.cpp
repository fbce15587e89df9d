// Aggregates of the client data set: the expression, the running totals and the items.

#include <cctype>
#include <cmath>

#include "platform/data/DBClient.h"
#include "platform/data/DBClient_p.h"
#include "platform/data/DB_p.h"

namespace nephora {

namespace internal {

namespace {

// Widens an integer value to double and reads any other kind as a float; Add and Remove call it
// only for sums and averages, which MakeAggregateState limits to integer and float fields.
double AggregateNumber(const TFieldValue& Value) noexcept {
  return Value.Kind() == fvInteger ? static_cast<double>(Value.Integer()) : Value.Float();
}

bool IsAggregateBlank(char C) noexcept {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

}  // namespace

// Compares the key columns in FKeys order: the first column that differs decides, with its sign
// flipped for a descending key, and 0 means every key column is equal. Example: keys (Name
// ascending, Age descending) put (Ann, 40) before (Ann, 30).
int TIndexOrder::Compare(const std::vector<TFieldValue>& A,
                         const std::vector<TFieldValue>& B) const noexcept {
  for (const TKey& key : FKeys) {
    const int c = CompareFieldValues(A[key.Column], B[key.Column], key.CaseInsensitive);
    if (c != 0) return key.Descending ? -c : c;
  }
  return 0;
}

// Appends each key column's sort key to Out in key order. When a column yields none, it returns
// false at once, and Out may still hold the bytes already appended.
bool TIndexOrder::AppendSortKey(const std::vector<TFieldValue>& Record, std::string& Out) const {
  for (const TKey& key : FKeys) {
    const std::size_t start = Out.size();
    if (!internal::AppendSortKey(Record[key.Column], key.CaseInsensitive, Out)) return false;
    // Each column's key ends itself, so its inverted bytes give the reverse order.
    if (key.Descending)
      for (std::size_t i = start; i < Out.size(); ++i) Out[i] = static_cast<char>(~Out[i]);
  }
  return true;
}

void TAggregateState::Clear() noexcept {
  Valid = false;
  Count = 0;
  IntSum = 0;
  Overflow = false;
  FloatSum = Compensation = 0;
  Min = Max = TFieldValue();
}

// Compensated summation: t is the rounded new sum, and the bracketed term recovers what rounding
// dropped, taken from the side of the operand with the larger magnitude. Example: FloatSum 1e16
// plus X 1 rounds t to 1e16, and Compensation gains (1e16 - 1e16) + 1 = 1, which Result adds back.
void TAggregateState::AddFloat(double X) noexcept {
  const double t = FloatSum + X;
  if (std::fabs(FloatSum) >= std::fabs(X))
    Compensation += (FloatSum - t) + X;
  else
    Compensation += (X - t) + FloatSum;
  FloatSum = t;
}

// COUNT(*) counts every row, nulls included. The other functions skip null values, so COUNT(field)
// counts the non-null ones and AVG divides by that count.
void TAggregateState::Add(const std::vector<TFieldValue>& Record) {
  if (Function == afCountAll) {
    ++Count;
    return;
  }
  const TFieldValue& value = Record[Column];
  if (value.IsNull()) return;
  ++Count;
  switch (Function) {
    case afSum:
    case afAvg:
      // The exact integer sum stops at the first overflow, because the flag short-circuits later
      // additions. The float sum is always kept beside it, so Result can fall back to it.
      if (IntegerField && !Overflow && __builtin_add_overflow(IntSum, value.Integer(), &IntSum))
        Overflow = true;
      AddFloat(AggregateNumber(value));
      break;
    case afMin:
      if (Min.IsNull() || CompareFieldValues(value, Min, false) < 0) Min = value;
      break;
    case afMax:
      if (Max.IsNull() || CompareFieldValues(value, Max, false) > 0) Max = value;
      break;
    default:
      break;
  }
}

// Undoes Add for a row that leaves the visible set. Where the old total cannot be recovered, it
// clears Valid instead, and the next TAggregate::Value recounts from the visible rows.
void TAggregateState::Remove(const std::vector<TFieldValue>& Record) noexcept {
  if (Function == afCountAll) {
    --Count;
    return;
  }
  const TFieldValue& value = Record[Column];
  if (value.IsNull()) return;
  --Count;
  switch (Function) {
    case afSum:
    case afAvg:
      if (IntegerField && (Overflow || __builtin_sub_overflow(IntSum, value.Integer(), &IntSum))) {
        Valid = false;
        return;
      }
      AddFloat(-AggregateNumber(value));
      break;
    case afMin:
      // Removing a value equal to the current minimum leaves the next smallest one unknown, so the
      // state is marked for a recount; any other removal leaves Min as it is.
      if (CompareFieldValues(value, Min, false) == 0) Valid = false;
      break;
    case afMax:
      if (CompareFieldValues(value, Max, false) == 0) Valid = false;
      break;
    default:
      break;
  }
}

// Counts are returned even when 0; a sum or average is null when no non-null value was added. An
// integer sum stays an integer until it overflows, then becomes a float. Example: integer values 1
// and 2 give SUM 3 and AVG 3 / 2 = 1.5.
TFieldValue TAggregateState::Result() const {
  const auto sum = [this]() -> double {
    if (IntegerField && !Overflow) return static_cast<double>(IntSum);
    return std::isfinite(FloatSum) ? FloatSum + Compensation : FloatSum;
  };
  switch (Function) {
    case afCount:
    case afCountAll:
      return Count;
    case afSum:
      if (Count == 0) return {};
      if (IntegerField && !Overflow) return IntSum;
      return sum();
    case afAvg:
      if (Count == 0) return {};
      return sum() / static_cast<double>(Count);
    case afMin:
      return Min;
    case afMax:
      return Max;
  }
  return {};
}

// Adds a newly visible row only to valid states; an invalid state will be recounted from the table
// anyway.
void TAggregateObserver::RowShown(const std::vector<TFieldValue>& Values) {
  for (TAggregate* aggregate : *FDataSet.FAggregates)
    if (aggregate->FState != nullptr && aggregate->FState->Valid) aggregate->FState->Add(Values);
}

void TAggregateObserver::RowHidden(const std::vector<TFieldValue>& Values) noexcept {
  for (TAggregate* aggregate : *FDataSet.FAggregates)
    if (aggregate->FState != nullptr) aggregate->FState->Remove(Values);
}

void TAggregateObserver::RowsReset() noexcept {
  for (TAggregate* aggregate : *FDataSet.FAggregates)
    if (aggregate->FState != nullptr) aggregate->FState->Valid = false;
}

}  // namespace internal

// Parses FUNCTION(argument) into a state. Example: "  sum ( [Price] ) " gives the function SUM and
// the argument Price. The name is letters only and is matched without case; the closing
// parenthesis is the last one in the text, and only blanks may follow it.
std::unique_ptr<internal::TAggregateState> TCustomClientDataSet::MakeAggregateState(
    const std::string& Expression) const {
  using internal::TAggregateState;
  const auto unsupported = [&]() {
    Error("Unsupported aggregate expression '" + Expression + "'");
  };
  // FUNCTION ( * | name | [name] ), blanks allowed between the parts.
  std::size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < Expression.size() && internal::IsAggregateBlank(Expression[pos])) ++pos;
  };
  skipBlanks();
  const std::size_t nameStart = pos;
  while (pos < Expression.size() && std::isalpha(static_cast<unsigned char>(Expression[pos])))
    ++pos;
  const std::string function = UpperCase(Expression.substr(nameStart, pos - nameStart));
  skipBlanks();
  if (pos >= Expression.size() || Expression[pos] != '(') unsupported();
  ++pos;
  const std::size_t close = Expression.rfind(')');
  if (close == std::string::npos || close < pos) unsupported();
  for (std::size_t i = close + 1; i < Expression.size(); ++i)
    if (!internal::IsAggregateBlank(Expression[i])) unsupported();
  std::string argument = Trim(std::string_view(Expression).substr(pos, close - pos));
  if (argument.size() >= 2 && argument.front() == '[' && argument.back() == ']')
    argument = Trim(std::string_view(argument).substr(1, argument.size() - 2));

  auto state = std::make_unique<TAggregateState>();
  if (function == "SUM")
    state->Function = TAggregateState::afSum;
  else if (function == "COUNT")
    state->Function = argument == "*" ? TAggregateState::afCountAll : TAggregateState::afCount;
  else if (function == "MIN")
    state->Function = TAggregateState::afMin;
  else if (function == "MAX")
    state->Function = TAggregateState::afMax;
  else if (function == "AVG")
    state->Function = TAggregateState::afAvg;
  else
    unsupported();
  // Only COUNT(*) skips the field lookup; SUM(*) and the like reach the check below, which rejects
  // the '*'.
  if (state->Function == TAggregateState::afCountAll) return state;
  if (argument.empty() || argument.find_first_of("*()[]") != std::string::npos) unsupported();
  const TField* field = FieldByName(argument);
  internal::CheckDataField(*field, "an aggregate", this);
  const TFieldValueKind kind = internal::NativeKind(field->DataType());
  if ((state->Function == TAggregateState::afSum || state->Function == TAggregateState::afAvg) &&
      kind != fvInteger && kind != fvFloat)
    Error("Aggregate '" + Expression + "' needs a numeric field");
  state->Column = static_cast<std::size_t>(field->Index());
  state->IntegerField = kind == fvInteger;
  return state;
}

// ---------------------------------------------------------------------------------------------
// Items

TAggregate::TAggregate() = default;
TAggregate::~TAggregate() = default;

void TAggregate::Assign(const TPersistent* Source) {
  if (const auto* other = dynamic_cast<const TAggregate*>(Source)) {
    AggregateName = other->AggregateName;
    FExpression = other->FExpression;
    FActive = other->FActive;
    FState.reset();  // the data set puts it in use again
    return;
  }
  TCollectionItem::Assign(Source);
}

TCustomClientDataSet* TAggregate::DataSet() const {
  return Collection() ? dynamic_cast<TCustomClientDataSet*>(Collection()->Owner()) : nullptr;
}

// While the item is in use, the new text is parsed first, so an unsupported expression raises and
// leaves both the expression and the state unchanged.
void TAggregate::SetExpression(const std::string& Value) {
  if (FState != nullptr) FState = DataSet()->MakeAggregateState(Value);
  FExpression = Value;
}

// Turning on makes a state only when the data set is open with aggregates active; otherwise the
// state waits for PrepareAggregates. A failing parse raises before FActive changes.
void TAggregate::SetActive(bool Value) {
  if (Value == FActive) return;
  TCustomClientDataSet* dataSet = DataSet();
  if (!Value)
    FState.reset();
  else if (dataSet != nullptr && dataSet->Active() && dataSet->AggregatesActive())
    FState = dataSet->MakeAggregateState(FExpression);
  FActive = Value;
}

// Null when the aggregate is not in use; an invalid state is recounted over the visible rows
// before its result is read.
TFieldValue TAggregate::Value() const {
  if (FState == nullptr) return {};
  if (!FState->Valid) DataSet()->CountAggregate(*FState);
  return FState->Result();
}

TAggregate* TAggregates::Find(const std::string& Name) const {
  for (TAggregate* aggregate : *this)
    if (SameText(aggregate->AggregateName, Name)) return aggregate;
  return nullptr;
}

}  // namespace nephora
