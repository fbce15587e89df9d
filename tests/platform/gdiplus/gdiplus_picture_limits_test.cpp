// Pictures at and just under the sizes Cairo's pixel layer cannot address, drawn at many scales,
// straight and mirrored, into small and large destinations through the canvas, the flat
// interface's image drawing, its thumbnails and its texture brushes (tiled and mirrored on
// each side). Every pixel shows the picture's bands where they fall, or the call answers a
// clear error; nothing comes out blank while the call reports success.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "gdiplus_support.h"
#include "platform/drawing/CanvasCairo_p.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"

namespace nephora::test {
namespace {

using PictureLimits = GdiPlusTest;

// Four bands along a picture's long side. Two neighbours share a zero channel, so no blend of
// them passes for the white or transparent black the destinations start as. The fifth colour
// is the field a picture clamped in a colour lies in.
constexpr std::uint32_t kLimitBands[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0x808080};
constexpr ARGB kLimitField = 0xFF000000u | kLimitBands[4];
// How far past a pixel's own part of the picture shrinking and filtering may reach, in the
// picture's pixels.
constexpr double kLimitReach = 48;

// How a destination pixel's place along the long side maps onto the picture: device pixel i
// covers the picture's [(i - Offset) * PerPixel, (i + 1 - Offset) * PerPixel); a repeating
// picture folds back into its period, mirrored every other time when Mirrored; past the
// edges of one in a field lies the field's colour.
struct TBandMap {
  int Side;
  double PerPixel;
  double Offset = 0;
  bool Repeat = false;
  bool Mirrored = false;
  bool Field = false;

  int BandAt(double X) const {
    if (Field && (X < 0 || X >= Side)) return 4;
    if (!Repeat) {
      X = std::clamp(X, 0.0, Side - 1.0);
    } else {
      const double period = Mirrored ? 2.0 * Side : Side;
      X -= std::floor(X / period) * period;
      if (X >= Side) X = 2.0 * Side - X;
    }
    return std::clamp(static_cast<int>(X * 4 / Side), 0, 3);
  }

  // What device pixel I may show, per channel: the colours of the bands its part of the
  // picture (widened by the reach) crosses, as a low and a high 0xRRGGBB.
  void Range(int I, std::uint32_t& Low, std::uint32_t& High) const {
    Between((I - Offset) * PerPixel, (I + 1 - Offset) * PerPixel, Low, High);
  }

  // The same for the part of the picture from A to B.
  void Between(double A, double B, std::uint32_t& Low, std::uint32_t& High) const {
    if (A > B) std::swap(A, B);
    A -= kLimitReach;
    B += kLimitReach;
    unsigned bands = 0;
    // Steps shorter than a band, so that none is passed over.
    const double step = std::max(std::min({1000.0, (B - A) / 8, Side / 8.0}), 0.125);
    for (double x = A;; x = std::min(B, x + step)) {
      bands |= 1u << BandAt(x);
      if (x >= B) break;
    }
    Low = High = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      unsigned low = 255, high = 0;
      for (int band = 0; band < 5; ++band)
        if (bands >> band & 1) {
          low = std::min(low, kLimitBands[band] >> shift & 0xFF);
          high = std::max(high, kLimitBands[band] >> shift & 0xFF);
        }
      Low |= low << shift;
      High |= high << shift;
    }
  }
};

// Whether each colour channel of Rgb lies between those of Low and High, give or take 2.
bool Between(std::uint32_t Rgb, std::uint32_t Low, std::uint32_t High) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = static_cast<int>(Rgb >> shift & 0xFF);
    if (c + 2 < static_cast<int>(Low >> shift & 0xFF) ||
        c > static_cast<int>(High >> shift & 0xFF) + 2)
      return false;
  }
  return true;
}

enum TLimitPath { lpCanvas, lpFlat, lpThumbnail };

struct TPictureSize {
  int Long;
  bool Tall;
  int Short = 2;
  int Width() const { return Tall ? Short : Long; }
  int Height() const { return Tall ? Long : Short; }
};

