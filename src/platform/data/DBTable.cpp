/*
 * Implements the table's treap and its bookkeeping. Rows are owned by FSlots by bookmark number,
 * linked in table order through Prev and Next, and hung in a tree whose in-order walk is the shown
 * order. Each tree node counts the visible rows in its subtree in Shown. Insert, Store, Erase and
 * SetVisible keep the list, the tree, the counts and the observer in step, and each ends with Sync
 * so that CurrentRow follows the cursor's position. Without a row order the tree keeps list order.
 * SetOrder rebuilds the tree in one pass from sorted rows, and HangInOrder and Unhang move single
 * rows by key. Deferred rows are filled through Fetch and counted in FDeferredRows.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/data/DBTable_p.h"

namespace nephora::internal {

// Update assumes the children's counts are already right. That is why callers apply it bottom-up,
// as RotateUp and SetVisible do.
void TDataSetTable::Update(TDataSetRow* Row) noexcept {
  Row->Shown = Shown(Row->Left) + Shown(Row->Right) + (Row->Visible ? 1 : 0);
}

// Recount recomputes every count in the subtree after its children, in linear time. It is used
// after Build and Refilter, where many counts are stale at once.
std::size_t TDataSetTable::Recount(TDataSetRow* Row) noexcept {
  if (Row == nullptr) return 0;
  Row->Shown = Recount(Row->Left) + Recount(Row->Right) + (Row->Visible ? 1 : 0);
  return Row->Shown;
}

// The xorshift steps map a non-zero state to a non-zero state, so the fixed non-zero seed never
// gets stuck at zero. The upper 32 bits are answered as the priority.
std::uint32_t TDataSetTable::NextPriority() noexcept {
  // xorshift64: the tree's balance needs spread, not unpredictability.
  FSeed ^= FSeed << 13;
  FSeed ^= FSeed >> 7;
  FSeed ^= FSeed << 17;
  return static_cast<std::uint32_t>(FSeed >> 32);
}

// The bounds check means the loop always finds a row, so n is never null. For example, with Index
// 2 and a left subtree showing 2: a visible root is the answer, while a hidden root sends the walk
// right with k 0.
TDataSetRow* TDataSetTable::At(int Index) const noexcept {
  if (Index < 0 || Index >= Count()) return nullptr;
  auto k = static_cast<std::size_t>(Index);
  TDataSetRow* n = FRoot;
  for (;;) {
    const std::size_t left = Shown(n->Left);
    if (k < left) {
      n = n->Left;
    } else if (k == left && n->Visible) {
      return n;
    } else {
      k -= left + (n->Visible ? 1 : 0);
      n = n->Right;
    }
  }
}

// The count starts with the visible rows left of Row in its own subtree. Climbing, each step that
// comes up from a right child adds the parent's left subtree and the parent itself if visible.
int TDataSetTable::IndexOf(const TDataSetRow* Row) const noexcept {
  if (Row == nullptr || !Row->Visible) return -1;
  std::size_t index = Shown(Row->Left);
  for (const TDataSetRow* n = Row; n->Parent != nullptr; n = n->Parent) {
    if (n == n->Parent->Right) index += Shown(n->Parent->Left) + (n->Parent->Visible ? 1 : 0);
  }
  return static_cast<int>(index);
}

// The first test keeps the unsigned subtraction from wrapping. FFirstId starts at 1 and only
// grows, so Id 0 is never found. A removed row's slot is empty, which gives nullptr.
TDataSetRow* TDataSetTable::Find(std::uint64_t Id) const noexcept {
  if (Id < FFirstId || Id - FFirstId >= FSlots.size()) return nullptr;
  return FSlots[static_cast<std::size_t>(Id - FFirstId)].get();
}

// Replace only relinks Old's parent (or FRoot) and New's parent pointer. Old's own links and all
// counts are left to the caller.
void TDataSetTable::Replace(TDataSetRow* Old, TDataSetRow* New) noexcept {
  TDataSetRow* parent = Old->Parent;
  if (parent == nullptr)
    FRoot = New;
  else if (parent->Left == Old)
    parent->Left = New;
  else
    parent->Right = New;
  if (New != nullptr) New->Parent = parent;
}

// Lifts Row above its parent, keeping the in-order sequence.
void TDataSetTable::RotateUp(TDataSetRow* Row) noexcept {
  // The subtree's set of rows is unchanged, so the counts above it stay right. The parent, now
  // Row's child, must be updated before Row.
  TDataSetRow* parent = Row->Parent;
  Replace(parent, Row);
  if (parent->Left == Row) {
    parent->Left = Row->Right;
    if (Row->Right) Row->Right->Parent = parent;
    Row->Right = parent;
  } else {
    parent->Right = Row->Left;
    if (Row->Left) Row->Left->Parent = parent;
    Row->Left = parent;
  }
  parent->Parent = Row;
  Update(parent);
  Update(Row);
}

// Without a row order the tree's in-order walk is the list order, so FHead is the first row.
TDataSetRow* TDataSetTable::FirstShownRow() const noexcept {
  if (FOrder == nullptr) return FHead;  // the list is quicker to walk than the tree
  TDataSetRow* n = FRoot;
  while (n != nullptr && n->Left != nullptr) n = n->Left;
  return n;
}

// The successor is the leftmost row of the right subtree. Failing that, it is the first ancestor
// reached from a left child; nullptr comes after the last row.
TDataSetRow* TDataSetTable::NextShownRow(const TDataSetRow* Row) const noexcept {
  if (FOrder == nullptr) return Row->Next;
  if (Row->Right != nullptr) {
    TDataSetRow* n = Row->Right;
    while (n->Left != nullptr) n = n->Left;
    return n;
  }
  while (Row->Parent != nullptr && Row->Parent->Right == Row) Row = Row->Parent;
  return Row->Parent;
}

// Seq is valid only while a row order is set, since SetOrder and Insert assign it. Ties go by Seq,
// so equal keys keep their table order.
bool TDataSetTable::Before(const TDataSetRow* A, const TDataSetRow* B) const {
  const int c = FOrder->Compare(A->Values, B->Values);
  return c != 0 ? c < 0 : A->Seq < B->Seq;
}

void TDataSetTable::Build(const std::vector<TDataSetRow*>& Rows) {
  // The tree whose in-order walk is Rows and whose priorities form a heap (a Cartesian
  // tree), made in one pass with the right spine on a stack.
  std::vector<TDataSetRow*> spine;
  spine.reserve(64);
  // Each row pops the rows of lower priority. The last row popped becomes its left child, and the
  // row becomes the right child of the new top. For example, priorities 5, 9, 3 give 9 as the
  // root, with 5 on its left and 3 on its right. Popping is linear overall, and the stack bottom
  // ends as the root.
  for (TDataSetRow* row : Rows) {
    row->Parent = row->Left = row->Right = nullptr;
    TDataSetRow* last = nullptr;
    while (!spine.empty() && spine.back()->Priority < row->Priority) {
      last = spine.back();
      spine.pop_back();
    }
    row->Left = last;
    if (last != nullptr) last->Parent = row;
    if (!spine.empty()) {
      spine.back()->Right = row;
      row->Parent = spine.back();
    }
    spine.push_back(row);
  }
  FRoot = spine.empty() ? nullptr : spine.front();
  Recount(FRoot);
}

bool TDataSetTable::SortByKeys(std::vector<TDataSetRow*>& Rows, const TRowOrder& Order) {
  // Each row's key is made once, into one buffer; the sort then moves small entries whose
  // first eight key bytes decide most comparisons without leaving the entry array, instead
  // of comparing the rows' values (scattered over the heap) again and again.
  struct TEntry {
    std::uint64_t Prefix;  // the first eight key bytes, most significant first, zero padded
    std::size_t Offset;    // the rest of the key in the buffer
    std::size_t Length;
    TDataSetRow* Row;
  };
  std::string keys;
  std::string key;
  std::vector<TEntry> entries;
  entries.reserve(Rows.size());
  for (TDataSetRow* row : Rows) {
    key.clear();
    // A failure returns before Rows is written, so Rows stays as it came in.
    if (!Order.AppendSortKey(row->Values, key)) return false;
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
      prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    const std::size_t head = std::min<std::size_t>(key.size(), 8);
    entries.push_back({prefix, keys.size(), key.size() - head, row});
    // Only the bytes after the eighth go into the buffer. Offset was taken before the append, so
    // it points at them.
    keys.append(key, head, std::string::npos);
  }
  const char* base = keys.data();
  // Entries in table order with equal keys keep it: the sort is stable.
  std::stable_sort(entries.begin(), entries.end(), [base](const TEntry& A, const TEntry& B) {
    if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix;
    // Equal prefixes: the rests decide, a shorter one first. (No whole key starts another:
    // each column's key ends itself, so zero padding cannot make two keys look alike.)
    const int c = std::memcmp(base + A.Offset, base + B.Offset, std::min(A.Length, B.Length));
    return c != 0 ? c < 0 : A.Length < B.Length;
  });
  for (std::size_t i = 0; i < entries.size(); ++i) Rows[i] = entries[i].Row;
  return true;
}

void TDataSetTable::SetOrder(std::unique_ptr<TRowOrder> Order) {
  // Only clearing an order that is already clear is skipped. Every other call numbers the rows by
  // table position, sorts them and rebuilds the tree. A null order leaves them in list order.
  if (Order == nullptr && FOrder == nullptr) return;
  std::vector<TDataSetRow*> rows;
  for (TDataSetRow* r = FHead; r != nullptr; r = r->Next) {
    r->Seq = rows.size();
    rows.push_back(r);
  }
  // The fallback sorts with Compare, and its stability gives the same order as Before, because Seq
  // is each row's start position.
  if (Order != nullptr && !SortByKeys(rows, *Order)) {
    const TRowOrder& order = *Order;
    std::stable_sort(rows.begin(), rows.end(),
                     [&order](const TDataSetRow* a, const TDataSetRow* b) {
                       return order.Compare(a->Values, b->Values) < 0;
                     });
  }
  FOrder = std::move(Order);
  // FOrder is set before Build, and Sync keeps the cursor's index while the row under it may
  // change.
  Build(rows);
  Sync();
}

void TDataSetTable::HangInOrder(TDataSetRow* Row) {
  Row->Parent = Row->Left = Row->Right = nullptr;
  Row->Shown = Row->Visible ? 1 : 0;
  if (FRoot == nullptr) {
    FRoot = Row;
    return;
  }
  TDataSetRow* at = FRoot;
  for (;;) {
    // Descends as in a search tree and attaches Row as a leaf. Row is placed after rows with equal
    // keys, whose Seq is lower. The Shown counts on the path are raised, then rotations restore
    // the heap.
    TDataSetRow*& next = Before(Row, at) ? at->Left : at->Right;
    if (next == nullptr) {
      next = Row;
      break;
    }
    at = next;
  }
  Row->Parent = at;
  if (Row->Visible)
    for (TDataSetRow* n = at; n != nullptr; n = n->Parent) ++n->Shown;
  while (Row->Parent != nullptr && Row->Parent->Priority < Row->Priority) RotateUp(Row);
}

void TDataSetTable::Unhang(TDataSetRow* Row) noexcept {
  // Sink the row until it has at most one child, then splice it out.
  while (Row->Left != nullptr && Row->Right != nullptr)
    RotateUp(Row->Left->Priority > Row->Right->Priority ? Row->Left : Row->Right);
  // The parent is read only after the sinking rotations, which change it. Promoting the child of
  // higher priority keeps the heap order.
  TDataSetRow* parent = Row->Parent;
  Replace(Row, Row->Left != nullptr ? Row->Left : Row->Right);
  if (Row->Visible)
    for (TDataSetRow* n = parent; n != nullptr; n = n->Parent) --n->Shown;
  Row->Parent = Row->Left = Row->Right = nullptr;
}

void TDataSetTable::Completed(TDataSetRow& Row) noexcept {
  // Completed can be called more than once, yet FDeferredRows drops only once per row.
  if (Row.Deferred == 0) return;
  Row.Deferred = 0;
  --FDeferredRows;
}

void TDataSetTable::FetchInto(std::uint8_t Tag, std::vector<TFieldValue>& Values) {
  // Values are only ever widened, never shrunk. Without a Fetch the widened values stay as they
  // are.
  if (Values.size() < Columns.size()) Values.resize(Columns.size());
  if (Fetch) Fetch(Tag, Values);
}

void TDataSetTable::ResolveNow(TDataSetRow& Row) {
  // Completed runs only after FetchInto returns. If Fetch raises, the row therefore stays
  // deferred.
  FetchInto(Row.Deferred, Row.Values);
  Completed(Row);
}

void TDataSetTable::ResolveAll() {
  // The walk stops as soon as no deferred rows remain.
  for (TDataSetRow* r = FHead; r != nullptr && FDeferredRows > 0; r = r->Next) Resolve(*r);
}

TDataSetRow* TDataSetTable::Insert(std::vector<TFieldValue> Values, bool Visible,
                                   TDataSetRow* Before, std::uint8_t Deferred) {
  // A row order places the row by its values, and an observer counts them.
  if (Deferred != 0 && (FOrder != nullptr || Observer != nullptr)) {
    FetchInto(Deferred, Values);
    Deferred = 0;
  }
  auto owned = std::make_unique<TDataSetRow>();
  TDataSetRow* row = owned.get();
  // Numbers stay unique, because slots leave only from the front, with FFirstId raised to match,
  // and Clear adds the slot count to FFirstId.
  row->Id = FFirstId + FSlots.size();
  row->Values = std::move(Values);
  row->Visible = Visible;
  row->Deferred = Deferred;
  if (Deferred != 0) ++FDeferredRows;
  row->Shown = Visible ? 1 : 0;
  row->Priority = NextPriority();
  if (FOrder != nullptr) {
    // Under a row order Before is ignored, and the row goes last in table order.
    Before = nullptr;
    row->Seq = FTail != nullptr ? FTail->Seq + 1 : 0;
  }
  FSlots.push_back(std::move(owned));

  // The row is spliced into the list before Before, or after FTail when Before is nullptr.
  row->Next = Before;
  row->Prev = Before ? Before->Prev : FTail;
  (row->Prev ? row->Prev->Next : FHead) = row;
  (row->Next ? row->Next->Prev : FTail) = row;

  if (FOrder != nullptr) {
    HangInOrder(row);
  } else if (FRoot == nullptr) {
    FRoot = row;
  } else {
    // Hang the row where the in-order walk reaches it just before Before (or last).
    TDataSetRow* at;
    // The row becomes the in-order predecessor of Before. That is Before's left child when Before
    // has none, and otherwise the right child of the rightmost row in Before's left subtree.
    if (Before == nullptr) {
      at = FRoot;
      while (at->Right) at = at->Right;
      at->Right = row;
    } else if (Before->Left == nullptr) {
      at = Before;
      at->Left = row;
    } else {
      at = Before->Left;
      while (at->Right) at = at->Right;
      at->Right = row;
    }
    row->Parent = at;
    if (Visible)
      for (TDataSetRow* n = at; n != nullptr; n = n->Parent) ++n->Shown;
    while (row->Parent != nullptr && row->Parent->Priority < row->Priority) RotateUp(row);
  }
  // The observer is told only after the row is fully in place.
  if (Visible && Observer != nullptr) Observer->RowShown(row->Values);
  Sync();
  return row;
}

void TDataSetTable::Store(TDataSetRow* Row, std::vector<TFieldValue> Values) {
  // The observer drops the old values before they are replaced and then adds the new ones, so
  // totals kept from them stay right. Sync follows, because the row may have moved.
  if (Row->Visible && Observer != nullptr) Observer->RowHidden(Row->Values);
  Row->Values = std::move(Values);
  Completed(*Row);
  if (FOrder != nullptr) {
    Unhang(Row);
    HangInOrder(Row);
  }
  if (Row->Visible && Observer != nullptr) Observer->RowShown(Row->Values);
  Sync();
}

void TDataSetTable::Erase(TDataSetRow* Row) noexcept {
  // The observer is told first, while the values still exist. CurrentRow is cleared and Completed
  // runs before the slot frees the row.
  if (Row->Visible && Observer != nullptr) Observer->RowHidden(Row->Values);
  Unhang(Row);
  (Row->Prev ? Row->Prev->Next : FHead) = Row->Next;
  (Row->Next ? Row->Next->Prev : FTail) = Row->Prev;
  if (CurrentRow == Row) CurrentRow = nullptr;
  Completed(*Row);
  FSlots[static_cast<std::size_t>(Row->Id - FFirstId)].reset();  // frees Row
  // Empty slots at the front are dropped. For example, FFirstId 1 with slots [empty, empty, row 3]
  // pops two slots and leaves FFirstId at 3.
  while (!FSlots.empty() && !FSlots.front()) {
    FSlots.pop_front();
    ++FFirstId;
  }
  Sync();
}

void TDataSetTable::SetVisible(TDataSetRow* Row, bool Visible) {
  if (Row->Visible == Visible) return;
  Row->Visible = Visible;
  // Update runs from Row up to the root, so each ancestor's count is redone from children already
  // right.
  for (TDataSetRow* n = Row; n != nullptr; n = n->Parent) Update(n);
  if (Observer != nullptr) {
    if (Visible)
      Observer->RowShown(Row->Values);
    else
      Observer->RowHidden(Row->Values);
  }
  Sync();
}

void TDataSetTable::Clear() noexcept {
  FRoot = FHead = FTail = nullptr;
  CurrentRow = nullptr;
  Current = -1;
  // Bookmark numbers carry on: FFirstId 1 with 5 slots becomes 6, so old bookmarks miss.
  FFirstId += FSlots.size();
  FSlots.clear();
  FDeferredRows = 0;
  if (Observer != nullptr) Observer->RowsReset();
}

// Copies the column's name, type, size, attributes and kind into a new definition.
void AddFieldDef(TFieldDefs& Defs, const TDataSetTable::TColumn& Column) {
  TFieldDef* def = Defs.Add();
  def->Name = Column.Name;
  def->DataType = Column.DataType;
  def->Size = Column.Size;
  def->Attributes = Column.Attributes;
  def->FieldKind = Column.FieldKind;
}

void TDataSetTable::MoveTo(int Index) noexcept {
  // An index with no visible row leaves CurrentRow nullptr while Current keeps the index.
  Current = Index;
  Sync();
}

}  // namespace nephora::internal
