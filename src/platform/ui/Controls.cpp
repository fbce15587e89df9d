/*
 * Implements the control tree: parent and child links, each windowed parent's tab list, one
 * process-wide focused control, inherited fonts, resolution scaling, mouse dispatch and off-screen
 * painting. SetParent, the destructors and the visibility and enable setters keep these consistent
 * by dropping focus, the form's active control and the tab entry of whatever leaves. Mouse calls
 * pass through HandleNeeded and the Disabled check, then the WM handlers, then the overridable
 * methods that fire the On events. A windowed control paints into a bitmap of its own and then
 * copies it out.
 */
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/MathUtils.h"
#include "platform/ui/Forms.h"

namespace nephora {

namespace {

// The one focused control for the whole process, changed only through MoveFocus.
TWinControl* GFocusedControl = nullptr;  // main thread only

constexpr const char* kCannotFocus = "Cannot focus a disabled or invisible window";

// Counts Control itself as within Ancestor; a nullptr Control is within nothing.
bool IsWithin(const TControl* Control, const TControl* Ancestor) noexcept {
  for (const TControl* c = Control; c != nullptr; c = c->Parent())
    if (c == Ancestor) return true;
  return false;
}

}  // namespace

void TSizeConstraints::Assign(const TPersistent* Source) {
  if (const auto* c = dynamic_cast<const TSizeConstraints*>(Source)) {
    MaxHeight = c->MaxHeight;
    MaxWidth = c->MaxWidth;
    MinHeight = c->MinHeight;
    MinWidth = c->MinWidth;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner),
      FFont(std::make_unique<TFont>()),
      FConstraints(std::make_unique<TSizeConstraints>()) {}

TControl::~TControl() {
  Detach();
}

void TControl::Detach() noexcept {
  if (FParent == nullptr) return;
  // A windowed control has left the tab order already (SetParent, ~TWinControl).
  auto& controls = FParent->FControls;
  controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
  FParent = nullptr;
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  // Refuses this control, or any of its descendants, as the new parent, since either would make a
  // cycle.
  if (IsWithin(AParent, this)) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent != nullptr) {
    // Focus and the form's active control do not travel with the control.
    TWinControl::DropFocusWithin(this);
    if (TForm* form = GetParentForm(this))
      if (IsWithin(form->FActiveControl, this)) form->FActiveControl = nullptr;
    if (auto* self = dynamic_cast<TWinControl*>(this)) self->LeaveTabOrder();
    Detach();
  }
  FParent = AParent;
  if (AParent == nullptr) return;
  AParent->FControls.push_back(this);
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    auto& tabs = AParent->FTabList;
    const int wanted = self->FTabOrder;
    // A tab order set while the control had no parent is used as the insert position if it fits
    // the list; otherwise the control goes last. FTabOrder is then reset, because TabOrder now
    // reads the position.
    tabs.insert(
        wanted >= 0 && wanted < static_cast<int>(tabs.size()) ? tabs.begin() + wanted : tabs.end(),
        self);
    self->FTabOrder = -1;
  }
  // Takes the new parent's font when ParentFont is on.
  CMParentFontChanged();
}

void TControl::SetVisible(bool Value) {
  FVisible = Value;
  if (!Value) TWinControl::DropFocusWithin(this);
}

void TControl::SetEnabled(bool Value) {
  FEnabled = Value;
  if (!Value) TWinControl::DropFocusWithin(this);
}

// Disabled when this control or any ancestor has FEnabled off.
bool TControl::Disabled() const noexcept {
  for (const TControl* c = this; c != nullptr; c = c->FParent)
    if (!c->FEnabled) return true;
  return false;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  Left = ALeft;
  Top = ATop;
  Width = AWidth;
  Height = AHeight;
}

// Adds every ancestor's Left and Top, the topmost included: a control at (5,5) in a parent at
// (10,20), whose own parent is at (0,0), has the origin (15,25).
TPoint TControl::ClientOrigin() const noexcept {
  TPoint origin{Left, Top};
  for (const TControl* p = FParent; p != nullptr; p = p->FParent) {
    origin.X += p->Left;
    origin.Y += p->Top;
  }
  return origin;
}

void TControl::SetConstraints(TSizeConstraints* Value) {
  if (Value != nullptr) FConstraints->Assign(Value);
}

void TControl::SetFont(TFont* Value) {
  // FontChanged runs even when Value is the control's own font, so a change made in place is
  // announced. Either way, ParentFont turns off.
  if (Value != nullptr && Value != FFont.get()) FFont->Assign(Value);
  FontChanged();
}

void TControl::FontChanged() {
  FParentFont = false;
  CMFontChanged();
}

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  CMParentFontChanged();
}

