// The drawing surface: fills, lines and pen styles, drawing and stretching graphics, text
// placed where its measures say, colours and the font class. Text uses DejaVu only, through
// the fixture fontconfig file, so results do not depend on the machine's fonts.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pictures_support.h"
#include "platform/drawing/Drawing_p.h"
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

// ---- Geometry at any int coordinate ------------------------------------------------------------

// Whether step K of a line lies on an "on" run of the pattern that starts at step 0.
bool PenRunOn(const std::vector<int>& Runs, std::int64_t K) {
  if (Runs.empty()) return true;
  std::int64_t period = 0;
  for (int r : Runs) period += r;
  std::int64_t phase = K % period;
  std::size_t i = 0;
  while (phase >= Runs[i]) phase -= Runs[i++];
  return i % 2 == 0;
}

// The colour each pixel of a Width x Height canvas is expected to have; clNone where either
// the pen's colour or what lay under it is right (the very edge of a wide pen).
struct ExpectedPixels {
  int Width, Height;
  std::vector<TColor> Colours;
  ExpectedPixels(int W, int H, TColor Background)
      : Width(W), Height(H), Colours(static_cast<std::size_t>(W) * H, Background) {}
  TColor& At(int X, int Y) { return Colours[static_cast<std::size_t>(Y) * Width + X]; }
  void Fill(std::int64_t L, std::int64_t T, std::int64_t R, std::int64_t B, TColor C) {
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (x >= L && x < R && y >= T && y < B) At(x, y) = C;
  }
};

// Checks every pixel of Canvas against Expected; the first few differences are reported.
::testing::AssertionResult CanvasShows(TCanvas& Canvas, ExpectedPixels& Expected) {
  int wrong = 0;
  std::string where;
  for (int y = 0; y < Expected.Height; ++y)
    for (int x = 0; x < Expected.Width; ++x) {
      const TColor e = Expected.At(x, y);
      if (e == clNone || Canvas.Pixels(x, y) == e) continue;
      if (++wrong <= 8) where += " " + std::to_string(x) + "," + std::to_string(y);
    }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ:" << where;
}

