// TCanvas: fills and one-pixel lines are written straight into the pixels (exact, as the
// platform draws them); wide lines, scaled pictures and text go through Cairo and Pango on an
// image surface over the same pixels, which the drawing library makes when first needed.

#include <algorithm>
#include <cmath>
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
    for (int y = R.Top; y < R.Bottom; ++y)
      std::fill_n(&t.At(R.Left, y), std::max(0, R.Right - R.Left), Pixel);
  }
};

namespace {

std::uint32_t OpaquePixel(TColor Color) {
  const TColor c = ColorToRGB(Color);
  return internal::PackPixel(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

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
  if (X2 - X1 < 1 || Y2 - Y1 < 1) return;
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
  // One pixel wide: Bresenham from the start pixel up to, not including, the end pixel; the
  // dash pattern runs along the pixels drawn.
  const std::vector<int> pattern = internal::DashPattern(Pen.Style);
  const std::uint32_t px = OpaquePixel(Pen.Color);
  FImpl->BeginDirect();
  int x = from.X, y = from.Y;
  const int dx = std::abs(X - x), dy = -std::abs(Y - y);
  const int sx = x < X ? 1 : -1, sy = y < Y ? 1 : -1;
  int err = dx + dy;
  std::size_t run = 0;
  int left = pattern.empty() ? 0 : pattern[0];
  while (x != X || y != Y) {
    if (pattern.empty() || run % 2 == 0) FImpl->Put(x, y, px);
    if (!pattern.empty() && --left == 0) {
      run = (run + 1) % pattern.size();
      left = pattern[run];
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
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
  if (Brush.Style != bsClear) {
    FImpl->BeginDirect();
    FImpl->Fill({X, Y, X + size.X, Y + size.Y}, OpaquePixel(Brush.Color));
    FImpl->EndDirect();
  }
  PenPos = {X + size.X, Y};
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
