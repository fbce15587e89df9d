/*
 * Gives each test a session of its own, started in SetUp and shut down in TearDown, and wraps
 * every handle in a unique_ptr whose deleter disposes it and records a non-Ok status as a test
 * failure. The factories create a handle, check the status with EXPECT and hand back an owner even
 * when creation fails, so callers that go on must cope with a null handle. Board ties a bitmap to
 * a drawing surface made on it and clears it, and the probes read its pixels back and compare them
 * channel by channel. Owners declared in a test body are destroyed when the body returns, which
 * gtest does before TearDown ends the session.
 */
#pragma once
// Shared by the tests of the flat drawing interface: a fixture holding a session, owners
// that dispose handles on every path, and pixel probes with a tolerance.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../pictures_support.h"
#include "platform/gdiplus/GdiPlus.h"

namespace nephora::test {

using namespace nephora::gdiplus;

/// A test that runs inside a session of its own.
class GdiPlusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GdiplusStartupInput input;
    // ASSERT makes a failed startup a fatal failure of SetUp, so gtest skips the test body.
    ASSERT_EQ(GdiplusStartup(&FToken, &input, nullptr), Ok);
  }
  void TearDown() override { GdiplusShutdown(FToken); }

 private:
  // Written by GdiplusStartup and handed back unchanged to GdiplusShutdown.
  std::uintptr_t FToken = 0;
};

struct ImageDisposer {
  // Each deleter reports failure with EXPECT rather than ASSERT, so a failed release marks the
  // test failed without leaving the destructor early. unique_ptr calls no deleter for a null
  // handle, so a failed creation adds no second failure on disposal.
  void operator()(GpImage* I) const { EXPECT_EQ(GdipDisposeImage(I), Ok); }
};
struct GraphicsDeleter {
  void operator()(GpGraphics* G) const { EXPECT_EQ(GdipDeleteGraphics(G), Ok); }
};
struct BrushDeleter {
  void operator()(GpBrush* B) const { EXPECT_EQ(GdipDeleteBrush(B), Ok); }
};
struct MatrixDeleter {
  void operator()(GpMatrix* M) const { EXPECT_EQ(GdipDeleteMatrix(M), Ok); }
};
struct PenDeleter {
  void operator()(GpPen* P) const { EXPECT_EQ(GdipDeletePen(P), Ok); }
};
struct PathDeleter {
  void operator()(GpPath* P) const { EXPECT_EQ(GdipDeletePath(P), Ok); }
};
struct RegionDeleter {
  void operator()(GpRegion* R) const { EXPECT_EQ(GdipDeleteRegion(R), Ok); }
};
using ImagePtr = std::unique_ptr<GpImage, ImageDisposer>;
using PenPtr = std::unique_ptr<GpPen, PenDeleter>;
using PathPtr = std::unique_ptr<GpPath, PathDeleter>;
using RegionPtr = std::unique_ptr<GpRegion, RegionDeleter>;
using GraphicsPtr = std::unique_ptr<GpGraphics, GraphicsDeleter>;
using BrushPtr = std::unique_ptr<GpBrush, BrushDeleter>;
using MatrixPtr = std::unique_ptr<GpMatrix, MatrixDeleter>;

/// A new 32-bit bitmap, transparent black.
inline ImagePtr NewArgbBitmap(int Width, int Height, PixelFormat Format = PixelFormat32bppARGB) {
  GpBitmap* b = nullptr;
  // Stride 0 and a null buffer leave the bitmap to hold its own pixels. Format can name another
  // layout despite the function's name.
  EXPECT_EQ(GdipCreateBitmapFromScan0(Width, Height, 0, Format, nullptr, &b), Ok);
  return ImagePtr(b);
}

inline ImagePtr LoadFixtureImage(const std::string& Name) {
  GpImage* image = nullptr;
  // The name is added to any failure message, so a fixture that cannot be loaded is identified.
  EXPECT_EQ(GdipLoadImageFromFile(PictureFixturePath(Name), &image), Ok) << Name;
  return ImagePtr(image);
}

inline GraphicsPtr GraphicsOn(GpImage* Image) {
  GpGraphics* g = nullptr;
  EXPECT_EQ(GdipGetImageGraphicsContext(Image, &g), Ok);
  return GraphicsPtr(g);
}

