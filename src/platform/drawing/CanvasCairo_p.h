#pragma once
// Private to the drawing library: Cairo surfaces over decoded pixels, and pictures made ready
// for Cairo to paint. The canvas and the flat drawing interface make every such surface and
// picture pattern here, so that what Cairo's pixel layer cannot address is dealt with in one
// place: it draws nothing, and reports success, for a source of 32,767 pixels a side or more,
// for a destination pixel past 32,765 when it paints a picture, and for a source point it would
// read (the filter's reach included) at 32,768 or beyond.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/drawing/Graphics_p.h"

namespace nephora::internal {

/// The longest side of an image surface Cairo takes: a surface up to this size is drawn on.
constexpr int MaxCairoSide = 32767;

/// The longest side of a view Cairo paints a picture on: its pixel layer addresses 32,765
/// pixels, and the copy a picture is painted from may move the paint by a few pixels. Larger
/// surfaces are drawn on through views of at most this size (PaintPicture, and the flat
/// drawing interface), so that this margin limits nothing but the picture code.
constexpr int MaxViewSide = 32732;

struct TCairoSurfaceRelease {
  void operator()(cairo_surface_t* Surface) const noexcept { cairo_surface_destroy(Surface); }
};
/// A reference to a Cairo surface, released when it goes.
using TCairoSurface = std::unique_ptr<cairo_surface_t, TCairoSurfaceRelease>;

struct TCairoPatternRelease {
  void operator()(cairo_pattern_t* Pattern) const noexcept { cairo_pattern_destroy(Pattern); }
};
/// A reference to a Cairo pattern, released when it goes.
using TCairoPattern = std::unique_ptr<cairo_pattern_t, TCairoPatternRelease>;

/// A surface over Raster's own pixels (ARGB32 with alpha, RGB24 without), to draw into; it must
/// go before the pixels move. Raises Exception over MaxCairoSide pixels a side, and
/// std::bad_alloc when Cairo runs out of memory.
TCairoSurface RasterSurface(TRaster& Raster);

/// A part of a surface that Cairo draws on at once: Width x Height device pixels from (X, Y).
struct TView {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

/// The views a Width x Height surface is drawn on through: the whole surface when no side passes
/// MaxViewSide, else even pieces of at most that size, each starting at a multiple of 64 pixels.
std::vector<TView> SurfaceViews(int Width, int Height);

/// A surface over View's pixels of Whole (an image surface, flushed by the caller) whose device
/// space is Whole's: what is drawn at (x, y) lands on Whole's pixel (x, y). Whole's pixels must
/// outlive it.
TCairoSurface ViewSurface(cairo_surface_t* Whole, const TView& View);

/// How a picture lies over the pixels it is painted on.
struct TPictureLayout {
  /// From device pixels (those of the surface painted on) to the picture's pixels.
  cairo_matrix_t ToPicture{1, 0, 0, 1, 0, 0};
  /// Past the picture's edges: its edge pixels go on (PAD), nothing (NONE), or the picture
  /// repeats (REPEAT).
  cairo_extend_t Extend = CAIRO_EXTEND_PAD;
  /// With PAD: the picture lies in a field of SurroundPixel (premultiplied ARGB), which goes on
  /// past its edges instead of its edge pixels.
  bool Surround = false;
  std::uint32_t SurroundPixel = 0;
  /// With REPEAT: every other copy is mirrored left to right, top to bottom.
  bool MirrorX = false;
  bool MirrorY = false;
  cairo_filter_t Filter = CAIRO_FILTER_GOOD;
  /// The device pixels the paint may reach: from (Left, Top) to (Right, Bottom).
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

/// A pattern that paints Pixels as Layout says, for a context whose user space is mapped to
/// device space by UserToDevice when the pattern becomes its source. Where Cairo could not
/// address the picture or every point the paint reaches on it (the filter's reach included),
/// the pattern paints from a copy shrunk by whole blocks of pixels (each the average of its
/// block), only as far as needed; a side shrunk to a single pixel is the same all along, and
/// so is what lies past it. A repeating picture is moved by whole periods to lie where the
/// paint reaches, and one laid across the device's axes (turned by a quarter) is turned to run
/// as the device does. A picture Cairo can paint from as it is is not copied (but for its
/// surrounding field). Pixels must outlive the pattern. Raises Exception when the picture cannot be
/// painted so (nothing past its edges, and Cairo cannot reach it even shrunk to a pixel), and
/// std::bad_alloc when out of memory.
TCairoPattern PicturePattern(const TRaster& Pixels, const TPictureLayout& Layout,
                             const cairo_matrix_t& UserToDevice);

/// The same for pixels that the pattern keeps for as long as it lives.
TCairoPattern PicturePattern(std::shared_ptr<const TRaster> Pixels, const TPictureLayout& Layout,
                             const cairo_matrix_t& UserToDevice);

/// Paints Pixels scaled into R on Target (mirrored along a side where R runs backwards), with
/// Filter and Operator; pixels of Target outside R stay as they are. Works on a Target of any
/// size: Cairo draws on views of it, none over MaxViewSide a side. Raises as PicturePattern.
void PaintPicture(TRaster& Target, const TRaster& Pixels, double Left, double Top, double Right,
                  double Bottom, cairo_filter_t Filter, cairo_operator_t Operator);

/// What the paints have copied of pictures in this process: the copies made (shrunk, mirrored,
/// turned round, cut or framed) and their pixels, so that a test or benchmark can tell a paint
/// that needs no copy from one that makes one.
struct TPictureCopies {
  std::uint64_t Copies = 0;
  std::uint64_t Pixels = 0;
};
TPictureCopies PictureCopiesMade() noexcept;

/// Raises for a Cairo status other than success: std::bad_alloc when out of memory, Exception
/// naming the failure otherwise.
void CheckCairo(cairo_status_t Status);

}  // namespace nephora::internal
