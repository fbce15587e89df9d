/*
 * Routes keyboard and mouse input into the edit and label controls and keeps a single-line edit's
 * text as UTF-16 with an anchor and a caret. TInputControl filters keys through the OnKey handlers
 * and the form's Tab handling, then calls WMKeyDown and WMChar, which TCustomEdit overrides. Every
 * edit goes through ReplaceSelection or SetWindowTextRaw, and ClampPos keeps both positions on
 * code point boundaries. MeasureTextExtent and BoundaryOffsets turn text into pixel offsets, which
 * CharFromPos, PosFromChar and painting share. TLabel paints its caption and, with AutoSize, sizes
 * itself to the same measurement.
 */
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/objects/SysUtils.h"
#include "platform/ui/Clipboard.h"

namespace nephora {

namespace {

// Read through KeyboardShiftState by TCustomEdit::WMKeyDown for Shift and Ctrl; the key entry
// points construct a TKeyboardShiftHold with the event's Shift before dispatching.
TShiftState GKeyboardShiftState;

bool IsHighSurrogate(char16_t c) noexcept {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) noexcept {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Letters, digits and the underscore make a word for a double click.
bool IsEditWordChar(char16_t c) noexcept {
  // Every code unit at or above 0x80 except the no-break space counts, so accented letters and
  // both surrogate halves join a word.
  if (c >= 0x80) return c != 0xA0;
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A single-line edit keeps a pasted text up to its first line break.
std::u16string FirstLine(std::u16string Text) {
  // Example: u"ab\r\ncd" becomes u"ab".
  const std::size_t cut = Text.find_first_of(u"\r\n");
  if (cut != std::u16string::npos) Text.resize(cut);
  return Text;
}

TCanvas& MeasuringCanvas() {
  // One 1x1 canvas serves every measurement; each call overwrites its font before measuring.
  static TCanvas canvas(1, 1);
  return canvas;
}

}  // namespace

TShiftState KeyboardShiftState() noexcept {
  return GKeyboardShiftState;
}

void SetKeyboardShiftState(TShiftState Value) noexcept {
  GKeyboardShiftState = Value;
}

namespace internal {

// The width is that of the widest line and the height is the line count times the height of "Wg".
// A CR before each LF is dropped so CRLF text measures like LF text. A trailing newline counts as
// one more, empty line: "x\n" is two lines high.
TSize MeasureTextExtent(const TFont& Font, std::string_view Text) {
  TCanvas& canvas = MeasuringCanvas();
  canvas.Font.Assign(&Font);
  canvas.Font.PixelsPerInch = Font.PixelsPerInch;
  canvas.Font.Height = Font.Height;
  TSize size{0, 0};
  std::size_t start = 0;
  int lines = 0;
  while (true) {
    const std::size_t end = Text.find('\n', start);
    std::string_view line =
        Text.substr(start, end == std::string_view::npos ? Text.npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size.cx = std::max(size.cx, canvas.TextWidth(line));
    ++lines;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  size.cy = lines * canvas.TextHeight("Wg");
  return size;
}

}  // namespace internal

// ---------------------------------------------------------------------------------------------
// TInputControl

void TInputControl::KeyDown(unsigned short Key, TShiftState Shift) {
  // A disabled control drops the key before any handler runs.
  HandleNeeded();
  if (!Enabled()) return;
  TKeyboardShiftHold hold(Shift);
  // Key is passed by reference; a handler that sets it to 0 stops it before the dialog keys and
  // WMKeyDown.
  DoKeyDown(Key, Shift);
  if (Key == 0) return;
  // WantSpecialKey answers false in the base, so Tab, Enter and Escape never reach WMKeyDown
  // unless a subclass claims them. Tab with Shift moves the focus backwards.
  if ((Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE) && !WantSpecialKey(Key, Shift)) {
    // The form's dialog handling: Tab moves the focus; Enter and Escape have no default or
    // cancel button to press here.
    if (Key == VK_TAB)
      if (TForm* form = GetParentForm(this)) form->SelectNext(this, !Shift.Contains(ssShift), true);
    return;
  }
  TWMKey message{Key};
  WMKeyDown(message);
}

void TInputControl::KeyUp(unsigned short Key, TShiftState Shift) {
  HandleNeeded();
  if (!Enabled()) return;
  TKeyboardShiftHold hold(Shift);
  DoKeyUp(Key, Shift);
}

void TInputControl::KeyPress(char32_t Key, TShiftState Shift) {
  HandleNeeded();
  if (!Enabled()) return;
  TKeyboardShiftHold hold(Shift);
  DoKeyPress(Key);
  // As with KeyDown, an OnKeyPress handler that zeroes Key swallows the character.
  if (Key == 0) return;
  TWMChar message{Key};
  WMChar(message);
}

void TInputControl::TypeText(std::string_view Value) {
  // DecodeUTF8Char advances pos past one code point, so each code point becomes one KeyPress and
  // passes the same filters as typed input.
  for (std::size_t pos = 0; pos < Value.size();) KeyPress(DecodeUTF8Char(Value, pos));
}

bool TInputControl::WantsKey(unsigned short Key, TShiftState Shift) {
  HandleNeeded();
  return WantSpecialKey(Key, Shift);
}

bool TInputControl::WantSpecialKey(unsigned short /*Key*/, TShiftState /*Shift*/) {
  return false;
}

void TInputControl::DoKeyDown(unsigned short& Key, TShiftState Shift) {
  OnKeyDown(this, Key, Shift);
}

void TInputControl::DoKeyUp(unsigned short& Key, TShiftState Shift) {
  OnKeyUp(this, Key, Shift);
}

void TInputControl::DoKeyPress(char32_t& Key) {
  OnKeyPress(this, Key);
}

void TInputControl::MouseEnter() {
  // Repeated enters fire CMMouseEnter once until a leave resets the flag.
  if (FMouseInside) return;
  FMouseInside = true;
  CMMouseEnter();
}

void TInputControl::MouseLeave() {
  if (!FMouseInside) return;
  FMouseInside = false;
  CMMouseLeave();
}

void TInputControl::CMMouseEnter() {
  OnMouseEnter(this);
}

void TInputControl::CMMouseLeave() {
  OnMouseLeave(this);
}

void TInputControl::DoEnter() {
  OnEnter(this);
}

void TInputControl::DoExit() {
  OnExit(this);
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TInputControl(AOwner) {
  Width = 121;
  Height = 21;
  TabStop = true;
  Cursor = crIBeam;
}

TCustomEdit::~TCustomEdit() = default;

std::string TCustomEdit::Text() const {
  return UTF16ToUTF8(FText);
}

void TCustomEdit::SetText(std::string_view Value) {
  std::u16string text = ApplyCharCase(UTF8ToUTF16(Value));
  // The modified flag is cleared even when the text is unchanged; equal text keeps the selection
  // and fires no OnChange.
  FModified = false;
  if (text == FText) return;
  SetWindowTextRaw(std::move(text));
  // Reset after SetWindowTextRaw, whose clamping alone would keep old positions.
  FAnchor = FCaret = 0;
  Change();
}

// Applies no case conversion and fires no OnChange; callers decide both, as SetText and
// ReplaceSelection do.
void TCustomEdit::SetWindowTextRaw(std::u16string Value) {
  FText = std::move(Value);
  FAnchor = ClampPos(FAnchor);
  FCaret = ClampPos(FCaret);
  Invalidate();
}

std::u16string TCustomEdit::ApplyCharCase(std::u16string Value) const {
  switch (FCharCase) {
    case ecUpperCase:
      // Case conversion goes through UTF-8 because AnsiUpperCase and AnsiLowerCase take
      // std::string.
      return UTF8ToUTF16(AnsiUpperCase(UTF16ToUTF8(Value)));
    case ecLowerCase:
      return UTF8ToUTF16(AnsiLowerCase(UTF16ToUTF8(Value)));
    case ecNormal:
      break;
  }
  return Value;
}

int TCustomEdit::ClampPos(int Value) const noexcept {
  // Example: for "a" followed by a surrogate pair (three units), 2 falls between the halves and
  // becomes 1.
  Value = std::clamp(Value, 0, GetTextLen());
  // Never between the halves of a surrogate pair.
  if (Value > 0 && Value < GetTextLen() && IsLowSurrogate(FText[Value]) &&
      IsHighSurrogate(FText[Value - 1]))
    --Value;
  return Value;
}

int TCustomEdit::StepLeft(int Pos) const noexcept {
  if (Pos <= 0) return 0;
  --Pos;
  // Stepping back one unit from the end of a pair lands on its low half, which ClampPos pulls to
  // the pair's start: 3 goes to 1.
  return ClampPos(Pos);
}

int TCustomEdit::StepRight(int Pos) const noexcept {
  if (Pos >= GetTextLen()) return GetTextLen();
  ++Pos;
  // From before a pair, one step skips both halves: 1 goes to 3.
  if (Pos < GetTextLen() && IsLowSurrogate(FText[Pos])) ++Pos;
  return Pos;
}

int TCustomEdit::SelStart() const noexcept {
  // The anchor can lie on either side of the caret; the start is whichever is lower.
  return std::min(FAnchor, FCaret);
}

void TCustomEdit::SetSelStart(int Value) {
  FAnchor = FCaret = ClampPos(Value);
  Invalidate();
}

int TCustomEdit::SelLength() const noexcept {
  return std::abs(FCaret - FAnchor);
}

void TCustomEdit::SetSelLength(int Value) {
  const int start = SelStart();
  // A negative length counts as 0, and the caret goes to the end, so the selection then runs
  // forward.
  SetSel(start, start + std::max(Value, 0));
}

void TCustomEdit::SetSel(int Anchor, int Caret) {
  FAnchor = ClampPos(Anchor);
  FCaret = ClampPos(Caret);
  Invalidate();
}

std::string TCustomEdit::SelText() const {
  // Start and length are UTF-16 units, which ClampPos keeps on code point boundaries.
  return UTF16ToUTF8(std::u16string_view(FText).substr(SelStart(), SelLength()));
}

void TCustomEdit::SetSelText(std::string_view Value) {
  ReplaceSelection(UTF8ToUTF16(Value));
}

void TCustomEdit::SelectAll() {
  SetSel(0, GetTextLen());
}

void TCustomEdit::ClearSelection() {
  if (SelLength() > 0) ReplaceSelection({});
}

void TCustomEdit::ReplaceSelection(std::u16string_view Value) {
  const int start = SelStart();
  std::u16string text = FText;
  // Example: "hello" with units 1..3 selected and Value "XY" gives "hXYlo" with the caret at 3.
  text.replace(start, SelLength(), Value);
  // Marked modified even when the replacement leaves the text equal, while OnChange fires only on
  // a real difference.
  FModified = true;
  const bool changed = text != FText;
  SetWindowTextRaw(std::move(text));
  // Set after SetWindowTextRaw, which clamps the old positions to the new length first.
  FAnchor = FCaret = ClampPos(start + static_cast<int>(Value.size()));
  if (changed) Change();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  // Going back to ecNormal leaves the converted text as it is; the window is recreated in every
  // case so CreateParams picks up the style bits.
  if (FCharCase != ecNormal) {
    std::u16string text = ApplyCharCase(FText);
    if (text != FText) {
      SetWindowTextRaw(std::move(text));
      Change();
    }
  }
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomEdit::SetCtl3D(bool Value) {
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  RecreateWnd();
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TInputControl::CreateParams(Params);
  // ES_MULTILINE is always set, which is what SetRect checks for.
  Params.Style |= ES_MULTILINE | ES_AUTOHSCROLL;
  if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
  if (PasswordChar != 0) Params.Style |= ES_PASSWORD;
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
  if (ReadOnly) Params.Style |= ES_READONLY;
  if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TCustomEdit::CreateWnd() {
  TInputControl::CreateWnd();
  // A new window forgets any formatting rectangle, so GetRect falls back to ClientRect.
  FHasRect = false;
}

TRect TCustomEdit::GetRect() const {
  return FHasRect ? FRect : ClientRect();
}

void TCustomEdit::SetRect(const TRect& Value) {
  // Without a window the rectangle is dropped, not kept for later.
  if (!HandleAllocated() || (WindowParams().Style & ES_MULTILINE) == 0) return;
  FRect = Value;
  FHasRect = true;
  Invalidate();
}

void TCustomEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const bool resized = AWidth != Width || AHeight != Height;
  TInputControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Only a change of size discards the formatting rectangle; moving keeps it.
  if (resized) FHasRect = false;
}

std::u16string TCustomEdit::DisplayText() const {
  return UTF8ToUTF16(ShownText(0, GetTextLen()));
}

std::string TCustomEdit::ShownText(int From, int To) const {
  if (PasswordChar == 0) return UTF16ToUTF8(std::u16string_view(FText).substr(From, To - From));
  std::string shown;
  // StepRight skips a whole pair, so each code point shows as one password character.
  for (int i = From; i < To; i = StepRight(i)) AppendUTF8(shown, PasswordChar);
  return shown;
}

int TCustomEdit::TextWidthInFont(std::string_view AText) {
  return internal::MeasureTextExtent(Font(), AText).cx;
}

// offsets[k] is the pixel width of the shown text before boundary k; for "ab" that is 0,
// width("a"), width("ab"). Each prefix is measured whole.
std::vector<int> TCustomEdit::BoundaryOffsets() {
  // The second half of a surrogate pair shares the offset of the boundary after the pair.
  std::vector<int> offsets(FText.size() + 1, 0);
  for (int i = 0; i < GetTextLen();) {
    const int next = StepRight(i);
    const int x = TextWidthInFont(ShownText(0, next));
    for (int k = i + 1; k <= next; ++k) offsets[k] = x;
    i = next;
  }
  return offsets;
}

int TCustomEdit::CharFromPos(const TPoint& Pt) {
  const TRect r = GetRect();
  const std::vector<int> offsets = BoundaryOffsets();
  const int x = Pt.X - r.Left;
  int best = 0;
  // Visits every boundary and the end; at the end the step goes one past to stop. Strict less-than
  // gives ties to the left. Example: offsets 0, 7, 14 and x 10 give boundary 1.
  for (int i = 0; i <= GetTextLen(); i = (i == GetTextLen() ? i + 1 : StepRight(i))) {
    if (std::abs(offsets[i] - x) < std::abs(offsets[best] - x)) best = i;
  }
  return best;
}

TPoint TCustomEdit::PosFromChar(int Index) {
  // An index outside the text yields (-1, -1).
  if (Index < 0 || Index > GetTextLen()) return {-1, -1};
  const TRect r = GetRect();
  return {r.Left + BoundaryOffsets()[ClampPos(Index)], r.Top};
}

void TCustomEdit::Change() {
  OnChange(this);
}

// ---- Input ------------------------------------------------------------------------------

void TCustomEdit::WMKeyDown(TWMKey& Message) {
  const bool shift = KeyboardShiftState().Contains(ssShift);
  // With Shift the anchor stays and only the caret moves, extending the selection.
  const auto moveTo = [&](int Pos) {
    if (shift)
      SetSel(FAnchor, Pos);
    else
      SetSel(Pos, Pos);
  };
  switch (Message.CharCode) {
    case VK_LEFT:
    case VK_UP:
      // Without Shift a selection collapses to its left end.
      moveTo(!shift && SelLength() > 0 ? SelStart() : StepLeft(FCaret));
      break;
    case VK_RIGHT:
    case VK_DOWN:
      // Without Shift a selection collapses to its right end.
      moveTo(!shift && SelLength() > 0 ? SelStart() + SelLength() : StepRight(FCaret));
      break;
    case VK_HOME:
      moveTo(0);
      break;
    case VK_END:
      moveTo(GetTextLen());
      break;
    case VK_DELETE:
      if (ReadOnly) break;
      // Shift+Delete cuts. Delete without a selection removes the code point after the caret, a
      // whole pair through StepRight.
      if (shift) {
        WMCut();
      } else if (SelLength() > 0) {
        ReplaceSelection({});
      } else if (FCaret < GetTextLen()) {
        SetSel(FCaret, StepRight(FCaret));
        ReplaceSelection({});
      }
      break;
    case VK_INSERT:
      // Shift+Insert pastes and Ctrl+Insert copies; with both held it pastes and then copies.
      if (shift) WMPaste();
      if (KeyboardShiftState().Contains(ssCtrl)) WMCopy();
      break;
    default:
      break;
  }
}

void TCustomEdit::WMChar(TWMChar& Message) {
  const char32_t c = Message.CharCode;
  switch (c) {
    // Ctrl+C, Ctrl+V and Ctrl+X arrive as the control codes 3, 22 and 24, and Backspace as 8.
    case 3:
      WMCopy();
      return;
    case 22:
      WMPaste();
      return;
    case 24:
      WMCut();
      return;
    case 8:
      if (ReadOnly) return;
      if (SelLength() == 0) {
        if (FCaret == 0) return;
        // Without a selection, Backspace first selects the code point before the caret.
        SetSel(StepLeft(FCaret), FCaret);
      }
      ReplaceSelection({});
      return;
    default:
      break;
  }
  // Other control characters and DEL are dropped, as is all typing when ReadOnly.
  if (c < 32 || c == 127 || ReadOnly) return;
  std::string one;
  AppendUTF8(one, c);
  const std::u16string typed = ApplyCharCase(UTF8ToUTF16(one));
  // Counted in UTF-16 units after the selection is removed: length 10, 2 units selected, one
  // typed, MaxLength 10 gives 9, which is allowed.
  if (MaxLength > 0 && GetTextLen() - SelLength() + static_cast<int>(typed.size()) > MaxLength)
    return;
  ReplaceSelection(typed);
}

void TCustomEdit::CopyToClipboard() {
  HandleNeeded();
  WMCopy();
}

void TCustomEdit::CutToClipboard() {
  HandleNeeded();
  WMCut();
}

void TCustomEdit::PasteFromClipboard() {
  HandleNeeded();
  WMPaste();
}

void TCustomEdit::WMCopy() {
  // A password edit never puts its text on the clipboard.
  if (PasswordChar != 0 || SelLength() == 0) return;
  Clipboard()->SetAsText(SelText());
}

void TCustomEdit::WMCut() {
  if (PasswordChar != 0 || ReadOnly || SelLength() == 0) return;
  Clipboard()->SetAsText(SelText());
  ReplaceSelection({});
}

void TCustomEdit::WMPaste() {
  if (ReadOnly) return;
  // Only the first line is taken. With MaxLength the text is cut to the room left, and a trailing
  // high half is dropped so no pair is split. Example: MaxLength 5, length 4 and no selection
  // leave room for 1 unit.
  std::u16string text = ApplyCharCase(FirstLine(UTF8ToUTF16(Clipboard()->AsText())));
  if (MaxLength > 0) {
    const int room = std::max(0, MaxLength - (GetTextLen() - SelLength()));
    if (static_cast<int>(text.size()) > room) {
      text.resize(room);
      if (!text.empty() && IsHighSurrogate(text.back())) text.pop_back();
    }
  }
  // An empty paste over a selection still deletes it.
  if (text.empty() && SelLength() == 0) return;
  ReplaceSelection(text);
}

void TCustomEdit::DoEnter() {
  // A press of the mouse places the caret itself.
  if (AutoSelect && !FLeftButtonDown) SelectAll();
  TInputControl::DoEnter();
}

void TCustomEdit::DoExit() {
  FLeftButtonDown = false;
  TInputControl::DoExit();
}

void TCustomEdit::WMLButtonDown(TWMMouse& Message) {
  // Set before SetFocus so DoEnter sees the click and skips AutoSelect.
  FLeftButtonDown = true;
  if (!Focused() && CanFocus()) {
    if (TForm* form = GetParentForm(this); form != nullptr && form->Visible()) SetFocus();
  }
  const int pos = CharFromPos({Message.XPos, Message.YPos});
  // Shift+click extends from the anchor; a plain click collapses the selection there.
  if (Message.Shift.Contains(ssShift))
    SetSel(FAnchor, pos);
  else
    SetSel(pos, pos);
  TInputControl::WMLButtonDown(Message);
}

void TCustomEdit::WMMouseMove(TWMMouse& Message) {
  // While the button is held, moving drags the caret and keeps the anchor.
  if (FLeftButtonDown) SetSel(FAnchor, CharFromPos({Message.XPos, Message.YPos}));
  TInputControl::WMMouseMove(Message);
}

void TCustomEdit::WMLButtonUp(TWMMouse& Message) {
  FLeftButtonDown = false;
  TInputControl::WMLButtonUp(Message);
}

void TCustomEdit::WMLButtonDblClk(TWMMouse& Message) {
  int start = CharFromPos({Message.XPos, Message.YPos});
  int end = start;
  while (start > 0 && IsEditWordChar(FText[start - 1])) --start;
  while (end < GetTextLen() && IsEditWordChar(FText[end])) ++end;
  SetSel(start, end);
  TInputControl::WMLButtonDblClk(Message);
}

// ---- Painting ---------------------------------------------------------------------------

void TCustomEdit::PaintWindow(TCanvas& Canvas) {
  // The border is drawn first so the text paints over the client area after it.
  WMNCPaint(Canvas);
  WMPaint(Canvas);
}

void TCustomEdit::WMPaint(TCanvas& Canvas) {
  const TRect r = GetRect();
  const std::u16string shown = DisplayText();
  Canvas.Font.Assign(&Font());
  Canvas.Font.Height = Font().Height;
  Canvas.Font.Color = Enabled() ? Font().Color : clGrayText;
  Canvas.Brush.Style = bsClear;
  Canvas.TextOut(r.Left, r.Top, UTF16ToUTF8(shown));
  // Nothing more is drawn without a selection, or when HideSelection is on and the edit lacks
  // focus.
  if (SelLength() == 0 || (FHideSelection && !Focused())) return;
  const std::vector<int> offsets = BoundaryOffsets();
  const int x1 = r.Left + offsets[SelStart()];
  const int x2 = r.Left + offsets[SelStart() + SelLength()];
  Canvas.Brush.Style = bsSolid;
  Canvas.Brush.Color = clHighlight;
  // The highlight is one line high, measured with "Wg" as MeasureTextExtent does.
  Canvas.FillRect({x1, r.Top, x2, r.Top + internal::MeasureTextExtent(Font(), "Wg").cy});
  Canvas.Brush.Style = bsClear;
  Canvas.Font.Color = clHighlightText;
  // The selected part is drawn again over the highlight in the highlight text colour.
  Canvas.TextOut(x1, r.Top, ShownText(SelStart(), SelStart() + SelLength()));
}

void TCustomEdit::WMNCPaint(TCanvas& Canvas) {
  if (FBorderStyle != bsSingle) return;
  Canvas.Brush.Style = bsSolid;
  Canvas.Brush.Color = FCtl3D ? clBtnShadow : clWindowFrame;
  Canvas.FrameRect(ClientRect());
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  Width = 65;
  Height = 17;
  Color = clBtnFace;
}

TLabel::~TLabel() {
  // Clearing the focus control here also removes the free notification registered on it.
  SetFocusControl(nullptr);
}

void TLabel::SetCaption(std::string_view Value) {
  if (FCaption == Value) return;
  FCaption = std::string(Value);
  AdjustBounds();
  Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TLabel::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  if (FFocusControl != nullptr) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  // The free notification makes Notification clear the pointer when that control is freed.
  if (FFocusControl != nullptr) FFocusControl->FreeNotification(this);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

TSize TLabel::TextExtent() const {
  return internal::MeasureTextExtent(Font(), FCaption);
}

void TLabel::AdjustBounds() {
  // No resize happens while AutoSize is off or the label is loading.
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  const TSize size = TextExtent();
  // A caption with line breaks grows the height by one text line per line.
  SetBounds(Left, Top, size.cx, size.cy);
}

void TLabel::CMFontChanged() {
  TGraphicControl::CMFontChanged();
  AdjustBounds();
}

void TLabel::Paint() {
  TCanvas& canvas = Canvas();
  // A transparent label leaves the background unpainted and draws only the text.
  if (!FTransparent) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color;
    canvas.FillRect(ClientRect());
  }
  canvas.Font.Assign(&Font());
  canvas.Font.Height = Font().Height;
  canvas.Font.Color = Enabled() ? Font().Color : clGrayText;
  canvas.Brush.Style = bsClear;
  canvas.TextOut(0, 0, FCaption);
}

}  // namespace nephora
