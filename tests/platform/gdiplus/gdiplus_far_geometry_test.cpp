// Shapes far larger than the surface, or with corners far off it, through the flat interface:
// every pixel shows what the whole shape covers there (filled, outlined or untouched), and a
// shape that cannot be drawn answers ValueOverflow before any pixel changes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "gdiplus_support.h"

namespace nephora::test {
namespace {

using FarGeometry = GdiPlusTest;

constexpr int kSide = 100;

// What the whole shape does to the pixel whose middle is (X, Y): covers it, leaves it, or
// touches only part of it (not checked).
enum TCover { cvIn, cvOut, cvEdge };

TEST_F(FarGeometry, FarShapesDrawWhatTheyCoverOnTheSurface) {
  // Edges given in device pixels; anything within a pixel of them is partly covered.
  const auto band = [](double V, double From, double To) {
    return V < From - 1 || V > To + 1 ? cvOut : V > From + 1 && V < To - 1 ? cvIn : cvEdge;
  };
  struct Case {
    const char* name;
    std::function<Status(GpGraphics*)> draw;
    std::function<TCover(double, double)> cover;
  } const cases[] = {
      {"an ellipse 2e10 across around the surface",
       [](GpGraphics* g) {
         BrushPtr red = SolidBrush(Red);
         return GdipFillEllipse(g, red.get(), -1e10f, -1e10f, 2e10f, 2e10f);
       },
       [](double, double) { return cvIn; }},
      {"an ellipse 2e10 across whose edge crosses the surface",
       [](GpGraphics* g) {
         // The ellipse's right end lies at x = 50: over a hundred pixels its edge bends by
         // 1e-7 of a pixel.
         GdipTranslateWorldTransform(g, 50, 50, MatrixOrderPrepend);
         BrushPtr red = SolidBrush(Red);
         return GdipFillEllipse(g, red.get(), -2e10f, -1e10f, 2e10f, 2e10f);
       },
       [&](double X, double) { return band(X, -1e9, 50); }},
      {"an ellipse 2e7 across whose edge crosses the surface, turned a quarter",
       [](GpGraphics* g) {
         GdipTranslateWorldTransform(g, 50, 30, MatrixOrderPrepend);
         GdipRotateWorldTransform(g, 90, MatrixOrderPrepend);
         BrushPtr red = SolidBrush(Red);
         return GdipFillEllipse(g, red.get(), -2e7f, -1e7f, 2e7f, 2e7f);
       },
       // The ellipse's end turned to y = 30, its body above; the edge bends 1e-4 of a pixel.
       [&](double, double Y) { return band(Y, -1e9, 30); }},
      {"a rectangle with corners at +-8,388,608",
       [](GpGraphics* g) {
         BrushPtr red = SolidBrush(Red);
         return GdipFillRectangle(g, red.get(), -8388608, 20, 16777216, 30);
       },
       [&](double, double Y) { return band(Y, 20, 50); }},
      {"a rectangle with corners at +-1e9 askew",
       [](GpGraphics* g) {
         GdipTranslateWorldTransform(g, 50, 50, MatrixOrderPrepend);
         GdipRotateWorldTransform(g, 45, MatrixOrderPrepend);
         BrushPtr red = SolidBrush(Red);
         return GdipFillRectangle(g, red.get(), -1e9f, -1e9f, 2e9f, 1e9f);
       },
       // Turned 45 degrees about the middle, its lower edge (y = 0 before turning) runs from
       // the top left to the bottom right; it covers what lies above it.
       [&](double X, double Y) {
         const double across = ((X - 50) - (Y - 50)) / std::sqrt(2.0);
         return band(across, 0, 1e9);
       }},
      {"a polygon with corners at +-1e9",
       [](GpGraphics* g) {
         const TGPPointF points[] = {{-1e9f, -1e9f}, {1e9f, -1e9f}, {1e9f, 60}, {-1e9f, 60}};
         BrushPtr red = SolidBrush(Red);
         return GdipFillPolygon(g, red.get(), points, 4, FillModeAlternate);
       },
       [&](double, double Y) { return band(Y, -1e9, 60); }},
      {"a line from -1e9 to 1e9, 4 wide",
       [](GpGraphics* g) {
         PenPtr pen = SolidPen(Red, 4);
         return GdipDrawLine(g, pen.get(), -1e9f, 40, 1e9f, 40);
       },
       [&](double, double Y) { return band(Y, 38, 42); }},
      {"the outline of an ellipse 2e9 across, 6 wide, crossing the surface",
       [](GpGraphics* g) {
         GdipTranslateWorldTransform(g, 70, 50, MatrixOrderPrepend);
         PenPtr pen = SolidPen(Red, 6);
         return GdipDrawEllipse(g, pen.get(), -2e9f, -1e9f, 2e9f, 2e9f);
       },
       // Its right end at x = 70: the four Bezier curves of an outline stray from the true
       // ellipse by up to 2.7e-4 of its radius, far more than a pixel at this size, but never
       // inward past the middle of the band they are drawn along.
       [&](double X, double) { return X < 60 || X > 80 ? cvOut : cvEdge; }},
      {"a clip rectangle with corners at +-1e9, then a fill",
       [](GpGraphics* g) {
         GdipSetClipRect(g, -1e9f, 10, 2e9f, 1e9f, CombineModeReplace);
         BrushPtr red = SolidBrush(Red);
         return GdipFillRectangle(g, red.get(), 0, 0, kSide, 70);
       },
       [&](double, double Y) { return band(Y, 10, 70); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePtr image = NewArgbBitmap(kSide, kSide);
    {
      GraphicsPtr g = GraphicsOn(image.get());
      ASSERT_EQ(c.draw(g.get()), Ok);
    }
    int faults = 0;
    for (int y = 0; y < kSide && faults < 5; ++y)
      for (int x = 0; x < kSide && faults < 5; ++x) {
        const TCover cover = c.cover(x + 0.5, y + 0.5);
        if (cover == cvEdge) continue;
        const ARGB p = PixelOf(image.get(), x, y);
        if (p == (cover == cvIn ? Red : 0u)) continue;
        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << p;
        ++faults;
      }
  }
}

// A pen so wide that its outline cannot stay within Cairo's range answers ValueOverflow, and
// nothing changes; the surface then draws on as before.
TEST_F(FarGeometry, AShapeThatCannotBeDrawnChangesNothing) {
  ImagePtr image = NewArgbBitmap(kSide, kSide);
  GraphicsPtr g = GraphicsOn(image.get());
  PenPtr wide = SolidPen(Red, 1e30f);
  EXPECT_EQ(GdipDrawLine(g.get(), wide.get(), 0, 50, kSide, 50), ValueOverflow);
  EXPECT_EQ(GdipSetClipRect(g.get(), 0, 0, 50, kSide, CombineModeReplace), Ok);
  EXPECT_EQ(GdipDrawRectangle(g.get(), wide.get(), 10, 10, 20, 20), ValueOverflow);
  int changed = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) changed += PixelOf(image.get(), x, y) != 0;
  EXPECT_EQ(changed, 0);
  PenPtr pen = SolidPen(Red, 4);
  EXPECT_EQ(GdipDrawLine(g.get(), pen.get(), 0, 50, kSide, 50), Ok);
  EXPECT_EQ(PixelOf(image.get(), 20, 50), Red);
  EXPECT_EQ(PixelOf(image.get(), 70, 50), 0u);  // clipped
}

}  // namespace
}  // namespace nephora::test
