// The lookup edit's text, keys, clipboard, states and label (part of module CloudLookupEdit).

#include <algorithm>
#include <string>

#include "core/convert/CloudEncoders.h"
#include "imaging/CloudLookupEdit.h"
#include "platform/objects/SysUtils.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"

namespace nephora {

namespace {

// Counts UTF-16 code units, the unit in which the edit's caret and selection positions are
// measured; "é", for example, is two UTF-8 bytes but one unit.
int Utf16Len(std::string_view Text) {
  return static_cast<int>(UTF16Length(Text));
}

// Position (in UTF-16 code units) just after the first occurrence of Marker in Text (ASCII
// letters without case), or -1.
int AfterMarker(const std::string& Text, std::string_view Marker) {
  // Both the text and the marker are upper-cased so the search ignores ASCII letter case; the byte
  // offset found in the copy is then applied to the original Text.
  const std::string upper = UpperCase(Text);
  const std::size_t at = upper.find(UpperCase(Marker));
  if (at == std::string::npos) return -1;
  return Utf16Len(std::string_view(Text).substr(0, at + Marker.size()));
}

// The address a URL click opens: web and mail addresses only; empty for anything else.
std::string LookupEditOpenableURL(const std::string& Text) {
  // Text that already carries a web or mail scheme is returned unchanged.
  if (StartsText("http://", Text) || StartsText("https://", Text) || StartsText("mailto:", Text))
    return Text;
  if (StartsText("www.", Text)) return "https://" + Text;
  const std::size_t at = Text.find('@');
  if (Text.find("://") == std::string::npos && at != std::string::npos && at > 0 &&
      Text.find_first_of(" \t\r\n:/") == std::string::npos)
    return "mailto:" + Text;
  // Anything else, including file paths and other schemes, gives empty, and the caller then opens
  // nothing.
  return {};
}

}  // namespace

void TEditLabel::SetEnabled(bool Value) {
  // The label stays enabled while AlwaysEnable is set, whatever value the edit passes on.
  TLabel::SetEnabled(Value || AlwaysEnable);
}

// ---- Text, prefix and suffix ---------------------------------------------------------------

int TWexCloudLookupEdit::EditStart() const {
  // The window holds prefix, user text and suffix; the editable part starts after the prefix only
  // when the window still begins with FPrefix, and at 0 otherwise.
  const std::string window = TCustomEdit::Text();
  return StartsStr(FPrefix, window) ? Utf16Len(FPrefix) : 0;
}

int TWexCloudLookupEdit::EditEnd() const {
  // The end is the window length less the suffix length, never before the start: for "$12.50 USD"
  // with prefix "$" and suffix " USD", start is 1 and end is 10 - 4 = 6.
  return std::max(EditStart(), GetTextLen() - Utf16Len(FSuffix));
}

std::string TWexCloudLookupEdit::Text() const {
  // The slice is taken in UTF-16 so it uses the same units as EditStart and EditEnd; the example
  // above yields "12.50".
  const std::u16string window = UTF8ToUTF16(TCustomEdit::Text());
  const int start = EditStart();
  const int end = EditEnd();
  return UTF16ToUTF8(std::u16string_view(window).substr(start, end - start));
}

void TWexCloudLookupEdit::SetText(std::string_view Value) {
  // The prefix and suffix are wrapped around every value set, and the modified flag is cleared and
  // URL styling re-evaluated afterwards.
  TCustomEdit::SetText(FPrefix + std::string(Value) + FSuffix);
  SetModified(false);
  if (ShowURL) ApplyURLMode();
}

void TWexCloudLookupEdit::SetPrefix(std::string_view Value) {
  // The text is read before FPrefix changes, because reading it afterwards would measure the old
  // window against the new prefix.
  const std::string text = Text();
  FPrefix = std::string(Value);
  SetText(text);
}

void TWexCloudLookupEdit::SetSuffix(std::string_view Value) {
  // As in SetPrefix, the text is captured under the old suffix before it is replaced.
  const std::string text = Text();
  FSuffix = std::string(Value);
  SetText(text);
}

void TWexCloudLookupEdit::SetEditText(std::string_view AValue) {
  // Also records the value as the one Escape restores.
  FOldString = std::string(AValue);
  SetText(AValue);
}

void TWexCloudLookupEdit::SelectAll() {
  int start = EditStart();
  if (FIsUrl && ShowURL) {
    const std::string text = Text();
    int after = AfterMarker(text, "://");
    if (after < 0) after = AfterMarker(text, "mailto:");
    if (after >= 0) start += after;
  }
  SetSel(start, EditEnd());
}

void TWexCloudLookupEdit::SelectBeforeDecimal() {
  const std::string text = Text();
  const std::size_t at = text.find(FormatSettings().DecimalSeparator);
  // The caret goes before the first decimal separator, so "12,5" with ',' puts it at EditStart() +
  // 2; without a separator it goes to the start of the editable text.
  SetSelStart(EditStart() + (at == std::string::npos ? 0 : Utf16Len(text.substr(0, at))));
}

void TWexCloudLookupEdit::SelectAfterDecimal() {
  const std::string text = Text();
  const std::size_t at = text.find(FormatSettings().DecimalSeparator);
  // The caret goes just after the separator, so "12,5" gives EditStart() + 3; without a separator
  // it also goes to the start.
  SetSelStart(EditStart() + (at == std::string::npos ? 0 : Utf16Len(text.substr(0, at + 1))));
}

int TWexCloudLookupEdit::GetTextSize() {
  // Measures the whole window text, prefix and suffix included, in the edit's font; CMHintShow
  // compares it with Width.
  return TextWidthInFont(TCustomEdit::Text());
}

TPoint TWexCloudLookupEdit::PosFromChar(int uChar) {
  const int length = GetTextLen();
  // An empty edit answers the origin without asking the base, and other positions are clamped, so
  // -3 becomes 0 and length + 5 becomes length.
  if (length == 0) return {0, 0};
  return TCustomEdit::PosFromChar(std::clamp(uChar, 0, length));
}

// ---- States and colours --------------------------------------------------------------------

void TWexCloudLookupEdit::SetColor(TColor Value) {
  Color = Value;
  // Also becomes the colour that exit, error and enable handling restore.
  FNormalColor = Value;
  Invalidate();
}

bool TWexCloudLookupEdit::DoValidate(const std::string& value) {
  // Guards against re-entry: a handler that changes the text runs Change, which calls DoValidate
  // again and gets true at once.
  if (FIsValidating) return true;
  FIsValidating = true;
  bool valid = true;
  try {
    ValidateEvent(value, valid);
  } catch (...) {
    // The flag is cleared before rethrowing, so a throwing handler does not block all later
    // validation.
    FIsValidating = false;
    throw;
  }
  FIsValidating = false;
  return valid;
}

void TWexCloudLookupEdit::ValidateEvent(const std::string& value, bool& IsValid) {
  // IsValid arrives set to true; the handler clears it to reject the value.
  OnValueValidate(this, value, IsValid);
}

void TWexCloudLookupEdit::SetIsError(bool Value) {
  // Nothing happens while loading or designing, and an unchanged state causes no repaint.
  if (FIsError == Value || Loading() || ComponentState().Contains(csDesigning)) return;
  FIsError = Value;
  if (ShowError) ApplyErrorColors();
}

void TWexCloudLookupEdit::ApplyErrorColors() {
  // Error colours win; otherwise an unfocused edit gets its normal colours, and a focused one its
  // focus colours where set, clNone meaning not set.
  if (FIsError) {
    Color = ErrorColor;
    Font().Color = ErrorFontColor;
  } else if (!Focused()) {
    Color = FNormalColor;
    Font().Color = FFontColor;
  } else {
    Color = FocusColor != clNone ? FocusColor : FNormalColor;
    if (FocusFontColor != clNone) Font().Color = FocusFontColor;
  }
  Invalidate();
}

void TWexCloudLookupEdit::SetModified(bool Value) {
  // While loading or read-only neither the flag nor the font colour is touched.
  if (Loading() || ReadOnly) return;
  TCustomEdit::SetModified(Value);
  if (ShowModified) {
    // With ShowModified the font colour marks unsaved edits and returns to FFontColor when the
    // flag clears.
    Font().Color = Value ? ModifiedColor : FFontColor;
    Invalidate();
  }
}

void TWexCloudLookupEdit::SetEnabled(bool Value) {
  const bool changed = Value != Enabled();
  if (changed && !Loading() && !ComponentState().Contains(csDesigning)) {
    if (!Value) {
      // In the error state Color holds ErrorColor, so FNormalColor is kept as the colour to
      // restore instead.
      const TColor remembered = FIsError ? FNormalColor : Color;
      Color = DisabledColor;
      FNormalColor = remembered;
    } else {
      Color = FNormalColor;
    }
  }
  TCustomEdit::SetEnabled(Value);
  // Re-enabling puts back the normal colour first, so the error colours have to be applied again
  // after it.
  if (changed && Value && FIsError && ShowError) ApplyErrorColors();
  // The label follows the enabled state unless it is set to stay enabled.
  if (FLabel != nullptr && !FLabelAlwaysEnabled) FLabel->SetEnabled(Value);
  // Runs only on a real change, so repeated calls with the same value do not resize the edit.
  if (changed) NudgeWidth();
}

void TWexCloudLookupEdit::NudgeWidth() {
  // The window system repaints the border after a change of size. Through SetBounds, so
  // that the formatting rectangle (reset by a new size) and the label follow.
  SetBounds(Left, Top, Width + 1, Height);
  // The two calls leave the width as it was: +1 and then -1.
  SetBounds(Left, Top, Width - 1, Height);
}

bool TWexCloudLookupEdit::TestURL() {
  const std::string text = Text();
  const std::size_t at = text.find('@');
  return text.find("://") != std::string::npos || (at != std::string::npos && at > 0) ||
         StartsText("www.", text);
}

void TWexCloudLookupEdit::ApplyURLMode() {
  const bool url = TestURL();
  // Acts only when the URL state flips, so typing does not reset the font on each keystroke.
  if (url == FIsUrl) return;
  FIsUrl = url;
  if (url) {
    Font().Style.Include(fsUnderline);
    Font().Color = URLColor;
    // ParentFont is turned off so that a change of the parent's font does not wipe out the
    // underline and colour.
    SetParentFont(false);
    Cursor = crHandPoint;
  } else {
    Font().Style.Exclude(fsUnderline);
    Font().Color = FFontColor;
    Cursor = crDefault;
  }
  Invalidate();
}

void TWexCloudLookupEdit::Change() {
  if (!Loading()) {
    // Validation and URL styling run before the base Change, so they are already up to date when
    // it runs.
    if (ShowError) SetIsError(!DoValidate(Text()));
    if (ShowURL) ApplyURLMode();
  }
  TCustomEdit::Change();
}

// ---- Focus ---------------------------------------------------------------------------------

void TWexCloudLookupEdit::DoEnter() {
  TCustomEdit::DoEnter();
  if (Loading()) return;
  // The text at focus entry is what Escape restores.
  FOldString = Text();
  // The focus colour is applied only when the current text validates, followed by a width nudge to
  // repaint the border.
  if (FocusColor != clNone && DoValidate(Text())) {
    Color = FocusColor;
    NudgeWidth();
  }
  // FFontColor is captured only when neither error nor modified colouring owns the font colour, so
  // the normal colour is what gets saved.
  if (!(FIsError && ShowError) && !ShowModified) {
    FFontColor = Font().Color;
    // In URL mode the URL colour stays in place of the focus font colour.
    if (!(FIsUrl && ShowURL) && FocusFontColor != clNone) Font().Color = FocusFontColor;
  }
  if (AutoSelect) SelectAll();
  if (FocusLabel && FLabel != nullptr) {
    FLabel->Font().Style.Include(fsBold);
    FLabel->FontChanged();
    UpdateLabelPos();
  }
  // DoExit shrinks the edit by the same FocusWidthInc, so the two must stay paired.
  if (FocusWidthInc > 0) SetBounds(Left, Top, Width + FocusWidthInc, Height);
  // A borderless edit gets the flat insets while focused when placeholder text, a focus border or
  // a focus border colour needs the room.
  if (BorderStyle() == bsNone &&
      ((GetTextLen() == 0 && !EmptyText.empty()) || FFocusBorder || FocusBorderColor != clNone))
    SetTextRect(true);
  Invalidate();
}

void TWexCloudLookupEdit::DoExit() {
  const TWinControl* next = Screen->ActiveControl();
  // The lookup stays open when focus moves into the lookup list itself, and closes for any other
  // target.
  if (FLookupList != nullptr && (next == nullptr || !FLookupList->ContainsControl(next)))
    HideLookup();
  if (!Loading()) {
    // The normal colour comes back unless error colouring is on display.
    if (!(FIsError && ShowError) && Color != FNormalColor) {
      Color = FNormalColor;
      NudgeWidth();
    }
    if (!(FIsError && ShowError) && !ShowModified && !(FIsUrl && ShowURL))
      Font().Color = FFontColor;
    if (FocusLabel && FLabel != nullptr) {
      FLabel->Font().Style.Exclude(fsBold);
      FLabel->FontChanged();
      UpdateLabelPos();
    }
    // Validation runs once more so OnValueValidate sees the value the edit is left with.
    DoValidate(Text());
  }
  TCustomEdit::DoExit();
  if (!Loading() && FFocusBorder) NudgeWidth();
  // Undoes the widening made in DoEnter.
  if (!Loading() && FocusWidthInc > 0) SetBounds(Left, Top, Width - FocusWidthInc, Height);
  Invalidate();
}

// ---- Keys ----------------------------------------------------------------------------------

bool TWexCloudLookupEdit::WantSpecialKey(unsigned short Key, TShiftState Shift) {
  // While the lookup shows, the edit claims Return and Escape so that DoKeyDown handles them.
  if (LookupVisible() && (Key == VK_RETURN || Key == VK_ESCAPE)) return true;
  // Escape restores the text; a form whose key preview is on handles Escape itself, and an
  // edit without a form leaves it to the platform.
  if (Key == VK_ESCAPE && FCanUndo) {
    const TForm* form = GetParentForm(this);
    if (form != nullptr && !form->KeyPreview) return true;
  }
  return TCustomEdit::WantSpecialKey(Key, Shift);
}

void TWexCloudLookupEdit::DoKeyDown(unsigned short& Key, TShiftState Shift) {
  // With the lookup open, navigation keys move the list's selection instead of the caret.
  if (LookupVisible() && FLookupListBox != nullptr) {
    TListBoxTab& list = *FLookupListBox;
    const int index = list.ItemIndex();
    const int last = list.Count() - 1;
    const int page = FLookup->DisplayCount;
    // -2 stands for no target, because -1 can be a real result: VK_END on an empty list gives last
    // = -1.
    int target = -2;
    switch (Key) {
      case VK_RETURN:
        Key = 0;
        DoneLookup();
        return;
      case VK_HOME:
        target = 0;
        break;
      case VK_END:
        target = last;
        break;
      case VK_NEXT:
        // Page Down stops at the last item: index 3, page 5 and last 6 give 6.
        target = index + page <= last ? index + page : last;
        break;
      case VK_PRIOR:
        // Page Up stops at the first item: index 7 and page 5 give 2, and index 4 gives 0.
        target = index > page ? index - page : 0;
        break;
      case VK_UP:
        // The selection stops at the ends without wrapping; from index -1 Up stays at -1 while
        // Down goes to 0.
        target = index > 0 ? index - 1 : index;
        break;
      case VK_DOWN:
        target = index < last ? index + 1 : index;
        break;
      // Alt closes the lookup, and the key then goes on to the base because target stays -2.
      case VK_MENU:
        CloseLookup();
        break;
      case VK_ESCAPE:
        // With undo on, a first Escape only hides the lookup; another Escape then restores the
        // text.
        if (FCanUndo) {
          HideLookup();
          Key = 0;
          return;
        }
        break;
      default:
        break;
    }
    if (target != -2) {
      list.SetItemIndex(target);
      Key = 0;
      return;
    }
  }
  TCustomEdit::DoKeyDown(Key, Shift);
  // A key consumed by the base (set to 0) gets no further handling.
  if (Key == 0) return;

  const bool shift = Shift.Contains(ssShift);
  const int start = EditStart();
  const int end = EditEnd();
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
      // The caret never moves to another line.
      Key = 0;
      break;
    case VK_ESCAPE:
      if (FCanUndo) {
        Key = 0;
        SetText(FOldString);
        SelectAll();
        if (FocusFontColor != clNone) Font().Color = FocusFontColor;
        SetModified(false);
      }
      break;
    case VK_RIGHT:
      // Right arrow without Shift cannot move the caret into the suffix.
      if (!FSuffix.empty() && !shift && CaretPos() >= end) Key = 0;
      break;
    case VK_DELETE:
      // Delete at the suffix boundary with nothing selected would remove the suffix's first
      // character, so it is dropped.
      if (!FSuffix.empty() && CaretPos() >= end && SelLength() == 0) Key = 0;
      // With LengthLimit 5, text length 8 and no selection, 8 - 1 = 7 > 6, so the key is dropped.
      if (LengthLimit > 0 && CaretPos() >= start &&
          Utf16Len(Text()) - std::max(SelLength(), 1) > LengthLimit + 1)
        Key = 0;
      break;
    case VK_END:
      if (!FSuffix.empty()) {
        // End stops before the suffix; with Shift the selection is extended from the anchor only
        // that far.
        shift ? SetSel(SelAnchor(), end) : SetSel(end, end);
        Key = 0;
      }
      break;
    case VK_LEFT:
      // Left arrow without Shift cannot move the caret into the prefix.
      if (!FPrefix.empty() && !shift && CaretPos() <= start) Key = 0;
      break;
    case VK_HOME:
      if (!FPrefix.empty()) {
        // Home goes to the start of the editable text; Shift+Home selects from its end back to its
        // start.
        shift ? SetSel(end, start) : SetSel(start, start);
        Key = 0;
      }
      break;
    default:
      break;
  }
}

