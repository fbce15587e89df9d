#pragma once
// Brushes of the flat drawing interface. A brush paints in world coordinates (the drawing
// surface's transform applies to it as to the shape it fills), except hatches, which lie on
// the surface's pixels.

#include <cstdint>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

/// How a texture or gradient continues beyond its tile: repeated, mirrored on every other
/// tile across X, Y or both, or not at all (Clamp).
enum WrapMode : std::int32_t {
  WrapModeTile,
  WrapModeTileFlipX,
  WrapModeTileFlipY,
  WrapModeTileFlipXY,
  WrapModeClamp
};

enum LinearGradientMode : std::int32_t {
  LinearGradientModeHorizontal,
  LinearGradientModeVertical,
  LinearGradientModeForwardDiagonal,
  LinearGradientModeBackwardDiagonal
};

/// The patterns of hatch brushes: 8x8 pixels of foreground and background colour, laid on the
/// surface's pixels whatever the transform.
enum HatchStyle : std::int32_t {
  HatchStyleHorizontal,
  HatchStyleVertical,
  HatchStyleForwardDiagonal,
  HatchStyleBackwardDiagonal,
  HatchStyleCross,
  HatchStyleDiagonalCross,
  HatchStyle05Percent,
  HatchStyle10Percent,
  HatchStyle20Percent,
  HatchStyle25Percent,
  HatchStyle30Percent,
  HatchStyle40Percent,
  HatchStyle50Percent,
  HatchStyle60Percent,
  HatchStyle70Percent,
  HatchStyle75Percent,
  HatchStyle80Percent,
  HatchStyle90Percent,
  HatchStyleLightDownwardDiagonal,
  HatchStyleLightUpwardDiagonal,
  HatchStyleDarkDownwardDiagonal,
  HatchStyleDarkUpwardDiagonal,
  HatchStyleWideDownwardDiagonal,
  HatchStyleWideUpwardDiagonal,
  HatchStyleLightVertical,
  HatchStyleLightHorizontal,
  HatchStyleNarrowVertical,
  HatchStyleNarrowHorizontal,
  HatchStyleDarkVertical,
  HatchStyleDarkHorizontal,
  HatchStyleDashedDownwardDiagonal,
  HatchStyleDashedUpwardDiagonal,
  HatchStyleDashedHorizontal,
  HatchStyleDashedVertical,
  HatchStyleSmallConfetti,
  HatchStyleLargeConfetti,
  HatchStyleZigZag,
  HatchStyleWave,
  HatchStyleDiagonalBrick,
  HatchStyleHorizontalBrick,
  HatchStyleWeave,
  HatchStylePlaid,
  HatchStyleDivot,
  HatchStyleDottedGrid,
  HatchStyleDottedDiamond,
  HatchStyleShingle,
  HatchStyleTrellis,
  HatchStyleSphere,
  HatchStyleSmallGrid,
  HatchStyleSmallCheckerBoard,
  HatchStyleLargeCheckerBoard,
  HatchStyleOutlinedDiamond,
  HatchStyleSolidDiamond,
  HatchStyleTotal,
  HatchStyleLargeGrid = HatchStyleCross,
  HatchStyleMin = HatchStyleHorizontal,
  HatchStyleMax = HatchStyleTotal - 1
};

Status GdipDeleteBrush(GpBrush* Brush) noexcept;
Status GdipGetBrushType(GpBrush* Brush, BrushType* Type) noexcept;

Status GdipCreateSolidFill(ARGB Color, GpSolidFill** Brush) noexcept;

// ---- Hatches --------------------------------------------------------------------------------

Status GdipCreateHatchBrush(HatchStyle Style, ARGB ForeColor, ARGB BackColor,
                            GpHatch** Brush) noexcept;
Status GdipGetHatchStyle(GpHatch* Brush, HatchStyle* Style) noexcept;
Status GdipGetHatchForegroundColor(GpHatch* Brush, ARGB* Color) noexcept;
Status GdipGetHatchBackgroundColor(GpHatch* Brush, ARGB* Color) noexcept;

// ---- Textures -------------------------------------------------------------------------------
// A texture copies the image's pixels (or the part given); its tile starts at the world
// origin and goes through the brush's own transform. Metafiles answer NotImplemented.

Status GdipCreateTexture(GpImage* Image, WrapMode Wrap, GpTexture** Brush) noexcept;
/// The part X, Y, Width, Height of the image, which must lie inside it.
Status GdipCreateTexture2(GpImage* Image, WrapMode Wrap, float X, float Y, float Width,
                          float Height, GpTexture** Brush) noexcept;
Status GdipCreateTexture2I(GpImage* Image, WrapMode Wrap, std::int32_t X, std::int32_t Y,
                           std::int32_t Width, std::int32_t Height, GpTexture** Brush) noexcept;
/// As GdipCreateTexture2, with the bitmap adjustments of Attributes (may be nil) applied to
/// the pixels taken, in the attributes' wrap mode when they have one, else WrapModeTile.
Status GdipCreateTextureIA(GpImage* Image, const GpImageAttributes* Attributes, float X, float Y,
                           float Width, float Height, GpTexture** Brush) noexcept;
Status GdipCreateTextureIAI(GpImage* Image, const GpImageAttributes* Attributes, std::int32_t X,
                            std::int32_t Y, std::int32_t Width, std::int32_t Height,
                            GpTexture** Brush) noexcept;
Status GdipResetTextureTransform(GpTexture* Brush) noexcept;
Status GdipTranslateTextureTransform(GpTexture* Brush, float Dx, float Dy,
                                     MatrixOrder Order) noexcept;
