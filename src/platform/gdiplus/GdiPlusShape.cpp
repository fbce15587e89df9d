// Shapes cut down to the pixels a drawing can change before Cairo sees them.
//
// Filling keeps every winding number inside the clipping box. A line stays as it is within a
// keep box somewhat larger; beyond it, it is split where it crosses the four lines of the
// box's sides and its pieces are clamped onto the box (clamping is a continuous map that moves
// no point across the inside of the box). Curves that miss the box become their chords (curve
// and chord together wind round no point outside their control points' hull), and curves that
// meet it are halved until each piece misses it or is small enough to stay a curve. Stroking
// drops what lies beyond the pen's reach of the box and joins the visible runs with detours
// along that wider box, whose lengths keep the dash phase.

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "platform/gdiplus/GdiPlusShape_p.h"

namespace nephora::gdiplus {

void TShape::AddRectangle(double X, double Y, double Width, double Height) {
  Rectangles.push_back({X, Y, Width, Height});
}

void TShape::AddEllipse(double X, double Y, double Width, double Height) {
  if (Width == 0 || Height == 0) return;
  Ellipses.push_back({X, Y, Width, Height});
}

namespace {

// Device pixels past the box within which a shape goes to Cairo as it stands.
constexpr double ShapeNearMargin = 4096;
// How far past the clipping box a piece of a curve may reach and still go to Cairo as a curve.
constexpr double ShapeKeepMargin = 1024;
// Fills keep winding numbers this far past the box: anti-aliasing reads a pixel beyond.
constexpr double ShapeFillGrowth = 2;
// Larger device values count as not finite: the clipping adds and subtracts a few of them.
constexpr double ShapeMaxValue = 1e300;
// Where a stroke's path and outline must stay: below Cairo's 24.8 fixed point (8,388,607),
// with room for a view's offset on the largest surface Cairo draws on.
constexpr double ShapeCairoLimit = 8e6;
// Halvings of a curve or arc before it is taken as straight (no double range needs as many).
constexpr int ShapeMaxDepth = 1100;
// Largest distance (device pixels) of a chord, or of a cubic, from the elliptic arc it stands
// for; Cairo flattens curves to 0.1 pixel.
constexpr double ShapeFlatTolerance = 0.05;
constexpr double ShapeCurveTolerance = 0.05;
// Cairo's grid: 1/256 pixel.
constexpr double ShapeGrid = 256;

struct TShapeVec {
  double X = 0, Y = 0;
  bool operator==(const TShapeVec&) const = default;
};

TShapeVec operator+(TShapeVec A, TShapeVec B) {
  return {A.X + B.X, A.Y + B.Y};
}

TShapeVec operator-(TShapeVec A, TShapeVec B) {
  return {A.X - B.X, A.Y - B.Y};
}

TShapeVec operator*(double K, TShapeVec A) {
  return {K * A.X, K * A.Y};
}

// The point halfway, without overflow.
TShapeVec Halfway(TShapeVec A, TShapeVec B) {
  return {0.5 * A.X + 0.5 * B.X, 0.5 * A.Y + 0.5 * B.Y};
}

TShapeVec OnGrid(TShapeVec P) {
  return {std::nearbyint(P.X * ShapeGrid) / ShapeGrid, std::nearbyint(P.Y * ShapeGrid) / ShapeGrid};
}

bool ShapeUsable(double V) {
  return std::abs(V) <= ShapeMaxValue;  // false for NaN too
}

struct TShapeRect {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