void TWexCloudLookupEdit::WMKeyDown(TWMKey& Message) {
  // The modified flag is set before the base deletes, and only when something would go: a
  // selection or a character after the caret.
  if (Message.CharCode == VK_DELETE && !ReadOnly && (SelLength() > 0 || CaretPos() < EditEnd()))
    SetModified(true);
  TCustomEdit::WMKeyDown(Message);
  // The caret stays out of the prefix.
  const int start = EditStart();
  // For start 1, anchor 4 and caret 0, the selection becomes (4, 1).
  if (SelStart() < start) SetSel(std::max(start, SelAnchor()), std::max(start, CaretPos()));
}

void TWexCloudLookupEdit::WMChar(TWMChar& Message) {
  const char32_t typed = Message.CharCode;
  const bool ctrl = KeyboardShiftState().Contains(ssCtrl);
  // Ctrl+Return and Ctrl+Enter insert nothing in this single-line edit.
  if (ctrl && (typed == U'\r' || typed == U'\n')) return;
  if (typed == 1) {  // Ctrl+A
    SelectAll();
    return;
  }
  // The control characters of Ctrl+C, Ctrl+V, Ctrl+X and Return go to the base without touching
  // the modified flag or the lookup.
  if (typed == 3 || typed == 22 || typed == 24 || typed == U'\r') {
    TCustomEdit::WMChar(Message);
    return;
  }
  if (typed == 8) {
    // Backspace (8) at the prefix boundary with nothing selected would erase the prefix, so it is
    // dropped.
    if (!FPrefix.empty() && CaretPos() <= EditStart() && SelLength() == 0) return;
    if (!ReadOnly && (SelLength() > 0 || CaretPos() > 0)) SetModified(true);
    TCustomEdit::WMChar(Message);
    if (GetTextLen() == 0) Change();
    UpdateLookup();
    return;
  }
  // Other control characters and DEL are dropped.
  if (typed < 32 || typed == 127) return;
  if (!ReadOnly) SetModified(true);
  TCustomEdit::WMChar(Message);
  UpdateLookup();
  // Moves focus to the next control once typing has gone past LengthLimit with the caret exactly
  // at LengthLimit and nothing selected.
  if (TabOnFullLength && LengthLimit > 0 && Utf16Len(Text()) > LengthLimit && SelLength() == 0 &&
      CaretPos() == LengthLimit)
    if (TForm* form = GetParentForm(this)) form->SelectNext(this, true, true);
}

