// Paths: figures of points (lines and cubic Bezier curves), replayed into Cairo when drawn.

#include "platform/gdiplus/GdiPlusPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

std::size_t TPathData::PointCount() const noexcept {
  std::size_t n = 0;
  // The total of all figures' points, start points included.
  for (const auto& f : Figures) n += f.Points.size();
  return n;
}

TFigure& TPathData::FigureFrom(double X, double Y) {
  // While a figure is open, the new start is joined from its last point by a line, and a start
  // equal to that point adds nothing. Otherwise a fresh figure opens with a ppStart point and
  // stays open for later additions.
  if (Continues && !Figures.empty()) {
    TFigure& open = Figures.back();
    const TPathPoint& last = open.Points.back();
    if (last.X != X || last.Y != Y) open.Points.push_back({X, Y, TPathPoint::ppLine});
    return open;
  }
  Figures.emplace_back();
  Figures.back().Points.push_back({X, Y, TPathPoint::ppStart});
  Continues = true;
  return Figures.back();
}

void TPathData::AddClosed(const std::vector<TPathPoint>& Points) {
  TFigure figure;
  // The first point becomes ppStart and the rest ppLine, whatever kinds the input points had.
  for (const auto& p : Points)
    figure.Points.push_back(
        {p.X, p.Y, figure.Points.empty() ? TPathPoint::ppStart : TPathPoint::ppLine});
  figure.Closed = true;
  Figures.push_back(std::move(figure));
  // The figure is already closed, so the next addition must start a new one.
  Continues = false;
}

namespace {

// The parameter of the ellipse point that lies on the ray at Degrees from the centre.
double EllipseParameter(double A, double B, double Degrees) {
  // The ray's angle is turned into the ellipse parameter t, where (a cos t, b sin t) lies on the
  // ray. For a = 2, b = 1 and 45 degrees this gives atan2(2, 1) ≈ 63.4 degrees, whose point
  // (0.894, 0.894) is on the 45 degree ray. A flat or empty box keeps the plain angle.
  const double r = Degrees * std::numbers::pi / 180.0;
  if (A <= 0 || B <= 0) return r;
  return std::atan2(A * std::sin(r), B * std::cos(r));
}

}  // namespace

void TPathData::ArcStart(double X, double Y, double Width, double Height, double StartAngle,
                         double& PX, double& PY) {
  const double a = Width / 2, b = Height / 2;
  const double t = EllipseParameter(a, b, StartAngle);
  // Measured from the centre (X + a, Y + b); with y pointing down, positive angles run clockwise.
  PX = X + a + a * std::cos(t);
  PY = Y + b + b * std::sin(t);
}

void TPathData::AppendArc(TFigure& Figure, double X, double Y, double Width, double Height,
                          double StartAngle, double SweepAngle) {
  const double a = Width / 2, b = Height / 2, cx = X + a, cy = Y + b;
  const double t0 = EllipseParameter(a, b, StartAngle);
  double delta;
  if (std::abs(SweepAngle) >= 360) {
    // A sweep of a full turn or more becomes exactly one turn in the sweep's direction, because
    // parameter differences could not express it.
    delta = std::copysign(2 * std::numbers::pi, SweepAngle);
  } else {
    // atan2 answers within (-pi, pi], so the raw difference may run the wrong way. For example,
    // start 170 and sweep 20 on a circle give 170 and -170 degrees, a difference of -340 that the
    // next line lifts to 20.
    delta = EllipseParameter(a, b, StartAngle + SweepAngle) - t0;
    if (SweepAngle > 0 && delta < 0) delta += 2 * std::numbers::pi;
    if (SweepAngle < 0 && delta > 0) delta -= 2 * std::numbers::pi;
  }
  // A sweep that comes to zero adds nothing, and the figure keeps only the start point its caller
  // put there.
  if (delta == 0) return;
  // Pieces of at most a quarter turn, each a cubic Bezier curve.
  const int pieces = static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9));
  // pieces is the number of quarter turns rounded up. The 1e-9 keeps an exact quarter from
  // counting as two through rounding error, so a full turn gives four pieces.
  const double step = delta / pieces;
  // Standard cubic handle length for a circular arc of angle step, stretched per axis by a and b
  // below.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double t = t0;
  for (int i = 0; i < pieces; ++i) {
    const double t1 = t + step;
    const double x0 = cx + a * std::cos(t), y0 = cy + b * std::sin(t);
    const double x1 = cx + a * std::cos(t1), y1 = cy + b * std::sin(t1);
    // Handles follow the tangent (-a sin t, b cos t), forward from the piece's start and backward
    // from its end. Each piece adds three ppBezier points after the point already in the figure.
    Figure.Points.push_back(
        {x0 - k * a * std::sin(t), y0 + k * b * std::cos(t), TPathPoint::ppBezier});
    Figure.Points.push_back(
        {x1 + k * a * std::sin(t1), y1 - k * b * std::cos(t1), TPathPoint::ppBezier});
    Figure.Points.push_back({x1, y1, TPathPoint::ppBezier});
    t = t1;
  }
}

