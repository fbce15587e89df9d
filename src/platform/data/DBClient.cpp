/*
 * Builds on TDataSet a client data set that loads FileName on open when the file exists and writes
 * it back before closing and when destroyed while open. It also trims trailing spaces of text
 * written to string fields, checks record constraints before each post, orders rows by an index
 * and keeps aggregates. Opening runs the base cursor first, then sets the order, parses the
 * constraints and prepares the aggregates, closing again if any of these raises. Aggregate states
 * live in the TAggregate items: while prepared, the table's observer updates them as rows are
 * shown or hidden, and CountAggregate recounts one from the visible rows on demand.
 */
#include "platform/data/DBClient.h"

#include <algorithm>

#include "platform/data/DBClient_p.h"
#include "platform/data/DB_p.h"
#include "platform/system/Files.h"

namespace nephora {

TCustomClientDataSet::TCustomClientDataSet(TComponent* AOwner)
    : TDataSet(AOwner),
      FIndexDefs(std::make_unique<TIndexDefs>(this)),
      FAggregates(std::make_unique<TAggregates>(this)),
      FConstraints(std::make_unique<TCheckConstraints>(this)),
      FParams(std::make_unique<TParams>(this)),
      FAggregateObserver(std::make_unique<internal::TAggregateObserver>(*this)) {}

// This class's members, the aggregate observer among them, are destroyed before the base TDataSet
// frees the table, so the table's pointer to the observer is cleared here first.
TCustomClientDataSet::~TCustomClientDataSet() {
  // An open data set keeps its records in its file; a destructor has no one to tell of a
  // failure, and runs no events (their handlers may be gone).
  if (Active() && !FileName.empty()) {
    try {
      WriteFile(FileName);
    } catch (...) {
    }
  }
  Table().Observer = nullptr;
}

void TCustomClientDataSet::CreateDataSet() {
  CheckInactive();
  CreateTable();
  Open();
}

void TCustomClientDataSet::EmptyDataSet() {
  CheckBrowseMode();
  ClearRecords();
  CalculateFields();
  DataEvent(deDataSetChange, {});
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TCustomClientDataSet::OpenCursor() {
  // An absent file is no error: the data set opens on whatever table or field definitions it
  // already has.
  if (!FileName.empty() && FileExists(FileName)) LoadFile(FileName);
  TDataSet::OpenCursor();
  // The order, the constraints and the aggregates read the fields the base has just made. If any
  // of them raises, the parsed constraints are dropped and the base cursor is closed, so the data
  // set stays closed.
  try {
    Table().SetOrder(MakeOrder(FIndexFieldNames, FIndexName));
    ParseConstraints();
    if (FAggregatesActive) PrepareAggregates(true);
  } catch (...) {
    FParsedConstraints.clear();
    TDataSet::CloseCursor();
    throw;
  }
}

void TCustomClientDataSet::CloseCursor() {
  PrepareAggregates(false);
  FParsedConstraints.clear();
  TDataSet::CloseCursor();
}

void TCustomClientDataSet::DoBeforeClose() {
  TDataSet::DoBeforeClose();
  // Writes after the BeforeClose handlers have run; SaveToFile posts a modified pending record
  // first, so the file holds it.
  if (!FileName.empty()) SaveToFile(FileName);
}

void TCustomClientDataSet::SaveToFile(const std::string& AFileName) {
  CheckActive();
  const std::string& name = AFileName.empty() ? FileName : AFileName;
  if (name.empty()) Error("Missing file name");
  CheckBrowseMode();
  WriteFile(name);
}

// ---------------------------------------------------------------------------------------------
// Fields and posting

void TCustomClientDataSet::SetFieldData(TField* Field, const TFieldValue& Value) {
  // Unless DisableStringTrim is set, trailing spaces (only ' ') are cut from a text written to a
  // string field. Example: "ab  " is stored as "ab", and "   " becomes the empty text, since
  // find_last_not_of gives npos and npos + 1 is 0.
  if (!DisableStringTrim && Field != nullptr && Value.Kind() == fvString &&
      (Field->DataType() == ftString || Field->DataType() == ftWideString)) {
    const std::string& text = Value.Text();
    const std::size_t kept = text.find_last_not_of(' ') + 1;  // 0 when all blanks
    if (kept != text.size()) {
      TDataSet::SetFieldData(Field, TFieldValue(text.substr(0, kept)));
      return;
    }
  }
  TDataSet::SetFieldData(Field, Value);
}

void TCustomClientDataSet::ParseConstraints() {
  FParsedConstraints.clear();
  for (const TCheckConstraint* constraint : *FConstraints) {
    const std::string& text = constraint->CustomConstraint;
    FParsedConstraints.emplace_back(
        text,
        Trim(text).empty() ? nullptr : internal::TConstraintExpr::Parse(text, *Fields(), this));
  }
}

// Runs against Table().Buffer, the record being posted. Blank constraints are skipped, and the
// first failing one raises with its ErrorMessage or a default text.
void TCustomClientDataSet::CheckConstraints() {
  // The constraints are public fields: a text changed since the last parse is parsed again.
  FParsedConstraints.resize(static_cast<std::size_t>(FConstraints->Count()));
  const std::vector<TFieldValue>& record = Table().Buffer;
  for (int i = 0; i < FConstraints->Count(); ++i) {
    const TCheckConstraint& constraint = *FConstraints->Items(i);
    auto& [text, expr] = FParsedConstraints[static_cast<std::size_t>(i)];
    if (Trim(constraint.CustomConstraint).empty()) continue;
    if (expr == nullptr || text != constraint.CustomConstraint) {
      expr = internal::TConstraintExpr::Parse(constraint.CustomConstraint, *Fields(), this);
      text = constraint.CustomConstraint;
    }
    if (!expr->Holds(record))
      Error(constraint.ErrorMessage.empty()
                ? "Record constraint '" + constraint.CustomConstraint + "' failed"
                : constraint.ErrorMessage);
  }
}

void TCustomClientDataSet::InternalPost() {
  // A constraint failure raises before the base stores anything.
  if (State() == dsEdit || State() == dsInsert) CheckConstraints();
  TDataSet::InternalPost();
}

// ---------------------------------------------------------------------------------------------
// Indexes

std::unique_ptr<internal::TRowOrder> TCustomClientDataSet::MakeOrder(
    const std::string& FieldNames, const std::string& Name) const {
  // A Name found in IndexDefs supplies the fields and their descending and case-insensitive lists;
  // otherwise FieldNames gives ascending, case-sensitive keys, and no names gives nullptr, the
  // table order. Example: Fields "Name;Age" with DescFields "Age" sorts by Name ascending, then by
  // Age descending.
  const TIndexDef* def = Name.empty() ? nullptr : FIndexDefs->Find(Name);
  const std::vector<std::string> names = internal::SplitFieldNames(def ? def->Fields : FieldNames);
  if (names.empty()) return nullptr;
  const auto fieldsOf = [this](const std::string& List) {
    std::vector<const TField*> fields;
    for (const std::string& name : internal::SplitFieldNames(List))
      fields.push_back(FieldByName(name));
    return fields;
  };
  const std::vector<const TField*> descending = fieldsOf(def ? def->DescFields : "");
  const std::vector<const TField*> caseless = fieldsOf(def ? def->CaseInsFields : "");
  std::vector<internal::TIndexOrder::TKey> keys;
  for (const std::string& name : names) {
    const TField* field = FieldByName(name);
    internal::CheckDataField(*field, "an index", this);
    keys.push_back({static_cast<std::size_t>(field->Index()),
                    std::find(descending.begin(), descending.end(), field) != descending.end(),
                    std::find(caseless.begin(), caseless.end(), field) != caseless.end()});
  }
  return std::make_unique<internal::TIndexOrder>(std::move(keys));
}

// The order is built before the names are stored, so a bad name raises and the old index is kept.
// While the data set is closed, the names wait for OpenCursor.
void TCustomClientDataSet::SetIndex(const std::string& FieldNames, const std::string& Name) {
  std::unique_ptr<internal::TRowOrder> order;
  if (Active()) {
    CheckBrowseMode();
    order = MakeOrder(FieldNames, Name);
  }
  FIndexFieldNames = FieldNames;
  FIndexName = Name;
  if (Active()) SetRecordOrder(std::move(order));
}

void TCustomClientDataSet::SetIndexDefs(TIndexDefs* Value) {
  FIndexDefs->Assign(Value);
}

void TCustomClientDataSet::SetConstraints(TCheckConstraints* Value) {
  FConstraints->Assign(Value);
}

void TCustomClientDataSet::SetParams(TParams* Value) {
  FParams->Assign(Value);
}

// ---------------------------------------------------------------------------------------------
// Aggregates

void TCustomClientDataSet::SetAggregatesActive(bool Value) {
  // When the data set is open, the aggregates are prepared or dropped first, so a failing
  // expression leaves the flag unchanged.
  if (Value == FAggregatesActive) return;
  if (Active()) PrepareAggregates(Value);
  FAggregatesActive = Value;
}

void TCustomClientDataSet::SetAggregates(TAggregates* Value) {
  FAggregates->Assign(Value);
  // The new items come into use as the old ones did.
  if (Active() && FAggregatesActive) PrepareAggregates(true);
}

// Turning off detaches the observer before dropping the states. Turning on builds every state
// before installing any, so an unsupported expression raises with the old states and the observer
// untouched; deferred records are filled before the observer is attached.
void TCustomClientDataSet::PrepareAggregates(bool Use) {
  internal::TDataSetTable& table = Table();
  if (!Use) {
    table.Observer = nullptr;
    for (TAggregate* aggregate : *FAggregates) aggregate->FState.reset();
    return;
  }
  std::vector<std::unique_ptr<internal::TAggregateState>> states;
  for (const TAggregate* aggregate : *FAggregates)
    states.push_back(aggregate->Active() ? MakeAggregateState(aggregate->Expression()) : nullptr);
  // The aggregates follow every record's values from now on.
  table.ResolveAll();
  std::size_t i = 0;
  for (TAggregate* aggregate : *FAggregates) aggregate->FState = std::move(states[i++]);
  table.Observer = FAggregateObserver.get();
}

void TCustomClientDataSet::CountAggregate(internal::TAggregateState& State) const {
  // Valid is set before the scan, and ResolveAll fills deferred records so every visible row has
  // values to add.
  State.Clear();
  State.Valid = true;
  internal::TDataSetTable& table = Table();
  table.ResolveAll();
  for (const internal::TDataSetRow* row = table.FirstRow(); row != nullptr;
       row = internal::TDataSetTable::NextRow(row))
    if (row->Visible) State.Add(row->Values);
}

}  // namespace nephora