// ---- Clipboard -----------------------------------------------------------------------------

void TWexCloudLookupEdit::WMCopy() {
  // While WMCut runs, FBlockCopy is set and OnClipboardCopy is not asked.
  if (OnClipboardCopy && !FBlockCopy) {
    bool allow = true;
    OnClipboardCopy(this, SelText(), allow);
    if (!allow) return;
  }
  TCustomEdit::WMCopy();
}

void TWexCloudLookupEdit::WMCut() {
  if (OnClipboardCut) {
    bool allow = true;
    OnClipboardCut(this, SelText(), allow);
    if (!allow) return;
  }
  // FBlockCopy is set only around the base cut, so the cut is put to OnClipboardCut alone.
  FBlockCopy = true;
  TCustomEdit::WMCut();
  FBlockCopy = false;
}

void TWexCloudLookupEdit::WMPaste() {
  if (ReadOnly) return;
  // Without text on the clipboard nothing is pasted and only the lookup is refreshed.
  if (Clipboard()->HasFormat(CF_TEXT)) {
    // A one-line edit takes the clipboard text up to its first line break of either kind.
    std::string pasted = Clipboard()->AsText();
    // find_first_of gives npos when there is no break, and min then keeps the full text:
    // "ab\r\ncd" becomes "ab".
    pasted.resize(std::min(pasted.size(), pasted.find_first_of("\r\n")));
    const std::u16string text = UTF8ToUTF16(Text());
    const int start = EditStart();
    // The selection is turned into positions within the editable text and clamped, with "to" never
    // below "from".
    const int from = std::clamp(SelStart() - start, 0, static_cast<int>(text.size()));
    const int to =
        std::clamp(SelStart() + SelLength() - start, from, static_cast<int>(text.size()));
    const std::u16string insert = UTF8ToUTF16(pasted);
    std::u16string would = text;
    // Text "1234" with selection [1,3) and paste "x" gives "1x4", which the handler sees in full
    // before anything changes.
    would.replace(from, to - from, insert);
    bool allow = true;
    OnClipboardPaste(this, UTF16ToUTF8(would), allow);
    if (!allow) return;
    // A paste that would exceed MaxLength is dropped whole, not cut short.
    if (MaxLength > 0 && static_cast<int>(would.size()) > MaxLength) return;
    SetText(UTF16ToUTF8(would));
    SetModified(true);
    // The caret lands after the inserted text: start + 1 + 1 in the example above.
    SetSelStart(start + from + static_cast<int>(insert.size()));
    if (TabOnFullLength && LengthLimit > 0 && static_cast<int>(would.size()) == LengthLimit)
      if (TForm* form = GetParentForm(this)) form->SelectNext(this, false, true);
  }
  UpdateLookup();
}

