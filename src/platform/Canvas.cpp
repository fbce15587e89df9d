// TCanvas: fills and one-pixel lines are written straight into the pixels (exact, as the
// platform draws them); wide lines, scaled pictures and text go through Cairo and Pango on an
// image surface over the same pixels.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/Graphics.h"
#include "platform/Graphics_p.h"

namespace nephora {

// Impl holds the raster a TCanvas draws on and a Cairo context over those same bytes, so the two
// ways of writing must hand off. Direct writes run between BeginDirect, which flushes Cairo, and
// EndDirect, which marks the surface dirty; Cairo drawing ends with EndCairo. Context rebuilds the
// surface whenever the raster's buffer, size or alpha flag has changed. Drawing methods report
// through Changed, which calls Modified and then OnChange. Lock and Unlock only take a recursive
// mutex and keep a count; the drawing methods never take it themselves.
struct TCanvas::Impl {
  // The raster a canvas made with a size draws on.
  internal::TRaster Own;
  // Either &Own or the caller's raster; Impl never frees it.
  internal::TRaster* Target = nullptr;
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  // The buffer address, size and format the cached surface was made for; Context compares these to
  // decide whether the surface can be reused.
  const void* SurfaceData = nullptr;
  int SurfaceWidth = 0;
  int SurfaceHeight = 0;
  bool SurfaceAlpha = false;
  std::recursive_mutex Mutex;
  int Locks = 0;

  ~Impl() { Release(); }

  void Release() {
    // The context is destroyed before its surface, and both pointers are reset so that a later
    // rebuild or the destructor cannot destroy them twice.
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
    Cr = nullptr;
    Surface = nullptr;
  }

  // The Cairo context over the target's pixels, made again when they moved or changed size;
  // nullptr for an empty target.
  cairo_t* Context() {
    internal::TRaster& t = *Target;
    if (t.Pixels.empty()) {
      Release();
      return nullptr;
    }
    // If the raster's vector reallocated, for example after a resize, the data pointer differs and
    // the surface is rebuilt over the new bytes.
    if (Surface && SurfaceData == t.Pixels.data() && SurfaceWidth == t.Width &&
        SurfaceHeight == t.Height && SurfaceAlpha == t.Alpha)
      return Cr;
    Release();
    // The stride is Width * 4 because each pixel is one 32-bit word.
    Surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(t.Pixels.data()),
        t.Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, t.Width, t.Height, t.Width * 4);
    Cr = cairo_create(Surface);
    SurfaceData = t.Pixels.data();
    SurfaceWidth = t.Width;
    SurfaceHeight = t.Height;
    SurfaceAlpha = t.Alpha;
    return Cr;
  }

  // Before the pixels are written directly: Cairo's pending drawing lands first.
  void BeginDirect() {
    if (Surface) cairo_surface_flush(Surface);
  }
  void EndDirect() {
    // Tells Cairo the bytes changed behind its back, so it does not reuse stale cached data.
    if (Surface) cairo_surface_mark_dirty(Surface);
  }
  void EndCairo() {
    if (Surface) cairo_surface_flush(Surface);
    // Cairo leaves the unused byte of 24-bit pixels undefined; they stay opaque here.
    if (!Target->Alpha)
      for (auto& p : Target->Pixels) p |= 0xFF000000u;
  }

  void Put(int X, int Y, std::uint32_t Pixel) {
    internal::TRaster& t = *Target;
    // Points outside the raster are dropped without error.
    if (X >= 0 && Y >= 0 && X < t.Width && Y < t.Height) t.At(X, Y) = Pixel;
  }

