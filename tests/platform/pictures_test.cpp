// Graphic classes and the picture holder: loading by content, byte-exact saving, our encoders
// as ImageMagick reads them, and damaged or oversized input.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pictures_support.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "support/TempFolder.h"

namespace nephora::test {
namespace {

// One fixture: its file, the class that loading by content must choose, the expected size, and the
// tolerance passed to ExpectSampleQuarters.
struct PictureFixtureCase {
  const char* file;
  const char* className;
  int width;
  int height;
  int tolerance;  // for the colour probes of the sample's quarters; -1: none to probe
};

// The sample is 40x30: red, green, blue and white quarters (tests/data/pictures).
const PictureFixtureCase PictureFixtures[] = {
    {"sample.png", "TPngImage", 40, 30, 0},
    {"sample.jpg", "TJPEGImage", 40, 30, 24},
    {"sample-progressive.jpg", "TJPEGImage", 40, 30, 24},
    {"sample.gif", "TGIFImage", 40, 30, 0},
    {"sample-24.bmp", "TBitmap", 40, 30, 0},
    {"sample-32.bmp", "TBitmap", 40, 30, 0},
    {"sample-le.tif", "TWICImage", 40, 30, 0},
    {"sample-be.tif", "TWICImage", 40, 30, 0},
    {"icon.ico", "TIcon", 256, 256, 40},
    {"header.wmf", "TMetafile", 96, 48, -1},
    {"header.emf", "TMetafile", 192, 96, -1},
    {"gradient-rgb16.png", "TPngImage", 40, 30, -1},
    {"gradient-grey16.png", "TPngImage", 40, 30, -1},
    {"gradient-cmyk.jpg", "TJPEGImage", 40, 30, -1},
    {"gradient-ycck.jpg", "TJPEGImage", 40, 30, -1},
    {"gradient-rle8.bmp", "TBitmap", 40, 30, -1},
    {"codes-rle8.bmp", "TBitmap", 10, 6, -1},
    {"codes-rle4.bmp", "TBitmap", 10, 4, -1},
    {"magick-rle8.bmp", "TBitmap", 37, 23, -1},
    {"writer-rle8.bmp", "TBitmap", 37, 23, -1},
    {"writer-rle4.bmp", "TBitmap", 37, 23, -1},
};

// Draws Graphic on a black bitmap of its size and checks the four quarters of the sample.
void ExpectSampleQuarters(const TGraphic& Graphic, int Tolerance) {
  // The target is filled black first, so a quarter that is left undrawn or drawn transparent shows
  // black and fails its probe.
  TBitmap target(Graphic.Width(), Graphic.Height());
  target.Canvas().Brush.Color = clBlack;
  target.Canvas().FillRect({0, 0, Graphic.Width(), Graphic.Height()});
  target.Canvas().Draw(0, 0, Graphic);
  const int w = Graphic.Width(), h = Graphic.Height();
  TCanvas& c = target.Canvas();
  // Probes sit an eighth in from the sides and a sixth from the top and bottom, well inside each
  // quarter. For 40x30 they are (5,5), (35,5), (5,25) and (35,25).
  EXPECT_TRUE(ColorNear(c.Pixels(w / 8, h / 6), clRed, Tolerance));
  EXPECT_TRUE(ColorNear(c.Pixels(w - w / 8, h / 6), clLime, Tolerance));
  EXPECT_TRUE(ColorNear(c.Pixels(w / 8, h - h / 6), clBlue, Tolerance));
  EXPECT_TRUE(ColorNear(c.Pixels(w - w / 8, h - h / 6), clWhite, Tolerance));
}

// The stream carries no file name, so TPicture must pick the class from the bytes alone, report
// the load as a single change, and save back exactly the bytes it read.
TEST(Pictures, FixturesLoadByContentAndSaveTheirOwnBytes) {
  for (const auto& c : PictureFixtures) {
    SCOPED_TRACE(c.file);
    const std::string bytes = PictureFixture(c.file);
    TStringStream in(bytes);
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.LoadFromStream(in);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), c.className);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    EXPECT_EQ(changes, 1);

