#pragma once
// Headless forms and controls. They keep the state (caption, size, placement, visibility,
// parent) and fire the events that the components rely on; nothing is drawn. All of them
// live on the main thread.

#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Events.h"

namespace nephora {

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

enum TCursor { crDefault = 0, crHourGlass = -11 };

using TCloseEvent = TEvent<TObject*, TCloseAction&>;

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

/// A control that holds other controls.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }

  int ControlCount() const noexcept { return static_cast<int>(FControls.size()); }
  /// The Index-th child control; EListError when Index is out of range.
  TControl* Controls(int Index) const;

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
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
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  std::string ClassName() const override { return "TForm"; }

  std::string Caption;
  TPosition Position = poDefaultPosOnly;
  TCloseEvent OnClose;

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
};

}  // namespace nephora