  void Fill(TRect R, std::uint32_t Pixel) {
    internal::TRaster& t = *Target;
    // Right and Bottom are exclusive. For example, {-5, 2, 10, 1} on an 8x8 raster becomes {-5, 1,
    // 10, 2} after the swap and {0, 1, 8, 2} after clamping, which fills one row of 8 pixels.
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

void SetCairoColor(cairo_t* Cr, TColor Color) {
  const TColor c = ColorToRGB(Color);
  // Cairo takes channels in the range 0 to 1, so each byte is divided by 255.
  cairo_set_source_rgb(Cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// The on/off run lengths of the cosmetic pen styles, in pixels.
std::vector<int> DashPattern(TPenStyle Style) {
  // Even entries are drawn runs and odd entries are gaps; an empty pattern means a continuous
  // line.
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

// A layout for Text in Font on Cr (Pango through fontconfig).
PangoLayout* MakeLayout(cairo_t* Cr, const TFont& Font, std::string_view Text) {
  // The caller owns the returned layout and must release it with g_object_unref.
  PangoLayout* layout = pango_cairo_create_layout(Cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, Font.Name.c_str());
  // A negative height is the character (em) height, a positive one the cell height, which
  // holds about a fifth more for the internal leading.
  const double px = Font.Height < 0 ? -Font.Height : Font.Height > 0 ? Font.Height * 0.8 : 11;
  // The absolute size is given in Pango units, so the pixel size is multiplied by PANGO_SCALE.
  pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
  pango_font_description_set_weight(
      desc, Font.Style.Contains(fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(
      desc, Font.Style.Contains(fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  if (Font.Style.Contains(fsUnderline) || Font.Style.Contains(fsStrikeOut)) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (Font.Style.Contains(fsUnderline))
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (Font.Style.Contains(fsStrikeOut))
      pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    // The layout keeps its own reference to the list, so this one can be dropped.
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout, Text.data(), static_cast<int>(Text.size()));
  return layout;
}

// The logical size of Text, measured on a scratch surface of the same kind as the canvas's.
PangoRectangle MeasureText(const TFont& Font, std::string_view Text) {
  // Measuring does not need the canvas pixels, so text can be measured even when the target is
  // empty.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = MakeLayout(cr, Font, Text);
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return logical;
}

}  // namespace

TCanvas::TCanvas(int Width, int Height) : FImpl(std::make_unique<Impl>()) {
  // A new canvas starts white.
  FImpl->Own.Reset(Width, Height, internal::PackPixel(255, 255, 255));
  FImpl->Target = &FImpl->Own;
}

TCanvas::TCanvas(internal::TRaster* Target) : FImpl(std::make_unique<Impl>()) {
  // The canvas reads this raster in every call, so the raster must outlive the canvas.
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
  // With a clear brush nothing is drawn and no change is reported.
  if (Brush.Style == bsClear) return;
  FImpl->BeginDirect();
  FImpl->Fill(R, OpaquePixel(Brush.Color));
  FImpl->EndDirect();
  Changed();
}

void TCanvas::FrameRect(const TRect& R) {
  // FrameRect draws four one-pixel strips in the brush colour, not the pen colour. For R = {0, 0,
  // 4, 3}, these are row 0, row 2, column 0 and column 3.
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
  // If the rectangle is empty after normalising, nothing is drawn and no change is reported.
  if (X2 - X1 < 1 || Y2 - Y1 < 1) return;
  if (Brush.Style != bsClear) {
    FImpl->BeginDirect();
    FImpl->Fill({X1, Y1, X2, Y2}, OpaquePixel(Brush.Color));
    FImpl->EndDirect();
  }
  if (Pen.Style != psClear) {
    const TPoint saved = PenPos;
    // The outline runs on the last pixels inside, so (0,0,4,3) has corners (0,0), (3,0), (3,2) and
    // (0,2). Because LineTo leaves out its end pixel, closing back to the start is what covers the
    // last corner. Each LineTo also reports its own change.
    Polyline({{X1, Y1}, {X2 - 1, Y1}, {X2 - 1, Y2 - 1}, {X1, Y2 - 1}, {X1, Y1}});
    // Polyline moved the pen, so the pen is put back and Rectangle leaves it where it was.
    PenPos = saved;
  }
  Changed();
}

void TCanvas::LineTo(int X, int Y) {
  const TPoint from = PenPos;
  // The pen moves even when the clear style draws nothing.
  PenPos = {X, Y};
  if (Pen.Style == psClear) return;
  if (Pen.Width > 1) {
    cairo_t* cr = FImpl->Context();
    if (!cr) return;
    cairo_save(cr);
    // Antialiasing is off, so wide lines are made of solid pixels like the direct one-pixel lines.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, Pen.Width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const std::vector<int> pattern = DashPattern(Pen.Style);
    std::vector<double> dashes(pattern.begin(), pattern.end());
    // Dash lengths scale with half the pen width; for example, psDot at width 4 gives runs of 6
    // and 6.
    for (auto& d : dashes) d *= Pen.Width / 2.0;
    if (!dashes.empty()) cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    SetCairoColor(cr, Pen.Color);
    // The +0.5 offsets put the stroke on pixel centres.
    cairo_move_to(cr, from.X + 0.5, from.Y + 0.5);
    cairo_line_to(cr, X + 0.5, Y + 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    FImpl->EndCairo();
    Changed();
    return;
  }
  // One pixel wide: Bresenham from the start pixel up to, not including, the end pixel; the
  // dash pattern runs along the pixels drawn.
  const std::vector<int> pattern = DashPattern(Pen.Style);
  const std::uint32_t px = OpaquePixel(Pen.Color);
  FImpl->BeginDirect();
  int x = from.X, y = from.Y;
  const int dx = std::abs(X - x), dy = -std::abs(Y - y);
  const int sx = x < X ? 1 : -1, sy = y < Y ? 1 : -1;
  // Bresenham's error term starts as dx + dy, where dy is stored negative.
  int err = dx + dy;
  std::size_t run = 0;
  int left = pattern.empty() ? 0 : pattern[0];
  // The loop stops on the end pixel without drawing it, so a zero-length line draws nothing.
  while (x != X || y != Y) {
    if (pattern.empty() || run % 2 == 0) FImpl->Put(x, y, px);
    // The pattern restarts with every LineTo call. For psDot, 3 pixels are drawn, then 3 are
    // skipped.
    if (!pattern.empty() && --left == 0) {
      run = (run + 1) % pattern.size();
      left = pattern[run];
    }
    const int e2 = 2 * err;
    // Both tests can pass in the same step, which makes a diagonal move.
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
  // An empty list does nothing, and a single point only moves the pen.
  if (Points.empty()) return;
  MoveTo(Points[0].X, Points[0].Y);
  for (std::size_t i = 1; i < Points.size(); ++i) LineTo(Points[i].X, Points[i].Y);
}

int TCanvas::TextWidth(std::string_view Text) {
  return MeasureText(Font, Text).width;
}

int TCanvas::TextHeight(std::string_view Text) {
  return MeasureText(Font, Text).height;
}

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  const PangoRectangle size = MeasureText(Font, Text);
  if (Brush.Style != bsClear) {
    FImpl->BeginDirect();
    // The background box has the text's logical extents.
    FImpl->Fill({X, Y, X + size.width, Y + size.height}, OpaquePixel(Brush.Color));
    FImpl->EndDirect();
  }
  // The pen ends at the right edge of the text, on the same Y.
  PenPos = {X + size.width, Y};
  // With an empty target no text is drawn, but the change is still reported.
  if (cairo_t* cr = FImpl->Context()) {
    cairo_save(cr);
    PangoLayout* layout = MakeLayout(cr, Font, Text);
    SetCairoColor(cr, Font.Color);
    cairo_move_to(cr, X, Y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
    FImpl->EndCairo();
  }
  Changed();
}

void TCanvas::Draw(int X, int Y, const TGraphic& Graphic) {
  // An empty graphic draws nothing.
  if (Graphic.Empty()) return;
  StretchDraw({X, Y, X + Graphic.Width(), Y + Graphic.Height()}, Graphic);
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic& Graphic) {
  Graphic.Draw(*this, R);
}

// Paints Pixels scaled into R (alpha blended); used by the graphic classes.
void TCanvas::PaintRaster(const internal::TRaster& Pixels, const TRect& R) {
  // An empty source or a zero-size rectangle draws nothing and reports no change.
  if (Pixels.Pixels.empty() || R.Width() == 0 || R.Height() == 0) return;
  cairo_t* cr = FImpl->Context();
  if (!cr) return;
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(Pixels.Pixels.data())),
      Pixels.Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, Pixels.Width, Pixels.Height,
      Pixels.Width * 4);
  // The scale is negative when R is flipped. For example, a 16x16 source into {0, 0, 32, 8} gives
  // sx 2 and sy 0.5; because it shrinks in y, the GOOD filter is chosen.
  const double sx = static_cast<double>(R.Width()) / Pixels.Width;
  const double sy = static_cast<double>(R.Height()) / Pixels.Height;
  cairo_save(cr);
  // The clip uses the normalised rectangle, while the translate and scale that follow mirror a
  // flipped R.
  cairo_rectangle(cr, std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::abs(R.Width()),
                  std::abs(R.Height()));
  cairo_clip(cr);
  cairo_translate(cr, R.Left, R.Top);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Enlarging keeps pixels crisp (a colour key stays a clean edge); shrinking averages.
  cairo_pattern_set_filter(
      pattern, std::abs(sx) >= 1 && std::abs(sy) >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // PAD repeats the edge pixels, so filtering at the border does not fade into transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  // The source surface is destroyed only after cairo_restore, so the context no longer holds it as
  // its source.
  cairo_surface_destroy(source);
  FImpl->EndCairo();
  Changed();
}

TColor TCanvas::Pixels(int X, int Y) const {
  const internal::TRaster& t = *FImpl->Target;
  // Positions outside the raster give clNone.
  if (X < 0 || Y < 0 || X >= t.Width || Y >= t.Height) return clNone;
  // Pending Cairo drawing is flushed first so the read sees it; the alpha channel is discarded.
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
  // A change is reported even when Put dropped an out-of-range point.
  Changed();
}

void TCanvas::Lock() {
  // The mutex is recursive, so one thread may nest locks, and Locks counts the nesting.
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
  // The handle is the cached Cairo context, or nullptr for an empty target. A later rebuild
  // destroys it, so earlier handles stop being valid.
  return FImpl->Context();
}

}  // namespace nephora