    TMemoryStream out;
    picture.SaveToStream(out);
    // A graphic that was only loaded saves its original bytes, not a new encoding; for the lossy
    // JPEG fixtures a new encoding would not match.
    EXPECT_TRUE(std::string(out.Memory(), static_cast<std::size_t>(out.Size())) == bytes);
    // Metafiles and gradient fixtures have tolerance -1 and skip the quarter probes.
    if (c.tolerance >= 0) ExpectSampleQuarters(*picture.Graphic(), c.tolerance);

    // The same class loads the file by itself, and its class test accepts the bytes.
    const TGraphicClass* cls = GraphicClassByName(c.className);
    ASSERT_NE(cls, nullptr);
    TStringStream again(bytes);
    // CanLoad must accept its own format and leave the position at 0, so the same stream can be
    // tested first and loaded afterwards.
    EXPECT_TRUE(cls->CanLoad(again));
    EXPECT_EQ(again.Position(), 0);
  }
}

// Each file is decoded twice, by ImageMagick into raw RGB and by this library through a TBitmap,
// and every pixel must match exactly.
TEST(Pictures, DecodeAsImageMagickDoes) {
  // 16-bit PNGs without a gamma chunk, CMYK and YCCK JPEGs (inverted inks with an Adobe
  // marker), RLE8 and RLE4 bitmaps (every code, runs over a row's end, left-out pixels; as
  // ImageMagick and other writers encode padded rows).
  // A 16-bit sample is compared with ImageMagick's 16-bit value rounded to 8 bits (its own
  // 8-bit output truncates instead).
  struct Case {
    const char* file;
    int depth;
  } const cases[] = {
      {"gradient-rgb16.png", 16}, {"gradient-grey16.png", 16}, {"gradient-cmyk.jpg", 8},
      {"gradient-ycck.jpg", 8},   {"gradient-rle8.bmp", 8},    {"codes-rle8.bmp", 8},
      {"codes-rle4.bmp", 8},      {"sample.png", 8},           {"sample-24.bmp", 8},
      {"magick-rle8.bmp", 8},     {"writer-rle8.bmp", 8},      {"writer-rle4.bmp", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string magick = MagickPixels(PictureFixturePath(c.file), c.depth);
    TPicture picture;
    picture.LoadFromFile(PictureFixturePath(c.file));
    const int w = picture.Width(), h = picture.Height();
    // Bytes per sample: 1 at depth 8, 2 at depth 16.
    const std::size_t bytes = static_cast<std::size_t>(c.depth / 8);
    // The raw output must hold w*h*3 samples; a 40x30 file at depth 16 gives 7200 bytes. If
    // convert cannot run, the result is an empty string and the test stops here.
    ASSERT_EQ(magick.size(), static_cast<std::size_t>(w * h * 3) * bytes);
    auto sample = [&](std::size_t i) -> std::uint8_t {
      const auto* p = reinterpret_cast<const unsigned char*>(magick.data() + i * bytes);
      // A 16-bit sample is scaled to 0..255 and rounded to the nearest value. For 0x8100 (33024),
      // (33024*255+32767)/65535 gives 128, where the high byte alone would give 129.
      return static_cast<std::uint8_t>(bytes == 1 ? p[0]
                                                  : ((p[1] << 8 | p[0]) * 255 + 32767) / 65535);
    };
    TBitmap probe;
    // Copying into a TBitmap gives every format the same pixel source, read through
    // Canvas().Pixels.
    probe.Assign(picture.Graphic());
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * w + x) * 3;
        const TColor want = RGB(sample(at), sample(at + 1), sample(at + 2));
        // Every mismatch is counted, but only the first three add a message, so a wholly wrong
        // file does not flood the log.
        if (probe.Canvas().Pixels(x, y) != want && wrong++ < 3)
          ADD_FAILURE() << x << "," << y << ": "
                        << ColorNear(probe.Canvas().Pixels(x, y), want).message();
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Over a blue background, (2,8) must show the PNG's opaque red and (13,8) must stay blue where the
// PNG is transparent.
TEST(Pictures, AlphaAndTransparentPixelsAreNotDrawn) {
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"PNG with alpha", PictureFixture("alpha.png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPicture picture;
    TStringStream in(c.bytes);
    picture.LoadFromStream(in);
    TBitmap target(16, 16);
    target.Canvas().Brush.Color = clBlue;
    target.Canvas().FillRect({0, 0, 16, 16});
    target.Canvas().Draw(0, 0, *picture.Graphic());
    EXPECT_TRUE(ColorNear(target.Canvas().Pixels(2, 8), clRed));
    EXPECT_TRUE(ColorNear(target.Canvas().Pixels(13, 8), clBlue));
  }
}

// A 2x2 BMP, 24 bits, rows top to bottom (negative height): red green / blue white.
std::string TopDownBmp() {
  std::string b = "BM";
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  auto u16 = [&](unsigned v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  // File size: the 14-byte file header and the 40-byte info header (54), plus two rows of 8 bytes.
  u32(54 + 16);
  // A reserved zero, then the pixel data offset, which is right after the headers.
  u32(0);
  u32(54);
  // Info header size 40, width 2, and height -2; the negative height stores the rows top to
  // bottom.
  u32(40);
  u32(2);
  u32(static_cast<std::uint32_t>(-2));
  // One plane and 24 bits per pixel, then six zero fields: no compression, and zero image size,
  // resolutions and colour counts.
  u16(1);
  u16(24);
  for (int i = 0; i < 6; ++i) u32(0);
  // Each row holds 2*3 = 6 bytes of pixels, padded to 8 so its length is a multiple of 4.
  b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);  // red, green (B G R), padding
  b += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);  // blue, white, padding
  return b;
}

TEST(Pictures, TopDownBitmapKeepsItsRowOrder) {
  TBitmap bmp;
  TStringStream in(TopDownBmp());
  bmp.LoadFromStream(in);
  ASSERT_EQ(bmp.Width(), 2);
  ASSERT_EQ(bmp.Height(), 2);
  // Pixel (0,0) must come from the first row stored, which is only right if the negative height is
  // honoured.
  EXPECT_EQ(bmp.Canvas().Pixels(0, 0), clRed);
  EXPECT_EQ(bmp.Canvas().Pixels(1, 0), clLime);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 1), clBlue);
  EXPECT_EQ(bmp.Canvas().Pixels(1, 1), clWhite);
  // Unchanged, it saves the bytes it was loaded from; once drawn on, it is encoded again
  // (bottom-up) and still shows the same pixels.
  TMemoryStream same;
  bmp.SaveToStream(same);
  // An untouched bitmap gives back its top-down bytes unchanged.
  EXPECT_EQ(std::string(same.Memory(), static_cast<std::size_t>(same.Size())), TopDownBmp());
  // Drawing forces a new encoding on save. Red must still be at the top left after the reload, so
  // the new file's row order is read correctly.
  bmp.Canvas().SetPixels(1, 1, clYellow);
  TMemoryStream encoded;
  bmp.SaveToStream(encoded);
  encoded.SetPosition(0);
  TBitmap back;
  back.LoadFromStream(encoded);
  EXPECT_EQ(back.Canvas().Pixels(0, 0), clRed);
  EXPECT_EQ(back.Canvas().Pixels(1, 1), clYellow);
}

