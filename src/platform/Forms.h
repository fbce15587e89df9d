#pragma once
// Headless forms and controls. They keep the state (caption, size, placement, visibility,
// parent) and fire the events that the components rely on; nothing is drawn. All of them
// live on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Colors.h"
#include "platform/Events.h"

namespace nephora {

class TFont;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};

/// What happens to a form once it has closed: nothing (the close is refused), hidden,
/// freed, or minimised (headless: hidden).
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrAll = 9;
inline constexpr TModalResult mrNoToAll = 10;
inline constexpr TModalResult mrYesToAll = 11;

enum TCursor { crDefault = 0, crHourGlass = -11 };

using TCloseEvent = TEvent<TObject*, TCloseAction&>;

/// Form borders and the icons on the caption bar (kept as data; nothing is drawn).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;

/// Virtual key codes of the key-down input.
inline constexpr unsigned short VK_SPACE = 0x20;

/// A left button press at a point of the control's client area.
struct TWMMouse {
  int XPos = 0;
  int YPos = 0;
};

/// A key press: the virtual key code.
struct TWMKey {
  unsigned short CharCode = 0;
};

/// What a window control's window is created with: its style bits (the control's own
/// style flags, such as a tree view's check boxes).
struct TCreateParams {
  unsigned Style = 0;
  unsigned ExStyle = 0;
};

class TWinControl;

/// A control: a component with a parent, an alignment, a position and a size.
/// The parent does not own it (its owner does); a control leaves its parent when freed,
/// and a parent that is freed first clears the parent of its controls.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner) : TComponent(AOwner) {}
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }

  TWinControl* Parent() const noexcept { return FParent; }
  void SetParent(TWinControl* AParent);

  bool Visible() const noexcept { return FVisible; }
  virtual void SetVisible(bool Value) { FVisible = Value; }

  TAlign Align = alNone;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

 private:
  friend class TWinControl;
  TWinControl* FParent = nullptr;
  bool FVisible = true;
};

/// A control that holds other controls and has a (headless) window.
///
/// The window is made on first need (HandleNeeded: an input message, or a control that
/// keeps state in its window), from the parameters the virtual CreateParams gives; it is
/// never made during construction. RecreateWnd makes it again with fresh parameters, as a
/// change of a style property requires. Input that tests drive (LButtonDown, KeyDown) makes
/// the window and goes to the message handlers WMLButtonDown and WMKeyDown, which a
/// descendant overrides and whose base handling does what the system control does.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }

  int ControlCount() const noexcept { return static_cast<int>(FControls.size()); }
  /// The Index-th child control; EListError when Index is out of range.
  TControl* Controls(int Index) const;

  bool HandleAllocated() const noexcept { return FHandleAllocated; }
  /// Makes the window unless it exists.
  void HandleNeeded();
  /// Makes the window again (with the parameters CreateParams gives now) when it exists.
  void RecreateWnd();
  /// The parameters the window was made with (empty while it does not exist).
  const TCreateParams& WindowParams() const noexcept { return FWindowParams; }

  /// A press of the left mouse button at (X, Y) of the client area.
  void LButtonDown(int X, int Y);
  /// A key press with the virtual key code Key.
  void KeyDown(unsigned short Key);

 protected:
  /// The window's parameters; a descendant adds its style bits to the inherited ones.
  virtual void CreateParams(TCreateParams& Params);
  /// Runs once the window has been made (also after RecreateWnd).
  virtual void CreateWnd() {}
  virtual void WMLButtonDown(TWMMouse& Message);
  virtual void WMKeyDown(TWMKey& Message);

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
  bool FHandleAllocated = false;
  TCreateParams FWindowParams;
};

/// A push button. Click fires OnClick (as a press of the button does).
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  std::string ClassName() const override { return "TButton"; }

  std::string Caption;
  TNotifyEvent OnClick;

  void Click();
};