// Replays figures in order without touching Cairo's fill rule or current state beyond the path.
// Each ppBezier run is consumed three points at a time as one curve.
void AppendPathData(cairo_t* Cr, const TPathData& Data) {
  for (const auto& f : Data.Figures) {
    const auto& p = f.Points;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (p[i].Kind == TPathPoint::ppStart) {
        cairo_move_to(Cr, p[i].X, p[i].Y);
      } else if (p[i].Kind == TPathPoint::ppLine || i + 2 >= p.size()) {
        // A Bezier point with fewer than two points after it cannot make a curve and is drawn as a
        // line instead.
        cairo_line_to(Cr, p[i].X, p[i].Y);
      } else {
        cairo_curve_to(Cr, p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y);
        i += 2;
      }
    }
    // Only closed figures get close_path, so open ones keep separate end points for stroking.
    if (f.Closed) cairo_close_path(Cr);
  }
}

cairo_fill_rule_t CairoFillRule(FillMode Mode) noexcept {
  // Every mode other than winding becomes even-odd; callers validate the mode first.
  return Mode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

// ---- Calls ----------------------------------------------------------------------------------

namespace {

bool ValidFillMode(FillMode Mode) {
  return Mode == FillModeAlternate || Mode == FillModeWinding;
}

// Runs Add on the path's figures unless the path is nil or a value is not finite.
template <class F>
Status ChangePath(GpPath* Path, std::initializer_list<double> Values, F&& Add) {
  // Values are checked before Add runs, so a refused call leaves the path unchanged.
  if (!Path || !AllFinite(Values)) return InvalidParameter;
  return Guarded([&] {
    Add(Path->Data);
    return Ok;
  });
}

// Every coordinate is checked before any point is added, so a bad point anywhere adds nothing.
template <class P>
bool PointsFinite(const P* Points, std::int32_t Count) {
  for (std::int32_t i = 0; i < Count; ++i)
    if (!AllFinite({static_cast<double>(Points[i].X), static_cast<double>(Points[i].Y)}))
      return false;
  return true;
}

template <class P>
Status AddLinesThrough(GpPath* Path, const P* Points, std::int32_t Count) {
  // A single point still opens or extends a figure, joining the open one when its point differs
  // from the last.
  if (!Points || Count < 1 || !PointsFinite(Points, Count)) return InvalidParameter;
  return ChangePath(Path, {}, [&](TPathData& d) {
    TFigure& f = d.FigureFrom(Points[0].X, Points[0].Y);
    for (std::int32_t i = 1; i < Count; ++i)
      f.Points.push_back(
          {static_cast<double>(Points[i].X), static_cast<double>(Points[i].Y), TPathPoint::ppLine});
  });
}

template <class P>
Status AddPolygonThrough(GpPath* Path, const P* Points, std::int32_t Count) {
  // AddClosed sets the point kinds itself, so the corners carry only coordinates.
  if (!Points || Count < 3 || !PointsFinite(Points, Count)) return InvalidParameter;
  return ChangePath(Path, {}, [&](TPathData& d) {
    std::vector<TPathPoint> corners;
    for (std::int32_t i = 0; i < Count; ++i)
      corners.push_back({static_cast<double>(Points[i].X), static_cast<double>(Points[i].Y)});
    d.AddClosed(corners);
  });
}

// A cardinal spline: Bezier curves whose control points follow the neighbours' chord.
template <class P>
Status AddCardinalCurve(GpPath* Path, const P* Points, std::int32_t Count, float Tension) {
  // Tension must be finite as well; ChangePath checks it with the values.
  if (!Points || Count < 2 || !PointsFinite(Points, Count)) return InvalidParameter;
  return ChangePath(Path, {Tension}, [&](TPathData& d) {
    const auto at = [&](std::int32_t i) {
      // Neighbours before the first point and after the last are clamped to the ends, so end
      // segments reuse their own end point as the missing neighbour.
      const P& p = Points[std::clamp(i, 0, Count - 1)];
      return TPathPoint{static_cast<double>(p.X), static_cast<double>(p.Y)};
    };
    // For example, points (0, 0), (10, 0), (20, 10) with tension 0.5 give k = 1/6, and the first
    // segment's handles are (1.667, 0) and (6.667, -1.667). With tension 0 the handles fall on the
    // end points and the segments are straight.
    const double k = Tension / 3.0;
    TFigure& f = d.FigureFrom(at(0).X, at(0).Y);
    for (std::int32_t i = 0; i + 1 < Count; ++i) {
      const TPathPoint prev = at(i - 1), p0 = at(i), p1 = at(i + 1), next = at(i + 2);
      f.Points.push_back(
          {p0.X + k * (p1.X - prev.X), p0.Y + k * (p1.Y - prev.Y), TPathPoint::ppBezier});
      f.Points.push_back(
          {p1.X - k * (next.X - p0.X), p1.Y - k * (next.Y - p0.Y), TPathPoint::ppBezier});
      f.Points.push_back({p1.X, p1.Y, TPathPoint::ppBezier});
    }
  });
}

constexpr float DefaultTension = 0.5f;

}  // namespace

Status GdipCreatePath(FillMode Mode, GpPath** Path) noexcept {
  if (!Path || !ValidFillMode(Mode)) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    *Path = new GpPath{TPathData(), Mode};
    return Ok;
  });
}

