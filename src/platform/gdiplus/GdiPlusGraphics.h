#pragma once
// Drawing surfaces of the flat drawing interface: on a canvas's device context or on a
// bitmap; the world transform, the quality settings, fills and images.

#include <cstdint>

#include "platform/gdiplus/GdiPlusRegion.h"
#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

/// A surface that draws on the pixels behind a device context: TCanvas::Handle() (platform/
/// Graphics.h). It stays valid while the canvas keeps its size; call the canvas's Changed()
/// after drawing. The surface keeps a state of its own (transform, settings), apart from the
/// canvas's.
Status GdipCreateFromHDC(void* Hdc, GpGraphics** Graphics) noexcept;
/// A surface on a bitmap's pixels; a metafile answers NotImplemented. While it is open the
/// bitmap cannot be turned (ObjectBusy), and disposing the bitmap first leaves the surface
/// drawing on pixels that nothing reads.
Status GdipGetImageGraphicsContext(GpImage* Image, GpGraphics** Graphics) noexcept;
/// Deleting a surface releases its device context.
Status GdipDeleteGraphics(GpGraphics* Graphics) noexcept;

/// A device context on the surface's pixels (a Cairo context, as TCanvas::Handle() is), with
/// no transform and no clip, for drawing with Cairo or for GdipCreateFromHDC. One at a time:
/// a second answers ObjectBusy until the first is released.
Status GdipGetDC(GpGraphics* Graphics, void** Hdc) noexcept;
/// Releases the context GdipGetDC gave (any other answers InvalidParameter).
Status GdipReleaseDC(GpGraphics* Graphics, void* Hdc) noexcept;

/// Paints every pixel with Color (alpha included), whatever the transform.
Status GdipGraphicsClear(GpGraphics* Graphics, ARGB Color) noexcept;
/// Drawing is done when each call returns; this only makes sure the pixels show it.
Status GdipFlush(GpGraphics* Graphics, FlushIntention Intention) noexcept;

// World transform: maps the coordinates of every shape, brush and image to the surface's
// pixels. A transform without an inverse answers InvalidParameter and changes nothing.
Status GdipSetWorldTransform(GpGraphics* Graphics, const GpMatrix* Matrix) noexcept;
Status GdipResetWorldTransform(GpGraphics* Graphics) noexcept;
Status GdipMultiplyWorldTransform(GpGraphics* Graphics, const GpMatrix* Matrix,
                                  MatrixOrder Order) noexcept;
Status GdipTranslateWorldTransform(GpGraphics* Graphics, float Dx, float Dy,
                                   MatrixOrder Order) noexcept;
Status GdipScaleWorldTransform(GpGraphics* Graphics, float Sx, float Sy,
                               MatrixOrder Order) noexcept;
Status GdipRotateWorldTransform(GpGraphics* Graphics, float Angle, MatrixOrder Order) noexcept;

Status GdipSetSmoothingMode(GpGraphics* Graphics, SmoothingMode Mode) noexcept;
Status GdipGetSmoothingMode(GpGraphics* Graphics, SmoothingMode* Mode) noexcept;
Status GdipSetCompositingQuality(GpGraphics* Graphics, CompositingQuality Quality) noexcept;
Status GdipGetCompositingQuality(GpGraphics* Graphics, CompositingQuality* Quality) noexcept;
Status GdipSetTextRenderingHint(GpGraphics* Graphics, TextRenderingHint Hint) noexcept;
Status GdipGetTextRenderingHint(GpGraphics* Graphics, TextRenderingHint* Hint) noexcept;

// Fills. A rectangle or ellipse of zero or negative width or height fills nothing; a
// polygon needs at least three points.
Status GdipFillRectangle(GpGraphics* Graphics, GpBrush* Brush, float X, float Y, float Width,
                         float Height) noexcept;
Status GdipFillPolygon(GpGraphics* Graphics, GpBrush* Brush, const TGPPointF* Points,
                       std::int32_t Count, FillMode Mode) noexcept;
