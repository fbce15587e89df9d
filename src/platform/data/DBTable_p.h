#pragma once
// The table under TDataSet: its records, which of them pass the filter, the order in which
// they are shown, and the cursor. The records sit in a balanced tree (a treap) whose in-order
// walk is the shown order and whose nodes count the visible records below them, so that
// finding the n-th visible record, the position of a record, inserting and removing one take
// logarithmic time; a bookmark finds its record by its number. A list links the records in
// table order (the order they were added in, inserts placed before their record), which is
// also the shown order unless a row order (an index) is set.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DBFields.h"

namespace nephora::internal {

struct TDataSetRow {
  std::uint64_t Id = 0;
  std::vector<TFieldValue> Values;
  bool Visible = false;  // passes the filter
  // Non-zero while some values are left for the table's Fetch to fill: the data set's tag
  // for what is left.
  std::uint8_t Deferred = 0;
  // Rank in table order while a row order is set: equal keys keep their table order.
  std::uint64_t Seq = 0;

  // Neighbours in table order, for walks over the whole table.
  TDataSetRow* Prev = nullptr;
  TDataSetRow* Next = nullptr;
  // Tree links; the in-order walk is the shown order.
  TDataSetRow* Parent = nullptr;
  TDataSetRow* Left = nullptr;
  TDataSetRow* Right = nullptr;
  std::uint32_t Priority = 0;
  std::size_t Shown = 0;  // visible rows in this subtree
};

/// An order of records (an index): Compare answers <0, 0 or >0 as record A goes before, with
/// or after record B. Keys are read by column position.
class TRowOrder {
 public:
  virtual ~TRowOrder() = default;
  virtual int Compare(const std::vector<TFieldValue>& A,
                      const std::vector<TFieldValue>& B) const noexcept = 0;
  /// Appends to Out the sort key of a record: bytes whose order (byte by byte, a shorter
  /// key first) is Compare's. False when the order has no such key for the record; the
  /// base has none.
  virtual bool AppendSortKey(const std::vector<TFieldValue>& /*Record*/,
                             std::string& /*Out*/) const {
    return false;
  }
};

/// Told of every change to the set of visible records (aggregates keep their values so).
class TRowObserver {
 public:
  virtual ~TRowObserver() = default;
  virtual void RowShown(const std::vector<TFieldValue>& Values) = 0;
  virtual void RowHidden(const std::vector<TFieldValue>& Values) noexcept = 0;
  /// Many rows changed at once (filter applied, table emptied).
  virtual void RowsReset() noexcept = 0;
};

struct TDataSetTable {
  struct TColumn {
    std::string Name;
    TFieldType DataType;
    int Size;
    TFieldAttributes Attributes;
    TFieldKind FieldKind;
  };

  bool Created = false;
  std::vector<TColumn> Columns;

  // The cursor: the position among the visible rows and the row there (nullptr: none).
  int Current = -1;
  TDataSetRow* CurrentRow = nullptr;

  // The record being edited or inserted, and the row an insert goes before (0: at the end).
  std::vector<TFieldValue> Buffer;
  std::uint64_t InsertBeforeId = 0;
  std::uint64_t PostedId = 0;  // the row the last post stored
  // While a delete runs, the fields keep showing the deleted record.
  bool Deleting = false;
  std::vector<TFieldValue> Deleted;

  TDataSetTable() = default;
  TDataSetTable(const TDataSetTable&) = delete;
  TDataSetTable& operator=(const TDataSetTable&) = delete;

  /// Told of changes to the visible rows; not owned (nullptr: none).
  TRowObserver* Observer = nullptr;

  /// Fills the values a row was stored without (its Deferred tag says which), once, when
  /// something first reads the row. Set by the data set. A deferred row may hold fewer values
  /// than the table has columns (the missing ones null): Fetch gets them widened.
  std::function<void(std::uint8_t Tag, std::vector<TFieldValue>& Values)> Fetch;
  /// Fills the row's deferred values now; nothing for a complete row. When Fetch raises, the
  /// row stays deferred and the error passes on.
  void Resolve(TDataSetRow& Row) {
    if (Row.Deferred != 0) ResolveNow(Row);
  }
  /// Fills the deferred values of every row.
  void ResolveAll();
  /// Widens the values of a deferred row to the table's columns and has Fetch fill them.
  void FetchInto(std::uint8_t Tag, std::vector<TFieldValue>& Values);
  /// Rows whose deferred values are not filled yet.
  std::size_t DeferredRows() const noexcept { return FDeferredRows; }

  /// Number of visible rows.
  int Count() const noexcept { return FRoot ? static_cast<int>(FRoot->Shown) : 0; }
  /// The visible row at Index (0-based), or nullptr outside 0..Count()-1.
  TDataSetRow* At(int Index) const noexcept;
  /// Position of a visible row among the visible rows; -1 for a hidden one.
  int IndexOf(const TDataSetRow* Row) const noexcept;
  /// The row with this bookmark number, or nullptr when it was removed.
  TDataSetRow* Find(std::uint64_t Id) const noexcept;
  /// The first row in table order, and the one after Row; nullptr at the end.
  TDataSetRow* FirstRow() const noexcept { return FHead; }
  static TDataSetRow* NextRow(const TDataSetRow* Row) noexcept { return Row->Next; }
  /// The first row in shown order (visible or not), and the one after Row; nullptr at the end.
  TDataSetRow* FirstShownRow() const noexcept;
  TDataSetRow* NextShownRow(const TDataSetRow* Row) const noexcept;

