/*
 * Implements a dataset component that keeps its rows in an internal table, moves a cursor over
 * them, and runs editing through a state machine of inactive, browse, edit, insert,
 * calculated-fields and filter states. Edits go into the table's Buffer, and Post copies that into
 * the row; ActiveRecord picks which values the fields read from the state, a temporary record or a
 * pending delete. Each change is sent through DataEvent to the registered data sources; while
 * controls are disabled, only one catch-up notice is sent when they are enabled again. A parsed
 * filter expression and an optional handler decide row visibility. Calculated fields are
 * recomputed into FCalcValues under a temporary dsCalcFields state whenever the current record
 * changes.
 */
#include "platform/data/DB.h"

#include <algorithm>
#include <utility>

#include "platform/data/DBTable_p.h"
#include "platform/data/DB_p.h"

namespace nephora {

namespace {
// Messages shared by the state checks below.
constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
constexpr const char* kClosed = "Cannot perform this operation on a closed dataset";
constexpr const char* kOpen = "Cannot perform this operation on an open dataset";
constexpr const char* kEmpty = "Cannot perform this operation on an empty dataset";
}  // namespace

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      FFieldDefs(this),
      FFields(this),
      FTable(std::make_unique<internal::TDataSetTable>()) {}

// FState is written directly rather than through SetState, so no deUpdateState goes out from a
// half-destroyed dataset.
TDataSet::~TDataSet() {
  // No events here: their handlers may belong to objects that are gone already.
  if (Active()) {
    FState = dsInactive;
    CloseTable();
  }
  // The list is copied and cleared before the loop, so a source that calls RemoveDataSource during
  // its notice cannot disturb the iteration.
  const std::vector<TDataSource*> sources = FDataSources;
  FDataSources.clear();
  for (TDataSource* source : sources) {
    // Each source forgets this dataset before its links hear of the state change, so they find no
    // dataset to read.
    source->FDataSet = nullptr;
    source->NotifyDataLinks(deUpdateState, {});
  }
}

// ---------------------------------------------------------------------------------------------
// State, opening and closing

void TDataSet::CheckActive() const {
  if (!Active()) Error(kClosed);
}

void TDataSet::CheckInactive() const {
  if (Active()) Error(kOpen);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) Error("Cannot modify a read-only dataset");
}

void TDataSet::SetState(TDataSetState Value) {
  // Setting the same state again sends no notice.
  if (Value == FState) return;
  FState = Value;
  DataEvent(deUpdateState, {});
}

// Gives the values as they were before the pending change: the stored row in edit mode, never a
// buffer; nothing in insert mode; and the same record as ActiveRecord while a temporary record or
// a delete is in progress.
const std::vector<TFieldValue>* TDataSet::OldRecord() const {
  internal::TDataSetTable& t = *FTable;
  if (FTempRecord != nullptr || t.Deleting) return ActiveRecord();
  switch (FState) {
    case dsEdit:
      if (t.CurrentRow == nullptr) return nullptr;
      // As everywhere in this file, Resolve runs before a row's Values are read, so deferred
      // values are present.
      t.Resolve(*t.CurrentRow);
      return &t.CurrentRow->Values;
    case dsInsert:
      return nullptr;
    default:
      return ActiveRecord();
  }
}

bool TDataSet::HasTable() const noexcept {
  return FTable->Created;
}

// Precedence: a temporary record (filter or calc run) wins, then the copy of a row being deleted,
// then the state. Edit and insert read the Buffer; browse reads the current row. It returns null
// when closed or when there is no current row.
const std::vector<TFieldValue>* TDataSet::ActiveRecord() const {
  internal::TDataSetTable& t = *FTable;
  if (FTempRecord != nullptr) return FTempRecord;
  if (t.Deleting) return &t.Deleted;
  switch (FState) {
    case dsEdit:
    case dsInsert:
      return &t.Buffer;
    case dsBrowse:
      if (t.CurrentRow == nullptr) return nullptr;
      t.Resolve(*t.CurrentRow);
      return &t.CurrentRow->Values;
    case dsInactive:
    case dsCalcFields:
    case dsFilter:
      break;
  }
  return nullptr;
}

