// Shapes made safe for Cairo: far polygons and curves keep every winding number inside the box,
// huge ellipses and rectangles fill the true shape's pixels, far strokes keep their dash phase,
// what cannot be mapped is refused with nothing added, and near shapes draw exactly as before.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "platform/gdiplus/GdiPlusShape_p.h"

namespace nephora::test {
namespace {

using namespace nephora::gdiplus;

constexpr TDeviceBox ShapeTestBox{0, 0, 100, 100};

cairo_matrix_t IdentityMatrix() {
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  return m;
}

cairo_matrix_t Scaled(double S) {
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, S, S);
  return m;
}

cairo_matrix_t Stretched(double Sx, double Sy) {
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, Sx, Sy);
  return m;
}

// Turned by Degrees about the origin, then scaled by S and moved by (Dx, Dy).
cairo_matrix_t Turned(double Degrees, double S, double Dx = 0, double Dy = 0) {
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, Dx, Dy);
  cairo_matrix_scale(&m, S, S);
  cairo_matrix_rotate(&m, Degrees * std::numbers::pi / 180);
  return m;
}

// ---- Winding numbers, worked out on their own ---------------------------------------------------

struct WindingCount {
  int Sum = 0;
  /// The point lies so close to the outline that rounding could decide its side.
  bool Unsure = false;
};

constexpr double ShapeTestNear = 0.01;

// The signed crossing of the ray from (X, Y) towards +x by A-B (upwards counts +1), reading
// positions by interpolation from the nearer end so that one far end costs no precision. Where
// both ends lie far out, rounding moves the line by about 1e-16 of their size (here and in the
// code under test alike): points that close to it count as unsure.
void CountLine(double AX, double AY, double BX, double BY, double X, double Y, WindingCount& W) {
  const auto along = [](double A0, double A1, double B0, double B1, double V, double& Slack) {
    const double t = (V - A0) / (A1 - A0), u = (A1 - V) / (A1 - A0);
    const double base = t <= u ? B0 : B1, step = t <= u ? t * (B1 - B0) : -u * (B1 - B0);
    Slack = ShapeTestNear + 1e-14 * (std::abs(base) + std::abs(step));
    return base + step;
  };
  double slack = 0;
  if (std::min(AY, BY) <= Y && Y <= std::max(AY, BY) && AY != BY &&
      std::abs(along(AY, BY, AX, BX, Y, slack) - X) < slack)
    W.Unsure = true;
  if (std::min(AX, BX) <= X && X <= std::max(AX, BX) && AX != BX &&
      std::abs(along(AX, BX, AY, BY, X, slack) - Y) < slack)
    W.Unsure = true;
  if ((AY <= Y) == (BY <= Y)) return;
  if (along(AY, BY, AX, BX, Y, slack) > X) W.Sum += BY > AY ? 1 : -1;
}

// A cubic halved until each piece's bounds keep clear of the point (then it crosses the ray as
// its chord does) or the piece is too small to tell.
void CountCubic(const double (&P)[8], double X, double Y, WindingCount& W, int Depth = 0) {
  const double x1 = std::min({P[0], P[2], P[4], P[6]}), x2 = std::max({P[0], P[2], P[4], P[6]});
  const double y1 = std::min({P[1], P[3], P[5], P[7]}), y2 = std::max({P[1], P[3], P[5], P[7]});
  const bool clear = X < x1 - ShapeTestNear || X > x2 + ShapeTestNear || Y < y1 - ShapeTestNear ||
                     Y > y2 + ShapeTestNear;
  if (clear) return CountLine(P[0], P[1], P[6], P[7], X, Y, W);
  if (x2 - x1 < ShapeTestNear && y2 - y1 < ShapeTestNear) {
    W.Unsure = true;
    return;
  }
  if (Depth > 400) {
    W.Unsure = true;
    return;
  }
  double l[8], r[8];
  for (int k = 0; k < 2; ++k) {
    const double a = (P[k] + P[2 + k]) / 2, b = (P[2 + k] + P[4 + k]) / 2,
                 c = (P[4 + k] + P[6 + k]) / 2, d = (a + b) / 2, e = (b + c) / 2, m = (d + e) / 2;
    l[k] = P[k], l[2 + k] = a, l[4 + k] = d, l[6 + k] = m;
    r[k] = m, r[2 + k] = e, r[4 + k] = c, r[6 + k] = P[6 + k];
  }
  CountCubic(l, X, Y, W, Depth + 1);
  CountCubic(r, X, Y, W, Depth + 1);
}

// The winding number of the filled Path (each figure closed) about (X, Y).
WindingCount WindingOf(const TPathData& Path, double X, double Y) {
  WindingCount w;
  for (const auto& f : Path.Figures) {
    const auto& p = f.Points;
    for (std::size_t i = 1; i < p.size();) {
      if (p[i].Kind == TPathPoint::ppBezier) {
        const double c[8] = {p[i - 1].X, p[i - 1].Y, p[i].X,     p[i].Y,
                             p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y};
        CountCubic(c, X, Y, w);
        i += 3;
      } else {
        CountLine(p[i - 1].X, p[i - 1].Y, p[i].X, p[i].Y, X, Y, w);
        ++i;
      }
    }
    if (!p.empty()) CountLine(p.back().X, p.back().Y, p[0].X, p[0].Y, X, Y, w);
  }
  return w;
}