Status GdipScaleTextureTransform(GpTexture* Brush, float Sx, float Sy, MatrixOrder Order) noexcept;
Status GdipRotateTextureTransform(GpTexture* Brush, float Angle, MatrixOrder Order) noexcept;
Status GdipSetTextureWrapMode(GpTexture* Brush, WrapMode Wrap) noexcept;
Status GdipGetTextureWrapMode(GpTexture* Brush, WrapMode* Wrap) noexcept;
/// A new image of the texture's pixels; the caller disposes it.
Status GdipGetTextureImage(GpTexture* Brush, GpImage** Image) noexcept;

// ---- Linear gradients -----------------------------------------------------------------------
// From the first colour to the second, repeated beyond (WrapModeTile; TileFlipX and
// TileFlipXY mirror every other repeat; Clamp is refused).

Status GdipCreateLineBrush(const TGPPointF* Point1, const TGPPointF* Point2, ARGB Color1,
                           ARGB Color2, WrapMode Wrap, GpLineGradient** Brush) noexcept;
Status GdipCreateLineBrushI(const TGPPoint* Point1, const TGPPoint* Point2, ARGB Color1,
                            ARGB Color2, WrapMode Wrap, GpLineGradient** Brush) noexcept;
/// Across the rectangle: left to right, top to bottom, or corner to opposite corner (the
/// diagonal modes give the two corners their pure colours).
Status GdipCreateLineBrushFromRect(const TGPRectF* Rect, ARGB Color1, ARGB Color2,
                                   LinearGradientMode Mode, WrapMode Wrap,
                                   GpLineGradient** Brush) noexcept;
Status GdipCreateLineBrushFromRectI(const TGPRect* Rect, ARGB Color1, ARGB Color2,
                                    LinearGradientMode Mode, WrapMode Wrap,
                                    GpLineGradient** Brush) noexcept;
/// Along Angle degrees (clockwise from the x axis), spanning the rectangle so that its first
/// and last corners along that direction get the pure colours. Scalable: the angle is taken
/// in the unit square and stretched with the rectangle.
Status GdipCreateLineBrushFromRectWithAngle(const TGPRectF* Rect, ARGB Color1, ARGB Color2,
                                            float Angle, bool Scalable, WrapMode Wrap,
                                            GpLineGradient** Brush) noexcept;
Status GdipCreateLineBrushFromRectWithAngleI(const TGPRect* Rect, ARGB Color1, ARGB Color2,
                                             float Angle, bool Scalable, WrapMode Wrap,
                                             GpLineGradient** Brush) noexcept;
/// Colours blend in linear light (gamma 2.2) when set.
Status GdipSetLineGammaCorrection(GpLineGradient* Brush, bool UseGammaCorrection) noexcept;
/// Count colours at positions from 0 (the start) to 1 (the end), rising, in place of the two
/// colours; fewer than two answer InvalidParameter.
Status GdipSetLinePresetBlend(GpLineGradient* Brush, const ARGB* Colors, const float* Positions,
                              std::int32_t Count) noexcept;

// ---- Path gradients -------------------------------------------------------------------------
// From the centre colour at the centre point to a colour at each point of the path's outline.
// Clamp (the default) paints inside the path only; the other wrap modes tile the path's
// bounding box.

Status GdipCreatePathGradientFromPath(const GpPath* Path, GpPathGradient** Brush) noexcept;
Status GdipGetPathGradientCenterColor(GpPathGradient* Brush, ARGB* Color) noexcept;
Status GdipSetPathGradientCenterColor(GpPathGradient* Brush, ARGB Color) noexcept;
/// The default centre is the mean of the path's points.
Status GdipGetPathGradientCenterPoint(GpPathGradient* Brush, TGPPointF* Point) noexcept;
Status GdipSetPathGradientCenterPoint(GpPathGradient* Brush, const TGPPointF* Point) noexcept;
Status GdipGetPathGradientCenterPointI(GpPathGradient* Brush, TGPPoint* Point) noexcept;
Status GdipSetPathGradientCenterPointI(GpPathGradient* Brush, const TGPPoint* Point) noexcept;
/// The number of points of the path (Bezier control points included).
Status GdipGetPathGradientPointCount(GpPathGradient* Brush, std::int32_t* Count) noexcept;
/// 1 while every point has the same surround colour (white at first), else the point count.
Status GdipGetPathGradientSurroundColorCount(GpPathGradient* Brush, std::int32_t* Count) noexcept;
/// Reads the surround colours (as many as their count says) and sets Count to that number;
/// InsufficientBuffer, and Count untouched, when Count is below it.
Status GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* Brush, ARGB* Colors,
                                                  std::int32_t* Count) noexcept;
/// Sets the colours of the first Count points, 1 to the point count; the points beyond take
/// the last colour. Count stays the number of colours taken.
Status GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* Brush, const ARGB* Colors,
                                                  std::int32_t* Count) noexcept;
/// Positions run from the outline (0) to the centre (1); the colours replace the centre and
/// surround colours while set.
Status GdipSetPathGradientPresetBlend(GpPathGradient* Brush, const ARGB* Colors,
                                      const float* Positions, std::int32_t Count) noexcept;
Status GdipSetPathGradientGammaCorrection(GpPathGradient* Brush, bool UseGammaCorrection) noexcept;
Status GdipSetPathGradientWrapMode(GpPathGradient* Brush, WrapMode Wrap) noexcept;
Status GdipGetPathGradientWrapMode(GpPathGradient* Brush, WrapMode* Wrap) noexcept;

}  // namespace nephora::gdiplus