  TShapeRect Grown(double D) const { return {X1 - D, Y1 - D, X2 + D, Y2 + D}; }
  bool Meets(const TShapeRect& R) const {
    return X1 <= R.X2 && R.X1 <= X2 && Y1 <= R.Y2 && R.Y1 <= Y2;
  }
  bool Holds(const TShapeRect& R) const {
    return X1 <= R.X1 && R.X2 <= X2 && Y1 <= R.Y1 && R.Y2 <= Y2;
  }
  bool Contains(TShapeVec P) const { return X1 <= P.X && P.X <= X2 && Y1 <= P.Y && P.Y <= Y2; }
  TShapeVec Clamp(TShapeVec P) const { return {std::clamp(P.X, X1, X2), std::clamp(P.Y, Y1, Y2)}; }
};

TShapeRect BoundsOf(std::initializer_list<TShapeVec> Points) {
  TShapeRect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (TShapeVec p : Points) {
    r.X1 = std::min(r.X1, p.X);
    r.Y1 = std::min(r.Y1, p.Y);
    r.X2 = std::max(r.X2, p.X);
    r.Y2 = std::max(r.Y2, p.Y);
  }
  return r;
}

bool ShapeBoxFinite(const TDeviceBox& Box) {
  return std::isfinite(Box.X1) && std::isfinite(Box.Y1) && std::isfinite(Box.X2) &&
         std::isfinite(Box.Y2);
}

TShapeRect ShapeRectOf(const TDeviceBox& Box) {
  return {std::min(Box.X1, Box.X2), std::min(Box.Y1, Box.Y2), std::max(Box.X1, Box.X2),
          std::max(Box.Y1, Box.Y2)};
}

TShapeVec ShapeMap(const cairo_matrix_t& M, double X, double Y) {
  return {M.xx * X + M.xy * Y + M.x0, M.yx * X + M.yy * Y + M.y0};
}

// Sorts the few items of Items[0, N) (std::sort on arrays this small trips GCC's check of array
// bounds in optimised builds).
template <class T, class Less>
void SortFewShapeItems(T* Items, int N, Less Before) {
  for (int i = 1; i < N; ++i)
    for (int k = i; k > 0 && Before(Items[k], Items[k - 1]); --k) std::swap(Items[k], Items[k - 1]);
}

// ---- Lines --------------------------------------------------------------------------------------

enum TShapeSide { ssNone, ssLeft, ssRight, ssTop, ssBottom };

// Where P-Q meets the line of R's Side: that coordinate exactly, the other one interpolated
// from the nearer end (so that a far end costs no precision).
TShapeVec ShapeLinePoint(TShapeVec P, TShapeVec Q, TShapeSide Side, const TShapeRect& R) {
  const bool vertical = Side == ssLeft || Side == ssRight;
  const double v = Side == ssLeft ? R.X1 : Side == ssRight ? R.X2 : Side == ssTop ? R.Y1 : R.Y2;
  const double a = vertical ? P.X : P.Y, b = vertical ? Q.X : Q.Y;
  const double t = (v - a) / (b - a), u = (b - v) / (b - a);
  const double pa = vertical ? P.Y : P.X, pb = vertical ? Q.Y : Q.X;
  const double w = t <= u ? pa + t * (pb - pa) : pb - u * (pb - pa);
  return vertical ? TShapeVec{v, w} : TShapeVec{w, v};
}

// Whether A comes before B going from P towards Q, for points on P-Q: along a line both
// coordinates move one way, and the points compared lie near the box, where comparing them is
// exact whatever the ends' size.
struct TShapeOrder {
  double SX = 1, SY = 1;
  TShapeOrder(TShapeVec P, TShapeVec Q) : SX(Q.X < P.X ? -1 : 1), SY(Q.Y < P.Y ? -1 : 1) {}
  bool operator()(TShapeVec A, TShapeVec B) const {
    return SX * A.X < SX * B.X || (SX * A.X == SX * B.X && SY * A.Y < SY * B.Y);
  }
};

// The part of P-Q inside R, from A to B; false when there is none. A is P when P lies inside,
// else where the line comes in, exactly on R's rim; B likewise.
bool ClipShapeLine(TShapeVec P, TShapeVec Q, const TShapeRect& R, TShapeVec& A, TShapeVec& B) {
  const bool fromInside = R.Contains(P), toInside = R.Contains(Q);
  if (fromInside && toInside) {
    A = P, B = Q;
    return true;
  }
  // Where the line crosses the lines of R's sides within R's rim.
  TShapeVec rim[4];
  int n = 0;
  const auto cross = [&](double From, double To, double V, TShapeSide Side) {
    if (From == To || !((From <= V && V <= To) || (To <= V && V <= From))) return;
    const TShapeVec c = ShapeLinePoint(P, Q, Side, R);
    if (R.Contains(c)) rim[n++] = c;
  };
  cross(P.X, Q.X, R.X1, ssLeft);
  cross(P.X, Q.X, R.X2, ssRight);
  cross(P.Y, Q.Y, R.Y1, ssTop);
  cross(P.Y, Q.Y, R.Y2, ssBottom);
  const TShapeOrder before(P, Q);
  if (n == 0) {
    // Only rounding can leave an end inside without a crossing.
    if (!fromInside && !toInside) return false;
    A = fromInside ? P : Q;
    B = toInside ? Q : P;
    return true;
  }
  A = fromInside ? P : *std::min_element(rim, rim + n, before);
  B = toInside ? Q : *std::max_element(rim, rim + n, before);
  return true;
}

// ---- Curves and ellipses ------------------------------------------------------------------------

struct TShapeCubic {
  TShapeVec P0, P1, P2, P3;
};

void HalveCubic(const TShapeCubic& C, TShapeCubic& Left, TShapeCubic& Right) {
  const TShapeVec a = Halfway(C.P0, C.P1), b = Halfway(C.P1, C.P2), c = Halfway(C.P2, C.P3);
  const TShapeVec d = Halfway(a, b), e = Halfway(b, c), m = Halfway(d, e);
  Left = {C.P0, a, d, m};
  Right = {m, e, c, C.P3};
}

struct TShapeCubicItem {
  TShapeCubic C;
  int Depth = 0;
};

// Hands the pieces of C, in order: those whose control points' bounds miss Region to Far,
// those near it that lie within Keep to Kept, and any still too large after ShapeMaxDepth
// halvings to Line as their chord. Stack is scratch space.
template <class FarF, class KeptF, class LineF>
void SplitShapeCubic(const TShapeCubic& C, const TShapeRect& Region, const TShapeRect& Keep,
                     std::vector<TShapeCubicItem>& Stack, FarF&& Far, KeptF&& Kept, LineF&& Line) {
  Stack.clear();
  Stack.push_back({C, 0});
  while (!Stack.empty()) {
    const TShapeCubicItem item = Stack.back();
    Stack.pop_back();
    const TShapeCubic& c = item.C;
    const TShapeRect bounds = BoundsOf({c.P0, c.P1, c.P2, c.P3});
    if (!bounds.Meets(Region)) {
      Far(c);
    } else if (Keep.Holds(bounds)) {
      Kept(c);
    } else if (item.Depth >= ShapeMaxDepth) {
      Line(c.P0, c.P3);
    } else {
      TShapeCubic left, right;
      HalveCubic(c, left, right);
      Stack.push_back({right, item.Depth + 1});
      Stack.push_back({left, item.Depth + 1});
    }
  }
}

/// An ellipse in device space: C + A cos t + B sin t.
struct TShapeEllipse {
  TShapeVec C, A, B;

