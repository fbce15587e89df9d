#pragma once
// Private to the flat drawing interface: what its handles hold (Cairo objects and decoded
// pixels) and the helpers its sources share.

#include <cairo.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string_view>

#include "platform/Environment.h"
#include "platform/Graphics.h"
#include "platform/Graphics_p.h"
#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

/// Whether a session runs (creating calls answer GdiplusNotInitialized otherwise).
bool SessionRunning() noexcept;

/// Runs Body and turns what it raises into a status: no call of the interface raises.
template <class F>
Status Guarded(F&& Body) noexcept {
  try {
    return Body();
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  } catch (const EInvalidGraphic&) {
    return InvalidParameter;
  } catch (...) {
    return GenericError;
  }
}

bool AllFinite(std::initializer_list<double> Values) noexcept;

// ---- Matrices -------------------------------------------------------------------------------

struct GpMatrix {
  cairo_matrix_t M;
};

/// M becomes M with Op applied before it (prepend) or after it (append).
Status CombineMatrix(cairo_matrix_t& M, const cairo_matrix_t& Op, MatrixOrder Order) noexcept;
/// A clockwise rotation by Degrees; exact for multiples of 90.
cairo_matrix_t RotationMatrix(double Degrees) noexcept;
/// Whether M has an inverse that Cairo accepts.
bool MatrixInvertible(const cairo_matrix_t& M) noexcept;

// ---- Images ---------------------------------------------------------------------------------

/// The pixels of a bitmap, shared with the drawing surfaces open on it.
struct TBitmapPixels {
  nephora::internal::TRaster Raster;
  /// Drawing surfaces open on these pixels: they must not move.
  int Surfaces = 0;
};

struct GpImage {
  TGUID RawFormat;
  PixelFormat Format = PixelFormatUndefined;
  /// A metafile's size; a bitmap's is that of its pixels.
  int MetafileWidth = 0;
  int MetafileHeight = 0;
  /// Null for a metafile.
  std::shared_ptr<TBitmapPixels> Pixels;

  bool IsBitmap() const noexcept { return Pixels != nullptr; }
  int Width() const noexcept { return Pixels ? Pixels->Raster.Width : MetafileWidth; }
  int Height() const noexcept { return Pixels ? Pixels->Raster.Height : MetafileHeight; }
};

/// A new bitmap image holding Raster.
std::unique_ptr<GpImage> NewBitmapImage(nephora::internal::TRaster Raster, PixelFormat Format,
                                        const TGUID& RawFormat);
/// A Cairo surface over Raster's pixels (ARGB32 with alpha, RGB24 without); the caller
/// destroys it before the pixels move.
cairo_surface_t* RasterSurface(nephora::internal::TRaster& Raster);
/// The pixel format a file's header announces, given what its decoder made of it.
PixelFormat StoredPixelFormat(const TGUID& RawFormat, std::string_view Bytes,
                              const nephora::internal::TRaster& Decoded);

// ---- Brushes --------------------------------------------------------------------------------

struct GpBrush {
  virtual ~GpBrush() = default;
  virtual BrushType Type() const noexcept = 0;
  /// A new pattern that paints the brush in world coordinates; the caller destroys it.
  virtual cairo_pattern_t* Pattern() const = 0;
};

// ---- Drawing surfaces -----------------------------------------------------------------------

enum TPaintKind { pkFill, pkStroke, pkPaint };

/// One drawing operation: what paints (Source, not owned), how, and where.
struct TRenderOp {
  cairo_pattern_t* Source = nullptr;
  TPaintKind Kind = pkFill;
  cairo_fill_rule_t Rule = CAIRO_FILL_RULE_WINDING;
  cairo_operator_t Operator = CAIRO_OPERATOR_OVER;
  /// In world coordinates (else in the surface's pixels, ignoring the transform).
  bool World = true;
};

struct GpGraphics {
  GpGraphics(cairo_surface_t* Target, std::shared_ptr<TBitmapPixels> OnPixels);
  ~GpGraphics();
  GpGraphics(const GpGraphics&) = delete;
  GpGraphics& operator=(const GpGraphics&) = delete;

  /// Builds the path (and stroke settings) with Prepare under the transform and smoothing,
  /// then fills, strokes or paints it with Op's source.
  Status Render(const TRenderOp& Op, const std::function<void(cairo_t*)>& Prepare);
  /// Fills the path that AddPath makes, in world coordinates, with Brush.
  Status Fill(const GpBrush& Brush, cairo_fill_rule_t Rule,
              const std::function<void(cairo_t*)>& AddPath);

  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  /// The bitmap's pixels when the surface is on a bitmap.
  std::shared_ptr<TBitmapPixels> Pixels;
  cairo_matrix_t World;
  SmoothingMode Smoothing = SmoothingModeDefault;
  CompositingQuality Quality = CompositingQualityDefault;
  TextRenderingHint Hint = TextRenderingHintSystemDefault;
};

}  // namespace nephora::gdiplus