void TDataSet::SetActive(bool Value) {
  // While the component is being streamed in, the value is only remembered, and Loaded applies it.
  if (ComponentState().Contains(csReading)) {
    FStreamedActive = Value;
    return;
  }
  if (Value == Active()) return;
  if (Value) {
    DoBeforeOpen();
    OpenCursor();
    // If calculating the first record throws, the cursor is closed again; the state is still
    // dsInactive, so the dataset stays closed.
    try {
      internal::TDataSetRow* current = FTable->CurrentRow;
      if (current != nullptr) FTable->Resolve(*current);
      CalculateFields(current ? &current->Values : nullptr);
    } catch (...) {
      CloseCursor();
      throw;
    }
    // The state changes only after the fields are calculated, so links told of browse mode already
    // see calculated values.
    SetState(dsBrowse);
    DoAfterOpen();
  } else {
    // During destruction the close hooks are skipped, since their handlers may be gone.
    const bool destroying = ComponentState().Contains(csDestroying);
    if (!destroying) DoBeforeClose();
    // Links hear of the inactive state before CloseCursor drops the fields.
    SetState(dsInactive);
    CloseCursor();
    if (!destroying) DoAfterClose();
  }
}

void TDataSet::OpenCursor() {
  OpenTable();
}

void TDataSet::CloseCursor() {
  CloseTable();
  // Back to table order, in which the next opening may set another.
  FTable->SetOrder(nullptr);
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  // The flag is cleared first so the streamed value is applied once.
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActive(true);
  }
}

void TDataSet::DoAfterOpen() {
  AfterOpen(this);
  // The after-scroll hook runs only when there is a record to be on.
  if (!IsEmpty()) DoAfterScroll();
}

// Rebuilds the table's columns from the field definitions, in their order, and empties it of rows
// and order; at least one definition is required.
void TDataSet::CreateTable() {
  if (FFieldDefs.Count() == 0) Error("No fields defined. Cannot create dataset");
  internal::TDataSetTable& t = *FTable;
  t.Columns.clear();
  for (const TFieldDef* def : FFieldDefs)
    t.Columns.push_back({def->Name, def->DataType, def->Size, def->Attributes, def->FieldKind});
  t.SetOrder(nullptr);
  t.Clear();
  t.Created = true;
}

void TDataSet::ClearRecords() {
  FTable->Clear();
  FBof = FEof = true;
}

void TDataSet::OpenTable() {
  internal::TDataSetTable& t = *FTable;
  // With no definitions, the ones already on the table are adopted, so a table created earlier can
  // be reopened as it is.
  if (FFieldDefs.Count() == 0) {
    // Definitions come from the table when none are given.
    if (!t.Created) Error("Missing data provider or data packet");
    for (const auto& column : t.Columns) internal::AddFieldDef(FFieldDefs, column);
  }
  std::vector<internal::TDataSetTable::TColumn> columns;
  for (const TFieldDef* def : FFieldDefs)
    columns.push_back({def->Name, def->DataType, def->Size, def->Attributes, def->FieldKind});
  if (t.Created) {
    // Under changed definitions a value stays where its column keeps name and kind.
    std::vector<int> from(columns.size(), -1);
    bool same = columns.size() == t.Columns.size();
    for (std::size_t j = 0; j < columns.size(); ++j) {
      for (std::size_t k = 0; k < t.Columns.size(); ++k) {
        const auto& old = t.Columns[k];
        if (SameText(old.Name, columns[j].Name) && old.FieldKind == fkData &&
            columns[j].FieldKind == fkData &&
            (old.DataType == columns[j].DataType ||
             (internal::NativeKind(old.DataType) == fvString &&
              internal::NativeKind(columns[j].DataType) == fvString))) {
          from[j] = static_cast<int>(k);
          break;
        }
      }
      // The layout counts as unchanged only if every column maps to its own position and the count
      // is equal; then rows are left untouched.
      same = same && from[j] == static_cast<int>(j);
    }
    if (!same) {
      // The deferred values are filled in the layout they were left in.
      t.ResolveAll();
      t.ForEachRow([&](internal::TDataSetRow& row) {
        // Columns with no match (from[j] == -1) start as an empty value, so in the example each
        // row becomes [old Name, empty].
        std::vector<TFieldValue> values(columns.size());
        for (std::size_t j = 0; j < columns.size(); ++j)
          if (from[j] >= 0) values[j] = std::move(row.Values[static_cast<std::size_t>(from[j])]);
        row.Values = std::move(values);
      });
    }
  }
  t.Columns = std::move(columns);
  t.Created = true;

  FHasCalcFields = false;
  // Field i is built from definition i, so a field's Index is also its column in each row. Blob,
  // memo and wide memo definitions get TBlobField.
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    const TFieldDef& def = *FFieldDefs.Items(i);
    if (def.DataType == ftBlob || def.DataType == ftMemo || def.DataType == ftWideMemo)
      FFields.FItems.push_back(std::make_unique<TBlobField>(this, def, i));
    else
      FFields.FItems.push_back(std::make_unique<TField>(this, def, i));
    FHasCalcFields = FHasCalcFields || def.FieldKind == fkCalculated;
  }
  // One calculated-value slot per field, indexed like the row values.
  FCalcValues.assign(FFields.FItems.size(), TFieldValue());
  // A filter that fails to parse, or a handler that throws, drops the fields built above;
  // SetActive then leaves the dataset inactive.
  try {
    FFilterExpr = FFiltered ? ParseFilter(FFilter, FFilterOptions) : nullptr;
    // The filter reads whole records, so every deferred value is filled in first.
    if (FFiltered) t.ResolveAll();
    t.Refilter([this](const internal::TDataSetRow& row) { return IsVisible(row.Values); });
  } catch (...) {
    FFilterExpr.reset();
    FFields.FItems.clear();
    throw;
  }
  // The cursor starts on the first row, or -1 when there are none; Bof is set, and Eof only when
  // empty.
  t.MoveTo(t.Count() == 0 ? -1 : 0);
  FBof = true;
  FEof = t.Count() == 0;
  FModified = false;
}

