#include "platform/ui/HintWindow.h"

namespace nephora {

THintWindow::THintWindow(TComponent* AOwner) : TForm(AOwner) {
  BorderStyle = bsNone;
  BorderIcons = {};
  Color = clInfoBk;
  SetVisible(false);
}

void THintWindow::ShowAt(const TRect& Rect) {
  SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  FTopMost = true;
  // Shown as a window that is not activated: the focus stays where it is.
  if (!Visible()) TWinControl::SetVisible(true);
  Invalidate();
}

void THintWindow::HideWindow() {
  if (Visible()) SetVisible(false);
}

void THintWindow::Activate() {
  WMActivate(true);
}

void THintWindow::Deactivate() {
  WMActivate(false);
}

void THintWindow::CancelMode() {
  CMCancelMode();
}

int THintWindow::HitTest(int X, int Y) {
  return WMNCHitTest(X, Y);
}

void THintWindow::WMActivate(bool Active) {
  if (!Active) HideWindow();
}

void THintWindow::CMCancelMode() {
  HideWindow();
}

int THintWindow::WMNCHitTest(int /*X*/, int /*Y*/) {
  return HTTRANSPARENT;
}

}  // namespace nephora