// ---- Mouse ---------------------------------------------------------------------------------

void TWexCloudLookupEdit::WMLButtonDown(TWMMouse& Message) {
  // A press inside the current selection is kept from the base; the release then places the caret
  // and raises Click.
  if (Focused() && SelLength() > 0) {
    const int at = CharFromPos({Message.XPos, Message.YPos});
    if (at >= SelStart() && at < SelStart() + SelLength()) {
      FButtonDown = true;
      return;
    }
  }
  TCustomEdit::WMLButtonDown(Message);
}

void TWexCloudLookupEdit::WMLButtonUp(TWMMouse& Message) {
  if (FButtonDown) {
    FButtonDown = false;
    SetSelStart(CharFromPos({Message.XPos, Message.YPos}));
    Click();
  }
  TCustomEdit::WMLButtonUp(Message);
  // A click on a URL is offered to OnURLClick, which can cancel it by clearing show.
  if (FIsUrl && ShowURL && Focused()) {
    const std::string text = Text();
    bool show = true;
    OnURLClick(this, text, show);
    if (!show) return;
    // Only web and mail addresses are opened: typed text must not start a local program.
    const std::string url = LookupEditOpenableURL(text);
    // Mail addresses go to the mail handler and web addresses to the system browser; an empty
    // result opens nothing.
    if (StartsText("mailto:", url))
      OpenMailAddress(url);
    else if (!url.empty())
      OpenInSystemBrowser(url);
    return;
  }
  const int start = EditStart();
  const int end = EditEnd();
  // A click in the prefix with nothing selected selects the editable text, and a selection
  // reaching into the suffix is cut back: with end 6, anchor 2 and caret 9 it becomes (2, 6).
  if (CaretPos() < start && SelLength() == 0)
    SetSel(start, end);
  else if (SelStart() + SelLength() > end || CaretPos() > end)
    SetSel(std::min(SelAnchor(), end), std::min(CaretPos(), end));
}

