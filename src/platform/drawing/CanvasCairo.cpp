// The drawing library's side of the canvas: Cairo surfaces over a canvas's pixels and over the
// pictures it paints, text through Pango, and the backend object through which the main
// library reaches the codecs and fontconfig.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing/CanvasCairo_p.h"
#include "platform/drawing/Drawing_p.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Graphics_p.h"

// The drawing library's entry point (extern "C", returning the backend) is looked up by a name
// that carries the library's version, so that a drawing library of another version is never
// taken; the build gives the name (NEPHORA_DRAWING_ENTRY) and the file to load
// (NEPHORA_DRAWING_FILE).
#if !defined(NEPHORA_DRAWING_ENTRY) || !defined(NEPHORA_DRAWING_FILE)
#error "NEPHORA_DRAWING_ENTRY and NEPHORA_DRAWING_FILE come from the build"
#endif

namespace nephora::internal {

namespace {

void SetCairoColor(cairo_t* Cr, TColor Color) {
  const TColor c = ColorToRGB(Color);
  cairo_set_source_rgb(Cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// A layout for Text in Font on Cr (Pango through fontconfig).
PangoLayout* MakeLayout(cairo_t* Cr, const TFont& Font, std::string_view Text) {
  PangoLayout* layout = pango_cairo_create_layout(Cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, Font.Name.c_str());
  // A negative height is the character (em) height, a positive one the cell height, which
  // holds about a fifth more for the internal leading.
  const double px = Font.Height < 0 ? -Font.Height : Font.Height > 0 ? Font.Height * 0.8 : 11;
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
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout, Text.data(), static_cast<int>(Text.size()));
  return layout;
}

// Liang-Barsky: narrows [T0, T1] to the part of the line Start + t * Delta (along one axis)
// that lies within [Low, High]; false when nothing is left.
bool ClipWideLine(double Start, double Delta, double Low, double High, double& T0, double& T1) {
  if (Delta == 0) return Start >= Low && Start <= High;
  double a = (Low - Start) / Delta, b = (High - Start) / Delta;
  if (a > b) std::swap(a, b);
  T0 = std::max(T0, a);
  T1 = std::min(T1, b);
  return T0 <= T1;
}

class TCairoCanvasSurface final : public TCanvasSurface {
 public:
  ~TCairoCanvasSurface() override { Release(); }

  void* Context(TRaster& t) override {
    if (t.Pixels.empty()) {
      Release();
      return nullptr;
    }
    if (Surface && SurfaceData == t.Pixels.data() && SurfaceWidth == t.Width &&
        SurfaceHeight == t.Height && SurfaceAlpha == t.Alpha)
      return Cr;
    Release();
    TCairoSurface surface = RasterSurface(t);
    cairo_t* cr = cairo_create(surface.get());
    if (const cairo_status_t status = cairo_status(cr); status != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(cr);
      CheckCairo(status);
    }
    Surface = surface.release();
    Cr = cr;
    SurfaceData = t.Pixels.data();
    SurfaceWidth = t.Width;
    SurfaceHeight = t.Height;
    SurfaceAlpha = t.Alpha;
    return Cr;
  }

  void Flush() override {
    if (Surface) cairo_surface_flush(Surface);
  }

  void MarkDirty() override {
    if (Surface) cairo_surface_mark_dirty(Surface);
  }

  // Cairo keeps coordinates in 24.8 fixed point, so ends far off the surface would wrap round
  // onto it: the line is cut to the surface grown by what the pen reaches (half its width, the
  // round caps reaching no further) and a margin, and the dashes are offset by the length cut
  // off the start, so they stay where they were.
  void WideLine(TRaster& Target, TPoint From, TPoint To, const TPen& Pen) override {
    cairo_t* cr = static_cast<cairo_t*>(Context(Target));
    if (!cr) return;
    const double reach = Pen.Width / 2.0 + 2;
    const double x0 = From.X + 0.5, y0 = From.Y + 0.5;
    const double dx = static_cast<double>(To.X) - From.X, dy = static_cast<double>(To.Y) - From.Y;
    double t0 = 0, t1 = 1;
    if (!ClipWideLine(x0, dx, -reach, Target.Width + reach, t0, t1) ||
        !ClipWideLine(y0, dy, -reach, Target.Height + reach, t0, t1))
      return;
    const std::vector<int> pattern = DashPattern(Pen.Style);
    std::vector<double> dashes(pattern.begin(), pattern.end());
    double period = 0;
    for (auto& d : dashes) period += d *= Pen.Width / 2.0;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, Pen.Width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Reduced to one period here: Cairo walks a dash offset one dash at a time.
    if (!dashes.empty())
      cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()),
                     std::fmod(t0 * std::hypot(dx, dy), period));
    SetCairoColor(cr, Pen.Color);
    cairo_move_to(cr, x0 + t0 * dx, y0 + t0 * dy);
    cairo_line_to(cr, x0 + t1 * dx, y0 + t1 * dy);
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  // Only text whose ink meets the surface reaches Cairo (see WideLine): text is drawn nowhere
  // else, and its position is then near the surface.
  void ShowText(TRaster& Target, int X, int Y, const TFont& Font,
                std::string_view Text) override {
    cairo_t* cr = static_cast<cairo_t*>(Context(Target));
    if (!cr) return;
    PangoLayout* layout = MakeLayout(cr, Font, Text);
    PangoRectangle ink{};
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    // A couple of pixels more on every side for hinting and the edges of anti-aliasing.
    const std::int64_t left = std::int64_t{X} + ink.x - 2, top = std::int64_t{Y} + ink.y - 2;
    if (ink.width > 0 && ink.height > 0 && left < Target.Width && left + ink.width + 4 > 0 &&
        top < Target.Height && top + ink.height + 4 > 0) {
      cairo_save(cr);
      SetCairoColor(cr, Font.Color);
      cairo_move_to(cr, X, Y);
      pango_cairo_show_layout(cr, layout);
      cairo_restore(cr);
    }
    g_object_unref(layout);
  }

  void PaintRaster(TRaster& Target, const TRaster& Pixels, const TRect& R) override {
    const double sx = static_cast<double>(R.Width()) / Pixels.Width;
    const double sy = static_cast<double>(R.Height()) / Pixels.Height;
    // Painted on views of the pixels of its own, which work on a canvas of any size: what
    // the context holds lands first, and it reads the pixels again afterwards.
    Flush();
    // Enlarging keeps pixels crisp (a colour key stays a clean edge); shrinking averages.
    PaintPicture(Target, Pixels, R.Left, R.Top, R.Right, R.Bottom,
                 std::abs(sx) >= 1 && std::abs(sy) >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD,
                 CAIRO_OPERATOR_OVER);
    MarkDirty();
  }

 private:
  void Release() {
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
    Cr = nullptr;
    Surface = nullptr;
  }

  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  const void* SurfaceData = nullptr;
  int SurfaceWidth = 0;
  int SurfaceHeight = 0;
  bool SurfaceAlpha = false;
};

class TCairoBackend final : public TDrawingBackend {
 public:
  std::unique_ptr<TCanvasSurface> NewCanvasSurface() const override {
    return std::make_unique<TCairoCanvasSurface>();
  }

  // Measured on a scratch surface of the same kind as a canvas's.
  TPoint MeasureText(const TFont& Font, std::string_view Text) const override {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = MakeLayout(cr, Font, Text);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return {logical.width, logical.height};
  }

  void Decode(TPictureCodec Codec, std::string_view Bytes, TRaster& Out) const override {
    codecs::Decode(Codec, Bytes, Out);
  }

  std::string Encode(TPictureCodec Codec, const TRaster& Pixels, int Quality) const override {
    return codecs::Encode(Codec, Pixels, Quality);
  }

  std::vector<std::string> InstalledFontFamilies() const override {
    return codecs::InstalledFontFamilies();
  }
};

}  // namespace

}  // namespace nephora::internal

extern "C" __attribute__((visibility("default"))) const nephora::internal::TDrawingBackend*
NEPHORA_DRAWING_ENTRY() {
  static const nephora::internal::TCairoBackend backend;
  return &backend;
}