  TShapeVec At(double T) const {
    const double c = std::cos(T), s = std::sin(T);
    return {C.X + A.X * c + B.X * s, C.Y + A.Y * c + B.Y * s};
  }
  TShapeVec Tangent(double T) const {
    const double c = std::cos(T), s = std::sin(T);
    return {B.X * c - A.X * s, B.Y * c - A.Y * s};
  }
  // At least the largest radius.
  double Radius() const { return std::hypot(std::hypot(A.X, A.Y), std::hypot(B.X, B.Y)); }
};

struct TShapeArc {
  double T0 = 0, T1 = 0;
  TShapeVec P0, P1;
  int Depth = 0;
};

// The cubic that stands for the arc (the circle's quarter-turn rule, mapped).
TShapeCubic ArcCubic(const TShapeEllipse& E, const TShapeArc& Arc) {
  const double k = 4.0 / 3.0 * std::tan((Arc.T1 - Arc.T0) / 4);
  return {Arc.P0, Arc.P0 + k * E.Tangent(Arc.T0), Arc.P1 - k * E.Tangent(Arc.T1), Arc.P1};
}

// Hands the arcs of the whole ellipse from t = 0 on, in order: those whose bounds miss Region
// to Far, those near it that are straight to ShapeFlatTolerance to Flat as their chord, and
// those near it that lie within Keep and a cubic follows closely enough to Kept as that cubic.
// An arc of at most a quarter turn lies in the triangle of its ends and the meeting point of
// their tangents. Stack is scratch space.
template <class FarF, class FlatF, class KeptF>
void SplitShapeEllipse(const TShapeEllipse& E, const TShapeRect& Region, const TShapeRect& Keep,
                       std::vector<TShapeArc>& Stack, FarF&& Far, FlatF&& Flat, KeptF&& Kept) {
  constexpr double quarter = std::numbers::pi / 2;
  const double radius = E.Radius();
  TShapeVec corners[5];
  for (int i = 0; i < 4; ++i) corners[i] = E.At(i * quarter);
  corners[4] = corners[0];
  Stack.clear();
  for (int i = 3; i >= 0; --i)
    Stack.push_back({i * quarter, (i + 1) * quarter, corners[i], corners[i + 1], 0});
  while (!Stack.empty()) {
    const TShapeArc arc = Stack.back();
    Stack.pop_back();
    const double sweep = arc.T1 - arc.T0, middle = arc.T0 + sweep / 2;
    const double stretch = 1 / std::cos(sweep / 2);
    const double c = std::cos(middle), s = std::sin(middle);
    const TShapeVec apex{E.C.X + (E.A.X * c + E.B.X * s) * stretch,
                         E.C.Y + (E.A.Y * c + E.B.Y * s) * stretch};
    const TShapeRect bounds = BoundsOf({arc.P0, arc.P1, apex});
    const double sagitta = 2 * std::pow(std::sin(sweep / 4), 2);
    // The cubic's largest error on a unit circle grows with the sixth power of the sweep.
    const double cubicError = 2.75e-4 * std::pow(sweep / quarter, 6);
    if (!bounds.Meets(Region)) {
      Far(arc);
    } else if (radius * sagitta <= ShapeFlatTolerance) {
      Flat(arc.P0, arc.P1);
    } else if (Keep.Holds(bounds) && radius * cubicError <= ShapeCurveTolerance) {
      Kept(ArcCubic(E, arc));
    } else if (arc.Depth >= ShapeMaxDepth || !(arc.T0 < middle && middle < arc.T1)) {
      Flat(arc.P0, arc.P1);
    } else {
      const TShapeVec m = E.At(middle);
      Stack.push_back({middle, arc.T1, m, arc.P1, arc.Depth + 1});
      Stack.push_back({arc.T0, middle, arc.P0, m, arc.Depth + 1});
    }
  }
}

// ---- Lengths in the dash pattern's units --------------------------------------------------------

// Five-point Gauss-Legendre over [A, B].
template <class F>
double ShapeGauss(const F& Speed, double A, double B) {
  static constexpr double nodes[] = {0.5384693101056831, 0.9061798459386640};
  static constexpr double weights[] = {0.4786286704993665, 0.2369268850561891};
  const double h = (B - A) / 2, m = A + h;
  double sum = 0.5688888888888889 * Speed(m);
  for (int i = 0; i < 2; ++i)
    sum += weights[i] * (Speed(m - h * nodes[i]) + Speed(m + h * nodes[i]));
  return sum * h;
}

template <class F>
double ShapeRefine(const F& Speed, double A, double B, double Whole, double Tolerance, int Depth) {
  const double m = A + (B - A) / 2;
  const double left = ShapeGauss(Speed, A, m), right = ShapeGauss(Speed, m, B);
  if (Depth >= 24 || std::abs(left + right - Whole) <= Tolerance) return left + right;
  return ShapeRefine(Speed, A, m, left, Tolerance, Depth + 1) +
         ShapeRefine(Speed, m, B, right, Tolerance, Depth + 1);
}

// The integral of Speed over [A, B], to about 1e-10 of it.
template <class F>
double ShapeIntegral(const F& Speed, double A, double B) {
  const double whole = ShapeGauss(Speed, A, B);
  if (!std::isfinite(whole)) return whole;
  return ShapeRefine(Speed, A, B, whole, 1e-10 * whole, 0);
}

/// The dash pattern: its period and how device vectors measure in its units.
struct TShapeDash {
  /// 0: solid.
  double Period = 0;
  cairo_matrix_t Inverse;

