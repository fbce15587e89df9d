#pragma once
// The lookup edit: an edit that offers, in a drop-down list under the text, the values a
// lookup provider (or the application's own list) has for what was typed. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/HintWindow.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/StdCtrls.h"

namespace nephora {

class TCloudLookupProvider;
class TStringList;
class TStrings;

using TLookupSelectEvent = TEvent<TObject*, std::string&>;
using TLookupIndexSelectEvent = TEvent<TObject*, int, std::string&>;

/// The drop-down settings of a lookup edit (its published Lookup), owned by the edit.
/// Provider is not owned; the edit clears it when the provider is freed.
class TLookupSettings : public TPersistent {
 public:
  /// AOwner, when given, is told of every provider set (FreeNotification).
  explicit TLookupSettings(TComponent* AOwner = nullptr);
  ~TLookupSettings() override;
  std::string ClassName() const override { return "TLookupSettings"; }

  /// The most rows shown at once.
  int DisplayCount = 4;
  TColor Color = clWindow;
  bool Enabled = false;
  /// The fewest typed characters that start a lookup; a value below 1 is ignored.
  int NumChars() const noexcept { return FNumChars; }
  void SetNumChars(int Value) noexcept;
  bool AcceptOnTab = false;
  /// The candidate values (owned); a provider fills them.
  TStringList* Values() const noexcept { return FValues.get(); }
  /// Copies Value's lines.
  void SetValues(const TStrings* Value);
  TCloudLookupProvider* Provider() const noexcept { return FProvider; }
  void SetProvider(TCloudLookupProvider* Value);

  /// From another TLookupSettings: everything but the provider; other sources are ignored.
  void Assign(const TPersistent* Source) override;

 private:
  int FNumChars = 2;
  std::unique_ptr<TStringList> FValues;
  TCloudLookupProvider* FProvider = nullptr;
  TComponent* FOwner;
};

/// The drop-down's list: asks for Tab when HandleTab is on.
class TListBoxTab : public TListBox {
 public:
  using TListBox::TListBox;
  std::string ClassName() const override { return "TListBoxTab"; }
  bool HandleTab = false;

 protected:
  bool WantSpecialKey(unsigned short Key, TShiftState Shift) override;
};

/// The drop-down window. Activated, it gives the focus to ListControl; its bottom-right
/// corner (10 pixels each way) answers as a sizing corner, the rest of its frame as nowhere.
class TListHintWindow : public THintWindow {
 public:
  using THintWindow::THintWindow;
  std::string ClassName() const override { return "TListHintWindow"; }
  TListBox* ListControl = nullptr;

 protected:
  void WMActivate(bool Active) override;
  int WMNCHitTest(int X, int Y) override;
};

/// A windowed control whose graphic children can be painted onto a canvas from outside.
class TWinCtrl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TWinCtrl"; }
  /// Paints the visible graphic children, from First on (all when nullptr).
  void PaintCtrls(TCanvas& Canvas, TControl* First) { PaintControls(Canvas, First); }
};

enum TLabelPosition {
  lpLeftTop,
  lpLeftCenter,
  lpLeftBottom,
  lpTopLeft,
  lpBottomLeft,
  lpLeftTopLeft,
  lpLeftCenterLeft,
  lpLeftBottomLeft,
  lpTopCenter,
  lpBottomCenter,
  lpRightTop,
  lpRightCenter,
  lpRighBottom,
  lpTopRight,
  lpBottomRight
};

using TValueValidateEvent = TEvent<TObject*, const std::string&, bool&>;
using TClipboardEvent = TEvent<TObject*, const std::string&, bool&>;
using TURLClickEvent = TEvent<TObject*, const std::string&, bool&>;

/// The label attached to a lookup edit. With AlwaysEnable it turns itself on again whenever
/// it is turned off.
class TEditLabel : public TLabel {
 public:
  using TLabel::TLabel;
  std::string ClassName() const override { return "TEditLabel"; }
  bool AlwaysEnable = false;
  void SetEnabled(bool Value) override;
};

