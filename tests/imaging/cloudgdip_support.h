#pragma once
// Shared by the tests of the drawing wrapper classes: fixture paths, a bitmap with its drawing
// surface, and colour probes with a tolerance.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/CloudGDIP.h"

namespace nephora::test {

inline std::string ImagingFixturePath(const std::string& Name) {
  return std::string(NEPHORA_TEST_DATA) + "/pictures/" + Name;
}

/// Whether each channel of Actual, alpha included, is within Tolerance of Expected.
inline ::testing::AssertionResult ColourNear(ARGB Actual, ARGB Expected, int Tolerance = 1) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d =
        static_cast<int>(Actual >> shift & 0xFF) - static_cast<int>(Expected >> shift & 0xFF);
    if (std::abs(d) > Tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "colour %08X, expected %08X", Actual, Expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

/// A bitmap filled with Background and a drawing surface on it.
struct Sheet {
  explicit Sheet(int Width = 40, int Height = 40, ARGB Background = 0xFFFFFFFFu)
      : Bitmap(Width, Height), Surface(&Bitmap) {
    EXPECT_EQ(Surface.Clear(Background), Status::Ok);
  }
  ARGB At(int X, int Y) {
    ARGB c = 0;
    EXPECT_EQ(Bitmap.GetPixel(X, Y, c), Status::Ok) << X << "," << Y;
    return c;
  }
  TGPBitmap Bitmap;
  TGPGraphics Surface;
};

}  // namespace nephora::test