  bool Dashed() const { return Period > 0; }
  TShapeVec Units(TShapeVec V) const {
    return {Inverse.xx * V.X + Inverse.xy * V.Y, Inverse.yx * V.X + Inverse.yy * V.Y};
  }
  double Length(TShapeVec V) const {
    const TShapeVec u = Units(V);
    return std::hypot(u.X, u.Y);
  }
  double CubicLength(const TShapeCubic& C) const {
    const TShapeVec d0 = Units(C.P1 - C.P0), d1 = Units(C.P2 - C.P1), d2 = Units(C.P3 - C.P2);
    return ShapeIntegral(
        [&](double T) {
          const double s = 1 - T, a = s * s, b = 2 * T * s, c = T * T;
          return 3 * std::hypot(a * d0.X + b * d1.X + c * d2.X, a * d0.Y + b * d1.Y + c * d2.Y);
        },
        0, 1);
  }
  double ArcLength(const TShapeEllipse& E, double T0, double T1) const {
    const TShapeVec a = Units(E.A), b = Units(E.B);
    return ShapeIntegral(
        [&](double T) {
          const double c = std::cos(T), s = std::sin(T);
          return std::hypot(b.X * c - a.X * s, b.Y * c - a.Y * s);
        },
        T0, T1);
  }
  /// Sum + Length, modulo the period (a length too large to measure leaves Sum as it is: at
  /// that size no phase can be told apart).
  double Add(double Sum, double Length) const {
    if (!std::isfinite(Length)) return Sum;
    return std::fmod(Sum + std::fmod(Length, Period), Period);
  }
};

bool ShapeDashOf(const cairo_matrix_t& DashSpace, double Period, TShapeDash& Dash) {
  Dash.Period = std::isfinite(Period) && Period > 0 ? Period : 0;
  Dash.Inverse = DashSpace;
  return !Dash.Dashed() || cairo_matrix_invert(&Dash.Inverse) == CAIRO_STATUS_SUCCESS;
}

// ---- Walking a shape in device space ------------------------------------------------------------

// Feeds Builder the shape's figures in device space: Begin(start), Line(P, Q) and Cubic(C)
// for each piece, End(last point, closed); and Ellipse(E) for each whole ellipse.
template <class B>
void WalkShape(const TShape& Shape, const cairo_matrix_t& M, B& Builder) {
  const auto at = [&](const TPathPoint& P) { return ShapeMap(M, P.X, P.Y); };
  // As AppendPathData replays a figure: a start begins a subpath, a curve needs three points.
  for (const TFigure& f : Shape.Path.Figures) {
    const auto& p = f.Points;
    std::size_t i = 0;
    while (i < p.size()) {
      TShapeVec last = at(p[i++]);
      Builder.Begin(last);
      while (i < p.size() && p[i].Kind != TPathPoint::ppStart) {
        if (p[i].Kind == TPathPoint::ppLine || i + 2 >= p.size()) {
          const TShapeVec q = at(p[i++]);
          Builder.Line(last, q);
          last = q;
        } else {
          const TShapeCubic c{last, at(p[i]), at(p[i + 1]), at(p[i + 2])};
          Builder.Cubic(c);
          last = c.P3;
          i += 3;
        }
      }
      Builder.End(last, f.Closed && i >= p.size());
    }
  }
  for (const auto& r : Shape.Rectangles) {
    const TShapeVec c0 = ShapeMap(M, r.X, r.Y), c1 = ShapeMap(M, r.X + r.Width, r.Y),
                    c2 = ShapeMap(M, r.X + r.Width, r.Y + r.Height),
                    c3 = ShapeMap(M, r.X, r.Y + r.Height);
    Builder.Begin(c0);
    Builder.Line(c0, c1);
    Builder.Line(c1, c2);
    Builder.Line(c2, c3);
    Builder.End(c3, true);
  }
  for (const auto& e : Shape.Ellipses) {
    const double a = e.Width / 2, b = e.Height / 2;
    Builder.Ellipse(
        TShapeEllipse{ShapeMap(M, e.X + a, e.Y + b), {M.xx * a, M.yx * a}, {M.xy * b, M.yy * b}});
  }
}

// Checks every device value the shape makes (false when one is not usable), whether all of it
// lies within NearBox, and whether it is all horizontal and vertical lines on Cairo's grid (a
// path Cairo fills and strokes a way of its own, which the cut path must keep to).
class TShapeSurvey {
 public:
  explicit TShapeSurvey(const TShapeRect& NearBox) : NearBox(NearBox) {}

  void Begin(TShapeVec P) { Take(P); }
  void Line(TShapeVec P, TShapeVec Q) {
    Take(Q);
    const TShapeVec p = OnGrid(P), q = OnGrid(Q);
    Rectilinear = Rectilinear && (p.X == q.X || p.Y == q.Y);
  }
  void Cubic(const TShapeCubic& C) {
    Rectilinear = false;
    Take(C.P1);
    Take(C.P2);
    Take(C.P3);
  }
  void End(TShapeVec, bool) {}
  void Ellipse(const TShapeEllipse& E) {
    const double w = std::abs(E.A.X) + std::abs(E.B.X), h = std::abs(E.A.Y) + std::abs(E.B.Y);
    Rectilinear = false;
    for (double v : {E.C.X, E.C.Y, w, h}) Usable = Usable && ShapeUsable(v);
    Near = Near && NearBox.Holds({E.C.X - w, E.C.Y - h, E.C.X + w, E.C.Y + h});
  }

  bool Usable = true;
  bool Near = true;
  bool Rectilinear = true;

 private:
  void Take(TShapeVec P) {
    Usable = Usable && ShapeUsable(P.X) && ShapeUsable(P.Y);
    Near = Near && NearBox.Contains(P);
  }
  TShapeRect NearBox;
};

// ---- Filling ------------------------------------------------------------------------------------

class TShapeFillClipper {
 public:
  TShapeFillClipper(const TShapeRect& Region, TPathData& Out)
      : Region(Region), Keep(Region.Grown(ShapeKeepMargin)), Out(Out) {}