// A 24x12 bitmap: left half red, right half of more than 256 colours when Gradient is set.
std::unique_ptr<TBitmap> DrawnBitmap(bool Gradient) {
  auto result = std::make_unique<TBitmap>(24, 12);
  TBitmap& bmp = *result;
  bmp.Canvas().Brush.Color = clRed;
  bmp.Canvas().FillRect({0, 0, 12, 12});
  bmp.Canvas().Brush.Color = clBlue;
  // The right half is blue unless Gradient then overwrites it pixel by pixel.
  bmp.Canvas().FillRect({12, 0, 24, 12});
  if (Gradient)
    for (int y = 0; y < 12; ++y)
      for (int x = 12; x < 24; ++x)
        bmp.Canvas().SetPixels(
            x, y, RGB(static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 20), 200));
  return result;
}

// Each encoder writes the drawn bitmap to a file. ImageMagick must name the expected format and
// size, and TPicture must reload the file as the same class with the probed colours.
TEST(Pictures, EncodersWriteWhatImageMagickReads) {
  struct Case {
    const char* name;
    std::unique_ptr<TGraphic> graphic;
    const char* identified;
    int tolerance;
    bool gradient;
  };
  std::vector<Case> cases;
  cases.push_back({"bitmap 24", std::make_unique<TBitmap>(), "BMP3 24 12", 0, false});
  cases.push_back({"PNG", std::make_unique<TPngImage>(), "PNG 24 12", 0, false});
  // JPEG is lossy, so its probes allow 30 per channel.
  cases.push_back({"JPEG", std::make_unique<TJPEGImage>(), "JPEG 24 12", 30, false});
  cases.push_back({"TIFF", std::make_unique<TWICImage>(), "TIFF 24 12", 0, false});
  cases.push_back(
      {"GIF with its own palette", std::make_unique<TGIFImage>(), "GIF 24 12", 0, false});
  cases.push_back(
      {"GIF through the colour cube", std::make_unique<TGIFImage>(), "GIF 24 12", 30, true});
  TempFolder dir("nephora-pictures");
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = DrawnBitmap(c.gradient);
    c.graphic->Assign(source.get());
    // After Assign the graphic holds pixels and no loaded bytes, so SaveToFile must run the
    // encoder instead of copying bytes.
    EXPECT_TRUE(c.graphic->Bytes().empty());  // built from pixels
    // "out" has no extension, so neither ImageMagick's format nor TPicture's class can come from
    // the name.
    const std::string file = dir.Path("out");
    c.graphic->SaveToFile(file);
    EXPECT_EQ(IdentifyPicture(file), c.identified);

    TPicture back;
    back.LoadFromFile(file);
    ASSERT_NE(back.Graphic(), nullptr);
    EXPECT_EQ(back.Graphic()->ClassName(), c.graphic->ClassName());
    TBitmap probe;
    probe.Assign(back.Graphic());
    // (3,3) lies in the red left half and (20,5) in the right half.
    EXPECT_TRUE(ColorNear(probe.Canvas().Pixels(3, 3), clRed, c.tolerance));
    const TColor right = c.gradient ? RGB(200, 100, 200) : clBlue;
    EXPECT_TRUE(ColorNear(probe.Canvas().Pixels(20, 5), right, c.tolerance));
  }
}

