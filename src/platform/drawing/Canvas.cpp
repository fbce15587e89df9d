// TCanvas: fills and one-pixel lines are written straight into the pixels (exact, as the
// platform draws them); wide lines, scaled pictures and text go through Cairo and Pango on an
// image surface over the same pixels, which the drawing library makes when first needed.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/drawing/Drawing_p.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Graphics_p.h"

namespace nephora {

struct TCanvas::Impl {
  internal::TRaster Own;
  internal::TRaster* Target = nullptr;
  // Made on the first call that needs Cairo; a canvas that is only filled and read never
  // loads the drawing library.
  std::unique_ptr<internal::TCanvasSurface> Surface;
  std::recursive_mutex Mutex;
  int Locks = 0;

  internal::TCanvasSurface& Cairo() {
    if (!Surface) Surface = internal::DrawingBackend().NewCanvasSurface();
    return *Surface;
  }

  // The Cairo context over the target's pixels; nullptr for an empty target.
  void* Context() { return Cairo().Context(*Target); }

  // A call that draws through Cairo makes its context first: on a canvas too large for Cairo
  // it raises before it has changed anything.
  void RequireCairo() {
    if (!Target->Pixels.empty()) Context();
  }
  bool WidePen(const TPen& Pen) const noexcept { return Pen.Style != psClear && Pen.Width > 1; }

  // Before the pixels are written directly: Cairo's pending drawing lands first.
  void BeginDirect() {
    if (Surface) Surface->Flush();
  }
  void EndDirect() {
    if (Surface) Surface->MarkDirty();
  }
  void EndCairo() {
    if (Surface) Surface->Flush();
    // Cairo leaves the unused byte of 24-bit pixels undefined; they stay opaque here.
    if (!Target->Alpha)
      for (auto& p : Target->Pixels) p |= 0xFF000000u;
  }

  void Put(int X, int Y, std::uint32_t Pixel) {
    internal::TRaster& t = *Target;
    if (X >= 0 && Y >= 0 && X < t.Width && Y < t.Height) t.At(X, Y) = Pixel;
  }

  void Fill(TRect R, std::uint32_t Pixel) {
    internal::TRaster& t = *Target;
    if (R.Left > R.Right) std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
    R.Left = std::max(R.Left, 0);
    R.Top = std::max(R.Top, 0);
    R.Right = std::min(R.Right, t.Width);
    R.Bottom = std::min(R.Bottom, t.Height);
    if (R.Left >= R.Right) return;
    for (int y = R.Top; y < R.Bottom; ++y) std::fill_n(&t.At(R.Left, y), R.Right - R.Left, Pixel);
  }