  void Begin(TShapeVec Start) {
    FigureStart = Start;
    Figure = TFigure();
  }

  // The part of the line within the keep box as it is (cut where it leaves that box, far from
  // the pixels: cut nearer, its ends would land on Cairo's grid off the line and move it where
  // it shows), the rest clamped.
  void Line(TShapeVec P, TShapeVec Q) {
    TShapeVec a, b;
    if (!ClipShapeLine(P, Q, Keep, a, b)) return Clamped(P, Q);
    if (!(a == P)) Clamped(P, a);
    ToExact(a);
    To(b);
    if (!(b == Q)) Clamped(b, Q);
  }

  // The line clamped piece by piece: each piece between the crossings lies in one of the nine
  // parts the sides' lines make, where clamping keeps it straight. Clamped, the line moves one
  // way in each coordinate, which orders the crossings exactly.
  void Clamped(TShapeVec P, TShapeVec Q) {
    TShapeVec crossings[4];
    int n = 0;
    const auto cross = [&](double A, double B, double V, TShapeSide Side) {
      if ((A < V && V < B) || (B < V && V < A))
        crossings[n++] = Region.Clamp(ShapeLinePoint(P, Q, Side, Region));
    };
    cross(P.X, Q.X, Region.X1, ssLeft);
    cross(P.X, Q.X, Region.X2, ssRight);
    cross(P.Y, Q.Y, Region.Y1, ssTop);
    cross(P.Y, Q.Y, Region.Y2, ssBottom);
    SortFewShapeItems(crossings, n, TShapeOrder(P, Q));
    if (!Figure.Points.empty() && Same(Figure.Points.back(), P)) To(Corner(P));
    To(Region.Clamp(P));
    for (int k = 0; k < n; ++k) To(crossings[k]);
    To(Region.Clamp(Q));
  }

  void Cubic(const TShapeCubic& C) {
    SplitShapeCubic(
        C, Region, Keep, CubicStack, [&](const TShapeCubic& c) { Line(c.P0, c.P3); },
        [&](const TShapeCubic& c) { CurveTo(c); }, [&](TShapeVec A, TShapeVec B) { Line(A, B); });
  }

  void End(TShapeVec Last, bool) {
    // A fill closes every figure.
    if (!(Last == FigureStart)) Line(Last, FigureStart);
    if (Figure.Points.empty()) return;
    // The figure may have begun at a point kept as it is and come back to it clamped (or the
    // other way round): the corner between them, and Cairo closes the rest.
    const TPathPoint first = Figure.Points.front(), last = Figure.Points.back();
    const TShapeVec f{first.X, first.Y}, l{last.X, last.Y};
    if (!(f == l)) To(Corner(Region.Clamp(f) == l ? f : l));
    Figure.Closed = true;
    Out.Figures.push_back(std::move(Figure));
    Figure = TFigure();
  }

  void Ellipse(const TShapeEllipse& E) {
    const TShapeVec start = E.At(0);
    Begin(start);
    SplitShapeEllipse(
        E, Region, Keep, ArcStack, [&](const TShapeArc& a) { Line(a.P0, a.P1); },
        [&](TShapeVec A, TShapeVec B) { Line(A, B); }, [&](const TShapeCubic& c) { CurveTo(c); });
    End(start, true);
  }

 private:
  static bool Same(const TPathPoint& P, TShapeVec Q) { return P.X == Q.X && P.Y == Q.Y; }

  // A line to P (the start when the figure is empty). Consecutive lines along one side's line
  // become one: they stay outside the inside of the box, so no winding number there changes.
  void To(TShapeVec P) {
    auto& points = Figure.Points;
    if (points.empty()) {
      points.push_back({P.X, P.Y, TPathPoint::ppStart});
      return;
    }
    const TPathPoint last = points.back();
    if (Same(last, P)) return;
    if (points.size() >= 2 && last.Kind == TPathPoint::ppLine) {
      const TPathPoint before = points[points.size() - 2];
      const auto along = [](double A, double B, double C, double Lo, double Hi) {
        return A == B && B == C && (B == Lo || B == Hi);
      };
      if (along(before.X, last.X, P.X, Region.X1, Region.X2) ||
          along(before.Y, last.Y, P.Y, Region.Y1, Region.Y2)) {
        points.pop_back();
        if (!Same(before, P)) points.push_back({P.X, P.Y, TPathPoint::ppLine});
        return;
      }
    }
    points.push_back({P.X, P.Y, TPathPoint::ppLine});
  }

  // From where the figure stands (P clamped) to P itself, kept as it is: a step outside the
  // inside of the box, so that it changes no winding number there.
  void ToExact(TShapeVec P) {
    if (!Figure.Points.empty() && Same(Figure.Points.back(), Region.Clamp(P))) To(Corner(P));
    To(P);
  }

  // Between P and P clamped, the corner that makes the step one horizontal and one vertical
  // line (a path of such lines stays one); that way runs outside the inside of the box.
  TShapeVec Corner(TShapeVec P) const { return {std::clamp(P.X, Region.X1, Region.X2), P.Y}; }

  // A curve kept as it is.
  void CurveTo(const TShapeCubic& C) {
    ToExact(C.P0);
    for (TShapeVec p : {C.P1, C.P2, C.P3})
      Figure.Points.push_back({p.X, p.Y, TPathPoint::ppBezier});
  }

  TShapeRect Region, Keep;
  TPathData& Out;
  TFigure Figure;
  TShapeVec FigureStart;
  std::vector<TShapeCubicItem> CubicStack;
  std::vector<TShapeArc> ArcStack;
};

// ---- Stroking -----------------------------------------------------------------------------------

class TShapeStrokeClipper {
 public:
  TShapeStrokeClipper(const TShapeRect& Wide, const TShapeDash& Dash, bool Rectilinear,
                      TPathData& Out)
      : Wide(Wide),
        Keep(Wide.Grown(ShapeKeepMargin)),
        Dash(Dash),
        Rectilinear(Rectilinear),
        Out(Out) {}

