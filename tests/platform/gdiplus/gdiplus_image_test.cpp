// Images and bitmaps: loading every fixture of the picture layer with its format facts,
// refusals, thumbnails, the turn-and-mirror table, pixels and the platform bitmap.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gdiplus_support.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"

namespace nephora::test {
namespace {

using GdiPlusImage = GdiPlusTest;

struct ImageFixtureCase {
  const char* file;
  const TGUID* format;
  std::uint32_t width;
  std::uint32_t height;
  PixelFormat pixelFormat;
  int tolerance;  // for the quarter probes; -1: nothing to probe
};

// The sample is 40x30: red, green, blue and white quarters (tests/data/pictures).
const ImageFixtureCase ImageFixtures[] = {
    {"sample.png", &ImageFormatPNG, 40, 30, PixelFormat24bppRGB, 0},
    {"alpha.png", &ImageFormatPNG, 16, 16, PixelFormat32bppARGB, -1},
    {"sample.jpg", &ImageFormatJPEG, 40, 30, PixelFormat24bppRGB, 24},
    {"sample-progressive.jpg", &ImageFormatJPEG, 40, 30, PixelFormat24bppRGB, 24},
    {"sample.gif", &ImageFormatGIF, 40, 30, PixelFormat8bppIndexed, 0},
    {"sample-24.bmp", &ImageFormatBMP, 40, 30, PixelFormat24bppRGB, 0},
    {"sample-32.bmp", &ImageFormatBMP, 40, 30, PixelFormat32bppARGB, 0},
    // ImageMagick wrote these with 16 bits per channel and an unassociated alpha channel.
    {"sample-le.tif", &ImageFormatTIFF, 40, 30, PixelFormat64bppARGB, 0},
    {"sample-be.tif", &ImageFormatTIFF, 40, 30, PixelFormat64bppARGB, 0},
    {"icon.ico", &ImageFormatIcon, 256, 256, PixelFormat32bppARGB, 40},
    {"header.wmf", &ImageFormatWMF, 96, 48, PixelFormat32bppRGB, -1},
    {"header.emf", &ImageFormatEMF, 192, 96, PixelFormat32bppRGB, -1},
};

// Each fixture is loaded twice, once by path and once from a stream. Both images must then report
// the same raw format, size and pixel format, and pass the same quarter probe.
TEST_F(GdiPlusImage, FixturesLoadWithTheirFormatFacts) {
  for (const auto& c : ImageFixtures) {
    SCOPED_TRACE(c.file);
    // From a file, and from a stream at its position (bytes before it are not read).
    ImagePtr fromFile = LoadFixtureImage(c.file);
    // "leading bytes" is 13 characters, so SetPosition(13) puts the stream on the first picture
    // byte. The load succeeds only if the loader starts at the current position rather than
    // rewinding to the start.
    TStringStream stream("leading bytes" + PictureFixture(c.file));
    stream.SetPosition(13);
    GpImage* raw = nullptr;
    ASSERT_EQ(GdipLoadImageFromStreamICM(&stream, &raw), Ok);
    ImagePtr fromStream(raw);
    for (GpImage* image : {fromFile.get(), fromStream.get()}) {
      TGUID format;
      std::uint32_t w = 0, h = 0;
      PixelFormat pixels = 0;
      ASSERT_EQ(GdipGetImageRawFormat(image, &format), Ok);
      ASSERT_EQ(GdipGetImageWidth(image, &w), Ok);
      ASSERT_EQ(GdipGetImageHeight(image, &h), Ok);
      ASSERT_EQ(GdipGetImagePixelFormat(image, &pixels), Ok);
      EXPECT_TRUE(format == *c.format);
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
      EXPECT_EQ(pixels, c.pixelFormat);
      // JPEG is lossy, so its fixtures allow each channel to stray by 24. The icon allows 40.
      // Lossless formats must match exactly.
      if (c.tolerance >= 0) ExpectQuartersOf(image, c.tolerance);
    }
  }
  // The flags callers test: the depth in bits 8-15, alpha and palette.
  EXPECT_EQ(PixelFormat24bppRGB >> 8 & 0xFF, 24);
  // Bit 0x40000 marks a format with alpha.
  EXPECT_EQ(PixelFormat32bppARGB & 0x40000, 0x40000);
  EXPECT_EQ(PixelFormat8bppIndexed & 0x10000, 0x10000);
  // The 8bpp indexed format keeps its depth in the same byte that gives 24 for 24bpp RGB, so one
  // shift-and-mask reads the depth of either kind.
  EXPECT_EQ(PixelFormat8bppIndexed >> 8 & 0xFF, 8);
}

TEST_F(GdiPlusImage, AlphaSurvivesLoading) {
  ImagePtr image = LoadFixtureImage("alpha.png");
  EXPECT_TRUE(ArgbNear(PixelOf(image.get(), 2, 8), Red));
  // The alpha byte of an ARGB value is its top eight bits. Zero here means the fully transparent
  // area of the PNG is still transparent after loading, rather than made opaque.
  EXPECT_EQ(PixelOf(image.get(), 13, 8) >> 24, 0u);
}

// Each case is checked twice: read as a generic image and read as a bitmap.
TEST_F(GdiPlusImage, UnreadableInputIsRefusedWithItsStatus) {
  const std::string png = PictureFixture("sample.png");
  const std::string wmf = PictureFixture("header.wmf");
  struct Case {
    const char* name;
    std::string bytes;
    Status image;   // loaded as an image
    Status bitmap;  // loaded as a bitmap
  } const cases[] = {
      {"unknown content", "hello, this is not a picture", UnknownImageFormat, UnknownImageFormat},
      {"empty", "", UnknownImageFormat, UnknownImageFormat},
      {"cut-off PNG", png.substr(0, png.size() / 2), InvalidParameter, InvalidParameter},
      {"PNG header only", png.substr(0, 30), InvalidParameter, InvalidParameter},
      {"metafile", wmf, Ok, NotImplemented},
      {"damaged metafile header", wmf.substr(0, 22) + std::string(4, '\xFF'), InvalidParameter,
       NotImplemented},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two streams over the same bytes, so neither load starts from a position the other has
    // already moved.
    TStringStream a(c.bytes), b(c.bytes);
    GpImage* image = nullptr;
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipLoadImageFromStream(&a, &image), c.image);
    EXPECT_EQ(GdipCreateBitmapFromStreamICM(&b, &bitmap), c.bitmap);
    // An image comes back exactly when the status is Ok. A bitmap never does, not even for the
    // metafile that loads as an image.
    EXPECT_EQ(image != nullptr, c.image == Ok);
    EXPECT_EQ(bitmap, nullptr);
    if (image) GdipDisposeImage(image);
  }
  GpImage* image = nullptr;
  EXPECT_EQ(GdipLoadImageFromFile(PictureFixturePath("no-such-file.png"), &image), FileNotFound);
  // An empty path gets the same FileNotFound as a missing file, not InvalidParameter.
  EXPECT_EQ(GdipLoadImageFromFileICM(PictureFixturePath(""), &image), FileNotFound);
  EXPECT_EQ(GdipLoadImageFromStream(nullptr, &image), InvalidParameter);
  EXPECT_EQ(image, nullptr);
}

// All five statuses are taken in order inside the array initializer, before the loop checks them.
TEST_F(GdiPlusImage, MetafilesKeepTheirSizeButHaveNoPixels) {
  ImagePtr wmf = LoadFixtureImage("header.wmf");
  GpImage* out = nullptr;
  ARGB colour = 0;
  TMemoryStream saved;
  struct Case {
    const char* name;
    Status status;
    Status expected;
  } const cases[] = {
      {"thumbnail", GdipGetImageThumbnail(wmf.get(), 10, 10, &out, nullptr, nullptr),
       NotImplemented},
      {"turn", GdipImageRotateFlip(wmf.get(), Rotate90FlipNone), NotImplemented},
      {"pixel", GdipBitmapGetPixel(wmf.get(), 0, 0, &colour), InvalidParameter},
      {"pixel set", GdipBitmapSetPixel(wmf.get(), 0, 0, Red), InvalidParameter},
      {"drawing surface", GdipGetImageGraphicsContext(wmf.get(), nullptr), InvalidParameter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, c.expected);
  }
  GpGraphics* g = nullptr;
  // With a null out-pointer the drawing-surface call answers InvalidParameter, but with a real one
  // it answers NotImplemented. The argument check therefore comes before the metafile refusal.
  EXPECT_EQ(GdipGetImageGraphicsContext(wmf.get(), &g), NotImplemented);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(g, nullptr);
}

TEST_F(GdiPlusImage, ThumbnailsScaleThePixels) {
  ImagePtr sample = LoadFixtureImage("sample.png");
  struct Case {
    std::uint32_t askW, askH, w, h;
  } const cases[] = {{20, 15, 20, 15}, {80, 30, 80, 30}, {0, 0, 120, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.askW << "x" << c.askH);
    GpImage* raw = nullptr;
    ASSERT_EQ(GdipGetImageThumbnail(sample.get(), c.askW, c.askH, &raw, nullptr, nullptr), Ok);
    ImagePtr thumb(raw);
    std::uint32_t w = 0, h = 0;
    TGUID format;
    PixelFormat pixels = 0;
    GdipGetImageWidth(thumb.get(), &w);
    GdipGetImageHeight(thumb.get(), &h);
    GdipGetImageRawFormat(thumb.get(), &format);
    GdipGetImagePixelFormat(thumb.get(), &pixels);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_TRUE(format == ImageFormatMemoryBMP);
    EXPECT_EQ(pixels, PixelFormat32bppPARGB);
    // Tolerance 8 absorbs the colour blending at the quarter edges caused by resampling.
    ExpectQuartersOf(thumb.get(), 8);
  }

  // The callback may stop it; it is asked once.
  int asked = 0;
  GpImage* raw = nullptr;
  // The callback counts its calls through Data and returns true to ask for a stop.
  const auto stop = [](void* Data) {
    ++*static_cast<int*>(Data);
    return true;
  };
  // The stop gives Aborted after a single call and leaves raw null.
  EXPECT_EQ(GdipGetImageThumbnail(sample.get(), 10, 10, &raw, stop, &asked), Aborted);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(GdipGetImageThumbnail(sample.get(), 40000, 10, &raw, nullptr, nullptr), OutOfMemory);
  EXPECT_EQ(GdipGetImageThumbnail(nullptr, 10, 10, &raw, nullptr, nullptr), InvalidParameter);
}

// Cairo paints from no picture of 32767 pixels a side or more: such an image is shrunk before it is
// painted from (drawn, made a thumbnail, tiled), and a drawing surface on it is refused. The
// image holds four bands of rows, each of which covers two of the eight destination rows.
TEST_F(GdiPlusImage, ImagesOverCairosSideLimitArePaintedShrunk) {
  const ARGB bands[] = {Red, Lime, Blue, White};
  // At 32768 rows the bitmap is one row over the 32767 side limit.
  ImagePtr tall = NewArgbBitmap(10, 32768, PixelFormat32bppRGB);
  int refused = 0;
  for (int y = 0; y < 32768; ++y)
    for (int x = 0; x < 10; ++x)
      refused += GdipBitmapSetPixel(tall.get(), x, y, bands[y / 8192]) != Ok;
  ASSERT_EQ(refused, 0);

  // Into a new 8x8 bitmap, through a drawing surface on it.
  const auto drawnWith = [](const std::function<Status(GpGraphics*)>& Draw) {
    ImagePtr target = NewArgbBitmap(8, 8);
    // g is declared after target, so it is destroyed first. The drawing surface is therefore
    // closed before the returned target is read.
    GraphicsPtr g = GraphicsOn(target.get());
    EXPECT_EQ(Draw(g.get()), Ok);
    return target;
  };
  const auto textured = [&](WrapMode Wrap) {
    GpTexture* raw = nullptr;
    EXPECT_EQ(GdipCreateTexture(tall.get(), Wrap, &raw), Ok);
    BrushPtr texture(raw);
    // Appending this scale maps the 10 source columns onto 8 (0.8). It also maps the 32768 rows
    // onto 8 (8/32768), so each destination row covers 4096 source rows and each band covers two
    // rows.
    EXPECT_EQ(GdipScaleTextureTransform(raw, 0.8f, 8.0f / 32768, MatrixOrderAppend), Ok);
    return drawnWith([&](GpGraphics* g) { return GdipFillRectangle(g, raw, 0, 0, 8, 8); });
  };
  struct Case {
    const char* name;
    std::function<ImagePtr()> paint;
  } const cases[] = {
      {"drawn",
       [&] {
         return drawnWith(
             [&](GpGraphics* g) { return GdipDrawImageRectI(g, tall.get(), 0, 0, 8, 8); });
       }},
      {"thumbnail",
       [&] {
         GpImage* thumb = nullptr;
         EXPECT_EQ(GdipGetImageThumbnail(tall.get(), 8, 8, &thumb, nullptr, nullptr), Ok);
         return ImagePtr(thumb);
       }},
      {"texture", [&] { return textured(WrapModeTile); }},
      {"texture mirrored across", [&] { return textured(WrapModeTileFlipX); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePtr painted = c.paint();
    ASSERT_NE(painted, nullptr);
    for (int y = 0; y < 8; ++y)
      for (int x : {0, 4, 7}) EXPECT_TRUE(ArgbNear(PixelOf(painted.get(), x, y), bands[y / 2], 2));
  }

  GpGraphics* on = nullptr;
  // A drawing surface on the oversized image is refused with GenericError and on stays null.
  EXPECT_EQ(GdipGetImageGraphicsContext(tall.get(), &on), GenericError);
  EXPECT_EQ(on, nullptr);
}

// A 3x2 bitmap whose pixels are the letters A to F, row by row.
ImagePtr LetterBitmap() {
  ImagePtr b = NewArgbBitmap(3, 2);
  const char* letters = "ABCDEF";
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(GdipBitmapSetPixel(b.get(), i % 3, i / 3, 0xFF000000u | letters[i]), Ok);
  return b;
}

std::string Letters(GpImage* Bitmap) {
  std::uint32_t w = 0, h = 0;
  GdipGetImageWidth(Bitmap, &w);
  GdipGetImageHeight(Bitmap, &h);
  std::string rows;
  for (std::uint32_t y = 0; y < h; ++y) {
    // A '/' separates rows, so a 2x3 result such as "DA/EB/FC" shows the new width and height.
    if (y) rows += '/';
    for (std::uint32_t x = 0; x < w; ++x)
      rows += static_cast<char>(PixelOf(Bitmap, static_cast<int>(x), static_cast<int>(y)) & 0xFF);
  }
  return rows;
}

TEST_F(GdiPlusImage, RotateFlipTable) {
  struct Case {
    RotateFlipType type;
    const char* rows;
  } const cases[] = {
      {RotateNoneFlipNone, "ABC/DEF"}, {Rotate90FlipNone, "DA/EB/FC"},
      {Rotate180FlipNone, "FED/CBA"},  {Rotate270FlipNone, "CF/BE/AD"},
      {RotateNoneFlipX, "CBA/FED"},    {Rotate90FlipX, "AD/BE/CF"},
      {Rotate180FlipX, "DEF/ABC"},     {Rotate270FlipX, "FC/EB/DA"},
      {RotateNoneFlipY, "DEF/ABC"},    {Rotate90FlipXY, "CF/BE/AD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ImagePtr b = LetterBitmap();
    ASSERT_EQ(GdipImageRotateFlip(b.get(), c.type), Ok);
    EXPECT_EQ(Letters(b.get()), c.rows);
  }
  ImagePtr b = LetterBitmap();
  // 8 lies outside the turn-and-mirror types, so it is refused.
  EXPECT_EQ(GdipImageRotateFlip(b.get(), static_cast<RotateFlipType>(8)), InvalidParameter);
  {
    // Pixels under an open drawing surface stay where they are.
    GraphicsPtr g = GraphicsOn(b.get());
    // ObjectBusy while g is open. After the scope closes, the same call succeeds. The result is a
    // single quarter turn of the letters, which shows the refused call moved nothing.
    EXPECT_EQ(GdipImageRotateFlip(b.get(), Rotate90FlipNone), ObjectBusy);
  }
  EXPECT_EQ(GdipImageRotateFlip(b.get(), Rotate90FlipNone), Ok);
  EXPECT_EQ(Letters(b.get()), "DA/EB/FC");
}

TEST_F(GdiPlusImage, PixelsAndNewBitmaps) {
  struct Case {
    const char* name;
    PixelFormat format;
    // New bitmaps with alpha formats start Transparent; the RGB and indexed ones start Black.
    ARGB fresh;  // a new bitmap's pixels
    ARGB set;
    ARGB read;  // what reading the set pixel gives
  } const cases[] = {
      {"ARGB", PixelFormat32bppARGB, Transparent, 0x80FF0000u, 0x80FF0000u},
      {"PARGB", PixelFormat32bppPARGB, Transparent, 0x40004080u, 0x40004080u},
      {"RGB", PixelFormat24bppRGB, Black, 0x80FF0000u, 0xFFFF0000u},
      {"indexed", PixelFormat8bppIndexed, Black, 0xFF123456u, 0xFF123456u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePtr b = NewArgbBitmap(4, 3, c.format);
    PixelFormat format = 0;
    TGUID raw;
    GdipGetImagePixelFormat(b.get(), &format);
    GdipGetImageRawFormat(b.get(), &raw);
    EXPECT_EQ(format, c.format);
    EXPECT_TRUE(raw == ImageFormatMemoryBMP);
    EXPECT_EQ(PixelOf(b.get(), 3, 2), c.fresh);
    ASSERT_EQ(GdipBitmapSetPixel(b.get(), 3, 2, c.set), Ok);
    // Tolerance 1 absorbs rounding in the premultiplied round trip.
    EXPECT_TRUE(ArgbNear(PixelOf(b.get(), 3, 2), c.read, 1));
    EXPECT_EQ(PixelOf(b.get(), 2, 2), c.fresh);
    ARGB colour = 0;
    // x = 4 is one past the last column of a width-4 bitmap.
    EXPECT_EQ(GdipBitmapGetPixel(b.get(), 4, 0, &colour), InvalidParameter);
    EXPECT_EQ(GdipBitmapSetPixel(b.get(), 0, -1, Red), InvalidParameter);
  }
  std::uint8_t buffer[64] = {};
  GpBitmap* raw = nullptr;
  // A caller-supplied pixel buffer is not supported. Only the cases with a null buffer get past it
  // to the argument checks below.
  EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 16, PixelFormat32bppARGB, buffer, &raw),
            NotImplemented);
  EXPECT_EQ(GdipCreateBitmapFromScan0(0, 4, 0, PixelFormat32bppARGB, nullptr, &raw),
            InvalidParameter);
  EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, 0x12345, nullptr, &raw), InvalidParameter);
  // 40000 x 40000 pixels at 4 bytes each is 6.4e9 bytes, so it is refused with OutOfMemory. raw
  // stays null through every refusal.
  EXPECT_EQ(GdipCreateBitmapFromScan0(40000, 40000, 0, PixelFormat32bppARGB, nullptr, &raw),
            OutOfMemory);
  EXPECT_EQ(raw, nullptr);
}

TEST_F(GdiPlusImage, PlatformBitmapLaysThePixelsOverTheBackground) {
  ImagePtr b = NewArgbBitmap(3, 1);
  GdipBitmapSetPixel(b.get(), 0, 0, Red);
  GdipBitmapSetPixel(b.get(), 1, 0, 0x80FF0000u);  // half-transparent red
  // (2, 0) stays transparent.
  struct Case {
    const char* name;
    ARGB background;
    TPixelFormat format;
    TColor half, none;
  } const cases[] = {
      {"white", White, pf24bit, RGB(255, 127, 127), clWhite},
      {"blue", Blue, pf24bit, RGB(128, 0, 127), clBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TBitmap> bmp;
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(b.get(), &bmp, c.background), Ok);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Width(), 3);
    EXPECT_EQ(bmp->PixelFormat(), c.format);
    EXPECT_TRUE(ColorNear(bmp->Canvas().Pixels(0, 0), clRed));
    EXPECT_TRUE(ColorNear(bmp->Canvas().Pixels(1, 0), c.half, 1));
    EXPECT_TRUE(ColorNear(bmp->Canvas().Pixels(2, 0), c.none));
  }
  // A see-through background keeps the alpha.
  std::unique_ptr<TBitmap> bmp;
  ASSERT_EQ(GdipCreateHBITMAPFromBitmap(b.get(), &bmp, Transparent), Ok);
  // A transparent background yields a 32-bit result, while the opaque backgrounds above yield
  // 24-bit ones.
  EXPECT_EQ(bmp->PixelFormat(), pf32bit);
  EXPECT_EQ(GdipCreateHBITMAPFromBitmap(nullptr, &bmp, White), InvalidParameter);
}

}  // namespace
}  // namespace nephora::test