// Every pixel of a Width x Height destination (or every Stride-th along the long side, and the
// last) against Map along the long side; Pixel gives 0xAARRGGBB. Stops at the first few faults.
void ExpectBands(bool Tall, int Width, int Height, const TBandMap& Map,
                 const std::function<std::uint32_t(int, int)>& Pixel, int Stride = 1) {
  int faults = 0;
  const int along = Tall ? Height : Width, across = Tall ? Width : Height;
  const auto check = [&](int I) {
    std::uint32_t low = 0, high = 0;
    Map.Range(I, low, high);
    for (int j = 0; j < across && faults < 5; ++j) {
      const int x = Tall ? j : I, y = Tall ? I : j;
      const std::uint32_t p = Pixel(x, y);
      if (Between(p, low, high) && p >> 24 == 0xFF) continue;
      ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << p << ", expected between "
                    << low << " and " << high << " and opaque";
      ++faults;
    }
  };
  for (int i = 0; i < along && faults < 5; i += Stride) check(i);
  if (Stride > 1 && along > 0) check(along - 1);
}

// A bitmap of the canvas with the bands along its long side.
std::unique_ptr<TBitmap> BandedBitmap(const TPictureSize& Size) {
  auto picture = std::make_unique<TBitmap>(Size.Width(), Size.Height());
  for (int b = 0; b < 4; ++b) {
    const std::uint32_t c = kLimitBands[b];
    picture->Canvas().Brush.Color = RGB(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
    const int from = b * Size.Long / 4, to = (b + 1) * Size.Long / 4;
    picture->Canvas().FillRect(Size.Tall ? TRect{0, from, Size.Short, to}
                                         : TRect{from, 0, to, Size.Short});
  }
  return picture;
}

// The same as an image of the flat interface: filled band by band where the image takes a
// drawing surface, else pixel by pixel.
ImagePtr BandedImage(const TPictureSize& Size) {
  ImagePtr image = NewArgbBitmap(Size.Width(), Size.Height());
  if (Size.Long <= 32767) {
    GraphicsPtr g = GraphicsOn(image.get());
    for (int b = 0; b < 4; ++b) {
      BrushPtr band = SolidBrush(0xFF000000u | kLimitBands[b]);
      const float from = static_cast<float>(b * Size.Long / 4);
      const float length = static_cast<float>((b + 1) * Size.Long / 4) - from;
      const float across = static_cast<float>(Size.Short);
      EXPECT_EQ(Size.Tall ? GdipFillRectangle(g.get(), band.get(), 0, from, across, length)
                          : GdipFillRectangle(g.get(), band.get(), from, 0, length, across),
                Ok);
    }
    return image;
  }
  int refused = 0;
  for (int along = 0; along < Size.Long; ++along) {
    const ARGB c = 0xFF000000u | kLimitBands[along * 4 / Size.Long];
    for (int across = 0; across < Size.Short; ++across)
      refused += (Size.Tall ? GdipBitmapSetPixel(image.get(), across, along, c)
                            : GdipBitmapSetPixel(image.get(), along, across, c)) != Ok;
  }
  EXPECT_EQ(refused, 0);
  return image;
}

// A pixel of an image of the flat interface; 0 when refused.
std::uint32_t ImagePixel(GpImage* Image, int X, int Y) {
  ARGB c = 0;
  return GdipBitmapGetPixel(Image, X, Y, &c) == Ok ? c : 0;
}

std::uint32_t CanvasPixel(TBitmap& Bitmap, int X, int Y) {
  const TColor c = Bitmap.Canvas().Pixels(X, Y);
  return 0xFF000000u | static_cast<std::uint32_t>(GetRValue(c)) << 16 |
         static_cast<std::uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
}

// Draws a picture of Size into Across pixels along its long side (backwards when Mirrored)
// through Path, and checks every pixel of the destination, Short pixels across.
void DrawAndCheck(TLimitPath Path, const TPictureSize& Size, TBitmap& Picture, GpImage* Image,
                  int Across, bool Mirrored, int Short, int Stride = 1) {
  const TPictureSize target{Across, Size.Tall, Short};
  const TBandMap map{Size.Long, static_cast<double>(Size.Long) / Across * (Mirrored ? -1 : 1),
                     Mirrored ? static_cast<double>(Across) : 0};
  const int w = target.Width(), h = target.Height();
  switch (Path) {
    case lpCanvas: {
      TBitmap canvas(w, h);  // white
      TRect r{0, 0, w, h};
      if (Mirrored) (Size.Tall ? std::swap(r.Top, r.Bottom) : std::swap(r.Left, r.Right));
      canvas.Canvas().StretchDraw(r, Picture);
      ExpectBands(
          Size.Tall, w, h, map, [&](int x, int y) { return CanvasPixel(canvas, x, y); }, Stride);
      return;
    }
    case lpFlat: {
      ImagePtr canvas = NewArgbBitmap(w, h);  // transparent black
      GpGraphics* g = nullptr;
      const Status made = GdipGetImageGraphicsContext(canvas.get(), &g);
      if (w > 32767 || h > 32767) {
        // A surface Cairo cannot take is refused, not handed out to draw blank.
        EXPECT_EQ(made, GenericError);
        return;
      }
      ASSERT_EQ(made, Ok);
      GraphicsPtr on(g);
      const int dx = Mirrored && !Size.Tall ? w : 0, dy = Mirrored && Size.Tall ? h : 0;
      const int dw = Mirrored && !Size.Tall ? -w : w, dh = Mirrored && Size.Tall ? -h : h;
      ASSERT_EQ(GdipDrawImageRectI(g, Image, dx, dy, dw, dh), Ok);
      ExpectBands(
          Size.Tall, w, h, map, [&](int x, int y) { return ImagePixel(canvas.get(), x, y); },
          Stride);
      return;
    }
    case lpThumbnail: {
      GpImage* thumb = nullptr;
      ASSERT_EQ(GdipGetImageThumbnail(Image, w, h, &thumb, nullptr, nullptr), Ok);
      ImagePtr owned(thumb);
      ExpectBands(
          Size.Tall, w, h, map, [&](int x, int y) { return ImagePixel(thumb, x, y); }, Stride);
      return;
    }
  }
}

TEST_F(PictureLimits, PicturesNearCairosLimitsAreDrawnAtEveryScale) {
  const char* const paths[] = {"canvas", "flat", "thumbnail"};
  for (const int side : {30831, 30832, 32732, 32733, 32767, 32768})
    for (const bool tall : {false, true}) {
      const TPictureSize size{side, tall};
      const std::unique_ptr<TBitmap> picture = BandedBitmap(size);
      const ImagePtr image = BandedImage(size);
      for (const int across : {2, 8, 100, 1000, side})
        for (const TLimitPath path : {lpCanvas, lpFlat, lpThumbnail})
          for (const bool mirrored : {false, true}) {
            if (path == lpThumbnail && mirrored) continue;
            SCOPED_TRACE(std::to_string(size.Width()) + " x " + std::to_string(size.Height()) +
                         " into " + std::to_string(across) + " through " + paths[path] +
                         (mirrored ? ", mirrored" : ""));
            DrawAndCheck(path, size, *picture, image.get(), across, mirrored, 3);
          }
    }
}

// A picture Cairo can paint from as it is is not copied, however far it shrinks: the least
// factor that lets Cairo reach it is 1 (pictures of about 26,200 to 29,100 pixels a side into
// 8 were once shrunk first, 6,000 times slower), and so through every path.
TEST_F(PictureLimits, PicturesCairoCanReachAreNotCopied) {
  const char* const paths[] = {"canvas", "flat", "thumbnail"};
  struct Case {
    int side, across, into;
  } const cases[] = {
      {26208, 1281, 8}, {28000, 1000, 8}, {26208, 2, 8},
      {26192, 3, 8},    {29101, 2, 8},    {26208, 1281, 100},
  };
  for (const auto& c : cases)
    for (const bool tall : {false, true}) {
      const TPictureSize size{c.side, tall, c.across};
      const std::unique_ptr<TBitmap> picture = BandedBitmap(size);
      const ImagePtr image = BandedImage(size);
      for (const TLimitPath path : {lpCanvas, lpFlat, lpThumbnail}) {
        SCOPED_TRACE(std::to_string(size.Width()) + " x " + std::to_string(size.Height()) +
                     " into " + std::to_string(c.into) + " through " + paths[path]);
        const std::uint64_t before = internal::PictureCopiesMade().Copies;
        DrawAndCheck(path, size, *picture, image.get(), c.into, false, c.into);
        EXPECT_EQ(internal::PictureCopiesMade().Copies, before);
      }
    }
}

// A seeded run of random paints through real Cairo: pictures up to 32,768 pixels long, into
// small and large destinations, straight and mirrored, through the canvas, the flat interface
// and thumbnails, each checked at sampled pixels against the picture's bands. The paints are
// made ready for Cairo by predicting what its pixel layer does; a Cairo that paints otherwise
// fails here rather than drawing blank on a user's machine.
TEST_F(PictureLimits, RandomPaintsShowThePicture) {
  std::mt19937 random(20261217);
  const auto uniform = [&](int From, int To) {
    return std::uniform_int_distribution<int>(From, To)(random);
  };
  const int edges[] = {26192, 29101, 30831, 32732, 32733, 32766, 32767, 32768};
  const char* const paths[] = {"canvas", "flat", "thumbnail"};
  const TPictureSize unused{4, false, 1};
  for (int run = 0; run < 300; ++run) {
    // Half near the limits, a quarter at their edges, a quarter of any length.
    const int pick = uniform(0, 3);
    const int side = pick < 2   ? uniform(26000, 32768)
                     : pick < 3 ? edges[uniform(0, 7)]
                                : static_cast<int>(std::exp(std::uniform_real_distribution<double>(
                                      0, std::log(32768.0))(random)));
    const TPictureSize size{std::max(side, 4), uniform(0, 1) == 1, uniform(1, 3)};
    const int across = uniform(0, 1) == 1 ? uniform(1, 100) : uniform(100, 32767);
    const TLimitPath path = static_cast<TLimitPath>(uniform(0, 2));
    const bool mirrored = path != lpThumbnail && uniform(0, 1) == 1;
    SCOPED_TRACE("run " + std::to_string(run) + ": " + std::to_string(size.Width()) + " x " +
                 std::to_string(size.Height()) + " into " + std::to_string(across) + " through " +
                 paths[path] + (mirrored ? ", mirrored" : ""));
    // Only what the path draws from is made.
    const std::unique_ptr<TBitmap> picture = BandedBitmap(path == lpCanvas ? size : unused);
    const ImagePtr image = path == lpCanvas ? nullptr : BandedImage(size);
    try {
      DrawAndCheck(path, size, *picture, image.get(), across, mirrored, 2,
                   std::max(1, across / 300));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// The cases first seen blank: a 32,767 x 1,000 picture into 20,000 x 610, and a small picture
// stretched over canvases up to 32,768 rows tall.
TEST_F(PictureLimits, LargeDestinationsAreDrawnWhole) {
  {
    SCOPED_TRACE("32767 x 1000 into 20000 x 610");
    const TPictureSize size{32767, false, 1000};
    DrawAndCheck(lpCanvas, size, *BandedBitmap(size), nullptr, 20000, false, 610);
  }
  const TPictureSize small{100, true, 10};
  const std::unique_ptr<TBitmap> picture = BandedBitmap(small);
  for (const int rows : {32732, 32733, 32767, 32768}) {
    SCOPED_TRACE("10 x 100 over a canvas of " + std::to_string(rows) + " rows");
    DrawAndCheck(lpCanvas, small, *picture, nullptr, rows, false, 10);
  }
}

// Texture brushes of such pictures, tiled and mirrored on each side, at several scales and
// far from the origin: each scaled tile spans Across pixels along the long side, the fill
// two and a half of them (at most what a surface can hold) and two periods across.
TEST_F(PictureLimits, TexturesOfLargePicturesAreTiledAndMirrored) {
  struct Wrap {
    const char* name;
    WrapMode mode;
    bool mirrorX, mirrorY;
  } const wraps[] = {
      {"tiled", WrapModeTile, false, false},
      {"mirrored across", WrapModeTileFlipX, true, false},
      {"mirrored down", WrapModeTileFlipY, false, true},
      {"mirrored both ways", WrapModeTileFlipXY, true, true},
  };
  struct Case {
    int side;
    bool tall;
    int across;
    double offset;
  } const cases[] = {
      {32768, false, 8, 0},    {32768, true, 8, 0},       {32768, false, 1000, 0},
      {32768, true, 1000, 0},  {32768, false, 16000, 0},  {32768, true, 16000, 0},
      {32767, false, 1000, 0}, {32767, true, 16000, 0},   {32768, false, 32768, 0},
      {32768, true, 32768, 0}, {20000, true, 20000, 0},   {20000, false, 20000, 0},
      {32768, true, 100, 1e6}, {32768, false, 100, -1e6},
  };
  for (const auto& c : cases) {
    const TPictureSize size{c.side, c.tall};
    const ImagePtr image = BandedImage(size);
    for (const auto& w : wraps) {
      SCOPED_TRACE(std::to_string(size.Width()) + " x " + std::to_string(size.Height()) + ", " +
                   w.name + ", a tile " + std::to_string(c.across) + " long, moved by " +
                   std::to_string(c.offset));
      GpTexture* raw = nullptr;
      ASSERT_EQ(GdipCreateTexture(image.get(), w.mode, &raw), Ok);
      BrushPtr texture(raw);
      const double scale = static_cast<double>(c.across) / c.side;
      ASSERT_EQ(
          GdipScaleTextureTransform(raw, c.tall ? 1.0f : static_cast<float>(scale),
                                    c.tall ? static_cast<float>(scale) : 1.0f, MatrixOrderAppend),
          Ok);
      ASSERT_EQ(GdipTranslateTextureTransform(raw, c.tall ? 0.0f : static_cast<float>(c.offset),
                                              c.tall ? static_cast<float>(c.offset) : 0.0f,
                                              MatrixOrderAppend),
                Ok);
      const TPictureSize fill{std::min(32732, c.across * 5 / 2), c.tall, 4};
      ImagePtr target = NewArgbBitmap(fill.Width(), fill.Height());
      GraphicsPtr g = GraphicsOn(target.get());
      ASSERT_EQ(GdipFillRectangle(g.get(), raw, 0, 0, static_cast<float>(fill.Width()),
                                  static_cast<float>(fill.Height())),
                Ok);
      const TBandMap map{c.side, 1 / scale, c.offset, true, c.tall ? w.mirrorY : w.mirrorX};
      ExpectBands(c.tall, fill.Width(), fill.Height(), map,
                  [&](int x, int y) { return ImagePixel(target.get(), x, y); });
    }
  }
}

// Image drawing with wrap attributes near the limits: clamped in a colour, the picture lies in
// a field of it (once refused for pictures of 32,767 and 32,768 a side); tiled under a quarter
// turn (once refused at some sizes while the same texture drew). Every pixel of the target is
// checked: inside the destination against the picture's bands (or the field), outside it
// untouched.
TEST_F(PictureLimits, WrappedImagesAreDrawnWhateverTheirSizeAndTurn) {
  struct Case {
    const char* name;
    int side;
    bool tall;
    WrapMode wrap;
    float angle;          // the world turned about the target's middle
    TGPRectF into, from;  // destination, and source in the picture's pixels
    int width, height;    // the target
  };
  const auto clamped = [](int Side, bool Tall) {
    // Half the picture's length of field on either side of it.
    const float s = static_cast<float>(Side);
    return Case{"clamped in a colour",
                Side,
                Tall,
                WrapModeClamp,
                0,
                Tall ? TGPRectF{0, 0, 3, 1000} : TGPRectF{0, 0, 1000, 3},
                Tall ? TGPRectF{0, -s / 2, 2, 2 * s} : TGPRectF{-s / 2, 0, 2 * s, 2},
                Tall ? 3 : 1000,
                Tall ? 1000 : 3};
  };
  const auto turned = [](const char* Name, int Side, bool Tall, WrapMode Wrap, float Angle,
                         TGPRectF Into) {
    const float s = static_cast<float>(Side);
    return Case{
        Name, Side, Tall, Wrap, Angle, Into, Tall ? TGPRectF{0, 0, 2, s} : TGPRectF{0, 0, s, 2},
        500,  500};
  };
  const Case cases[] = {
      clamped(32767, false),
      clamped(32767, true),
      clamped(32768, false),
      clamped(32768, true),
      turned("tiled, turned 270", 26208, false, WrapModeTile, 270, {0, 0, 100, 500}),
      turned("mirrored across, turned 270", 26208, false, WrapModeTileFlipX, 270, {0, 0, 100, 500}),
      turned("mirrored both ways, turned 270", 26208, false, WrapModeTileFlipXY, 270,
             {0, 0, 100, 500}),
      turned("tiled, turned 90", 26208, true, WrapModeTile, 90, {0, 0, 500, 100}),
      turned("tiled, turned 90, thin", 10000, true, WrapModeTile, 90, {0, -3, 500, 8}),
      turned("tiled, turned 90, thin", 16384, true, WrapModeTile, 90, {0, -3, 500, 8}),
      turned("mirrored both ways, turned 90, thin", 16384, true, WrapModeTileFlipXY, 90,
             {0, -3, 500, 8}),
      turned("tiled, turned 270", 26190, false, WrapModeTile, 270, {0, 0, 100, 500}),
      turned("tiled, turned 270", 26199, false, WrapModeTileFlipX, 270, {0, 0, 100, 500}),
      turned("tiled, turned 270", 26209, false, WrapModeTile, 270, {0, 0, 100, 500}),
  };
  for (const auto& c : cases) {
    const TPictureSize size{c.side, c.tall};
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size.Width()) + " x " +
                 std::to_string(size.Height()));
    const ImagePtr image = BandedImage(size);
    ImagePtr target = NewArgbBitmap(c.width, c.height);
    GraphicsPtr g = GraphicsOn(target.get());
    GpMatrix* raw = nullptr;
    ASSERT_EQ(GdipCreateMatrix(&raw), Ok);
    MatrixPtr world(raw);
    GdipTranslateMatrix(raw, c.width / 2.0f, c.height / 2.0f, MatrixOrderPrepend);
    GdipRotateMatrix(raw, c.angle, MatrixOrderPrepend);
    GdipTranslateMatrix(raw, -c.width / 2.0f, -c.height / 2.0f, MatrixOrderPrepend);
    ASSERT_EQ(GdipSetWorldTransform(g.get(), raw), Ok);
    ASSERT_EQ(GdipInvertMatrix(raw), Ok);
    GpImageAttributes* attributes = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&attributes), Ok);
    ASSERT_EQ(GdipSetImageAttributesWrapMode(attributes, c.wrap, kLimitField, false), Ok);
    const Status drawn = GdipDrawImageRectRect(
        g.get(), image.get(), c.into.X, c.into.Y, c.into.Width, c.into.Height, c.from.X, c.from.Y,
        c.from.Width, c.from.Height, UnitPixel, attributes, nullptr, nullptr);
    GdipDisposeImageAttributes(attributes);
    ASSERT_EQ(drawn, Ok);
    g.reset();
    // Along the long side: destination units to the picture's pixels.
    const bool mirrored = c.tall ? c.wrap == WrapModeTileFlipY || c.wrap == WrapModeTileFlipXY
                                 : c.wrap == WrapModeTileFlipX || c.wrap == WrapModeTileFlipXY;
    const double from = c.tall ? c.from.Y : c.from.X, along = c.tall ? c.from.Height : c.from.Width;
    const double start = c.tall ? c.into.Y : c.into.X,
                 length = c.tall ? c.into.Height : c.into.Width;
    const double per = along / length;
    const TBandMap map{c.side, per, 0, c.wrap != WrapModeClamp, mirrored, c.wrap == WrapModeClamp};
    int faults = 0;
    for (int y = 0; y < c.height && faults < 5; ++y)
      for (int x = 0; x < c.width && faults < 5; ++x) {
        TGPPointF p{x + 0.5f, y + 0.5f};
        GdipTransformMatrixPoints(raw, &p, 1);
        // Pixels on the destination's edges are partly covered.
        const double inset = 1;
        const bool inside = p.X > c.into.X + inset && p.X < c.into.X + c.into.Width - inset &&
                            p.Y > c.into.Y + inset && p.Y < c.into.Y + c.into.Height - inset;
        const bool outside = p.X < c.into.X - inset || p.X > c.into.X + c.into.Width + inset ||
                             p.Y < c.into.Y - inset || p.Y > c.into.Y + c.into.Height + inset;
        const std::uint32_t pixel = ImagePixel(target.get(), x, y);
        if (outside) {
          if (pixel == 0) continue;
          ADD_FAILURE() << "outside at " << x << "," << y << ": " << std::hex << pixel;
          ++faults;
          continue;
        }
        if (!inside) continue;
        const double at = from + ((c.tall ? p.Y : p.X) - start) * per;
        std::uint32_t low = 0, high = 0;
        map.Between(at - std::abs(per), at + std::abs(per), low, high);
        if (Between(pixel, low, high) && pixel >> 24 == 0xFF) continue;
        ADD_FAILURE() << "at " << x << "," << y << " (" << at << " along the picture): " << std::hex
                      << pixel << ", expected between " << low << " and " << high;
        ++faults;
      }
  }
}