  void Begin(TShapeVec Start) {
    Figure = TFigure();
    FigureStart = Start;
    Started = InGap = DroppedBefore = false;
    TrueSum = OutSum = 0;
  }

  // A line that comes within the pen's reach is kept as far as the keep box goes (cut nearer,
  // its ends would land on Cairo's grid off the line and move it where it shows).
  void Line(TShapeVec P, TShapeVec Q) {
    TShapeVec a, b;
    if (!ClipShapeLine(P, Q, Wide, a, b) || !ClipShapeLine(P, Q, Keep, a, b)) {
      Drop(Dash.Dashed() ? Dash.Length(Q - P) : 0);
      return;
    }
    if (!(a == P)) Drop(Dash.Dashed() ? Dash.Length(a - P) : 0);
    Enter(a);
    if (Dash.Dashed()) TrueSum = Dash.Add(TrueSum, Dash.Length(b - a));
    LineTo(OnGrid(b));
    if (!(b == Q)) Drop(Dash.Dashed() ? Dash.Length(Q - b) : 0);
  }

  void Cubic(const TShapeCubic& C) {
    SplitShapeCubic(
        C, Wide, Keep, CubicStack,
        [&](const TShapeCubic& c) { Drop(Dash.Dashed() ? Dash.CubicLength(c) : 0); },
        [&](const TShapeCubic& c) { KeepCurve(c); }, [&](TShapeVec A, TShapeVec B) { Line(A, B); });
  }

  void End(TShapeVec Last, bool Closed) {
    if (Closed && !(Last == FigureStart)) Line(Last, FigureStart);
    if (!Started) {
      // A lone point: kept where it can be seen (Cairo draws nothing for it with butt caps, but
      // the figure stays what it was).
      if (DroppedBefore || !Wide.Contains(FigureStart)) return;
      Start(OnGrid(FigureStart));
    }
    if (Closed) {
      // Left for good, or began on the rim (the outline started out of reach): back along the
      // rim to where the output began, so that closing it draws nothing in view. Nothing
      // after the last visible run needs a dash phase.
      if (InGap || (DroppedBefore && !(Cursor == OutStart))) {
        ToRim();
        Route(Rim(OutStart));
        LineTo({std::clamp(OutStart.X, Wide.X1, Wide.X2), OutStart.Y});
        LineTo(OutStart);
      }
      Figure.Closed = true;
    }
    Out.Figures.push_back(std::move(Figure));
    Figure = TFigure();
  }

  void Ellipse(const TShapeEllipse& E) {
    const TShapeVec start = E.At(0);
    Begin(start);
    SplitShapeEllipse(
        E, Wide, Keep, ArcStack,
        [&](const TShapeArc& a) { Drop(Dash.Dashed() ? Dash.ArcLength(E, a.T0, a.T1) : 0); },
        [&](TShapeVec A, TShapeVec B) { Line(A, B); }, [&](const TShapeCubic& c) { KeepCurve(c); });
    End(start, true);
  }

 private:
  void Start(TShapeVec P) {
    Figure.Points.push_back({P.X, P.Y, TPathPoint::ppStart});
    Cursor = OutStart = P;
    Started = true;
  }

  // A part beyond the pen's reach of the box, Length long in dash units.
  void Drop(double Length) {
    if (Dash.Dashed()) TrueSum = Dash.Add(TrueSum, Length);
    if (Started)
      InGap = true;
    else
      DroppedBefore = true;
  }

  // The outline comes (back) into view at P: a lead-in or a detour from the last exit, both
  // outside the wide box, whose length puts the dash phase at P where the whole outline has it.
  void Enter(TShapeVec P) {
    const TShapeVec p = OnGrid(P);
    if (!Started) {
      if (!DroppedBefore) {
        Start(p);
        return;
      }
      const TShapeVec base = Rim(p);
      Start(base);
      FromRim(base, p);
    } else if (InGap) {
      ToRim();
      const TShapeVec base = Rim(p);
      Route(base);
      FromRim(base, p);
    }
    InGap = false;
  }

  void KeepCurve(const TShapeCubic& C) {
    Enter(C.P0);
    const TShapeCubic c{Cursor, OnGrid(C.P1), OnGrid(C.P2), OnGrid(C.P3)};
    for (TShapeVec p : {c.P1, c.P2, c.P3})
      Figure.Points.push_back({p.X, p.Y, TPathPoint::ppBezier});
    if (Dash.Dashed()) {
      const double length = Dash.CubicLength(c);
      TrueSum = Dash.Add(TrueSum, length);
      OutSum = Dash.Add(OutSum, length);
    }
    Cursor = c.P3;
  }

  // A line to P, a point on the grid; its length as Cairo will measure it.
  void LineTo(TShapeVec P) {
    if (P == Cursor) return;
    Figure.Points.push_back({P.X, P.Y, TPathPoint::ppLine});
    if (Dash.Dashed()) OutSum = Dash.Add(OutSum, Dash.Length(P - Cursor));
    Cursor = P;
  }

  // From the cursor (on the rim or outside the wide box) onto the rim, by a horizontal and a
  // vertical line outside the box.
  void ToRim() {
    LineTo({std::clamp(Cursor.X, Wide.X1, Wide.X2), Cursor.Y});
    LineTo(Rim(Cursor));
  }