// ---- Label ---------------------------------------------------------------------------------

void TWexCloudLookupEdit::SetLabelCaption(std::string_view Value) {
  FLabelCaption = std::string(Value);
  // The label is created on the first caption and wired once; it gets a parent only if the edit
  // already has one, and SetParent handles a later one.
  if (FLabel == nullptr) {
    FLabel = CreateComponent<TEditLabel>(this);
    FLabel->SetSubComponent(true);  // made by the edit, stored through LabelCaption
    FLabel->SetFocusControl(this);
    FLabel->OnClick = TNotifyEvent(this, &TWexCloudLookupEdit::LabelClick);
    FLabel->OnDblClick = TNotifyEvent(this, &TWexCloudLookupEdit::LabelDblClick);
    FLabel->AlwaysEnable = FLabelAlwaysEnabled;
    FLabel->SetFont(FLabelFont.get());
    FLabel->SetParentFont(ParentFont());
    if (Parent() != nullptr) FLabel->SetParent(Parent());
  }
  UpdateLabel();
}

void TWexCloudLookupEdit::UpdateLabel() {
  if (FLabel == nullptr) return;
  // Every label setting goes through here, and UpdateLabelFont then repositions the label.
  FLabel->SetTransparent(FLabelTransparent);
  FLabel->SetCaption(FLabelCaption);
  UpdateLabelFont();
}

void TWexCloudLookupEdit::SetLabelTransparent(bool Value) {
  FLabelTransparent = Value;
  UpdateLabel();
}

void TWexCloudLookupEdit::SetLabelFont(const TFont* Value) {
  // Kept whatever ParentFont is, so that nothing set is lost; the label shows it while the
  // edit does not follow its parent's font (see UpdateLabelFont).
  FLabelFont->Assign(Value);
  UpdateLabel();
}

void TWexCloudLookupEdit::UpdateLabelFont() {
  if (FLabel == nullptr) return;
  // FParentFnt is captured in Loaded; with it set and ShowError off the label shows the edit's
  // font, and otherwise its own.
  FLabel->SetFont(FParentFnt && !ShowError ? &Font() : FLabelFont.get());
  UpdateLabelPos();
}