// A PNG with alpha becomes a 32-bit TBitmap, and the alpha must survive a BMP save and reload.
// Over lime, (2,2) shows red and (12,2) shows the background.
TEST(Pictures, ThirtyTwoBitBitmapKeepsAlpha) {
  TPngImage png;
  TStringStream in(PictureFixture("alpha.png"));
  png.LoadFromStream(in);
  TBitmap bmp;
  bmp.Assign(&png);
  EXPECT_EQ(bmp.PixelFormat(), pf32bit);
  TempFolder dir("nephora-pictures");
  bmp.SaveToFile(dir.Path("a.bmp"));
  EXPECT_EQ(IdentifyPicture(dir.Path("a.bmp")), "BMP3 16 16");
  TBitmap back;
  back.LoadFromFile(dir.Path("a.bmp"));
  EXPECT_EQ(back.PixelFormat(), pf32bit);
  TBitmap target(16, 16);
  target.Canvas().Brush.Color = clLime;
  target.Canvas().FillRect({0, 0, 16, 16});
  target.Canvas().Draw(0, 0, back);
  EXPECT_EQ(target.Canvas().Pixels(2, 2), clRed);
  EXPECT_EQ(target.Canvas().Pixels(12, 2), clLime);
}

// Quality starts at 90. The values 0, -1 and 101 raise ERangeError and leave it unchanged; 1 and
// 100 are accepted, and quality 1 must give a smaller file than quality 100.
TEST(Pictures, JpegQualityRangeAndEffect) {
  TJPEGImage jpeg;
  EXPECT_EQ(jpeg.CompressionQuality(), 90);
  for (int bad : {0, -1, 101}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(jpeg.SetCompressionQuality(bad), ERangeError);
    EXPECT_EQ(jpeg.CompressionQuality(), 90);
  }
  // The gradient bitmap is used so the quality setting has fine detail to act on.
  auto source = DrawnBitmap(true);
  auto sizeAt = [&](int quality) {
    TJPEGImage j;
    j.SetCompressionQuality(quality);
    j.Assign(source.get());
    TMemoryStream out;
    j.SaveToStream(out);
    return out.Size();
  };
  EXPECT_LT(sizeAt(1), sizeAt(100));
}