  // From Base, the cursor on the rim where P lies nearest, to P the way ToRim comes from it,
  // with a spur first that sets the dash phase for P.
  void FromRim(TShapeVec Base, TShapeVec P) {
    const TShapeVec corner{std::clamp(P.X, Wide.X1, Wide.X2), P.Y};
    Spur(Base, Dash.Dashed() ? Dash.Length(corner - Base) + Dash.Length(P - corner) : 0);
    LineTo(corner);
    LineTo(P);
  }

  // P moved onto the wide box's rim (onto its nearest side when inside it, which only
  // rounding can make happen).
  TShapeVec Rim(TShapeVec P) const {
    TShapeVec c = Wide.Clamp(P);
    if (c.X == Wide.X1 || c.X == Wide.X2 || c.Y == Wide.Y1 || c.Y == Wide.Y2) return c;
    const double d[] = {c.X - Wide.X1, Wide.X2 - c.X, c.Y - Wide.Y1, Wide.Y2 - c.Y};
    const int side = static_cast<int>(std::min_element(d, d + 4) - d);
    if (side == 0) c.X = Wide.X1;
    if (side == 1) c.X = Wide.X2;
    if (side == 2) c.Y = Wide.Y1;
    if (side == 3) c.Y = Wide.Y2;
    return c;
  }

  // Where P lies along the rim, clockwise from the top left corner.
  double RimPosition(TShapeVec P) const {
    const double w = Wide.X2 - Wide.X1, h = Wide.Y2 - Wide.Y1;
    if (P.Y == Wide.Y1) return P.X - Wide.X1;
    if (P.X == Wide.X2) return w + (P.Y - Wide.Y1);
    if (P.Y == Wide.Y2) return w + h + (Wide.X2 - P.X);
    return 2 * w + h + (Wide.Y2 - P.Y);
  }

  // Along the rim, the shorter way, from the cursor (on the rim) to To (on the rim).
  void Route(TShapeVec To) {
    const double w = Wide.X2 - Wide.X1, h = Wide.Y2 - Wide.Y1, rim = 2 * (w + h);
    const double from = RimPosition(Cursor);
    double ahead = RimPosition(To) - from;
    if (ahead < 0) ahead += rim;
    const bool forward = ahead <= rim - ahead;
    const double way = forward ? ahead : rim - ahead;
    const TShapeVec corners[] = {
        {Wide.X1, Wide.Y1}, {Wide.X2, Wide.Y1}, {Wide.X2, Wide.Y2}, {Wide.X1, Wide.Y2}};
    const double at[] = {0, w, w + h, 2 * w + h};
    std::pair<double, int> passed[4];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      double d = forward ? at[i] - from : from - at[i];
      if (d < 0) d += rim;
      if (d > 0 && d < way) passed[n++] = {d, i};
    }
    SortFewShapeItems(passed, n, std::less<>());
    for (int k = 0; k < n; ++k) LineTo(corners[passed[k].second]);
    LineTo(To);
  }

  // Out from Base (on the rim) and back, away from the box: as long as makes the output, once
  // Tail more follows, as long as the whole outline modulo the dash period.
  void Spur(TShapeVec Base, double Tail) {
    if (!Dash.Dashed()) return;
    double need = std::fmod(TrueSum - OutSum - Tail, Dash.Period);
    if (need < 0) need += Dash.Period;
    if (!(need > 1e-9 * Dash.Period && need < (1 - 1e-9) * Dash.Period)) return;
    TShapeVec out{0, 1}, across{1, 0};
    if (Base.X == Wide.X1 || Base.X == Wide.X2) {
      out = {Base.X == Wide.X1 ? -1.0 : 1.0, 0};
      across = {0, 1};
    } else if (Base.Y == Wide.Y1) {
      out = {0, -1};
    }
    const TShapeVec tip = SpurTip(Base, out, across, need);
    LineTo(tip);
    LineTo(Base);
  }

  // The tip, on Cairo's grid, of a spur out from Base along Out that measures Need there and
  // back. Square to the rim for a path of horizontal and vertical lines (right to the grid);
  // else chosen among tips a little aside, whose lengths fall differently between the grid's
  // steps, for the spur that comes closest.
  TShapeVec SpurTip(TShapeVec Base, TShapeVec Out, TShapeVec Across, double Need) const {
    const TShapeVec u = Dash.Units(Out);
    const double uu = u.X * u.X + u.Y * u.Y, perPixel = std::sqrt(uu);
    if (Rectilinear) return OnGrid(Base + Need / 2 / perPixel * Out);
    // A spur of a few pixels has few lengths close by: a period longer.
    if (Need / perPixel < 8) Need += Dash.Period;
    const double half = Need / 2;
    // Offsets aside in steps whose squares, over 256 of them, span a few grid steps of length.
    const double step = std::max(1.0, std::round(std::sqrt(half / perPixel) / 4)) / ShapeGrid;
    TShapeVec best = Base;
    double miss = INFINITY;
    for (int m = 0; m < 256 && miss > 1e-7 * perPixel; ++m) {
      const TShapeVec aside = (m * step) * Across, w = Dash.Units(aside);
      const double uw = u.X * w.X + u.Y * w.Y, ww = w.X * w.X + w.Y * w.Y;
      // How far out the tip lies for the leg to measure half.
      const double room = uw * uw - uu * (ww - half * half);
      if (!(room >= 0)) break;
      const double reach = (std::sqrt(room) - uw) / uu;
      if (!(reach > 0)) break;
      const TShapeVec tip = OnGrid(Base + reach * Out + aside);
      const double off = std::abs(Dash.Length(tip - Base) - half);
      if (off < miss) miss = off, best = tip;
    }
    return best;
  }