void TWexCloudLookupEdit::CopyFontToLabel() {
  // Unlike UpdateLabelFont, this reads the live ParentFont rather than the value captured at load.
  if (FLabel == nullptr || !ParentFont() || ShowError) return;
  FLabel->SetFont(&Font());
  UpdateLabelPos();
}

void TWexCloudLookupEdit::SetLabelPosition(TLabelPosition Value) {
  FLabelPosition = Value;
  UpdateLabel();
}

void TWexCloudLookupEdit::SetLabelMargin(int Value) {
  FLabelMargin = Value;
  UpdateLabel();
}

void TWexCloudLookupEdit::SetLabelAlwaysEnabled(bool Value) {
  FLabelAlwaysEnabled = Value;
  if (FLabel == nullptr) return;
  FLabel->AlwaysEnable = Value;
  // Turning this on enables the label at once; turning it off leaves the label as it is until the
  // edit's enabled state next changes.
  if (Value) FLabel->SetEnabled(true);
  UpdateLabel();
}

void TWexCloudLookupEdit::LabelClick(TObject* /*Sender*/) {
  OnLabelClick(this);
}

void TWexCloudLookupEdit::LabelDblClick(TObject* /*Sender*/) {
  OnLabelDblClick(this);
}

void TWexCloudLookupEdit::UpdateLabelPos() {
  if (FLabel == nullptr) return;
  // w is the caption's text width, used to place the label before the text; lw and lh are the
  // label's own size.
  const int w = FLabel->TextExtent().cx;
  const int lw = FLabel->Width;
  const int lh = FLabel->Height;
  const int l = Left;
  const int t = Top;
  const int W = Width;
  const int H = Height;
  const int m = FLabelMargin;
  // With top 100, height 21 and a label 15 high, the label's top is 100 + 3 = 103.
  const int middle = lh < H ? t + (H - lh) / 2 : t - (lh - H) / 2;
  const int centre = W > lw ? l + (W - lw) / 2 : l - (lw - W) / 2;
  // Each position: the label's top and left among the candidates of the placement table.
  enum { kTop, kMiddle, kBottom, kAbove, kBelow };
  enum { kBeforeText, kBeforeEdge, kEdge, kCentre, kAfter, kRightAligned };
  static constexpr struct {
    int Top;
    int Left;
  } kPlaces[] = {
      {kTop, kBeforeText}, {kMiddle, kBeforeText},  {kBottom, kBeforeText},  {kAbove, kEdge},
      {kBelow, kEdge},     {kTop, kBeforeEdge},     {kMiddle, kBeforeEdge},  {kBottom, kBeforeEdge},
      {kAbove, kCentre},   {kBelow, kCentre},       {kTop, kAfter},          {kMiddle, kAfter},
      {kBottom, kAfter},   {kAbove, kRightAligned}, {kBelow, kRightAligned},
  };
  // FLabelPosition indexes kPlaces in the table's order; position 1 picks {kMiddle, kBeforeText},
  // so with l = 80, w = 40 and m = 4 the label's left is 36.
  const int tops[] = {t, middle, t + H - lh, t - lh - m, t + H + m};
  const int lefts[] = {l - w - m, l - m, l, centre, l + W + m, l + W - lw};
  const int top = tops[kPlaces[FLabelPosition].Top];
  const int left = lefts[kPlaces[FLabelPosition].Left];
  FLabel->SetBounds(left, top, lw, lh);
  // The label's visibility follows the edit's.
  FLabel->SetVisible(Visible());
}

void TWexCloudLookupEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The height read from a form is applied again once loading ends.
  if (Loading()) FLoadedHeight = AHeight;
  TCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Every change of bounds, NudgeWidth included, updates the text rectangle and the label.
  UpdateTextRect();
  UpdateLabelPos();
}

// ---- Look ----------------------------------------------------------------------------------

void TWexCloudLookupEdit::UpdateTextRect() {
  SetTextRect(FFlat);
}

void TWexCloudLookupEdit::SetTextRect(bool Flat) {
  // Without a window handle nothing is set; CreateWnd applies the rectangle once the handle
  // exists.
  if (!HandleAllocated()) return;
  // Without Ctl3D the sides are inset by a third of the font size: size 9 gives 3, and the flat
  // rectangle becomes {8, 3, W - 8, H - 4} after the extra pixel on each side.
  const int s = Ctl3D() ? 0 : Font().Size() / 3;
  TRect r = Flat ? TRect{s + 4, 3, Width - s - 4, Height - 4} : TRect{s, 0, Width - s, Height};
  if (!Ctl3D()) {
    ++r.Left;
    --r.Right;
  }
  SetRect(r);
}

void TWexCloudLookupEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  UpdateTextRect();
}

void TWexCloudLookupEdit::CMFontChanged() {
  TCustomEdit::CMFontChanged();
  UpdateTextRect();
  // Only while loading or designing does a font change reach the label here; at run time the label
  // keeps its own font.
  if (Loading() || ComponentState().Contains(csDesigning)) CopyFontToLabel();
}

void TWexCloudLookupEdit::CMParentFontChanged() {
  TCustomEdit::CMParentFontChanged();
  CopyFontToLabel();
}

void TWexCloudLookupEdit::ChangeScale(int M, int D) {
  TCustomEdit::ChangeScale(M, D);
  // The label's font size follows the edit when scaled, except while loading.
  if (!Loading()) FLabelFont->SetSize(Font().Size());
}