  void ThinLine(TPoint From, TPoint To, const std::vector<int>& Pattern, std::uint32_t Pixel);
};

namespace {

using LineInt128 = __int128;

// Step k of a one-pixel line (k = 0 .. A-1, A its extent along the major axis, B along the
// other) lies floor((2Bk + A) / 2A) pixels along the minor axis. These find the first step at
// least T pixels along (A when none) and the last step at most T pixels along (-1 when none).
std::int64_t FirstStepAtLeast(std::int64_t A, std::int64_t B, std::int64_t T) {
  if (T <= 0) return 0;
  if (B == 0) return A;
  const LineInt128 num = LineInt128{2} * A * T - A, den = LineInt128{2} * B;
  return static_cast<std::int64_t>(std::min<LineInt128>((num + den - 1) / den, A));
}

std::int64_t LastStepAtMost(std::int64_t A, std::int64_t B, std::int64_t T) {
  if (T < 0) return -1;
  if (B == 0) return A - 1;
  const LineInt128 num = LineInt128{2} * A * (LineInt128{T} + 1) - A, den = LineInt128{2} * B;
  return static_cast<std::int64_t>(std::min<LineInt128>((num + den - 1) / den - 1, A - 1));
}

int SaturatedInt(std::int64_t V) {
  return static_cast<int>(std::clamp<std::int64_t>(V, INT_MIN, INT_MAX));
}

std::uint32_t OpaquePixel(TColor Color) {
  const TColor c = ColorToRGB(Color);
  return internal::PackPixel(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

// One pixel wide: Bresenham from the start pixel up to, not including, the end pixel, the dash
// pattern running along the pixels drawn. Only the steps whose pixel lies on the target are
// visited, found from the step's closed form, so a line costs what its visible pixels cost
// whatever its ends; the arithmetic is 64-bit (128 where extents multiply).
void TCanvas::Impl::ThinLine(TPoint From, TPoint To, const std::vector<int>& Pattern,
                             std::uint32_t Pixel) {
  internal::TRaster& t = *Target;
  const std::int64_t dx = std::int64_t{To.X} - From.X, dy = std::int64_t{To.Y} - From.Y;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const std::int64_t a = std::max(std::abs(dx), std::abs(dy));
  const std::int64_t b = std::min(std::abs(dx), std::abs(dy));
  if (a == 0 || t.Pixels.empty()) return;
  const std::int64_t major0 = xMajor ? From.X : From.Y, minor0 = xMajor ? From.Y : From.X;
  const bool majorUp = (xMajor ? dx : dy) > 0, minorUp = (xMajor ? dy : dx) > 0;
  const std::int64_t majorEnd = xMajor ? t.Width : t.Height;
  const std::int64_t minorEnd = xMajor ? t.Height : t.Width;
  // The steps whose major coordinate lies on the target...
  std::int64_t first = majorUp ? -major0 : major0 - (majorEnd - 1);
  std::int64_t last = majorUp ? majorEnd - 1 - major0 : major0;
  // ... and whose minor coordinate does.
  const std::int64_t minorLow = minorUp ? -minor0 : minor0 - (minorEnd - 1);
  const std::int64_t minorHigh = minorUp ? minorEnd - 1 - minor0 : minor0;
  first = std::max({first, std::int64_t{0}, FirstStepAtLeast(a, b, minorLow)});
  last = std::min({last, a - 1, LastStepAtMost(a, b, minorHigh)});
  if (first > last) return;

  // The minor offset of step `first` and the remainder of its division, then stepped on.
  const LineInt128 num = LineInt128{2} * b * first + a;
  std::int64_t offset = static_cast<std::int64_t>(num / (LineInt128{2} * a));
  std::int64_t rest = static_cast<std::int64_t>(num % (LineInt128{2} * a));
  // Where the dash pattern stands at step `first`.
  std::size_t run = 0;
  int left = 0;
  if (!Pattern.empty()) {
    std::int64_t period = 0;
    for (const int p : Pattern) period += p;
    std::int64_t phase = first % period;
    while (phase >= Pattern[run]) phase -= Pattern[run++];
    left = Pattern[run] - static_cast<int>(phase);
  }
  for (std::int64_t k = first; k <= last; ++k) {
    if (Pattern.empty() || run % 2 == 0) {
      const std::int64_t major = majorUp ? major0 + k : major0 - k;
      const std::int64_t minor = minorUp ? minor0 + offset : minor0 - offset;
      Put(static_cast<int>(xMajor ? major : minor), static_cast<int>(xMajor ? minor : major),
          Pixel);
    }
    if (!Pattern.empty() && --left == 0) {
      run = (run + 1) % Pattern.size();
      left = Pattern[run];
    }
    rest += 2 * b;
    if (rest >= 2 * a) {
      rest -= 2 * a;
      ++offset;
    }
  }
}

// The on/off run lengths of the cosmetic pen styles, in pixels.
std::vector<int> internal::DashPattern(TPenStyle Style) {
  switch (Style) {
    case psDash:
      return {18, 6};
    case psDot:
      return {3, 3};
    case psDashDot:
      return {9, 6, 3, 6};
    case psDashDotDot:
      return {9, 3, 3, 3, 3, 3};
    default:
      return {};
  }
}

TCanvas::TCanvas(int Width, int Height) : FImpl(std::make_unique<Impl>()) {
  FImpl->Own.Reset(Width, Height, internal::PackPixel(255, 255, 255));
  FImpl->Target = &FImpl->Own;
}

TCanvas::TCanvas(internal::TRaster* Target) : FImpl(std::make_unique<Impl>()) {
  FImpl->Target = Target;
}

TCanvas::~TCanvas() = default;

int TCanvas::Width() const noexcept {
  return FImpl->Target->Width;
}

int TCanvas::Height() const noexcept {
  return FImpl->Target->Height;
}

void TCanvas::Changed() {
  Modified();
  OnChange(this);
}

void TCanvas::FillRect(const TRect& R) {
  if (Brush.Style == bsClear) return;
  FImpl->BeginDirect();
  FImpl->Fill(R, OpaquePixel(Brush.Color));
  FImpl->EndDirect();
  Changed();
}

void TCanvas::FrameRect(const TRect& R) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  const std::uint32_t px = OpaquePixel(Brush.Color);
  FImpl->BeginDirect();
  FImpl->Fill({R.Left, R.Top, R.Right, R.Top + 1}, px);
  FImpl->Fill({R.Left, R.Bottom - 1, R.Right, R.Bottom}, px);
  FImpl->Fill({R.Left, R.Top, R.Left + 1, R.Bottom}, px);
  FImpl->Fill({R.Right - 1, R.Top, R.Right, R.Bottom}, px);
  FImpl->EndDirect();
  Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  if (X2 <= X1 || Y2 <= Y1) return;
  if (FImpl->WidePen(Pen)) FImpl->RequireCairo();
  if (Brush.Style != bsClear) {
    FImpl->BeginDirect();
    FImpl->Fill({X1, Y1, X2, Y2}, OpaquePixel(Brush.Color));
    FImpl->EndDirect();
  }
  if (Pen.Style != psClear) {
    const TPoint saved = PenPos;
    Polyline({{X1, Y1}, {X2 - 1, Y1}, {X2 - 1, Y2 - 1}, {X1, Y2 - 1}, {X1, Y1}});
    PenPos = saved;
  }
  Changed();
}

void TCanvas::LineTo(int X, int Y) {
  if (FImpl->WidePen(Pen)) FImpl->RequireCairo();
  const TPoint from = PenPos;
  PenPos = {X, Y};
  if (Pen.Style == psClear) return;
  if (Pen.Width > 1) {
    if (FImpl->Target->Pixels.empty()) return;
    FImpl->Cairo().WideLine(*FImpl->Target, from, {X, Y}, Pen);
    FImpl->EndCairo();
    Changed();
    return;
  }
  FImpl->BeginDirect();
  FImpl->ThinLine(from, {X, Y}, internal::DashPattern(Pen.Style), OpaquePixel(Pen.Color));
  FImpl->EndDirect();
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
  if (Points.empty()) return;
  if (Points.size() > 1 && FImpl->WidePen(Pen)) FImpl->RequireCairo();
  MoveTo(Points[0].X, Points[0].Y);
  for (std::size_t i = 1; i < Points.size(); ++i) LineTo(Points[i].X, Points[i].Y);
}

int TCanvas::TextWidth(std::string_view Text) {
  return internal::DrawingBackend().MeasureText(Font, Text).X;
}

int TCanvas::TextHeight(std::string_view Text) {
  return internal::DrawingBackend().MeasureText(Font, Text).Y;
}

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  const TPoint size = internal::DrawingBackend().MeasureText(Font, Text);
  FImpl->RequireCairo();
  // The box's far corner in 64 bits: next to INT_MAX it lies past what an int holds, where
  // nothing is drawn and PenPos stops.
  const int right = SaturatedInt(std::int64_t{X} + size.X);
  const int bottom = SaturatedInt(std::int64_t{Y} + size.Y);
  if (Brush.Style != bsClear) {
    FImpl->BeginDirect();
    FImpl->Fill({X, Y, right, bottom}, OpaquePixel(Brush.Color));
    FImpl->EndDirect();
  }
  PenPos = {right, Y};
  if (!FImpl->Target->Pixels.empty()) {
    FImpl->Cairo().ShowText(*FImpl->Target, X, Y, Font, Text);
    FImpl->EndCairo();
  }
  Changed();
}

void TCanvas::Draw(int X, int Y, const TGraphic& Graphic) {
  if (Graphic.Empty()) return;
  StretchDraw({X, Y, X + Graphic.Width(), Y + Graphic.Height()}, Graphic);
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic& Graphic) {
  Graphic.Draw(*this, R);
}

// Paints Pixels scaled into R (alpha blended); used by the graphic classes.
void TCanvas::PaintRaster(const internal::TRaster& Pixels, const TRect& R) {
  if (Pixels.Pixels.empty() || R.Width() == 0 || R.Height() == 0) return;
  if (FImpl->Target->Pixels.empty()) return;
  FImpl->Cairo().PaintRaster(*FImpl->Target, Pixels, R);
  FImpl->EndCairo();
  Changed();
}

TColor TCanvas::Pixels(int X, int Y) const {
  const internal::TRaster& t = *FImpl->Target;
  if (X < 0 || Y < 0 || X >= t.Width || Y >= t.Height) return clNone;
  FImpl->BeginDirect();
  unsigned r, g, b, a;
  internal::UnpackPixel(t.At(X, Y), r, g, b, a);
  return RGB(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
             static_cast<std::uint8_t>(b));
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  FImpl->BeginDirect();
  FImpl->Put(X, Y, OpaquePixel(Value));
  FImpl->EndDirect();
  Changed();
}

void TCanvas::Lock() {
  FImpl->Mutex.lock();
  ++FImpl->Locks;
}

void TCanvas::Unlock() {
  --FImpl->Locks;
  FImpl->Mutex.unlock();
}

int TCanvas::LockCount() const noexcept {
  return FImpl->Locks;
}

void* TCanvas::Handle() {
  return FImpl->Context();
}

void TCanvas::Clear() {
  if (FImpl->Target->Pixels.empty()) return;
  FImpl->BeginDirect();
  std::fill(FImpl->Target->Pixels.begin(), FImpl->Target->Pixels.end(), 0u);
  FImpl->EndDirect();
  Changed();
}

}  // namespace nephora
