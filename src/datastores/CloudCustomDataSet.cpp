#include "datastores/CloudCustomDataSet.h"

#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// The module's own word helpers for the packed version numbers.
namespace clouddataset_words {

std::uint16_t Hiword(std::uint32_t Value) {
  return static_cast<std::uint16_t>(Value >> 16);
}

std::uint16_t LoWord(std::uint32_t Value) {
  return static_cast<std::uint16_t>(Value & 0xFFFF);
}

std::uint16_t MakeWord(std::uint8_t Low, std::uint8_t High) {
  return static_cast<std::uint16_t>(Low | (High << 8));
}

std::uint32_t MakeLong(std::uint16_t Low, std::uint16_t High) {
  return static_cast<std::uint32_t>(Low) | (static_cast<std::uint32_t>(High) << 16);
}

// Version 1.0.1.0 of the data set and the adapter.
std::uint32_t CloudDataSetVersion() {
  return MakeLong(MakeWord(0, 1), MakeWord(0, 1));
}

// The four bytes a.b.c.d joined by ".".
std::string CloudDataSetVersionText(std::uint32_t Nr) {
  const std::uint16_t high = Hiword(Nr);
  const std::uint16_t low = LoWord(Nr);
  return IntToStr(high >> 8) + "." + IntToStr(high & 0xFF) + "." + IntToStr(low >> 8) + "." +
         IntToStr(low & 0xFF);
}

}  // namespace clouddataset_words

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomCloudDataAdapter

void TCustomCloudDataAdapter::First() {
  throw EAbstractError();
}

void TCustomCloudDataAdapter::Next() {
  throw EAbstractError();
}

bool TCustomCloudDataAdapter::Eof() {
  throw EAbstractError();
}

void TCustomCloudDataAdapter::GetFieldDefs(TFieldDefs* /*FieldDefs*/) {
  throw EAbstractError();
}

void TCustomCloudDataAdapter::GetRecord(TFields* /*Fields*/) {
  throw EAbstractError();
}

void TCustomCloudDataAdapter::UpdateRecord(TFields* /*Fields*/) {
  throw EAbstractError();
}

void TCustomCloudDataAdapter::DeleteRecord(TFields* /*Fields*/) {
  throw EAbstractError();
}

void TCustomCloudDataAdapter::InsertRecord(TFields* /*Fields*/) {
  throw EAbstractError();
}

void TCustomCloudDataAdapter::Refresh() {
  throw EAbstractError();
}

std::string TCustomCloudDataAdapter::Version() const {
  return clouddataset_words::CloudDataSetVersionText(GetVersionNr());
}

std::uint32_t TCustomCloudDataAdapter::GetVersionNr() const {
  return clouddataset_words::CloudDataSetVersion();
}

// ---------------------------------------------------------------------------------------------
// TCustomCloudDataSet

TCustomCloudDataSet::TCustomCloudDataSet(TComponent* AOwner) : TCustomClientDataSet(AOwner) {
  FormatSettings = nephora::FormatSettings();
}

TCustomCloudDataSet::~TCustomCloudDataSet() = default;

std::string TCustomCloudDataSet::Version() const {
  return clouddataset_words::CloudDataSetVersionText(GetVersionNr());
}

std::uint32_t TCustomCloudDataSet::GetVersionNr() const {
  return clouddataset_words::CloudDataSetVersion();
}

void TCustomCloudDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomClientDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAdapter) FAdapter = nullptr;
}

void TCustomCloudDataSet::Loaded() {
  TCustomClientDataSet::Loaded();
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActiveEx(true);
  }
}

void TCustomCloudDataSet::SetAdapter(TCustomCloudDataAdapter* Value) {
  if (Value != FAdapter) {
    if (FAdapter != nullptr) FAdapter->RemoveFreeNotification(this);
    FAdapter = Value;
    if (FAdapter != nullptr) FAdapter->FreeNotification(this);
  }
  // While a form is read, the stored Active is applied by Loaded.
  if (FAdapter == nullptr || ComponentState().Contains(csReading) ||
      ComponentState().Contains(csLoading))
    return;
  // The definitions of an open table cannot change: show the new source from scratch.
  if (Active()) Close();
  BuildFields();
  if (FieldDefs()->Count() > 0) CreateDataSet();
}

