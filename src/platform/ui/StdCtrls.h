#pragma once
// Headless edit and label. The edit keeps its window text, selection, caret and modified flag
// and does what the system's single-line edit does with injected keys, characters, clipboard
// messages and mouse input; it measures its text in its font to map between characters and
// client positions. The label is a graphic control that shows a caption. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing/Graphics.h"
#include "platform/objects/Events.h"
#include "platform/objects/Types.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/VirtualKeys.h"

namespace nephora {

/// The border of an edit: none or a single line (the first two values of TFormBorderStyle).
using TBorderStyle = TFormBorderStyle;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

/// Edit window style bits (TCreateParams::Style).
inline constexpr unsigned ES_MULTILINE = 0x0004;
inline constexpr unsigned ES_UPPERCASE = 0x0008;
inline constexpr unsigned ES_LOWERCASE = 0x0010;
inline constexpr unsigned ES_PASSWORD = 0x0020;
inline constexpr unsigned ES_AUTOHSCROLL = 0x0080;
inline constexpr unsigned ES_NOHIDESEL = 0x0100;
inline constexpr unsigned ES_READONLY = 0x0800;
inline constexpr unsigned WS_BORDER = 0x00800000;
inline constexpr unsigned WS_EX_CLIENTEDGE = 0x0200;

using TKeyEvent = TEvent<TObject*, unsigned short&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char32_t&>;

/// A character message (WM_CHAR): the character typed.
struct TWMChar {
  char32_t CharCode = 0;
};

/// A windowed control that takes keyboard input the way the window system delivers it, as
/// tests inject it: KeyDown holds the modifiers (KeyboardShiftState) for the key, fires
/// OnKeyDown (through DoKeyDown, where a descendant may consume the key first), then sends
/// Tab, Enter and Escape to the form unless the control wants them (WantSpecialKey; the form
/// moves the focus on Tab), then hands the key to WMKeyDown. KeyPress fires OnKeyPress, then
/// WMChar. Also the mouse entering and leaving, and OnEnter/OnExit as the focus comes and
/// goes.
class TInputControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TInputControl"; }

  void KeyDown(unsigned short Key, TShiftState Shift = {});
  void KeyUp(unsigned short Key, TShiftState Shift = {});
  void KeyPress(char32_t Key, TShiftState Shift = {});
  /// KeyPress for each character of Value.
  void TypeText(std::string_view Value);
  /// The pointer comes over the control, or leaves it (each once until the other).
  void MouseEnter();
  void MouseLeave();
  bool MouseInside() const noexcept { return FMouseInside; }
  /// Whether the control wants a key that the form would otherwise take (Tab, Enter, Escape).
  bool WantsKey(unsigned short Key, TShiftState Shift = {});

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  /// Fire OnKeyDown, OnKeyUp and OnKeyPress; a handler may clear the key.
  virtual void DoKeyDown(unsigned short& Key, TShiftState Shift);
  virtual void DoKeyUp(unsigned short& Key, TShiftState Shift);
  virtual void DoKeyPress(char32_t& Key);
  /// The control's handling of a character; the base does nothing.
  virtual void WMChar(TWMChar& /*Message*/) {}
  /// Whether the control takes Key itself instead of the form; the base takes none.
  virtual bool WantSpecialKey(unsigned short Key, TShiftState Shift);
  virtual void CMMouseEnter();
  virtual void CMMouseLeave();
  /// Fire OnEnter and OnExit.
  void DoEnter() override;
  void DoExit() override;

 private:
  bool FMouseInside = false;
};

