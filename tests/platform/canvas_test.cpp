// The drawing surface: fills, lines and pen styles, drawing and stretching graphics, text
// placed where its measures say, colours and the font class. Text uses DejaVu only, through
// the fixture fontconfig file, so results do not depend on the machine's fonts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pictures_support.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/TypInfo.h"

// Pango keeps fontconfig patterns in process-wide caches that it never frees (some only
// reachable from its font-loading thread); LeakSanitizer would report them at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}

namespace nephora::test {
namespace {

// Fontconfig reads FONTCONFIG_FILE once, when Pango first needs a font.
const bool CanvasFontsConfigured = [] {
  ::setenv("FONTCONFIG_FILE", PictureFixturePath("fonts.conf").c_str(), 1);
  return true;
}();

TEST(Canvas, FillsFramesAndRectangles) {
  TBitmap bmp(20, 20);  // white
  TCanvas& c = bmp.Canvas();
  c.Brush.Color = clRed;
  c.FillRect({2, 2, 6, 6});
  c.Brush.Color = clBlue;
  c.FrameRect({10, 2, 16, 8});
  c.Brush.Color = clYellow;
  c.Pen.Color = clGreen;
  c.Rectangle(2, 10, 8, 16);
  c.Brush.Style = bsClear;
  c.Rectangle(12, 12, 18, 18);
  struct Case {
    const char* name;
    int x, y;
    TColor expected;
  } const cases[] = {
      {"fill inside", 2, 2, clRed},
      {"fill's last pixel", 5, 5, clRed},
      {"fill stops before right", 6, 3, clWhite},
      {"frame top", 12, 2, clBlue},
      {"frame right", 15, 4, clBlue},
      {"frame inside", 12, 4, clWhite},
      {"outline", 2, 10, clGreen},
      {"outline bottom right", 7, 15, clGreen},
      {"rectangle inside", 4, 12, clYellow},
      {"outside", 8, 16, clWhite},
      {"clear brush outline", 17, 14, clGreen},
      {"clear brush inside", 14, 14, clWhite},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(c.Pixels(k.x, k.y), k.expected);
  }
  EXPECT_EQ(c.Pixels(-1, 0), clNone);
  EXPECT_EQ(c.Pixels(20, 0), clNone);
}

TEST(Canvas, LinesLeaveOutTheirEndPixelAndFollowPenStyles) {
  TBitmap bmp(60, 20);  // white
  TCanvas& c = bmp.Canvas();
  c.Pen.Color = clBlack;
  c.MoveTo(0, 1);
  c.LineTo(10, 1);
  EXPECT_EQ(c.Pixels(0, 1), clBlack);
  EXPECT_EQ(c.Pixels(9, 1), clBlack);
  EXPECT_EQ(c.Pixels(10, 1), clWhite);
  EXPECT_EQ(c.PenPos, Point(10, 1));

  // Dash-dot: 9 on, 6 off, 3 on, 6 off, repeated.
  c.Pen.Style = psDashDot;
  c.MoveTo(0, 5);
  c.LineTo(48, 5);
  std::string seen;
  for (int x = 0; x < 48; ++x) seen += c.Pixels(x, 5) == clBlack ? '#' : '.';
  EXPECT_EQ(seen, "#########......###......#########......###......");

  // A diagonal through Polyline, and a wide pen.
  c.Pen.Style = psSolid;
  c.Polyline({{0, 10}, {5, 15}, {10, 10}});
  EXPECT_EQ(c.Pixels(2, 12), clBlack);
  EXPECT_EQ(c.Pixels(7, 13), clBlack);
  c.Pen.Width = 5;
  c.Pen.Color = clRed;
  c.MoveTo(30, 14);
  c.LineTo(50, 14);
  EXPECT_EQ(c.Pixels(40, 12), clRed);
  EXPECT_EQ(c.Pixels(40, 16), clRed);
  EXPECT_EQ(c.Pixels(40, 18), clWhite);
}

TEST(Canvas, StretchDrawLeavesOutTheTransparentColour) {
  // A 4x4 bitmap, white with a red 2x2 centre; white (its bottom-left pixel) is transparent.
  TBitmap sprite(4, 4);  // white
  sprite.Canvas().Brush.Color = clRed;
  sprite.Canvas().FillRect({1, 1, 3, 3});
  EXPECT_EQ(sprite.TransparentMode, tmAuto);
  EXPECT_EQ(sprite.TransparentColor(), clWhite);

  TBitmap target(16, 16);
  target.Canvas().Brush.Color = clBlue;
  target.Canvas().FillRect({0, 0, 16, 16});
  target.Canvas().StretchDraw({0, 0, 16, 16}, sprite);  // opaque: everything drawn
  EXPECT_EQ(target.Canvas().Pixels(1, 1), clWhite);
  EXPECT_EQ(target.Canvas().Pixels(7, 7), clRed);

  target.Canvas().FillRect({0, 0, 16, 16});
  sprite.SetTransparent(true);
  target.Canvas().StretchDraw({0, 0, 16, 16}, sprite);
  EXPECT_EQ(target.Canvas().Pixels(1, 1), clBlue);
  EXPECT_EQ(target.Canvas().Pixels(14, 14), clBlue);
  EXPECT_EQ(target.Canvas().Pixels(4, 4), clRed);
  EXPECT_EQ(target.Canvas().Pixels(11, 11), clRed);

  // A fixed colour: now red is left out and white is drawn.
  sprite.SetTransparentColor(clRed);
  EXPECT_EQ(sprite.TransparentMode, tmFixed);
  target.Canvas().FillRect({0, 0, 16, 16});
  target.Canvas().Draw(2, 2, sprite);
  EXPECT_EQ(target.Canvas().Pixels(2, 2), clWhite);
  EXPECT_EQ(target.Canvas().Pixels(3, 3), clBlue);
  EXPECT_EQ(target.Canvas().Pixels(6, 6), clBlue);  // beyond the sprite
}

// Cairo paints from no picture of 32767 pixels a side or more: such a picture is shrunk before it
// is painted, and still lands where it should. The picture holds four bands of colour along its
// long side, each of which covers two of the eight destination pixels.
TEST(Canvas, PicturesOverCairosSideLimitAreDrawnShrunk) {
  const TColor bands[] = {clRed, clLime, clBlue, clYellow};
  struct Case {
    const char* name;
    int width, height;
    bool transparent;   // the bottom-left pixel's band is left out
    const char* error;  // nullptr: drawn
  } const cases[] = {
      {"tall", 10, 32768, false, nullptr},
      {"wide", 32768, 10, false, nullptr},
      {"tall, transparent colour left out", 10, 32768, true, nullptr},
      {"wide, transparent colour left out", 32768, 10, true, nullptr},
      {"both sides", 32768, 32768, false, "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TBitmap> picture;
    try {
      picture = std::make_unique<TBitmap>(c.width, c.height);
      ASSERT_EQ(c.error, nullptr) << "made";
    } catch (const EInvalidGraphic& e) {
      ASSERT_NE(c.error, nullptr) << e.Message();
      EXPECT_NE(e.Message().find(c.error), std::string::npos) << e.Message();
      continue;
    }
    const bool tall = c.height > c.width;
    const int side = tall ? c.height : c.width;
    for (int b = 0; b < 4; ++b) {
      picture->Canvas().Brush.Color = bands[b];
      const int from = b * side / 4, to = (b + 1) * side / 4;
      picture->Canvas().FillRect(tall ? TRect{0, from, c.width, to} : TRect{from, 0, to, c.height});
    }
    picture->SetTransparent(c.transparent);
    const int leftOut = tall ? 3 : 0;  // the band of the bottom-left pixel

    TBitmap target(8, 8);
    target.Canvas().Brush.Color = clGray;
    target.Canvas().FillRect({0, 0, 8, 8});
    target.Canvas().StretchDraw({0, 0, 8, 8}, *picture);
    for (int along = 0; along < 8; ++along) {
      const int band = along / 2;
      const TColor expected = c.transparent && band == leftOut ? clGray : bands[band];
      for (int across = 0; across < 8; ++across) {
        const int x = tall ? across : along, y = tall ? along : across;
        EXPECT_TRUE(ColorNear(target.Canvas().Pixels(x, y), expected, 2)) << x << "," << y;
      }
    }
  }
}

// A canvas over Cairo's side limit fills and sets pixels and is drawn pictures on, but what
// needs Cairo's context on it raises a clear error before it changes anything (pixels, PenPos,
// the change event), and the canvas stays usable.
TEST(Canvas, CanvasOverCairosSideLimitRefusesCairoDrawingBeforeChangingAnything) {
  for (const int rows : {32768}) {
    TBitmap huge(10, rows);
    TCanvas& c = huge.Canvas();
    int changes = 0;
    huge.OnChange = [&](TObject*) { ++changes; };
    c.OnChange = [&](TObject*) { ++changes; };
    struct Case {
      const char* name;
      std::function<void()> draw;
    } const cases[] = {
        {"text on the brush", [&] { c.TextOut(0, 0, "A"); }},
        {"wide line", [&] { c.LineTo(9, 30); }},
        {"wide polyline",
         [&] {
           c.Polyline({{0, 0}, {9, 9}, {0, 20}});
         }},
        {"rectangle with a wide pen", [&] { c.Rectangle(1, 1, 9, 30); }},
        {"handle", [&] { c.Handle(); }},
    };
    for (const auto& k : cases) {
      SCOPED_TRACE(std::to_string(rows) + " rows, " + k.name);
      c.Brush.Style = bsSolid;
      c.Brush.Color = clYellow;
      c.Pen.Width = 3;
      c.PenPos = Point(3, 4);
      changes = 0;
      try {
        k.draw();
        ADD_FAILURE() << "drawn";
      } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("10 x " + std::to_string(rows)), std::string::npos)
            << e.Message();
        EXPECT_NE(e.Message().find("32767"), std::string::npos) << e.Message();
      }
      EXPECT_EQ(c.PenPos, Point(3, 4));
      EXPECT_EQ(changes, 0);
      int changed = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 10; ++x) changed += c.Pixels(x, y) != clWhite;
      EXPECT_EQ(changed, 0);
      c.Brush.Color = clWhite;
      c.FillRect({0, 0, 10, 40});
      c.Brush.Color = clRed;
      c.FillRect({0, rows - 8, 10, rows});
      EXPECT_EQ(c.Pixels(5, rows - 1), clRed);
      c.Brush.Color = clWhite;
      c.FillRect({0, rows - 8, 10, rows});
    }
  }
}

