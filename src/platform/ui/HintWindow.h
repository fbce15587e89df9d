#pragma once
// The headless hint window: a small top-level window shown at a screen rectangle, top-most,
// without taking the focus. Main thread only.

#include <string>

#include "platform/ui/Forms.h"

namespace nephora {

/// Answers of the frame hit test (where on the window a screen point lies).
inline constexpr int HTTRANSPARENT = -1;
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTBOTTOMRIGHT = 17;

/// A hint window. It is a top-level window (a form without caption bar), so the controls
/// inside it can take the focus once it is activated; it never takes the focus by being
/// shown. ShowAt places it at a rectangle of the screen, top-most. It is hidden when the
/// platform cancels modes (CancelMode: a click elsewhere) and when it loses activation
/// (Deactivate); Activate is the window system activating it (a click into it), after which
/// WMActivate runs. HitTest asks WMNCHitTest where a point of the window lies; the base
/// answers HTTRANSPARENT everywhere, as a hint lets the mouse through. The window is made
/// with a border of BorderWidth pixels, a drop shadow when DropShadow is on (as on every
/// current system) and as top-most (TopMost).
class THintWindow : public TForm {
 public:
  explicit THintWindow(TComponent* AOwner);
  std::string ClassName() const override { return "THintWindow"; }

  int BorderWidth = 1;
  bool DropShadow = true;
  bool TopMost() const noexcept { return FTopMost; }
  /// The window it belongs to (a popup's owner window): kept as data.
  TWinControl* OwnerWindow = nullptr;

  /// Shows the window at Rect (screen coordinates), top-most, without activating it.
  void ShowAt(const TRect& Rect);
  /// Hides the window without moving the focus.
  void HideWindow();

  void Activate();
  void Deactivate();
  void CancelMode();
  /// The frame's answer for a point of the window (client coordinates).
  int HitTest(int X, int Y);

 protected:
  /// Runs after Activate (Active true) and Deactivate (Active false); the base hides the
  /// window when it loses activation.
  virtual void WMActivate(bool Active);
  /// The platform cancels modes; the base hides the window.
  virtual void CMCancelMode();
  virtual int WMNCHitTest(int X, int Y);

 private:
  bool FTopMost = false;
};

}  // namespace nephora