/// The lookup edit.
///
/// Drop-down: while Lookup.Enabled, each typed character, Backspace and paste refreshes the
/// drop-down (UpdateLookup): from Lookup.NumChars characters on, the provider (when set)
/// refills Lookup.Values with the text, synchronously; the values that begin with the text
/// (with FullTextSearch: contain it), in any letter case, are listed sorted, each row keeping
/// its index in Values, and the drop-down shows under the text without taking the focus.
/// While it shows, Enter selects, Home, End, Page Up, Page Down, Up and Down move the
/// highlight, Alt closes it and Escape hides it (with CanUndo). In the list, Enter, Tab (with
/// AcceptOnTab) and a mouse release select. Selecting fires OnLookupSelect, then
/// OnLookupIndexSelect, and puts the value (as the handlers left it) into the text, selected.
///
/// Text: the window shows Prefix, the editable text and Suffix; Text reads and writes the
/// editable text alone, and the caret keys, Backspace and Delete stay out of the fixed parts.
/// States change the colours: focus (FocusColor, FocusFontColor), error (ShowError with a
/// rejecting OnValueValidate: ErrorColor, ErrorFontColor), modified (ShowModified:
/// ModifiedColor), disabled (DisabledColor) and URL mode (ShowURL with a web or mail address:
/// URLColor, underlined, opened on click). Color is the normal background: set it with
/// SetColor so that the edit returns to it.
class TWexCloudLookupEdit : public TCustomEdit {
 public:
  explicit TWexCloudLookupEdit(TComponent* AOwner);
  ~TWexCloudLookupEdit() override;
  std::string ClassName() const override { return "TWexCloudLookupEdit"; }

  TLookupSettings* Lookup() const noexcept { return FLookup.get(); }
  void SetLookup(const TLookupSettings* Value) { FLookup->Assign(Value); }
  /// Lookup matches a value anywhere in it rather than at its start.
  bool FullTextSearch = false;
  /// Escape hides the drop-down, or else restores the text the edit had on focus entry.
  /// Writing a new value makes the window again.
  bool CanUndo() const noexcept { return FCanUndo; }
  void SetCanUndo(bool Value);
  /// The edit takes the focus when the mouse enters it (its form active or no form).
  bool AutoFocus = false;
  /// With TabOnFullLength: a typed character that makes the text longer than LengthLimit,
  /// with the caret at LengthLimit and nothing selected, moves the focus to the next
  /// control; a paste that makes the text exactly LengthLimit long moves it to the
  /// previous one. With LengthLimit above 0, Delete is dropped when the text that would
  /// remain is more than one character longer than LengthLimit.
  std::int16_t LengthLimit = 0;
  bool TabOnFullLength = false;
  /// Takes the current colours and border as the ones to return to, applies the flat look
  /// and the label again, and shows DisabledColor when disabled.
  void Init();
  void Loaded() override;
  /// Whether the drop-down shows.
  bool LookupVisible() const;

  TLookupSelectEvent OnLookupSelect;
  TLookupIndexSelectEvent OnLookupIndexSelect;

  /// Refreshes the drop-down for the current text (see the class comment).
  void UpdateLookup();
  /// Closes the drop-down and takes its highlighted value.
  void DoneLookup();

  /// The drop-down window and its list; nullptr at design time.
  TListHintWindow* LookupWindow() const noexcept { return FLookupList; }
  TListBoxTab* LookupListBox() const noexcept { return FLookupListBox; }

  // ---- Text, prefix and suffix -------------------------------------------------------------

  /// The editable text: the window text without Prefix and Suffix.
  std::string Text() const override;
  /// Shows Prefix + Value + Suffix; clears Modified; re-evaluates the URL mode.
  void SetText(std::string_view Value) override;
  const std::string& Prefix() const noexcept { return FPrefix; }
  void SetPrefix(std::string_view Value);
  const std::string& Suffix() const noexcept { return FSuffix; }
  void SetSuffix(std::string_view Value);
  /// The text on the last focus entry (Escape goes back to it).
  const std::string& OrigText() const noexcept { return FOldString; }
  /// Stores AValue as OrigText, then sets Text.
  void SetEditText(std::string_view AValue);
  /// Selects the editable text; in URL mode from after "://" or "mailto:".
  void SelectAll() override;
  /// The caret before or after the first decimal separator of the user's format settings in
  /// the editable text, or right after the prefix when there is none.
  void SelectBeforeDecimal();
  void SelectAfterDecimal();
  /// Pixel width of the window text in the edit's font.
  int GetTextSize();
  /// The client position of the character at uChar; an index past the text gives the
  /// position just right of the last character, an empty text (0, 0).
  TPoint PosFromChar(int uChar);

  // ---- States and colours ------------------------------------------------------------------