TPathData Mapped(const TPathData& Path, const cairo_matrix_t& M) {
  TPathData out = Path;
  for (auto& f : out.Figures)
    for (auto& p : f.Points) cairo_matrix_transform_point(&M, &p.X, &p.Y);
  return out;
}

// ---- Cairo surfaces -----------------------------------------------------------------------------

// A 100 x 100 surface (alpha only unless Format says otherwise) with a context on it.
struct ShapeCanvas {
  explicit ShapeCanvas(cairo_format_t Format = CAIRO_FORMAT_A8)
      : Surface(cairo_image_surface_create(Format, 100, 100)), Cr(cairo_create(Surface)) {}
  ~ShapeCanvas() {
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
  }
  ShapeCanvas(const ShapeCanvas&) = delete;
  ShapeCanvas& operator=(const ShapeCanvas&) = delete;

  // The pixel's alpha.
  int At(int X, int Y) {
    cairo_surface_flush(Surface);
    const bool alphaOnly = cairo_image_surface_get_format(Surface) == CAIRO_FORMAT_A8;
    const unsigned char* row =
        cairo_image_surface_get_data(Surface) + Y * cairo_image_surface_get_stride(Surface);
    return alphaOnly ? row[X] : row[4 * X + 3];  // ARGB32: a native-endian word, alpha on top
  }
  // The largest difference of a byte between the two surfaces' pixels.
  int Difference(ShapeCanvas& Other) {
    cairo_surface_flush(Surface);
    cairo_surface_flush(Other.Surface);
    const int stride = cairo_image_surface_get_stride(Surface);
    const unsigned char* a = cairo_image_surface_get_data(Surface);
    const unsigned char* b = cairo_image_surface_get_data(Other.Surface);
    int most = 0;
    for (int i = 0; i < stride * 100; ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
  }
  int Painted() {
    int n = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) n += At(x, y) != 0;
    return n;
  }

  cairo_surface_t* Surface;
  cairo_t* Cr;
};

/// A pen as the drawing calls set it up: Width in world units (<= 0: one pixel, stroked under
/// the identity), butt caps, miter joins with limit 10, dashes in pen widths.
struct ShapeTestPen {
  double Width = 1;
  std::vector<double> Dashes;
  cairo_line_join_t Join = CAIRO_LINE_JOIN_MITER;

  double Unit() const { return Width > 0 ? Width : 1; }
  double Period() const {
    double p = 0;
    for (double d : Dashes) p += d * Unit();
    return p;
  }
  void Apply(cairo_t* Cr, double Offset) const {
    if (Width <= 0) cairo_identity_matrix(Cr);
    cairo_set_line_width(Cr, Unit());
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(Cr, Join);
    cairo_set_miter_limit(Cr, 10);
    std::vector<double> dashes = Dashes;
    for (double& d : dashes) d *= Unit();
    cairo_set_dash(Cr, dashes.data(), static_cast<int>(dashes.size()), Offset);
  }
  // The reach the drawing calls give: ten half widths in device pixels (the miter limit) and
  // two pixels of anti-aliasing (uniform scales only).
  double Reach(const cairo_matrix_t& World) const {
    const double scale = Width > 0 ? std::hypot(World.xx, World.yx) : 1;
    return 10 * Unit() * scale / 2 + 2;
  }
  cairo_matrix_t DashSpace(const cairo_matrix_t& World) const {
    return Width > 0 ? World : IdentityMatrix();
  }
  // How far two drawings of the same dashes may differ: Cairo puts a dash's ends on its grid
  // of 1/256 pixel, so the same phase reached another way (an offset, a longer path before)
  // may round an end one step apart, which moves an edge pixel by a few levels.
  int Tolerance() const { return Dashes.empty() ? 1 : 8; }
};

// Strokes Shape through AddStrokedShape under World.
void StrokeShape(ShapeCanvas& C, const TShape& Shape, const cairo_matrix_t& World,
                 const ShapeTestPen& Pen) {
  cairo_set_matrix(C.Cr, &World);
  ASSERT_EQ(AddStrokedShape(C.Cr, Shape, ShapeTestBox, Pen.Reach(World), Pen.DashSpace(World),
                            Pen.Period()),
            Ok);
  Pen.Apply(C.Cr, 0);
  cairo_stroke(C.Cr);
  EXPECT_EQ(cairo_status(C.Cr), CAIRO_STATUS_SUCCESS);
}

// Strokes what Build adds (plain Cairo calls in world coordinates) under World, the dash
// pattern starting Offset into its period.
void StrokePlain(ShapeCanvas& C, const std::function<void(cairo_t*)>& Build,
                 const cairo_matrix_t& World, const ShapeTestPen& Pen, double Offset) {
  cairo_set_matrix(C.Cr, &World);
  Build(C.Cr);
  Pen.Apply(C.Cr, Offset);
  cairo_stroke(C.Cr);
  EXPECT_EQ(cairo_status(C.Cr), CAIRO_STATUS_SUCCESS);
}

