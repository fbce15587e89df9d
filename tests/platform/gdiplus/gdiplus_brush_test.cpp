// Brushes beyond the solid one: hatch patterns, textures in each wrap mode, linear gradients
// in each mode, path gradients with their colour rules, and what each brush's type answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gdiplus_support.h"

namespace nephora::test {
namespace {

using GdiPlusBrush = GdiPlusTest;

// Red on White by default. HatchTile relies on Red marking the foreground.
BrushPtr HatchBrush(HatchStyle Style, ARGB Fore = Red, ARGB Back = White) {
  GpHatch* b = nullptr;
  EXPECT_EQ(GdipCreateHatchBrush(Style, Fore, Back, &b), Ok);
  return BrushPtr(b);
}

// The 8x8 tile a hatch lays on a board ('#' foreground).
std::string HatchTile(HatchStyle Style) {
  // The hatch's background is opaque White and covers every pixel, so any pixel that is not Red
  // counts as '.'.
  Board b(8, 8);
  BrushPtr hatch = HatchBrush(Style);
  EXPECT_EQ(GdipFillRectangle(b.G(), hatch.get(), 0, 0, 8, 8), Ok);
  std::string tile;
  // Row-major: the character for (x, y) sits at y × 8 + x, which is how the tests index it.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile += b.At(x, y) == Red ? '#' : '.';
  return tile;
}

// Each predicate says which pixels of the tile are foreground. The pattern lines up with the
// board's origin, so its lines fall on row 0 and column 0.
TEST_F(GdiPlusBrush, HatchPatternsFollowTheirNames) {
  struct Case {
    HatchStyle style;
    std::function<bool(int, int)> fore;
  } const cases[] = {
      {HatchStyleHorizontal, [](int, int y) { return y == 0; }},
      {HatchStyleVertical, [](int x, int) { return x == 0; }},
      {HatchStyleForwardDiagonal, [](int x, int y) { return x == y; }},
      {HatchStyleBackwardDiagonal, [](int x, int y) { return x + y == 7; }},
      {HatchStyleCross, [](int x, int y) { return x == 0 || y == 0; }},
      {HatchStyleLargeGrid, [](int x, int y) { return x == 0 || y == 0; }},
      {HatchStyleDiagonalCross, [](int x, int y) { return x == y || x + y == 7; }},
      {HatchStyleLightVertical, [](int x, int) { return x % 4 == 0; }},
      {HatchStyleNarrowHorizontal, [](int, int y) { return y % 2 == 0; }},
      {HatchStyleLargeCheckerBoard, [](int x, int y) { return (x < 4) == (y < 4); }},
  };
  // In an 8 × 8 tile, Cross and LargeGrid come out the same. LightVertical marks every fourth
  // column and NarrowHorizontal every other row. LargeCheckerBoard fills the top-left and
  // bottom-right 4 × 4 quarters.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    const std::string tile = HatchTile(c.style);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(tile[y * 8 + x] == '#', c.fore(x, y)) << x << "," << y;
  }
}

// styles and percents are parallel arrays of 12, matched by index.
TEST_F(GdiPlusBrush, PercentHatchesCoverTheirShareEvenly) {
  const HatchStyle styles[] = {HatchStyle05Percent, HatchStyle10Percent, HatchStyle20Percent,
                               HatchStyle25Percent, HatchStyle30Percent, HatchStyle40Percent,
                               HatchStyle50Percent, HatchStyle60Percent, HatchStyle70Percent,
                               HatchStyle75Percent, HatchStyle80Percent, HatchStyle90Percent};
  const int percents[] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(percents[i]);
    const std::string tile = HatchTile(styles[i]);
    int covered = 0, quadrant[4] = {};
    for (int p = 0; p < 64; ++p)
      if (tile[p] == '#') ++covered, ++quadrant[(p / 8 / 4) * 2 + p % 8 / 4];
    // Must be within one pixel of the share of 64. At 5 percent the share is 3.2, so 3 or 4 pixels
    // pass; at 50 percent, 31 to 33 pass.
    EXPECT_NEAR(covered, percents[i] * 64 / 100.0, 1);
    // Each quarter must hold a quarter of the covered pixels, within one. At 50 percent that is 8
    // ± 1 per quarter.
    for (int q : quadrant) EXPECT_NEAR(q, covered / 4.0, 1);  // spread, not clumped
  }
}