// Rows and columns stay in the table, so a later open finds them; only the fields, filter, buffer,
// pending insert position and cursor are reset.
void TDataSet::CloseTable() {
  internal::TDataSetTable& t = *FTable;
  FFilterExpr.reset();
  FFields.FItems.clear();
  FCalcValues.clear();
  FHasCalcFields = false;
  t.Observer = nullptr;
  t.Buffer.clear();
  t.InsertBeforeId = 0;
  t.MoveTo(-1);
  FBof = FEof = true;
  FModified = false;
}

// ---------------------------------------------------------------------------------------------
// Cursor

int TDataSet::RecordCount() const noexcept {
  return Active() ? FTable->Count() : 0;
}

bool TDataSet::IsEmpty() const noexcept {
  // A pending insert makes an empty table count as non-empty.
  return !Active() || (FTable->Count() == 0 && FState != dsInsert);
}

int TDataSet::RecNo() const noexcept {
  // RecNo is one-based; a cursor at -1 or a closed dataset gives 0.
  return Active() ? FTable->Current + 1 : 0;
}

// Puts the cursor back in range after rows changed. Example: 3 rows with Current 3 after the last
// row went away gives 2. With no rows, the cursor goes to -1 and both Bof and Eof are set.
void TDataSet::ClampCursor() noexcept {
  internal::TDataSetTable& t = *FTable;
  const int n = t.Count();
  if (n == 0) {
    t.MoveTo(-1);
    FBof = FEof = true;
    return;
  }
  t.MoveTo(std::clamp(t.Current, 0, n - 1));
  FBof = FEof = false;
}

void TDataSet::First() {
  // Any pending edit or insert is posted or cancelled before moving.
  CheckBrowseMode();
  DoBeforeScroll();
  internal::TDataSetTable& t = *FTable;
  t.MoveTo(t.Count() == 0 ? -1 : 0);
  FBof = true;
  FEof = t.Count() == 0;
  CalculateFields();
  DataEvent(deDataSetChange, {});
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  internal::TDataSetTable& t = *FTable;
  t.MoveTo(t.Count() - 1);
  // Last always sets Eof; Bof is set only when there are no rows.
  FEof = true;
  FBof = t.Count() == 0;
  CalculateFields();
  DataEvent(deDataSetChange, {});
  DoAfterScroll();
}

