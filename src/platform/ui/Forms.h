#pragma once
// Headless forms, the push button and the screen. They keep the state (caption, size,
// placement, visibility, parent, resolution) and fire the events that the components rely
// on; nothing is shown. The screen is configuration (monitors, their resolution, the mouse
// position), not a query of a display. All of them live on the main thread. The control
// classes are in platform/ui/Controls.h.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/Colors.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/Types.h"
#include "platform/ui/Controls.h"

namespace nephora {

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

using TCloseEvent = TEvent<TObject*, TCloseAction&>;

/// Form borders and the icons on the caption bar (kept as data; nothing is drawn).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;

/// A push button. Click fires OnClick (as a press of the button does), then hands a
/// ModalResult other than mrNone to its form, which ends the form's modal loop. Default and
/// Cancel mark the buttons that Enter and Escape press on their form (kept as data; a test
/// clicks them).
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  std::string ClassName() const override { return "TButton"; }

  std::string Caption;
  TModalResult ModalResult = mrNone;
  bool Default = false;
  bool Cancel = false;

  void Click() override;
};

class TForm;

/// One monitor of the screen: where it lies on the desktop, the part of it that windows use
/// and its resolution.
struct TMonitor {
  int MonitorNum = 0;
  TRect BoundsRect{0, 0, 1920, 1080};
  /// BoundsRect when left empty in a configuration.
  TRect WorkareaRect;
  int PixelsPerInch = 96;
  bool Primary = false;

  int Left() const noexcept { return BoundsRect.Left; }
  int Top() const noexcept { return BoundsRect.Top; }
  int Width() const noexcept { return BoundsRect.Width(); }
  int Height() const noexcept { return BoundsRect.Height(); }
};

/// The system metric that GetSystemMetricsForDpi answers: the width of a horizontal scroll
/// bar's arrow button.
inline constexpr int SM_CXHSCROLL = 21;

/// The screen, as configured: its monitors, the mouse position and cursor shape, and the
/// system metrics that depend on the resolution. Nothing is asked of a display.
///
/// At start one primary monitor of 1920 by 1080 pixels at 96 pixels per inch. Width and
/// Height are the primary monitor's size (forms centre on it).
class TScreen {
 public:
  int Width = 1920;
  int Height = 1080;
  TCursor Cursor = crDefault;
  /// The mouse pointer's position on the desktop; set it to move the mouse.
  TPoint CursorPos;
  /// The width of a horizontal scroll bar's arrow at 96 pixels per inch (17 as the system's
  /// default theme); it scales with the resolution.
  int HScrollArrowWidth = 17;

  /// Replaces the monitors (an empty list restores the one at start). The first one marked
  /// Primary is the primary monitor, else the first; MonitorNum is the position in the list;
  /// an empty WorkareaRect becomes BoundsRect. Width and Height take the primary's size.
  /// Pointers from Monitors and the lookups below stay valid until the next call.
  void SetMonitors(std::vector<TMonitor> Monitors);
  int MonitorCount() const noexcept { return static_cast<int>(FMonitors.size()); }
  /// The Index-th monitor; EListError when Index is out of range.
  const TMonitor* Monitors(int Index) const;
  const TMonitor* PrimaryMonitor() const noexcept;
  /// The monitor that holds the point, else the nearest one.
  const TMonitor* MonitorFromPoint(const TPoint& P) const noexcept;
  /// The monitor that holds the largest part of the rectangle (the first of equals), else
  /// the nearest one.
  const TMonitor* MonitorFromRect(const TRect& R) const noexcept;
  /// The primary monitor's resolution.
  int PixelsPerInch() const noexcept { return PrimaryMonitor()->PixelsPerInch; }

  /// The form whose modal loop runs innermost; nullptr when no modal loop runs.
  TForm* ActiveModalForm() const noexcept;
  /// The control that has the keyboard focus; nullptr when none.
  TWinControl* ActiveControl() const noexcept;

  TScreen();

 private:
  std::vector<TMonitor> FMonitors;
};

/// The process-wide screen object (main thread only).
extern TScreen* const Screen;

/// The system metric Index at Dpi pixels per inch, from the screen's configuration:
/// SM_CXHSCROLL is Screen->HScrollArrowWidth scaled from 96 (MulDiv); 0 for other indexes.
int GetSystemMetricsForDpi(int Index, int Dpi);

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
/// Border and border icons are kept as data.
///
/// A shown form takes the keyboard focus: its ActiveControl, else the first tab stop that
/// can take it. Hiding it takes the focus away.
///
/// Resolution: PixelsPerInch is the resolution the form was designed at, and its layout's
/// until it is scaled; Monitor is the monitor that shows it (by its bounds).
/// ScaleForCurrentDpi scales a Scaled form's controls and fonts to that monitor's
/// resolution; the form's own size is left to its caller (a window's size is the desktop's
/// affair).
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  std::string ClassName() const override { return "TForm"; }

  std::string Caption;
  TPosition Position = poDefaultPosOnly;
  TFormBorderStyle BorderStyle = bsSizeable;
  TBorderIcons BorderIcons{biSystemMenu, biMinimize, biMaximize};
  TCloseEvent OnClose;
  bool Scaled = true;
  int PixelsPerInch = 96;
  /// The form sees keys before its controls (kept as data).
  bool KeyPreview = false;

  int ClientWidth() const noexcept { return Width; }
  void SetClientWidth(int Value) noexcept { Width = Value; }
  int ClientHeight() const noexcept { return Height; }
  void SetClientHeight(int Value) noexcept { Height = Value; }

  const TMonitor* Monitor() const noexcept;
  /// With Scaled: ScaleForPPI to the monitor's resolution.
  void ScaleForCurrentDpi();

  TWinControl* ActiveControl() const noexcept { return FActiveControl; }
  /// The control that has (or, while the form is hidden, will get) the focus. Raises
  /// EInvalidOperation "Cannot focus a disabled or invisible window" for a control of
  /// another form or one that cannot take the focus (unless the form is loading).
  void SetActiveControl(TWinControl* Control);
  void SetFocus() override;

  /// Makes the form visible, centred on the screen when Position asks for it.
  void Show();
  void Hide() { SetVisible(false); }
  void SetVisible(bool Value) override;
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
  friend class TControl;
  friend class TWinControl;
  void PlaceOnScreen();
  TCloseAction DoClose(TCloseAction Action);
  void LeaveModal();

  TModalResult FModalResult = mrNone;
  bool* FModalAlive = nullptr;  // the modal loop's flag, cleared when the form is freed
  TWinControl* FActiveControl = nullptr;
};

/// The form that contains Control: with TopForm the topmost parent when that is a form
/// (Control itself for a form without a parent), else the nearest form among Control and
/// its parents; nullptr when there is none.
TForm* GetParentForm(const TControl* Control, bool TopForm = true) noexcept;

/// What a test plays inside a modal loop, in the user's place: it clicks buttons, ticks
/// nodes, closes the form (Close, as the close box does, or a handler that closes it).
using TModalScript = std::function<void(TForm& Form)>;

/// The platform's dialogs (input dialog, message boxes, file dialogs) are not forms: tests
/// script them with TScriptedDialogs (platform/ui/Dialogs.h).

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
