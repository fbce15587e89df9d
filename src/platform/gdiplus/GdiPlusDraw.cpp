// Outlines with a pen, filled paths and clipping on a drawing surface.

#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusShape_p.h"
#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

namespace {

// Outlines the shape Make builds (in world coordinates) with Pen.
template <class F>
Status StrokeOn(GpGraphics* Graphics, GpPen* Pen, std::initializer_list<double> Values, F&& Make) {
  // Values are checked as finite before Make runs, so the lambdas build shapes straight from the
  // raw numbers. Graphics and Pen are checked here rather than in each caller.
  if (!Graphics || !Pen || !AllFinite(Values)) return InvalidParameter;
  return Guarded([&] {
    TShape shape;
    Make(shape);
    return Graphics->Stroke(*Pen, shape);
  });
}

// Serves both float and integer points. Each point is checked here because the points are not
// passed to StrokeOn as Values. The figure is closed, so the last point joins the first.
template <class P>
Status StrokePolygon(GpGraphics* Graphics, GpPen* Pen, const P* Points, std::int32_t Count) {
  if (!Points || Count < 2) return InvalidParameter;
  for (std::int32_t i = 0; i < Count; ++i)
    if (!AllFinite({static_cast<double>(Points[i].X), static_cast<double>(Points[i].Y)}))
      return InvalidParameter;
  return StrokeOn(Graphics, Pen, {},
                  [&](TShape& S) { S.Path.AddClosed(PolygonPoints(Points, Count)); });
}

}  // namespace

// The fill rule comes from the path's own mode. The path's data is copied into the shape, so the
// path itself is not altered.
Status GdipFillPath(GpGraphics* Graphics, GpBrush* Brush, GpPath* Path) noexcept {
  if (!Graphics || !Brush || !Path) return InvalidParameter;
  return Guarded([&] {
    TShape shape;
    shape.Path = Path->Data;
    return Graphics->Fill(*Brush, CairoFillRule(Path->Mode), shape);
  });
}

Status GdipDrawPath(GpGraphics* Graphics, GpPen* Pen, GpPath* Path) noexcept {
  // Path is checked here because the lambda dereferences it. Graphics and Pen are checked by
  // StrokeOn.
  if (!Path) return InvalidParameter;
  return StrokeOn(Graphics, Pen, {}, [&](TShape& S) { S.Path = Path->Data; });
}

Status GdipDrawLine(GpGraphics* Graphics, GpPen* Pen, float X1, float Y1, float X2,
                    float Y2) noexcept {
  return StrokeOn(Graphics, Pen, {X1, Y1, X2, Y2}, [&](TShape& S) {
    // One open figure: a start point and a single line point.
    S.Path.Figures.push_back({{{X1, Y1, TPathPoint::ppStart}, {X2, Y2, TPathPoint::ppLine}}});
  });
}

Status GdipDrawRectangle(GpGraphics* Graphics, GpPen* Pen, float X, float Y, float Width,
                         float Height) noexcept {
  return StrokeOn(Graphics, Pen, {X, Y, Width, Height}, [&](TShape& S) {
    // With zero or negative width or height, an empty shape still goes to Stroke.
    if (Width > 0 && Height > 0) S.AddRectangle(X, Y, Width, Height);
  });
}

Status GdipDrawPolygon(GpGraphics* Graphics, GpPen* Pen, const TGPPointF* Points,
                       std::int32_t Count) noexcept {
  return StrokePolygon(Graphics, Pen, Points, Count);
}

Status GdipDrawPolygonI(GpGraphics* Graphics, GpPen* Pen, const TGPPoint* Points,
                        std::int32_t Count) noexcept {
  return StrokePolygon(Graphics, Pen, Points, Count);
}