void TControl::CMParentFontChanged() {
  if (!FParentFont || FParent == nullptr) return;
  FFont->Assign(&FParent->Font());
  CMFontChanged();
}

int TControl::CurrentPPI() const noexcept {
  // A resolution set by scaling wins. Otherwise a form answers its PixelsPerInch, other controls
  // ask their parent, and 96 is used where nothing is set.
  if (FCurrentPPI > 0) return FCurrentPPI;
  if (const auto* form = dynamic_cast<const TForm*>(this))
    return form->PixelsPerInch > 0 ? form->PixelsPerInch : 96;
  return FParent != nullptr ? FParent->CurrentPPI() : 96;
}

void TControl::ScaleForPPI(int NewPPI) {
  if (NewPPI <= 0) return;
  const int current = CurrentPPI();
  // ChangeScale multiplies by NewPPI over the current value: going from 96 to 144, a Width of 100
  // becomes 150.
  if (NewPPI != current) ChangeScale(NewPPI, current);
  FCurrentPPI = NewPPI;
}

void TControl::ChangeScale(int M, int D) {
  FCurrentPPI = M;
  // A form keeps its bounds while everything inside it scales.
  if (dynamic_cast<const TForm*>(this) == nullptr)
    SetBounds(MulDiv(Left, M, D), MulDiv(Top, M, D), MulDiv(Width, M, D), MulDiv(Height, M, D));
  // Zero limits are left as they are.
  for (int* limit : {&FConstraints->MaxHeight, &FConstraints->MaxWidth, &FConstraints->MinHeight,
                     &FConstraints->MinWidth})
    if (*limit != 0) *limit = MulDiv(*limit, M, D);
  // The font keeps its size in points at the new resolution: a parent font is taken again
  // (TFont::Assign carries the size), an own one is scaled.
  FFont->PixelsPerInch = M;
  if (FParentFont && FParent != nullptr) {
    CMParentFontChanged();
  } else {
    FFont->Height = MulDiv(FFont->Height, M, D);
    CMFontChanged();
  }
}

void TControl::Invalidate() {
  FPaintPending = true;
}

