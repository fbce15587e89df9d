// Texture brushes: a copy of an image's pixels as a tile, through a transform of its own.

#include <cmath>

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

// Accepts only the wrap modes from WrapModeTile through WrapModeClamp, relying on the enum's
// order; any value outside that span fails.
bool ValidWrapMode(WrapMode Wrap) noexcept {
  return Wrap >= WrapModeTile && Wrap <= WrapModeClamp;
}

// Builds how a picture maps onto the view's device pixels. Device pixels go back through the
// inverted world transform to user space, then through UserToPicture to the picture. Clamp shows
// the picture once with nothing beyond it; every other mode repeats it, and the flip modes mirror
// along X, Y or both. The layout spans the whole view.
TPictureLayout WrappedLayout(const GpGraphics& On, const cairo_matrix_t& UserToPicture,
                             WrapMode Wrap) {
  TPictureLayout layout;
  // The view's device pixels to user space (the world transform, kept invertible), then to
  // the picture.
  cairo_matrix_t toUser = On.ViewWorld();
  cairo_matrix_invert(&toUser);
  // cairo_matrix_multiply applies its first operand first, so a device point reaches user space
  // before UserToPicture takes it into the picture.
  cairo_matrix_multiply(&layout.ToPicture, &toUser, &UserToPicture);
  layout.Extend = Wrap == WrapModeClamp ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_REPEAT;
  layout.MirrorX = Wrap == WrapModeTileFlipX || Wrap == WrapModeTileFlipXY;
  layout.MirrorY = Wrap == WrapModeTileFlipY || Wrap == WrapModeTileFlipXY;
  layout.Filter = CAIRO_FILTER_GOOD;
  layout.Right = On.View.Width;
  layout.Bottom = On.View.Height;
  return layout;
}

namespace {

struct TTextureBrush : GpBrush {
  BrushType Type() const noexcept override { return BrushTypeTextureFill; }
  std::unique_ptr<GpBrush> Clone() const override { return std::make_unique<TTextureBrush>(*this); }

  // Transform maps tile to world, so its inverse maps world (user) points into the tile, which is
  // what WrappedLayout takes as UserToPicture. The pattern is released from its owner, so the
  // caller must destroy it.
  cairo_pattern_t* Pattern(const GpGraphics& On) const override {
    cairo_matrix_t toTile = Transform;  // invertible, kept so by every change
    cairo_matrix_invert(&toTile);
    return PicturePattern(*Pixels, WrappedLayout(On, toTile, Wrap), On.ViewWorld()).release();
  }

  /// Shared by clones; never changed.
  std::shared_ptr<const nephora::internal::TRaster> Pixels;
  // Format and RawFormat are taken from the source image so that GdipGetTextureImage can build a
  // bitmap with the same formats.
  PixelFormat Format = PixelFormatUndefined;
  TGUID RawFormat;
  WrapMode Wrap = WrapModeTile;
  /// From the tile's pixels to world coordinates.
  cairo_matrix_t Transform;
};

// Callers treat a nil result as InvalidParameter, so a brush of another kind is refused by every
// texture call.
TTextureBrush* AsTexture(GpBrush* Brush) {
  return BrushOfKind<TTextureBrush>(Brush, BrushTypeTextureFill);
}

// A texture of the part (X, Y, Width, Height) of the image, or of all of it when Whole, with
// the bitmap adjustments of Attributes (may be nil).
Status NewTexture(GpImage* Image, WrapMode Wrap, bool Whole, double X, double Y, double Width,
                  double Height, GpTexture** Brush, const GpImageAttributes* Attributes = nullptr) {
  if (!Image || !Brush || !ValidWrapMode(Wrap) || !AllFinite({X, Y, Width, Height}))
    return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  if (!Image->IsBitmap()) return NotImplemented;
  const nephora::internal::TRaster& all = Image->Pixels->Raster;
  // Fractional rectangles round to the nearest pixel: X 1.5 and Width 2.4 give left 2 and w 2.
  // With Whole the given numbers are ignored and the full image is taken.
  const long left = Whole ? 0 : std::lround(X), top = Whole ? 0 : std::lround(Y);
  const long w = Whole ? all.Width : std::lround(Width),
             h = Whole ? all.Height : std::lround(Height);
  // The rounded part must have at least one pixel each way and lie inside the image. For example,
  // a 10-wide image with left 8 and w 3 fails because 11 > 10.
  if (left < 0 || top < 0 || w <= 0 || h <= 0 || left + w > all.Width || top + h > all.Height)
    return InvalidParameter;
  return Guarded([&] {
    // The pixels are copied into a new raster, so later changes to the image's raster do not reach
    // the brush.
    auto part = std::make_shared<nephora::internal::TRaster>();
    part->Reset(w, h, 0);
    part->Alpha = all.Alpha;
    for (long y = 0; y < h; ++y)
      for (long x = 0; x < w; ++x)
        part->At(static_cast<int>(x), static_cast<int>(y)) =
            all.At(static_cast<int>(left + x), static_cast<int>(top + y));
    // Only the bitmap adjustments apply, and only when they change something; the copy is then
    // replaced by the adjusted raster.
    if (Attributes && Attributes->For(ColorAdjustTypeBitmap).Adjusts())
      *part = AdjustedRaster(Attributes->For(ColorAdjustTypeBitmap), *part);
    auto brush = std::make_unique<TTextureBrush>();
    brush->Pixels = std::move(part);
    brush->Format = Image->Format;
    brush->RawFormat = Image->RawFormat;
    brush->Wrap = Wrap;
    // A new brush starts at identity: one tile pixel per world unit, with the tile's corner at the
    // world origin rather than at X, Y.
    cairo_matrix_init_identity(&brush->Transform);
    *Brush = brush.release();
    return Ok;
  });
}

Status ChangeTextureTransform(GpTexture* Brush, const cairo_matrix_t& Op, MatrixOrder Order) {
  TTextureBrush* texture = AsTexture(Brush);
  if (!texture) return InvalidParameter;
  // Pattern inverts Transform, so every change goes through this same combining step.
  return CombineInvertible(texture->Transform, Op, Order);
}

}  // namespace

