// Drawing surfaces: solid fills, both polygon fill modes, the world transform, images drawn
// from a source rectangle, surfaces on a canvas, settings and their refusals. Probes read
// pixels with a tolerance; nothing compares anti-aliased output with a stored image.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gdiplus_support.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"

namespace nephora::test {
namespace {

using GdiPlusGraphics = GdiPlusTest;

TEST_F(GdiPlusGraphics, SolidFillsBlendByAlpha) {
  Board b;
  BrushPtr red = SolidBrush(Red), halfBlue = SolidBrush(0x800000FFu);
  ASSERT_EQ(GdipFillRectangle(b.Surface.get(), red.get(), 5, 5, 10, 10), Ok);
  ASSERT_EQ(GdipFillRectangle(b.Surface.get(), halfBlue.get(), 10, 10, 10, 10), Ok);
  ASSERT_EQ(GdipFillEllipseI(b.Surface.get(), red.get(), 20, 20, 16, 10), Ok);
  // The board starts white. Red covers pixels 5..14, and half-blue covers 10..19. At (12,12)
  // half-blue lies over red: 0x80/255 is about 0.5, so red becomes 255*(1-0.5)=0x7F and blue
  // becomes about 0x80. At (17,17) it lies over white, giving 0xFF7F7FFF. The ellipse spans x
  // 20..35 and y 20..29: (21,21) falls outside its curve, and x=36 lies past its right edge.
  struct Probe {
    int x, y;
    ARGB colour;
  } const probes[] = {
      {5, 5, Red},          {14, 5, Red},  {15, 5, White},  {4, 9, White}, {12, 12, 0xFF7F0080},
      {17, 17, 0xFF7F7FFF}, {28, 25, Red}, {21, 21, White}, {35, 25, Red}, {36, 25, White},
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    // A tolerance of 1 per channel allows for rounding in the alpha blend.
    EXPECT_TRUE(ArgbNear(b.At(p.x, p.y), p.colour, 1));
  }
  BrushType type;
  ASSERT_EQ(GdipGetBrushType(red.get(), &type), Ok);
  EXPECT_EQ(type, BrushTypeSolidColor);
}

TEST_F(GdiPlusGraphics, PolygonFillModes) {
  // A five-pointed star drawn in one stroke: its centre is wound twice.
  const TGPPointF star[5] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
  // Truncating to int keeps the same star, because every float point is already a whole number;
  // the integer cases must therefore match the float ones.
  TGPPoint starI[5];
  for (int i = 0; i < 5; ++i) starI[i] = {static_cast<int>(star[i].X), static_cast<int>(star[i].Y)};
  struct Case {
    const char* name;
    FillMode mode;
    bool integer;
    ARGB centre;
  } const cases[] = {
      {"alternate", FillModeAlternate, false, White},
      {"winding", FillModeWinding, false, Blue},
      {"alternate, integer points", FillModeAlternate, true, White},
      {"winding, integer points", FillModeWinding, true, Blue},
  };
  // With alternate filling, the twice-wound centre counts as outside and stays white. With winding
  // it is filled blue.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    BrushPtr blue = SolidBrush(Blue);
    ASSERT_EQ(c.integer ? GdipFillPolygonI(b.Surface.get(), blue.get(), starI, 5, c.mode)
                        : GdipFillPolygon(b.Surface.get(), blue.get(), star, 5, c.mode),
              Ok);
    EXPECT_EQ(b.At(20, 20), c.centre);
    EXPECT_EQ(b.At(20, 7), Blue);    // the top point
    EXPECT_EQ(b.At(20, 38), White);  // between the two lower points
  }
}

TEST_F(GdiPlusGraphics, WorldTransformMovesShapesAndImages) {
  Board b;
  BrushPtr red = SolidBrush(Red);
  // Scaled by 2 first, then turned a quarter about (20, 20): the unit square at (12, 4)
  // (pixels 24..31, 8..15 before the turn) lands on pixels 24..31, 24..31.
  ASSERT_EQ(GdipScaleWorldTransform(b.Surface.get(), 2, 2, MatrixOrderAppend), Ok);
  // Each Append step applies after the ones already set, so the steps run in the order written:
  // scale, move the turning point (20,20) to the origin, turn, then move it back.
  ASSERT_EQ(GdipTranslateWorldTransform(b.Surface.get(), -20, -20, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipRotateWorldTransform(b.Surface.get(), 90, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipTranslateWorldTransform(b.Surface.get(), 20, 20, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipFillRectangle(b.Surface.get(), red.get(), 12, 4, 4, 4), Ok);
  EXPECT_EQ(b.At(24, 24), Red);
  EXPECT_EQ(b.At(31, 31), Red);
  EXPECT_EQ(b.At(32, 28), White);
  EXPECT_EQ(b.At(24, 10), White);  // where the square was before the turn

  // A transform without an inverse is refused and the old one stays.
  GpMatrix* flat = nullptr;
  ASSERT_EQ(GdipCreateMatrix2(1, 1, 1, 1, 0, 0, &flat), Ok);
  MatrixPtr flatOwner(flat);
  EXPECT_EQ(GdipSetWorldTransform(b.Surface.get(), flat), InvalidParameter);
  EXPECT_EQ(GdipMultiplyWorldTransform(b.Surface.get(), flat, MatrixOrderPrepend),
            InvalidParameter);
  EXPECT_EQ(GdipScaleWorldTransform(b.Surface.get(), 0, 1, MatrixOrderPrepend), InvalidParameter);

  // Set from a matrix, then reset.
  GpMatrix* shift = nullptr;
  ASSERT_EQ(GdipCreateMatrix2(1, 0, 0, 1, 0, 30, &shift), Ok);
  MatrixPtr shiftOwner(shift);
  ASSERT_EQ(GdipSetWorldTransform(b.Surface.get(), shift), Ok);
  BrushPtr blue = SolidBrush(Blue);
  ASSERT_EQ(GdipFillRectangle(b.Surface.get(), blue.get(), 0, 0, 4, 4), Ok);
  EXPECT_EQ(b.At(1, 31), Blue);
  EXPECT_EQ(b.At(1, 1), White);
  // Appending shift to itself makes the total offset 60 down, so a rectangle given at y = -60
  // lands at the top left.
  ASSERT_EQ(GdipMultiplyWorldTransform(b.Surface.get(), shift, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipFillRectangle(b.Surface.get(), blue.get(), 0, -60, 4, 4), Ok);
  EXPECT_EQ(b.At(1, 1), Blue);
  ASSERT_EQ(GdipResetWorldTransform(b.Surface.get()), Ok);
  ASSERT_EQ(GdipFillRectangle(b.Surface.get(), red.get(), 36, 0, 4, 4), Ok);
  EXPECT_EQ(b.At(37, 1), Red);

  // Clearing ignores the transform.
  ASSERT_EQ(GdipTranslateWorldTransform(b.Surface.get(), 100, 100, MatrixOrderAppend), Ok);
  // Clearing replaces pixels rather than blending: both corners read back the half-transparent
  // green itself, not a mix with the white beneath.
  ASSERT_EQ(GdipGraphicsClear(b.Surface.get(), 0x8000FF00u), Ok);
  EXPECT_TRUE(ArgbNear(b.At(0, 0), 0x8000FF00u, 1));
  EXPECT_TRUE(ArgbNear(b.At(39, 39), 0x8000FF00u, 1));
}

TEST_F(GdiPlusGraphics, ImagesDrawnAtAPointIntoARectangleAndFromASourceRectangle) {
  ImagePtr sample = LoadFixtureImage("sample.png");  // 40x30 red, green / blue, white
  struct Probe {
    int x, y;
    ARGB colour;
  };
  struct Case {
    const char* name;
    std::function<Status(GpGraphics*, GpImage*)> draw;
    std::vector<Probe> probes;
  };
  // The sample is 40x30: red top left, green top right, blue bottom left, white bottom right.
  // Drawn at (10,5) it covers x 10..49, so (9,7) and (51,7) stay black. A negative destination
  // width draws the image mirrored leftward from x=40, so green lands on the left. The source
  // rectangle (20,0,20,15) is the green quarter, stretched to 40x30.
  const Case cases[] = {
      {"at a point",
       [](GpGraphics* g, GpImage* i) { return GdipDrawImageI(g, i, 10, 5); },
       {{12, 7, Red}, {45, 7, Lime}, {12, 30, Blue}, {9, 7, Black}, {51, 7, Black}}},
      {"at a float point",
       [](GpGraphics* g, GpImage* i) { return GdipDrawImage(g, i, 0, 0); },
       {{1, 1, Red}, {39, 29, White}, {40, 30, Black}}},
      {"into a rectangle",
       [](GpGraphics* g, GpImage* i) { return GdipDrawImageRectI(g, i, 0, 0, 80, 60); },
       {{10, 10, Red}, {70, 10, Lime}, {10, 50, Blue}, {70, 50, White}}},
      {"mirrored into a rectangle",
       [](GpGraphics* g, GpImage* i) { return GdipDrawImageRect(g, i, 40, 0, -40, 30); },
       {{5, 5, Lime}, {35, 5, Red}}},
      {"the green quarter, enlarged",
       [](GpGraphics* g, GpImage* i) {
         return GdipDrawImageRectRect(g, i, 0, 0, 40, 30, 20, 0, 20, 15, UnitPixel, nullptr,
                                      nullptr, nullptr);
       },
       {{2, 2, Lime}, {37, 27, Lime}, {45, 5, Black}}},
      {"the blue quarter, given in points",
       [](GpGraphics* g, GpImage* i) {
         // 15 points are 20 pixels.
         return GdipDrawImageRectRect(g, i, 0, 0, 10, 10, 0, 11.25f, 15, 11.25f, UnitPoint, nullptr,
                                      nullptr, nullptr);
       },
       {{2, 2, Blue}, {8, 8, Blue}, {11, 5, Black}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh 90x70 black board, so any probe outside the drawn image reads Black.
    Board b(90, 70, Black);
    ASSERT_EQ(c.draw(b.Surface.get(), sample.get()), Ok);
    for (const auto& p : c.probes) {
      SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
      EXPECT_TRUE(ArgbNear(b.At(p.x, p.y), p.colour, 2));
    }
  }
}

TEST_F(GdiPlusGraphics, DrawingAnImageCanBeRefusedOrStopped) {
  ImagePtr sample = LoadFixtureImage("sample.png");
  ImagePtr wmf = LoadFixtureImage("header.wmf");
  Board b(20, 20, Black);
  int asked = 0;
  // The abort callback counts each call through its data pointer and returns true, which stops the
  // draw.
  const auto stop = [](void* Data) {
    ++*static_cast<int*>(Data);
    return true;
  };
  // Draws a source rectangle of SrcW by 10 in unit U into the 20x20 destination, passing the abort
  // callback A and &asked as its data.
  const auto draw = [&](GpImage* I, Unit U, float SrcW, DrawImageAbort A) {
    return GdipDrawImageRectRect(b.Surface.get(), I, 0, 0, 20, 20, 0, 0, SrcW, 10, U, nullptr, A,
                                 &asked);
  };
  // The draw answers Aborted after the callback was asked exactly once.
  EXPECT_EQ(draw(sample.get(), UnitPixel, 10, stop), Aborted);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(draw(wmf.get(), UnitPixel, 10, nullptr), NotImplemented);
  EXPECT_EQ(GdipDrawImageI(b.Surface.get(), wmf.get(), 0, 0), NotImplemented);
  // UnitWorld is refused as the unit of the source rectangle, and so is a source width of zero.
  EXPECT_EQ(draw(sample.get(), UnitWorld, 10, nullptr), InvalidParameter);
  EXPECT_EQ(draw(sample.get(), UnitPixel, 0, nullptr), InvalidParameter);
  EXPECT_EQ(draw(nullptr, UnitPixel, 10, nullptr), InvalidParameter);
  EXPECT_EQ(b.At(5, 5), Black);  // nothing was drawn

  // An image drawn on itself reads what it held before.
  Board self(20, 20, Red);
  BrushPtr blue = SolidBrush(Blue);
  GdipFillRectangle(self.Surface.get(), blue.get(), 0, 0, 10, 20);
  ASSERT_EQ(GdipDrawImageI(self.Surface.get(), self.Bitmap.get(), 10, 0), Ok);
  EXPECT_EQ(self.At(15, 5), Blue);
  EXPECT_EQ(self.At(5, 5), Blue);
}

TEST_F(GdiPlusGraphics, SurfaceOnACanvasKeepsItsStateApart) {
  TBitmap bmp(30, 20);  // white, no alpha
  GpGraphics* raw = nullptr;
  // The surface is made on the bitmap canvas's device context, so surface drawing and canvas
  // drawing share the same pixels.
  ASSERT_EQ(GdipCreateFromHDC(bmp.Canvas().Handle(), &raw), Ok);
  GraphicsPtr g(raw);
  BrushPtr red = SolidBrush(Red), halfBlue = SolidBrush(0x800000FFu);
  ASSERT_EQ(GdipTranslateWorldTransform(g.get(), 10, 0, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipFillRectangle(g.get(), red.get(), 0, 0, 5, 5), Ok);
  ASSERT_EQ(GdipFillRectangle(g.get(), halfBlue.get(), 0, 10, 10, 10), Ok);
  bmp.Canvas().Changed();
  // The canvas draws in its own coordinates, untouched by the surface's transform.
  bmp.Canvas().Brush.Color = clLime;
  bmp.Canvas().FillRect({0, 0, 5, 5});
  EXPECT_EQ(bmp.Canvas().Pixels(2, 2), clLime);
  // The surface's translation by 10 moves its red square to x 10..14. The lime square at 0..4
  // comes from the canvas alone.
  EXPECT_EQ(bmp.Canvas().Pixels(12, 2), clRed);
  // Half-blue over the white bitmap gives about (127,127,255), and it stays opaque because the
  // bitmap has no alpha.
  EXPECT_TRUE(ColorNear(bmp.Canvas().Pixels(15, 15), RGB(127, 127, 255), 1));

  // What the surface drew is what the bitmap saves: blended pixels stay opaque.
  TMemoryStream saved;
  bmp.SaveToStream(saved);
  saved.SetPosition(0);
  TBitmap back;
  back.LoadFromStream(saved);
  EXPECT_EQ(back.Canvas().Pixels(12, 2), clRed);
  EXPECT_TRUE(ColorNear(back.Canvas().Pixels(15, 15), RGB(127, 127, 255), 1));

  // Pixels without alpha take a see-through colour as laid over black, and every reader
  // agrees on it: the surface, the canvas, and the bitmap saved and read again.
  ASSERT_EQ(GdipGraphicsClear(g.get(), 0x800000FFu), Ok);
  bmp.Canvas().Changed();
  // The clear colour 0x800000FF laid over black gives blue 0x80 = 128 with red and green 0, so the
  // pixel reads RGB(0,0,128).
  EXPECT_TRUE(ColorNear(bmp.Canvas().Pixels(3, 3), RGB(0, 0, 128), 1));
  TMemoryStream cleared;
  bmp.SaveToStream(cleared);
  cleared.SetPosition(0);
  TBitmap clearedBack;
  clearedBack.LoadFromStream(cleared);
  EXPECT_TRUE(ColorNear(clearedBack.Canvas().Pixels(3, 3), RGB(0, 0, 128), 1));
  // A 24-bit RGB board follows the same rule: the same half blue reads 0xFF000080, and a fully
  // transparent clear leaves opaque black.
  Board rgb(4, 4, Red, PixelFormat24bppRGB);
  ASSERT_EQ(GdipGraphicsClear(rgb.Surface.get(), 0x800000FFu), Ok);
  EXPECT_TRUE(ArgbNear(rgb.At(1, 1), 0xFF000080u, 1));
  ASSERT_EQ(GdipGraphicsClear(rgb.Surface.get(), Transparent), Ok);
  EXPECT_EQ(rgb.At(1, 1), Black);
}

TEST_F(GdiPlusGraphics, SettingsAreKeptAndSmoothingDecidesTheEdges) {
  Board b(30, 30, Transparent);
  struct Case {
    const char* name;
    // Each row pairs a setter and a getter on b. Its value must start at initial, accept valid,
    // then refuse invalid while keeping valid.
    std::function<Status(int)> set;
    std::function<int()> get;
    int initial, valid, invalid;
  } const cases[] = {
      {"smoothing", [&](int v) { return GdipSetSmoothingMode(b.Surface.get(), SmoothingMode(v)); },
       [&] {
         SmoothingMode m;
         GdipGetSmoothingMode(b.Surface.get(), &m);
         return static_cast<int>(m);
       },
       SmoothingModeDefault, SmoothingModeHighQuality, SmoothingModeInvalid},
      {"compositing quality",
       [&](int v) { return GdipSetCompositingQuality(b.Surface.get(), CompositingQuality(v)); },
       [&] {
         CompositingQuality q;
         GdipGetCompositingQuality(b.Surface.get(), &q);
         return static_cast<int>(q);
       },
       CompositingQualityDefault, CompositingQualityGammaCorrected, 5},
      {"text rendering hint",
       [&](int v) { return GdipSetTextRenderingHint(b.Surface.get(), TextRenderingHint(v)); },
       [&] {
         TextRenderingHint h;
         GdipGetTextRenderingHint(b.Surface.get(), &h);
         return static_cast<int>(h);
       },
       TextRenderingHintSystemDefault, TextRenderingHintClearTypeGridFit, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.get(), c.initial);
    EXPECT_EQ(c.set(c.valid), Ok);
    EXPECT_EQ(c.get(), c.valid);
    EXPECT_EQ(c.set(c.invalid), InvalidParameter);
    EXPECT_EQ(c.get(), c.valid);
  }

  // Edges of a filled circle: partly covered pixels only when smoothing anti-aliases.
  struct Mode {
    SmoothingMode mode;
    bool partial;
  } const modes[] = {{SmoothingModeNone, false},
                     {SmoothingModeHighSpeed, false},
                     {SmoothingModeAntiAlias, true},
                     {SmoothingModeHighQuality, true}};
  for (const auto& m : modes) {
    SCOPED_TRACE(static_cast<int>(m.mode));
    Board round(30, 30, Transparent);
    BrushPtr red = SolidBrush(Red);
    ASSERT_EQ(GdipSetSmoothingMode(round.Surface.get(), m.mode), Ok);
    // The circle starts at 2.3, so its edges fall partway through pixels. On a transparent board,
    // the alpha of each pixel shows its coverage alone.
    ASSERT_EQ(GdipFillEllipse(round.Surface.get(), red.get(), 2.3f, 2.3f, 25, 25), Ok);
    bool partial = false;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const ARGB a = round.At(x, y) >> 24;
        // Any alpha strictly between 0 and 255 counts as a partly covered pixel.
        if (a != 0 && a != 255) partial = true;
      }
    EXPECT_EQ(partial, m.partial);
  }
}

TEST_F(GdiPlusGraphics, BadArgumentsAnswerInvalidParameter) {
  Board b(10, 10);
  BrushPtr red = SolidBrush(Red);
  const TGPPointF two[2] = {{0, 0}, {5, 5}};
  const TGPPointF three[3] = {{0, 0}, {5, 5}, {0, 5}};
  // none must still be null after the refused creations: a refusal writes nothing to the result
  // pointer.
  GpGraphics* none = nullptr;
  SmoothingMode mode;
  struct Case {
    const char* name;
    Status status;
  } const cases[] = {
      {"delete nil", GdipDeleteGraphics(nullptr)},
      {"surface on nil", GdipCreateFromHDC(nullptr, &none)},
      {"surface on a nil image", GdipGetImageGraphicsContext(nullptr, &none)},
      {"clear nil", GdipGraphicsClear(nullptr, Red)},
      {"flush nil", GdipFlush(nullptr, FlushIntentionFlush)},
      {"flush intention", GdipFlush(b.Surface.get(), static_cast<FlushIntention>(7))},
      {"fill with nil brush", GdipFillRectangle(b.Surface.get(), nullptr, 0, 0, 5, 5)},
      {"fill on nil", GdipFillRectangle(nullptr, red.get(), 0, 0, 5, 5)},
      {"fill not a number", GdipFillEllipse(b.Surface.get(), red.get(), 0, NAN, 5, 5)},
      {"polygon of two points",
       GdipFillPolygon(b.Surface.get(), red.get(), two, 2, FillModeAlternate)},
      {"polygon without points",
       GdipFillPolygon(b.Surface.get(), red.get(), nullptr, 3, FillModeAlternate)},
      {"polygon fill mode",
       GdipFillPolygon(b.Surface.get(), red.get(), three, 3, static_cast<FillMode>(2))},
      {"transform nil", GdipSetWorldTransform(b.Surface.get(), nullptr)},
      {"transform order", GdipRotateWorldTransform(b.Surface.get(), 10, MatrixOrder(5))},
      {"read into nil", GdipGetSmoothingMode(b.Surface.get(), nullptr)},
      {"read from nil", GdipGetSmoothingMode(nullptr, &mode)},
      {"brush type of nil", GdipGetBrushType(nullptr, nullptr)},
      {"delete nil brush", GdipDeleteBrush(nullptr)},
      {"nil brush result", GdipCreateSolidFill(Red, nullptr)},
      {"dispose nil image", GdipDisposeImage(nullptr)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, InvalidParameter);
  }
  EXPECT_EQ(none, nullptr);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(b.At(x, y), White);  // nothing was drawn
  // An empty shape is no error; it draws nothing.
  EXPECT_EQ(GdipFillRectangle(b.Surface.get(), red.get(), 2, 2, 0, 5), Ok);
  EXPECT_EQ(GdipFillEllipse(b.Surface.get(), red.get(), 2, 2, 5, -5), Ok);
  EXPECT_EQ(b.At(2, 2), White);
}

}  // namespace
}  // namespace nephora::test