void TControl::Update() {
  FPaintPending = false;
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::PaintTo(TCanvas& Canvas, int X, int Y) {
  if (Width <= 0 || Height <= 0) return;
  DrawLook(Canvas, X, Y);
}

bool TControl::GetHintInfo(int X, int Y, THintInfo& Info) {
  // The hint window opens below the pointer, clear of a standard pointer's height.
  constexpr int kPointerHeight = 16;
  const TPoint origin = ClientOrigin();
  // The hint point sits kPointerHeight below the pointer, offset by ClientOrigin. CMHintShow may
  // rewrite Info or refuse, and an empty hint string also answers false.
  Info = THintInfo{this, {X, Y}, {origin.X + X, origin.Y + Y + kPointerHeight}, Hint};
  if (!ShowHint || !CMHintShow(Info)) return false;
  return !Info.HintStr.empty();
}

void TControl::MouseButtonDown(TMouseButton Button, int X, int Y, TShiftState Shift) {
  // The window is created before the Disabled check, so even a disabled control has its handle
  // after a mouse event.
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->HandleNeeded();
  if (Disabled()) return;
  TWMMouse message{X, Y, Shift};
  // Only the left button goes through the WM handler that tracks clicks. Right and middle call
  // MouseDown directly, with their button added to Shift.
  switch (Button) {
    case mbLeft:
      message.Shift.Include(ssLeft);
      WMLButtonDown(message);
      break;
    case mbRight:
      MouseDown(mbRight, Shift + TShiftState{ssRight}, X, Y);
      break;
    case mbMiddle:
      MouseDown(mbMiddle, Shift + TShiftState{ssMiddle}, X, Y);
      break;
  }
}

void TControl::MouseButtonUp(TMouseButton Button, int X, int Y, TShiftState Shift) {
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->HandleNeeded();
  if (Disabled()) return;
  TWMMouse message{X, Y, Shift};
  if (Button == mbLeft)
    WMLButtonUp(message);
  else
    MouseUp(Button, Shift, X, Y);
}

void TControl::MouseDoubleClick(int X, int Y, TShiftState Shift) {
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->HandleNeeded();
  if (Disabled()) return;
  TWMMouse message{X, Y, Shift + TShiftState{ssLeft}};
  WMLButtonDblClk(message);
}

void TControl::MouseMoveTo(int X, int Y, TShiftState Shift) {
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->HandleNeeded();
  if (Disabled()) return;
  TWMMouse message{X, Y, Shift};
  WMMouseMove(message);
}

void TControl::WMLButtonDown(TWMMouse& Message) {
  FClicked = true;
  MouseDown(mbLeft, Message.Shift, Message.XPos, Message.YPos);
}

void TControl::WMLButtonUp(TWMMouse& Message) {
  // A click is a press and a release inside the control.
  if (FClicked) {
    FClicked = false;
    // A click needs both the press here and a release inside the control: with Width 50, a release
    // at X 50 gives no Click, but MouseUp still fires.
    if (Message.XPos >= 0 && Message.YPos >= 0 && Message.XPos < Width && Message.YPos < Height)
      Click();
  }
  MouseUp(mbLeft, Message.Shift, Message.XPos, Message.YPos);
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
  DblClick();
  MouseDown(mbLeft, Message.Shift + TShiftState{ssDouble}, Message.XPos, Message.YPos);
}

void TControl::WMMouseMove(TWMMouse& Message) {
  MouseMove(Message.Shift, Message.XPos, Message.YPos);
}

void TControl::Click() {
  OnClick(this);
}

void TControl::DblClick() {
  OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  OnMouseMove(this, Shift, X, Y);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::~TWinControl() {
  // Focus and the form's active control are cleared before the child list goes, so no global
  // pointer outlives this control.
  DropFocusWithin(this);
  if (TForm* form = GetParentForm(this))
    if (IsWithin(form->FActiveControl, this)) form->FActiveControl = nullptr;
  LeaveTabOrder();
  // Children are orphaned, not freed. Clearing their parent link keeps their own Detach from
  // touching this control later.
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
  FTabList.clear();
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) internal::RaiseListIndexError(Index);
  return FControls[static_cast<std::size_t>(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const noexcept {
  return IsWithin(Control, this);
}

void TWinControl::HandleNeeded() {
  // FHandleAllocated is set before CreateWnd runs, so a HandleNeeded call reached from inside
  // CreateWnd returns at once.
  if (FHandleAllocated) return;
  TCreateParams params;
  CreateParams(params);
  FWindowParams = params;
  FHandleAllocated = true;
  CreateWnd();
}

void TWinControl::RecreateWnd() {
  // A control without a window stays without one. Otherwise the params are rebuilt through
  // CreateParams and CreateWnd runs again.
  if (!FHandleAllocated) return;
  FHandleAllocated = false;
  FWindowParams = {};
  HandleNeeded();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = {};
}

void TWinControl::KeyDown(unsigned short Key) {
  HandleNeeded();
  if (Disabled()) return;
  TWMKey message{Key};
  WMKeyDown(message);
}

void TWinControl::WMKeyDown(TWMKey& /*Message*/) {}

bool TWinControl::CanFocus() const {
  const TForm* form = GetParentForm(this);
  if (form == nullptr) return false;
  // Every control from this one up to, but not including, the form must be visible and enabled.
  // The form's own visibility is checked by SetFocus.
  for (const TControl* c = this; c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const noexcept {
  return GFocusedControl == this;
}

void TWinControl::SetFocus() {
  TForm* form = GetParentForm(this);
  if (form == nullptr || !CanFocus() || !form->Visible()) throw EInvalidOperation(kCannotFocus);
  MoveFocus(this);
}

void TWinControl::MoveFocus(TWinControl* To) {
  TWinControl* from = GFocusedControl;
  if (from == To) return;
  // The global is switched before the exit and enter events, and DoEnter fires only if the DoExit
  // handler left focus on To.
  GFocusedControl = To;
  if (To != nullptr)
    if (TForm* form = GetParentForm(To); form != nullptr && form != To) form->FActiveControl = To;
  if (from != nullptr) from->DoExit();
  if (To != nullptr && GFocusedControl == To) To->DoEnter();
}

void TWinControl::DropFocusWithin(const TControl* Control) {
  // Clears focus when it lies on Control or anywhere inside it, leaving no control focused.
  if (GFocusedControl != nullptr && IsWithin(GFocusedControl, Control)) MoveFocus(nullptr);
}

TWinControl* TScreen::ActiveControl() const noexcept {
  return GFocusedControl;
}

void TWinControl::LeaveTabOrder() noexcept {
  if (Parent() == nullptr) return;
  auto& tabs = Parent()->FTabList;
  tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
}

int TWinControl::TabOrder() const noexcept {
  if (Parent() == nullptr) return FTabOrder;
  const auto& tabs = Parent()->FTabList;
  const auto it = std::find(tabs.begin(), tabs.end(), this);
  // A control missing from its parent's tab list answers -1.
  return it == tabs.end() ? -1 : static_cast<int>(it - tabs.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (Parent() == nullptr) {
    FTabOrder = Value;
    return;
  }
  LeaveTabOrder();
  auto& tabs = Parent()->FTabList;
  // The position is clamped after removal: with three other controls, 10 puts this one last at 3,
  // and -2 puts it first.
  const int at = std::clamp(Value, 0, static_cast<int>(tabs.size()));
  tabs.insert(tabs.begin() + at, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  // Depth first: each control comes right before its own windowed descendants, so the order walks
  // into containers.
  for (TWinControl* w : FTabList) {
    List.push_back(w);
    w->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int count = static_cast<int>(list.size());
  const auto found = std::find(list.begin(), list.end(), CurControl);
  // Unknown start: forward begins at the first control, backward at the last.
  const int start =
      found != list.end() ? static_cast<int>(found - list.begin()) : (GoForward ? count - 1 : 0);
  // The search wraps and visits the start last. With four controls and an unknown start going
  // forward, start is 3, so the first one tried is 0. If nothing qualifies, the answer is nullptr.
  int i = start;
  do {
    i = GoForward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* c = list[static_cast<std::size_t>(i)];
    // CheckParent limits the answer to direct children of this control.
    if (c->CanFocus() && (!CheckTabStop || c->TabStop) && (!CheckParent || c->Parent() == this))
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // Without the tab-stop check, only direct children qualify.
  if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
    next->SetFocus();
}

void TWinControl::CMFontChanged() {
  // Each child re-reads this font only if its ParentFont is on.
  for (TControl* c : FControls) c->CMParentFontChanged();
}

void TWinControl::ChangeScale(int M, int D) {
  TControl::ChangeScale(M, D);
  // Scaling recurses through every child, graphic and windowed.
  for (TControl* c : FControls) c->ChangeScale(M, D);
}

void TWinControl::Invalidate() {
  TControl::Invalidate();
  // Graphic children are drawn in this control's window.
  for (TControl* c : FControls)
    if (dynamic_cast<TWinControl*>(c) == nullptr) c->Invalidate();
}

void TWinControl::Update() {
  TControl::Update();
  for (TControl* c : FControls)
    if (dynamic_cast<TWinControl*>(c) == nullptr) c->Update();
}

void TWinControl::PaintControls(TCanvas& Canvas, TControl* First) {
  auto it = std::find(FControls.begin(), FControls.end(), First);
  // A First that is not among the children, nullptr included, paints from the first child. Only
  // visible graphic children are drawn, each at its Left and Top.
  if (it == FControls.end()) it = FControls.begin();
  for (; it != FControls.end(); ++it) {
    TControl* c = *it;
    if (c->Visible() && dynamic_cast<TWinControl*>(c) == nullptr)
      c->PaintTo(Canvas, c->Left, c->Top);
  }
}

void TWinControl::EraseBackground(TCanvas& Canvas) {
  Canvas.Brush.Style = bsSolid;
  Canvas.Brush.Color = Color;
  Canvas.FillRect(ClientRect());
}

void TWinControl::PaintBackground(TCanvas& Canvas, int X, int Y) {
  // Like DrawLook, but without the windowed children.
  if (Width <= 0 || Height <= 0) return;
  TBitmap image(Width, Height);
  TCanvas& surface = image.Canvas();
  EraseBackground(surface);
  PaintWindow(surface);
  PaintControls(surface, nullptr);
  Canvas.Draw(X, Y, image);
}

void TWinControl::DrawLook(TCanvas& Canvas, int X, int Y) {
  // The window is painted on a surface of its own: background, own drawing, the graphic
  // children, then the windowed children on top.
  TBitmap image(Width, Height);
  TCanvas& surface = image.Canvas();
  EraseBackground(surface);
  PaintWindow(surface);
  PaintControls(surface, nullptr);
  // Windowed children are drawn last, over the graphic ones, each through its own PaintTo.
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && w->Visible())
      w->PaintTo(surface, w->Left, w->Top);
  Canvas.Draw(X, Y, image);
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TGraphicControl::~TGraphicControl() = default;

TCanvas& TGraphicControl::Canvas() {
  // The surface is made once as 32-bit and resized to the current size on each call, with negative
  // sizes taken as zero.
  if (!FSurface) {
    FSurface = std::make_unique<TBitmap>();
    FSurface->SetPixelFormat(pf32bit);
  }
  const int width = std::max(Width, 0);
  const int height = std::max(Height, 0);
  if (FSurface->Width() != width || FSurface->Height() != height) FSurface->SetSize(width, height);
  return FSurface->Canvas();
}

void TGraphicControl::PaintSurface() {
  Canvas().Clear();
  Paint();
  // Painting clears the pending flag, so Update after it does nothing until the next Invalidate.
  FPaintPending = false;
}

void TGraphicControl::Update() {
  if (FPaintPending) PaintSurface();
}

void TGraphicControl::DrawLook(TCanvas& Canvas, int X, int Y) {
  // Drawing always repaints the surface first, whether or not a paint was pending.
  PaintSurface();
  Canvas.Draw(X, Y, *FSurface);
}

}  // namespace nephora
