#pragma once
// Headless controls: TControl, the windowed TWinControl and the windowless TGraphicControl.
// They keep the state of the platform's controls (bounds, alignment, visibility, colour, font,
// focus, tab order, the resolution they are laid out for) and fire their events; nothing is
// shown on a screen. A control paints only when asked: into a canvas (PaintTo), or a graphic
// control into its own canvas (Repaint). All of them live on the main thread.

#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/Colors.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/Types.h"

namespace nephora {

class TFont;
class TCanvas;
class TBitmap;
class TWinControl;
class TControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

/// The edges of its parent that a control keeps its distance to (kept as data).
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;

/// A mouse pointer shape: 0 or one of the system's negative shape numbers.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crHandPoint = -21;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
/// Keys and buttons held during an input event; ssDouble marks the second press of a double
/// click.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;

/// Virtual key codes of the key-down input.
inline constexpr unsigned short VK_SPACE = 0x20;

/// A mouse message: the point in the control's client area and the keys held.
struct TWMMouse {
  int XPos = 0;
  int YPos = 0;
  TShiftState Shift;
};

/// A key press: the virtual key code.
struct TWMKey {
  unsigned short CharCode = 0;
};

/// The hint shown when the pointer rests on a control.
struct THintInfo {
  TControl* HintControl = nullptr;
  /// Where the pointer rests, in the control's client coordinates.
  TPoint CursorPos;
  /// The hint window's top-left corner, in the coordinates ClientOrigin uses.
  TPoint HintPos;
  std::string HintStr;
};

/// What a window control's window is created with: its style bits (the control's own
/// style flags, such as a tree view's check boxes).
struct TCreateParams {
  unsigned Style = 0;
  unsigned ExStyle = 0;
};

/// The smallest and largest size a control may take, in pixels; 0 means no limit. Kept as
/// data (layout does not apply them); scaling scales them.
class TSizeConstraints : public TPersistent {
 public:
  std::string ClassName() const override { return "TSizeConstraints"; }
  int MaxHeight = 0;
  int MaxWidth = 0;
  int MinHeight = 0;
  int MinWidth = 0;
  void Assign(const TPersistent* Source) override;
};

/// A control: a component with a parent, bounds and a look.
///
/// The parent does not own it (its owner does); a control leaves its parent when freed, and
/// a parent that is freed first clears the parent of its controls. Left, Top, Width and
/// Height hold the bounds in the parent's client coordinates; SetBounds is the way to move a
/// control so that descendants hear of it. Anchors and Constraints are kept as data.
///
/// Font: the control owns one. With ParentFont (on at creation) it follows its parent's font
/// when it is given a parent, when ParentFont is switched on and when the parent's font
/// changes; SetFont, or FontChanged after editing Font() directly, switch ParentFont off.
///
/// Resolution: a control is laid out for CurrentPPI pixels per inch (its parent's until it
/// is scaled itself, 96 without a parent); ScaleForPPI scales bounds, constraints and font to
/// another resolution.
///
/// Input: MouseButtonDown/MouseButtonUp/MouseDoubleClick/MouseMoveTo deliver the mouse as the
/// window system does (a windowed control makes its window first; a disabled control gets
/// nothing). A left press and a release inside the control make a click (OnClick before
/// OnMouseUp); a double click fires OnDblClick, then OnMouseDown with ssDouble.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }

  TWinControl* Parent() const noexcept { return FParent; }
  /// Moves the control into AParent's controls (nullptr: none); raises EInvalidOperation for
  /// the control itself or one of its own children.
  virtual void SetParent(TWinControl* AParent);

  bool Visible() const noexcept { return FVisible; }
  virtual void SetVisible(bool Value);
  bool Enabled() const noexcept { return FEnabled; }
  virtual void SetEnabled(bool Value);

  TAlign Align = alNone;
  TAnchors Anchors{akLeft, akTop};
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TColor Color = clWindow;
  std::string Hint;
  bool ShowHint = false;
  TCursor Cursor = crDefault;

  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const noexcept { return {Left, Top, Left + Width, Top + Height}; }
  /// (0, 0, Width, Height).
  TRect ClientRect() const noexcept { return {0, 0, Width, Height}; }
  /// The point of the parent's client area that is (0, 0) of this control's; offsets add up
  /// to the topmost parent.
  TPoint ClientOrigin() const noexcept;