// The one-pixel line as the canvas has always stepped it, copied in 64 bits: Bresenham from
// the start pixel up to, not including, the end pixel, the pattern running along the steps.
// Steps every pixel, so it serves short lines only.
void SteppedLine(TPoint From, TPoint To, const std::vector<int>& Runs, TColor Pen,
                 ExpectedPixels& Out) {
  std::int64_t x = From.X, y = From.Y, k = 0;
  const std::int64_t dx = std::abs(std::int64_t{To.X} - x), dy = -std::abs(std::int64_t{To.Y} - y);
  const int sx = x < To.X ? 1 : -1, sy = y < To.Y ? 1 : -1;
  std::int64_t err = dx + dy;
  for (; x != To.X || y != To.Y; ++k) {
    if (PenRunOn(Runs, k) && x >= 0 && y >= 0 && x < Out.Width && y < Out.Height)
      Out.At(static_cast<int>(x), static_cast<int>(y)) = Pen;
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// The same line from the steps' closed form, visiting only the canvas's columns (or rows, along
// a steep line): step k of the a steps along the major axis (b along the other) lies at
// major + k, minor + floor((2bk + a) / 2a), each in the line's direction.
void ClosedFormLine(TPoint From, TPoint To, const std::vector<int>& Runs, TColor Pen,
                    ExpectedPixels& Out) {
  const std::int64_t dx = std::int64_t{To.X} - From.X, dy = std::int64_t{To.Y} - From.Y;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const std::int64_t a = std::max(std::abs(dx), std::abs(dy));
  const std::int64_t b = std::min(std::abs(dx), std::abs(dy));
  const std::int64_t major0 = xMajor ? From.X : From.Y, minor0 = xMajor ? From.Y : From.X;
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  for (int major = 0; major < (xMajor ? Out.Width : Out.Height); ++major) {
    const std::int64_t k = (major - major0) * majorStep;
    if (k < 0 || k >= a || !PenRunOn(Runs, k)) continue;
    const auto offset = static_cast<std::int64_t>((__int128{2} * b * k + a) / (__int128{2} * a));
    const std::int64_t minor = minor0 + minorStep * offset;
    if (minor < 0 || minor >= (xMajor ? Out.Height : Out.Width)) continue;
    if (xMajor)
      Out.At(major, static_cast<int>(minor)) = Pen;
    else
      Out.At(static_cast<int>(minor), major) = Pen;
  }
}

// Where a pen Width wide with round caps, along From..To (dashed with Runs times half the width,
// from From on), covers pixel centres: the pen's colour where the centre lies clearly inside,
// clNone within half a pixel of its edge. Exact integer products keep far lines precise.
void WideLineCover(TPoint From, TPoint To, int Width, const std::vector<int>& Runs, TColor Pen,
                   ExpectedPixels& Out) {
  const std::int64_t dx = std::int64_t{To.X} - From.X, dy = std::int64_t{To.Y} - From.Y;
  const long double length = std::hypot(static_cast<long double>(dx), static_cast<long double>(dy));
  const long double radius = Width / 2.0L;
  long double period = 0;
  for (int r : Runs) period += r * radius;
  for (int y = 0; y < Out.Height; ++y)
    for (int x = 0; x < Out.Width; ++x) {
      const std::int64_t px = std::int64_t{x} - From.X, py = std::int64_t{y} - From.Y;
      const auto cross = static_cast<long double>(__int128{px} * dy - __int128{py} * dx);
      const auto dot = static_cast<long double>(__int128{px} * dx + __int128{py} * dy);
      const long double across = std::fabs(cross) / length, along = dot / length;
      long double nearest = INFINITY;
      auto consider = [&](long double Low, long double High) {
        Low = std::max(Low, 0.0L);
        High = std::min(High, length);
        if (Low > High) return;
        const long double at = std::clamp(along, Low, High);
        nearest = std::min(nearest, std::hypot(across, along - at));
      };
      if (Runs.empty()) {
        consider(0, length);
      } else {
        for (auto n = static_cast<std::int64_t>(std::floor((along - radius - 2) / period));
             n * period <= along + radius + 2; ++n) {
          long double start = n * period;
          for (std::size_t i = 0; i < Runs.size(); start += Runs[i++] * radius)
            if (i % 2 == 0) consider(start, start + Runs[i] * radius);
        }
      }
      TColor& e = Out.At(x, y);
      if (nearest < radius - 0.5L)
        e = Pen;
      else if (nearest <= radius + 0.5L && e != Pen)
        e = clNone;
    }
}

// Every line from a few starts (on the surface and off it) to every end around a small canvas
// covers every octant, the diagonals and the axes: the canvas draws what the stepping loop
// draws, and the closed form the far-line tests use agrees with the loop.
TEST(Canvas, OnePixelLinesMatchTheSteppingLoop) {
  const TPoint starts[] = {{5, 7}, {-4, 11}, {13, -6}, {20, 19}};
  TBitmap bmp(16, 12);
  TCanvas& c = bmp.Canvas();
  c.Pen.Color = clBlack;
  c.Brush.Color = clWhite;
  int drawn = 0;
  for (const TPenStyle style : {psSolid, psDashDot, psDot}) {
    c.Pen.Style = style;
    for (const TPoint from : starts)
      for (int y = -7; y <= 19; ++y)
        for (int x = -7; x <= 23; ++x) {
          SCOPED_TRACE(std::to_string(style) + ": " + std::to_string(from.X) + "," +
                       std::to_string(from.Y) + " to " + std::to_string(x) + "," +
                       std::to_string(y));
          ExpectedPixels loop(16, 12, clWhite), closed(16, 12, clWhite);
          SteppedLine(from, {x, y}, internal::DashPattern(style), clBlack, loop);
          ClosedFormLine(from, {x, y}, internal::DashPattern(style), clBlack, closed);
          ASSERT_EQ(closed.Colours, loop.Colours);
          c.FillRect({0, 0, 16, 12});
          c.MoveTo(from.X, from.Y);
          c.LineTo(x, y);
          ASSERT_TRUE(CanvasShows(c, loop));
          drawn += std::count(loop.Colours.begin(), loop.Colours.end(), clBlack) > 0;
        }
  }
  EXPECT_GT(drawn, 3000);
}

// Lines whose ends lie anywhere an int reaches draw exactly their visible pixels (checked
// against the closed form of the steps, both directions, solid and dashed) without stepping the
// rest, and leave PenPos at their end.
TEST(Canvas, OnePixelLinesFromAnyIntDrawTheirVisiblePixels) {
  constexpr int lo = INT_MIN + 1, hi = INT_MAX;
  struct Case {
    const char* name;
    TPoint from, to;
    bool crosses;  // some pixel lies on the 64 x 48 canvas
  } const cases[] = {
      {"diagonal over the whole int range", {lo, lo}, {hi, hi}, true},
      {"horizontal over the whole int range", {lo, 20}, {hi, 20}, true},
      {"vertical over the whole int range", {40, lo}, {40, hi}, true},
      {"from INT_MIN", {INT_MIN, 5}, {10, 5}, true},
      {"shallow, 300,000,000 out", {-300000000, 3}, {300000000, 41}, true},
      {"steep, 1,073,741,823 out", {7, -1073741823}, {60, 1073741823}, true},
      {"shallow through the middle",
       {32 - 2000000000, 24 - 1234567891},
       {32 + 2000000000, 24 + 1234567891},
       true},
      {"steep through the middle",
       {32 - 1234567891, 24 + 2000000000},
       {32 + 1234567891, 24 - 2000000000},
       true},
      {"nearly flat over the int range", {lo, 2}, {hi, 45}, true},
      {"ends on the canvas", {lo + 5, -987654321}, {30, 30}, true},
      {"passes the corner outside", {-1000000000, 999999999}, {1000000000, -1000000001}, false},
      {"above the canvas", {lo, -1}, {hi, -1}, false},
      {"misses to the right", {64, lo}, {hi, hi}, false},
  };
  TBitmap bmp(64, 48);
  TCanvas& c = bmp.Canvas();
  c.Pen.Color = clBlack;
  for (const auto& k : cases)
    for (const TPenStyle style : {psSolid, psDash, psDashDotDot})
      for (const bool reversed : {false, true}) {
        const TPoint from = reversed ? k.to : k.from, to = reversed ? k.from : k.to;
        SCOPED_TRACE(std::string(k.name) + ", style " + std::to_string(style) +
                     (reversed ? ", reversed" : ""));
        ExpectedPixels expected(64, 48, clWhite);
        ClosedFormLine(from, to, internal::DashPattern(style), clBlack, expected);
        const auto black = std::count(expected.Colours.begin(), expected.Colours.end(), clBlack);
        EXPECT_EQ(black > 0, k.crosses);
        c.Brush.Color = clWhite;
        c.FillRect({0, 0, 64, 48});
        c.Pen.Style = style;
        c.MoveTo(from.X, from.Y);
        c.LineTo(to.X, to.Y);
        EXPECT_TRUE(CanvasShows(c, expected));
        EXPECT_EQ(c.PenPos, to);
      }
}

// Polylines and rectangles at far coordinates: one-pixel pens (solid, dashed, the dashes
// starting again at each corner) and a wide pen, each segment as its own line; rectangles keep
// PenPos and fill with the brush what they cover.
TEST(Canvas, PolylinesAndRectanglesFromAnyIntDrawTheirVisiblePixels) {
  constexpr int lo = INT_MIN + 1, hi = INT_MAX;
  struct Case {
    const char* name;
    std::vector<TPoint> polyline;  // empty: the rectangle
    TRect rectangle;
  } const cases[] = {
      {"rectangle over the whole int range", {}, {lo, lo, hi, hi}},
      {"rectangle from INT_MIN to INT_MAX", {}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"rectangle 300,000,000 out", {}, {-300000000, -300000000, 300000000, 300000000}},
      {"rectangle 1,073,741,823 out", {}, {-1073741823, -1073741823, 1073741823, 1073741823}},
      {"rectangle with two edges on the canvas", {}, {10, 12, hi, 1073741823}},
      {"rectangle given backwards", {}, {50, hi, lo, 30}},
      {"rectangle beside the canvas", {}, {-300000000, -5, -1, 60}},
      {"polyline over the int range", {{lo, lo}, {hi, 20}, {5, hi}, {lo, 30}, {hi, hi}}, {}},
      {"polyline crossing back and forth",
       {{-300000000, 10}, {300000000, 40}, {-1073741823, 25}, {40, -1073741823}},
       {}},
  };
  struct Pen {
    const char* name;
    TPenStyle style;
    int width;
  } const pens[] = {{"one pixel", psSolid, 1},
                    {"one pixel dashed", psDashDot, 1},
                    {"wide", psSolid, 5},
                    {"wide dashed", psDash, 4}};
  TBitmap bmp(64, 48);
  TCanvas& c = bmp.Canvas();
  for (const auto& k : cases)
    for (const auto& p : pens) {
      SCOPED_TRACE(std::string(k.name) + ", " + p.name);
      ExpectedPixels expected(64, 48, clWhite);
      std::vector<TPoint> points = k.polyline;
      if (points.empty()) {
        const std::int64_t l = std::min(k.rectangle.Left, k.rectangle.Right);
        const std::int64_t r = std::max(k.rectangle.Left, k.rectangle.Right);
        const std::int64_t t = std::min(k.rectangle.Top, k.rectangle.Bottom);
        const std::int64_t b = std::max(k.rectangle.Top, k.rectangle.Bottom);
        expected.Fill(l, t, r, b, clYellow);
        const int x1 = static_cast<int>(l), y1 = static_cast<int>(t);
        const int x2 = static_cast<int>(r - 1), y2 = static_cast<int>(b - 1);
        points = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
      }
      for (std::size_t i = 1; i < points.size(); ++i)
        if (p.width == 1)
          ClosedFormLine(points[i - 1], points[i], internal::DashPattern(p.style), clBlack, expected);
        else
          WideLineCover(points[i - 1], points[i], p.width, internal::DashPattern(p.style), clBlack, expected);
      c.Brush.Color = clWhite;
      c.FillRect({0, 0, 64, 48});
      c.Brush.Color = clYellow;
      c.Pen.Color = clBlack;
      c.Pen.Style = p.style;
      c.Pen.Width = p.width;
      c.MoveTo(1, 2);
      if (k.polyline.empty()) {
        c.Rectangle(k.rectangle);
        EXPECT_EQ(c.PenPos, Point(1, 2));
      } else {
        c.Polyline(k.polyline);
        EXPECT_EQ(c.PenPos, k.polyline.back());
      }
      EXPECT_TRUE(CanvasShows(c, expected));
    }
}

// A wide pen is cut to what can reach the canvas before Cairo sees it: far ends draw the part
// on the canvas (dashes in their place) and nothing wraps round onto it. Lines on the canvas
// check the reference itself.
TEST(Canvas, WideLinesFromAnyIntDrawTheirVisiblePart) {
  constexpr int lo = INT_MIN + 1, hi = INT_MAX;
  struct Case {
    const char* name;
    TPoint from, to;
    bool crosses;  // a solid pen 6 wide covers some pixel of the 64 x 48 canvas
  } const cases[] = {
      {"on the canvas", {3, 5}, {58, 40}, true},
      {"steep on the canvas", {50, 2}, {41, 45}, true},
      {"diagonal over the whole int range", {lo, lo}, {hi, hi}, true},
      {"horizontal over the whole int range", {lo, 20}, {hi, 20}, true},
      {"shallow through the middle",
       {32 - 2000000000, 24 - 1234567891},
       {32 + 2000000000, 24 + 1234567891},
       true},
      {"steep, 1,073,741,823 out", {7, -1073741823}, {60, 1073741823}, true},
      {"ends on the canvas", {30, 30}, {lo + 5, -987654321}, true},
      {"cap reaching in from just outside", {-300000000, -2}, {-1, -2}, true},
      {"would wrap onto the canvas", {16777216 + 10, 10}, {16777216 + 50, 30}, false},
      {"misses", {lo, -10}, {hi, -10}, false},
  };
  TBitmap bmp(64, 48);
  TCanvas& c = bmp.Canvas();
  c.Pen.Color = clBlack;
  for (const auto& k : cases)
    for (const TPenStyle style : {psSolid, psDash, psDashDot})
      for (const int width : {3, 6}) {
        SCOPED_TRACE(std::string(k.name) + ", style " + std::to_string(style) + ", width " +
                     std::to_string(width));
        ExpectedPixels expected(64, 48, clWhite);
        WideLineCover(k.from, k.to, width, internal::DashPattern(style), clBlack, expected);
        const auto black = std::count(expected.Colours.begin(), expected.Colours.end(), clBlack);
        if (style == psSolid && width == 6) {
          EXPECT_EQ(black > 0, k.crosses);
        }
        c.Brush.Color = clWhite;
        c.FillRect({0, 0, 64, 48});
        c.Pen.Style = style;
        c.Pen.Width = width;
        c.MoveTo(k.from.X, k.from.Y);
        c.LineTo(k.to.X, k.to.Y);
        EXPECT_TRUE(CanvasShows(c, expected));
        EXPECT_EQ(c.PenPos, k.to);
      }
}

// Fills and frames clamp any int rectangle to the canvas.
TEST(Canvas, FillsAndFramesTakeAnyInt) {
  struct Case {
    const char* name;
    bool frame;
    TRect r;
  } const cases[] = {
      {"fill over the int range", false, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"fill given backwards", false, {INT_MAX, 30, INT_MIN, 10}},
      {"fill beyond the canvas", false, {INT_MAX - 1, 0, INT_MAX, 10}},
      {"frame over the int range", true, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"frame with its top and bottom on the canvas", true, {INT_MIN, 10, INT_MAX, 20}},
      {"frame with its left edge on the canvas", true, {5, INT_MIN, INT_MAX, INT_MAX}},
      {"frame with its right edge on the canvas", true, {INT_MIN, INT_MIN, 30, INT_MAX}},
  };
  TBitmap bmp(64, 48);
  TCanvas& c = bmp.Canvas();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c.Brush.Color = clWhite;
    c.FillRect({0, 0, 64, 48});
    c.Brush.Color = clRed;
    ExpectedPixels expected(64, 48, clWhite);
    const std::int64_t l = k.r.Left, t = k.r.Top, r = k.r.Right, b = k.r.Bottom;
    if (k.frame) {
      expected.Fill(l, t, r, t + 1, clRed);
      expected.Fill(l, b - 1, r, b, clRed);
      expected.Fill(l, t, l + 1, b, clRed);
      expected.Fill(r - 1, t, r, b, clRed);
      c.FrameRect(k.r);
    } else {
      expected.Fill(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b), clRed);
      c.FillRect(k.r);
    }
    EXPECT_TRUE(CanvasShows(c, expected));
  }
}

