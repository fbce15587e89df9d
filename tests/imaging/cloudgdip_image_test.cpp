// Images, bitmaps and image attributes of the wrapper classes: the format of every picture
// fixture, the pixel queries, images handed out by thumbnails and textures, a colour-keyed
// image drawn through attributes, and the stream adapters.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cloudgdip_support.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"

namespace nephora::test {
namespace {

TEST(CloudGDIPImage, FormatsAndPixelQueriesOfEveryFixture) {
  struct Case {
    const char* file;
    TGPImageFormat format;
    std::uint32_t depth;
    bool alpha, palette;
  } const cases[] = {
      {"sample-24.bmp", ifBMP, 24, false, false}, {"sample-32.bmp", ifBMP, 32, true, false},
      {"sample.jpg", ifJPEG, 24, false, false},   {"sample.png", ifPNG, 24, false, false},
      {"alpha.png", ifPNG, 32, true, false},      {"sample.gif", ifGIF, 8, false, true},
      {"sample-le.tif", ifTIFF, 64, true, false}, {"icon.ico", ifIcon, 32, true, false},
      {"header.wmf", ifWMF, 32, false, false},    {"header.emf", ifEMF, 32, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TGPImage image(PictureFixturePath(c.file));
    ASSERT_EQ(image.LastStatus(), Status::Ok);
    EXPECT_EQ(image.GetFormat(), c.format);
    EXPECT_EQ(image.GetPixelDepth(), c.depth);
    EXPECT_EQ(image.HasAlphaChannel(), c.alpha);
    EXPECT_EQ(image.HasPalette(), c.palette);
    EXPECT_GT(image.GetWidth(), 0u);
  }
  TGPBitmap memory(3, 3, gdiplus::PixelFormat24bppRGB);
  EXPECT_EQ(memory.GetFormat(), ifMemoryBMP);
  EXPECT_EQ(memory.GetPixelDepth(), 24u);
  // Loaded through a stream, as bitmap or image; a metafile is no bitmap.
  TMemoryStream png;
  png.LoadFromFile(PictureFixturePath("sample.png"));
  png.SetPosition(0);
  const std::unique_ptr<TGPBitmap> bitmap = TGPBitmap::FromStream(png);
  EXPECT_EQ(bitmap->LastStatus(), Status::Ok);
  EXPECT_EQ(bitmap->GetFormat(), ifPNG);
  TMemoryStream wmf;
  wmf.LoadFromFile(PictureFixturePath("header.wmf"));
  wmf.SetPosition(0);
  EXPECT_EQ(TGPBitmap(wmf).LastStatus(), Status::NotImplemented);
  wmf.SetPosition(0);
  EXPECT_EQ(TGPImage(wmf, true).GetFormat(), ifWMF);
}

TEST(CloudGDIPImage, ImagesHandedOutCarryTheLastStatus) {
  TGPImage sample(PictureFixturePath("sample.png"));
  const std::unique_ptr<TGPImage> thumbnail = sample.GetThumbnailImage(8, 6);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->GetWidth(), 8u);
  EXPECT_EQ(thumbnail->LastStatus(), Status::Ok);
  EXPECT_EQ(thumbnail->GetFormat(), ifMemoryBMP);

  // A metafile has no thumbnail: the wrapper holds nothing and carries the failure.
  TGPImage wmf(PictureFixturePath("header.wmf"));
  const std::unique_ptr<TGPImage> none = wmf.GetThumbnailImage(8, 6);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Native(), nullptr);
  EXPECT_EQ(none->LastStatus(), Status::NotImplemented);

  TGPBitmap tile(2, 2);
  ASSERT_EQ(tile.SetPixel(1, 1, 0xFF0000FFu), Status::Ok);
  TGPTextureBrush texture(tile);
  ASSERT_EQ(texture.SetWrapMode(static_cast<WrapMode>(9)), Status::InvalidParameter);
  const std::unique_ptr<TGPImage> copy = texture.GetImage();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->LastStatus(), Status::InvalidParameter);  // the brush's, handed on
  ASSERT_NE(copy->Native(), nullptr);
  ARGB pixel = 0;
  ASSERT_EQ(gdiplus::GdipBitmapGetPixel(copy->Native(), 1, 1, &pixel), Status::Ok);
  EXPECT_EQ(pixel, 0xFF0000FFu);