  /// The row order in force; nullptr: table order.
  const TRowOrder* Order() const noexcept { return FOrder.get(); }
  /// Sets the row order (nullptr: table order) and puts the rows in it; stable, so rows with
  /// equal keys keep their table order. The cursor keeps its position, not its row.
  void SetOrder(std::unique_ptr<TRowOrder> Order);

  /// Adds a row with a new bookmark number. Without a row order it goes before Before
  /// (nullptr: at the end); under one it goes to the end of the table order and to its place
  /// in the row order, after the rows with equal keys. A non-zero Deferred leaves the row's
  /// deferred values to Fetch; under a row order or with an observer they are filled at once,
  /// as both read the values.
  TDataSetRow* Insert(std::vector<TFieldValue> Values, bool Visible, TDataSetRow* Before,
                      std::uint8_t Deferred = 0);
  /// Replaces the row's values (complete ones); under a row order the row moves to its new
  /// place.
  void Store(TDataSetRow* Row, std::vector<TFieldValue> Values);
  /// Removes and frees the row.
  void Erase(TDataSetRow* Row) noexcept;
  void SetVisible(TDataSetRow* Row, bool Visible);
  /// Sets every row's visibility at once. IsVisible is asked for every row first, so that
  /// when it raises nothing has changed.
  template <class Pred>
  void Refilter(Pred IsVisible) {
    std::vector<char> visible;
    for (TDataSetRow* r = FirstRow(); r != nullptr; r = NextRow(r))
      visible.push_back(IsVisible(*r) ? 1 : 0);
    std::size_t i = 0;
    for (TDataSetRow* r = FirstRow(); r != nullptr; r = NextRow(r)) r->Visible = visible[i++] != 0;
    Recount(FRoot);
    if (Observer != nullptr) Observer->RowsReset();
  }
  /// Removes every row; bookmark numbers go on counting.
  void Clear() noexcept;
  /// Every row, in table order.
  template <class F>
  void ForEachRow(F Visit) {
    for (TDataSetRow* r = FHead; r != nullptr; r = r->Next) Visit(*r);
  }

  /// Moves the cursor to the visible row at Index (-1: none).
  void MoveTo(int Index) noexcept;
  /// Re-reads the row at the cursor's position after rows were added or removed.
  void Sync() noexcept { CurrentRow = At(Current); }

 private:
  static std::size_t Shown(const TDataSetRow* Row) noexcept { return Row ? Row->Shown : 0; }
  void ResolveNow(TDataSetRow& Row);
  /// Marks the row complete.
  void Completed(TDataSetRow& Row) noexcept;
  static void Update(TDataSetRow* Row) noexcept;
  static std::size_t Recount(TDataSetRow* Row) noexcept;
  void Replace(TDataSetRow* Old, TDataSetRow* New) noexcept;
  void RotateUp(TDataSetRow* Row) noexcept;
  std::uint32_t NextPriority() noexcept;
  /// Takes the row out of the tree (not out of the list or the slots).
  void Unhang(TDataSetRow* Row) noexcept;
  /// Hangs a row that is in no tree at its place under the row order.
  void HangInOrder(TDataSetRow* Row);
  /// Row A goes before row B under the row order; ties by table order.
  bool Before(const TDataSetRow* A, const TDataSetRow* B) const;
  /// Makes the tree anew from the rows in the order given.
  void Build(const std::vector<TDataSetRow*>& Rows);
  /// Puts Rows (in table order) in the order of Order by their sort keys; false, with Rows
  /// as they were, when the order gives no key for some row.
  static bool SortByKeys(std::vector<TDataSetRow*>& Rows, const TRowOrder& Order);

  // The rows by bookmark number: FSlots[i] holds number FFirstId + i, or nullptr once that
  // row is removed. Numbers are never reused while the data set lives, so a bookmark of a
  // removed record stays invalid after the table is emptied or made anew; emptying the table
  // or removing the oldest rows drops their slots.
  std::deque<std::unique_ptr<TDataSetRow>> FSlots;
  std::uint64_t FFirstId = 1;
  TDataSetRow* FRoot = nullptr;
  TDataSetRow* FHead = nullptr;
  TDataSetRow* FTail = nullptr;
  std::uint64_t FSeed = 0x9E3779B97F4A7C15u;
  std::unique_ptr<TRowOrder> FOrder;
  std::size_t FDeferredRows = 0;
};

/// Adds a field definition of Column to Defs.
void AddFieldDef(TFieldDefs& Defs, const TDataSetTable::TColumn& Column);

}  // namespace nephora::internal