// Icons and metafiles are not made from pixels: an icon refuses a bitmap, and a PNG refuses a
// metafile, both with EConvertError.
TEST(Pictures, IconsAndMetafilesAreNotEncoded) {
  auto source = DrawnBitmap(false);
  TIcon icon;
  EXPECT_THROW(icon.Assign(source.get()), EConvertError);
  TPngImage png;
  TStringStream in(PictureFixture("header.wmf"));
  TMetafile wmf;
  wmf.LoadFromStream(in);
  EXPECT_THROW(png.Assign(&wmf), EConvertError);  // a metafile has no pixels to give
  // Drawing a metafile does nothing.
  TBitmap target(8, 8);
  target.Canvas().StretchDraw({0, 0, 8, 8}, wmf);
  // A new bitmap here is white, so white at its centre shows the metafile drew nothing.
  EXPECT_EQ(target.Canvas().Pixels(4, 4), clWhite);
}

// Patches a PNG chunk's CRC after its data was changed.
void FixPngCrc(std::string& Png, std::size_t ChunkAt, std::size_t Length) {
  // Standard PNG CRC-32 (reflected polynomial 0xEDB88320, starting and ending with an XOR of all
  // ones), taken over the 4-byte chunk type and the data but not the length in front of them.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = ChunkAt + 4; i < ChunkAt + 8 + Length; ++i) {
    crc ^= static_cast<unsigned char>(Png[i]);
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  // The CRC follows the chunk data and is stored most significant byte first.
  for (int i = 0; i < 4; ++i)
    Png[ChunkAt + 8 + Length + i] = static_cast<char>(crc >> (24 - 8 * i));
}

void PutBigEndian(std::string& B, std::size_t At, std::uint32_t V, int Bytes) {
  // Writes the low Bytes bytes of V, most significant first; B must already reach At + Bytes.
  for (int i = 0; i < Bytes; ++i) B[At + i] = static_cast<char>(V >> (8 * (Bytes - 1 - i)));
}
void PutLittleEndian(std::string& B, std::size_t At, std::uint32_t V, int Bytes) {
  // Same as PutBigEndian, but least significant byte first.
  for (int i = 0; i < Bytes; ++i) B[At + i] = static_cast<char>(V >> (8 * i));
}

// A little-endian TIFF of one 8-bit grey strip that declares Width x Height pixels.
std::string TiffDeclaring(std::uint32_t Width, std::uint32_t Height) {
  // Little-endian TIFF header: "II", the number 42, and the first directory at offset 8.
  std::string t("II\x2A\x00\x08\x00\x00\x00", 8);
  const std::uint16_t count = 7;
  // Room for the directory: a 2-byte count, seven 12-byte entries and a zero 4-byte next offset,
  // so it ends at 8 + 90 = 98.
  t += std::string(2 + count * 12 + 4, '\0');
  PutLittleEndian(t, 8, count, 2);
  // Each row is tag, type, count, value. Only Width and Height come from the caller, so the
  // declared size is all that changes between calls.
  const std::uint32_t entries[][4] = {
      {256, 4, 1, Width}, {257, 4, 1, Height}, {258, 3, 1, 8},  {262, 3, 1, 1},
      {273, 4, 1, 200},   {278, 4, 1, Height}, {279, 4, 1, 16},
  };
  // Entry i starts at 10 + 12*i. Tag and type take 2 bytes each and count and value 4 each, at
  // offsets 0, 2, 4 and 8.
  for (std::size_t i = 0; i < count; ++i)
    for (int f = 0; f < 4; ++f)
      PutLittleEndian(t,
                      10 + i * 12 +
                          (f == 0   ? 0
                           : f == 1 ? 2
                           : f == 2 ? 4
                                    : 8),
                      entries[i][f], f < 2 ? 2 : 4);
  // Padding with 0x7F up to 216 bytes makes the file reach 200 + 16, the two values given in the
  // entries, so only the declared size is out of range.
  t.resize(216, '\x7F');
  return t;
}

