#pragma once
// Data sets of the class-library stand-in: an in-memory table of records with typed fields,
// a cursor with the browse/edit/insert states, filters, calculated fields, Locate, bookmarks
// and the data-set events; the data source through which other components reach a data set, and the
// data link through which an observer is told of the data set's changes. Fields and field
// definitions are in platform/data/DBFields.h; the client data set in platform/data/DBClient.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DBFields.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

/// dsCalcFields while OnCalcFields runs, dsFilter while OnFilterRecord runs.
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

/// What a data set tells its data sources and links.
enum TDataEvent {
  deFieldChange,     // a field's value was set (Info.Field)
  deRecordChange,    // the current record went into edit mode
  deDataSetChange,   // records or the position changed as a whole
  deDataSetScroll,   // the cursor moved (Info.Distance)
  deLayoutChange,    // a field was shown or hidden
  deUpdateRecord,    // a post begins: links write their pending values
  deUpdateState,     // the state changed
  deCheckBrowseMode  // a post or cancel begins
};

struct TDataEventInfo {
  TField* Field = nullptr;
  int Distance = 0;
};

/// What an error handler asks for: raise the error, abort silently, or retry the operation.
enum TDataAction { daFail, daAbort, daRetry };

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

/// How Filter compares texts: foCaseInsensitive ignores letter case (Unicode simple case
/// folding); foNoPartialCompare reads a "*" at the end of a quoted text as itself rather than
/// as "any continuation".
enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSet<TFilterOption>;

/// A position in a data set that GotoBookmark returns to; empty when taken without a record.
struct TBookmark {
  std::uint64_t Id = 0;
  explicit operator bool() const noexcept { return Id != 0; }
  friend bool operator==(const TBookmark&, const TBookmark&) = default;
};

using TDataSetNotifyEvent = TEvent<TDataSet*>;
using TDataSetErrorEvent = TEvent<TDataSet*, EDatabaseError&, TDataAction&>;
/// Accept starts true; the handler clears it to hide the record it reads.
using TFilterRecordEvent = TEvent<TDataSet*, bool&>;

class TDataSource;
namespace internal {
struct TDataSetTable;
class TFilterExpr;
class TRowOrder;
}  // namespace internal