Status GdipFillPolygonI(GpGraphics* Graphics, GpBrush* Brush, const TGPPoint* Points,
                        std::int32_t Count, FillMode Mode) noexcept;
Status GdipFillEllipse(GpGraphics* Graphics, GpBrush* Brush, float X, float Y, float Width,
                       float Height) noexcept;
Status GdipFillEllipseI(GpGraphics* Graphics, GpBrush* Brush, std::int32_t X, std::int32_t Y,
                        std::int32_t Width, std::int32_t Height) noexcept;

// Filled paths, and outlines with a pen. A rectangle or ellipse of zero or negative width or
// height draws nothing.
Status GdipFillPath(GpGraphics* Graphics, GpBrush* Brush, GpPath* Path) noexcept;
Status GdipDrawPath(GpGraphics* Graphics, GpPen* Pen, GpPath* Path) noexcept;
Status GdipDrawLine(GpGraphics* Graphics, GpPen* Pen, float X1, float Y1, float X2,
                    float Y2) noexcept;
Status GdipDrawRectangle(GpGraphics* Graphics, GpPen* Pen, float X, float Y, float Width,
                         float Height) noexcept;
Status GdipDrawPolygon(GpGraphics* Graphics, GpPen* Pen, const TGPPointF* Points,
                       std::int32_t Count) noexcept;
Status GdipDrawPolygonI(GpGraphics* Graphics, GpPen* Pen, const TGPPoint* Points,
                        std::int32_t Count) noexcept;
Status GdipDrawEllipse(GpGraphics* Graphics, GpPen* Pen, float X, float Y, float Width,
                       float Height) noexcept;
Status GdipDrawEllipseI(GpGraphics* Graphics, GpPen* Pen, std::int32_t X, std::int32_t Y,
                        std::int32_t Width, std::int32_t Height) noexcept;
/// As GdipAddPathArc.
Status GdipDrawArc(GpGraphics* Graphics, GpPen* Pen, float X, float Y, float Width, float Height,
                   float StartAngle, float SweepAngle) noexcept;

// Clipping: every drawing call, clearing included, changes only the pixels inside the clip.
// The shape is taken under the current world transform and the clip then stays on the
// surface's pixels when the transform changes. No clip at first (all pixels).
Status GdipSetClipRect(GpGraphics* Graphics, float X, float Y, float Width, float Height,
                       CombineMode Mode) noexcept;
Status GdipSetClipPath(GpGraphics* Graphics, GpPath* Path, CombineMode Mode) noexcept;
Status GdipSetClipRegion(GpGraphics* Graphics, GpRegion* Region, CombineMode Mode) noexcept;
Status GdipResetClip(GpGraphics* Graphics) noexcept;

// Images (bitmaps; a metafile answers NotImplemented). An image is 96 pixels per inch: at a
// point it is drawn at its size in pixels.
Status GdipDrawImage(GpGraphics* Graphics, GpImage* Image, float X, float Y) noexcept;
Status GdipDrawImageI(GpGraphics* Graphics, GpImage* Image, std::int32_t X,
                      std::int32_t Y) noexcept;
Status GdipDrawImageRect(GpGraphics* Graphics, GpImage* Image, float X, float Y, float Width,
                         float Height) noexcept;
Status GdipDrawImageRectI(GpGraphics* Graphics, GpImage* Image, std::int32_t X, std::int32_t Y,
                          std::int32_t Width, std::int32_t Height) noexcept;
/// The source rectangle, in SrcUnit (not UnitWorld) at 96 pixels per inch, drawn into the
/// destination rectangle, with the colour adjustments and the wrap mode of Attributes (may be
/// nil; GdiPlusAttributes.h). Callback, when given, is asked once before drawing.
Status GdipDrawImageRectRect(GpGraphics* Graphics, GpImage* Image, float DstX, float DstY,
                             float DstWidth, float DstHeight, float SrcX, float SrcY,
                             float SrcWidth, float SrcHeight, Unit SrcUnit,
                             const GpImageAttributes* Attributes, DrawImageAbort Callback,
                             void* CallbackData) noexcept;

}  // namespace nephora::gdiplus
