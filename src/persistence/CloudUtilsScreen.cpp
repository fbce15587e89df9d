// Screen scaling, fonts, the mouse position and the forms that hold a component, as
// TCloudUtils routines, and the control screenshot.

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/MathUtils.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Threads.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace nephora {

namespace {

// The form whose monitor decides the scale of AOwner (see GetDPIScale).
const TForm* ScalingForm(const TComponent* AOwner) {
  // With no owner, the application's main form decides the scale; that form can itself be null,
  // which GetDPIScale turns into a scale of 1.
  if (AOwner == nullptr) return Application->MainForm();
  if (const auto* form = dynamic_cast<const TForm*>(AOwner)) return form;
  // A control uses the form that GetParentForm finds for it; when that finds none, the ownership
  // chain below is tried instead.
  if (const auto* control = dynamic_cast<const TControl*>(AOwner))
    if (const TForm* form = GetParentForm(control, true)) return form;
  // Components that are not controls, and controls outside any form, use the first form up their
  // Owner chain, or null when there is none.
  return TCloudUtils::GetOwnerForm(AOwner);
}

// Every control inside Parent, children before their parent.
void BringFontsTo96(TWinControl& Parent) {
  for (int i = 0; i < Parent.ControlCount(); ++i) {
    TControl* c = Parent.Controls(i);
    // The recursion runs before the form check below, so the controls inside an embedded form are
    // still converted; only that form's own font is left as it is.
    if (auto* w = dynamic_cast<TWinControl*>(c)) BringFontsTo96(*w);
    if (dynamic_cast<TForm*>(c) != nullptr) continue;
    TFont& font = c->Font();
    // Rescales the height from the control's PixelsPerInch to 96, rounded by MulDivInt: a height
    // of -16 at 120 ppi becomes about -12.8, so -13 or -12.
    font.Height = TCloudUtils::MulDivInt(font.Height, 96, font.PixelsPerInch);
    c->FontChanged();
  }
}

}  // namespace

float TCloudUtils::GetDPIScale(const TComponent* AOwner, int ADefaultDPI) {
  const TForm* form = ScalingForm(AOwner);
  // No form, or a form that is not Scaled, gives 1.
  if (form == nullptr || !form->Scaled) return 1.0f;
  // A non-positive ADefaultDPI falls back to the form's own PixelsPerInch as the design
  // resolution.
  const int design = ADefaultDPI > 0 ? ADefaultDPI : form->PixelsPerInch;
  // A form without a design resolution cannot be scaled from it.
  if (design <= 0) return 1.0f;
  // Monitor resolution over design resolution: a 144 dpi monitor and a 96 dpi design give 1.5.
  return static_cast<float>(form->Monitor()->PixelsPerInch) / static_cast<float>(design);
}

bool TCloudUtils::IsHighDPIScale(const TComponent* AOwner, int ADefaultDPI) {
  // A scale of exactly 1, and every case where GetDPIScale falls back to 1, counts as not high.
  return GetDPIScale(AOwner, ADefaultDPI) > 1;
}

void TCloudUtils::ScaleForDPI(TControl* AControl, int ADPI) {
  if (AControl != nullptr) AControl->ScaleForPPI(ADPI);
}

void TCloudUtils::ScaleForCurrentDPI(TForm* AForm) {
  if (AForm == nullptr) return;
  // Every child font is first set back to its 96 dpi height, and only then does the form's own
  // scaling run.
  BringFontsTo96(*AForm);
  AForm->ScaleForCurrentDpi();
  // The test is on the exact class name, so a subclass with another name is still resized below.
  if (AForm->ClassName() == "TCloudCustomPopupForm") return;
  // The factor is the monitor's dpi over 96, whatever the form's PixelsPerInch is: a 400x300 form
  // on a 120 dpi monitor becomes 500x375, and Left and Top stay as they were.
  const float scale = GetDPIScale(AForm, 96);
  AForm->SetBounds(AForm->Left, AForm->Top, RoundToInt(AForm->Width * scale),
                   RoundToInt(AForm->Height * scale));
}

int TCloudUtils::MulDivInt(int nNumber, int nNumerator, int nDenominator) noexcept {
  // The result is clamped to the int range, so an overflowing product saturates at INT_MIN or
  // INT_MAX instead of wrapping.
  const std::int64_t q = MulDivRounded(nNumber, nNumerator, nDenominator);
  return static_cast<int>(std::clamp<std::int64_t>(q, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

float TCloudUtils::MulDivSingle(float nNumber, float nNumerator, float nDenominator) noexcept {
  // A zero denominator gives -1, which a caller cannot tell apart from a real result of -1.
  if (nDenominator == 0) return -1;
  return nNumber * nNumerator / nDenominator;
}

void TCloudUtils::SetFontSize(TFont* AFont, float ASize, float AScaleFactor) {
  if (AFont == nullptr) return;
  // ASize is read as pixels at 96 dpi and turned into points: 16 px gives 12 pt.
  const int points = RoundToInt(ASize / 96 * 72);
  // The height is negative, so it counts the character height; with 12 pt and AScaleFactor 1.5 it
  // is -(12 * 144 / 72) = -24.
  AFont->Height = -MulDivInt(points, RoundToInt(AScaleFactor * 96), 72);
}

void TCloudUtils::GetFonts(TStringList& FontList) {
  // BeginUpdate is paired with EndUpdate on both the normal path and the exception path.
  FontList.BeginUpdate();
  try {
    FontList.Clear();
    std::string last;
    for (const std::string& family : InstalledFontFamilies()) {
      // Only a name equal to the one just added, ignoring case, is skipped, so only adjacent
      // duplicates drop out; the Count check keeps the empty initial last from matching the first
      // family.
      if (FontList.Count() > 0 && SameText(family, last)) continue;
      FontList.Add(family);
      last = family;
    }
  } catch (...) {
    FontList.EndUpdate();
    throw;
  }
  FontList.EndUpdate();
  // The sort comes after EndUpdate, so duplicates that were not adjacent in the installed list
  // stay in it.
  FontList.Sort();
}

TPointF TCloudUtils::GetMousePos() {
  return ConvertToPointF(Screen->CursorPos);
}

TForm* TCloudUtils::GetOwnerForm(const TComponent* AComponent) {
  if (AComponent == nullptr) return nullptr;
  // The search starts at the component's owner, so a form passed in yields the form that owns it,
  // not itself.
  for (TComponent* owner = AComponent->Owner(); owner != nullptr; owner = owner->Owner())
    if (auto* form = dynamic_cast<TForm*>(owner)) return form;
  return nullptr;
}

TForm* TCloudUtils::GetParentForm(const TControl* AControl) {
  // The explicit namespace calls the free function, not this member of the same name.
  return ::nephora::GetParentForm(AControl, true);
}

std::unique_ptr<TCloudBitmap> TCloudControlHelper::MakeScreenshot(TControl& AControl) {
  // Negative sizes are clamped to 0.
  TBitmap bitmap(std::max(AControl.Width, 0), std::max(AControl.Height, 0));
  bitmap.SetPixelFormat(pf24bit);
  bitmap.TransparentMode = tmFixed;
  // The control's colour is the fixed transparent colour, so the background fill below reads as
  // transparent.
  bitmap.SetTransparentColor(AControl.Color);
  bitmap.SetTransparent(true);
  const auto* windowed = dynamic_cast<const TWinControl*>(&AControl);
  // Only windowed controls that already have a handle are painted; any other control gives a blank
  // bitmap of its size.
  if (windowed != nullptr && windowed->HandleAllocated()) {
    TCanvas& canvas = bitmap.Canvas();
    canvas.Lock();
    try {
      canvas.Brush.Style = bsSolid;
      canvas.Brush.Color = AControl.Color;
      // The client area is filled with the control's colour before PaintTo, so whatever the
      // control does not paint matches the transparent colour.
      canvas.FillRect(AControl.ClientRect());
      AControl.PaintTo(canvas, 0, 0);
    } catch (...) {
      canvas.Unlock();
      throw;
    }
    canvas.Unlock();
  }
  auto picture = std::make_unique<TCloudBitmap>();
  // The result is a new TCloudBitmap assigned from the local bitmap, which is destroyed on return.
  picture->Assign(&bitmap);
  return picture;
}

}  // namespace nephora