// Each format gets a header declaring a huge size over small data. The load must raise
// EInvalidGraphic whose message contains "too large", and the picture must stay without a graphic.
TEST(Pictures, HugeDeclaredSizesAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases;
  {
    std::string png = PictureFixture("sample.png");
    PutBigEndian(png, 16, 100000, 4);  // IHDR width and height
    PutBigEndian(png, 20, 100000, 4);
    // IHDR starts at 8, right after the signature, and has 13 data bytes. Its CRC is recomputed so
    // the refusal comes from the size, not from a bad checksum.
    FixPngCrc(png, 8, 13);
    cases.push_back({"PNG", png});
  }
  {
    std::string bmp = PictureFixture("sample-24.bmp");
    // The info header's width and height sit at 18 and 22; 60000x60000 is 3.6 billion pixels.
    PutLittleEndian(bmp, 18, 60000, 4);
    PutLittleEndian(bmp, 22, 60000, 4);
    cases.push_back({"BMP", bmp});
  }
  {
    std::string gif = PictureFixture("sample.gif");
    // The GIF logical screen width and height at 6 and 8, both set to the 16-bit maximum.
    PutLittleEndian(gif, 6, 65535, 2);
    PutLittleEndian(gif, 8, 65535, 2);
    cases.push_back({"GIF", gif});
  }
  {
    std::string jpeg = PictureFixture("sample.jpg");
    // The first FF C0 marker; its 2-byte length and 1-byte precision come before the height at +5
    // and the width at +7.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    PutBigEndian(jpeg, sof + 5, 65000, 2);  // height, then width
    PutBigEndian(jpeg, sof + 7, 65000, 2);
    cases.push_back({"JPEG", jpeg});
  }
  // 100000x100000 is 10^10 pixels, more than a 32-bit count can hold.
  cases.push_back({"TIFF", TiffDeclaring(100000, 100000)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPicture picture;
    TStringStream in(c.bytes);
    try {
      picture.LoadFromStream(in);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.Message()).find("too large"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(picture.Graphic(), nullptr);
  }
}

// RLE codes that leave the image (10x6, RLE8, rows padded to 12) or its data are refused; the
// same codes within it, a run into the top row's padding and data that ends after the last
// end of line load.
TEST(Pictures, RleDataOutsideTheImageIsRefused) {
  const std::string fixture = PictureFixture("codes-rle8.bmp");
  // Byte 10 is the low byte of the BMP pixel data offset; using only that byte requires the data
  // to start below 256. Each case keeps the headers and palette and replaces everything after
  // them.
  const std::size_t dataAt = static_cast<unsigned char>(fixture[10]);
  // Worked counts for a 10x6 image, 60 pixels: a run of 0x3C (60) fills it; 0x3E (62) adds two
  // pixels in the top row's padding to 12; 0x3F (63) goes past it. A run of 0x3A (58) followed by
  // an absolute run of 5 also passes the end.
  struct Case {
    const char* name;
    std::string data;
    bool loads;
  } const cases[] = {
      {"runs that fill the image", std::string("\x3C\x01\x00\x01", 4), true},
      {"a run into the top row's padding", std::string("\x3E\x01\x00\x01", 4), true},
      {"rows with end of line, no end of the bitmap",
       [] {
         std::string rows;
         // Six rows, each a 10-pixel run then an end of line, with no end-of-bitmap code after the
         // last row.
         for (int i = 0; i < 6; ++i) rows += std::string("\x0A\x01\x00\x00", 4);
         return rows;
       }(),
       true},
      {"a run past the end", std::string("\x3F\x01\x00\x01", 4), false},
      {"an absolute run past the end",
       std::string("\x3A\x01\x00\x05\x01\x02\x03\x04\x05\x00\x00\x01", 12), false},
      {"a run after the last end of line", std::string(12, '\0') + std::string("\x01\x01", 2),
       false},
      {"a delta past the end", std::string("\x00\x02\x00\x07\x00\x01", 6), false},
      {"an end of line past the last row", std::string(12, '\0') + std::string("\x00\x00", 2),
       false},
      {"no end of the bitmap", std::string("\x0A\x01\x00\x00", 4), false},
      {"a code cut in two", std::string("\x0A\x01\x00", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = fixture.substr(0, dataAt) + c.data;
    TBitmap bmp;
    TStringStream in(bytes);
    if (c.loads) {
      bmp.LoadFromStream(in);
      // (9,0) is the last pixel of the top row, the last row stored in this bottom-up file, so
      // each case that loads must have reached the end of the image.
      EXPECT_EQ(bmp.Canvas().Pixels(9, 0), RGB(0, 0, 255));
    } else {
      EXPECT_THROW(bmp.LoadFromStream(in), EInvalidGraphic);
    }
  }
}

// Every prefix must be refused by the fixture's own class: one byte cut, seven bytes cut, half,
// the first 60 bytes and the first 20 bytes. The graphic must be Empty afterwards.
TEST(Pictures, TruncatedCopiesAreRefused) {
  for (const auto& c : PictureFixtures) {
    SCOPED_TRACE(c.file);
    const std::string bytes = PictureFixture(c.file);
    const std::size_t n = bytes.size();
    for (std::size_t keep : {n - 1, n - 7, n / 2, std::size_t{60}, std::size_t{20}}) {
      // Skips lengths that are not shorter than the file, including n - 7 wrapping round to a huge
      // size_t when n < 7.
      if (keep >= n) continue;
      SCOPED_TRACE(keep);
      const TGraphicClass* cls = GraphicClassByName(c.className);
      std::unique_ptr<TGraphic> graphic = cls->Create();
      TStringStream in(bytes.substr(0, keep));
      EXPECT_THROW(graphic->LoadFromStream(in), EInvalidGraphic);
      EXPECT_TRUE(graphic->Empty());
    }
  }
}

TEST(Pictures, BitFlippedCopiesAreRefusedOrReadSafely) {
  // Flips that every reader must notice: signatures, checksums and declared structure.
  struct Flip {
    const char* file;
    std::size_t at;
    unsigned mask;
  } const mustRefuse[] = {
      {"sample.png", 20, 0x40},    {"sample.png", 40, 0x01},    {"sample.jpg", 2, 0x40},
      {"sample.gif", 10, 0x80},    {"sample-24.bmp", 14, 0x40}, {"sample-24.bmp", 28, 0x40},
      {"sample-32.bmp", 28, 0x40}, {"sample-le.tif", 2, 0x40},  {"sample-be.tif", 3, 0x40},
      {"icon.ico", 2, 0x40},       {"header.wmf", 8, 0x40},     {"header.emf", 48, 0x40},
  };
  for (const auto& f : mustRefuse) {
    SCOPED_TRACE(std::string(f.file) + " byte " + std::to_string(f.at));
    std::string bytes = PictureFixture(f.file);
    // XOR with the mask flips the chosen bit of the chosen byte.
    bytes[f.at] = static_cast<char>(bytes[f.at] ^ f.mask);
    TPicture picture;
    TStringStream in(bytes);
    EXPECT_THROW(picture.LoadFromStream(in), EInvalidGraphic);
  }
  // Every other flip either loads or is refused with the graphic error: never another
  // failure, and never a sanitizer report.
  for (const auto& c : PictureFixtures) {
    SCOPED_TRACE(c.file);
    const std::string bytes = PictureFixture(c.file);
    // Files of up to 600 bytes have every byte tried; larger files about 300 evenly spaced bytes,
    // so a 3000-byte file steps by 10.
    const std::size_t step = bytes.size() > 600 ? bytes.size() / 300 : 1;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
      // The lowest and the highest bit of each byte.
      for (const int bit : {0, 7}) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
        const TGraphicClass* cls = GraphicClassByName(c.className);
        std::unique_ptr<TGraphic> graphic = cls->Create();
        TStringStream in(damaged);
        try {
          graphic->LoadFromStream(in);
          TBitmap target(8, 8);
          // A damaged graphic that still loads is drawn as well. Any exception other than
          // EInvalidGraphic escapes and fails the test.
          target.Canvas().StretchDraw({0, 0, 8, 8}, *graphic);
        } catch (const EInvalidGraphic&) {
        }
      }
    }
  }
}

// A failed load must leave the earlier graphic in place, both for unknown bytes and for a damaged
// GIF.
TEST(Pictures, PictureRefusesUnknownBytesAndKeepsItsGraphic) {
  TPicture picture;
  TStringStream png(PictureFixture("sample.png"));
  picture.LoadFromStream(png);
  TStringStream text("just some text, not a picture");
  try {
    picture.LoadFromStream(text);
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unsupported stream format");
  }
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Graphic()->ClassName(), "TPngImage");

  // A damaged graphic leaves the one held before as well.
  std::string damaged = PictureFixture("sample.gif");
  // Half of the GIF keeps its start but loses the rest of its data.
  damaged.resize(damaged.size() / 2);
  TStringStream half(damaged);
  EXPECT_THROW(picture.LoadFromStream(half), EInvalidGraphic);
  EXPECT_EQ(picture.Graphic()->ClassName(), "TPngImage");
}

// Assign copies the graphic into the picture, so the held pointer differs from the source.
// OnChange fires with the picture as sender for each Assign and for each drawing on the held
// bitmap.
TEST(Pictures, PictureAssignsToAndFromGraphicsAndReportsChanges) {
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &picture);
    ++changes;
  };
  auto source = DrawnBitmap(false);
  picture.Assign(source.get());
  EXPECT_EQ(changes, 1);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_NE(picture.Graphic(), source.get());

  // Drawing on the held bitmap is a change of the picture.
  static_cast<TBitmap*>(picture.Graphic())->Canvas().SetPixels(0, 0, clBlue);
  EXPECT_EQ(changes, 2);

  TJPEGImage jpeg;
  picture.AssignTo(&jpeg);  // a bitmap into a JPEG
  EXPECT_EQ(jpeg.Width(), 24);
  TMemoryStream out;
  jpeg.SaveToStream(out);
  // FF D8 is the JPEG start-of-image marker, so AssignTo filled the JPEG with something it can
  // encode.
  EXPECT_EQ(std::string(out.Memory(), 2), "\xFF\xD8");

  picture.Assign(nullptr);
  EXPECT_EQ(picture.Graphic(), nullptr);
  EXPECT_EQ(changes, 3);
}

