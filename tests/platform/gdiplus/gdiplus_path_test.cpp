// Paths: figures that continue or close, fill modes, arcs and pies on the ellipse's angles,
// cardinal curves with their tension, Beziers, and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gdiplus_support.h"

namespace nephora::test {
namespace {

using GdiPlusPath = GdiPlusTest;

struct PathProbe {
  int x, y;
  bool filled;
};

// Fills the path in blue on a white 40x40 board and checks the probes.
void ExpectFilled(GpPath* Path, const std::vector<PathProbe>& Probes) {
  Board b;
  BrushPtr blue = SolidBrush(Blue);
  ASSERT_EQ(GdipFillPath(b.G(), blue.get(), Path), Ok);
  for (const auto& p : Probes) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(b.At(p.x, p.y), p.filled ? Blue : White);
  }
}

TEST_F(GdiPlusPath, ShapesAndFillModes) {
  const TGPPointF triangle[3] = {{2, 38}, {20, 2}, {38, 38}};
  struct Case {
    const char* name;
    std::function<void(GpPath*)> build;
    std::vector<PathProbe> probes;
  } const cases[] = {
      {"two overlapping rectangles, alternate",
       [](GpPath* p) {
         GdipAddPathRectangle(p, 0, 0, 20, 20);
         GdipAddPathRectangleI(p, 10, 10, 20, 20);
       },
       {{5, 5, true}, {15, 15, false}, {25, 25, true}, {35, 35, false}}},
      {"two overlapping rectangles, winding",
       [](GpPath* p) {
         GdipSetPathFillMode(p, FillModeWinding);
         GdipAddPathRectangle(p, 0, 0, 20, 20);
         GdipAddPathRectangle(p, 10, 10, 20, 20);
       },
       {{5, 5, true}, {15, 15, true}, {25, 25, true}}},
      {"lines continue the figure",
       [](GpPath* p) {
         GdipAddPathLine(p, 2, 38, 20, 2);
         GdipAddPathLine(p, 20, 2, 38, 38);  // joined: one triangle
       },
       {{20, 30, true}, {5, 5, false}}},
      {"a closed figure ends it",
       [](GpPath* p) {
         GdipAddPathLine(p, 0, 0, 20, 0);
         GdipAddPathLine(p, 20, 0, 20, 20);
         GdipClosePathFigure(p);
         GdipAddPathLine(p, 20, 20, 39, 20);  // a new figure: a line encloses nothing
         GdipAddPathLine(p, 39, 20, 39, 39);
       },
       {{15, 5, true}, {5, 15, false}, {35, 25, true}, {25, 35, false}}},
      {"polygon",
       [&](GpPath* p) { GdipAddPathPolygon(p, triangle, 3); },
       {{20, 30, true}, {3, 3, false}}},
      {"ellipse",
       [](GpPath* p) { GdipAddPathEllipse(p, 0, 10, 40, 20); },
       {{20, 20, true}, {2, 20, true}, {2, 12, false}, {20, 5, false}}},
      // A pie from 0 over 90 degrees is the lower right quarter (y points down).
      {"pie, a quarter",
       [](GpPath* p) { GdipAddPathPie(p, 0, 0, 40, 40, 0, 90); },
       {{25, 25, true}, {15, 25, false}, {25, 15, false}, {15, 15, false}}},
      {"pie, anticlockwise",
       [](GpPath* p) { GdipAddPathPie(p, 0, 0, 40, 40, 0, -90); },
       {{25, 15, true}, {25, 25, false}}},
      // On a flat ellipse an angle is that of the ray from the centre, not the ellipse's
      // parameter: (30, 27) lies at 36 degrees, beyond the parameter's 45 (a ray at 27).
      {"pie on a flat ellipse",
       [](GpPath* p) { GdipAddPathPie(p, 0, 10, 40, 20, 0, 45); },
       {{30, 21, true}, {30, 27, true}, {24, 27, false}}},
      {"arc closed into a chord",
       [](GpPath* p) {
         GdipAddPathArc(p, 0, 0, 40, 40, 180, 180);
         GdipClosePathFigure(p);
       },
       {{20, 5, true}, {20, 25, false}}},
      {"Bezier",
       [](GpPath* p) { GdipAddPathBezier(p, 0, 30, 10, 0, 30, 0, 40, 30); },
       {{20, 20, true}, {20, 5, false}, {2, 20, false}}},
      {"reset empties it and puts back the alternate mode",
       [](GpPath* p) {
         GdipSetPathFillMode(p, FillModeWinding);
         GdipAddPathRectangle(p, 0, 0, 40, 40);
         GdipResetPath(p);
         FillMode mode;
         GdipGetPathFillMode(p, &mode);
         EXPECT_EQ(mode, FillModeAlternate);
       },
       {{20, 20, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PathPtr path = NewPath();
    c.build(path.get());
    ExpectFilled(path.get(), c.probes);
  }
}

TEST_F(GdiPlusPath, CurveTension) {
  // Through (0, 30), (20, 5), (40, 30), closed along the bottom: with tension 0 the sides are
  // straight; with more tension they bulge outwards.
  const TGPPoint points[3] = {{0, 30}, {20, 5}, {40, 30}};
  const TGPPointF pointsF[3] = {{0, 30}, {20, 5}, {40, 30}};
  struct Case {
    const char* name;
    std::function<Status(GpPath*)> add;
    bool bulges;
  } const cases[] = {
      {"tension 0", [&](GpPath* p) { return GdipAddPathCurve2I(p, points, 3, 0); }, false},
      {"tension 1", [&](GpPath* p) { return GdipAddPathCurve2(p, pointsF, 3, 1); }, true},
      {"default tension", [&](GpPath* p) { return GdipAddPathCurveI(p, points, 3); }, true},
      {"default tension, float points", [&](GpPath* p) { return GdipAddPathCurve(p, pointsF, 3); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PathPtr path = NewPath();
    ASSERT_EQ(c.add(path.get()), Ok);
    GdipClosePathFigure(path.get());
    // (8, 17) lies 3.4 above the straight side; the curve passes every point given.
    ExpectFilled(path.get(), {{8, 17, c.bulges}, {20, 8, true}, {20, 3, false}});
  }
}

TEST_F(GdiPlusPath, BadArgumentsAnswerInvalidParameter) {
  PathPtr path = NewPath();
  const TGPPointF two[2] = {{0, 0}, {1, 1}};
  const TGPPoint one[1] = {{0, 0}};
  GpPath* none = nullptr;
  FillMode mode;
  struct Case {
    const char* name;
    Status status;
  } const cases[] = {
      {"unknown fill mode", GdipCreatePath(static_cast<FillMode>(2), &none)},
      {"nil result", GdipCreatePath(FillModeAlternate, nullptr)},
      {"delete nil", GdipDeletePath(nullptr)},
      {"reset nil", GdipResetPath(nullptr)},
      {"close nil", GdipClosePathFigure(nullptr)},
      {"fill mode of nil", GdipGetPathFillMode(nullptr, &mode)},
      {"set unknown fill mode", GdipSetPathFillMode(path.get(), static_cast<FillMode>(-1))},
      {"line to nil", GdipAddPathLine(nullptr, 0, 0, 1, 1)},
      {"line not a number", GdipAddPathLine(path.get(), 0, NAN, 1, 1)},
      {"no lines", GdipAddPathLine2I(path.get(), one, 0)},
      {"polygon of two points", GdipAddPathPolygon(path.get(), two, 2)},
      {"polygon without points", GdipAddPathPolygonI(path.get(), nullptr, 3)},
      {"curve of one point", GdipAddPathCurveI(path.get(), one, 1)},
      {"infinite tension", GdipAddPathCurve2(path.get(), two, 2, INFINITY)},
      {"infinite arc", GdipAddPathArc(path.get(), 0, 0, 10, 10, 0, INFINITY)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, InvalidParameter);
  }
  EXPECT_EQ(none, nullptr);
  ExpectFilled(path.get(), {{1, 1, false}});  // nothing was added
}

}  // namespace
}  // namespace nephora::test