int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  DoBeforeScroll();
  internal::TDataSetTable& t = *FTable;
  int moved = 0;
  // Nothing moves past an end already reached: forward at Eof or backward at Bof gives 0, yet the
  // scroll hooks still run.
  if (t.Count() > 0 && ((Distance > 0 && !FEof) || (Distance < 0 && !FBof))) {
    FBof = FEof = false;
    const int last = t.Count() - 1;
    // The sum is taken in long long so a Distance near the int limits cannot overflow. Example: 5
    // rows, Current 2, Distance 10 gives target 12 > 4, so moved = 2 and Eof is set. Landing
    // exactly on the last row leaves Eof clear.
    const long long target = static_cast<long long>(t.Current) + Distance;
    if (target > last) {
      moved = last - t.Current;
      FEof = true;
    } else if (target < 0) {
      moved = -t.Current;
      FBof = true;
    } else {
      moved = Distance;
    }
    t.MoveTo(t.Current + moved);
    if (moved != 0) {
      CalculateFields();
      // The scroll notice carries the signed count of rows moved.
      DataEvent(deDataSetScroll, {nullptr, moved});
    }
  }
  DoAfterScroll();
  return moved;
}

TBookmark TDataSet::GetBookmark() const {
  const internal::TDataSetTable& t = *FTable;
  // The bookmark holds the row's Id, not its position, so it survives reordering. It is empty
  // while inserting or with no current row.
  if (!Active() || FState == dsInsert || t.CurrentRow == nullptr) return {};
  return {t.CurrentRow->Id};
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const {
  if (!Active() || !Bookmark) return false;
  const internal::TDataSetRow* row = FTable->Find(Bookmark.Id);
  return row != nullptr && row->Visible;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
  CheckBrowseMode();
  internal::TDataSetTable& t = *FTable;
  const internal::TDataSetRow* row = Bookmark ? t.Find(Bookmark.Id) : nullptr;
  // The check comes before the scroll hook, so a bad bookmark runs no hooks.
  if (row == nullptr || !row->Visible) Error("Record not found");
  DoBeforeScroll();
  t.MoveTo(t.IndexOf(row));
  FBof = FEof = false;
  CalculateFields();
  DataEvent(deDataSetChange, {});
  DoAfterScroll();
}

bool TDataSet::Locate(const std::string& KeyFields, const std::vector<TFieldValue>& KeyValues,
                      TLocateOptions Options) {
  CheckBrowseMode();
  std::vector<const TField*> fields;
  for (const std::string& name : internal::SplitFieldNames(KeyFields))
    fields.push_back(FieldByName(name));
  // Key names and values pair up by position, and their counts must agree.
  if (fields.empty() || fields.size() != KeyValues.size())
    Error("Locate needs one key value for each key field");
  std::vector<TFieldValue> keys;
  // Each key is converted to its field's type before comparing.
  for (std::size_t i = 0; i < fields.size(); ++i) keys.push_back(fields[i]->Convert(KeyValues[i]));

  const bool caseInsensitive = Options.Contains(loCaseInsensitive);
  const bool partial = Options.Contains(loPartialKey);
  std::vector<std::u32string> folded(keys.size());
  // String keys are case-folded once here rather than for every row compared.
  if (caseInsensitive)
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (!keys[i].IsNull() && internal::NativeKind(fields[i]->DataType()) == fvString)
        folded[i] = internal::FoldCase(keys[i].Text());
  DoBeforeScroll();
  internal::TDataSetTable& t = *FTable;
  // index counts only visible rows in cursor order, so on a match it is the cursor position to
  // move to.
  int index = 0;
  for (internal::TDataSetRow* row = t.FirstShownRow(); row != nullptr; row = t.NextShownRow(row)) {
    if (!row->Visible) continue;
    t.Resolve(*row);
    const std::vector<TFieldValue>& values = row->Values;
    bool match = true;
    for (std::size_t i = 0; i < fields.size() && match; ++i)
      match =
          internal::SameFieldValue(*fields[i], values[static_cast<std::size_t>(fields[i]->Index())],
                                   keys[i], caseInsensitive, partial, &folded[i]);
    if (match) {
      t.MoveTo(index);
      FBof = FEof = false;
      CalculateFields();
      DataEvent(deDataSetChange, {});
      DoAfterScroll();
      return true;
    }
    ++index;
  }
  // With no match, the cursor stays where it was.
  return false;
}

// ---------------------------------------------------------------------------------------------
// Editing

template <class Op>
void TDataSet::CheckOperation(Op Operation, const TDataSetErrorEvent& ErrorEvent) {
  // Each EDatabaseError goes to the error handler, which starts with daFail. daFail rethrows,
  // daAbort throws EAbort, and any other action reruns Operation, so the loop repeats until
  // success or a throw.
  for (;;) {
    try {
      Operation();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      ErrorEvent(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort("Operation aborted");
    }
  }
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Links first get deCheckBrowseMode, then deUpdateRecord while still editing, so they can push
  // pending control values into the fields. The record is then posted if it was modified, else
  // cancelled.
  DataEvent(deCheckBrowseMode, {});
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deUpdateRecord, {});
  if (FModified)
    Post();
  else
    Cancel();
}

void TDataSet::Edit() {
  // Edit is a no-op while editing or inserting; on an empty table it becomes Append.
  if (FState == dsEdit || FState == dsInsert) return;
  CheckActive();
  if (FTable->Count() == 0) {
    Append();
    return;
  }
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  // The buffer was just copied from the row, so nothing counts as modified yet.
  FModified = false;
  SetState(dsEdit);
  DataEvent(deRecordChange, {});
  DoAfterEdit();
}

void TDataSet::InternalEdit() {
  internal::TDataSetTable& t = *FTable;
  if (t.CurrentRow == nullptr) Error(kEmpty);
  t.Resolve(*t.CurrentRow);
  // The buffer is a copy, so the stored row is unchanged until Post.
  t.Buffer = t.CurrentRow->Values;
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

// Calculated slots are cleared for the new record. If the new-record hook or calculation throws,
// the dataset goes back to browse with the buffer dropped.
void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  std::fill(FCalcValues.begin(), FCalcValues.end(), TFieldValue());
  try {
    DoOnNewRecord();
    CalculateFields();
  } catch (...) {
    FTable->Buffer.clear();
    SetState(dsBrowse);
    CalculateFields();
    throw;
  }
  // Reset after OnNewRecord, so values set there alone do not mark the record modified;
  // CheckBrowseMode would cancel such a record rather than post it.
  FModified = false;
  DataEvent(deDataSetChange, {});
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  internal::TDataSetTable& t = *FTable;
  // The new row will go before the current one; Id 0 means append at the end.
  t.InsertBeforeId = t.CurrentRow ? t.CurrentRow->Id : 0;
  t.Buffer.assign(static_cast<std::size_t>(FFields.Count()), TFieldValue());
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  internal::TDataSetTable& t = *FTable;
  t.InsertBeforeId = 0;
  t.Buffer.assign(static_cast<std::size_t>(FFields.Count()), TFieldValue());
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::SetFieldData(TField* Field, const TFieldValue& Value) {
  // During a calculation run, writes to this dataset's calculated fields go to FCalcValues, not
  // the buffer.
  if (FState == dsCalcFields && Field != nullptr && Field->DataSet() == this &&
      Field->FieldKind() == fkCalculated) {
    FCalcValues.at(static_cast<std::size_t>(Field->Index())) = Value;
    return;
  }
  if (FState != dsEdit && FState != dsInsert && FState != dsCalcFields) Error(kNotEditing);
  if (Field == nullptr || Field->DataSet() != this)
    Error("The field does not belong to this dataset");
  // Outside that case, only writable data fields may change, and only in edit or insert.
  if (Field->ReadOnly || FState == dsCalcFields || Field->FieldKind() == fkCalculated)
    Error("Field '" + Field->FieldName() + "' cannot be modified");
  FTable->Buffer.at(static_cast<std::size_t>(Field->Index())) = Value;
  FModified = true;
  // Other fields' calculated values follow each change when AutoCalcFields is set.
  if (AutoCalcFields) CalculateFields();
  DataEvent(deFieldChange, {Field, 0});
}

void TDataSet::AppendRecord(std::vector<TFieldValue> Values, std::uint8_t Deferred) {
  CheckActive();
  internal::TDataSetTable& t = *FTable;
  // Without deferral the count must match the columns exactly; with deferral fewer values are
  // allowed. Example: 5 columns and Deferred nonzero accept 3 values but reject 6.
  if (Values.size() != t.Columns.size() && (Deferred == 0 || Values.size() > t.Columns.size()))
    Error("A record needs one value for each field");
  if (Deferred != 0 && FFiltered) {
    // The filter reads the whole record.
    t.FetchInto(Deferred, Values);
    Deferred = 0;
  }
  // The row is added at the end without moving the cursor or sending any notice.
  const bool visible = IsVisible(Values);
  t.Insert(std::move(Values), visible, nullptr, Deferred);
}

void TDataSet::SetDeferredFetch(TDeferredFetch Fetch) {
  // Existing deferred rows are resolved with the old fetch before it is replaced.
  FTable->ResolveAll();
  FTable->Fetch = std::move(Fetch);
}

void TDataSet::InternalPost() {
  internal::TDataSetTable& t = *FTable;
  // A required, writable data field left empty stops the post.
  for (const auto& field : FFields.FItems)
    if (field->Required && !field->ReadOnly && field->FieldKind() == fkData &&
        t.Buffer[static_cast<std::size_t>(field->Index())].IsNull())
      Error("Field '" + field->FieldName() + "' must have a value");
  if (FState == dsEdit && t.CurrentRow != nullptr) {
    internal::TDataSetRow* row = t.CurrentRow;
    // Copied, not moved: hooks that run after this step still read the fields.
    t.Store(row, t.Buffer);
    // PostedId lets Post move the cursor onto the stored row.
    t.PostedId = row->Id;
    // An edited row that no longer passes the filter is hidden.
    if (!IsVisible(row->Values)) t.SetVisible(row, false);
    return;
  }
  if (FState != dsInsert) Error(kNotEditing);
  // A row that went away meanwhile leaves the new one at the end.
  internal::TDataSetRow* before = t.InsertBeforeId ? t.Find(t.InsertBeforeId) : nullptr;
  t.PostedId = t.Insert(t.Buffer, IsVisible(t.Buffer), before)->Id;
}

void TDataSet::Post() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) Error(kNotEditing);
  // Links flush control values into the buffer before the post hook runs.
  DataEvent(deUpdateRecord, {});
  DataEvent(deCheckBrowseMode, {});
  DoBeforePost();
  internal::TDataSetTable& t = *FTable;
  // Cleared first so only an Id set by this post is used below.
  t.PostedId = 0;
  CheckOperation([this] { InternalPost(); }, OnPostError);
  // A step that cancelled the pending change ended the post.
  if (FState != dsEdit && FState != dsInsert) return;
  t.Buffer.clear();
  t.InsertBeforeId = 0;
  FModified = false;
  // The cursor follows the posted row if it is still shown; otherwise ClampCursor keeps it in
  // range.
  if (t.PostedId != 0) {
    const int at = t.IndexOf(t.Find(t.PostedId));
    if (at >= 0) t.MoveTo(at);
  }
  t.PostedId = 0;
  ClampCursor();
  SetState(dsBrowse);
  CalculateFields();
  DataEvent(deDataSetChange, {});
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, {});
  DoBeforeCancel();
  const bool inserting = FState == dsInsert;
  // Cancelling an insert moves the cursor, so the scroll hooks run around it.
  if (inserting) DoBeforeScroll();
  internal::TDataSetTable& t = *FTable;
  // After a cancelled append, the cursor ends on the last row.
  if (inserting && t.InsertBeforeId == 0) t.MoveTo(t.Count() - 1);
  t.Buffer.clear();
  t.InsertBeforeId = 0;
  FModified = false;
  ClampCursor();
  SetState(dsBrowse);
  CalculateFields();
  DataEvent(deDataSetChange, {});
  DoAfterCancel();
  if (inserting) DoAfterScroll();
}

