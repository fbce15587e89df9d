/*
 * Data-set behaviour rests on two record slots: FRecords holds the stored rows and FBuffer holds
 * the one being edited or inserted. ActiveRecord picks between them by state, and fields read and
 * write through it. Edit and Append fill the buffer, Post moves it into FRecords, and Cancel drops
 * it. Cursor moves post a pending change first.
 */
#include "platform/DB.h"

#include "platform/SysUtils.h"

namespace nephora {

namespace {
// Both messages are shared by several methods.
constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
constexpr const char* kClosed = "Cannot perform this operation on a closed dataset";
}  // namespace

void TFieldDefs::Add(const std::string& Name, TFieldType DataType, int Size) {
  TFieldDef* def = Add();
  def->Name = Name;
  def->DataType = DataType;
  def->Size = Size;
}

TField::TField(TDataSet* ADataSet, const TFieldDef& Def, int Index)
    : FDataSet(ADataSet),
      FFieldName(Def.Name),
      FDataType(Def.DataType),
      FSize(Def.Size),
      FIndex(Index) {}

std::string TField::AsString() const {
  const TDataSet::TRecord* record = FDataSet->ActiveRecord();
  if (record == nullptr || static_cast<std::size_t>(FIndex) >= record->size()) return {};
  const auto& value = (*record)[static_cast<std::size_t>(FIndex)];
  return value ? *value : std::string();
}

bool TField::IsNull() const {
  const TDataSet::TRecord* record = FDataSet->ActiveRecord();
  return record == nullptr || static_cast<std::size_t>(FIndex) >= record->size() ||
         !(*record)[static_cast<std::size_t>(FIndex)];
}

void TField::SetAsString(const std::string& Value) {
  const TDataSetState state = FDataSet->State();
  if (state != dsEdit && state != dsInsert) throw EDatabaseError(kNotEditing);
  // at checks the index against the buffer before the value is written.
  FDataSet->FBuffer.at(static_cast<std::size_t>(FIndex)) = Value;
}

void TField::Clear() {
  const TDataSetState state = FDataSet->State();
  if (state != dsEdit && state != dsInsert) throw EDatabaseError(kNotEditing);
  FDataSet->FBuffer.at(static_cast<std::size_t>(FIndex)).reset();
}

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)].get();
}

TField* TFields::FindField(const std::string& FieldName) const {
  for (const auto& field : FItems)
    if (SameText(field->FieldName(), FieldName)) return field.get();
  return nullptr;
}

TField* TFields::FieldByName(const std::string& FieldName) const {
  TField* field = FindField(FieldName);
  if (field == nullptr) throw EDatabaseError("Field '" + FieldName + "' not found");
  return field;
}

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), FFieldDefs(this) {}

TDataSet::~TDataSet() = default;

void TDataSet::SetActive(bool Value) {
  if (Value == Active()) return;
  // Closing drops the fields and any pending buffer but keeps FRecords.
  if (!Value) {
    FState = dsInactive;
    FBuffer.clear();
    FFields.FItems.clear();
    FCurrent = -1;
    FEof = true;
    return;
  }
  for (int i = 0; i < FFieldDefs.Count(); ++i)
    FFields.FItems.push_back(std::make_unique<TField>(this, *FFieldDefs.Items(i), i));
  // Records made under other definitions get one value per field.
  for (TRecord& record : FRecords) record.resize(FFields.FItems.size());
  FState = dsBrowse;
  // First runs in browse state, so nothing is posted, and on an empty table Eof becomes true.
  First();
}

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError(kClosed);
}

void TDataSet::CheckBrowse() {
  CheckActive();
  // Leaving edit or insert state posts the change rather than dropping it.
  if (FState == dsEdit || FState == dsInsert) Post();
}

const TDataSet::TRecord* TDataSet::ActiveRecord() const {
  switch (FState) {
    case dsEdit:
    case dsInsert:
      return &FBuffer;
    case dsBrowse:
      return FCurrent >= 0 ? &FRecords[static_cast<std::size_t>(FCurrent)] : nullptr;
    case dsInactive:
      break;
  }
  return nullptr;
}

void TDataSet::First() {
  CheckBrowse();
  FCurrent = FRecords.empty() ? -1 : 0;
  FEof = FRecords.empty();
}

void TDataSet::Next() {
  CheckBrowse();
  // With 3 records and the cursor on index 2, Next sets Eof and the cursor stays on the last
  // record.
  if (FCurrent + 1 < RecordCount())
    ++FCurrent;
  else
    FEof = true;
}

void TDataSet::Edit() {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) return;
  // With no current record, Edit starts a new record instead.
  if (FRecords.empty() || FCurrent < 0) {
    Append();
    return;
  }
  FBuffer = FRecords[static_cast<std::size_t>(FCurrent)];
  FState = dsEdit;
}

void TDataSet::Append() {
  CheckBrowse();
  FBuffer.assign(FFields.FItems.size(), std::nullopt);
  FState = dsInsert;
}

void TDataSet::Post() {
  CheckActive();
  if (FState == dsEdit) {
    FRecords[static_cast<std::size_t>(FCurrent)] = std::move(FBuffer);
  } else if (FState == dsInsert) {
    FRecords.push_back(std::move(FBuffer));
    // An inserted record becomes the current one.
    FCurrent = RecordCount() - 1;
  } else {
    throw EDatabaseError(kNotEditing);
  }
  FBuffer.clear();
  FState = dsBrowse;
  // Eof is cleared, because there is now a current record.
  FEof = false;
}

void TDataSet::Cancel() {
  // Cancel has no active check; outside edit or insert state it does nothing, and after a
  // cancelled Append the cursor is where it was.
  if (FState != dsEdit && FState != dsInsert) return;
  FBuffer.clear();
  FState = dsBrowse;
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  // The old data set is unhooked so it no longer notifies this source.
  if (FDataSet != nullptr) RemoveFreeNotification(FDataSet);
  FDataSet = Value;
  if (Value != nullptr) FreeNotification(Value);
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  // The reference is cleared before the base handling runs, so no dangling pointer is left when
  // the data set goes away.
  if (Operation == opRemove && AComponent != nullptr && AComponent == FDataSet) FDataSet = nullptr;
  TComponent::Notification(AComponent, Operation);
}

}  // namespace nephora