/// A table held in memory, with a cursor on one record.
///
/// Define the fields in FieldDefs and Open: the fields are made from the definitions, and
/// the records stay when the data set is closed (opening under changed definitions keeps
/// each value whose column keeps its name). Edit (on an empty data set: Append), Insert
/// (before the current record) or Append, set fields, Post; Cancel drops the pending
/// change; a move posts a modified record first and drops an unmodified new one.
///
/// Calculated fields (field definitions of kind fkCalculated) hold no stored value: whenever
/// a record becomes current, a new record is begun or a record is posted, they are cleared
/// and OnCalcFields sets them (state dsCalcFields, in which only they can be written); with
/// AutoCalcFields also after each field change in edit or insert mode.
///
/// The virtual Internal* steps, SetFieldData, SetActive, DataEvent, MoveBy, InitFieldDefs,
/// Refresh and the Do* event steps are the points descendants override. Errors are
/// EDatabaseError, prefixed with the data set's name when it has one. All on one thread.
class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  std::string ClassName() const override { return "TDataSet"; }

  TFieldDefs* FieldDefs() noexcept { return &FFieldDefs; }
  TFields* Fields() noexcept { return &FFields; }
  int FieldCount() const noexcept { return FFields.Count(); }
  TField* FindField(const std::string& FieldName) const { return FFields.FindField(FieldName); }
  TField* FieldByName(const std::string& FieldName) const { return FFields.FieldByName(FieldName); }

  /// The stand-in of the application's local format record: field texts of floats, dates
  /// and times, and the float literals of Locate keys given as text, use it.
  TFormatSettings FormatSettings;
  /// A read-only data set refuses Edit, Insert, Append and Delete.
  bool ReadOnly = false;
  /// Calculated fields are computed again after each field change in edit or insert mode.
  bool AutoCalcFields = true;

  bool Active() const noexcept { return FState != dsInactive; }
  /// Opens (fields made, filter applied, first record current) or closes (pending change
  /// dropped, fields freed). While the component is being read from a stored form the value
  /// is kept and applied by Loaded. Raises "Missing data provider or data packet" when
  /// there are neither field definitions nor a table.
  virtual void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const noexcept { return FState; }
  /// Applies a stored Active.
  void Loaded() override;

  int RecordCount() const noexcept;
  bool IsEmpty() const noexcept;
  /// 1-based number of the current record among the visible ones; 0 when there is none.
  int RecNo() const noexcept;
  bool Bof() const noexcept { return FBof; }
  bool Eof() const noexcept { return FEof; }
  /// A field was set since the edit or insert began.
  bool Modified() const noexcept { return FModified; }
  bool CanModify() const noexcept { return !ReadOnly; }

  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  /// Moves by Distance records; gives the number moved (negative backwards). Setting Eof
  /// (Bof) when the end (start) stops the move.
  virtual int MoveBy(int Distance);

  /// Starts changing the current record; on an empty data set starts a new one (Append).
  void Edit();
  void Insert();
  void Append();
  /// Stores the pending change. Raises "Dataset not in edit or insert mode" outside those
  /// states and "Field '<name>' must have a value" for an empty required field.
  void Post();
  /// Drops the pending change; nothing in browse mode.
  void Cancel();
  /// Deletes the current record (cancels a pending insert instead).
  void Delete();
  /// Posts a modified record, drops an unmodified one; raises the closed error when closed.
  void CheckBrowseMode();
  /// Re-reads the records (the in-memory table has nothing to re-read) with its events.
  virtual void Refresh();

  TBookmark GetBookmark() const;
  /// Makes the bookmarked record current; raises "Record not found" when it is gone or
  /// filtered out.
  void GotoBookmark(const TBookmark& Bookmark);
  bool BookmarkValid(const TBookmark& Bookmark) const;
  void FreeBookmark(TBookmark& Bookmark) noexcept { Bookmark = {}; }

  /// Makes current the first visible record whose fields (KeyFields, names separated by
  /// ";") equal KeyValues, one value per field; false (cursor unchanged) when none does.
  /// Text compares exactly unless loCaseInsensitive (Unicode simple case folding, so "äpfel"
  /// finds "Äpfel"); loPartialKey matches text prefixes.
  bool Locate(const std::string& KeyFields, const std::vector<TFieldValue>& KeyValues,
              TLocateOptions Options = {});

  /// The filter: "Field = 'text'" (quotes doubled inside), "Field = 123", "[Field name] =
  /// ...", joined with "and"; applied while Filtered is set. An empty text admits all. A
  /// quoted text ending in "*" matches the texts that begin with the rest, unless
  /// FilterOptions holds foNoPartialCompare.
  const std::string& Filter() const noexcept { return FFilter; }
  void SetFilter(const std::string& Value);
  bool Filtered() const noexcept { return FFiltered; }
  /// While Filtered, a record is shown when it matches Filter and OnFilterRecord accepts it.
  /// When the filter or the handler raises, the setter changes nothing.
  void SetFiltered(bool Value);
  TFilterOptions FilterOptions() const noexcept { return FFilterOptions; }
  void SetFilterOptions(TFilterOptions Value);
  /// Asked for each record while Filtered; it reads the record through the fields (state
  /// dsFilter; calculated fields read null). Setting it applies the filter again.
  const TFilterRecordEvent& OnFilterRecord() const noexcept { return FOnFilterRecord; }
  void SetOnFilterRecord(const TFilterRecordEvent& Value);

  /// While disabled (counted), links and data sources hear nothing; the last
  /// EnableControls tells them of the whole change at once.
  void DisableControls() noexcept;
  void EnableControls();
  bool ControlsDisabled() const noexcept { return FDisableCount > 0; }

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;

 protected:
  friend class TField;
  friend class TFieldDefs;
  friend class TDataSource;

  /// Stores a converted value in the active record (edit or insert state, field not
  /// ReadOnly); every field write ends here.
  virtual void SetFieldData(TField* Field, const TFieldValue& Value);
  /// Tells the data sources and their links; nothing while controls are disabled.
  virtual void DataEvent(TDataEvent Event, const TDataEventInfo& Info);
  /// Builds FieldDefs when asked (TFieldDefs::Update); the base keeps what is defined.
  virtual void InitFieldDefs() {}
  /// Opening and closing proper, between the before and after events: OpenCursor makes the
  /// fields, reads the filter and puts the cursor on the first record (an exception leaves
  /// the data set closed); CloseCursor frees the fields and returns to table order.
  virtual void OpenCursor();
  virtual void CloseCursor();

  /// Steps of the operations, run in their state: InternalInsert before dsInsert is set,
  /// InternalEdit copies the current record for editing, InternalPost checks required
  /// fields and stores the record (still in dsEdit or dsInsert), InternalDelete removes the
  /// current record while the fields keep showing it until Delete ends.
  virtual void InternalInsert() {}
  virtual void InternalEdit();
  virtual void InternalPost();
  virtual void InternalDelete();

  /// Adds a record at the end of the table, as Append, field writes and Post would store it,
  /// but without their steps, checks, events and notifications: for a descendant that fills
  /// its own table from its source. Values holds one value per field, each of the kind its
  /// field stores (as the field's Convert gives it); the record is shown when it passes the
  /// filter. The cursor stays where it is (First after a fill). A non-zero Deferred marks
  /// values the caller left out (null, or missing at the end of a shorter Values): the
  /// function given to SetDeferredFetch fills them, once, when something first reads the
  /// record (a field of the current record, Locate, a filter, an index, aggregates, a save);
  /// a record that a filter, an index or aggregates must judge at once is filled at once.
  /// Raises when Values holds more values than there are fields, or fewer without Deferred.
  void AppendRecord(std::vector<TFieldValue> Values, std::uint8_t Deferred = 0);
  /// What fills the values of deferred records: Fetch gets the record's Deferred tag and its
  /// values (one per field), and sets the left-out ones. Records deferred under an earlier function
  /// are filled by it first. The function must not depend on the data set's fields, which may be
  /// closed when it runs.
  using TDeferredFetch =
      std::function<void(std::uint8_t Deferred, std::vector<TFieldValue>& Values)>;
  void SetDeferredFetch(TDeferredFetch Fetch);
  /// Empties the table (no events). Bookmarks of the removed records stay invalid: new
  /// records never take a number that a bookmark of this data set already holds.
  void ClearRecords();
  /// Makes the table's columns anew from FieldDefs, without records.
  void CreateTable();
  bool HasTable() const noexcept;
  internal::TDataSetTable& Table() const noexcept { return *FTable; }
  /// Computes the calculated fields of the active record again.
  void CalculateFields();
  /// Shows the records in Order (nullptr: table order), keeping the current record current.
  void SetRecordOrder(std::unique_ptr<internal::TRowOrder> Order);
  [[noreturn]] void Error(const std::string& Message) const { DatabaseError(Message, this); }
  void CheckActive() const;
  void CheckInactive() const;

  virtual void DoBeforeOpen() { BeforeOpen(this); }
  virtual void DoAfterOpen();
  virtual void DoBeforeClose() { BeforeClose(this); }
  virtual void DoAfterClose() { AfterClose(this); }
  virtual void DoBeforeInsert() { BeforeInsert(this); }
  virtual void DoAfterInsert() { AfterInsert(this); }
  virtual void DoBeforeEdit() { BeforeEdit(this); }
  virtual void DoAfterEdit() { AfterEdit(this); }
  virtual void DoBeforePost() { BeforePost(this); }
  virtual void DoAfterPost() { AfterPost(this); }
  virtual void DoBeforeCancel() { BeforeCancel(this); }
  virtual void DoAfterCancel() { AfterCancel(this); }
  virtual void DoBeforeDelete() { BeforeDelete(this); }
  virtual void DoAfterDelete() { AfterDelete(this); }
  virtual void DoBeforeScroll() { BeforeScroll(this); }
  virtual void DoAfterScroll() { AfterScroll(this); }
  virtual void DoBeforeRefresh() { BeforeRefresh(this); }
  virtual void DoAfterRefresh() { AfterRefresh(this); }
  virtual void DoOnNewRecord() { OnNewRecord(this); }
  virtual void DoOnCalcFields() { OnCalcFields(this); }

 private:
  const std::vector<TFieldValue>* ActiveRecord() const;
  /// The record as stored before the pending change (see TField::OldValue).
  const std::vector<TFieldValue>* OldRecord() const;
  void SetState(TDataSetState Value);
  void CheckCanModify() const;
  void BeginInsertAppend();
  void EndInsertAppend();
  template <class Op>
  void CheckOperation(Op Operation, const TDataSetErrorEvent& ErrorEvent);
  void OpenTable();
  void CloseTable();
  void ChangeFilter(std::string Text, bool Filtered, TFilterOptions Options,
                    TFilterRecordEvent Handler);
  std::unique_ptr<internal::TFilterExpr> ParseFilter(const std::string& Text,
                                                     TFilterOptions Options) const;
  bool IsVisible(const std::vector<TFieldValue>& Record);
  /// Clears the calculated fields and has OnCalcFields set them for Record (nullptr: none).
  void CalculateFields(const std::vector<TFieldValue>* Record);
  TFieldValue CalcFieldValue(int Index) const;
  /// Puts the data set in State, reading Record, until it goes out of scope.
  class TTempRecord;
  void ClampCursor() noexcept;
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source) noexcept;

  TFieldDefs FFieldDefs;
  TFields FFields;
  std::unique_ptr<internal::TDataSetTable> FTable;
  std::unique_ptr<internal::TFilterExpr> FFilterExpr;
  std::vector<TDataSource*> FDataSources;
  TDataSetState FState = dsInactive;
  std::string FFilter;
  bool FFiltered = false;
  TFilterOptions FFilterOptions;
  TFilterRecordEvent FOnFilterRecord;
  // The record that OnCalcFields or OnFilterRecord reads, and the calculated values of the
  // current record (one slot per field).
  const std::vector<TFieldValue>* FTempRecord = nullptr;
  std::vector<TFieldValue> FCalcValues;
  bool FHasCalcFields = false;
  bool FBof = true;
  bool FEof = true;
  bool FModified = false;
  bool FStreamedActive = false;
  int FDisableCount = 0;
  TDataSetState FDisableState = dsInactive;
  bool FChangedWhileDisabled = false;
};

