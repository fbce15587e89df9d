#pragma once
// Private to the drawing library: Cairo image surfaces over decoded pixels. The canvas and the
// flat drawing interface make every such surface here, so that the sizes Cairo refuses (over
// 32767 pixels a side, where it hands back a surface in an error state) are dealt with in one
// place.

#include <cairo.h>

#include <memory>

#include "platform/drawing/Graphics_p.h"

namespace nephora::internal {

/// The longest side of an image surface that Cairo takes.
constexpr int MaxCairoSide = 32767;

struct TCairoSurfaceRelease {
  void operator()(cairo_surface_t* Surface) const noexcept { cairo_surface_destroy(Surface); }
};
/// A reference to a Cairo surface, released when it goes.
using TCairoSurface = std::unique_ptr<cairo_surface_t, TCairoSurfaceRelease>;

/// A surface over Raster's own pixels (ARGB32 with alpha, RGB24 without), to draw into; it must
/// go before the pixels move. Raises Exception when Cairo cannot take a surface that size, and
/// std::bad_alloc when it runs out of memory.
TCairoSurface RasterSurface(TRaster& Raster);

/// A surface to paint Pixels from, as large as Pixels in user space. Over Pixels themselves when
/// Cairo takes their size (they must outlive the surface); otherwise over a copy of its own,
/// shrunk by whole factors (each pixel the average of a block) to at most MaxCairoSide a side,
/// which its device scale brings back to the size of Pixels. ScaleX and ScaleY, destination
/// pixels per source pixel (0 when not known), let that copy shrink as far as the drawing
/// needs and no further. Raises as RasterSurface does.
TCairoSurface PaintSurface(const TRaster& Pixels, double ScaleX = 0, double ScaleY = 0);

/// Raises for a Cairo status other than success: std::bad_alloc when out of memory, Exception
/// naming the failure otherwise.
void CheckCairo(cairo_status_t Status);

}  // namespace nephora::internal