// Text is handed to Cairo only when it can show on the canvas: far off it (even where Cairo's
// fixed-point coordinates would wrap it round onto the canvas) nothing changes, and PenPos
// stops at the largest int instead of overflowing.
TEST(Canvas, TextFarOffTheCanvasChangesNothing) {
  TBitmap bmp(64, 48);
  TCanvas& c = bmp.Canvas();
  c.Font.Name = "DejaVu Sans";
  c.Font.SetSize(12);
  c.Font.Color = clBlack;
  const int w = c.TextWidth("Hello");
  struct Case {
    const char* name;
    int x, y;
    int penX;      // PenPos.X afterwards
    bool visible;  // some of the text shows
  } const cases[] = {
      {"partly left of the canvas", -w / 2, 10, -w / 2 + w, true},
      {"partly above the canvas", 5, -8, 5 + w, true},
      {"at INT_MAX", INT_MAX, 10, INT_MAX, false},
      {"just before INT_MAX", INT_MAX - 3, INT_MAX - 3, INT_MAX, false},
      {"at INT_MIN", INT_MIN, INT_MIN, INT_MIN + w, false},
      {"where 24.8 fixed point wraps to x = 10", 16777216 + 10, 10, 16777216 + 10 + w, false},
      {"where 24.8 fixed point wraps to y = 10", 10, 16777216 + 10, 10 + w, false},
      {"far left", -300000000, 10, -300000000 + w, false},
      {"just right of the canvas", 64, 10, 64 + w, false},
  };
  for (const auto& k : cases)
    for (const TBrushStyle brush : {bsClear, bsSolid}) {
      SCOPED_TRACE(std::string(k.name) + (brush == bsSolid ? ", on the brush" : ""));
      c.Brush.Style = bsSolid;
      c.Brush.Color = clWhite;
      c.FillRect({0, 0, 64, 48});
      c.Brush.Style = brush;
      c.Brush.Color = clYellow;
      c.TextOut(k.x, k.y, "Hello");
      EXPECT_EQ(c.PenPos, Point(k.penX, k.y));
      int changed = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) changed += c.Pixels(x, y) != clWhite;
      EXPECT_EQ(changed > 0, k.visible) << changed;
    }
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