void TWexCloudLookupEdit::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  // While loading only the flag is stored; Init applies it later.
  if (Loading()) return;
  if (Value) {
    // Going flat, the colour is taken from the parent or from FNormalColor, the previous colour is
    // remembered and the border is saved and removed; going back restores both.
    const TColor remembered = Color;
    if (FlatParentColor && Parent() != nullptr) {
      Color = Parent()->Color;
      FocusColor = Parent()->Color;
    } else {
      Color = FNormalColor;
    }
    FNormalColor = remembered;
    FOldBorder = BorderStyle();
    SetBorderStyle(bsNone);
  } else {
    Color = FNormalColor;
    SetBorderStyle(FOldBorder);
  }
  UpdateTextRect();
  Invalidate();
}

std::vector<TPoint> TWexCloudLookupEdit::ErrorMarkerPoints() {
  std::vector<TPoint> points;
  // The zigzag runs under characters ErrorMarkerPos to ErrorMarkerPos + ErrorMarkerLen - 1.
  if (ErrorMarkerLen < 1) return points;
  const int length = GetTextLen();
  const int first = ErrorMarkerPos;
  const int last = ErrorMarkerPos + ErrorMarkerLen - 1;
  // Positions past the end are drawn 4 pixels beyond the last character.
  const TPoint from = first < length ? PosFromChar(first) : PosFromChar(length);
  const int x0 = first < length ? from.X : from.X + 4;
  const int x1 = last < length ? PosFromChar(last).X : PosFromChar(std::max(0, length - 1)).X + 4;
  const int h = internal::MeasureTextExtent(Font(), "gh").cy;
  const int low = from.Y + h - 1 + 3;
  const int high = from.Y + h - 1;
  bool down = true;
  int x = x0;
  // Points alternate every 3 pixels between the line and 3 pixels below it: x0 = 10 and x1 = 16
  // give 10 low, 13 high, 16 low, and then 19 high.
  for (; x <= x1; x += 3, down = !down) points.push_back({x, down ? low : high});
  points.push_back({x, down ? low : high});  // one step beyond the last
  return points;
}

void TWexCloudLookupEdit::WMPaint(TCanvas& Canvas) {
  TCustomEdit::WMPaint(Canvas);
  const TRect r = GetRect();
  // A focused flat edit with a focus border gets the 3D border, and otherwise a flat one gets its
  // line colour.
  if (FFlat && FFocusBorder && Focused()) {
    DrawBorder3D(Canvas);
  } else if (FFlat && FlatLineColor != clNone) {
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Color = Enabled() ? FlatLineColor : static_cast<TColor>(0x808080);
    // SoftBorder draws a closed rectangle around the text area; otherwise a single line is drawn
    // along the bottom.
    if (SoftBorder)
      Canvas.Polyline({{r.Left - 4, Height - 1},
                       {Width - 1, Height - 1},
                       {Width - 1, r.Top - 3},
                       {r.Left - 4, r.Top - 3},
                       {r.Left - 4, Height - 1}});
    else {
      Canvas.MoveTo(r.Left - 2, Height - 1);
      Canvas.LineTo(Width, Height - 1);
    }
  }
  // Placeholder text shows on an empty edit when it is unfocused, or also when focused if
  // EmptyTextFocused is set.
  if (GetTextLen() == 0 && !EmptyText.empty() && (!Focused() || EmptyTextFocused)) {
    Canvas.Font.Assign(&Font());
    Canvas.Font.Height = Font().Height;
    Canvas.Font.Style = EmptyTextStyle;
    Canvas.Font.Color = static_cast<TColor>(0x808080);
    Canvas.Brush.Style = FTransparent ? bsClear : bsSolid;
    Canvas.Brush.Color = Color;
    Canvas.TextOut(3, 2, EmptyText);
  }
  // The error marker is drawn only while the edit is unfocused.
  if (!Focused() && ErrorMarkerLen >= 1) {
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 2;
    Canvas.Pen.Color = clRed;
    Canvas.Polyline(ErrorMarkerPoints());
  }
  // The frame is drawn last so it lies over everything else.
  if (WantsFrame()) DrawFrame(Canvas);
}

bool TWexCloudLookupEdit::WantsFrame() const {
  return FBorder3D || BorderColor != clNone || FocusBorderColor != clNone ||
         (!Enabled() && DisabledBorder) || (FFocusBorder && MouseInside());
}

void TWexCloudLookupEdit::DrawFrame(TCanvas& Canvas) {
  if (ComponentState().Contains(csDesigning)) return;
  TColor frame = clNone;
  // Order of precedence: the disabled themed silver, then BorderColor unless a focused edit has a
  // focus border colour, then the focus border colour.
  if (!Enabled() && FIsThemed && DisabledBorder)
    frame = clSilver;
  else if (BorderColor != clNone && (!Focused() || FocusBorderColor == clNone))
    frame = BorderColor;
  else if (Focused() && FocusBorderColor != clNone)
    frame = FocusBorderColor;
  Canvas.Brush.Style = bsSolid;
  const TRect outer = ClientRect();
  if (frame != clNone) {
    Canvas.Brush.Color = frame;
    Canvas.FrameRect(outer);
    return;
  }
  // On a themed system the theme draws the focus border of a normal edit.
  if (!Enabled() || (FFocusBorder && FIsThemed)) return;
  const TForm* form = GetParentForm(this);
  // Also counts as active when the form names it as ActiveControl without its being focused.
  const bool active = Focused() || (form != nullptr && form->ActiveControl() == this);
  if (FBorder3D || (FFocusBorder && (MouseInside() || active))) {
    DrawBorder3D(Canvas);
    return;
  }
  // Two frames in the parent's colour hide the usual border.
  Canvas.Brush.Color = Parent() != nullptr ? Parent()->Color : Color;
  Canvas.FrameRect(outer);
  Canvas.FrameRect({outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1});
}