void TDataSet::InternalDelete() {
  internal::TDataSetTable& t = *FTable;
  internal::TDataSetRow* row = t.CurrentRow;
  if (row == nullptr) return;
  t.Resolve(*row);
  // The values are kept in Deleted with Deleting set, so ActiveRecord and OldRecord still show the
  // row to error handlers after it is erased.
  t.Deleted = row->Values;
  t.Deleting = true;
  t.Erase(row);
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting a pending insert just cancels it.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  internal::TDataSetTable& t = *FTable;
  if (t.Count() == 0) Error(kEmpty);
  CheckCanModify();
  DataEvent(deCheckBrowseMode, {});
  DoBeforeDelete();
  DoBeforeScroll();
  // Runs on both success and failure, so the delete flag, its copy and the buffer never outlive
  // the call.
  const auto finish = [&] {
    t.Deleting = false;
    t.Deleted.clear();
    t.Buffer.clear();
    FModified = false;
    ClampCursor();
  };
  try {
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  SetState(dsBrowse);
  CalculateFields();
  DataEvent(deDataSetChange, {});
  DoAfterDelete();
  DoAfterScroll();
}

// Reloads nothing; only recalculates and notifies links of the current record.
void TDataSet::Refresh() {
  CheckBrowseMode();
  DoBeforeRefresh();
  CalculateFields();
  DataEvent(deDataSetChange, {});
  DoAfterRefresh();
}

// ---------------------------------------------------------------------------------------------
// Filter

std::unique_ptr<internal::TFilterExpr> TDataSet::ParseFilter(const std::string& Text,
                                                             TFilterOptions Options) const {
  // A blank filter gives no expression, so the expression rejects no rows.
  if (Trim(Text).empty()) return nullptr;
  return internal::TFilterExpr::Parse(Text, FFields, this, Options.Contains(foCaseInsensitive),
                                      !Options.Contains(foNoPartialCompare));
}

// Swaps in a state and a temporary record for its lifetime and restores the previous ones on
// destruction, even on an exception; nested uses unwind in order. FState is written directly, so
// no state notice goes out.
class TDataSet::TTempRecord {
 public:
  TTempRecord(TDataSet& DataSet, TDataSetState State, const std::vector<TFieldValue>* Record)
      : FDataSet(DataSet),
        FState(std::exchange(DataSet.FState, State)),
        FRecord(std::exchange(DataSet.FTempRecord, Record)) {}
  ~TTempRecord() {
    FDataSet.FState = FState;
    FDataSet.FTempRecord = FRecord;
  }
  TTempRecord(const TTempRecord&) = delete;
  TTempRecord& operator=(const TTempRecord&) = delete;

 private:
  TDataSet& FDataSet;
  TDataSetState FState;
  const std::vector<TFieldValue>* FRecord;
};

bool TDataSet::IsVisible(const std::vector<TFieldValue>& Record) {
  if (!FFiltered) return true;
  // A record must pass the expression first and then the handler; either can reject it.
  if (FFilterExpr != nullptr && !FFilterExpr->Matches(Record)) return false;
  if (!FOnFilterRecord.Assigned()) return true;
  // The handler reads Record through the fields, in the filter state.
  const TTempRecord filtering(*this, dsFilter, &Record);
  bool accept = true;
  FOnFilterRecord(this, accept);
  return accept;
}

void TDataSet::ChangeFilter(std::string Text, bool Filtered, TFilterOptions Options,
                            TFilterRecordEvent Handler) {
  // Closed, or staying unfiltered: the settings are only stored and nothing is refiltered.
  if (!Active() || (!Filtered && !FFiltered)) {
    FFilter = std::move(Text);
    FFiltered = Filtered;
    FFilterOptions = Options;
    FOnFilterRecord = std::move(Handler);
    return;
  }
  CheckBrowseMode();
  // Parsing before the swap means a bad filter text changes nothing.
  std::unique_ptr<internal::TFilterExpr> expr = Filtered ? ParseFilter(Text, Options) : nullptr;
  const auto swapAll = [&] {
    std::swap(FFilter, Text);
    std::swap(FFiltered, Filtered);
    std::swap(FFilterOptions, Options);
    std::swap(FOnFilterRecord, Handler);
    std::swap(FFilterExpr, expr);
  };
  swapAll();
  internal::TDataSetTable& t = *FTable;
  try {
    if (FFiltered) t.ResolveAll();
    t.Refilter([this](const internal::TDataSetRow& row) { return IsVisible(row.Values); });
  } catch (...) {
    swapAll();  // the refilter changed nothing
    throw;
  }
  // The cursor resets to the first shown row, and First then notifies links.
  t.MoveTo(t.Count() == 0 ? -1 : 0);
  First();
}

void TDataSet::SetFilter(const std::string& Value) {
  ChangeFilter(Value, FFiltered, FFilterOptions, FOnFilterRecord);
}

void TDataSet::SetFiltered(bool Value) {
  if (Value == FFiltered) return;
  ChangeFilter(FFilter, Value, FFilterOptions, FOnFilterRecord);
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
  if (Value == FFilterOptions) return;
  ChangeFilter(FFilter, FFiltered, Value, FOnFilterRecord);
}

// No equality check for handlers, so each call refilters an active filtered dataset.
void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
  ChangeFilter(FFilter, FFiltered, FFilterOptions, Value);
}