TEST(Canvas, TextIsPlacedWhereItsMeasuresSay) {
  struct Case {
    const char* name;
    TBrushStyle brush;
    TFontStyles style;
  } const cases[] = {
      {"clear brush", bsClear, {}},
      {"solid brush", bsSolid, {}},
      {"bold", bsClear, {fsBold}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmap bmp(200, 60);  // white
    TCanvas& c = bmp.Canvas();
    c.Font.Name = "DejaVu Sans";
    c.Font.SetSize(12);
    c.Font.Color = clBlack;
    c.Font.Style = k.style;
    c.Brush.Style = k.brush;
    c.Brush.Color = clYellow;
    const int w = c.TextWidth("Hello"), h = c.TextHeight("Hello");
    EXPECT_GT(w, 20);
    EXPECT_LT(w, 80);
    EXPECT_GE(h, 16);  // 16 pixels per em at 12 points
    EXPECT_LT(h, 24);
    EXPECT_NEAR(c.TextWidth("HelloHello"), 2 * w, 2);

    c.TextOut(20, 15, "Hello");
    EXPECT_EQ(c.PenPos, Point(20 + w, 15));
    int dark = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) {
        const TColor p = c.Pixels(x, y);
        const bool inside = x >= 20 && x < 20 + w && y >= 15 && y < 15 + h;
        if (GetRValue(p) < 100 && GetBValue(p) < 100) {
          ++dark;
          EXPECT_TRUE(inside) << x << "," << y;
        }
        if (!inside) {
          ASSERT_EQ(p, clWhite) << x << "," << y;
        }
      }
    EXPECT_GT(dark, 20);
    if (k.brush == bsSolid) {
      EXPECT_EQ(c.Pixels(20, 15), clYellow);
      EXPECT_EQ(c.Pixels(20 + w - 1, 15 + h - 1), clYellow);
    }
  }
}