  /// Sets the background and the normal colour the edit returns to.
  void SetColor(TColor Value);
  TColor GetColor() const noexcept { return Color; }
  TColor FocusColor = clNone;
  TColor FocusFontColor = clWindowText;
  TColor ErrorColor = clRed;
  TColor ErrorFontColor = clWhite;
  TColor ModifiedColor = clHighlight;
  TColor URLColor = clBlue;
  TColor DisabledColor = clSilver;
  bool ShowError = false;
  bool ShowModified = false;
  bool ShowURL = false;
  /// Pixels added to the width while focused.
  int FocusWidthInc = 0;
  bool IsError() const noexcept { return FIsError; }
  void SetIsError(bool Value);
  void SetModified(bool Value) override;
  void SetEnabled(bool Value) override;
  /// Whether the text is a web or mail address: it contains "://", or "@" after its first
  /// character, or begins with "www." in any letter case.
  virtual bool TestURL();
  /// OnValueValidate's verdict on value (true when no handler rejects it).
  virtual bool DoValidate(const std::string& value);
  virtual void ValidateEvent(const std::string& value, bool& IsValid);

  // ---- Label -------------------------------------------------------------------------------

  /// The attached label; nullptr until a caption was set.
  TEditLabel* EditLabel() const noexcept { return FLabel; }
  const std::string& LabelCaption() const noexcept { return FLabelCaption; }
  void SetLabelCaption(std::string_view Value);
  TLabelPosition LabelPosition() const noexcept { return FLabelPosition; }
  void SetLabelPosition(TLabelPosition Value);
  int LabelMargin() const noexcept { return FLabelMargin; }
  void SetLabelMargin(int Value);
  bool LabelAlwaysEnabled() const noexcept { return FLabelAlwaysEnabled; }
  void SetLabelAlwaysEnabled(bool Value);
  bool LabelTransparent() const noexcept { return FLabelTransparent; }
  void SetLabelTransparent(bool Value);
  /// The label's font (owned). The label shows it, or the edit's font when the edit followed
  /// its parent's font at the end of loading and ShowError is off; a change of the parent's
  /// font copies the edit's font to the label (with ParentFont on and ShowError off), and a
  /// change of resolution gives LabelFont the edit's font size.
  TFont* LabelFont() const noexcept { return FLabelFont.get(); }
  void SetLabelFont(const TFont* Value);
  bool FocusLabel = false;
  /// Places the label as LabelPosition says and gives it the edit's visibility.
  void UpdateLabelPos();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void SetVisible(bool Value) override;

  // ---- Look ----------------------------------------------------------------------------------

  /// Flat look: no border, an underline (or with SoftBorder a frame) in FlatLineColor, and
  /// with FlatParentColor the parent's colour as background and focus colour.
  bool Flat() const noexcept { return FFlat; }
  void SetFlat(bool Value);
  TColor FlatLineColor = clBlack;
  bool FlatParentColor = true;
  bool SoftBorder = false;
  /// Grey text shown at (3, 2) while the edit is empty (and unfocused, unless
  /// EmptyTextFocused), in the edit's font with EmptyTextStyle.
  std::string EmptyText;
  bool EmptyTextFocused = false;
  TFontStyles EmptyTextStyle;
  /// The zigzag marker under ErrorMarkerLen characters from ErrorMarkerPos (0-based),
  /// drawn while the edit is unfocused.
  int ErrorMarkerPos = 0;
  int ErrorMarkerLen = 0;
  /// A one-pixel frame: BorderColor (unless focused with a FocusBorderColor), FocusBorderColor
  /// while focused, silver while disabled with DisabledBorder. clNone: none. Without a colour,
  /// an edit that has FocusBorderColor, or Border3D, draws its own frame: the 3D border with
  /// Border3D, else two frames in its parent's colour that hide the usual border.
  TColor BorderColor = clNone;
  TColor FocusBorderColor = clNone;
  bool DisabledBorder = true;
  /// Always draws the 3D border: a sunken outer edge and a frame in the button-face colour.
  bool Border3D() const noexcept { return FBorder3D; }
  void SetBorder3D(bool Value);
  /// The 3D border while the mouse is over the edit or it is focused (on a themed system the
  /// theme draws the border of a normal edit; a flat edit draws it while focused).
  bool FocusBorder() const noexcept { return FFocusBorder; }
  void SetFocusBorder(bool Value);
  /// The parent shows through the background; the text is drawn over it.
  bool Transparent() const noexcept { return FTransparent; }
  void SetTransparent(bool Value);
  /// A text wider than the edit shows in full as the hint, at the edit's client origin.
  bool HintShowLargeText = false;
  /// The points of the error marker's zigzag, in client coordinates; empty without a marker.
  std::vector<TPoint> ErrorMarkerPoints();
  /// Sets the formatting rectangle for the flat or normal look (a window must exist).
  void UpdateTextRect();
  /// Gives the label its font: LabelFont, or the edit's font while it follows its parent's.
  void UpdateLabelFont();

