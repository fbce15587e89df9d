/*
 * Implements the headless push button, the screen and the form. GModalForms is a stack of forms
 * whose ShowModal loop is running; ShowModal, LeaveModal, the form's destructor and
 * TScreen::ActiveModalForm all share it. GModalScript is a one-shot hook that the next ShowModal
 * takes. ShowModal pumps the main-thread queue through CheckSynchronize until FModalResult becomes
 * non-zero (set by TButton::Click, Close or a script), then asks OnClose whether to close. A local
 * alive flag, reached through FModalAlive, lets the loop notice that a queued step or a handler
 * deleted the form.
 */
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/drawing/Graphics.h"
#include "platform/objects/MathUtils.h"
#include "platform/system/Threads.h"

namespace nephora {

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  Width = 75;
  Height = 25;
  Color = clBtnFace;
  TabStop = true;
}

void TButton::Click() {
  // OnClick runs first, so a handler can still change ModalResult before it is handed to the form.
  TWinControl::Click();
  if (ModalResult != mrNone)
    if (TForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
}

namespace {
TScreen GScreen;
std::vector<TForm*> GModalForms;  // main thread only, innermost last
TModalScript GModalScript;        // main thread only
}  // namespace

TModalScript SetModalScript(TModalScript Script) {
  return std::exchange(GModalScript, std::move(Script));
}

TScreen* const Screen = &GScreen;

TForm* TScreen::ActiveModalForm() const noexcept {
  return GModalForms.empty() ? nullptr : GModalForms.back();
}

// ---------------------------------------------------------------------------------------------
// Screen configuration

TScreen::TScreen() {
  // An empty list makes SetMonitors add one default monitor, so FMonitors is never empty; the
  // front() calls in the lookups rely on that.
  SetMonitors({});
}

void TScreen::SetMonitors(std::vector<TMonitor> Monitors) {
  if (Monitors.empty()) Monitors.emplace_back();
  bool primary = false;
  for (std::size_t i = 0; i < Monitors.size(); ++i) {
    TMonitor& m = Monitors[i];
    if (m.BoundsRect.Width() <= 0 || m.BoundsRect.Height() <= 0)
      throw EArgumentException("A monitor needs a width and a height");
    if (m.PixelsPerInch <= 0) throw EArgumentException("A monitor's resolution must be above 0");
    m.MonitorNum = static_cast<int>(i);
    if (m.WorkareaRect == TRect{}) m.WorkareaRect = m.BoundsRect;
    // Only the first monitor marked Primary keeps the flag; for example, flags [false, true, true]
    // become [false, true, false].
    m.Primary = m.Primary && !primary;
    primary = primary || m.Primary;
  }
  if (!primary) Monitors.front().Primary = true;
  // Every check runs before this assignment, so a throw leaves the previous monitors in place.
  FMonitors = std::move(Monitors);
  Width = PrimaryMonitor()->Width();
  Height = PrimaryMonitor()->Height();
}

const TMonitor* TScreen::Monitors(int Index) const {
  if (Index < 0 || Index >= MonitorCount()) internal::RaiseListIndexError(Index);
  return &FMonitors[static_cast<std::size_t>(Index)];
}

const TMonitor* TScreen::PrimaryMonitor() const noexcept {
  for (const TMonitor& m : FMonitors)
    if (m.Primary) return &m;
  return &FMonitors.front();
}

namespace {

// Squared distance from P to the nearest point of R (0 inside).
std::int64_t DistanceToRect(const TPoint& P, const TRect& R) noexcept {
  // Right and Bottom are exclusive, so X == Right lies one pixel outside; for example, X 100 with
  // Right 100 gives dx 1.
  const std::int64_t dx = P.X < R.Left ? R.Left - P.X : P.X >= R.Right ? P.X - R.Right + 1 : 0;
  const std::int64_t dy = P.Y < R.Top ? R.Top - P.Y : P.Y >= R.Bottom ? P.Y - R.Bottom + 1 : 0;
  return dx * dx + dy * dy;
}

std::int64_t OverlapArea(const TRect& A, const TRect& B) noexcept {
  // Widening to 64 bits avoids int overflow; rectangles that only touch or lie apart give 0.
  const std::int64_t w = std::int64_t{std::min(A.Right, B.Right)} - std::max(A.Left, B.Left);
  const std::int64_t h = std::int64_t{std::min(A.Bottom, B.Bottom)} - std::max(A.Top, B.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// The distance only replaces the current best when strictly smaller, so ties go to the earlier
// monitor; a point inside a monitor scores 0.
const TMonitor* TScreen::MonitorFromPoint(const TPoint& P) const noexcept {
  const TMonitor* nearest = &FMonitors.front();
  std::int64_t best = DistanceToRect(P, nearest->BoundsRect);
  for (const TMonitor& m : FMonitors) {
    const std::int64_t d = DistanceToRect(P, m.BoundsRect);
    if (d < best) {
      best = d;
      nearest = &m;
    }
  }
  return nearest;
}

const TMonitor* TScreen::MonitorFromRect(const TRect& R) const noexcept {
  const TMonitor* largest = nullptr;
  std::int64_t best = 0;
  for (const TMonitor& m : FMonitors) {
    const std::int64_t area = OverlapArea(R, m.BoundsRect);
    // Strict > keeps the first of equal overlaps; with no overlap at all, the lookup falls back to
    // the monitor nearest the rectangle's centre.
    if (area > best) {
      best = area;
      largest = &m;
    }
  }
  if (largest != nullptr) return largest;
  return MonitorFromPoint({R.Left + R.Width() / 2, R.Top + R.Height() / 2});
}

int GetSystemMetricsForDpi(int Index, int Dpi) {
  // Scales from 96 ppi; for example, 17 at 192 ppi gives 34.
  if (Index == SM_CXHSCROLL) return MulDiv(Screen->HScrollArrowWidth, Dpi, 96);
  return 0;
}

TForm* GetParentForm(const TControl* Control, bool TopForm) noexcept {
  if (Control == nullptr) return nullptr;
  const TControl* c = Control;
  // With TopForm false the walk stops at the first form; with TopForm true it climbs to the root
  // and returns it only if that root is a form.
  while ((TopForm || dynamic_cast<const TForm*>(c) == nullptr) && c->Parent() != nullptr)
    c = c->Parent();
  return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  SetVisible(false);
  SetParentFont(false);
  Width = 320;
  Height = 240;
  Color = clBtnFace;
}

TForm::~TForm() {
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
  // Clearing the flag tells a running ShowModal that the form is gone; dropping the form from the
  // stack and removing its queued events, such as one from Release, leaves nothing pointing at
  // freed memory.
  if (FModalAlive != nullptr) *FModalAlive = false;
  GModalForms.erase(std::remove(GModalForms.begin(), GModalForms.end(), this), GModalForms.end());
  TThread::RemoveQueuedEvents(this);
}

const TMonitor* TForm::Monitor() const noexcept {
  return Screen->MonitorFromRect(BoundsRect());
}

void TForm::ScaleForCurrentDpi() {
  if (Scaled) ScaleForPPI(Monitor()->PixelsPerInch);
}

void TForm::SetActiveControl(TWinControl* Control) {
  if (Control == FActiveControl) return;
  // The focus check is skipped while the form is loading, so a stored ActiveControl can be applied
  // before its controls are able to focus.
  if (Control != nullptr && (Control == this || GetParentForm(Control) != this ||
                             (!ComponentState().Contains(csLoading) && !Control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Control;
  // Focus moves only while the form is visible; a nullptr pulls focus back to the form only when
  // the focus was inside it.
  if (Visible() && (Control != nullptr || ContainsControl(Screen->ActiveControl())))
    MoveFocus(Control != nullptr ? Control : this);
}

void TForm::SetFocus() {
  if (!Visible() || !Enabled())
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  MoveFocus(FActiveControl != nullptr && FActiveControl->CanFocus() ? FActiveControl : this);
}

void TForm::SetVisible(bool Value) {
  // True only on a change from hidden to visible, so showing a form that is already visible does
  // not move focus.
  const bool shown = Value && !Visible();
  TWinControl::SetVisible(Value);
  if (!shown) return;
  // A form that appears becomes the active window and takes the focus.
  TWinControl* target = FActiveControl;
  if (target == nullptr || !target->CanFocus())
    target = FindNextControl(nullptr, true, true, false);
  MoveFocus(target != nullptr ? target : this);
}

void TForm::PlaceOnScreen() {
  switch (Position) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter:
      // All four centring positions use Screen Width and Height, the primary monitor's size; for
      // example, 320x240 on 1920x1080 lands at 800,420.
      Left = (Screen->Width - Width) / 2;
      Top = (Screen->Height - Height) / 2;
      break;
    default:
      break;
  }
}

void TForm::Show() {
  // Placement happens only when the form becomes visible, so showing it again keeps a form that
  // was moved.
  if (!Visible()) PlaceOnScreen();
  SetVisible(true);
}

TCloseAction TForm::DoClose(TCloseAction Action) {
  OnClose(this, Action);
  return Action;
}

TModalResult TForm::ShowModal() {
  if (Visible() || Modal()) throw EInvalidOperation("Cannot make a visible window modal");
  if (!TThread::IsMainThread())
    throw EInvalidOperation("ShowModal called from a thread that is not the main thread");
  // Lives on this stack frame; the destructor writes false through FModalAlive when the form is
  // freed during the loop.
  bool alive = true;
  FModalAlive = &alive;
  FModalResult = mrNone;
  GModalForms.push_back(this);
  Show();
  TCloseAction action = caHide;
  // Taking the script out of the global means only this ShowModal runs it, and nested ones see
  // none.
  TModalScript script = std::exchange(GModalScript, nullptr);
  try {
    if (script) {
      script(*this);
      if (!alive) return mrCancel;
    }
    for (;;) {
      // The queued steps run in every round; with a result set already (by the script, say)
      // the round does not wait for a further step.
      CheckSynchronize(FModalResult == mrNone ? 50 : 0);
      if (!alive) return mrCancel;  // freed by a step: touch nothing of it (it left the list)
      if (FModalResult == mrNone) continue;
      action = DoClose(caHide);
      if (!alive) return mrCancel;
      if (action != caNone) break;
      // caNone refuses the close, so the result is reset and the loop waits for a new one.
      FModalResult = mrNone;
    }
  } catch (...) {
    // A freed form already left the stack in its destructor, so only a living one is cleaned up
    // here.
    if (alive) {
      LeaveModal();
      SetVisible(false);
    }
    throw;
  }
  LeaveModal();
  SetVisible(false);
  // Read before a caFree delete, since the member is gone afterwards.
  const TModalResult result = FModalResult;
  if (action == caFree) delete this;
  return result;
}

void TForm::LeaveModal() {
  FModalAlive = nullptr;
  GModalForms.erase(std::remove(GModalForms.begin(), GModalForms.end(), this), GModalForms.end());
}

void TForm::Close() {
  if (Modal()) {
    // A modal form only gets its result here; OnClose runs later, inside the modal loop.
    FModalResult = mrCancel;
    return;
  }
  const TCloseAction action = DoClose(caHide);
  switch (action) {
    case caNone:
      break;
    case caFree:
      SetVisible(false);
      Release();
      break;
    default:
      SetVisible(false);
      break;
  }
}

void TForm::Release() {
  TForm* self = this;
  // Queued under this form, so its destructor's RemoveQueuedEvents can drop a pending deletion.
  TThread::Queue(this, [self] { delete self; });
}

}  // namespace nephora
