#pragma once
// Paths of the flat drawing interface: figures of lines and Bezier curves. Lines, arcs,
// curves and Beziers continue the open figure (joined by a line from its last point);
// rectangles, ellipses, polygons and pies are closed figures of their own. Angles are in
// degrees, clockwise, measured on the ellipse from its centre.

#include <cstdint>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

Status GdipCreatePath(FillMode Mode, GpPath** Path) noexcept;
Status GdipDeletePath(GpPath* Path) noexcept;
Status GdipResetPath(GpPath* Path) noexcept;
Status GdipGetPathFillMode(GpPath* Path, FillMode* Mode) noexcept;
Status GdipSetPathFillMode(GpPath* Path, FillMode Mode) noexcept;
/// Closes the open figure; what is added next starts a new one.
Status GdipClosePathFigure(GpPath* Path) noexcept;

Status GdipAddPathLine(GpPath* Path, float X1, float Y1, float X2, float Y2) noexcept;
/// Lines through Count points (at least one).
Status GdipAddPathLine2(GpPath* Path, const TGPPointF* Points, std::int32_t Count) noexcept;
Status GdipAddPathLine2I(GpPath* Path, const TGPPoint* Points, std::int32_t Count) noexcept;
Status GdipAddPathRectangle(GpPath* Path, float X, float Y, float Width, float Height) noexcept;
Status GdipAddPathRectangleI(GpPath* Path, std::int32_t X, std::int32_t Y, std::int32_t Width,
                             std::int32_t Height) noexcept;
/// Part of the ellipse in the box, from StartAngle over SweepAngle (negative: anticlockwise).
Status GdipAddPathArc(GpPath* Path, float X, float Y, float Width, float Height, float StartAngle,
                      float SweepAngle) noexcept;
/// The arc closed through the ellipse's centre.
Status GdipAddPathPie(GpPath* Path, float X, float Y, float Width, float Height, float StartAngle,
                      float SweepAngle) noexcept;
Status GdipAddPathEllipse(GpPath* Path, float X, float Y, float Width, float Height) noexcept;
/// At least three points.
Status GdipAddPathPolygon(GpPath* Path, const TGPPointF* Points, std::int32_t Count) noexcept;
Status GdipAddPathPolygonI(GpPath* Path, const TGPPoint* Points, std::int32_t Count) noexcept;
/// A cardinal spline through Count points (at least two), tension 0.5 unless given: 0 gives
/// straight lines.
Status GdipAddPathCurve(GpPath* Path, const TGPPointF* Points, std::int32_t Count) noexcept;
Status GdipAddPathCurveI(GpPath* Path, const TGPPoint* Points, std::int32_t Count) noexcept;
Status GdipAddPathCurve2(GpPath* Path, const TGPPointF* Points, std::int32_t Count,
                         float Tension) noexcept;
Status GdipAddPathCurve2I(GpPath* Path, const TGPPoint* Points, std::int32_t Count,
                          float Tension) noexcept;
Status GdipAddPathBezier(GpPath* Path, float X1, float Y1, float X2, float Y2, float X3, float Y3,
                         float X4, float Y4) noexcept;

}  // namespace nephora::gdiplus
