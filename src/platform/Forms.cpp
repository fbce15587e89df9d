/*
 * Keeps headless controls in their parents' child lists, makes a window control's window only when
 * it is first needed, and runs forms through showing, closing and a modal loop. The modal loop
 * records the innermost modal form in a list and points the form at a flag on its own stack. The
 * form's destructor clears that flag, so the loop can tell that one of its steps freed the form. A
 * test script set beforehand is taken by the next ShowModal and runs once inside its loop.
 */
#include "platform/Forms.h"

#include <algorithm>
#include <utility>

#include "platform/Graphics.h"
#include "platform/Threads.h"

namespace nephora {

// ---------------------------------------------------------------------------------------------
// TControl, TWinControl

TControl::~TControl() {
  // Leaving the parent here keeps the parent's list free of a pointer to a freed control.
  SetParent(nullptr);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  // Only direct self-parenting is rejected.
  if (AParent == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent != nullptr) {
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FParent = AParent;
  if (AParent != nullptr) AParent->FControls.push_back(this);
}

TWinControl::~TWinControl() {
  // The children's parent links are cleared, so their later destruction does not try to leave this
  // freed list.
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) internal::RaiseListIndexError(Index);
  return FControls[static_cast<std::size_t>(Index)];
}

void TWinControl::HandleNeeded() {
  if (FHandleAllocated) return;
  TCreateParams params;
  CreateParams(params);
  // The parameters are stored before CreateWnd runs, so CreateWnd sees them.
  FWindowParams = params;
  FHandleAllocated = true;
  CreateWnd();
}

void TWinControl::RecreateWnd() {
  if (!FHandleAllocated) return;
  // Clearing the flag makes HandleNeeded build the window again with fresh parameters.
  FHandleAllocated = false;
  FWindowParams = {};
  HandleNeeded();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = {};
}

void TWinControl::LButtonDown(int X, int Y) {
  HandleNeeded();
  TWMMouse message{X, Y};
  WMLButtonDown(message);
}

void TWinControl::KeyDown(unsigned short Key) {
  HandleNeeded();
  TWMKey message{Key};
  WMKeyDown(message);
}

void TWinControl::WMLButtonDown(TWMMouse& /*Message*/) {}

void TWinControl::WMKeyDown(TWMKey& /*Message*/) {}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  Width = 75;
  Height = 25;
}

void TButton::Click() {
  OnClick(this);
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
// TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner), FFont(std::make_unique<TFont>()) {
  SetVisible(false);
  Width = 320;
  Height = 240;
}

TForm::~TForm() {
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
  // Tells a running modal loop that its form is gone.
  if (FModalAlive != nullptr) *FModalAlive = false;
  GModalForms.erase(std::remove(GModalForms.begin(), GModalForms.end(), this), GModalForms.end());
  // Drops queued steps for this form, such as the delete that Release queues.
  TThread::RemoveQueuedEvents(this);
}

void TForm::PlaceOnScreen() {
  switch (Position) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter:
      // A 320x240 form on a 1920x1080 screen gets Left 800 and Top 420.
      Left = (Screen->Width - Width) / 2;
      Top = (Screen->Height - Height) / 2;
      break;
    default:
      break;
  }
}

void TForm::Show() {
  // Placed only when it becomes visible, so showing a shown form keeps its position.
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
  bool alive = true;
  FModalAlive = &alive;
  FModalResult = mrNone;
  GModalForms.push_back(this);
  Show();
  TCloseAction action = caHide;
  // The script is taken and cleared before it runs, so a nested ShowModal started by the script
  // does not run it again.
  TModalScript script = std::exchange(GModalScript, nullptr);
  try {
    if (script) {
      script(*this);
      if (!alive) return mrCancel;
    }
    for (;;) {
      CheckSynchronize(50);
      // From here on the form may have been freed by a step, so nothing of it is touched.
      if (!alive) return mrCancel;  // freed by a step: touch nothing of it (it left the list)
      if (FModalResult == mrNone) continue;
      action = DoClose(caHide);
      if (!alive) return mrCancel;
      if (action != caNone) break;
      // caNone refuses the close, so the result is reset and the loop keeps running.
      FModalResult = mrNone;
    }
  } catch (...) {
    // A freed form has already left the modal list, so it is only touched while alive.
    if (alive) {
      LeaveModal();
      SetVisible(false);
    }
    throw;
  }
  LeaveModal();
  SetVisible(false);
  // Read before a caFree delete destroys the field.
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
    // In a modal loop, Close only ends the loop; the loop itself fires OnClose.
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
  // The delete is queued against this form, so the destructor's RemoveQueuedEvents drops it if the
  // form is freed some other way first.
  TThread::Queue(this, [self] { delete self; });
}

}  // namespace nephora