void TWexCloudLookupEdit::DrawBorder3D(TCanvas& Canvas) {
  // A sunken outer edge (shadow above and left, highlight below and right) and a frame in
  // the button-face colour inside it.
  const int w = Width;
  const int h = Height;
  Canvas.Brush.Style = bsSolid;
  Canvas.Brush.Color = clBtnShadow;
  Canvas.FillRect({0, 0, w, 1});
  Canvas.FillRect({0, 0, 1, h});
  Canvas.Brush.Color = clBtnHighlight;
  Canvas.FillRect({0, h - 1, w, h});
  Canvas.FillRect({w - 1, 0, w, h});
  Canvas.Brush.Color = clBtnFace;
  Canvas.FrameRect({1, 1, w - 1, h - 1});
}

void TWexCloudLookupEdit::EraseBackground(TCanvas& Canvas) {
  if (!FTransparent || Parent() == nullptr) {
    TCustomEdit::EraseBackground(Canvas);
    return;
  }
  // The parent paints its background shifted by the edit's position so that the parent's
  // coordinates line up with the edit's.
  Parent()->PaintBackground(Canvas, -Left, -Top);
}

bool TWexCloudLookupEdit::CMHintShow(THintInfo& Info) {
  // When the window text is wider than the edit, the hint shows the full text at the client
  // origin.
  if (HintShowLargeText && GetTextSize() > Width) {
    Info.HintStr = Text();
    Info.HintPos = ClientOrigin();
  }
  return TCustomEdit::CMHintShow(Info);
}

void TWexCloudLookupEdit::SetParent(TWinControl* AParent) {
  TCustomEdit::SetParent(AParent);
  if (FLabel != nullptr) {
    FLabel->SetParent(AParent);
    UpdateLabelPos();
  }
}

void TWexCloudLookupEdit::SetVisible(bool Value) {
  TCustomEdit::SetVisible(Value);
  if (FLabel != nullptr) FLabel->SetVisible(Value);
}

// ---- Life and settings --------------------------------------------------------------------

void TWexCloudLookupEdit::SetCanUndo(bool Value) {
  if (FCanUndo == Value) return;
  FCanUndo = Value;
  // The window is rebuilt and then nudged so the border repaints.
  RecreateWnd();
  NudgeWidth();
}

void TWexCloudLookupEdit::CMMouseEnter() {
  // With AutoFocus, hovering takes focus when the edit can take it and its form is visible or it
  // has no form.
  if (AutoFocus && !ComponentState().Contains(csDesigning) && !Focused() && CanFocus()) {
    const TForm* form = GetParentForm(this);
    if (form == nullptr || form->Visible()) SetFocus();
  }
  // The focus border depends on MouseInside, so the edit is repainted on entering and on leaving.
  if (FFocusBorder) Invalidate();
  TCustomEdit::CMMouseEnter();
}

void TWexCloudLookupEdit::CMMouseLeave() {
  if (FFocusBorder) Invalidate();
  TCustomEdit::CMMouseLeave();
}

void TWexCloudLookupEdit::SetBorder3D(bool Value) {
  if (FBorder3D == Value) return;
  FBorder3D = Value;
  Invalidate();
}

void TWexCloudLookupEdit::SetFocusBorder(bool Value) {
  if (FFocusBorder == Value) return;
  FFocusBorder = Value;
  Invalidate();
}

void TWexCloudLookupEdit::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TWexCloudLookupEdit::Init() {
  // Snapshots the colours that later states restore.
  FNormalColor = Color;
  FFontColor = Font().Color;
  // A flat edit restores bsSingle when unflattened.
  FOldBorder = FFlat ? bsSingle : BorderStyle();
  if (FFlat) {
    // FFlat is reset first, or SetFlat would return early on an unchanged value.
    FFlat = false;
    SetFlat(true);
  }
  UpdateLabel();
  if (!Enabled()) Color = DisabledColor;
}

void TWexCloudLookupEdit::Loaded() {
  TCustomEdit::Loaded();
  if (!ComponentState().Contains(csDesigning)) Init();
  // A height recorded while loading is applied again now.
  if (FLoadedHeight >= 0) SetBounds(Left, Top, Width, FLoadedHeight);
  if (FLabel != nullptr && !FLabelAlwaysEnabled) FLabel->SetEnabled(Enabled());
  // FParentFnt must be set before the final UpdateLabel, which reads it to pick the label's font.
  FParentFnt = ParentFont();
  UpdateLabel();
}

// ---- Version -------------------------------------------------------------------------------

int TWexCloudLookupEdit::GetVersionNr() const {
  // Four bytes are packed into one number, the most significant first.
  return static_cast<int>(MakeLong(MakeWord(0, 0), MakeWord(0, 1)));
}

std::string TWexCloudLookupEdit::Version() const {
  const auto nr = static_cast<std::uint32_t>(GetVersionNr());
  // Each byte becomes one dot-separated field, the most significant first.
  const unsigned a = (nr >> 24) & 0xFF, b = (nr >> 16) & 0xFF, c = (nr >> 8) & 0xFF, d = nr & 0xFF;
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." +
         std::to_string(d);
}

}  // namespace nephora
