#pragma once
// Shared by the tests of the drawing wrapper classes: a bitmap with its drawing surface and
// paths of a few points, beside the flat interface's test helpers (fixture paths, colour
// probes).

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "../platform/gdiplus/gdiplus_support.h"
#include "imaging/CloudGDIP.h"

namespace nephora::test {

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

/// A path holding the closed polygon through Points.
inline std::unique_ptr<TGPGraphicsPath> PolygonPath(std::initializer_list<TGPPointF> Points) {
  auto path = std::make_unique<TGPGraphicsPath>();
  EXPECT_EQ(path->AddPolygon(Points.begin(), static_cast<std::int32_t>(Points.size())), Status::Ok);
  return path;
}

}  // namespace nephora::test
