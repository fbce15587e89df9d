#pragma once
// Private to the drawing library: Cairo surfaces over decoded pixels, and pictures made ready
// for Cairo to paint. The canvas and the flat drawing interface make every such surface and
// picture pattern here, so that what Cairo's pixel layer cannot address is dealt with in one
// place: it draws nothing, and reports success, for a source of 32,767 pixels a side or more,
// for a destination pixel past 32,765 when it paints a picture, and for a source point it would
// read (the filter's reach included) at 32,768 or beyond.

#include <cairo.h>

#include <memory>

#include "platform/drawing/Graphics_p.h"

namespace nephora::internal {

/// The longest side of a surface that Cairo draws into or paints from in full here: its pixel
/// layer addresses 32,765 pixels, and a paint it moves by a few pixels must stay within.
constexpr int MaxCairoSide = 32732;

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

/// How a picture lies over the pixels it is painted on.
struct TPictureLayout {
  /// From device pixels (those of the surface painted on) to the picture's pixels.
  cairo_matrix_t ToPicture{1, 0, 0, 1, 0, 0};
  /// Past the picture's edges: its edge pixels go on (PAD), nothing (NONE), or the picture
  /// repeats (REPEAT).
  cairo_extend_t Extend = CAIRO_EXTEND_PAD;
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
/// paint reaches. Pixels must outlive the pattern. Raises Exception when the picture cannot be
/// painted so (nothing past its edges, and Cairo cannot reach it even shrunk to a pixel), and
/// std::bad_alloc when out of memory.
TCairoPattern PicturePattern(const TRaster& Pixels, const TPictureLayout& Layout,
                             const cairo_matrix_t& UserToDevice);

/// Paints Pixels scaled into R on Target (mirrored along a side where R runs backwards), with
/// Filter and Operator; pixels of Target outside R stay as they are. Works on a Target of any
/// size: Cairo draws on views of it, none over MaxCairoSide a side. Raises as PicturePattern.
void PaintPicture(TRaster& Target, const TRaster& Pixels, double Left, double Top, double Right,
                  double Bottom, cairo_filter_t Filter, cairo_operator_t Operator);

/// Raises for a Cairo status other than success: std::bad_alloc when out of memory, Exception
/// naming the failure otherwise.
void CheckCairo(cairo_status_t Status);

}  // namespace nephora::internal