  TSizeConstraints* Constraints() const noexcept { return FConstraints.get(); }
  void SetConstraints(TSizeConstraints* Value);

  TFont& Font() const noexcept { return *FFont; }
  /// The published Font: the same object.
  TFont* GetFont() const noexcept { return FFont.get(); }
  void SetFont(TFont* Value);
  /// Announces a change made through Font(): ParentFont goes off, children follow.
  void FontChanged();
  bool ParentFont() const noexcept { return FParentFont; }
  void SetParentFont(bool Value);

  int CurrentPPI() const noexcept;
  /// Scales the control (and a windowed control's children) from CurrentPPI to NewPPI pixels
  /// per inch; nothing for a value of 0 or less.
  void ScaleForPPI(int NewPPI);

  /// The control's look is out of date (PaintPending); a windowed control's graphic children
  /// with it.
  virtual void Invalidate();
  /// Paints what is out of date now: a graphic control into its canvas, a windowed control's
  /// graphic children into theirs.
  virtual void Update();
  void Repaint();
  bool PaintPending() const noexcept { return FPaintPending; }
  /// Paints the control onto Canvas with its top-left corner at (X, Y): a windowed control
  /// its background in Color, its own drawing and its visible children; a graphic control
  /// what Paint draws, over what Canvas holds. Nothing for an empty control.
  void PaintTo(TCanvas& Canvas, int X, int Y);

  void MouseButtonDown(TMouseButton Button, int X, int Y, TShiftState Shift = {});
  void MouseButtonUp(TMouseButton Button, int X, int Y, TShiftState Shift = {});
  void MouseDoubleClick(int X, int Y, TShiftState Shift = {});
  void MouseMoveTo(int X, int Y, TShiftState Shift = {});

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  /// Fires OnClick.
  virtual void Click();

  /// The hint shown when the pointer rests at the client point (X, Y): with ShowHint, Hint
  /// just below the pointer, which CMHintShow may change. False when no hint shows (ShowHint
  /// off, CMHintShow refused, or nothing to show).
  bool GetHintInfo(int X, int Y, THintInfo& Info);

 protected:
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  /// The left-button messages and mouse moves; the base handling fires the mouse events
  /// (see the class comment). A descendant that overrides one replaces that handling.
  virtual void WMLButtonDown(TWMMouse& Message);
  virtual void WMLButtonUp(TWMMouse& Message);
  virtual void WMLButtonDblClk(TWMMouse& Message);
  virtual void WMMouseMove(TWMMouse& Message);

  /// The control's font changed (any way); a windowed control tells its children.
  virtual void CMFontChanged() {}
  /// The parent's font changed or a parent was given: with ParentFont, take it.
  virtual void CMParentFontChanged();
  /// Scales bounds (not a form's own), constraints and font by M / D and records M as the
  /// current resolution.
  virtual void ChangeScale(int M, int D);
  /// Draws the control's look onto Canvas at (X, Y); the base draws nothing.
  virtual void DrawLook(TCanvas& /*Canvas*/, int /*X*/, int /*Y*/) {}
  /// A hint is about to show: the control may change Info or refuse it (false); the base
  /// agrees.
  virtual bool CMHintShow(THintInfo& /*Info*/) { return true; }

  bool FPaintPending = false;
  int FCurrentPPI = 0;  // 0: the parent's (or the form's design resolution)

 private:
  friend class TWinControl;
  void Detach() noexcept;
  bool Disabled() const noexcept;

  TWinControl* FParent = nullptr;
  bool FVisible = true;
  bool FEnabled = true;
  bool FParentFont = true;
  bool FClicked = false;  // a left press waits for its release
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TSizeConstraints> FConstraints;
};

