// Brushes and pens: the brush a pen hands back for each fill type, the interpolation colours'
// refusal of an empty list, and the surround colours' buffer rules.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "cloudgdip_support.h"

namespace nephora::test {
namespace {

// A square of 20 by 20, four points.
std::unique_ptr<TGPGraphicsPath> SquarePath() {
  // The four points matter: the surround-colour test relies on GetPointCount being 4.
  return PolygonPath({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
}

// For each brush, the pen reports the matching pen type, and GetBrush returns a new wrapper. The
// path gradient comes back as a plain TGPBrush and the linear gradient as its own class, and both
// carry NotImplemented.
TEST(CloudGDIPBrush, APensBrushIsOfTheClassForItsFillType) {
  TGPBitmap tile(2, 2);
  const auto square = SquarePath();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TGPBrush>()> brush;
    PenType type;
    const char* className;
    Status brushStatus;
  } const cases[] = {
      {"solid colour", [] { return std::make_unique<TGPSolidBrush>(0xFF00FF00u); },
       gdiplus::PenTypeSolidColor, "TGPSolidBrush", Status::Ok},
      {"hatch",
       [] { return std::make_unique<TGPHatchBrush>(gdiplus::HatchStyleCross, 0xFF00FF00u); },
       gdiplus::PenTypeHatchFill, "TGPHatchBrush", Status::Ok},
      {"texture", [&tile] { return std::make_unique<TGPTextureBrush>(tile); },
       gdiplus::PenTypeTextureFill, "TGPTextureBrush", Status::Ok},
      {"path gradient", [&square] { return std::make_unique<TGPPathGradientBrush>(*square); },
       gdiplus::PenTypePathGradient, "TGPBrush", Status::NotImplemented},
      {"linear gradient",
       [] {
         return std::make_unique<TGPLinearGradientBrush>(TGPPoint{0, 0}, TGPPoint{10, 0},
                                                         0xFF000000u, 0xFFFFFFFFu);
       },
       gdiplus::PenTypeLinearGradient, "TGPLinearGradientBrush", Status::NotImplemented},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TGPBrush> given = c.brush();
    // The given brush must be valid, so any failure below comes from the pen.
    ASSERT_EQ(given->LastStatus(), Status::Ok);
    TGPPen pen(*given, 3);
    EXPECT_EQ(pen.GetPenType(), c.type);
    const std::unique_ptr<TGPBrush> got = pen.GetBrush();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->ClassName(), c.className);
    EXPECT_EQ(got->LastStatus(), c.brushStatus);
    ASSERT_NE(got->Native(), nullptr);
    EXPECT_NE(got->Native(), given->Native());  // a copy of the pen's own
    BrushType type;
    ASSERT_EQ(gdiplus::GdipGetBrushType(got->Native(), &type), Status::Ok);
    // The native brush type and the pen type are different enums, so they are compared as
    // integers.
    EXPECT_EQ(static_cast<int>(type), static_cast<int>(c.type));
    EXPECT_EQ(pen.LastStatus(), Status::Ok);
  }
  // A pen that could not be made has no brush to give.
  TGPPen broken(static_cast<gdiplus::GpPen*>(nullptr), Status::InvalidParameter);
  EXPECT_EQ(broken.GetBrush(), nullptr);
}

TEST(CloudGDIPBrush, InterpolationColorsRefuseAnEmptyListWithoutAnyChange) {
  const ARGB colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  const float positions[] = {0, 0.5f, 1};
  TGPLinearGradientBrush linear(TGPRectF{0, 0, 30, 10}, 0xFF000000u, 0xFFFFFFFFu,
                                gdiplus::LinearGradientModeHorizontal);
  // Fills a fresh 30 by 10 sheet with the brush and reads the centre pixel, so each call shows the
  // brush's current colours.
  const auto middle = [&] {
    Sheet s(30, 10);
    EXPECT_EQ(s.Surface.FillRectangle(linear, 0.0f, 0.0f, 30.0f, 10.0f), Status::Ok);
    return s.At(15, 5);
  };
  const ARGB before = middle();
  // Counts of 0 and -1 are refused, yet LastStatus stays Ok and the centre pixel is unchanged, so
  // the refusal is neither recorded nor applied.
  EXPECT_EQ(linear.SetInterpolationColors(colours, positions, 0), Status::InvalidParameter);
  EXPECT_EQ(linear.SetInterpolationColors(colours, positions, -1), Status::InvalidParameter);
  EXPECT_EQ(linear.LastStatus(), Status::Ok);
  EXPECT_EQ(middle(), before);
  ASSERT_EQ(linear.SetInterpolationColors(colours, positions, 3), Status::Ok);
  // With red, green and blue at 0, 0.5 and 1, the centre x of 15 in a width of 30 sits at 0.5, so
  // the pixel must be green within a tolerance of 12.
  EXPECT_TRUE(ArgbNear(middle(), 0xFF00FF00u, 12));

  TGPPathGradientBrush radial(*SquarePath());
  EXPECT_EQ(radial.SetInterpolationColors(colours, positions, 0), Status::InvalidParameter);
  // A null colour array is refused in the same way.
  EXPECT_EQ(radial.SetInterpolationColors(nullptr, positions, 3), Status::InvalidParameter);
  EXPECT_EQ(radial.LastStatus(), Status::Ok);
  EXPECT_EQ(radial.SetInterpolationColors(colours, positions, 3), Status::Ok);
}

TEST(CloudGDIPBrush, SurroundColorsNeedRoomForEveryColour) {
  TGPPathGradientBrush brush(*SquarePath());
  ASSERT_EQ(brush.GetPointCount(), 4);
  ARGB colours[4] = {};
  std::int32_t count = 4;
  // One colour for every point at first.
  ASSERT_EQ(brush.GetSurroundColors(colours, count), Status::Ok);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(colours[0], 0xFFFFFFFFu);

  const ARGB set[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  count = 3;
  // Three colours for four points are accepted.
  ASSERT_EQ(brush.SetSurroundColors(set, count), Status::Ok);
  EXPECT_EQ(count, 3);

  struct Case {
    const char* name;
    bool buffer;
    std::int32_t count;
    Status status;
    std::int32_t countAfter;
  } const cases[] = {
      {"too small a count", true, 3, Status::InsufficientBuffer, 3},
      {"no buffer", false, 4, Status::InvalidParameter, 4},
      // The failures kept from the cases before do not stop it.
      {"room for all", true, 4, Status::Ok, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t n = c.count;
    EXPECT_EQ(brush.GetSurroundColors(c.buffer ? colours : nullptr, n), c.status);
    EXPECT_EQ(n, c.countAfter);
    // After a success, LastStatus still holds the InvalidParameter from the case before, so a
    // success does not clear a kept failure.
    EXPECT_EQ(brush.LastStatus(), c.status == Status::Ok ? Status::InvalidParameter : c.status);
  }
  EXPECT_EQ(colours[2], 0xFF0000FFu);
  EXPECT_EQ(colours[3], 0xFF0000FFu);  // beyond the colours set: the last

  const ARGB five[5] = {};
  count = 5;
  // Five colours are more than the four points and are refused, with the count left at 5.
  EXPECT_EQ(brush.SetSurroundColors(five, count), Status::InvalidParameter);
  EXPECT_EQ(count, 5);
  count = 1;
  // A null colour array is refused as well.
  EXPECT_EQ(brush.SetSurroundColors(nullptr, count), Status::InvalidParameter);
}

}  // namespace
}  // namespace nephora::test