Status GdipDeletePath(GpPath* Path) noexcept {
  if (!Path) return InvalidParameter;
  delete Path;
  return Ok;
}

Status GdipResetPath(GpPath* Path) noexcept {
  if (!Path) return InvalidParameter;
  Path->Data = TPathData();
  // The fill mode returns to alternate, not to the mode the path was created with.
  Path->Mode = FillModeAlternate;
  return Ok;
}

Status GdipGetPathFillMode(GpPath* Path, FillMode* Mode) noexcept {
  if (!Path || !Mode) return InvalidParameter;
  *Mode = Path->Mode;
  return Ok;
}

Status GdipSetPathFillMode(GpPath* Path, FillMode Mode) noexcept {
  if (!Path || !ValidFillMode(Mode)) return InvalidParameter;
  Path->Mode = Mode;
  return Ok;
}

Status GdipClosePathFigure(GpPath* Path) noexcept {
  if (!Path) return InvalidParameter;
  // Only an open figure is marked closed; either way the next addition starts a new figure, so
  // repeated calls change nothing.
  if (Path->Data.Continues && !Path->Data.Figures.empty()) Path->Data.Figures.back().Closed = true;
  Path->Data.Continues = false;
  return Ok;
}

Status GdipAddPathLine(GpPath* Path, float X1, float Y1, float X2, float Y2) noexcept {
  return ChangePath(Path, {X1, Y1, X2, Y2}, [&](TPathData& d) {
    // The start (X1, Y1) joins the open figure if there is one, then one line goes to (X2, Y2).
    d.FigureFrom(X1, Y1).Points.push_back({X2, Y2, TPathPoint::ppLine});
  });
}

Status GdipAddPathLine2(GpPath* Path, const TGPPointF* Points, std::int32_t Count) noexcept {
  return AddLinesThrough(Path, Points, Count);
}

Status GdipAddPathLine2I(GpPath* Path, const TGPPoint* Points, std::int32_t Count) noexcept {
  return AddLinesThrough(Path, Points, Count);
}

Status GdipAddPathRectangle(GpPath* Path, float X, float Y, float Width, float Height) noexcept {
  return ChangePath(Path, {X, Y, Width, Height}, [&](TPathData& d) {
    // A non-positive width or height adds nothing yet answers Ok. Corners run clockwise on a
    // y-down surface from the top-left.
    if (Width > 0 && Height > 0)
      d.AddClosed({{X, Y}, {X + Width, Y}, {X + Width, Y + Height}, {X, Y + Height}});
  });
}

Status GdipAddPathRectangleI(GpPath* Path, std::int32_t X, std::int32_t Y, std::int32_t Width,
                             std::int32_t Height) noexcept {
  return GdipAddPathRectangle(Path, static_cast<float>(X), static_cast<float>(Y),
                              static_cast<float>(Width), static_cast<float>(Height));
}