// Destinations with corners far off the surface, past the ±8,388,607 pixels Cairo's fixed
// point holds (once drawn blank), on the canvas and through the flat interface: the visible
// part shows the picture's bands where they fall, and nothing else changes.
TEST_F(PictureLimits, FarDestinationsDrawTheirVisiblePart) {
  struct Case {
    int from, to;  // the destination along the long side; backwards when mirrored
  } const cases[] = {
      {-1999500, 14000500},      {-8388608, 8388608}, {-1000000000, 1000000000},
      {1000000000, -1000000000}, {-8388608, 500},     {500, 8388608},
      {-1000000000, 600},        {400, -1000000000},
  };
  const TPictureSize picture{100, false, 2};
  for (const bool tall : {false, true}) {
    const TPictureSize size{picture.Long, tall, picture.Short};
    const std::unique_ptr<TBitmap> bitmap = BandedBitmap(size);
    const ImagePtr image = BandedImage(size);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tall ? "tall" : "wide") + ", from " + std::to_string(c.from) +
                   " to " + std::to_string(c.to));
      const TPictureSize target{1000, tall, 2};
      // The destination's pixels from From to To show the bands, the others stay as they were.
      const auto check = [&](double From, double To, std::uint32_t Before,
                             const std::function<std::uint32_t(int)>& At) {
        const TBandMap map{picture.Long, picture.Long / (To - From), From};
        const double first = std::clamp(std::min(From, To), 0.0, 1000.0);
        const double last = std::clamp(std::max(From, To), 0.0, 1000.0);
        int faults = 0;
        for (int along = 0; along < 1000 && faults < 5; ++along) {
          std::uint32_t low = Before & 0xFFFFFF, high = low;
          const bool inside = along >= first && along + 1 <= last;
          if (inside) map.Range(along, low, high);
          if (!inside && along + 1 > first && along < last) continue;  // partly covered
          const std::uint32_t p = At(along);
          if (Between(p, low, high) && p >> 24 == (inside ? 0xFF : Before >> 24)) continue;
          ADD_FAILURE() << "at " << along << ": " << std::hex << p << ", expected between " << low
                        << " and " << high;
          ++faults;
        }
      };
      {
        SCOPED_TRACE("canvas");
        TBitmap canvas(target.Width(), target.Height());
        canvas.Canvas().StretchDraw(tall ? TRect{0, c.from, 2, c.to} : TRect{c.from, 0, c.to, 2},
                                    *bitmap);
        check(c.from, c.to, 0xFFFFFFFFu, [&](int Along) {
          return tall ? CanvasPixel(canvas, 1, Along) : CanvasPixel(canvas, Along, 1);
        });
      }
      {
        SCOPED_TRACE("flat interface");
        ImagePtr surface = NewArgbBitmap(target.Width(), target.Height());  // transparent black
        GraphicsPtr g = GraphicsOn(surface.get());
        const int length = c.to - c.from;
        ASSERT_EQ(tall ? GdipDrawImageRectI(g.get(), image.get(), 0, c.from, 2, length)
                       : GdipDrawImageRectI(g.get(), image.get(), c.from, 0, length, 2),
                  Ok);
        g.reset();
        // The interface takes floats: the destination is where they put it.
        const double from = static_cast<float>(c.from);
        check(from, from + static_cast<float>(length), 0, [&](int Along) {
          return tall ? ImagePixel(surface.get(), 1, Along) : ImagePixel(surface.get(), Along, 1);
        });
      }
    }
  }
}

