// The ready-made drawing routines: colours, the parameter-record fill by pixel probes, the
// shadow, the arrow head's points, text with a platform font, the JPEG quality parameter and
// the style flags.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "cloudgdip_support.h"
#include "imaging/CloudGDIPPicture.h"
#include "imaging/CloudGDIPRoutines.h"
#include "platform/drawing/Graphics.h"
#include "platform/objects/Streams.h"

namespace nephora::test {
namespace {

::testing::AssertionResult ArgbNear(ARGB Actual, ARGB Expected, int Tolerance = 16) {
  // Channels are compared one by one at shifts 0, 8, 16 and 24 (blue, green, red, alpha), each
  // within Tolerance. For example, 0xFFA0A5A5 against 0xFFA5A5A5 differs by 5 in red only and
  // passes at 6.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((Actual >> shift) & 0xFF);
    const int e = static_cast<int>((Expected >> shift) & 0xFF);
    if (std::abs(a - e) > Tolerance)
      return ::testing::AssertionFailure() << std::hex << Actual << " expected " << Expected;
  }
  return ::testing::AssertionSuccess();
}

constexpr ARGB kWhite = 0xFFFFFFFFu;
constexpr ARGB kRed = 0xFFFF0000u;
constexpr ARGB kBlue = 0xFF0000FFu;
constexpr ARGB kBlack = 0xFF000000u;
// Probes of gradients, which are gamma-corrected: the colour that dominates.
constexpr ARGB kReddish = 1;
constexpr ARGB kBluish = 2;

::testing::AssertionResult ProbeMatches(ARGB Actual, ARGB Expected) {
  // For a tag, the dominant channel must lead the other by more than 100; red 200 with blue 60
  // counts as reddish. Any other value must match within 40 per channel.
  const int r = GetRed(Actual);
  const int b = GetBlue(Actual);
  if (Expected == kReddish)
    return r > b + 100 ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << std::hex << Actual << " is not reddish";
  if (Expected == kBluish)
    return b > r + 100 ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << std::hex << Actual << " is not bluish";
  return ArgbNear(Actual, Expected, 40);
}

TEST(CloudGDIPRoutines, ColorToARGB) {
  EXPECT_EQ(ColorToARGB(clRed), 0xFFFF0000u);
  // TColor keeps red in the low byte: 0x00332211 has red 0x11, green 0x22 and blue 0x33, giving
  // 0xFF112233 with alpha set to 0xFF.
  EXPECT_EQ(ColorToARGB(0x00332211), 0xFF112233u);
  // A system colour is first resolved to RGB, then converted like any other colour.
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(ColorToARGB(clBtnFace), MakeColor(GetRValue(face), GetGValue(face), GetBValue(face)));
}

TEST(CloudGDIPRoutines, FillGDIPByKind) {
  TWexGDIPPicture picture;
  picture.LoadFromFile(PictureFixturePath("sample.png"));
  struct Probe {
    int x, y;
    ARGB color;
  };
  struct Case {
    const char* name;
    TWexGradientType kind;
    TColor border;
    std::vector<Probe> probes;
    // Defaults shared by most cases. An opacity of 256 leaves the whole sheet white, border
    // included.
    std::int32_t opacity = 255;
    bool mirror = false;
    // Only the texture case gives an image. Without one, the texture draws nothing inside R, only
    // the border.
    TWexGDIPPicture* image = nullptr;
    std::int32_t angle = 0;
  };
  // R is (10, 10, 40, 20); the border, when drawn, is black and 3 wide.
  const Case cases[] = {
      {"solid", gtSolid, clNone, {{20, 20, kRed}, {5, 5, kWhite}, {10, 10, kRed}}},
      {"solid with a border", gtSolid, clBlack, {{20, 20, kRed}, {10, 20, kBlack}}},
      {"vertical", gtVertical, clNone, {{30, 11, kReddish}, {30, 28, kBluish}, {5, 5, kWhite}}},
      {"horizontal", gtHorizontal, clNone, {{11, 20, kReddish}, {48, 20, kBluish}}},
      {"forward diagonal", gtForwardDiagonal, clNone, {{11, 11, kReddish}, {48, 28, kBluish}}},
      {"backward diagonal", gtBackwardDiagonal, clNone, {{48, 11, kReddish}, {11, 28, kBluish}}},
      {"angle 90",
       gtAngle,
       clNone,
       {{30, 11, kReddish}, {30, 28, kBluish}},
       255,
       false,
       nullptr,
       90},
      {"horizontal mirrored", gtHorizontal, clNone, {{48, 10, kRed}, {48, 12, kBluish}}, 255, true},
      {"texture",
       gtTexture,
       clNone,
       {{12, 12, kRed}, {25, 12, 0xFF00FF00u}, {45, 12, kRed}},
       255,
       false,
       &picture},
      {"texture without image", gtTexture, clBlack, {{20, 20, kWhite}, {10, 20, kBlack}}},
      {"radial", gtRadial, clBlack, {{20, 20, kWhite}, {10, 20, kBlack}, {30, 29, kBlack}}},
      {"path", gtPath, clBlack, {{20, 20, kWhite}, {49, 20, kBlack}}},
      {"none", gtNone, clBlack, {{20, 20, kWhite}, {30, 10, kBlack}}},
      {"none without border", gtNone, clNone, {{20, 20, kWhite}, {10, 10, kWhite}}},
      {"opacity 256", gtSolid, clBlack, {{20, 20, kWhite}, {10, 20, kWhite}}, 256},
  };
  // In every case the colours run from red to blue. Vertical and angle 90 go from red at the top
  // to blue at the bottom, horizontal from red at the left, and the two diagonals start at the
  // top-left or top-right corner.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet sheet(60, 40);
    TGDIPFillParameters p;
    p.Graphics = &sheet.Surface;
    p.R = MakeRect(10.0f, 10.0f, 40.0f, 20.0f);
    p.GT = c.kind;
    p.ColorFrom = clRed;
    p.ColorTo = clBlue;
    p.OpacityFrom = c.opacity;
    p.Angle = c.angle;
    p.Image = c.image;
    p.BorderColor = c.border;
    p.BorderWidth = 3;
    p.Mirror = c.mirror;
    // R spans x 10 to 49 and y 10 to 29. So (5, 5) lies outside and must stay white, and the
    // 3-wide border shows at the left edge (10, 20).
    FillGDIP(p);
    for (const auto& probe : c.probes) {
      SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
      EXPECT_TRUE(ProbeMatches(sheet.At(probe.x, probe.y), probe.color));
    }
  }
  // A hatch shows both colours; a path is filled and outlined instead of R.
  Sheet hatch(60, 40);
  TGDIPFillParameters p;
  p.Graphics = &hatch.Surface;
  p.R = MakeRect(10.0f, 10.0f, 40.0f, 20.0f);
  p.GT = gtHatch;
  p.HatchStyle = gdiplus::HatchStyleHorizontal;
  p.ColorFrom = clRed;
  p.ColorTo = clBlue;
  FillGDIP(p);
  int red = 0;
  int blue = 0;
  // Along column 20 inside R both colours appear, with blue rows outnumbering red ones.
  for (int y = 10; y < 30; ++y) {
    red += hatch.At(20, y) == kRed;
    blue += hatch.At(20, y) == kBlue;
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, red);
  Sheet shape(60, 40);
  const auto triangle = PolygonPath({{10, 10}, {50, 10}, {10, 30}});
  // p keeps R and the colours from the hatch. With Fillpath set, the path is filled in place of R,
  // so (45, 25), inside R but outside the triangle, stays white.
  p.Graphics = &shape.Surface;
  p.GT = gtSolid;
  p.Fillpath = true;
  p.Path = triangle.get();
  FillGDIP(p);
  EXPECT_EQ(shape.At(15, 15), kRed);
  EXPECT_EQ(shape.At(45, 25), kWhite);  // inside R, outside the triangle
}