void TCustomCloudDataSet::BuildFields() {
  FieldDefs()->Clear();
  if (FAdapter != nullptr) FAdapter->GetFieldDefs(FieldDefs());
}

void TCustomCloudDataSet::SetActiveEx(bool Value) {
  if (ComponentState().Contains(csReading)) {
    FStreamedActive = Value;
    return;
  }
  if (Value && !FActive) SetAdapter(FAdapter);
  SetActive(Value);
  FActive = Value;
}

void TCustomCloudDataSet::SetActive(bool Value) {
  TCustomClientDataSet::SetActive(Value);
  if (ComponentState().Contains(csReading)) return;
  if (Value && !FActive) LoadRecords();
  FActive = Value;
}

void TCustomCloudDataSet::LoadRecords() {
  if (FAdapter == nullptr) return;
  // A pending change goes to the source before the rows are replaced, not only into them.
  CheckBrowseMode();
  // Loading writes every field, also on a read-only data set and into read-only fields.
  std::vector<TField*> readOnlyFields;
  for (int i = 0; i < FieldCount(); ++i)
    if (TField* field = Fields()->Fields(i); field->ReadOnly) {
      readOnlyFields.push_back(field);
      field->ReadOnly = false;
    }
  const bool readOnly = ReadOnly;
  ReadOnly = false;
  FLoading = true;
  DisableControls();
  const auto restore = [&] {
    for (TField* field : readOnlyFields) field->ReadOnly = true;
    ReadOnly = readOnly;
    FLoading = false;
  };
  try {
    EmptyDataSet();
    FAdapter->First();
    while (!FAdapter->Eof()) {
      Append();
      FAdapter->GetRecord(Fields());
      Post();
      FAdapter->Next();
    }
  } catch (...) {
    // The record being copied when the source failed is dropped; the rows before it stay.
    Cancel();
    restore();
    EnableControls();
    throw;
  }
  restore();
  EnableControls();
  First();
}

void TCustomCloudDataSet::Refresh() {
  if (FAdapter == nullptr) return;
  // A pending change goes to the source before the source is read again.
  if (Active()) CheckBrowseMode();
  TBookmark bookmark = GetBookmark();
  const int recNo = RecNo();
  DoBeforeRefresh();
  FAdapter->Refresh();
  const bool reloaded = FActive;
  if (reloaded) LoadRecords();
  // The reloaded rows are new rows in the source's order: the current record is found
  // again by its position among them.
  try {
    if (!reloaded)
      GotoBookmark(bookmark);
    else if (recNo > 0 && recNo <= RecordCount())
      MoveBy(recNo - 1);
  } catch (const EDatabaseError&) {
  }
  DoAfterRefresh();
  FreeBookmark(bookmark);
}

void TCustomCloudDataSet::DoAfterInsert() {
  TCustomClientDataSet::DoAfterInsert();
}

void TCustomCloudDataSet::InternalEdit() {
  TCustomClientDataSet::InternalEdit();
}

void TCustomCloudDataSet::InternalInsert() {
  TCustomClientDataSet::InternalInsert();
}

void TCustomCloudDataSet::InternalPost() {
  if (FLoading || FAdapter == nullptr) {
    TCustomClientDataSet::InternalPost();
    return;
  }
  // The source goes first, so that a record it refuses is not stored: a refused edit stays
  // pending and Cancel shows the row as the source holds it. The source may write the
  // identifier it assigned to a new record, which the stored row then holds.
  if (State() == dsInsert)
    FAdapter->InsertRecord(Fields());
  else
    FAdapter->UpdateRecord(Fields());
  TCustomClientDataSet::InternalPost();
}

void TCustomCloudDataSet::DoBeforeDelete() {
  FDeletedAtSource = false;
  TCustomClientDataSet::DoBeforeDelete();
}

void TCustomCloudDataSet::InternalDelete() {
  // The source first, while the fields show the record: a record the source refuses to
  // delete stays. A retry after a failed local delete does not ask the source again.
  if (FAdapter != nullptr && !FDeletedAtSource) {
    FAdapter->DeleteRecord(Fields());
    FDeletedAtSource = true;
  }
  TCustomClientDataSet::InternalDelete();
}

}  // namespace nephora
