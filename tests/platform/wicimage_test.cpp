// The imaging class: one graphic that reads the common formats, tells which one it holds, and
// writes its pixels in the format it is given; formats it cannot read are refused.

#include <gtest/gtest.h>

#include <string>

#include "pictures_support.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"

namespace nephora::test {
namespace {

void LoadInto(TWICImage& Image, const std::string& Bytes) {
  TStringStream in(Bytes);
  Image.LoadFromStream(in);
}

std::string Saved(const TGraphic& Graphic) {
  TMemoryStream out;
  Graphic.SaveToStream(out);
  return std::string(out.Memory(), static_cast<std::size_t>(out.Size()));
}

// The sample's quarters (red, green, blue, white) survive a trip through another format;
// JPEG on the way loses a little.
void ExpectWicQuarters(const TGraphic& Graphic) {
  TBitmap target(40, 30);
  target.Canvas().Draw(0, 0, Graphic);
  const TCanvas& c = target.Canvas();
  EXPECT_TRUE(ColorNear(c.Pixels(5, 5), clRed, 24));
  EXPECT_TRUE(ColorNear(c.Pixels(35, 5), clLime, 24));
  EXPECT_TRUE(ColorNear(c.Pixels(5, 25), clBlue, 24));
  EXPECT_TRUE(ColorNear(c.Pixels(35, 25), clWhite, 24));
}

TEST(WICImage, ReadsEachFormatAndWritesItInAnother) {
  struct Case {
    const char* File;
    TWICImageFormat Format;
    TWICImageFormat WrittenAs;
  } const cases[] = {
      {"sample.png", wifPng, wifJpeg},    {"sample.jpg", wifJpeg, wifPng},
      {"sample.gif", wifGif, wifTiff},    {"sample-24.bmp", wifBmp, wifGif},
      {"sample-le.tif", wifTiff, wifBmp}, {"sample-be.tif", wifTiff, wifPng},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string bytes = PictureFixture(c.File);
    TWICImage image;
    LoadInto(image, bytes);
    EXPECT_EQ(image.ImageFormat(), c.Format);
    EXPECT_EQ(image.Width(), 40);
    EXPECT_EQ(image.Height(), 30);

    // Its own format keeps the loaded bytes; another one writes the pixels anew.
    image.SetImageFormat(c.Format);
    EXPECT_EQ(Saved(image), bytes);
    image.SetImageFormat(c.WrittenAs);
    EXPECT_EQ(image.ImageFormat(), c.WrittenAs);
    const std::string written = Saved(image);
    EXPECT_EQ(TWICImage::FormatOfBytes(written), c.WrittenAs);
    TWICImage reread;
    LoadInto(reread, written);
    EXPECT_EQ(reread.Width(), 40);
    EXPECT_EQ(reread.Height(), 30);
    ExpectWicQuarters(reread);
  }
}

TEST(WICImage, RefusesIconsMetafilesHdPhotosAndHugeSizes) {
  std::string huge = PictureFixture("sample-24.bmp");
  for (int at : {18, 22})  // width and height: 100,000 each
    for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<char>((100000 >> (8 * i)) & 0xFF);
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } const cases[] = {
      {"icon", PictureFixture("icon.ico"), "Unsupported"},
      {"placeable metafile", PictureFixture("header.wmf"), "Unsupported"},
      {"enhanced metafile", PictureFixture("header.emf"), "Unsupported"},
      {"HD photo", std::string("II\xBC\x01\x08\x00\x00\x00", 8) + std::string(64, '\0'),
       "HD Photo"},
      {"100000 x 100000 bitmap", huge, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWICImage image;
    try {
      LoadInto(image, c.Bytes);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.Message()).find(c.Message), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(image.Empty());
  }

  // Pixels cannot be written as an HD photo either.
  TWICImage image;
  LoadInto(image, PictureFixture("sample.png"));
  image.SetImageFormat(wifWMPhoto);
  EXPECT_THROW(Saved(image), EInvalidGraphic);
}

}  // namespace
}  // namespace nephora::test