Status GdipAddPathArc(GpPath* Path, float X, float Y, float Width, float Height, float StartAngle,
                      float SweepAngle) noexcept {
  return ChangePath(Path, {X, Y, Width, Height, StartAngle, SweepAngle}, [&](TPathData& d) {
    double sx, sy;
    TPathData::ArcStart(X, Y, Width, Height, StartAngle, sx, sy);
    // The figure opens, or continues by a line, at the arc's first point; AppendArc then adds only
    // the curve pieces after it.
    TPathData::AppendArc(d.FigureFrom(sx, sy), X, Y, Width, Height, StartAngle, SweepAngle);
  });
}

Status GdipAddPathPie(GpPath* Path, float X, float Y, float Width, float Height, float StartAngle,
                      float SweepAngle) noexcept {
  return ChangePath(Path, {X, Y, Width, Height, StartAngle, SweepAngle}, [&](TPathData& d) {
    double sx, sy;
    TPathData::ArcStart(X, Y, Width, Height, StartAngle, sx, sy);
    TFigure pie;
    // The pie is its own figure: centre, a line to the arc start, the arc, and closing back to the
    // centre. A zero sweep leaves just the centre-to-start line, closed.
    pie.Points.push_back({X + Width / 2.0, Y + Height / 2.0, TPathPoint::ppStart});
    pie.Points.push_back({sx, sy, TPathPoint::ppLine});
    TPathData::AppendArc(pie, X, Y, Width, Height, StartAngle, SweepAngle);
    pie.Closed = true;
    d.Figures.push_back(std::move(pie));
    d.Continues = false;
  });
}

Status GdipAddPathEllipse(GpPath* Path, float X, float Y, float Width, float Height) noexcept {
  return ChangePath(Path, {X, Y, Width, Height}, [&](TPathData& d) {
    if (Width <= 0 || Height <= 0) return;
    TFigure ellipse;
    // Starts at the rightmost point, angle 0, and the 360 sweep adds four quarter-turn pieces
    // ending where it began.
    ellipse.Points.push_back(
        {X + static_cast<double>(Width), Y + Height / 2.0, TPathPoint::ppStart});
    TPathData::AppendArc(ellipse, X, Y, Width, Height, 0, 360);
    ellipse.Closed = true;
    d.Figures.push_back(std::move(ellipse));
    d.Continues = false;
  });
}

Status GdipAddPathPolygon(GpPath* Path, const TGPPointF* Points, std::int32_t Count) noexcept {
  return AddPolygonThrough(Path, Points, Count);
}

Status GdipAddPathPolygonI(GpPath* Path, const TGPPoint* Points, std::int32_t Count) noexcept {
  return AddPolygonThrough(Path, Points, Count);
}

Status GdipAddPathCurve(GpPath* Path, const TGPPointF* Points, std::int32_t Count) noexcept {
  return AddCardinalCurve(Path, Points, Count, DefaultTension);
}

Status GdipAddPathCurveI(GpPath* Path, const TGPPoint* Points, std::int32_t Count) noexcept {
  return AddCardinalCurve(Path, Points, Count, DefaultTension);
}

Status GdipAddPathCurve2(GpPath* Path, const TGPPointF* Points, std::int32_t Count,
                         float Tension) noexcept {
  return AddCardinalCurve(Path, Points, Count, Tension);
}

Status GdipAddPathCurve2I(GpPath* Path, const TGPPoint* Points, std::int32_t Count,
                          float Tension) noexcept {
  return AddCardinalCurve(Path, Points, Count, Tension);
}

Status GdipAddPathBezier(GpPath* Path, float X1, float Y1, float X2, float Y2, float X3, float Y3,
                         float X4, float Y4) noexcept {
  // Three ppBezier points follow the start, and AppendPathData draws them as a single curve.
  return ChangePath(Path, {X1, Y1, X2, Y2, X3, Y3, X4, Y4}, [&](TPathData& d) {
    TFigure& f = d.FigureFrom(X1, Y1);
    f.Points.push_back({X2, Y2, TPathPoint::ppBezier});
    f.Points.push_back({X3, Y3, TPathPoint::ppBezier});
    f.Points.push_back({X4, Y4, TPathPoint::ppBezier});
  });
}

}  // namespace nephora::gdiplus