// Paints Cairo itself would lose: moved out of its pixel layer's range to keep the transform
// small, or read a little past the picture's edge where Cairo thought every sample lay inside
// (a picture enlarged many times). A solid picture, so every pixel painted is its colour.
TEST_F(PictureLimits, PaintsCairoWouldLoseAreDrawnWhole) {
  const ARGB red = 0xFFFF0000u;
  const auto solid = [&](int Width, int Height) {
    ImagePtr image = NewArgbBitmap(Width, Height);
    int refused = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) refused += GdipBitmapSetPixel(image.get(), x, y, red) != Ok;
    EXPECT_EQ(refused, 0);
    return image;
  };
  const auto expectRed = [&](GpImage* Target, int X1, int Y1, int X2, int Y2) {
    int faults = 0;
    for (int y = Y1; y < Y2 && faults < 5; ++y)
      for (int x = X1; x < X2 && faults < 5; ++x)
        if (const std::uint32_t p = ImagePixel(Target, x, y); p != red) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << p;
          ++faults;
        }
  };
  {
    SCOPED_TRACE("canvas: 2 x 32767 enlarged 100,000 times, mirrored both ways");
    TBitmap picture(2, 32767);
    picture.Canvas().Brush.Color = clRed;
    picture.Canvas().FillRect({0, 0, 2, 32767});
    TBitmap canvas(32767, 3);
    canvas.Canvas().StretchDraw({100000, 100000, -100000, 2}, picture);
    int faults = 0;
    for (int x = 0; x < 32767 && faults < 5; ++x)
      if (canvas.Canvas().Pixels(x, 2) != clRed) ADD_FAILURE() << "at " << x << ",2" << ++faults;
  }
  struct Image {
    const char* name;
    int width, height;  // the picture
    int across, down;   // the surface drawn on
    float angle;        // the world turned about the surface's middle
    float w, h;         // the rectangle drawn into, about the same middle
  } const images[] = {
      {"2 x 30831 flipped over a wide surface", 2, 30831, 32732, 5, 0, 32771, -32771},
      {"30831 x 10 turned a quarter, mirrored", 30831, 10, 32732, 1, 90, -32766, 32766},
      {"10 x 32768 turned three quarters", 10, 32768, 5, 32732, 270, 32770, 32770},
  };
  for (const auto& c : images) {
    SCOPED_TRACE(c.name);
    const ImagePtr image = solid(c.width, c.height);
    ImagePtr target = NewArgbBitmap(c.across, c.down);
    GraphicsPtr g = GraphicsOn(target.get());
    ASSERT_EQ(
        GdipTranslateWorldTransform(g.get(), c.across / 2.0f, c.down / 2.0f, MatrixOrderPrepend),
        Ok);
    ASSERT_EQ(GdipRotateWorldTransform(g.get(), c.angle, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipDrawImageRect(g.get(), image.get(), -c.w / 2, -c.h / 2, c.w, c.h), Ok);
    expectRed(target.get(), 0, 0, c.across, c.down);
  }
  struct Texture {
    const char* name;
    int width, height;
    WrapMode wrap;
    float scaleX, scaleY, angle, move;
    int across, down;
  } const textures[] = {
      {"16384 x 3 mirrored, stretched across, moved far", 16384, 3, WrapModeTileFlipX, 50.8159f,
       0.0124165f, 0, 6.96197e7f, 32732, 4},
      {"1 x 16383 turned three quarters, moved far", 1, 16383, WrapModeTile, 5.42001f, 5.42001f,
       270, 9.28088e7f, 32732, 4},
      {"32767 x 3 mirrored, enlarged, moved far", 32767, 3, WrapModeTileFlipX, 14.8594f, 3.94457f,
       0, -1.9395e7f, 32732, 5},
  };
  for (const auto& c : textures) {
    SCOPED_TRACE(c.name);
    const ImagePtr image = solid(c.width, c.height);
    GpTexture* raw = nullptr;
    ASSERT_EQ(GdipCreateTexture(image.get(), c.wrap, &raw), Ok);
    BrushPtr texture(raw);
    ASSERT_EQ(GdipScaleTextureTransform(raw, c.scaleX, c.scaleY, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipRotateTextureTransform(raw, c.angle, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipTranslateTextureTransform(raw, c.move, -c.move / 3, MatrixOrderAppend), Ok);
    ImagePtr target = NewArgbBitmap(c.across, c.down);
    GraphicsPtr g = GraphicsOn(target.get());
    ASSERT_EQ(GdipFillRectangle(g.get(), raw, 0, 0, static_cast<float>(c.across),
                                static_cast<float>(c.down)),
              Ok);
    expectRed(target.get(), 0, 0, c.across, c.down);
  }
}

}  // namespace
}  // namespace nephora::test