inline BrushPtr SolidBrush(ARGB Color) {
  GpSolidFill* b = nullptr;
  // The solid fill is held as a plain brush, so every brush is released through GdipDeleteBrush.
  EXPECT_EQ(GdipCreateSolidFill(Color, &b), Ok);
  return BrushPtr(b);
}

inline PenPtr SolidPen(ARGB Color, float Width) {
  GpPen* p = nullptr;
  // The width is given in world units.
  EXPECT_EQ(GdipCreatePen1(Color, Width, UnitWorld, &p), Ok);
  return PenPtr(p);
}

inline PathPtr NewPath(FillMode Mode = FillModeAlternate) {
  GpPath* p = nullptr;
  EXPECT_EQ(GdipCreatePath(Mode, &p), Ok);
  return PathPtr(p);
}

inline ARGB PixelOf(GpImage* Bitmap, int X, int Y) {
  // c starts at 0, so a read that writes nothing yields transparent black. The failing coordinates
  // go into the message.
  ARGB c = 0;
  EXPECT_EQ(GdipBitmapGetPixel(Bitmap, X, Y, &c), Ok) << X << "," << Y;
  return c;
}

/// Whether each channel of Actual, alpha included, is within Tolerance of Expected.
inline ::testing::AssertionResult ArgbNear(ARGB Actual, ARGB Expected, int Tolerance = 0) {
  // Shifts 0, 8, 16 and 24 pick blue, green, red and alpha; >> binds tighter than &. For example,
  // 0xFFFE0000 against Red with Tolerance 1 differs by 1 in red only and passes, while Tolerance 0
  // fails.
  for (int shift = 0; shift < 32; shift += 8) {
    const int d =
        static_cast<int>(Actual >> shift & 0xFF) - static_cast<int>(Expected >> shift & 0xFF);
    if (std::abs(d) > Tolerance) {
      char text[64];
      // The message shows both whole colours, and the check stops at the first channel out of
      // range.
      std::snprintf(text, sizeof text, "colour %08X, expected %08X", Actual, Expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

inline constexpr ARGB Red = 0xFFFF0000u;
inline constexpr ARGB Lime = 0xFF00FF00u;
inline constexpr ARGB Blue = 0xFF0000FFu;
inline constexpr ARGB White = 0xFFFFFFFFu;
inline constexpr ARGB Black = 0xFF000000u;
inline constexpr ARGB Transparent = 0x00000000u;

/// A bitmap filled with Background and a drawing surface on it.
struct Board {
  explicit Board(int Width = 40, int Height = 40, ARGB Background = 0xFFFFFFFFu,
                 PixelFormat Format = PixelFormat32bppARGB)
      : Bitmap(NewArgbBitmap(Width, Height, Format)), Surface(GraphicsOn(Bitmap.get())) {
    EXPECT_EQ(GdipGraphicsClear(Surface.get(), Background), Ok);
  }
  ARGB At(int X, int Y) const { return PixelOf(Bitmap.get(), X, Y); }
  GpGraphics* G() const { return Surface.get(); }
  ImagePtr Bitmap;
  GraphicsPtr Surface;
};

/// Probes the four quarters of the picture fixtures' sample: red, green, blue and white.
inline void ExpectQuartersOf(GpImage* Image, int Tolerance) {
  std::uint32_t w = 0, h = 0;
  // An ASSERT failure here returns only from this function; the caller's test goes on.
  ASSERT_EQ(GdipGetImageWidth(Image, &w), Ok);
  ASSERT_EQ(GdipGetImageHeight(Image, &h), Ok);
  // Each probe lies an eighth of the width and a sixth of the height in from its corner. For a 64
  // by 48 image that is x 8 and 56, y 8 and 40.
  const int x1 = static_cast<int>(w / 8), x2 = static_cast<int>(w - w / 8);
  const int y1 = static_cast<int>(h / 6), y2 = static_cast<int>(h - h / 6);
  EXPECT_TRUE(ArgbNear(PixelOf(Image, x1, y1), Red, Tolerance));
  EXPECT_TRUE(ArgbNear(PixelOf(Image, x2, y1), Lime, Tolerance));
  EXPECT_TRUE(ArgbNear(PixelOf(Image, x1, y2), Blue, Tolerance));
  EXPECT_TRUE(ArgbNear(PixelOf(Image, x2, y2), White, Tolerance));
}

}  // namespace nephora::test
