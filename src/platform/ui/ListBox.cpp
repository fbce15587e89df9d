/*
 * Keeps a scrollable list of text rows with one highlighted row and a first shown row, and turns
 * keys, presses and painting into changes of those two indexes. SetItemIndex, SetTopIndex,
 * VisibleRows and ItemAtPos share the row arithmetic: rows are ItemHeight pixels high and stack
 * downward from TopIndex. WMKeyDown and WMLButtonDown only compute a target row and hand it to
 * SetItemIndex, which scrolls it into view. PaintWindow reads the same state to draw the visible
 * rows, or hands each one to OnDrawItem.
 */
#include "platform/ui/ListBox.h"

#include <algorithm>

#include "platform/drawing/Graphics.h"

namespace nephora {

TListBox::TListBox(TComponent* AOwner)
    : TInputControl(AOwner), FItems(std::make_unique<TStringList>()) {
  Width = 121;
  Height = 97;
  TabStop = true;
}

TListBox::~TListBox() = default;

void TListBox::SetItems(const TStrings* Value) {
  FItems->Assign(Value);
  // New rows invalidate the old indexes, so the highlight is cleared and the list scrolls back to
  // the first row.
  FItemIndex = -1;
  FTopIndex = 0;
  Invalidate();
}

int TListBox::ItemIndex() const noexcept {
  // Rows removed since it was set take the highlight with them.
  return FItemIndex < FItems->Count() ? FItemIndex : -1;
}

void TListBox::SetItemIndex(int Value) {
  // Any value outside 0..Count()-1 clears the highlight without scrolling. Example: TopIndex 0, 7
  // visible rows, SetItemIndex(9) gives TopIndex 9 - 7 + 1 = 3, so row 9 is the bottom visible
  // row.
  FItemIndex = Value >= 0 && Value < Count() ? Value : -1;
  if (FItemIndex >= 0) {
    if (FItemIndex < FTopIndex)
      SetTopIndex(FItemIndex);
    else if (FItemIndex >= FTopIndex + VisibleRows())
      SetTopIndex(FItemIndex - VisibleRows() + 1);
  }
  Invalidate();
}

void TListBox::SetTopIndex(int Value) {
  // The top row is only clamped to the last row, not to the last full page, and it is 0 for an
  // empty list.
  FTopIndex = std::clamp(Value, 0, std::max(0, Count() - 1));
  Invalidate();
}

int TListBox::VisibleRows() const noexcept {
  // At the default sizes this is 97 / 13 = 7 rows; a partly visible row is not counted.
  return std::max(1, ItemHeight > 0 ? Height / ItemHeight : 1);
}

int TListBox::ItemAtPos(const TPoint& Pos) const {
  if (Pos.X < 0 || Pos.Y < 0 || Pos.X >= Width || Pos.Y >= Height || ItemHeight <= 0) return -1;
  // Example: TopIndex 5, ItemHeight 13, Y 30 gives row 5 + 30 / 13 = 7.
  const int row = FTopIndex + Pos.Y / ItemHeight;
  return row < Count() ? row : -1;
}

void TListBox::WMKeyDown(TWMKey& Message) {
  if (Count() == 0) return;
  const int current = ItemIndex();
  const int last = Count() - 1;
  switch (Message.CharCode) {
    case VK_UP:
      // With no highlight (-1), Up starts at row 0.
      SetItemIndex(current <= 0 ? 0 : current - 1);
      break;
    case VK_DOWN:
      SetItemIndex(std::min(current + 1, last));
      break;
    case VK_HOME:
      SetItemIndex(0);
      break;
    case VK_END:
      SetItemIndex(last);
      break;
    case VK_PRIOR:
      // Example: current 10, 7 visible rows: Page Up goes to 4.
      SetItemIndex(std::max(0, current - VisibleRows() + 1));
      break;
    case VK_NEXT:
      // With no highlight, current counts as 0, so Page Down from nothing lands on row 6 when 7
      // rows fit.
      SetItemIndex(std::min(last, std::max(current, 0) + VisibleRows() - 1));
      break;
    default:
      break;
  }
}

void TListBox::WMLButtonDown(TWMMouse& Message) {
  // The focus is taken only when the parent form is showing.
  if (!Focused() && CanFocus())
    if (TForm* form = GetParentForm(this); form != nullptr && form->Visible()) SetFocus();
  const int row = ItemAtPos({Message.XPos, Message.YPos});
  if (row >= 0) SetItemIndex(row);
  TInputControl::WMLButtonDown(Message);
}

void TListBox::PaintWindow(TCanvas& Canvas) {
  Canvas.Font.Assign(&Font());
  Canvas.Font.Height = Font().Height;
  // The loop stops at the bottom edge, so a partly visible last row is still drawn.
  for (int row = FTopIndex, y = 0; row < Count() && y < Height; ++row, y += ItemHeight) {
    const TRect r{0, y, Width, y + ItemHeight};
    TOwnerDrawState state;
    if (row == ItemIndex()) state.Include(odSelected);
    if (Focused()) state.Include(odFocused);
    // An owner-drawn style with a handler skips all default painting of that row.
    if (Style != lbStandard && OnDrawItem) {
      OnDrawItem(this, row, r, state);
      continue;
    }
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = state.Contains(odSelected) ? clHighlight : Color;
    Canvas.FillRect(r);
    Canvas.Brush.Style = bsClear;
    Canvas.Font.Color = state.Contains(odSelected) ? clHighlightText : Font().Color;
    Canvas.TextOut(2, y, FItems->Strings(row));
  }
}

}  // namespace nephora