// ---------------------------------------------------------------------------------------------
// Calculated fields and record order

void TDataSet::CalculateFields(const std::vector<TFieldValue>* Record) {
  if (!FHasCalcFields) return;
  // Slots are cleared first, so a calculation that sets nothing, or a null record, leaves empty
  // values.
  std::fill(FCalcValues.begin(), FCalcValues.end(), TFieldValue());
  if (Record == nullptr) return;
  // In dsCalcFields, SetFieldData routes handler writes to FCalcValues.
  const TTempRecord calculating(*this, dsCalcFields, Record);
  DoOnCalcFields();
}

void TDataSet::CalculateFields() {
  if (FHasCalcFields) CalculateFields(ActiveRecord());
}

TFieldValue TDataSet::CalcFieldValue(int Index) const {
  // In the filter state, calculated values are empty, since the slots belong to the current
  // record, not the one being filtered.
  if (FState == dsFilter || Index < 0 || static_cast<std::size_t>(Index) >= FCalcValues.size())
    return {};
  return FCalcValues[static_cast<std::size_t>(Index)];
}

void TDataSet::SetRecordOrder(std::unique_ptr<internal::TRowOrder> Order) {
  internal::TDataSetTable& t = *FTable;
  // The current row is kept by identity, so the cursor stays on it under the new order.
  const internal::TDataSetRow* current = Active() ? t.CurrentRow : nullptr;
  if (Order != nullptr) t.ResolveAll();  // the order reads every record
  t.SetOrder(std::move(Order));
  if (!Active()) return;
  const int n = t.Count();
  t.MoveTo(current != nullptr ? t.IndexOf(current) : (n == 0 ? -1 : 0));
  FBof = FEof = n == 0;
  DataEvent(deDataSetChange, {});
}