  TShapeRect Wide, Keep;
  const TShapeDash& Dash;
  bool Rectilinear;
  TPathData& Out;
  TFigure Figure;
  TShapeVec FigureStart, Cursor, OutStart;
  bool Started = false, InGap = false, DroppedBefore = false;
  // The whole outline's length up to here and the output's, modulo the period.
  double TrueSum = 0, OutSum = 0;
  std::vector<TShapeCubicItem> CubicStack;
  std::vector<TShapeArc> ArcStack;
};

// ---- Cairo side ---------------------------------------------------------------------------------

// The shape as the drawing calls have always added it.
void AddShapeAsItStands(cairo_t* Cr, const TShape& Shape) {
  AppendPathData(Cr, Shape.Path);
  for (const auto& r : Shape.Rectangles) cairo_rectangle(Cr, r.X, r.Y, r.Width, r.Height);
  for (const auto& e : Shape.Ellipses) {
    cairo_save(Cr);
    cairo_translate(Cr, e.X + e.Width / 2, e.Y + e.Height / 2);
    cairo_scale(Cr, e.Width / 2, e.Height / 2);
    cairo_new_sub_path(Cr);
    cairo_arc(Cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(Cr);
    cairo_restore(Cr);
  }
}

void AddDevicePath(cairo_t* Cr, const TPathData& Device, const cairo_matrix_t& World) {
  cairo_identity_matrix(Cr);
  AppendPathData(Cr, Device);
  cairo_set_matrix(Cr, &World);
}

TShapeSurvey SurveyShape(const TShape& Shape, const cairo_matrix_t& M, const TShapeRect& Box) {
  TShapeSurvey survey(Box.Grown(ShapeNearMargin));
  WalkShape(Shape, M, survey);
  return survey;
}

TShapeRect WideBox(const TShapeRect& Box, double Reach) {
  const TShapeRect wide = Box.Grown(std::max(Reach, 0.0));
  return {std::floor(wide.X1 * ShapeGrid) / ShapeGrid, std::floor(wide.Y1 * ShapeGrid) / ShapeGrid,
          std::ceil(wide.X2 * ShapeGrid) / ShapeGrid, std::ceil(wide.Y2 * ShapeGrid) / ShapeGrid};
}

}  // namespace

bool ShapeForFill(const TShape& Shape, const cairo_matrix_t& ToDevice, const TDeviceBox& Box,
                  TPathData& Out) {
  Out = TPathData();
  const TShapeRect box = ShapeRectOf(Box);
  if (!ShapeBoxFinite(Box) || !SurveyShape(Shape, ToDevice, box).Usable) return false;
  TShapeFillClipper clipper(box.Grown(ShapeFillGrowth), Out);
  WalkShape(Shape, ToDevice, clipper);
  return true;
}

bool ShapeForStroke(const TShape& Shape, const cairo_matrix_t& ToDevice, const TDeviceBox& Box,
                    double Reach, const cairo_matrix_t& DashSpace, double Period, TPathData& Out) {
  Out = TPathData();
  TShapeDash dash;
  const TShapeRect box = ShapeRectOf(Box);
  if (!ShapeBoxFinite(Box) || !std::isfinite(Reach) || !ShapeDashOf(DashSpace, Period, dash))
    return false;
  const TShapeSurvey survey = SurveyShape(Shape, ToDevice, box);
  if (!survey.Usable) return false;
  TShapeStrokeClipper clipper(WideBox(box, Reach), dash, survey.Rectilinear, Out);
  WalkShape(Shape, ToDevice, clipper);
  return true;
}

Status AddFilledShape(cairo_t* Cr, const TShape& Shape, const TDeviceBox& Box) {
  if (!ShapeBoxFinite(Box)) return InvalidParameter;
  cairo_matrix_t world;
  cairo_get_matrix(Cr, &world);
  const TShapeSurvey survey = SurveyShape(Shape, world, ShapeRectOf(Box));
  if (!survey.Usable) return ValueOverflow;
  if (survey.Near) {
    AddShapeAsItStands(Cr, Shape);
    return Ok;
  }
  TPathData device;
  if (!ShapeForFill(Shape, world, Box, device)) return ValueOverflow;
  AddDevicePath(Cr, device, world);
  return Ok;
}

Status AddStrokedShape(cairo_t* Cr, const TShape& Shape, const TDeviceBox& Box, double Reach,
                       const cairo_matrix_t& DashSpace, double Period) {
  TShapeDash dash;
  if (!ShapeBoxFinite(Box) || !ShapeDashOf(DashSpace, Period, dash)) return InvalidParameter;
  const TShapeRect box = ShapeRectOf(Box);
  // The path reaches at most a spur or a kept curve past the wide box, and its stroke Reach
  // past the path.
  const double spur =
      dash.Dashed() ? dash.Period / std::min(dash.Length({1, 0}), dash.Length({0, 1})) + 8 : 0;
  const double extent =
      std::max({std::abs(box.X1), std::abs(box.Y1), std::abs(box.X2), std::abs(box.Y2)}) +
      2 * std::max(Reach, 0.0) + std::max(ShapeNearMargin, spur);
  if (!(extent <= ShapeCairoLimit)) return ValueOverflow;
  cairo_matrix_t world;
  cairo_get_matrix(Cr, &world);
  const TShapeSurvey survey = SurveyShape(Shape, world, box);
  if (!survey.Usable) return ValueOverflow;
  if (survey.Near) {
    AddShapeAsItStands(Cr, Shape);
    return Ok;
  }
  TPathData device;
  if (!ShapeForStroke(Shape, world, Box, Reach, DashSpace, Period, device)) return ValueOverflow;
  AddDevicePath(Cr, device, world);
  return Ok;
}

}  // namespace nephora::gdiplus