Status GdipCreateTexture(GpImage* Image, WrapMode Wrap, GpTexture** Brush) noexcept {
  // The zero rectangle is ignored because Whole is set.
  return NewTexture(Image, Wrap, true, 0, 0, 0, 0, Brush);
}

Status GdipCreateTexture2(GpImage* Image, WrapMode Wrap, float X, float Y, float Width,
                          float Height, GpTexture** Brush) noexcept {
  return NewTexture(Image, Wrap, false, X, Y, Width, Height, Brush);
}

Status GdipCreateTexture2I(GpImage* Image, WrapMode Wrap, std::int32_t X, std::int32_t Y,
                           std::int32_t Width, std::int32_t Height, GpTexture** Brush) noexcept {
  return NewTexture(Image, Wrap, false, X, Y, Width, Height, Brush);
}

namespace {

// With attributes, a texture takes their wrap mode when one is set.
WrapMode AttributesWrap(const GpImageAttributes* Attributes) {
  // Without attributes, or with no wrap mode set in them, the texture tiles.
  return Attributes && Attributes->HasWrap ? Attributes->Wrap : WrapModeTile;
}

}  // namespace

Status GdipCreateTextureIA(GpImage* Image, const GpImageAttributes* Attributes, float X, float Y,
                           float Width, float Height, GpTexture** Brush) noexcept {
  return NewTexture(Image, AttributesWrap(Attributes), false, X, Y, Width, Height, Brush,
                    Attributes);
}

Status GdipCreateTextureIAI(GpImage* Image, const GpImageAttributes* Attributes, std::int32_t X,
                            std::int32_t Y, std::int32_t Width, std::int32_t Height,
                            GpTexture** Brush) noexcept {
  return NewTexture(Image, AttributesWrap(Attributes), false, X, Y, Width, Height, Brush,
                    Attributes);
}

Status GdipResetTextureTransform(GpTexture* Brush) noexcept {
  TTextureBrush* texture = AsTexture(Brush);
  if (!texture) return InvalidParameter;
  cairo_matrix_init_identity(&texture->Transform);
  return Ok;
}

Status GdipTranslateTextureTransform(GpTexture* Brush, float Dx, float Dy,
                                     MatrixOrder Order) noexcept {
  // Non-finite offsets are refused before the brush is checked.
  if (!AllFinite({Dx, Dy})) return InvalidParameter;
  cairo_matrix_t op;
  cairo_matrix_init_translate(&op, Dx, Dy);
  return ChangeTextureTransform(Brush, op, Order);
}

Status GdipScaleTextureTransform(GpTexture* Brush, float Sx, float Sy, MatrixOrder Order) noexcept {
  if (!AllFinite({Sx, Sy})) return InvalidParameter;
  cairo_matrix_t op;
  cairo_matrix_init_scale(&op, Sx, Sy);
  return ChangeTextureTransform(Brush, op, Order);
}

Status GdipRotateTextureTransform(GpTexture* Brush, float Angle, MatrixOrder Order) noexcept {
  if (!AllFinite({Angle})) return InvalidParameter;
  return ChangeTextureTransform(Brush, RotationMatrix(Angle), Order);
}

Status GdipSetTextureWrapMode(GpTexture* Brush, WrapMode Wrap) noexcept {
  TTextureBrush* texture = AsTexture(Brush);
  if (!texture || !ValidWrapMode(Wrap)) return InvalidParameter;
  texture->Wrap = Wrap;
  return Ok;
}

Status GdipGetTextureWrapMode(GpTexture* Brush, WrapMode* Wrap) noexcept {
  TTextureBrush* texture = AsTexture(Brush);
  if (!texture || !Wrap) return InvalidParameter;
  *Wrap = texture->Wrap;
  return Ok;
}

Status GdipGetTextureImage(GpTexture* Brush, GpImage** Image) noexcept {
  TTextureBrush* texture = AsTexture(Brush);
  if (!texture || !Image) return InvalidParameter;
  return Guarded([&] {
    *Image = NewBitmapImage(*texture->Pixels, texture->Format, texture->RawFormat).release();
    return Ok;
  });
}

}  // namespace nephora::gdiplus
