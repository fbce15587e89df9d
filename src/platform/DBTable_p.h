#pragma once
// The table under TDataSet: its records in table order, which of them pass the filter, and
// the cursor. The records sit in a balanced tree (a treap keyed by position) whose nodes
// count the visible records below them, so that finding the n-th visible record, the
// position of a record, inserting before a record and removing one take logarithmic time;
// a bookmark finds its record by its number, and a list links the records in table order for
// walks over the whole table.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/DBFields.h"

namespace nephora::internal {

struct TDataSetRow {
  std::uint64_t Id = 0;
  std::vector<TFieldValue> Values;
  bool Visible = false;  // passes the filter

  // Neighbours in table order, for walks over the whole table.
  TDataSetRow* Prev = nullptr;
  TDataSetRow* Next = nullptr;
  // Tree links; the in-order walk is the table order too.
  TDataSetRow* Parent = nullptr;
  TDataSetRow* Left = nullptr;
  TDataSetRow* Right = nullptr;
  std::uint32_t Priority = 0;
  std::size_t Shown = 0;  // visible rows in this subtree
};

struct TDataSetTable {
  struct TColumn {
    std::string Name;
    TFieldType DataType;
    int Size;
    TFieldAttributes Attributes;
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

  /// Adds a row with a new bookmark number before Before (nullptr: at the end).
  TDataSetRow* Insert(std::vector<TFieldValue> Values, bool Visible, TDataSetRow* Before);
  /// Removes and frees the row.
  void Erase(TDataSetRow* Row) noexcept;
  void SetVisible(TDataSetRow* Row, bool Visible) noexcept;
  /// Sets every row's visibility at once.
  template <class Pred>
  void Refilter(Pred IsVisible) {
    for (TDataSetRow* r = FirstRow(); r != nullptr; r = NextRow(r)) r->Visible = IsVisible(*r);
    Recount(FRoot);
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
  static void Update(TDataSetRow* Row) noexcept;
  static std::size_t Recount(TDataSetRow* Row) noexcept;
  void Replace(TDataSetRow* Old, TDataSetRow* New) noexcept;
  void RotateUp(TDataSetRow* Row) noexcept;
  std::uint32_t NextPriority() noexcept;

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
};

}  // namespace nephora::internal