  // Bitmaps also become platform bitmaps.
  std::unique_ptr<TBitmap> platform;
  ASSERT_EQ(tile.GetHBITMAP(0xFFFFFFFFu, platform), Status::Ok);
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(platform->Width(), 2);
}

TEST(CloudGDIPImage, AColourKeyedImageLeavesTheKeyedPixelsUntouched) {
  // A 4x4 image: magenta (the key) on the left half, navy on the right.
  TGPBitmap image(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      ASSERT_EQ(image.SetPixel(x, y, x < 2 ? 0xFFFF00FFu : 0xFF000080u), Status::Ok);
    }
  TGPImageAttributes keyed;
  ASSERT_EQ(keyed.SetColorKey(0xFFF000F0u, 0xFFFF10FFu), Status::Ok);
  const std::unique_ptr<TGPImageAttributes> clone = keyed.Clone();
  ASSERT_EQ(keyed.ClearColorKey(), Status::Ok);  // the clone keeps its key

  Sheet s(12, 12, 0xFF20C020u);
  ASSERT_EQ(s.Surface.DrawImage(&image, TGPRectF{4, 4, 4, 4}, 0, 0, 4, 4, gdiplus::UnitPixel,
                                clone.get()),
            Status::Ok);
  struct Probe {
    int x, y;
    ARGB colour;
  } const probes[] = {
      {4, 4, 0xFF20C020u}, {5, 7, 0xFF20C020u},  // keyed: the sheet shows through
      {6, 4, 0xFF000080u}, {7, 7, 0xFF000080u},  // the rest is drawn
      {2, 2, 0xFF20C020u}, {9, 9, 0xFF20C020u},  // outside the image
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    EXPECT_TRUE(ArgbNear(s.At(p.x, p.y), p.colour, 1));
  }
  // Without the key every pixel is drawn.
  Sheet plain(12, 12, 0xFF20C020u);
  ASSERT_EQ(
      plain.Surface.DrawImage(&image, TGPRectF{4, 4, 4, 4}, 0, 0, 4, 4, gdiplus::UnitPixel, &keyed),
      Status::Ok);
  EXPECT_TRUE(ArgbNear(plain.At(4, 4), 0xFFFF00FFu, 1));
}

TEST(CloudGDIPImage, TheFixedStreamAdapterNamesNothing) {
  auto* file = new TFileStream(PictureFixturePath("sample.png"), fmOpenRead);
  TStreamAdapter plain(*file);
  TStatStg stat;
  plain.Stat(stat, STATFLAG_DEFAULT);
  EXPECT_EQ(stat.Name, file->FileName());
  EXPECT_NE(stat.Name, "");
  EXPECT_EQ(stat.Size, file->Size());
  plain.Stat(stat, STATFLAG_NONAME);
  EXPECT_EQ(stat.Name, "");

  // Owning the file stream, it frees it; an image loads through it.
  TFixedStreamAdapter fixed(*file, soOwned);
  fixed.Stat(stat, STATFLAG_DEFAULT);
  EXPECT_EQ(stat.Name, "");
  EXPECT_EQ(stat.Size, file->Size());
  EXPECT_EQ(fixed.ClassName(), "TFixedStreamAdapter");
  TGPImage image(fixed);
  EXPECT_EQ(image.LastStatus(), Status::Ok);
  EXPECT_EQ(image.GetFormat(), ifPNG);
  // Saved through it as well.
  TMemoryStream out;
  TFixedStreamAdapter to(out);
  std::uint32_t count = 0, size = 0;
  ASSERT_EQ(gdiplus::GdipGetImageEncodersSize(&count, &size), Status::Ok);
  std::string block(size, '\0');
  auto* encoders = reinterpret_cast<gdiplus::ImageCodecInfo*>(block.data());
  ASSERT_EQ(gdiplus::GdipGetImageEncoders(count, size, encoders), Status::Ok);
  ASSERT_EQ(image.Save(to, encoders[1].Clsid), Status::Ok);  // "image/jpeg"
  EXPECT_GT(out.Size(), 100);
}

}  // namespace
}  // namespace nephora::test