// Extension lookup ignores letter case and a leading dot, and knows both "jpg" and "jpeg".
TEST(Pictures, ClassesByExtensionAndFilesByExtension) {
  struct Case {
    const char* ext;
    const char* cls;
  } const cases[] = {{"PNG", "TPngImage"}, {".jpg", "TJPEGImage"}, {"jpeg", "TJPEGImage"},
                     {"tif", "TWICImage"}, {"ico", "TIcon"},       {"emf", "TMetafile"},
                     {"bmp", "TBitmap"},   {"gif", "TGIFImage"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext);
    const TGraphicClass* found = GraphicClassForExtension(c.ext);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, c.cls);
  }
  EXPECT_EQ(GraphicClassForExtension("txt"), nullptr);

  TempFolder dir("nephora-pictures");
  TPicture picture;
  WriteFileAtomic(dir.Path("noext"), PictureFixture("sample.gif"));
  // With no extension the class comes from content; with an unknown extension the load fails and
  // the message names it.
  picture.LoadFromFile(dir.Path("noext"));  // no known extension: by content
  EXPECT_EQ(picture.Graphic()->ClassName(), "TGIFImage");
  WriteFileAtomic(dir.Path("text.xyz"), "hello");
  try {
    picture.LoadFromFile(dir.Path("text.xyz"));
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
  }
}

TEST(Pictures, FormDataRoundTripAndDamagedCount) {
  TPngImage png;
  TStringStream in(PictureFixture("sample.png"));
  png.LoadFromStream(in);
  TMemoryStream data;
  png.WriteData(data);
  // WriteData writes a 4-byte count and then the image bytes, 4 bytes more than the image.
  EXPECT_EQ(data.Size(), static_cast<std::int64_t>(png.Bytes().size()) + 4);
  data.SetPosition(0);
  TPngImage back;
  back.ReadData(data);
  EXPECT_EQ(back.Bytes(), png.Bytes());

  std::string damaged(data.Memory(), static_cast<std::size_t>(data.Size()));
  damaged[3] = '\x7F';  // a count far beyond the data
  TStringStream bad(damaged);
  EXPECT_THROW(back.ReadData(bad), EReadError);
  // A ReadData that fails keeps the bytes read before it.
  EXPECT_EQ(back.Bytes(), png.Bytes());
}

}  // namespace
}  // namespace nephora::test