// ---------------------------------------------------------------------------------------------
// Notifications

void TDataSet::DisableControls() noexcept {
  // Calls nest; only the outermost one records the state and starts tracking suppressed changes.
  if (FDisableCount++ == 0) {
    FDisableState = FState;
    FChangedWhileDisabled = false;
  }
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  // Extra calls are ignored; only the outermost one sends a state notice if the state changed
  // meanwhile, and one dataset change if any event was suppressed.
  if (--FDisableCount > 0) return;
  if (FState != FDisableState) DataEvent(deUpdateState, {});
  if (FChangedWhileDisabled && Active()) DataEvent(deDataSetChange, {});
  FChangedWhileDisabled = false;
}

void TDataSet::DataEvent(TDataEvent Event, const TDataEventInfo& Info) {
  // While disabled, events are dropped and only remembered as a change.
  if (FDisableCount > 0) {
    FChangedWhileDisabled = true;
    return;
  }
  if (FDataSources.empty()) return;
  // The loop runs over a copy, and each source is checked again, so a source removed during
  // another's notice is skipped.
  const std::vector<TDataSource*> sources = FDataSources;
  for (TDataSource* source : sources)
    if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
      source->NotifyDataLinks(Event, Info);
}

void TDataSet::AddDataSource(TDataSource* Source) {
  // A source added twice is kept once.
  if (std::find(FDataSources.begin(), FDataSources.end(), Source) == FDataSources.end())
    FDataSources.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource* Source) noexcept {
  const auto it = std::find(FDataSources.begin(), FDataSources.end(), Source);
  if (it != FDataSources.end()) FDataSources.erase(it);
}

}  // namespace nephora
