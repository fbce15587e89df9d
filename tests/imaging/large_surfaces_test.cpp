// Surfaces up to the longest side Cairo takes (32,767 pixels), wide and tall: text, a wide line,
// the imaging components' pictures and the flat interface's fills reach their last row and
// column, on a canvas and on an image; a side of 32,768 is refused before anything changes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cloudgdip_support.h"
#include "cloudimage_support.h"
#include "imaging/CloudGDIPPicture.h"
#include "imaging/CloudImage.h"
#include "platform/drawing/Images.h"

namespace nephora::test {
namespace {

using LargeSurfaces = GdiPlusTest;

// The sample picture: red, green, blue and white quarters; drawn so that its bottom-right
// (white) quarter covers the surface's last corner.
constexpr int kPictureSide = 40;

TEST_F(LargeSurfaces, EverythingReachesTheLastRowAndColumn) {
  TCloudPicture cloudPicture;
  cloudPicture.LoadFromFile(PictureFixturePath("sample.png"));
  TWexGDIPPicture gdipPicture;
  gdipPicture.LoadFromFile(PictureFixturePath("sample.png"));
  for (const int side : {32733, 32750, 32767})
    for (const bool tall : {false, true}) {
      const int w = tall ? 60 : side, h = tall ? side : 60;
      // The last corner, and a point clearly inside what each call draws there.
      const int lx = w - 1, ly = h - 1;
      const TRect corner{w - kPictureSide, h - kPictureSide, w, h};
      struct Case {
        const char* name;
        std::function<void(TCanvas&)> draw;
        TColor expected;  // at the last corner; clNone: anything but the background
      } const cases[] = {
          {"text",
           [&](TCanvas& c) {
             c.Brush.Style = bsClear;
             c.Font.Height = -40;
             c.Font.Color = clBlack;
             // Past the surface's corner: its glyphs are cut at the last row and column.
             c.TextOut(w - 30, h - 25, "MMMM");
           },
           clNone},
          {"wide line",
           [&](TCanvas& c) {
             c.Pen.Width = 5;
             c.Pen.Color = clBlue;
             c.MoveTo(w - 20, h - 20);
             c.LineTo(w + 10, h + 10);
           },
           clBlue},
          {"cloud picture", [&](TCanvas& c) { cloudPicture.Draw(c, corner); }, clWhite},
          {"drawing picture", [&](TCanvas& c) { gdipPicture.Draw(c, corner); }, clWhite},
          {"flat surface on the canvas",
           [&](TCanvas& c) {
             GpGraphics* g = nullptr;
             ASSERT_EQ(GdipCreateFromHDC(c.Handle(), &g), Ok);
             GraphicsPtr surface(g);
             GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
             BrushPtr half = SolidBrush(0x80FF0000u);
             // Anti-aliased edges past the surface, and half transparent.
             ASSERT_EQ(GdipFillRectangle(g, half.get(), w - 20.5f, h - 20.5f, 30, 30), Ok);
             c.Changed();
           },
           RGB(255, 128, 128)},
      };
      for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", " + c.name);
        TBitmap bitmap(w, h);
        TCanvas& canvas = bitmap.Canvas();
        c.draw(canvas);
        if (c.expected == clNone) {
          // Ink in the last column and in the last row.
          int column = 0, row = 0;
          for (int i = 1; i <= 30; ++i) {
            column += canvas.Pixels(lx, ly - i) != clWhite;
            row += canvas.Pixels(lx - i, ly) != clWhite;
          }
          EXPECT_GT(column, 0);
          EXPECT_GT(row, 0);
          continue;
        }
        const TColor at = canvas.Pixels(lx, ly);
        EXPECT_TRUE(ColorNear(at, c.expected, 3)) << std::hex << at;
        EXPECT_TRUE(ColorNear(canvas.Pixels(lx - 10, ly - 10), at, 3));
      }
      {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", an image's surface");
        ImagePtr image = NewArgbBitmap(w, h);
        GraphicsPtr surface = GraphicsOn(image.get());
        ASSERT_NE(surface, nullptr);
        GdipSetSmoothingMode(surface.get(), SmoothingModeAntiAlias);
        BrushPtr half = SolidBrush(0x80FF0000u);
        ASSERT_EQ(
            GdipFillEllipse(surface.get(), half.get(), -0.5f * w, -0.5f * h, 2.0f * w, 2.0f * h),
            Ok);
        surface.reset();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{lx, 0}, std::pair{0, ly},
                                   std::pair{lx, ly}, std::pair{w / 2, h / 2}})
          EXPECT_TRUE(ArgbNear(PixelOf(image.get(), x, y), 0x80FF0000u, 2)) << x << "," << y;
      }
    }
}

// One pixel more: the canvas raises for what needs Cairo, and the flat interface refuses the
// surface, each before anything changes.
TEST_F(LargeSurfaces, ASideOf32768IsRefusedBeforeAnythingChanges) {
  for (const bool tall : {false, true}) {
    const int w = tall ? 10 : 32768, h = tall ? 32768 : 10;
    SCOPED_TRACE(tall ? "tall" : "wide");
    TBitmap bitmap(w, h);
    EXPECT_THROW(bitmap.Canvas().Handle(), Exception);
    ImagePtr image = NewArgbBitmap(w, h);
    GpGraphics* g = nullptr;
    EXPECT_EQ(GdipGetImageGraphicsContext(image.get(), &g), GenericError);
    EXPECT_EQ(g, nullptr);
  }
}

}  // namespace
}  // namespace nephora::test
