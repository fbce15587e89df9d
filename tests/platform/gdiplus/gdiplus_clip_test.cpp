// Clipping and regions: each combine mode, an excluded rectangle, a region union, a clip
// taken under the transform, clearing inside the clip, and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gdiplus_support.h"

namespace nephora::test {
namespace {

using GdiPlusClip = GdiPlusTest;

// Which of four probes a fill of the whole board reached: in A only, in both, in B only, in
// neither, where A is the rectangle (0, 0, 20, 20) and B (10, 10, 20, 20).
std::string Reached(const Board& B) {
  std::string s;
  for (const auto& [x, y] : {std::pair{5, 5}, {15, 15}, {25, 25}, {35, 35}})
    s += B.At(x, y) == Blue ? '#' : '.';
  return s;
}

void FillBoard(Board& B) {
  BrushPtr blue = SolidBrush(Blue);
  ASSERT_EQ(GdipFillRectangle(B.G(), blue.get(), 0, 0, 40, 40), Ok);
}

TEST_F(GdiPlusClip, CombineModesOnTheClip) {
  struct Case {
    CombineMode mode;
    const char* reached;  // A only, both, B only, neither
  } const cases[] = {
      {CombineModeReplace, ".##."}, {CombineModeIntersect, ".#.."}, {CombineModeUnion, "###."},
      {CombineModeXor, "#.#."},     {CombineModeExclude, "#..."},   {CombineModeComplement, "..#."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Through rectangles, paths and regions alike.
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(kind);
      Board b;
      ASSERT_EQ(GdipSetClipRect(b.G(), 0, 0, 20, 20, CombineModeReplace), Ok);
      if (kind == 0) {
        ASSERT_EQ(GdipSetClipRect(b.G(), 10, 10, 20, 20, c.mode), Ok);
      } else if (kind == 1) {
        PathPtr path = NewPath();
        GdipAddPathRectangle(path.get(), 10, 10, 20, 20);
        ASSERT_EQ(GdipSetClipPath(b.G(), path.get(), c.mode), Ok);
      } else {
        const TGPRectF rect{10, 10, 20, 20};
        GpRegion* raw = nullptr;
        ASSERT_EQ(GdipCreateRegionRect(&rect, &raw), Ok);
        RegionPtr region(raw);
        ASSERT_EQ(GdipSetClipRegion(b.G(), raw, c.mode), Ok);
      }
      FillBoard(b);
      EXPECT_EQ(Reached(b), c.reached);
    }
  }
}

TEST_F(GdiPlusClip, ExcludedRectangleAndRegionUnion) {
  // Excluding a rectangle from no clip leaves a hole.
  Board hole;
  ASSERT_EQ(GdipSetClipRect(hole.G(), 10, 10, 20, 20, CombineModeExclude), Ok);
  FillBoard(hole);
  EXPECT_EQ(hole.At(5, 5), Blue);
  EXPECT_EQ(hole.At(20, 20), White);
  EXPECT_EQ(hole.At(35, 35), Blue);

  // A region made of two rectangles, and one with a circle cut out of it.
  const TGPRectF left{0, 0, 10, 40}, right{30, 0, 10, 40};
  GpRegion *a = nullptr, *b = nullptr;
  ASSERT_EQ(GdipCreateRegionRect(&left, &a), Ok);
  ASSERT_EQ(GdipCreateRegionRect(&right, &b), Ok);
  RegionPtr aOwner(a), bOwner(b);
  ASSERT_EQ(GdipCombineRegionRegion(a, b, CombineModeUnion), Ok);
  ASSERT_EQ(GdipDeleteRegion(bOwner.release()), Ok);  // a kept its own copy
  Board both;
  ASSERT_EQ(GdipSetClipRegion(both.G(), a, CombineModeReplace), Ok);
  FillBoard(both);
  EXPECT_EQ(both.At(5, 20), Blue);
  EXPECT_EQ(both.At(20, 20), White);
  EXPECT_EQ(both.At(35, 20), Blue);

  PathPtr circle = NewPath();
  GdipAddPathEllipse(circle.get(), 0, 0, 40, 40);
  GpRegion* square = nullptr;
  const TGPRectF all{0, 0, 40, 40};
  ASSERT_EQ(GdipCreateRegionRect(&all, &square), Ok);
  RegionPtr squareOwner(square);
  ASSERT_EQ(GdipCombineRegionPath(square, circle.get(), CombineModeExclude), Ok);
  GpRegion* fromPath = nullptr;
  ASSERT_EQ(GdipCreateRegionPath(circle.get(), &fromPath), Ok);
  RegionPtr fromPathOwner(fromPath);
  Board corners, inside;
  ASSERT_EQ(GdipSetClipRegion(corners.G(), square, CombineModeReplace), Ok);
  ASSERT_EQ(GdipSetClipRegion(inside.G(), fromPath, CombineModeReplace), Ok);
  FillBoard(corners);
  FillBoard(inside);
  EXPECT_EQ(corners.At(1, 1), Blue);
  EXPECT_EQ(corners.At(20, 20), White);
  EXPECT_EQ(inside.At(1, 1), White);
  EXPECT_EQ(inside.At(20, 20), Blue);
}

TEST_F(GdiPlusClip, ClipIsTakenUnderTheTransformAndStays) {
  Board b;
  ASSERT_EQ(GdipTranslateWorldTransform(b.G(), 20, 0, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipSetClipRect(b.G(), 0, 0, 10, 40, CombineModeReplace), Ok);  // pixels 20..29
  ASSERT_EQ(GdipResetWorldTransform(b.G()), Ok);
  FillBoard(b);
  EXPECT_EQ(b.At(5, 5), White);
  EXPECT_EQ(b.At(25, 5), Blue);

  // Clearing, outlines and images keep inside it too; a reset lifts it.
  ASSERT_EQ(GdipGraphicsClear(b.G(), Red), Ok);
  PenPtr pen = SolidPen(Lime, 4);
  ASSERT_EQ(GdipDrawLine(b.G(), pen.get(), 0, 20, 40, 20), Ok);
  ImagePtr sample = LoadFixtureImage("sample.png");
  ASSERT_EQ(GdipDrawImageI(b.G(), sample.get(), 0, 30), Ok);
  EXPECT_EQ(b.At(5, 5), White);
  EXPECT_EQ(b.At(25, 5), Red);
  EXPECT_EQ(b.At(5, 20), White);
  EXPECT_EQ(b.At(25, 20), Lime);
  EXPECT_EQ(b.At(5, 35), White);
  EXPECT_EQ(b.At(25, 35), Lime);  // the sample's green quarter
  ASSERT_EQ(GdipResetClip(b.G()), Ok);
  FillBoard(b);
  EXPECT_EQ(b.At(5, 5), Blue);
}

TEST_F(GdiPlusClip, Refusals) {
  Board b;
  PathPtr path = NewPath();
  const TGPRectF rect{0, 0, 10, 10};
  GpRegion* raw = nullptr;
  ASSERT_EQ(GdipCreateRegionRect(&rect, &raw), Ok);
  RegionPtr region(raw);
  GpRegion* none = nullptr;
  struct Case {
    const char* name;
    Status status;
  } const cases[] = {
      {"clip on nil", GdipSetClipRect(nullptr, 0, 0, 1, 1, CombineModeReplace)},
      {"unknown mode", GdipSetClipRect(b.G(), 0, 0, 1, 1, static_cast<CombineMode>(6))},
      {"not a number", GdipSetClipRect(b.G(), NAN, 0, 1, 1, CombineModeReplace)},
      {"nil path", GdipSetClipPath(b.G(), nullptr, CombineModeReplace)},
      {"nil region", GdipSetClipRegion(b.G(), nullptr, CombineModeReplace)},
      {"reset nil", GdipResetClip(nullptr)},
      {"region of nil rect", GdipCreateRegionRect(nullptr, &none)},
      {"region of nil path", GdipCreateRegionPath(nullptr, &none)},
      {"combine with nil", GdipCombineRegionRegion(region.get(), nullptr, CombineModeUnion)},
      {"combine into nil", GdipCombineRegionPath(nullptr, path.get(), CombineModeUnion)},
      {"combine unknown mode",
       GdipCombineRegionPath(region.get(), path.get(), static_cast<CombineMode>(-2))},
      {"delete nil", GdipDeleteRegion(nullptr)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, InvalidParameter);
  }
  EXPECT_EQ(none, nullptr);
  FillBoard(b);
  EXPECT_EQ(b.At(35, 35), Blue);  // no clip was set
}

}  // namespace
}  // namespace nephora::test