Status GdipDrawEllipse(GpGraphics* Graphics, GpPen* Pen, float X, float Y, float Width,
                       float Height) noexcept {
  return StrokeOn(Graphics, Pen, {X, Y, Width, Height}, [&](TShape& S) {
    if (Width <= 0 || Height <= 0) return;
    // The ellipse starts at its rightmost point (angle 0). X 10, Y 20, Width 40 and Height 30 give
    // (50, 35). Width is widened to double before the add.
    TFigure& f = S.Path.FigureFrom(X + static_cast<double>(Width), Y + Height / 2.0);
    // A 360-degree sweep traces the whole ellipse, which is then closed.
    TPathData::AppendArc(f, X, Y, Width, Height, 0, 360);
    f.Closed = true;
  });
}

Status GdipDrawEllipseI(GpGraphics* Graphics, GpPen* Pen, std::int32_t X, std::int32_t Y,
                        std::int32_t Width, std::int32_t Height) noexcept {
  // Integers beyond 2^24 lose precision in the float conversion.
  return GdipDrawEllipse(Graphics, Pen, static_cast<float>(X), static_cast<float>(Y),
                         static_cast<float>(Width), static_cast<float>(Height));
}

Status GdipDrawArc(GpGraphics* Graphics, GpPen* Pen, float X, float Y, float Width, float Height,
                   float StartAngle, float SweepAngle) noexcept {
  return StrokeOn(Graphics, Pen, {X, Y, Width, Height, StartAngle, SweepAngle}, [&](TShape& S) {
    if (Width <= 0 || Height <= 0) return;
    double sx, sy;
    // The figure must begin at the point for StartAngle, or the arc would be joined by a line from
    // elsewhere.
    TPathData::ArcStart(X, Y, Width, Height, StartAngle, sx, sy);
    TPathData::AppendArc(S.Path.FigureFrom(sx, sy), X, Y, Width, Height, StartAngle, SweepAngle);
  });
}

// ---- Clipping -------------------------------------------------------------------------------

Status GdipSetClipRect(GpGraphics* Graphics, float X, float Y, float Width, float Height,
                       CombineMode Mode) noexcept {
  // Width and height are checked as finite but not for sign.
  if (!Graphics || !ValidCombineMode(Mode) || !AllFinite({X, Y, Width, Height}))
    return InvalidParameter;
  return Guarded([&] {
    TShape shape;
    shape.AddRectangle(X, Y, Width, Height);
    // The rectangle always uses the winding rule. The mask is built at the surface's size with the
    // world transform in force at this call.
    Graphics->CombineClip(ShapeMask(shape, CAIRO_FILL_RULE_WINDING, Graphics->World,
                                    Graphics->Width(), Graphics->Height()),
                          Mode);
    return Ok;
  });
}

Status GdipSetClipPath(GpGraphics* Graphics, GpPath* Path, CombineMode Mode) noexcept {
  if (!Graphics || !Path || !ValidCombineMode(Mode)) return InvalidParameter;
  return Guarded([&] {
    TShape shape;
    shape.Path = Path->Data;
    // Unlike the rectangle, the path's own fill mode decides which parts are inside.
    Graphics->CombineClip(ShapeMask(shape, CairoFillRule(Path->Mode), Graphics->World,
                                    Graphics->Width(), Graphics->Height()),
                          Mode);
    return Ok;
  });
}

Status GdipSetClipRegion(GpGraphics* Graphics, GpRegion* Region, CombineMode Mode) noexcept {
  if (!Graphics || !Region || !ValidCombineMode(Mode)) return InvalidParameter;
  return Guarded([&] {
    Graphics->CombineClip(
        RegionMask(*Region, Graphics->World, Graphics->Width(), Graphics->Height()), Mode);
    return Ok;
  });
}

Status GdipResetClip(GpGraphics* Graphics) noexcept {
  if (!Graphics) return InvalidParameter;
  // Destroying and then nulling Clip keeps the released surface from being used or destroyed
  // again.
  if (Graphics->Clip) cairo_surface_destroy(Graphics->Clip);
  Graphics->Clip = nullptr;
  return Ok;
}

}  // namespace nephora::gdiplus
