// Pens: widths in world units, dash styles, end caps, outlines of every shape, the pen's
// brush, and the refusals.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gdiplus_support.h"

namespace nephora::test {
namespace {

using GdiPlusPen = GdiPlusTest;

// The expected strings show each pattern scaled by the pen's width of 2: a dash is 6 pixels (three
// widths), and a dot or gap is 2 pixels (one width), so dash-dot reads 6 on, 2 off, 2 on, 2 off.
TEST_F(GdiPlusPen, DashStylesInPenWidths) {
  struct Case {
    DashStyle style;
    const char* pixels;  // the first 24 pixels of the line: '#' drawn, '.' not
  } const cases[] = {
      {DashStyleSolid, "########################"},
      {DashStyleDash, "######..######..######.."},
      {DashStyleDot, "##..##..##..##..##..##.."},
      {DashStyleDashDot, "######..##..######..##.."},
      {DashStyleDashDotDot, "######..##..##..######.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    // A fresh board for each style, so no earlier pattern shows through the pixels read.
    Board b(30, 10);
    PenPtr pen = SolidPen(Red, 2);
    ASSERT_EQ(GdipSetPenDashStyle(pen.get(), c.style), Ok);
    DashStyle read;
    ASSERT_EQ(GdipGetPenDashStyle(pen.get(), &read), Ok);
    EXPECT_EQ(read, c.style);
    ASSERT_EQ(GdipDrawLine(b.G(), pen.get(), 0, 5, 30, 5), Ok);
    std::string drawn;
    // The 2-wide line centred on y = 5 covers rows 4 and 5, so row 4 lies inside it. Only x 0 to
    // 23 are read, well short of the line's end at 30.
    for (int x = 0; x < 24; ++x) drawn += b.At(x, 4) == Red ? '#' : '.';
    EXPECT_EQ(drawn, c.pixels);
  }
}

TEST_F(GdiPlusPen, WidthIsInWorldUnitsAndZeroIsOnePixel) {
  Board b(60, 60);
  PenPtr wide = SolidPen(Red, 2), hair = SolidPen(Blue, 0);
  // With the world scaled by 3, the width-2 pen at y = 5 is drawn 6 device pixels wide about y =
  // 15, covering rows 12 to 17. The zero-width pen at y = 10.5 lands at 31.5 and stays one pixel
  // tall, so only row 31 is blue.
  ASSERT_EQ(GdipScaleWorldTransform(b.G(), 3, 3, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipDrawLine(b.G(), wide.get(), 0, 5, 10, 5), Ok);  // rows 12 to 17
  ASSERT_EQ(GdipDrawLine(b.G(), hair.get(), 0, 10.5f, 10, 10.5f), Ok);
  struct Probe {
    int y;
    ARGB colour;
  } const probes[] = {{11, White}, {12, Red},  {17, Red},  {18, White},
                      {30, White}, {31, Blue}, {32, White}};
  for (const auto& p : probes) {
    SCOPED_TRACE(p.y);
    // Column 10 is inside both lines, which run from x 0 to 30 on the device.
    EXPECT_EQ(b.At(10, p.y), p.colour);
  }
}

TEST_F(GdiPlusPen, EndCapsAtTheEndOnly) {
  struct Case {
    const char* name;
    LineCap cap;
    ARGB colour;
    // Width 8 gives a half-width of 4, and the line ends at x = 30. A square cap reaches x = 34
    // over rows 6 to 14, so it covers (33, 6). A round cap of radius 4 about (30, 10) puts (33, 6)
    // at distance 5, outside it. A triangle cap narrows to its tip at (34, 10), leaving that
    // corner white.
    bool beyond, corner;  // (31, 10) just past the end; (33, 6) at the corner of a square
  } const cases[] = {
      {"flat", LineCapFlat, Red, false, false},
      {"square", LineCapSquare, Red, true, true},
      {"round", LineCapRound, Red, true, false},
      {"triangle", LineCapTriangle, Red, true, false},
      {"round, half transparent", LineCapRound, 0x80FF0000u, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    PenPtr pen = SolidPen(c.colour, 8);
    ASSERT_EQ(GdipSetPenEndCap(pen.get(), c.cap), Ok);
    ASSERT_EQ(GdipDrawLine(b.G(), pen.get(), 10, 10, 30, 10), Ok);
    // Where the line and its cap overlap, the colour is laid once.
    const ARGB painted = c.colour == Red ? Red : 0xFFFF7F7Fu;
    EXPECT_TRUE(ArgbNear(b.At(29, 10), painted, 1));
    EXPECT_TRUE(ArgbNear(b.At(31, 10), c.beyond ? painted : White, 1));
    EXPECT_TRUE(ArgbNear(b.At(33, 6), c.corner ? painted : White, 1));
    // Only the end cap is set, so x = 8, two pixels before the start, stays white.
    EXPECT_EQ(b.At(8, 10), White);  // the start stays flat
  }
}

TEST_F(GdiPlusPen, OutlinesOfShapesArcsAndPaths) {
  const TGPPoint triangle[3] = {{5, 35}, {20, 5}, {35, 35}};
  struct Case {
    const char* name;
    std::function<Status(GpGraphics*, GpPen*)> draw;
    std::vector<std::pair<int, int>> on, off;
  };
  // The width-2 pen straddles each edge by one pixel: the rectangle's sides at x = 5 and x = 25
  // cover columns 4 to 5 and 24 to 25.
  const Case cases[] = {
      {"rectangle",
       [](GpGraphics* g, GpPen* p) { return GdipDrawRectangle(g, p, 5, 5, 20, 10); },
       {{5, 10}, {24, 10}, {15, 5}, {15, 14}},
       {{15, 10}, {2, 2}}},
      {"ellipse",
       [](GpGraphics* g, GpPen* p) { return GdipDrawEllipseI(g, p, 5, 5, 30, 30); },
       {{20, 5}, {5, 20}, {34, 20}},
       {{20, 20}, {7, 7}}},
      {"polygon",
       [&](GpGraphics* g, GpPen* p) { return GdipDrawPolygonI(g, p, triangle, 3); },
       {{20, 34}, {12, 20}},
       {{20, 25}}},
      // A quarter of the circle, clockwise from the right (y points down).
      {"arc",
       [](GpGraphics* g, GpPen* p) { return GdipDrawArc(g, p, 0, 0, 40, 40, 0, 90); },
       {{34, 34}, {39, 21}, {21, 39}},
       {{5, 5}, {34, 5}, {5, 34}}},
      {"path of a pie",
       [](GpGraphics* g, GpPen* p) {
         // A pie from 180 over 90 degrees is the upper-left quarter about (20, 20), with radii to
         // (0, 20) and (20, 0). DrawPath only strokes it, so the inside point (12, 12) stays
         // white.
         PathPtr pie = NewPath();
         GdipAddPathPie(pie.get(), 0, 0, 40, 40, 180, 90);
         return GdipDrawPath(g, p, pie.get());
       },
       {{10, 20}, {20, 10}, {5, 5}},
       {{12, 12}, {30, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    PenPtr pen = SolidPen(Blue, 2);
    ASSERT_EQ(c.draw(b.G(), pen.get()), Ok);
    for (const auto& [x, y] : c.on) EXPECT_EQ(b.At(x, y), Blue) << x << "," << y;
    for (const auto& [x, y] : c.off) EXPECT_EQ(b.At(x, y), White) << x << "," << y;
  }
}

TEST_F(GdiPlusPen, PenPaintsWithItsBrush) {
  GpHatch* hatch = nullptr;
  ASSERT_EQ(GdipCreateHatchBrush(HatchStyleCross, Red, Blue, &hatch), Ok);
  // The pen is made from this brush, and the brush returned at 320 goes into its own BrushPtr.
  // Each owner frees its own object.
  BrushPtr hatchOwner(hatch);
  GpPen* raw = nullptr;
  ASSERT_EQ(GdipCreatePen2(hatch, 4, UnitWorld, &raw), Ok);
  PenPtr pen(raw);
  PenType type;
  ASSERT_EQ(GdipGetPenFillType(pen.get(), &type), Ok);
  EXPECT_EQ(type, PenTypeHatchFill);
  GpBrush* copy = nullptr;
  ASSERT_EQ(GdipGetPenBrushFill(pen.get(), &copy), Ok);
  BrushPtr copyOwner(copy);
  HatchStyle style;
  ARGB fore = 0;
  ASSERT_EQ(GdipGetHatchStyle(copy, &style), Ok);
  ASSERT_EQ(GdipGetHatchForegroundColor(copy, &fore), Ok);
  EXPECT_EQ(style, HatchStyleCross);
  EXPECT_EQ(fore, Red);

  // A gradient pen: its colour changes along the line.
  const TGPPointF from{0, 0}, to{40, 0};
  GpLineGradient* gradient = nullptr;
  ASSERT_EQ(GdipCreateLineBrush(&from, &to, Red, Blue, WrapModeTile, &gradient), Ok);
  BrushPtr gradientOwner(gradient);
  // Setting a new brush fill changes the fill type reported from hatch to linear gradient. The pen
  // keeps the width of 4 it was created with.
  ASSERT_EQ(GdipSetPenBrushFill(pen.get(), gradient), Ok);
  ASSERT_EQ(GdipGetPenFillType(pen.get(), &type), Ok);
  EXPECT_EQ(type, PenTypeLinearGradient);
  Board b;
  ASSERT_EQ(GdipDrawLine(b.G(), pen.get(), 0, 20, 40, 20), Ok);
  EXPECT_TRUE(ArgbNear(b.At(0, 20), Red, 8));
  EXPECT_TRUE(ArgbNear(b.At(39, 20), Blue, 8));
  // At x = 20 the 0-to-40 gradient is halfway, so red and blue are each about 0x7F to 0x80. The
  // tolerance of 8 also absorbs the half-pixel offset of pixel centres at both ends.
  EXPECT_TRUE(ArgbNear(b.At(20, 20), 0xFF7F0080u, 8));
}

TEST_F(GdiPlusPen, Refusals) {
  PenPtr pen = SolidPen(Red, 1);
  GpPen* none = nullptr;
  DashStyle dash;
  struct Case {
    const char* name;
    Status status;
    Status expected;
  } const cases[] = {
      {"width in pixels", GdipCreatePen1(Red, 1, UnitPixel, &none), NotImplemented},
      {"negative width", GdipCreatePen1(Red, -1, UnitWorld, &none), InvalidParameter},
      {"unknown unit", GdipCreatePen1(Red, 1, static_cast<Unit>(9), &none), InvalidParameter},
      {"nil brush", GdipCreatePen2(nullptr, 1, UnitWorld, &none), InvalidParameter},
      {"custom dashes", GdipSetPenDashStyle(pen.get(), DashStyleCustom), NotImplemented},
      {"unknown dashes", GdipSetPenDashStyle(pen.get(), static_cast<DashStyle>(6)),
       InvalidParameter},
      {"arrow anchor", GdipSetPenEndCap(pen.get(), LineCapArrowAnchor), NotImplemented},
      {"unknown cap", GdipSetPenEndCap(pen.get(), static_cast<LineCap>(7)), InvalidParameter},
      {"delete nil", GdipDeletePen(nullptr), InvalidParameter},
      {"dashes of nil", GdipGetPenDashStyle(nullptr, &dash), InvalidParameter},
      {"brush of nil", GdipSetPenBrushFill(nullptr, nullptr), InvalidParameter},
      {"line on a nil surface", GdipDrawLine(nullptr, pen.get(), 0, 0, 1, 1), InvalidParameter},
      {"nil path", GdipDrawPath(nullptr, pen.get(), nullptr), InvalidParameter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, c.expected);
  }
  // No refused creation wrote to its output pointer.
  EXPECT_EQ(none, nullptr);
  // The refused dash settings left the pen's style at the solid default.
  ASSERT_EQ(GdipGetPenDashStyle(pen.get(), &dash), Ok);
  EXPECT_EQ(dash, DashStyleSolid);
}

}  // namespace
}  // namespace nephora::test