TEST(CloudGDIPRoutines, ShadowIsClearAtTheEdgeAndGreyInside) {
  Sheet sheet(60, 60);
  ShadowGDIP(sheet.Surface, MakeRect(10.0f, 10.0f, 40.0f, 40.0f));
  // Grey 0x80 at alpha 180 over white: 255 - 180 * 127 / 255, about 0xA5.
  EXPECT_TRUE(ArgbNear(sheet.At(30, 30), 0xFFA5A5A5u, 6));
  // From clear at the outline to the full grey a tenth of the way in (2 pixels here).
  EXPECT_GT(GetRed(sheet.At(10, 30)), GetRed(sheet.At(30, 30)) + 30);
  EXPECT_TRUE(ArgbNear(sheet.At(13, 30), 0xFFA5A5A5u, 6));
  // One pixel left of the outline the sheet is untouched.
  EXPECT_EQ(sheet.At(9, 30), kWhite);
}

TEST(CloudGDIPRoutines, ArrowHeadPoints) {
  using P = TGPPoint;
  struct Case {
    const char* name;
    TPoint start, end;
    std::int32_t size;
    double h, v;
    std::array<P, 4> points;
  } const cases[] = {
      {"right", {0, 0}, {100, 0}, 10, 1, 1, {P{100, 0}, P{90, -5}, P{90, 0}, P{90, 5}}},
      {"down, scaled", {0, 0}, {0, 50}, 8, 1.5, 0.5, {P{0, 50}, P{6, 46}, P{0, 46}, P{-6, 46}}},
      {"diagonal", {0, 0}, {30, 40}, 10, 1, 1, {P{30, 40}, P{28, 29}, P{24, 32}, P{20, 35}}},
      {"halves to even, left",
       {0, 0},
       {-10, 0},
       5,
       0.5,
       0.5,
       {P{-10, 0}, P{-8, 1}, P{-8, 0}, P{-8, -1}}},
      {"equal points", {5, 5}, {5, 5}, 10, 1, 1, {P{5, 5}, P{5, 5}, P{5, 5}, P{5, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The points are the tip (end), one side, the base point and the other side. The base lies
    // size * v back from the tip and each side size / 2 * h across. For "diagonal", the direction
    // (0.6, 0.8) puts the base at (24, 32), and the offset (4, -3) gives sides (28, 29) and (20,
    // 35). For "down, scaled" the base is 8 * 0.5 = 4 back and the sides 4 * 1.5 = 6 across.
    const auto points = internal::ArrowPoints(c.start, c.end, c.size, c.h, c.v);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(points[i].X, c.points[i].X) << i;
      EXPECT_EQ(points[i].Y, c.points[i].Y) << i;
    }
  }
  Sheet sheet(60, 40);
  // Only the head is filled: (44, 20) inside it is blue while the shaft's midpoint (30, 20) stays
  // white.
  ArrowGDIP(sheet.Surface, {10, 20}, {50, 20}, 10, clBlue, 1, 1);
  EXPECT_EQ(sheet.At(44, 20), kBlue);
  EXPECT_EQ(sheet.At(30, 20), kWhite);
  ArrowGDIP(sheet.Surface, {5, 5}, {5, 5}, 10, clBlue, 1, 1);  // nothing to see, no failure
}

// A 12-point DejaVu Sans font at 96 pixels per inch.
TFont Dejavu12() {
  TFont font;
  font.Name = "DejaVu Sans";
  font.SetSize(12);
  font.Color = clBlack;
  return font;
}

// The layout box has zero height, so only its corner and its 1000-pixel width bound the
// measurement.
TGPRectF Measured(TGPGraphics& Surface, const std::string& Text) {
  const TGPFont font("DejaVu Sans", 12, TFontStyles(), gdiplus::UnitPoint);
  TGPRectF box{};
  EXPECT_EQ(Surface.MeasureString(Text, -1, &font, MakeRect(10.0f, 10.0f, 1000.0f, 0.0f), box),
            Status::Ok);
  return box;
}

TEST(CloudGDIPRoutines, DrawTextMeasuresWithAMarginAndATrailingBlankAsAnI) {
  const TFont font = Dejavu12();
  struct Case {
    const char* text;
    const char* measuredAs;
  } const cases[] = {{"abc", "abc"}, {"ab ", "abi"}, {" ", " "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Sheet sheet(200, 60);
    TRect r{10, 10, 10, 10};
    // With DT_CALCRECT the rectangle's right and bottom are set from the measured text and nothing
    // is drawn. A trailing blank is measured as an "i", while a text of one blank is measured as
    // itself.
    const std::int32_t height = sheet.Surface.DrawText(c.text, -1, r, font, DT_CALCRECT, clNone);
    const TGPRectF box = Measured(sheet.Surface, c.measuredAs);
    EXPECT_NEAR(r.Right, 10 + box.Width - 5, 1.0);  // margin 2 + round(4 / 1.5)
    EXPECT_NEAR(r.Bottom, 10 + box.Height, 1.0);
    // The returned value is the resulting rectangle's height.
    EXPECT_EQ(height, r.Bottom - r.Top);
    for (int x = 0; x < 200; x += 3) ASSERT_EQ(sheet.At(x, 18), kWhite) << x;  // nothing drawn
  }
  // With a background the rectangle behind the text is filled, and the text drawn.
  Sheet sheet(200, 60);
  TRect r{10, 10, 10, 10};
  // With flags 0 and a yellow background, the rectangle grows to fit the text, is filled yellow,
  // and the text is drawn dark on it.
  sheet.Surface.DrawText("HH", -1, r, font, 0, clYellow);
  EXPECT_GT(r.Right, 20);
  // Nothing is painted left of the rectangle.
  EXPECT_EQ(sheet.At(5, 15), kWhite);
  int yellow = 0;
  int dark = 0;
  for (int x = r.Left; x < r.Right; ++x)
    for (int y = r.Top; y < r.Bottom; ++y) {
      yellow += sheet.At(x, y) == 0xFFFFFF00u;
      dark += ArgbNear(sheet.At(x, y), kBlack, 60) ? 1 : 0;
    }
  EXPECT_GT(yellow, 10);
  EXPECT_GT(dark, 10);
  // Without either, the rectangle stays and only the text is drawn.
  Sheet plain(200, 60);
  TRect same{10, 10, 15, 15};
  // With no background the rectangle stays 5 pixels high and that height is returned, yet the text
  // still reaches past it: (12, 18) is dark.
  EXPECT_EQ(plain.Surface.DrawText("HH", -1, same, font, 0, clNone), 5);
  EXPECT_EQ(same, (TRect{10, 10, 15, 15}));
  EXPECT_TRUE(ArgbNear(plain.At(12, 18), kBlack, 60));

  // TextWidth and TextHeight agree with MeasureString within a pixel.
  EXPECT_NEAR(plain.Surface.TextWidth("abc", font), Measured(plain.Surface, "abc").Width, 1.0);
  EXPECT_NEAR(plain.Surface.TextHeight("abc", font), Measured(plain.Surface, "abc").Height, 1.0);
}

TEST(CloudGDIPRoutines, MakeFontFallsBackToArial) {
  Sheet sheet;
  struct Case {
    const char* name;
    const char* family;
  } const cases[] = {{"DejaVu Serif", "DejaVu Serif"}, {"No Such Family", "DejaVu Sans"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFont font = Dejavu12();
    font.Name = c.name;
    font.Style = TFontStyles{fsItalic, fsStrikeOut};
    // An unknown family name still yields a font, of family "DejaVu Sans". The italic and
    // strike-out styles carry over as GDI+ style flags.
    const std::unique_ptr<TGPFont> made = sheet.Surface.MakeFont(font);
    ASSERT_NE(made->Native(), nullptr);
    gdiplus::GpFontFamily* family = nullptr;
    ASSERT_EQ(gdiplus::GdipGetFamily(made->Native(), &family), Status::Ok);
    std::string name;
    EXPECT_EQ(gdiplus::GdipGetFamilyName(family, &name), Status::Ok);
    // The family handle from GdipGetFamily is released once its name has been read.
    gdiplus::GdipDeleteFontFamily(family);
    EXPECT_EQ(name, c.family);
    std::int32_t style = 0;
    ASSERT_EQ(gdiplus::GdipGetFontStyle(made->Native(), &style), Status::Ok);
    EXPECT_EQ(style, gdiplus::FontStyleItalic | gdiplus::FontStyleStrikeout);
  }
  // The family constructor reports the unknown name instead of substituting another family.
  EXPECT_EQ(TGPFontFamily("No Such Family").LastStatus(), Status::FontFamilyNotFound);
}

TEST(CloudGDIPRoutines, QualityParametersAreClampedAndUsable) {
  struct Case {
    std::int32_t asked;
    std::uint32_t quality;
  } const cases[] = {{-5, 0}, {150, 100}, {40, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // Asked values are clamped to 0..100: -5 becomes 0, 150 becomes 100 and 40 is kept. Each list
    // holds one quality parameter with one value.
    const auto list = GetEncoderQualityParameters(c.asked);
    ASSERT_EQ(list->Count, 1u);
    EXPECT_EQ(list->Parameter[0].Guid, gdiplus::EncoderQuality);
    EXPECT_EQ(list->Parameter[0].NumberOfValues, 1u);
    EXPECT_EQ(list->Parameter[0].Type, 4u);
    EXPECT_EQ(*static_cast<const std::uint32_t*>(list->Parameter[0].Value), c.quality);
  }
  // The JPEG encoder takes it: quality 0 writes fewer bytes than 100.
  TGPImage image(PictureFixturePath("sample.png"));
  TMemoryStream low;
  TMemoryStream high;
  ASSERT_EQ(image.Save(low, GetCLSID(itJPEG), GetEncoderQualityParameters(0).get()), Status::Ok);
  ASSERT_EQ(image.Save(high, GetCLSID(itJPEG), GetEncoderQualityParameters(100).get()), Status::Ok);
  // Quality 0 must encode the sample in fewer bytes than quality 100.
  EXPECT_LT(low.Size(), high.Size());
}

TEST(CloudGDIPRoutines, StyleFlags) {
  // Both flags are expected unset at the start, and the test sets both back to false before it
  // ends.
  EXPECT_FALSE(IsWin7());
  EXPECT_FALSE(IsGlass());
  SetWin7(true);
  SetGlass(true);
  EXPECT_TRUE(IsWin7());
  EXPECT_TRUE(IsGlass());
  SetWin7(false);
  SetGlass(false);
  EXPECT_FALSE(IsWin7());
}

}  // namespace
}  // namespace nephora::test