// The length of From-To in the dash pattern's units, modulo its period.
double DashPhase(double FromX, double FromY, double ToX, double ToY, const cairo_matrix_t& World,
                 const ShapeTestPen& Pen) {
  if (Pen.Dashes.empty()) return 0;
  double dx = ToX - FromX, dy = ToY - FromY;
  if (Pen.Width <= 0) cairo_matrix_transform_distance(&World, &dx, &dy);
  return std::fmod(std::hypot(dx, dy), Pen.Period());
}

TShape PolylineShape(std::initializer_list<TPathPoint> Points, bool Closed) {
  TShape s;
  TFigure f;
  for (const auto& p : Points)
    f.Points.push_back({p.X, p.Y, f.Points.empty() ? TPathPoint::ppStart : TPathPoint::ppLine});
  f.Closed = Closed;
  s.Path.Figures.push_back(f);
  return s;
}

// ---- Fills --------------------------------------------------------------------------------------

TEST(GdiPlusShape, FarFillsKeepEveryWindingNumberInsideTheBox) {
  // Shapes of one to three figures; each vertex near the box or far out at a random scale.
  struct Case {
    const char* name;
    double farthest;    // far points lie up to this far out (power of ten)
    double curveShare;  // share of pieces that are cubic curves
    cairo_matrix_t toDevice;
  } const cases[] = {
      {"polygons out to 1e9", 1e9, 0, IdentityMatrix()},
      {"polygons out to the float range", 3e38, 0, IdentityMatrix()},
      {"curves and lines out to 1e9", 1e9, 0.6, IdentityMatrix()},
      {"curves out to 1e11", 1e11, 1, IdentityMatrix()},
      {"turned and scaled", 1e6, 0.5, Turned(30, 1000, 50, 50)},
  };
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto coordinate = [&](bool World) {
      if (unit(random) < 0.3) {
        const double v = -20 + 140 * unit(random);
        return World ? (v - 50) / std::hypot(c.toDevice.xx, c.toDevice.yx) : v;
      }
      const double v = std::pow(10.0, 2 + unit(random) * (std::log10(c.farthest) - 2));
      return unit(random) < 0.5 ? -v : v;
    };
    const bool world = c.toDevice.x0 != 0;
    int compared = 0, total = 0;
    for (int n = 0; n < 60; ++n) {
      TShape shape;
      const int figures = 1 + static_cast<int>(unit(random) * 3);
      for (int f = 0; f < figures; ++f) {
        TFigure figure;
        figure.Points.push_back({coordinate(world), coordinate(world), TPathPoint::ppStart});
        const int pieces = 2 + static_cast<int>(unit(random) * 8);
        for (int k = 0; k < pieces; ++k) {
          const bool curve = unit(random) < c.curveShare;
          for (int j = 0; j < (curve ? 3 : 1); ++j)
            figure.Points.push_back({coordinate(world), coordinate(world),
                                     curve ? TPathPoint::ppBezier : TPathPoint::ppLine});
        }
        figure.Closed = unit(random) < 0.5;
        shape.Path.Figures.push_back(figure);
      }
      TPathData out;
      ASSERT_TRUE(ShapeForFill(shape, c.toDevice, ShapeTestBox, out));
      // Cairo gets only what lies near the box: clamped points and kept curves.
      for (const auto& f : out.Figures)
        for (const auto& p : f.Points) {
          ASSERT_LE(std::abs(p.X - 50), 50 + 2 + 1024 + 1e-6);
          ASSERT_LE(std::abs(p.Y - 50), 50 + 2 + 1024 + 1e-6);
        }
      const TPathData whole = Mapped(shape.Path, c.toDevice);
      for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
          const double x = -1.5 + i * 103.0 / 11, y = -1.5 + j * 103.0 / 11;
          const WindingCount expected = WindingOf(whole, x, y), actual = WindingOf(out, x, y);
          ++total;
          if (expected.Unsure || actual.Unsure) continue;
          ++compared;
          // The same winding number: the same pixel under either fill rule.
          ASSERT_EQ(actual.Sum, expected.Sum) << "shape " << n << " at " << x << "," << y;
        }
    }
    EXPECT_GT(compared, total * 9 / 10);
  }
}

// The signed distance in device pixels from a pixel's centre to an outline (negative inside),
// good enough to tell pixels clearly inside from those clearly outside.
using ShapeDistance = std::function<double(double X, double Y)>;

// An ellipse in the world box (X, Y, Width, Height) seen through World.
ShapeDistance EllipseDistance(const cairo_matrix_t& World, double X, double Y, double Width,
                              double Height) {
  return [=](double PX, double PY) {
    cairo_matrix_t inverse = World;
    cairo_matrix_invert(&inverse);
    double wx = PX, wy = PY;
    cairo_matrix_transform_point(&inverse, &wx, &wy);
    const double a = Width / 2, b = Height / 2;
    const double u = (wx - (X + a)) / a, v = (wy - (Y + b)) / b;
    // Gradient of u^2 + v^2 - 1, taken to device space.
    double gx = 2 * u / a, gy = 2 * v / b;
    const double dx = inverse.xx * gx + inverse.yx * gy, dy = inverse.xy * gx + inverse.yy * gy;
    return (u * u + v * v - 1) / std::hypot(dx, dy);
  };
}