/// The screen: its size (for centring forms) and the mouse cursor shape.
class TForm;

class TScreen {
 public:
  int Width = 1920;
  int Height = 1080;
  TCursor Cursor = crDefault;

  /// The form whose modal loop runs innermost; nullptr when no modal loop runs.
  TForm* ActiveModalForm() const noexcept;
};

/// The process-wide screen object (main thread only).
extern TScreen* const Screen;

/// A top-level window, headless.
///
/// Show makes it visible; ShowModal makes it visible and runs a modal loop that processes
/// the main-thread queue (CheckSynchronize) until the form closes, so queued steps run
/// meanwhile. Close ends the modal loop (it sets ModalResult to mrCancel); when the loop
/// sees a ModalResult it fires OnClose with the action caHide: caNone keeps the form open,
/// caFree frees it before ShowModal returns. A non-modal form closes at once: OnClose runs
/// inside Close, and caFree frees the form from the main-thread queue (Release), since
/// Close may be called from one of the form's own handlers.
/// Freeing a form during its modal loop ends the loop (ShowModal answers mrCancel).
/// A headless form has no frame: its client area is the whole form (ClientWidth is Width).
/// Border, border icons, colour and font are kept as data.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  std::string ClassName() const override { return "TForm"; }

  std::string Caption;
  TPosition Position = poDefaultPosOnly;
  TFormBorderStyle BorderStyle = bsSizeable;
  TBorderIcons BorderIcons{biSystemMenu, biMinimize, biMaximize};
  TColor Color = clBtnFace;
  TCloseEvent OnClose;

  int ClientWidth() const noexcept { return Width; }
  void SetClientWidth(int Value) noexcept { Width = Value; }
  int ClientHeight() const noexcept { return Height; }
  void SetClientHeight(int Value) noexcept { Height = Value; }
  /// The form's font (owned); "Tahoma", 11 pixels high, at creation.
  TFont& Font() const noexcept { return *FFont; }

  /// Makes the form visible, centred on the screen when Position asks for it.
  void Show();
  void Hide() { SetVisible(false); }
  /// Shows the form modally and returns its ModalResult once it has closed. Must run on
  /// the main thread. Raises EInvalidOperation "Cannot make a visible window modal" when
  /// the form is already visible.
  TModalResult ShowModal();
  /// Closes the form, as its close box does.
  void Close();
  /// Frees the form from the main-thread queue.
  void Release();

  TModalResult ModalResult() const noexcept { return FModalResult; }
  /// A non-zero value ends the modal loop.
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool Modal() const noexcept { return FModalAlive != nullptr; }

 private:
  void PlaceOnScreen();
  TCloseAction DoClose(TCloseAction Action);
  void LeaveModal();

  TModalResult FModalResult = mrNone;
  bool* FModalAlive = nullptr;  // the modal loop's flag, cleared when the form is freed
  std::unique_ptr<TFont> FFont;
};

/// What a test plays inside a modal loop, in the user's place: it clicks buttons, ticks
/// nodes, closes the form (Close, as the close box does, or a handler that closes it).
using TModalScript = std::function<void(TForm& Form)>;

/// The platform's dialogs (input dialog, message boxes, file dialogs) are not forms: tests
/// script them with TScriptedDialogs (platform/Dialogs.h).

/// Test hook: the next ShowModal (of any form) takes Script and runs it once, on the main
/// thread inside its modal loop, after the form has become visible and before any queued
/// step. ShowModal returns as usual once the form has closed; a script that leaves the form
/// open leaves the loop running (bound it with a watchdog). An exception from the script
/// ends the loop and leaves ShowModal. A script is taken by one ShowModal only: one that
/// opens a nested modal form sets the script for it itself. Returns the script that was
/// still waiting (empty when none); SetModalScript(nullptr) withdraws a waiting one.
/// Main thread only.
TModalScript SetModalScript(TModalScript Script);

}  // namespace nephora