/// A control that holds other controls and has a (headless) window.
///
/// The window is made on first need (HandleNeeded: an input message, or a control that
/// keeps state in its window), from the parameters the virtual CreateParams gives; it is
/// never made during construction. RecreateWnd makes it again with fresh parameters, as a
/// change of a style property requires. Input that tests drive (LButtonDown, KeyDown) makes
/// the window and goes to the message handlers, which a descendant overrides and whose base
/// handling does what the system control does.
///
/// Focus: one windowed control of the process has the keyboard focus. A control can take it
/// (CanFocus) when it has a parent form and it and its parents up to that form are visible
/// and enabled; SetFocus gives it the focus and makes it its form's ActiveControl. Hiding,
/// disabling or freeing the control (or a parent) takes the focus away. Windowed children
/// are kept in a tab order (TabOrder, TabStop) that FindNextControl and SelectNext walk.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }

  int ControlCount() const noexcept { return static_cast<int>(FControls.size()); }
  /// The Index-th child control; EListError when Index is out of range.
  TControl* Controls(int Index) const;
  /// Whether Control is this control or lies inside it.
  bool ContainsControl(const TControl* Control) const noexcept;

  bool HandleAllocated() const noexcept { return FHandleAllocated; }
  /// Makes the window unless it exists.
  void HandleNeeded();
  /// Makes the window again (with the parameters CreateParams gives now) when it exists.
  void RecreateWnd();
  /// The parameters the window was made with (empty while it does not exist).
  const TCreateParams& WindowParams() const noexcept { return FWindowParams; }

  /// A press of the left mouse button at (X, Y) of the client area.
  void LButtonDown(int X, int Y) { MouseButtonDown(mbLeft, X, Y); }
  /// A key press with the virtual key code Key.
  void KeyDown(unsigned short Key);

  bool CanFocus() const;
  bool Focused() const noexcept;
  /// Raises EInvalidOperation "Cannot focus a disabled or invisible window" when the control
  /// cannot take the focus or its form is not visible.
  virtual void SetFocus();

  bool TabStop = false;
  /// The position among the parent's windowed children in tab order (-1 without a parent).
  int TabOrder() const noexcept;
  /// Moves the control to that position (the last one when Value is beyond it); without a
  /// parent the value waits for one.
  void SetTabOrder(int Value);
  /// The windowed controls inside this one in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  /// The control after (GoForward) or before CurControl in the tab order list that can take
  /// the focus, is a tab stop when CheckTabStop and a direct child when CheckParent; the
  /// walk wraps around. nullptr when none.
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent) const;
  /// Focuses FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop).
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  void Invalidate() override;
  void Update() override;

  /// Paints what the window shows behind its windowed children (its background, its own
  /// drawing and its graphic children) onto Canvas with its top-left corner at (X, Y): what a
  /// transparent child shows of its parent.
  void PaintBackground(TCanvas& Canvas, int X, int Y);

 protected:
  /// Fills the background of the window's surface before its own drawing; the base fills it
  /// with Color.
  virtual void EraseBackground(TCanvas& Canvas);
  /// The window's parameters; a descendant adds its style bits to the inherited ones.
  virtual void CreateParams(TCreateParams& Params);
  /// Runs once the window has been made (also after RecreateWnd).
  virtual void CreateWnd() {}
  virtual void WMKeyDown(TWMKey& Message);
  /// The control got (DoEnter) or lost (DoExit) the keyboard focus.
  virtual void DoEnter() {}
  virtual void DoExit() {}
  /// The window's own drawing, after its background was filled with Color; the base draws
  /// nothing.
  virtual void PaintWindow(TCanvas& /*Canvas*/) {}
  /// Paints the visible graphic children onto Canvas at their positions, from First on (all
  /// when First is nullptr or not a child).
  void PaintControls(TCanvas& Canvas, TControl* First);

  void CMFontChanged() override;
  void ChangeScale(int M, int D) override;
  void DrawLook(TCanvas& Canvas, int X, int Y) override;

 private:
  friend class TControl;
  friend class TForm;
  /// Gives the keyboard focus to To (nullptr: to none), telling the one that loses it first.
  static void MoveFocus(TWinControl* To);
  /// Takes the focus away when it lies inside Control.
  static void DropFocusWithin(const TControl* Control);
  void LeaveTabOrder() noexcept;
  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  int FTabOrder = -1;  // wanted position while there is no parent
  bool FHandleAllocated = false;
  TCreateParams FWindowParams;
};

/// A control without a window: it paints on a canvas of its own, a 32-bit surface of its
/// size that is transparent where Paint draws nothing, so that painting its parent lays it
/// over the parent's look.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  std::string ClassName() const override { return "TGraphicControl"; }

  /// The canvas Paint draws on (sized to the control when asked).
  TCanvas& Canvas();
  void Update() override;

 protected:
  /// The control's drawing; the base draws nothing.
  virtual void Paint() {}
  void DrawLook(TCanvas& Canvas, int X, int Y) override;

 private:
  void PaintSurface();
  std::unique_ptr<TBitmap> FSurface;
};

}  // namespace nephora
