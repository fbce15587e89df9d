// The GDI+ picture: sizes by file name, assigning and loading with their notifications, local
// addresses, colour-keyed drawing of bitmaps, texture fills, and the encoder look-up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cloudgdip_support.h"
#include "cloudimage_support.h"
#include "imaging/CloudGDIPPicture.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/TempFolder.h"

namespace nephora::test {
namespace {

// A GDI+ picture defined in the test program: "RES://" names the program's resources.
class TTestGDIPPicture : public TWexGDIPPicture {
 protected:
  HINST ResourceInstance() const override { return &ImagingTestResources; }
};

// "change WxH" and "clear" in the order the picture fires them.
struct TGDIPEvents {
  std::vector<std::string> Events;
  void Attach(TWexGDIPPicture& P) {
    // The handler reads P's size when it fires, so each entry records the size after the change.
    // Both this object and P are captured by reference and must stay alive while the picture can
    // fire.
    P.OnChange = [this, &P](TObject*) {
      Events.push_back("change " + std::to_string(P.Width()) + "x" + std::to_string(P.Height()));
    };
    P.OnClear = [this](TObject*) { Events.push_back("clear"); };
  }
};

TEST(WexGDIPPicture, SizesFromTheFileNamesKind) {
  const TempFolder folder("gdippicture");
  struct Case {
    const char* fixture;
    const char* name;
    int width, height;
    bool found;
  } const cases[] = {
      {"sample.jpg", "a.jpeg", 40, 30, true},   {"sample-le.tif", "a.Tif", 40, 30, true},
      {"sample.png", "a.PNG", 40, 30, true},    {"sample.gif", "a.gif", 40, 30, true},
      {"sample-24.bmp", "a.bmp", 40, 30, true}, {"icon.ico", "a.ico", 0, 0, false},
      {"sample.png", "a.jpg", 0, 0, false},  // the extension chooses the reader
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Path() + "/" + c.name;
    // Writing the fixture under another name lets the extension, not the content, choose the
    // header reader. The extension's letter case does not matter ("a.Tif", "a.PNG").
    WriteFileAtomic(path, PictureFixture(c.fixture));
    TWexGDIPPicture picture;
    // A picture with nothing loaded reports no size from the name.
    EXPECT_FALSE(picture.GetImageSizesFromFileName(path));  // empty picture
    picture.LoadFromFile(path);
    EXPECT_FALSE(picture.Empty());
    // Loading takes its size from the name's reader, so the icon and the PNG named ".jpg" load as
    // 0x0 yet are not empty.
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    EXPECT_EQ(picture.GetImageSizesFromFileName(path), c.found);
    // Decoding gives the true size whatever the name.
    EXPECT_TRUE(picture.GetImageSizes());
    EXPECT_GT(picture.Width(), 0);
  }
}

TEST(WexGDIPPicture, NotificationsOfAssigningAndLoading) {
  const std::string png = PictureFixture("sample.png");
  TWexGDIPPicture other;
  LoadBytes(other, PictureFixture("sample.gif"));
  TBitmap drawn(12, 7);
  TPicture holder;
  holder.LoadFromFile(PictureFixturePath("sample.jpg"));
  TFont font;
  struct Case {
    const char* name;
    const TPersistent* source;
    // Notifications are expected in this order. Assigning nil fires a change and then a clear. An
    // unsupported class such as TFont fires nothing, yet the picture still ends up empty.
    std::vector<std::string> events;
    bool empty;
  } const cases[] = {
      {"nil", nullptr, {"change 40x30", "clear"}, true},  // the size is kept
      {"another GDI+ picture", &other, {"change 40x30"}, false},
      {"a bitmap", &drawn, {"change 12x7"}, false},
      {"a picture holder", &holder, {"change 40x30"}, false},
      {"another class", &font, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWexGDIPPicture picture;
    LoadBytes(picture, png);
    TGDIPEvents events;
    events.Attach(picture);
    // The handlers are attached after the load above, so only the assignment's notifications are
    // recorded.
    picture.Assign(c.source);
    EXPECT_EQ(events.Events, c.events);
    EXPECT_EQ(picture.Empty(), c.empty);
  }
  TWexGDIPPicture picture;
  TGDIPEvents events;
  events.Attach(picture);
  picture.LoadFromFile(PictureFixturePath("sample.png"));
  // Loading fires clear first, then change with the new size.
  EXPECT_EQ(events.Events, (std::vector<std::string>{"clear", "change 40x30"}));
  // A missing file empties the picture without any further notification, so the count stays at 2.
  picture.LoadFromFile(PictureFixturePath("missing.png"));
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(events.Events.size(), 2u);
  // An empty stream loads nothing.
  TMemoryStream nothing;
  picture.LoadFromStream(nothing);
  EXPECT_TRUE(picture.Empty());
}

TEST(WexGDIPPicture, LocalAddressesOnly) {
  struct Case {
    std::string url;
    std::string bytes;
  } const cases[] = {
      {"res://sample_png", PictureFixture("sample.png")},
      {"RES://", ""},
      {"FILE://", ""},
      {"file://" + PictureFixturePath("sample.gif"), PictureFixture("sample.gif")},
      {"https://images.fake.test/a.png", ""},  // never downloaded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    TTestGDIPPicture picture;
    picture.LoadFromURL(c.url);
    EXPECT_EQ(picture.Bytes(), c.bytes);
    EXPECT_EQ(picture.Empty(), c.bytes.empty());
    // ID stays empty whatever was loaded.
    EXPECT_TRUE(picture.ID.empty());
  }
}

TEST(WexGDIPPicture, ATransparentBitmapIsDrawnWithoutItsKeyColour) {
  // The sample's quarters: red, green / blue, white; its bottom-left pixel is blue.
  struct Case {
    const char* name;
    bool transparent;
    TTransparentMode mode;
    TColor fixed;
    ARGB red, blue;  // what shows at a red and at a blue pixel
  } const cases[] = {
      {"automatic", true, tmAuto, clWhite, 0xFFFF0000u, 0xFFFFFF00u},
      {"fixed red", true, tmFixed, clRed, 0xFFFFFF00u, 0xFF0000FFu},
      {"not transparent", false, tmAuto, clWhite, 0xFFFF0000u, 0xFF0000FFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWexGDIPPicture picture;
    picture.LoadFromFile(PictureFixturePath("sample-24.bmp"));
    picture.SetTransparent(c.transparent);
    picture.TransparentMode = c.mode;
    picture.TransparentColor = c.fixed;
    Sheet sheet(60, 50, 0xFFFFFF00u);
    // The 40x30 target matches the bitmap's size. So sheet (15, 15) is bitmap (5, 5) in the red
    // quarter, (15, 35) is (5, 25) in blue, (45, 15) is (35, 5) in green, and (55, 45) lies
    // outside.
    picture.GDIPDraw(sheet.Surface, TRect{10, 10, 50, 40});
    // In automatic mode the key is the bottom-left blue, so blue pixels show the yellow sheet. A
    // fixed red key makes the red pixels show the sheet instead.
    EXPECT_EQ(sheet.At(15, 15), c.red);
    EXPECT_EQ(sheet.At(15, 35), c.blue);
    EXPECT_EQ(sheet.At(45, 15), 0xFF00FF00u);
    EXPECT_EQ(sheet.At(55, 45), 0xFFFFFF00u);
    EXPECT_EQ(picture.PixelDepth(), 24);
    EXPECT_FALSE(picture.HasAlpha());
  }
  // A transparent bitmap is drawn at its own size from the corner of an integer rectangle.
  TWexGDIPPicture picture;
  picture.LoadFromFile(PictureFixturePath("sample-24.bmp"));
  picture.SetTransparent(true);
  Sheet sheet(60, 50, 0xFFFFFF00u);
  // The target is only 10x10, yet (45, 15) still shows green, which lies 35 pixels into the
  // bitmap.
  picture.GDIPDraw(sheet.Surface, TRect{10, 10, 20, 20});
  EXPECT_EQ(sheet.At(45, 15), 0xFF00FF00u);
}

TEST(WexGDIPPicture, TextureFillsTileTheImage) {
  TWexGDIPPicture picture;
  picture.LoadFromFile(PictureFixturePath("sample.png"));
  for (const bool path : {false, true}) {
    SCOPED_TRACE(path);
    Sheet sheet(100, 70);
    if (path) {
      const auto square = PolygonPath({{0, 0}, {100, 0}, {100, 70}, {0, 70}});
      picture.FillPath(sheet.Surface, *square);
    } else {
      picture.FillRect(sheet.Surface, MakeRect(0.0f, 0.0f, 100.0f, 70.0f));
    }
    // Tiles of 40 x 30 from (0, 0).
    EXPECT_EQ(sheet.At(5, 5), 0xFFFF0000u);
    // (45, 5) is x 5 of the second tile, which is red. (65, 5) is x 25, which is green. (85, 35)
    // is (5, 5) of a lower tile, red. (5, 50) is y 20, the blue quarter.
    EXPECT_EQ(sheet.At(45, 5), 0xFFFF0000u);
    EXPECT_EQ(sheet.At(65, 5), 0xFF00FF00u);
    EXPECT_EQ(sheet.At(85, 35), 0xFFFF0000u);
    EXPECT_EQ(sheet.At(5, 50), 0xFF0000FFu);
  }
}

TEST(WexGDIPPicture, DrawOnACanvasAndTheFormFile) {
  TWexGDIPPicture picture;
  picture.LoadFromFile(PictureFixturePath("sample-24.bmp"));
  TCanvas canvas(60, 50);
  canvas.Brush.Color = clYellow;
  canvas.FillRect({0, 0, 60, 50});
  picture.SetTransparent(true);
  // The 5x5 target is ignored for a bitmap. So (45, 35) maps to bitmap (35, 25) in the white
  // quarter, and the keyed blue at (15, 35) leaves the yellow canvas showing.
  picture.Draw(canvas, {10, 10, 15, 15});  // a bitmap: unscaled, blue left out
  EXPECT_TRUE(ColorNear(canvas.Pixels(15, 15), clRed));
  EXPECT_TRUE(ColorNear(canvas.Pixels(15, 35), clYellow));
  EXPECT_TRUE(ColorNear(canvas.Pixels(45, 35), clWhite));

  TMemoryStream data;
  // WriteData and ReadData round-trip the stored bytes and the size, and ReadData fires no
  // OnChange.
  picture.WriteData(data);
  data.SetPosition(0);
  TWexGDIPPicture copy;
  int changes = 0;
  copy.OnChange = [&changes](TObject*) { ++changes; };
  copy.ReadData(data);
  EXPECT_EQ(copy.Bytes(), picture.Bytes());
  EXPECT_EQ(copy.Width(), 40);
  EXPECT_EQ(changes, 0);
}

TEST(WexGDIPPicture, EncodersByType) {
  struct Case {
    TImageType type;
    const char* mime;
  } const cases[] = {{itPNG, "image/png"},
                     {itBMP, "image/bmp"},
                     {itJPEG, "image/jpeg"},
                     {itTIFF, "image/tiff"},
                     {itGIF, "image/gif"}};
  std::uint32_t count = 0;
  std::uint32_t size = 0;
  ASSERT_EQ(gdiplus::GdipGetImageEncodersSize(&count, &size), gdiplus::Ok);
  std::vector<gdiplus::ImageCodecInfo> encoders(count);
  ASSERT_EQ(gdiplus::GdipGetImageEncoders(count, size, encoders.data()), gdiplus::Ok);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mime);
    // Each type must give a non-empty id that matches an installed encoder with the expected MIME
    // type.
    const TGUID id = GetCLSID(c.type);
    EXPECT_NE(id, TGUID{});
    bool matched = false;
    for (const auto& e : encoders) matched |= e.Clsid == id && std::string(e.MimeType) == c.mime;
    EXPECT_TRUE(matched);
  }
  // A type value outside the listed cases gives the empty TGUID.
  EXPECT_EQ(GetCLSID(static_cast<TImageType>(7)), TGUID{});
  // The stream of a bitmap holds its file bytes from the start.
  TBitmap bitmap(3, 2);
  // CreateStream returns a stream at position 0 holding as many bytes as SaveToStream writes for
  // the same bitmap.
  const auto stream = CreateStream(bitmap);
  EXPECT_EQ(stream->Position(), 0);
  TMemoryStream saved;
  bitmap.SaveToStream(saved);
  EXPECT_EQ(stream->Size(), saved.Size());
}

}  // namespace
}  // namespace nephora::test