/// The edit of the headless model.
///
/// Text and positions: the window text is kept as UTF-16, as the system keeps it, so
/// selection start, length, caret and MaxLength count UTF-16 code units; Text and SelText
/// read and write UTF-8. The caret stands at one end of the selection (SelStart, SelLength
/// give the range whatever its direction).
///
/// The window is created as a multi-line edit (ES_MULTILINE) so that its formatting
/// rectangle can be set (SetRect); editing stays single-line: line breaks are neither typed
/// nor pasted, and Up and Down move the caret as Left and Right do. The text is not
/// scrolled: it starts at the formatting rectangle's left edge. A change of size, and a new
/// window, reset the formatting rectangle to the client rectangle.
///
/// Input (TInputControl): WMKeyDown moves the caret (Shift extends the selection) or deletes;
/// WMChar types (Backspace, Ctrl+C, Ctrl+V and Ctrl+X included). A left press takes the focus and
/// places the caret (Shift: extends the selection), a move with the button held extends it, a
/// double click selects a word. Copy and cut do nothing while PasswordChar is set; cut and paste do
/// nothing when ReadOnly. A change of the text fires OnChange (not when it is set to what it
/// already is).
class TCustomEdit : public TInputControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;
  std::string ClassName() const override { return "TCustomEdit"; }

  /// The window text (UTF-8). Writing clears Modified and leaves the caret at the start.
  virtual std::string Text() const;
  virtual void SetText(std::string_view Value);
  /// Length of the window text in UTF-16 code units.
  int GetTextLen() const noexcept { return static_cast<int>(FText.size()); }

  int SelStart() const noexcept;
  /// Puts the caret at Value (held to the text), with nothing selected.
  void SetSelStart(int Value);
  int SelLength() const noexcept;
  /// Selects Value code units from SelStart; the caret goes to the far end.
  void SetSelLength(int Value);
  /// Selects from Anchor to Caret (each held to the text); the caret ends at Caret.
  void SetSel(int Anchor, int Caret);
  int CaretPos() const noexcept { return FCaret; }
  /// The fixed end of the selection (the caret is the moving one).
  int SelAnchor() const noexcept { return FAnchor; }
  std::string SelText() const;
  /// Replaces the selection by Value (the caret goes after it); sets Modified.
  void SetSelText(std::string_view Value);
  /// Selects the whole window text.
  virtual void SelectAll();
  void ClearSelection();
  void Clear() { SetText({}); }

  bool Modified() const noexcept { return FModified; }
  virtual void SetModified(bool Value) { FModified = Value; }

  /// Most code units typing and pasting may make the text; 0 is no limit. Setting Text is
  /// not limited.
  int MaxLength = 0;
  bool ReadOnly = false;
  /// Shown for every character when not 0.
  char32_t PasswordChar = 0;
  bool AutoSelect = true;
  TEditCharCase CharCase() const noexcept { return FCharCase; }
  /// Converts the text as well.
  void SetCharCase(TEditCharCase Value);
  bool HideSelection() const noexcept { return FHideSelection; }
  void SetHideSelection(bool Value);
  TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool Ctl3D() const noexcept { return FCtl3D; }
  void SetCtl3D(bool Value);

  /// The formatting rectangle: where the text is laid out, in client coordinates.
  TRect GetRect() const;
  /// Sets it (only for a window that exists and was made with ES_MULTILINE).
  void SetRect(const TRect& Value);
  /// The character index nearest to the client point (the boundary closest to its x).
  int CharFromPos(const TPoint& Pt);
  /// The client position of the character at Index (Index = length: just after the last
  /// character); (-1, -1) beyond.
  TPoint PosFromChar(int Index);
  /// Width of a text in the edit's font, in pixels.
  int TextWidthInFont(std::string_view AText);

  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  /// Resets the formatting rectangle.
  void CreateWnd() override;
  /// Fires OnChange.
  virtual void Change();
  /// The edit's handling of a key press (caret moves, Delete); the modifiers are those of
  /// KeyboardShiftState.
  void WMKeyDown(TWMKey& Message) override;
  /// The edit's handling of a character.
  void WMChar(TWMChar& Message) override;
  virtual void WMCopy();
  virtual void WMCut();
  virtual void WMPaste();
  /// With AutoSelect (and not during a mouse press), selects all; then OnEnter.
  void DoEnter() override;
  void DoExit() override;
  void WMLButtonDown(TWMMouse& Message) override;
  void WMLButtonUp(TWMMouse& Message) override;
  void WMLButtonDblClk(TWMMouse& Message) override;
  void WMMouseMove(TWMMouse& Message) override;
  /// Paints the frame (WMNCPaint), then the text (WMPaint).
  void PaintWindow(TCanvas& Canvas) override;
  /// The client painting: the text in the formatting rectangle and the selection. A
  /// descendant draws after calling it.
  virtual void WMPaint(TCanvas& Canvas);
  /// The frame of a single border; a descendant may draw its own frame after it.
  virtual void WMNCPaint(TCanvas& Canvas);

  /// Replaces the selection by Value (UTF-16), caret after it; fires the change handling.
  void ReplaceSelection(std::u16string_view Value);
  /// The text as shown (password characters in place of the text).
  std::u16string DisplayText() const;
  /// The shown text (UTF-8) of the code units From to To.
  std::string ShownText(int From, int To) const;
  /// Whether the left button is held on the edit (a press is being handled).
  bool LeftButtonDown() const noexcept { return FLeftButtonDown; }

 private:
  void SetWindowTextRaw(std::u16string Value);
  std::u16string ApplyCharCase(std::u16string Value) const;
  int ClampPos(int Value) const noexcept;
  /// Moves a position off the second half of a surrogate pair.
  int StepLeft(int Pos) const noexcept;
  int StepRight(int Pos) const noexcept;
  /// The x offset of every code-unit boundary from the rectangle's left edge.
  std::vector<int> BoundaryOffsets();

  std::u16string FText;
  int FAnchor = 0;
  int FCaret = 0;
  bool FModified = false;
  TEditCharCase FCharCase = ecNormal;
  bool FHideSelection = true;
  TBorderStyle FBorderStyle = bsSingle;
  bool FCtl3D = true;
  bool FHasRect = false;
  TRect FRect;
  bool FLeftButtonDown = false;
};

/// A single-line edit with the published members of the platform's edit.
class TEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  std::string ClassName() const override { return "TEdit"; }
};

/// A caption on a form. With AutoSize (on at creation) it takes the size of its caption in
/// its font, measured without prefix processing ("&" is an ordinary character). It paints
/// its background in Color unless Transparent, and its caption in the font's colour (grey
/// while disabled). FocusControl is the control it names; freeing that control clears it.
/// Click and double click come from the mouse as for any control.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  ~TLabel() override;
  std::string ClassName() const override { return "TLabel"; }

  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(std::string_view Value);
  bool AutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool Transparent() const noexcept { return FTransparent; }
  void SetTransparent(bool Value);
  TWinControl* FocusControl() const noexcept { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

  /// The caption's size in the label's font, without prefix processing (lines break only at
  /// the caption's line breaks).
  TSize TextExtent() const;

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CMFontChanged() override;

 private:
  void AdjustBounds();
  std::string FCaption;
  bool FAutoSize = true;
  bool FTransparent = false;
  TWinControl* FFocusControl = nullptr;
};

namespace internal {
/// The size of a text in a font (lines split at line feeds), measured on a canvas of the
/// platform's text layout.
TSize MeasureTextExtent(const TFont& Font, std::string_view Text);
}  // namespace internal

}  // namespace nephora