TEST(Canvas, SystemColoursResolveThroughThePalette) {
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  SetSystemPaletteColor(15, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0x12, 0x34, 0x56));
  TBitmap bmp(4, 4);
  bmp.Canvas().Brush.Color = clBtnFace;
  bmp.Canvas().FillRect({0, 0, 4, 4});
  EXPECT_EQ(bmp.Canvas().Pixels(1, 1), RGB(0x12, 0x34, 0x56));
  ResetSystemPalette();
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
}

TEST(Canvas, FontSizeFollowsHeightAndIsPublished) {
  TFont font;
  font.SetSize(12);
  EXPECT_EQ(font.Height, -16);
  font.PixelsPerInch = 120;
  EXPECT_EQ(font.Size(), 10);
  font.SetSize(9);
  EXPECT_EQ(font.Height, -15);

  const TClass* cls = FindClass("TFont");
  ASSERT_NE(cls, nullptr);
  const TPropInfo* size = GetPropInfo(cls, "Size");
  ASSERT_NE(size, nullptr);
  SetOrdProp(&font, size, 24);
  EXPECT_EQ(font.Height, -40);
  EXPECT_EQ(GetOrdProp(&font, size), 24);
  EXPECT_NE(GetPropInfo(cls, "Color"), nullptr);
  EXPECT_NE(GetPropInfo(cls, "Style"), nullptr);
}

TEST(Canvas, LockCountsAndHandle) {
  TCanvas canvas(8, 8);
  EXPECT_EQ(canvas.Pixels(0, 0), clWhite);
  EXPECT_NE(canvas.Handle(), nullptr);
  canvas.Lock();
  canvas.Lock();
  EXPECT_EQ(canvas.LockCount(), 2);
  canvas.Unlock();
  canvas.Unlock();
  EXPECT_EQ(canvas.LockCount(), 0);
  TBitmap empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Canvas().Handle(), nullptr);
}

}  // namespace
}  // namespace nephora::test
