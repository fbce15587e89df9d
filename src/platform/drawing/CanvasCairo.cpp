// The drawing library's side of the canvas: Cairo surfaces over a canvas's pixels and over the
// pictures it paints, text through Pango, and the backend object through which the main
// library reaches the codecs and fontconfig.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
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

void CheckCairo(cairo_status_t Status) {
  if (Status == CAIRO_STATUS_SUCCESS) return;
  if (Status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  throw Exception(std::string("Drawing failed: ") + cairo_status_to_string(Status));
}

TCairoSurface RasterSurface(TRaster& Raster) {
  // Cairo would hand back a surface in an error state, which draws nothing, and a pattern
  // made of it is never freed.
  if (Raster.Width > MaxCairoSide || Raster.Height > MaxCairoSide)
    throw Exception("Cannot draw on " + std::to_string(Raster.Width) + " x " +
                    std::to_string(Raster.Height) + " pixels: at most " +
                    std::to_string(MaxCairoSide) + " a side");
  TCairoSurface surface(
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Raster.Pixels.data()),
                                          Raster.Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                          Raster.Width, Raster.Height, Raster.Width * 4));
  CheckCairo(cairo_surface_status(surface.get()));
  return surface;
}

namespace {

// How many pixels along a side of Side pixels become one: enough for Cairo to take the side,
// and more when the destination is Scale times as long, as long as the result keeps at least
// one pixel per destination pixel.
int ReductionFactor(int Side, double Scale) {
  int factor = (Side + MaxCairoSide - 1) / MaxCairoSide;
  if (Scale > 0 && Scale < 1)
    factor = std::max(factor, static_cast<int>(std::min(1 / Scale, static_cast<double>(Side))));
  return factor;
}

// Each pixel the average of a FactorX x FactorY block of Pixels (premultiplied colours
// average as they are); the blocks at the right and bottom edges may be smaller.
TRaster ReducedRaster(const TRaster& Pixels, int FactorX, int FactorY) {
  TRaster out;
  out.Width = (Pixels.Width + FactorX - 1) / FactorX;
  out.Height = (Pixels.Height + FactorY - 1) / FactorY;
  out.Alpha = Pixels.Alpha;
  out.Pixels.resize(static_cast<std::size_t>(out.Width) * out.Height);
  // One row of blocks at a time: the sums of its four channels.
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(out.Width) * 4);
  for (int oy = 0; oy < out.Height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int top = oy * FactorY, bottom = std::min(Pixels.Height, top + FactorY);
    for (int y = top; y < bottom; ++y) {
      const std::uint32_t* row = Pixels.Pixels.data() + static_cast<std::size_t>(y) * Pixels.Width;
      for (int x = 0; x < Pixels.Width; ++x) {
        std::uint64_t* s = &sums[static_cast<std::size_t>(x / FactorX) * 4];
        for (int c = 0; c < 4; ++c) s[c] += row[x] >> (24 - 8 * c) & 0xFF;
      }
    }
    for (int ox = 0; ox < out.Width; ++ox) {
      const int left = ox * FactorX, right = std::min(Pixels.Width, left + FactorX);
      const std::uint64_t n = static_cast<std::uint64_t>(right - left) * (bottom - top);
      const std::uint64_t* s = &sums[static_cast<std::size_t>(ox) * 4];
      std::uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p = p << 8 | static_cast<std::uint32_t>((s[c] + n / 2) / n);
      out.At(ox, oy) = p;
    }
  }
  return out;
}

const cairo_user_data_key_t kOwnedPixels{};

}  // namespace

TCairoSurface PaintSurface(const TRaster& Pixels, double ScaleX, double ScaleY) {
  // Read only: Cairo never writes to a source.
  if (Pixels.Width <= MaxCairoSide && Pixels.Height <= MaxCairoSide)
    return RasterSurface(const_cast<TRaster&>(Pixels));
  const int factorX = ReductionFactor(Pixels.Width, ScaleX);
  const int factorY = ReductionFactor(Pixels.Height, ScaleY);
  auto reduced = std::make_unique<TRaster>(ReducedRaster(Pixels, factorX, factorY));
  TCairoSurface surface = RasterSurface(*reduced);
  CheckCairo(cairo_surface_set_user_data(surface.get(), &kOwnedPixels, reduced.get(),
                                         [](void* p) { delete static_cast<TRaster*>(p); }));
  reduced.release();
  cairo_surface_set_device_scale(surface.get(), 1.0 / factorX, 1.0 / factorY);
  return surface;
}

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

  void WideLine(TRaster& Target, TPoint From, TPoint To, const TPen& Pen) override {
    cairo_t* cr = static_cast<cairo_t*>(Context(Target));
    if (!cr) return;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, Pen.Width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const std::vector<int> pattern = DashPattern(Pen.Style);
    std::vector<double> dashes(pattern.begin(), pattern.end());
    for (auto& d : dashes) d *= Pen.Width / 2.0;
    if (!dashes.empty()) cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    SetCairoColor(cr, Pen.Color);
    cairo_move_to(cr, From.X + 0.5, From.Y + 0.5);
    cairo_line_to(cr, To.X + 0.5, To.Y + 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  void ShowText(TRaster& Target, int X, int Y, const TFont& Font,
                std::string_view Text) override {
    cairo_t* cr = static_cast<cairo_t*>(Context(Target));
    if (!cr) return;
    cairo_save(cr);
    PangoLayout* layout = MakeLayout(cr, Font, Text);
    SetCairoColor(cr, Font.Color);
    cairo_move_to(cr, X, Y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
  }

  void PaintRaster(TRaster& Target, const TRaster& Pixels, const TRect& R) override {
    cairo_t* cr = static_cast<cairo_t*>(Context(Target));
    if (!cr) return;
    const double sx = static_cast<double>(R.Width()) / Pixels.Width;
    const double sy = static_cast<double>(R.Height()) / Pixels.Height;
    const TCairoSurface source = PaintSurface(Pixels, std::abs(sx), std::abs(sy));
    cairo_save(cr);
    cairo_rectangle(cr, std::min(R.Left, R.Right), std::min(R.Top, R.Bottom),
                    std::abs(R.Width()), std::abs(R.Height()));
    cairo_clip(cr);
    cairo_translate(cr, R.Left, R.Top);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Enlarging keeps pixels crisp (a colour key stays a clean edge); shrinking averages.
    cairo_pattern_set_filter(pattern, std::abs(sx) >= 1 && std::abs(sy) >= 1
                                          ? CAIRO_FILTER_NEAREST
                                          : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    // A context that met an error keeps it and draws nothing more: the next call starts
    // from a new one.
    if (const cairo_status_t status = cairo_status(cr); status != CAIRO_STATUS_SUCCESS) {
      Release();
      CheckCairo(status);
    }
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