TEST(GdiPlusShape, FarFillsDrawTheTrueShape) {
  // An ellipse whose edge passes through the box's centre at parameter 0.9, between the points
  // where arcs are first cut.
  const double askewX = 50 - 1e10 * std::cos(0.9) - 1e10, askewY = 50 - 5e9 * std::sin(0.9) - 5e9;
  const double curvedX = 50 - 4500 * std::cos(0.9) - 4500,
               curvedY = 50 - 4500 * std::sin(0.9) - 4500;
  struct Case {
    const char* name;
    cairo_matrix_t world;
    std::function<void(TShape&)> build;
    ShapeDistance distance;
  } const cases[] = {
      {"ellipse 2e7 across round the box", IdentityMatrix(),
       [](TShape& s) { s.AddEllipse(50 - 1e7, 50 - 1e7, 2e7, 2e7); },
       EllipseDistance(IdentityMatrix(), 50 - 1e7, 50 - 1e7, 2e7, 2e7)},
      {"ellipse 2e9 across round the box", IdentityMatrix(),
       [](TShape& s) { s.AddEllipse(50 - 1e9, 50 - 1e9, 2e9, 2e9); },
       EllipseDistance(IdentityMatrix(), 50 - 1e9, 50 - 1e9, 2e9, 2e9)},
      {"ellipse 2e10 across round the box", IdentityMatrix(),
       [](TShape& s) { s.AddEllipse(50 - 1e10, 50 - 1e10, 2e10, 2e10); },
       EllipseDistance(IdentityMatrix(), 50 - 1e10, 50 - 1e10, 2e10, 2e10)},
      {"ellipse 2e10 across whose edge crosses the box at its rightmost", IdentityMatrix(),
       [](TShape& s) { s.AddEllipse(80.3 - 2e10, 50 - 1e9, 2e10, 2e9); },
       EllipseDistance(IdentityMatrix(), 80.3 - 2e10, 50 - 1e9, 2e10, 2e9)},
      {"ellipse 2e10 across whose edge crosses the box askew", IdentityMatrix(),
       [&](TShape& s) { s.AddEllipse(askewX, askewY, 2e10, 1e10); },
       EllipseDistance(IdentityMatrix(), askewX, askewY, 2e10, 1e10)},
      {"ellipse 2e9 across, turned, its edge across the box", Turned(30, 4, 50, 50),
       [](TShape& s) { s.AddEllipse(-1e9 + 3, -2.5e8, 1e9, 5e8); },
       EllipseDistance(Turned(30, 4, 50, 50), -1e9 + 3, -2.5e8, 1e9, 5e8)},
      {"ellipse 2e9 across beside the box", IdentityMatrix(),
       [](TShape& s) { s.AddEllipse(150, -1e9, 2e9, 2e9); },
       EllipseDistance(IdentityMatrix(), 150, -1e9, 2e9, 2e9)},
      {"rectangle with corners at 8,388,608", IdentityMatrix(),
       [](TShape& s) { s.AddRectangle(-8388608, -8388608, 16777216, 16777216); },
       [](double, double) { return -1e9; }},
      {"rectangle with corners at 1e9, turned", Turned(45, 1),
       [](TShape& s) { s.AddRectangle(-1e9, -1e9, 2e9, 2e9); },
       [](double, double) { return -1e9; }},
      {"rectangle from -1e9 to 50.5", IdentityMatrix(),
       [](TShape& s) { s.AddRectangle(-1e9, -1e9, 1e9 + 50.5, 2e9); },
       [](double X, double) { return X - 50.5; }},
      {"far polygon whose edge crosses the box", IdentityMatrix(),
       [](TShape& s) {
         s.Path.AddClosed({{-1e9, -1e9}, {1e9, 1e9 + 40}, {-1e9, 1e9}});
       },
       // Above the line y = x + 20 (y grows downwards) is outside.
       [](double X, double Y) { return (X + 20 - Y) / std::numbers::sqrt2; }},
      {"ellipse 1400 across with a far speck, its edge kept as curves", IdentityMatrix(),
       [&](TShape& s) {
         s.AddEllipse(50 - 700 * std::cos(0.9) - 700, 50 - 700 * std::sin(0.9) - 700, 1400, 1400);
         s.Path.AddClosed({{1e9, 1e9}, {1e9 + 1, 1e9}, {1e9, 1e9 + 1}});
       },
       EllipseDistance(IdentityMatrix(), 50 - 700 * std::cos(0.9) - 700,
                       50 - 700 * std::sin(0.9) - 700, 1400, 1400)},
      {"ellipse 9000 across, its edge kept as curves", IdentityMatrix(),
       [&](TShape& s) { s.AddEllipse(curvedX, curvedY, 9000, 9000); },
       EllipseDistance(IdentityMatrix(), curvedX, curvedY, 9000, 9000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TShape shape;
    c.build(shape);
    ShapeCanvas canvas;
    cairo_set_matrix(canvas.Cr, &c.world);
    ASSERT_EQ(AddFilledShape(canvas.Cr, shape, ShapeTestBox), Ok);
    cairo_fill(canvas.Cr);
    ASSERT_EQ(cairo_status(canvas.Cr), CAIRO_STATUS_SUCCESS);
    int checked = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const double d = c.distance(x + 0.5, y + 0.5);
        if (std::abs(d) < 1) continue;
        ++checked;
        ASSERT_EQ(canvas.At(x, y), d < 0 ? 255 : 0) << x << "," << y << " at " << d;
      }
    EXPECT_GT(checked, 9000);
  }
}

// ---- Strokes ------------------------------------------------------------------------------------

TEST(GdiPlusShape, FarStrokesDrawAsFromANearStart) {
  // A far line against the same line drawn from a near start with the dash offset the far
  // part gives; the lines' slopes keep every point they pass on Cairo's grid.
  struct Case {
    const char* name;
    cairo_matrix_t world;
    ShapeTestPen pen;
    double x1, y1, x2, y2;                  // the far line
    double nearX1, nearY1, nearX2, nearY2;  // the same line near the box
  } const cases[] = {
      {"solid diagonal",
       IdentityMatrix(),
       {3, {}},
       -1e9,
       -1e9 + 20.5,
       1e9,
       1e9 + 20.5,
       -30,
       -9.5,
       130,
       150.5},
      {"dashed diagonal",
       IdentityMatrix(),
       {3, {3, 1}},
       -1e9 - 0.7,
       -1e9 + 19.8,
       1e9,
       1e9 + 20.5,
       -30,
       -9.5,
       130,
       150.5},
      {"dashed diagonal, backwards",
       IdentityMatrix(),
       {2, {3, 1, 1, 1}},
       1e9,
       1e9 + 20.5,
       -1e9 - 3.3,
       -1e9 + 17.2,
       130,
       150.5,
       -30,
       -9.5},
      {"dash-dot under a scale of 2",
       Scaled(2),
       {1.5, {3, 1, 1, 1, 1, 1}},
       -5e8 - 0.3,
       20.25,
       5e8,
       20.25,
       -20,
       20.25,
       70,
       20.25},
      {"one-pixel dots under a scale of 3",
       Scaled(3),
       {0, {1, 1}},
       13.5,
       -3e8 - 0.1,
       13.5,
       3e8,
       13.5,
       -15,
       13.5,
       50},
      {"dashed, starting at 8,388,608",
       IdentityMatrix(),
       {2, {3, 1}},
       -8388608.25,
       60.5,
       8388608,
       60.5,
       -30,
       60.5,
       130,
       60.5},
      {"dashed, ending in the box",
       IdentityMatrix(),
       {2, {3, 1}},
       1e9 + 0.6,
       1e9 + 21.1,
       40,
       60.5,
       130,
       150.5,
       40,
       60.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeCanvas far, near, wrong;
    StrokeShape(far, PolylineShape({{c.x1, c.y1}, {c.x2, c.y2}}, false), c.world, c.pen);
    const auto line = [&](cairo_t* cr) {
      cairo_move_to(cr, c.nearX1, c.nearY1);
      cairo_line_to(cr, c.nearX2, c.nearY2);
    };
    const double phase = DashPhase(c.x1, c.y1, c.nearX1, c.nearY1, c.world, c.pen);
    StrokePlain(near, line, c.world, c.pen, phase);
    EXPECT_GT(far.Painted(), 40);
    EXPECT_LE(far.Difference(near), c.pen.Tolerance());
    if (!c.pen.Dashes.empty()) {
      // The phase matters: the pattern started at the near point looks different.
      StrokePlain(wrong, line, c.world, c.pen, phase + c.pen.Period() / 2);
      EXPECT_GT(far.Difference(wrong), 50);
    }
  }
}

TEST(GdiPlusShape, FarStrokesComeBackInPhase) {
  // An outline that leaves the box and comes back: the far parts are K long where the near
  // reference has k, with K - k a whole number of dash periods, so the dashes in view match.
  const ShapeTestPen pen{2, {3, 1}};  // period 8
  const double k = 200, K = k + 8 * 125000000.0;
  struct Case {
    const char* name;
    std::function<TShape(double)> outline;  // for a side of S
    ShapeTestPen pen;
  } const cases[] = {
      {"closed square starting in view",
       [](double S) {
         return PolylineShape({{20, 20}, {20 + S, 20}, {20 + S, 20 + S}, {20, 20 + S}}, true);
       },
       pen},
      {"closed square starting out of view",
       [](double S) {
         return PolylineShape({{20 + S, 20}, {20 + S, 20 + S}, {20, 20 + S}, {20, 20}}, true);
       },
       pen},
      {"closed square, solid",
       [](double S) {
         return PolylineShape({{20 + S, 20}, {20 + S, 20 + S}, {20, 20 + S}, {20, 20}}, true);
       },
       ShapeTestPen{2, {}}},
      {"open zigzag through the box twice",
       [](double S) {
         return PolylineShape(
             {{70.5 - S, 30.5}, {70.5 + S, 30.5}, {70.5 + S, 70.5}, {70.5 - S, 70.5}}, false);
       },
       pen},
      {"closed square, curved sides far out",
       [](double S) {
         TShape s = PolylineShape({{20, 20}, {20 + S, 20}}, true);
         auto& p = s.Path.Figures[0].Points;
         // A quarter of a circle's worth of curve, then straight back along the y axis.
         for (TPathPoint q : {TPathPoint{20 + S, 20 + S / 2}, {20 + S / 2, 20 + S}, {20, 20 + S}})
           p.push_back({q.X, q.Y, TPathPoint::ppBezier});
         return s;
       },
       ShapeTestPen{2, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeCanvas far, near;
    StrokeShape(far, c.outline(K), IdentityMatrix(), c.pen);
    const TShape reference = c.outline(k);
    StrokePlain(
        near, [&](cairo_t* cr) { AppendPathData(cr, reference.Path); }, IdentityMatrix(), c.pen, 0);
    EXPECT_GT(near.Painted(), 100);
    EXPECT_LE(far.Difference(near), c.pen.Tolerance());
  }
}

TEST(GdiPlusShape, CutStrokesMatchWholeOnesThatCairoCanDraw) {
  // Random outlines small enough for Cairo to stroke whole, cut for the box all the same: the
  // pixels must match, dashes and joins included. Vertices lie on whole and half pixels (and
  // the transforms keep them on Cairo's grid), so both ways measure the same lengths. The joins
  // are bevelled: Cairo's own edges move with the rounding of far miter tips.
  struct Case {
    const char* name;
    cairo_matrix_t world;
    ShapeTestPen pen;
  } const cases[] = {
      {"solid", IdentityMatrix(), {3, {}, CAIRO_LINE_JOIN_BEVEL}},
      {"dashed", IdentityMatrix(), {2, {3, 1}, CAIRO_LINE_JOIN_BEVEL}},
      {"dash-dot under a scale of 2", Scaled(2), {1.5, {3, 1, 1, 1}, CAIRO_LINE_JOIN_BEVEL}},
      {"one-pixel dots under a scale of 2", Scaled(2), {0, {1, 1}, CAIRO_LINE_JOIN_BEVEL}},
      {"dashed, turned a quarter",
       Turned(90, 1, 100, 0),
       {2.5, {3, 1, 1, 1, 1, 1}, CAIRO_LINE_JOIN_BEVEL}},
  };
  std::mt19937 random(77);
  std::uniform_int_distribution<int> coordinate(-600, 800);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 0; n < 12; ++n) {
      SCOPED_TRACE(n);
      TShape shape;
      TFigure figure;
      const int points = 3 + n % 5;
      for (int k = 0; k < points; ++k) {
        // World coordinates whose device pixels land on half pixels at most.
        const double scale = std::hypot(c.world.xx, c.world.yx);
        figure.Points.push_back({coordinate(random) / (2 * scale), coordinate(random) / (2 * scale),
                                 k ? TPathPoint::ppLine : TPathPoint::ppStart});
      }
      figure.Closed = n % 2 == 1;
      shape.Path.Figures.push_back(figure);
      TPathData cut;
      ASSERT_TRUE(ShapeForStroke(shape, c.world, ShapeTestBox, c.pen.Reach(c.world),
                                 c.pen.DashSpace(c.world), c.pen.Period(), cut));
      ShapeCanvas clipped, whole;
      StrokePlain(
          clipped,
          [&](cairo_t* cr) {
            cairo_identity_matrix(cr);
            AppendPathData(cr, cut);
            cairo_set_matrix(cr, &c.world);
          },
          c.world, c.pen, 0);
      StrokePlain(
          whole, [&](cairo_t* cr) { AppendPathData(cr, shape.Path); }, c.world, c.pen, 0);
      EXPECT_LE(clipped.Difference(whole), c.pen.Tolerance());
    }
  }
}

TEST(GdiPlusShape, FarStrokesOfHugeEllipsesFollowTheirEdge) {
  const ShapeTestPen pen{3, {}};
  // Its edge passes through the box's centre at parameter 0.9, between the points where arcs
  // are first cut.
  const double x = 50 - 1e9 * std::cos(0.9) - 1e9, y = 50 - 1e9 * std::sin(0.9) - 1e9;
  TShape shape;
  shape.AddEllipse(x, y, 2e9, 2e9);
  ShapeCanvas canvas;
  StrokeShape(canvas, shape, IdentityMatrix(), pen);
  const ShapeDistance distance = EllipseDistance(IdentityMatrix(), x, y, 2e9, 2e9);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const double d = std::abs(distance(x + 0.5, y + 0.5));
      if (d < 0.5) {
        EXPECT_EQ(canvas.At(x, y), 255) << x << "," << y;
      } else if (d > 2.5) {
        EXPECT_EQ(canvas.At(x, y), 0) << x << "," << y;
      }
    }
}

TEST(GdiPlusShape, FarStrokesStayWithinTheirReach) {
  // Whatever the outline, Cairo gets points no farther out than the reach, a spur and a kept
  // curve, on its grid.
  TShape shape;
  shape.Path.AddClosed({{-1e30, 20}, {3e38, 50}, {50, -7e37}, {-2e9, 1e9}, {50, 50}});
  TFigure curve;
  curve.Points = {{-1e12, 1e12, TPathPoint::ppStart},
                  {5e11, -3e12, TPathPoint::ppBezier},
                  {-2e12, 4e11, TPathPoint::ppBezier},
                  {3e12, 2e12, TPathPoint::ppBezier}};
  shape.Path.Figures.push_back(curve);
  shape.AddEllipse(-3e10, -1e10, 6e10 + 120, 2e10 + 77);
  const double reach = 12, period = 50;
  TPathData out;
  ASSERT_TRUE(
      ShapeForStroke(shape, Turned(10, 1), ShapeTestBox, reach, IdentityMatrix(), period, out));
  ASSERT_FALSE(out.Figures.empty());
  for (const auto& f : out.Figures)
    for (const auto& p : f.Points) {
      EXPECT_LE(std::abs(p.X - 50), 50 + reach + 1024 + 1);
      EXPECT_LE(std::abs(p.Y - 50), 50 + reach + 1024 + 1);
      EXPECT_EQ(p.X * 256, std::nearbyint(p.X * 256));
      EXPECT_EQ(p.Y * 256, std::nearbyint(p.Y * 256));
    }
}

// ---- Refusals -----------------------------------------------------------------------------------

TEST(GdiPlusShape, WhatCannotBeMappedIsRefusedWithNothingAdded) {
  struct Case {
    const char* name;
    cairo_matrix_t world;
    std::function<void(TShape&)> build;
    double reach;
    double period;
    Status fill, stroke;
  } const cases[] = {
      {"a point past the double range", Stretched(1e300, 1e-10),
       [](TShape& s) {
         s.Path.AddClosed({{0, 0}, {3e38, 0}, {0, 1}});
       },
       5, 0, ValueOverflow, ValueOverflow},
      {"a point past 1e300", IdentityMatrix(),
       [](TShape& s) {
         s.Path.AddClosed({{0, 0}, {2e300, 0}, {0, 1}});
       },
       5, 0, ValueOverflow, ValueOverflow},
      {"an ellipse past the double range", Stretched(1e290, 1e-10),
       [](TShape& s) { s.AddEllipse(0, 0, 3e38, 1); }, 5, 0, ValueOverflow, ValueOverflow},
      {"a rectangle whose far side overflows", IdentityMatrix(),
       [](TShape& s) { s.AddRectangle(1.7e308, 0, 1.7e308, 10); }, 5, 0, ValueOverflow,
       ValueOverflow},
      {"a curve through a point that is not a number", IdentityMatrix(),
       [](TShape& s) {
         TFigure f;
         f.Points = {{0, 0, TPathPoint::ppStart},
                     {NAN, 5, TPathPoint::ppBezier},
                     {5, 5, TPathPoint::ppBezier},
                     {9, 9, TPathPoint::ppBezier}};
         s.Path.Figures.push_back(f);
       },
       5, 0, ValueOverflow, ValueOverflow},
      {"a pen reaching 5,000,000 pixels", IdentityMatrix(),
       [](TShape& s) { s.AddRectangle(10, 10, 20, 20); }, 5e6, 0, Ok, ValueOverflow},
      {"a reach that is not finite", IdentityMatrix(),
       [](TShape& s) { s.AddRectangle(10, 10, 20, 20); }, INFINITY, 0, Ok, ValueOverflow},
      {"dashes 20,000,000 pixels long", IdentityMatrix(),
       [](TShape& s) { s.AddRectangle(10, 10, 20, 20); }, 5, 2e7, Ok, ValueOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TShape shape;
    c.build(shape);
    TPathData out;
    EXPECT_EQ(ShapeForFill(shape, c.world, ShapeTestBox, out), c.fill == Ok);
    if (c.fill != Ok) {
      EXPECT_TRUE(out.Figures.empty());
      EXPECT_FALSE(ShapeForStroke(shape, c.world, ShapeTestBox, c.reach, c.world, c.period, out));
      EXPECT_TRUE(out.Figures.empty());
    }
    ShapeCanvas canvas;
    cairo_set_matrix(canvas.Cr, &c.world);
    EXPECT_EQ(AddFilledShape(canvas.Cr, shape, ShapeTestBox), c.fill);
    if (c.fill != Ok) {
      EXPECT_FALSE(cairo_has_current_point(canvas.Cr));
    }
    cairo_new_path(canvas.Cr);
    EXPECT_EQ(AddStrokedShape(canvas.Cr, shape, ShapeTestBox, c.reach, IdentityMatrix(), c.period),
              c.stroke);
    EXPECT_FALSE(cairo_has_current_point(canvas.Cr));
    // The matrix is the world's again.
    cairo_matrix_t now;
    cairo_get_matrix(canvas.Cr, &now);
    EXPECT_EQ(std::memcmp(&now, &c.world, sizeof now), 0);
  }
  // A box that is not finite, or dashes measured through a matrix without an inverse.
  TShape square;
  square.AddRectangle(10, 10, 20, 20);
  const cairo_matrix_t flat = Stretched(1, 0);
  TPathData out;
  EXPECT_FALSE(ShapeForFill(square, IdentityMatrix(), {0, 0, NAN, 100}, out));
  EXPECT_FALSE(ShapeForStroke(square, IdentityMatrix(), ShapeTestBox, 5, flat, 8, out));
  ShapeCanvas canvas;
  EXPECT_EQ(AddFilledShape(canvas.Cr, square, {0, 0, 100, INFINITY}), InvalidParameter);
  EXPECT_EQ(AddStrokedShape(canvas.Cr, square, ShapeTestBox, 5, flat, 8), InvalidParameter);
  EXPECT_FALSE(cairo_has_current_point(canvas.Cr));
}

// ---- Near shapes --------------------------------------------------------------------------------

TEST(GdiPlusShape, NearShapesDrawExactlyAsBefore) {
  // Each shape both ways: through the module and through the calls the drawing calls made.
  TPathData curves;
  TFigure& arc = curves.FigureFrom(70, 40);
  TPathData::AppendArc(arc, 10, 10, 60, 60, 0, 300);
  curves.Figures.push_back({{{5, 90, TPathPoint::ppStart},
                             {40, 95, TPathPoint::ppLine},
                             {60, 60, TPathPoint::ppBezier},
                             {80, 110, TPathPoint::ppBezier},
                             {95, 70, TPathPoint::ppBezier}},
                            true});
  struct Item {
    const char* name;
    std::function<void(TShape&)> build;
    std::function<void(cairo_t*)> plain;
  } const items[] = {
      {"polygon",
       [](TShape& s) {
         s.Path.AddClosed({{3.3, 7.1}, {91.7, 20.2}, {60.1, 95.9}, {12, 50.5}});
       },
       [](cairo_t* cr) {
         cairo_move_to(cr, 3.3, 7.1);
         cairo_line_to(cr, 91.7, 20.2);
         cairo_line_to(cr, 60.1, 95.9);
         cairo_line_to(cr, 12, 50.5);
         cairo_close_path(cr);
       }},
      {"curves", [&](TShape& s) { s.Path = curves; },
       [&](cairo_t* cr) { AppendPathData(cr, curves); }},
      {"rectangles",
       [](TShape& s) {
         s.AddRectangle(10.3, 20.6, 50.2, 30.9);
         s.AddRectangle(40, 5, 33.3, 80);
       },
       [](cairo_t* cr) {
         cairo_rectangle(cr, 10.3, 20.6, 50.2, 30.9);
         cairo_rectangle(cr, 40, 5, 33.3, 80);
       }},
      {"ellipse", [](TShape& s) { s.AddEllipse(12.5, 20.25, 70.7, 44.4); },
       [](cairo_t* cr) {
         cairo_save(cr);
         cairo_translate(cr, 12.5 + 70.7 / 2, 20.25 + 44.4 / 2);
         cairo_scale(cr, 70.7 / 2, 44.4 / 2);
         cairo_new_sub_path(cr);
         cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
         cairo_close_path(cr);
         cairo_restore(cr);
       }},
      {"large ellipse within the margin", [](TShape& s) { s.AddEllipse(-4000, -1500, 4100, 3100); },
       [](cairo_t* cr) {
         cairo_save(cr);
         cairo_translate(cr, -4000 + 4100 / 2.0, -1500 + 3100 / 2.0);
         cairo_scale(cr, 4100 / 2.0, 3100 / 2.0);
         cairo_new_sub_path(cr);
         cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
         cairo_close_path(cr);
         cairo_restore(cr);
       }},
  };
  cairo_matrix_t skewed;
  cairo_matrix_init(&skewed, 0.9, 0.2, -0.3, 1.1, 7.25, -3.5);
  const cairo_matrix_t worlds[] = {IdentityMatrix(), Turned(0, 1, 0.3, 0.7),
                                   Turned(30, 0.8, 40, -10), skewed};
  struct Mode {
    const char* name;
    bool stroke;
    cairo_antialias_t antialias;
    cairo_fill_rule_t rule;
    ShapeTestPen pen;
  } const modes[] = {
      {"fill", false, CAIRO_ANTIALIAS_DEFAULT, CAIRO_FILL_RULE_WINDING, {}},
      {"fill, even-odd, aliased", false, CAIRO_ANTIALIAS_NONE, CAIRO_FILL_RULE_EVEN_ODD, {}},
      {"stroke", true, CAIRO_ANTIALIAS_DEFAULT, CAIRO_FILL_RULE_WINDING, {2.5, {}}},
      {"dashed stroke",
       true,
       CAIRO_ANTIALIAS_DEFAULT,
       CAIRO_FILL_RULE_WINDING,
       {1.5, {3, 1, 1, 1}}},
      {"one-pixel dotted stroke", true, CAIRO_ANTIALIAS_NONE, CAIRO_FILL_RULE_WINDING, {0, {1, 1}}},
  };
  for (const auto& item : items)
    for (std::size_t w = 0; w < std::size(worlds); ++w)
      for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::Message() << item.name << ", world " << w << ", " << mode.name);
        TShape shape;
        item.build(shape);
        ShapeCanvas module(CAIRO_FORMAT_ARGB32), plain(CAIRO_FORMAT_ARGB32);
        for (ShapeCanvas* c : {&module, &plain}) {
          cairo_set_antialias(c->Cr, mode.antialias);
          cairo_set_fill_rule(c->Cr, mode.rule);
          cairo_set_source_rgba(c->Cr, 0.2, 0.4, 0.9, 0.8);
        }
        if (mode.stroke) {
          StrokeShape(module, shape, worlds[w], mode.pen);
          StrokePlain(plain, item.plain, worlds[w], mode.pen, 0);
        } else {
          for (ShapeCanvas* c : {&module, &plain}) cairo_set_matrix(c->Cr, &worlds[w]);
          ASSERT_EQ(AddFilledShape(module.Cr, shape, ShapeTestBox), Ok);
          item.plain(plain.Cr);
          cairo_fill(module.Cr);
          cairo_fill(plain.Cr);
        }
        EXPECT_GT(plain.Painted(), 0);
        EXPECT_EQ(module.Difference(plain), 0);
      }
}

}  // namespace
}  // namespace nephora::test