TEST_F(GdiPlusBrush, EveryHatchIsItsOwnAndLiesOnThePixels) {
  std::set<std::string> tiles;
  // The set keeps only distinct tiles, so a size of 53 means the styles from Min to Max draw 53
  // different patterns.
  for (int s = HatchStyleMin; s <= HatchStyleMax; ++s) tiles.insert(HatchTile(HatchStyle(s)));
  EXPECT_EQ(tiles.size(), 53u);
  EXPECT_EQ(HatchStyleTotal, 53);

  // The world transform moves and scales the shape, not the pattern.
  Board b(24, 24);
  BrushPtr hatch = HatchBrush(HatchStyleHorizontal, Blue, Transparent);
  // Scale, then translate, both appended, so shape point (x, y) lands at (2x + 3, 2y + 3).
  ASSERT_EQ(GdipScaleWorldTransform(b.G(), 2, 2, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipTranslateWorldTransform(b.G(), 3, 3, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipFillRectangle(b.G(), hatch.get(), 0, 0, 10, 10), Ok);
  // Blue lines fall on rows 8 and 16, eight pixels apart. A pattern scaled with the shape would
  // put them sixteen apart, so the hatch stays on the device grid. Row 9 shows the board's white
  // through the transparent background.
  EXPECT_EQ(b.At(10, 8), Blue);
  EXPECT_EQ(b.At(10, 9), White);
  EXPECT_EQ(b.At(10, 16), Blue);
  EXPECT_EQ(b.At(10, 3), White);  // above the shape

  HatchStyle style;
  ARGB fore = 0, back = 0;
  // The getters return the style and both colours as they were created, the transparent background
  // included.
  ASSERT_EQ(GdipGetHatchStyle(hatch.get(), &style), Ok);
  ASSERT_EQ(GdipGetHatchForegroundColor(hatch.get(), &fore), Ok);
  ASSERT_EQ(GdipGetHatchBackgroundColor(hatch.get(), &back), Ok);
  EXPECT_EQ(style, HatchStyleHorizontal);
  EXPECT_EQ(fore, Blue);
  EXPECT_EQ(back, Transparent);
  BrushPtr solid = SolidBrush(Red);
  GpHatch* none = nullptr;
  // A solid brush is not a hatch, so the hatch getter refuses it.
  EXPECT_EQ(GdipGetHatchStyle(solid.get(), &style), InvalidParameter);
  // HatchStyleTotal and -1 are both refused as styles, and no brush is written.
  EXPECT_EQ(GdipCreateHatchBrush(HatchStyleTotal, Red, Blue, &none), InvalidParameter);
  EXPECT_EQ(GdipCreateHatchBrush(static_cast<HatchStyle>(-1), Red, Blue, &none), InvalidParameter);
}

// A 2x2 image: red, green / blue, white.
ImagePtr FourPixels() {
  // The pixel writes are unchecked. Row 0 is Red, Lime and row 1 is Blue, White, which
  // NearestLetter spells R, G, B, W.
  ImagePtr image = NewArgbBitmap(2, 2);
  GdipBitmapSetPixel(image.get(), 0, 0, Red);
  GdipBitmapSetPixel(image.get(), 1, 0, Lime);
  GdipBitmapSetPixel(image.get(), 0, 1, Blue);
  GdipBitmapSetPixel(image.get(), 1, 1, White);
  return image;
}

// The nearest of the four pixels' colours (R, G, B, W) or of the black board (.): a scaled
// texture blends neighbouring pixels.
char NearestLetter(ARGB P) {
  const std::pair<ARGB, char> letters[] = {
      {Red, 'R'}, {Lime, 'G'}, {Blue, 'B'}, {White, 'W'}, {Black, '.'}};
  char best = '?';
  int bestDistance = 1 << 30;
  for (const auto& [colour, letter] : letters) {
    int d = 0;
    // Sums the absolute differences of the blue, green and red bytes (shifts 0, 8 and 16); alpha
    // is not compared. For example, 0xFF800000 is 127 from Red and 128 from Black, so it reads
    // 'R'.
    for (int shift = 0; shift < 24; shift += 8)
      d += std::abs(static_cast<int>(P >> shift & 0xFF) - static_cast<int>(colour >> shift & 0xFF));
    // Strict less-than keeps the earlier letter when two distances tie.
    if (d < bestDistance) bestDistance = d, best = letter;
  }
  return best;
}

// Each case fills an 8 × 3 black board with the 2 × 2 texture, anchored at the board's origin, and
// spells out each pixel's nearest colour.
TEST_F(GdiPlusBrush, TextureWrapModesAndTransform) {
  ImagePtr image = FourPixels();
  // Rows of the 8x3 top-left corner of the fill: R red, G green, B blue, W white, . board.
  struct Case {
    const char* name;
    WrapMode wrap;
    std::function<void(GpTexture*)> change;
    const char* rows;
  } const cases[] = {
      {"tile", WrapModeTile, nullptr, "RGRGRGRG/BWBWBWBW/RGRGRGRG"},
      {"flip x", WrapModeTileFlipX, nullptr, "RGGRRGGR/BWWBBWWB/RGGRRGGR"},
      {"flip y", WrapModeTileFlipY, nullptr, "RGRGRGRG/BWBWBWBW/BWBWBWBW"},
      {"flip both", WrapModeTileFlipXY, nullptr, "RGGRRGGR/BWWBBWWB/BWWBBWWB"},
      {"clamp", WrapModeClamp, nullptr, "RG....../BW....../........"},
      {"scaled", WrapModeTile,
       [](GpTexture* t) { GdipScaleTextureTransform(t, 2, 2, MatrixOrderAppend); },
       "RRGGRRGG/RRGGRRGG/BBWWBBWW"},
      {"moved", WrapModeTile,
       [](GpTexture* t) { GdipTranslateTextureTransform(t, 1, 0, MatrixOrderAppend); },
       "GRGRGRGR/WBWBWBWB/GRGRGRGR"},
      {"turned a quarter", WrapModeTile,
       [](GpTexture* t) { GdipRotateTextureTransform(t, 90, MatrixOrderAppend); },
       "BRBRBRBR/WGWGWGWG/BRBRBRBR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GpTexture* raw = nullptr;
    // Moved: the inverse shift takes column 0's centre, 0.5, to −0.5, which is image column −1 and
    // tiles to Lime. Turned: the inverse rotation (x, y) → (y, −x) takes the centre (0.5, 0.5) of
    // board pixel (0, 0) to (0.5, −0.5), column 0 and row −1, which tiles to row 1: Blue.
    ASSERT_EQ(GdipCreateTexture(image.get(), c.wrap, &raw), Ok);
    BrushPtr texture(raw);
    if (c.change) c.change(raw);
    Board b(8, 3, Black);
    // The fill covers the whole board, so only clamping leaves black ('.') pixels.
    ASSERT_EQ(GdipFillRectangle(b.G(), raw, 0, 0, 8, 3), Ok);
    std::string rows;
    for (int y = 0; y < 3; ++y) {
      if (y) rows += '/';
      for (int x = 0; x < 8; ++x) rows += NearestLetter(b.At(x, y));
    }
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(GdiPlusBrush, TextureKeepsItsImage) {
  ImagePtr image = FourPixels();
  GpTexture* raw = nullptr;
  // The part (1, 0, 1, 2) is the image's right column: Lime above White.
  ASSERT_EQ(GdipCreateTexture2I(image.get(), WrapModeTileFlipY, 1, 0, 1, 2, &raw), Ok);
  BrushPtr texture(raw);
  // The source changes after the brush is made, yet the texture's image still reads Lime below.
  GdipBitmapSetPixel(image.get(), 1, 0, Black);  // the brush took a copy
  WrapMode wrap;
  ASSERT_EQ(GdipGetTextureWrapMode(raw, &wrap), Ok);
  EXPECT_EQ(wrap, WrapModeTileFlipY);
  GpImage* part = nullptr;
  ASSERT_EQ(GdipGetTextureImage(raw, &part), Ok);
  // The returned image is handed to an ImagePtr, which frees it.
  ImagePtr partOwner(part);
  std::uint32_t w = 0, h = 0;
  GdipGetImageWidth(part, &w);
  GdipGetImageHeight(part, &h);
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(h, 2u);
  // The texture's image is the 1 × 2 part alone, with its pixels as they were when the brush was
  // made.
  EXPECT_EQ(PixelOf(part, 0, 0), Lime);
  EXPECT_EQ(PixelOf(part, 0, 1), White);

  ImagePtr wmf = LoadFixtureImage("header.wmf");
  GpTexture* none = nullptr;
  // Every call runs while the array is built, before any check. (1, 1, 2, 1) reaches past the 2 ×
  // 2 image, a width of 0 is empty, wrap mode 5 is refused, and an x scale of 0 leaves the
  // transform without an inverse. The temporary solid brush lives until the end of its full
  // expression.
  struct Case {
    const char* name;
    Status status, expected;
  } const cases[] = {
      {"metafile", GdipCreateTexture(wmf.get(), WrapModeTile, &none), NotImplemented},
      {"part outside", GdipCreateTexture2(image.get(), WrapModeTile, 1, 1, 2, 1, &none),
       InvalidParameter},
      {"empty part", GdipCreateTextureIAI(image.get(), nullptr, 0, 0, 0, 1, &none),
       InvalidParameter},
      {"unknown wrap", GdipCreateTexture(image.get(), static_cast<WrapMode>(5), &none),
       InvalidParameter},
      {"flat transform", GdipScaleTextureTransform(raw, 0, 1, MatrixOrderAppend), InvalidParameter},
      {"image of another kind", GdipGetTextureImage(SolidBrush(Red).get(), &part),
       InvalidParameter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, c.expected);
  }
  // None of the refused creations writes a brush.
  EXPECT_EQ(none, nullptr);
}

// The colour filling a 40x20 board at a point.
struct GradientProbe {
  int x, y;
  ARGB colour;
};

// Fills the whole 40 × 20 black board with the brush, then checks each probe within Tolerance per
// channel.
void ExpectGradient(GpBrush* Brush, const std::vector<GradientProbe>& Probes, int Tolerance) {
  Board b(40, 20, Black);
  ASSERT_EQ(GdipFillRectangle(b.G(), Brush, 0, 0, 40, 20), Ok);
  for (const auto& p : Probes) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    EXPECT_TRUE(ArgbNear(b.At(p.x, p.y), p.colour, Tolerance));
  }
}

TEST_F(GdiPlusBrush, LinearGradientModesAndAngles) {
  const TGPRectF rect{0, 0, 40, 20};
  const ARGB mid = 0xFF800080u;  // half red, half blue
  struct Case {
    const char* name;
    std::function<Status(GpLineGradient**)> make;
    std::vector<GradientProbe> probes;
  } const cases[] = {
      {"horizontal",
       [&](GpLineGradient** b) {
         // Horizontal: the colour depends on x alone, so the top and bottom of column 20 match.
         return GdipCreateLineBrushFromRect(&rect, Red, Blue, LinearGradientModeHorizontal,
                                            WrapModeTile, b);
       },
       {{0, 0, Red}, {0, 19, Red}, {39, 10, Blue}, {20, 0, mid}, {20, 19, mid}}},
      {"vertical",
       [&](GpLineGradient** b) {
         const TGPRect r{0, 0, 40, 20};
         return GdipCreateLineBrushFromRectI(&r, Red, Blue, LinearGradientModeVertical,
                                             WrapModeTile, b);
       },
       {{0, 0, Red}, {39, 0, Red}, {20, 19, Blue}, {0, 10, mid}}},
      // The diagonal modes give the corners pure colours and the other two corners the mean.
      {"forward diagonal",
       [&](GpLineGradient** b) {
         // Forward diagonal runs from Red at top left to Blue at bottom right. Backward diagonal
         // runs from top right to bottom left.
         return GdipCreateLineBrushFromRect(&rect, Red, Blue, LinearGradientModeForwardDiagonal,
                                            WrapModeTile, b);
       },
       {{0, 0, Red}, {39, 19, Blue}, {39, 0, mid}, {0, 19, mid}}},
      {"backward diagonal",
       [&](GpLineGradient** b) {
         return GdipCreateLineBrushFromRect(&rect, Red, Blue, LinearGradientModeBackwardDiagonal,
                                            WrapModeTile, b);
       },
       {{39, 0, Red}, {0, 19, Blue}, {0, 0, mid}, {39, 19, mid}}},
      // Not scalable, 45 degrees in a wide rectangle: the lines of one colour stay at 45
      // degrees, so the top right corner lies two thirds along, the bottom left one third.
      {"angle",
       [&](GpLineGradient** b) {
         // Along the 45-degree direction, a point's position is (x + y) / 60 for this 40 × 20
         // rectangle. The top right corner (40, 0) gives 2/3, meaning a third of 255 red (0x55)
         // and two thirds blue (0xAA), hence 0xFF5500AA. The corner (0, 20) gives 1/3 and
         // 0xFFAA0055.
         return GdipCreateLineBrushFromRectWithAngle(&rect, Red, Blue, 45, false, WrapModeTile, b);
       },
       {{0, 0, Red}, {39, 19, Blue}, {39, 0, 0xFF5500AAu}, {0, 19, 0xFFAA0055u}}},
      {"angle, scalable",
       [&](GpLineGradient** b) {
         const TGPRect r{0, 0, 40, 20};
         // Scalable: the gradient runs corner to corner like the forward diagonal, so the other
         // two corners both come out mid.
         return GdipCreateLineBrushFromRectWithAngleI(&r, Red, Blue, 45, true, WrapModeTile, b);
       },
       {{39, 0, mid}, {0, 19, mid}}},
      // From (0, 0) to (10, 0), repeated beyond, or mirrored every other time.
      {"tiled",
       [&](GpLineGradient** b) {
         const TGPPoint from{0, 0}, to{10, 0};
         // Tile: x 10 starts the next copy at Red, and x 25 lies half way through the third copy,
         // close to mid.
         return GdipCreateLineBrushI(&from, &to, Red, Blue, WrapModeTile, b);
       },
       {{0, 5, Red}, {9, 5, Blue}, {10, 5, Red}, {25, 5, mid}}},
      {"mirrored",
       [&](GpLineGradient** b) {
         const TGPPointF from{0, 0}, to{10, 0};
         // FlipX: the second copy runs backwards, so x 10 is Blue and x 19 is nearly Red again.
         return GdipCreateLineBrush(&from, &to, Red, Blue, WrapModeTileFlipX, b);
       },
       {{0, 5, Red}, {9, 5, Blue}, {10, 5, Blue}, {19, 5, Red}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GpLineGradient* raw = nullptr;
    ASSERT_EQ(c.make(&raw), Ok);
    BrushPtr brush(raw);
    ExpectGradient(raw, c.probes, 16);
  }
}

TEST_F(GdiPlusBrush, LinearGradientBlendsAndGamma) {
  const TGPRectF rect{0, 0, 40, 20};
  const auto make = [&](ARGB From, ARGB To) {
    GpLineGradient* raw = nullptr;
    EXPECT_EQ(GdipCreateLineBrushFromRect(&rect, From, To, LinearGradientModeHorizontal,
                                          WrapModeTile, &raw),
              Ok);
    return BrushPtr(raw);
  };
  // Black to white: half way is 128 blended as stored, brighter blended in linear light.
  BrushPtr grey = make(Black, White);
  // Column 20's centre, 20.5, lies 0.5125 of the way along, and 0.5125 × 255 ≈ 131, which is 0x83.
  ExpectGradient(grey.get(), {{20, 10, 0xFF838383u}}, 6);
  ASSERT_EQ(GdipSetLineGammaCorrection(grey.get(), true), Ok);
  // Gamma correction blends in linear light, so the same point comes out brighter, 0xBC.
  ExpectGradient(grey.get(), {{20, 10, 0xFFBCBCBCu}}, 6);

  BrushPtr preset = make(Black, White);
  const ARGB colours[3] = {Red, Lime, Blue};
  const float positions[3] = {0, 0.5f, 1};
  // Three colours at 0, 0.5 and 1 replace the two end colours: Red at the left, Lime in the middle
  // and Blue at the right.
  ASSERT_EQ(GdipSetLinePresetBlend(preset.get(), colours, positions, 3), Ok);
  ExpectGradient(preset.get(), {{0, 10, Red}, {20, 10, Lime}, {39, 10, Blue}}, 16);

  // Each bad case breaks one rule: at least two colours, with positions that start at 0, end at 1
  // and never fall.
  struct Case {
    const char* name;
    std::vector<float> positions;
    int count;
  } const bad[] = {
      {"no colours", {0, 1}, 0},          {"one colour", {0}, 1},
      {"not from 0", {0.1f, 1}, 2},       {"not to 1", {0, 0.9f}, 2},
      {"falling", {0, 0.7f, 0.3f, 1}, 4},
  };
  const ARGB four[4] = {Red, Lime, Blue, White};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GdipSetLinePresetBlend(preset.get(), four, c.positions.data(), c.count),
              InvalidParameter);
  }
  // The refused calls leave the earlier three-colour blend in place.
  ExpectGradient(preset.get(), {{20, 10, Lime}}, 16);  // unchanged

  GpLineGradient* none = nullptr;
  const TGPPointF p{5, 5};
  const TGPRectF empty{0, 0, 0, 10};
  // Equal start and end points give no direction. The zero-width rectangle and mode 4 are refused
  // as well, and so is WrapModeClamp for a line gradient.
  EXPECT_EQ(GdipCreateLineBrush(&p, &p, Red, Blue, WrapModeTile, &none), InvalidParameter);
  EXPECT_EQ(GdipCreateLineBrushFromRect(&empty, Red, Blue, LinearGradientModeVertical, WrapModeTile,
                                        &none),
            InvalidParameter);
  EXPECT_EQ(GdipCreateLineBrushFromRect(&rect, Red, Blue, static_cast<LinearGradientMode>(4),
                                        WrapModeTile, &none),
            InvalidParameter);
  EXPECT_EQ(GdipCreateLineBrushFromRect(&rect, Red, Blue, LinearGradientModeVertical, WrapModeClamp,
                                        &none),
            InvalidParameter);
  EXPECT_EQ(none, nullptr);
}

// Uses EXPECT rather than ASSERT because the function returns a value. A failed creation yields a
// null BrushPtr.
BrushPtr PathGradientOf(GpPath* Path) {
  GpPathGradient* raw = nullptr;
  EXPECT_EQ(GdipCreatePathGradientFromPath(Path, &raw), Ok);
  return BrushPtr(raw);
}

TEST_F(GdiPlusBrush, PathGradientCentreAndOutline) {
  PathPtr square = NewPath();
  GdipAddPathRectangle(square.get(), 0, 0, 40, 40);
  BrushPtr brush = PathGradientOf(square.get());
  ARGB centre = 0;
  TGPPointF point;
  std::int32_t points = 0, count = 0;
  // A fresh path gradient of the square has a black centre colour at the middle (20, 20), the four
  // corners as its points, and one white surround colour standing for all of them.
  ASSERT_EQ(GdipGetPathGradientCenterColor(brush.get(), &centre), Ok);
  ASSERT_EQ(GdipGetPathGradientCenterPoint(brush.get(), &point), Ok);
  ASSERT_EQ(GdipGetPathGradientPointCount(brush.get(), &points), Ok);
  ASSERT_EQ(GdipGetPathGradientSurroundColorCount(brush.get(), &count), Ok);
  EXPECT_EQ(centre, Black);
  EXPECT_EQ(point.X, 20);
  EXPECT_EQ(point.Y, 20);
  EXPECT_EQ(points, 4);
  EXPECT_EQ(count, 1);  // all white

  ASSERT_EQ(GdipSetPathGradientCenterColor(brush.get(), Red), Ok);
  Board b(40, 40, Black);
  ASSERT_EQ(GdipFillRectangle(b.G(), brush.get(), 0, 0, 40, 40), Ok);
  EXPECT_TRUE(ArgbNear(b.At(20, 20), Red, 16));
  EXPECT_TRUE(ArgbNear(b.At(0, 20), White, 16));
  EXPECT_TRUE(ArgbNear(b.At(20, 39), White, 16));
  // (10, 20) is half way from the left edge to the centre, so Red and White mix evenly:
  // 0xFFFF8080.
  EXPECT_TRUE(ArgbNear(b.At(10, 20), 0xFFFF8080u, 16));  // half way

  // Four corner colours: each corner shows its own.
  const ARGB corners[4] = {Red, Lime, Blue, 0xFFFFFF00u};
  count = 4;
  // count goes in and comes back out. All four colours are taken, one per point.
  ASSERT_EQ(GdipSetPathGradientSurroundColorsWithCount(brush.get(), corners, &count), Ok);
  EXPECT_EQ(count, 4);
  Board c(40, 40, Black);
  ASSERT_EQ(GdipFillRectangle(c.G(), brush.get(), 0, 0, 40, 40), Ok);
  // The colours follow the order of the rectangle's points: top left, top right, bottom right,
  // bottom left.
  EXPECT_TRUE(ArgbNear(c.At(0, 0), Red, 24));
  EXPECT_TRUE(ArgbNear(c.At(39, 0), Lime, 24));
  EXPECT_TRUE(ArgbNear(c.At(39, 39), Blue, 24));
  EXPECT_TRUE(ArgbNear(c.At(0, 39), 0xFFFFFF00u, 24));

  // A centre moved off the middle.
  const TGPPoint corner{10, 10};
  // A centre set with integer coordinates reads back the same through the integer getter.
  ASSERT_EQ(GdipSetPathGradientCenterPointI(brush.get(), &corner), Ok);
  TGPPoint read;
  ASSERT_EQ(GdipGetPathGradientCenterPointI(brush.get(), &read), Ok);
  EXPECT_EQ(read.X, 10);
  Board d(40, 40, Black);
  ASSERT_EQ(GdipFillRectangle(d.G(), brush.get(), 0, 0, 40, 40), Ok);
  EXPECT_TRUE(ArgbNear(d.At(10, 10), Red, 16));
  // Once the centre has moved, the middle of the square is no longer within 40 per channel of Red.
  EXPECT_FALSE(ArgbNear(d.At(20, 20), Red, 40));

  // An ellipse: the centre colour in the middle, the outline's near the edge, nothing beyond.
  PathPtr round = NewPath();
  GdipAddPathEllipse(round.get(), 0, 0, 40, 40);
  BrushPtr ellipse = PathGradientOf(round.get());
  GdipSetPathGradientCenterColor(ellipse.get(), Blue);
  Board e(40, 40, Black);
  ASSERT_EQ(GdipFillRectangle(e.G(), ellipse.get(), 0, 0, 40, 40), Ok);
  EXPECT_TRUE(ArgbNear(e.At(20, 20), Blue, 16));
  EXPECT_TRUE(ArgbNear(e.At(1, 20), White, 24));
  // The corner pixel (1, 1) lies outside the circle, so the brush leaves it black.
  EXPECT_EQ(e.At(1, 1), Black);
}

TEST_F(GdiPlusBrush, SurroundColourCountRules) {
  PathPtr square = NewPath();
  GdipAddPathRectangle(square.get(), 0, 0, 40, 40);
  BrushPtr brush = PathGradientOf(square.get());
  ARGB colours[4] = {};
  std::int32_t count = 1;
  // A fresh brush reports one surround colour, white.
  ASSERT_EQ(GdipGetPathGradientSurroundColorsWithCount(brush.get(), colours, &count), Ok);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(colours[0], White);

  // Two colours for four points: the last one is taken for the rest.
  const ARGB two[2] = {Red, Lime};
  count = 2;
  // Two colours are set for the square's four points, and count stays 2.
  ASSERT_EQ(GdipSetPathGradientSurroundColorsWithCount(brush.get(), two, &count), Ok);
  EXPECT_EQ(count, 2);
  count = 3;
  // Room for three when four are stored is refused with InsufficientBuffer, and count is left as
  // passed.
  EXPECT_EQ(GdipGetPathGradientSurroundColorsWithCount(brush.get(), colours, &count),
            InsufficientBuffer);
  EXPECT_EQ(count, 3);  // untouched
  count = 4;
  // With room for four, the list comes back expanded to one colour per point, with Lime repeated
  // in the last place.
  ASSERT_EQ(GdipGetPathGradientSurroundColorsWithCount(brush.get(), colours, &count), Ok);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(colours[0], Red);
  EXPECT_EQ(colours[1], Lime);
  EXPECT_EQ(colours[3], Lime);

  // Refused: a null colour array, a count of 0, and five colours for a four-point path.
  struct Case {
    const char* name;
    const ARGB* colours;
    std::int32_t count;
  } const bad[] = {
      {"no colours", nullptr, 1}, {"count 0", two, 0}, {"more than points", colours, 5}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    std::int32_t n = c.count;
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(brush.get(), c.colours, &n),
              InvalidParameter);
  }
  // Getting colours into a null array is refused.
  EXPECT_EQ(GdipGetPathGradientSurroundColorsWithCount(brush.get(), nullptr, &count),
            InvalidParameter);
  PathPtr dot = NewPath();
  GpPathGradient* none = nullptr;
  // An empty path has no points to build from and is refused, and so is a null path.
  EXPECT_EQ(GdipCreatePathGradientFromPath(dot.get(), &none), InvalidParameter);
  EXPECT_EQ(GdipCreatePathGradientFromPath(nullptr, &none), InvalidParameter);
}

TEST_F(GdiPlusBrush, PathGradientBlendsGammaAndWrap) {
  PathPtr square = NewPath();
  GdipAddPathRectangle(square.get(), 0, 0, 40, 40);
  // Positions run from the outline (0) to the centre (1).
  BrushPtr preset = PathGradientOf(square.get());
  const ARGB colours[3] = {Blue, Lime, Red};
  const float positions[3] = {0, 0.5f, 1};
  // Positions run from outline to centre, so Blue sits at the edge, Lime half way in and Red at
  // the centre.
  ASSERT_EQ(GdipSetPathGradientPresetBlend(preset.get(), colours, positions, 3), Ok);
  // A count of 0 is refused, and the three-colour blend stays, as the fill below shows.
  EXPECT_EQ(GdipSetPathGradientPresetBlend(preset.get(), colours, positions, 0), InvalidParameter);
  Board b(40, 40, Black);
  ASSERT_EQ(GdipFillRectangle(b.G(), preset.get(), 0, 0, 40, 40), Ok);
  EXPECT_TRUE(ArgbNear(b.At(20, 20), Red, 16));
  EXPECT_TRUE(ArgbNear(b.At(10, 20), Lime, 16));
  EXPECT_TRUE(ArgbNear(b.At(0, 20), Blue, 24));

  // White centre, black outline: half way is brighter blended in linear light.
  BrushPtr grey = PathGradientOf(square.get());
  const ARGB black[1] = {Black};
  std::int32_t one = 1;
  // One black surround colour serves all four points. The statuses here are unchecked.
  GdipSetPathGradientSurroundColorsWithCount(grey.get(), black, &one);
  GdipSetPathGradientCenterColor(grey.get(), White);
  Board plain(40, 40, Black), gamma(40, 40, Black);
  ASSERT_EQ(GdipFillRectangle(plain.G(), grey.get(), 0, 0, 40, 40), Ok);
  ASSERT_EQ(GdipSetPathGradientGammaCorrection(grey.get(), true), Ok);
  ASSERT_EQ(GdipFillRectangle(gamma.G(), grey.get(), 0, 0, 40, 40), Ok);
  // Half way between outline and centre, the plain blend gives mid grey 0x80. With gamma
  // correction the same point is brighter, 0xBA.
  EXPECT_TRUE(ArgbNear(plain.At(10, 20), 0xFF808080u, 12));
  EXPECT_TRUE(ArgbNear(gamma.At(10, 20), 0xFFBABABAu, 12));

  // Clamp paints inside the path only; tiling repeats its box.
  PathPtr small = NewPath();
  GdipAddPathRectangle(small.get(), 0, 0, 20, 20);
  BrushPtr tiled = PathGradientOf(small.get());
  GdipSetPathGradientCenterColor(tiled.get(), Red);
  WrapMode wrap;
  ASSERT_EQ(GdipGetPathGradientWrapMode(tiled.get(), &wrap), Ok);
  // A fresh path gradient clamps: it paints inside its path and leaves the rest of the board
  // black.
  EXPECT_EQ(wrap, WrapModeClamp);
  Board clamp(40, 40, Black);
  ASSERT_EQ(GdipFillRectangle(clamp.G(), tiled.get(), 0, 0, 40, 40), Ok);
  EXPECT_TRUE(ArgbNear(clamp.At(10, 10), Red, 16));
  EXPECT_EQ(clamp.At(30, 30), Black);
  ASSERT_EQ(GdipSetPathGradientWrapMode(tiled.get(), WrapModeTile), Ok);
  Board tile(40, 40, Black);
  ASSERT_EQ(GdipFillRectangle(tile.G(), tiled.get(), 0, 0, 40, 40), Ok);
  // Tiling repeats the 20 × 20 box, so (30, 30) is the centre of the next copy and shows Red.
  EXPECT_TRUE(ArgbNear(tile.At(30, 30), Red, 16));
  EXPECT_EQ(GdipSetPathGradientWrapMode(tiled.get(), static_cast<WrapMode>(9)), InvalidParameter);
}

TEST_F(GdiPlusBrush, EachKindAnswersItsType) {
  ImagePtr image = FourPixels();
  PathPtr square = NewPath();
  GdipAddPathRectangle(square.get(), 0, 0, 4, 4);
  // The line gradient runs from (0, 0) to (1, 0).
  const TGPPointF from{0, 0}, to{1, 0};
  struct Case {
    const char* name;
    std::function<Status(GpBrush**)> make;
    BrushType type;
  } const cases[] = {
      {"solid", [](GpBrush** b) { return GdipCreateSolidFill(Red, b); }, BrushTypeSolidColor},
      {"hatch", [](GpBrush** b) { return GdipCreateHatchBrush(HatchStyleWeave, Red, Blue, b); },
       BrushTypeHatchFill},
      {"texture", [&](GpBrush** b) { return GdipCreateTexture(image.get(), WrapModeTile, b); },
       BrushTypeTextureFill},
      {"linear gradient",
       [&](GpBrush** b) { return GdipCreateLineBrush(&from, &to, Red, Blue, WrapModeTile, b); },
       BrushTypeLinearGradient},
      {"path gradient",
       [&](GpBrush** b) { return GdipCreatePathGradientFromPath(square.get(), b); },
       BrushTypePathGradient},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GpBrush* raw = nullptr;
    ASSERT_EQ(c.make(&raw), Ok);
    BrushPtr brush(raw);
    BrushType type;
    ASSERT_EQ(GdipGetBrushType(raw, &type), Ok);
    EXPECT_EQ(type, c.type);
    // A pen made from it reports the same kind, and hands back a copy of that kind.
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen2(raw, 1, UnitWorld, &pen), Ok);
    PenPtr penOwner(pen);
    PenType penType;
    ASSERT_EQ(GdipGetPenFillType(pen, &penType), Ok);
    // PenType and BrushType are compared as ints, so the test needs their values to match for all
    // five kinds.
    EXPECT_EQ(static_cast<int>(penType), static_cast<int>(c.type));
    GpBrush* copy = nullptr;
    // The pen's brush comes back as a separate brush, freed through copyOwner, and reports the
    // same type.
    ASSERT_EQ(GdipGetPenBrushFill(pen, &copy), Ok);
    BrushPtr copyOwner(copy);
    ASSERT_EQ(GdipGetBrushType(copy, &type), Ok);
    EXPECT_EQ(type, c.type);
  }
}

}  // namespace
}  // namespace nephora::test