class TDataLink;

/// Links components to a data set and passes its data events on to the data links attached
/// to it. The data set is not owned; the reference is cleared when the data set goes.
class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner) : TComponent(AOwner) {}
  ~TDataSource() override;

  std::string ClassName() const override { return "TDataSource"; }

  TDataSet* DataSet() const noexcept { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  /// The data set's state; dsInactive without one.
  TDataSetState State() const noexcept { return FDataSet ? FDataSet->State() : dsInactive; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void NotifyDataLinks(TDataEvent Event, const TDataEventInfo& Info);

  TDataSet* FDataSet = nullptr;
  std::vector<TDataLink*> FDataLinks;
};

/// An observer of a data set, attached through a data source: it is told of state changes
/// (ActiveChanged, EditingChanged) and of the data events through the hooks below, or
/// wholesale by overriding DataEvent. Not owned by the data source; detaches when destroyed.
class TDataLink : public TPersistent {
 public:
  TDataLink() = default;
  ~TDataLink() override;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  std::string ClassName() const override { return "TDataLink"; }

  TDataSource* DataSource() const noexcept { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const noexcept { return FDataSource ? FDataSource->DataSet() : nullptr; }
  /// The linked data set is open.
  bool Active() const noexcept { return FActive; }
  /// The linked data set is in edit or insert mode.
  bool Editing() const noexcept { return FEditing; }

 protected:
  friend class TDataSource;
  /// Dispatches to the hooks; deUpdateState updates Active and Editing.
  virtual void DataEvent(TDataEvent Event, const TDataEventInfo& Info);

  virtual void ActiveChanged() {}
  virtual void EditingChanged() {}
  virtual void RecordChanged(TField* /*Field*/) {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int /*Distance*/) { DataSetChanged(); }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void UpdateData() {}
  virtual void CheckBrowseMode() {}

 private:
  void UpdateState();

  TDataSource* FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
};

}  // namespace nephora