  /// 1.0.0.0, packed as MakeLong(MakeWord(d, c), MakeWord(b, a)).
  virtual int GetVersionNr() const;
  /// The version as text ("1.0.0.0").
  std::string Version() const;

  TValueValidateEvent OnValueValidate;
  TClipboardEvent OnClipboardCopy;
  TClipboardEvent OnClipboardCut;
  TClipboardEvent OnClipboardPaste;
  TURLClickEvent OnURLClick;
  TNotifyEvent OnLabelClick;
  TNotifyEvent OnLabelDblClick;

 protected:
  void DoKeyDown(unsigned short& Key, TShiftState Shift) override;
  bool WantSpecialKey(unsigned short Key, TShiftState Shift) override;
  void WMKeyDown(TWMKey& Message) override;
  void WMChar(TWMChar& Message) override;
  void WMCopy() override;
  void WMCut() override;
  void WMPaste() override;
  /// A press inside the selection of the focused edit keeps the selection; the release
  /// then puts the caret at the released character and fires OnClick.
  void WMLButtonDown(TWMMouse& Message) override;
  void WMLButtonUp(TWMMouse& Message) override;
  void Change() override;
  void DoEnter() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;
  void CMFontChanged() override;
  void CMMouseEnter() override;
  void CMMouseLeave() override;
  void CMParentFontChanged() override;
  void ChangeScale(int M, int D) override;
  bool CMHintShow(THintInfo& Info) override;
  /// With Transparent, the parent paints itself behind the edit.
  void EraseBackground(TCanvas& Canvas) override;
  /// After the text: the flat line, the empty text, the error marker and the frame.
  void WMPaint(TCanvas& Canvas) override;

  /// Windows 5.1 or later, and themed common controls: true here, as on every current system.
  bool FIsWinXP = true;
  bool FIsThemed = true;

 private:
  void HideLookup();
  void CloseLookup();
  void ListKeyPress(TObject* Sender, char32_t& Key);
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  /// UTF-16 lengths of the fixed parts: where the editable text starts and ends.
  int EditStart() const;
  int EditEnd() const;
  void ApplyURLMode();
  void ApplyErrorColors();
  void NudgeWidth();
  /// The label's caption, transparency, font and place from the label properties.
  void UpdateLabel();
  /// The edit's font to the label, when it follows its parent's font and ShowError is off.
  void CopyFontToLabel();
  /// Whether the frame is drawn over the painted edit, and the frame itself.
  bool WantsFrame() const;
  void DrawFrame(TCanvas& Canvas);
  void DrawBorder3D(TCanvas& Canvas);
  /// Sets the formatting rectangle of the flat look (Flat true) or the normal one.
  void SetTextRect(bool Flat);
  void LabelClick(TObject* Sender);
  void LabelDblClick(TObject* Sender);
  bool Loading() const { return ComponentState().Contains(csLoading); }

  std::unique_ptr<TLookupSettings> FLookup;
  TListHintWindow* FLookupList = nullptr;  // owned by the edit (as a component)
  TListBoxTab* FLookupListBox = nullptr;   // owned by the window
  std::string FPrefix;
  std::string FSuffix;
  std::string FOldString;
  TColor FNormalColor = clWindow;
  TColor FFontColor = clWindowText;
  bool FIsError = false;
  bool FIsUrl = false;
  bool FIsValidating = false;
  bool FBlockCopy = false;
  bool FButtonDown = false;      // a press inside the selection waits for its release
  TEditLabel* FLabel = nullptr;  // owned by the edit (as a component)
  std::string FLabelCaption;
  TLabelPosition FLabelPosition = lpLeftTop;
  int FLabelMargin = 4;
  bool FLabelAlwaysEnabled = false;
  bool FFlat = false;
  bool FCanUndo = true;
  bool FLabelTransparent = false;
  std::unique_ptr<TFont> FLabelFont;
  int FLoadedHeight = -1;
  TBorderStyle FOldBorder = bsSingle;
  bool FBorder3D = false;
  bool FFocusBorder = false;
  bool FTransparent = false;
  bool FParentFnt = false;  // ParentFont as it was at the end of loading
};

}  // namespace nephora
