// The URL picture without the network: loading and measuring, assigning, resource and file
// addresses, the GIF test and drawing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/pictures_support.h"
#include "cloudimage_support.h"
#include "imaging/CloudImage.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Resources.h"
#include "platform/objects/Streams.h"

namespace nephora {
namespace {

using test::PictureFixture;
using test::PictureFixturePath;
using test::TPictureEvents;

// Each case loads through a stream and expects exactly one change event whose size already holds
// the decoded dimensions, so the picture must be measured before OnChange fires. Bytes no decoder
// accepts still load: they report 0x0, yet Empty() is false and Bytes() returns them whole.
TEST(CloudPicture, EveryFormatIsMeasuredBeforeTheChangeIsSignalled) {
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;
  } const cases[] = {
      {"png", PictureFixture("sample.png"), 40, 30},
      {"jpeg", PictureFixture("sample.jpg"), 40, 30},
      {"gif", PictureFixture("sample.gif"), 40, 30},
      {"bmp", PictureFixture("sample-24.bmp"), 40, 30},
      {"tiff", PictureFixture("sample-be.tif"), 40, 30},
      {"not an image", "these are no pixels", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCloudPicture picture;
    EXPECT_TRUE(picture.Empty());
    TPictureEvents events;
    events.Attach(picture);
    // From the beginning, whatever the stream's position.
    TStringStream in(c.bytes);
    // Moving to position 3 makes a load that read from the current position lose the first three
    // bytes, so Bytes() would then differ from c.bytes.
    in.SetPosition(3);
    picture.LoadFromStream(in);
    EXPECT_EQ(events.Events, std::vector<std::string>{"change " + std::to_string(c.width) + "x" +
                                                      std::to_string(c.height)});
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Bytes(), c.bytes);
    TMemoryStream out;
    // One byte is written first so the saved image must land after it. A save that rewound the
    // stream would overwrite it, and one that replaced the contents would drop it; either way the
    // result would not equal "x" + bytes.
    out.WriteBuffer("x", 1);
    picture.SaveToStream(out);  // at the stream's position, unchanged
    EXPECT_EQ(std::string(out.Memory(), static_cast<std::size_t>(out.Size())), "x" + c.bytes);
  }
}

// An unreadable file leaves Empty() true while Bytes() still returns the PNG loaded before. No
// second change event is raised, so a failed load cannot be told apart by events alone.
TEST(CloudPicture, AFileIsLoadedAndAnUnreadableOneEmptiesThePictureSilently) {
  TCloudPicture picture;
  TPictureEvents events;
  events.Attach(picture);
  picture.LoadFromFile(PictureFixturePath("sample.png"));
  EXPECT_EQ(events.Events, std::vector<std::string>{"change 40x30"});
  picture.LoadFromFile(PictureFixturePath("no-such-file.png"));
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.Bytes(), PictureFixture("sample.png"));  // kept, not shown
  EXPECT_EQ(events.Events.size(), 1u);
}

// The picture starts from the JPEG in every case. A nil source or a holder without a graphic
// clears it to 0x0 with one change event. A source of a class the picture cannot take keeps the
// JPEG bytes and raises no event, yet Empty() then reads true.
TEST(CloudPicture, AssignTakesTheBytesOfEachKindOfSource) {
  const std::string png = PictureFixture("sample.png");
  TCloudPicture other;
  test::LoadBytes(other, png);
  TPicture holder;
  holder.LoadFromFile(PictureFixturePath("sample.gif"));
  TPicture emptyHolder;
  TBitmap drawn(12, 7);
  TMemoryStream drawnBytes;
  // The expected bytes for the bitmap case are whatever TBitmap::SaveToStream writes, so Assign
  // must store that output unchanged and measure it as 12x7.
  drawn.SaveToStream(drawnBytes);
  TFont font;

  struct Case {
    const char* name;
    const TPersistent* source;
    std::string bytes;  // afterwards
    bool empty;
    std::vector<std::string> events;
  } const cases[] = {
      {"nil", nullptr, "", true, {"change 0x0"}},
      {"picture", &other, png, false, {"change 40x30"}},
      {"picture holder", &holder, PictureFixture("sample.gif"), false, {"change 40x30"}},
      {"holder without graphic", &emptyHolder, "", true, {"change 0x0"}},
      {"bitmap",
       &drawn,
       std::string(drawnBytes.Memory(), drawnBytes.Size()),
       false,
       {"change 12x7"}},
      {"another class", &font, PictureFixture("sample.jpg"), true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCloudPicture picture;
    test::LoadBytes(picture, PictureFixture("sample.jpg"));
    TPictureEvents events;
    events.Attach(picture);
    picture.Assign(c.source);
    EXPECT_EQ(picture.Bytes(), c.bytes);
    EXPECT_EQ(picture.Empty(), c.empty);
    EXPECT_EQ(events.Events, c.events);
  }
}

// The scheme and the resource name match in any letter case. ID is set to the URL even when
// nothing loads. A successful load raises exactly one event, and a failed one raises none.
TEST(CloudPicture, ResourceAndFileAddressesInAnyLetterCase) {
  const std::string png = PictureFixture("sample.png");
  const std::string gif = PictureFixture("sample.gif");
  const std::string file = PictureFixturePath("sample.gif");
  struct Case {
    std::string url;
    std::string bytes;  // "" when nothing loads
  } const cases[] = {
      {"RES://SAMPLE_PNG", png}, {"res://sample_png", png},
      {"ReS://Sample_Png", png}, {"RES://", ""},
      {"res://NOPE", ""},        {"FILE://" + file, gif},
      {"file://" + file, gif},   {"File://" + file, gif},
      {"FILE://", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // This subclass points ResourceInstance at the test program's resources. The plain
    // TCloudPicture at the end of the test resolves the same address to nothing.
    test::TTestCloudPicture picture;
    TPictureEvents events;
    events.Attach(picture);
    picture.LoadFromURL(c.url);
    EXPECT_EQ(picture.ID, c.url);
    EXPECT_EQ(picture.Bytes(), c.bytes);
    EXPECT_EQ(events.Events.size(), c.bytes.empty() ? 0u : 1u);
    EXPECT_EQ(picture.Empty(), c.bytes.empty());
  }
  // The library's own module holds no resources.
  TCloudPicture plain;
  plain.LoadFromURL("RES://SAMPLE_PNG");
  EXPECT_TRUE(plain.Bytes().empty());
}

// A missing resource number raises EResNotFound. A missing resource name raises nothing and keeps
// the bytes loaded before.
TEST(CloudPicture, ResourcesByNumberAndName) {
  TCloudPicture picture;
  picture.LoadFromResourceID(&test::ImagingTestResources, 5);
  EXPECT_EQ(picture.Bytes(), PictureFixture("sample.gif"));
  EXPECT_THROW(picture.LoadFromResourceID(&test::ImagingTestResources, 99), EResNotFound);
  picture.LoadFromResourceName(&test::ImagingTestResources, "NOPE");
  EXPECT_EQ(picture.Bytes(), PictureFixture("sample.gif"));
}

// At least five bytes are needed, beginning "GIF8". "GIF8x" passing shows the fifth byte is not
// examined, and "GIF7a" fails on its fourth byte.
TEST(CloudPicture, IsGIFNeedsFiveBytes) {
  struct Case {
    std::string bytes;
    bool gif;
  } const cases[] = {{"GIF8", false},  {"GIF89", true},
                     {"GIF8x", true},  {PictureFixture("sample.gif"), true},
                     {"GIF7a", false}, {"", false}};
  for (const auto& c : cases) {
    // Only eight bytes go into the trace, so the whole GIF fixture is not printed.
    SCOPED_TRACE(c.bytes.substr(0, 8));
    TCloudPicture picture;
    test::LoadBytes(picture, c.bytes);
    EXPECT_EQ(picture.IsGIF(), c.gif);
  }
}

// The 40x30 sample is drawn at twice its size over yellow. For the bitmap, the blue quarter must
// show the yellow background, because its bottom-left blue pixel is taken as transparent. A
// tolerance of 8 allows for scaling blur.
TEST(CloudPicture, DrawsScaledAndLeavesABitmapsTransparentColourOut) {
  // The sample: red, green, blue and white quarters; a bitmap's bottom-left pixel is blue.
  struct Case {
    const char* file;
    TColor blueQuarter;  // what shows where the image is blue
  } const cases[] = {{"sample.png", clBlue}, {"sample-24.bmp", clYellow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TCloudPicture picture;
    picture.LoadFromFile(PictureFixturePath(c.file));
    TCanvas canvas(100, 80);
    canvas.Brush.Color = clYellow;
    canvas.FillRect({0, 0, 100, 80});
    // The rectangle is 80x60, twice 40x30, so the quarters cover x 10..50 and 50..90 and y 10..40
    // and 40..70. Each probe below falls inside one quarter, and (5,5) and (95,75) fall outside
    // the rectangle.
    picture.Draw(canvas, {10, 10, 90, 70});  // doubled
    EXPECT_TRUE(test::ColorNear(canvas.Pixels(5, 5), clYellow));
    EXPECT_TRUE(test::ColorNear(canvas.Pixels(20, 20), clRed, 8));
    EXPECT_TRUE(test::ColorNear(canvas.Pixels(80, 20), clLime, 8));
    EXPECT_TRUE(test::ColorNear(canvas.Pixels(20, 60), c.blueQuarter, 8));
    EXPECT_TRUE(test::ColorNear(canvas.Pixels(80, 60), clWhite, 8));
    EXPECT_TRUE(test::ColorNear(canvas.Pixels(95, 75), clYellow));
  }
  TCloudPicture empty;
  TCanvas canvas(10, 10);
  // An empty picture draws nothing, so the untouched canvas is expected to stay white.
  empty.Draw(canvas, {0, 0, 10, 10});
  EXPECT_TRUE(test::ColorNear(canvas.Pixels(5, 5), clWhite));
}

TEST(CloudPicture, AnotherGraphicTakesThePixels) {
  TCloudPicture picture;
  picture.LoadFromFile(PictureFixturePath("sample.png"));
  TBitmap bitmap;
  // The bitmap takes the decoded pixels, not the file bytes. Its width is 40, and (30,5) lies in
  // the top-right green quarter.
  bitmap.Assign(&picture);
  EXPECT_EQ(bitmap.Width(), 40);
  EXPECT_TRUE(test::ColorNear(bitmap.Canvas().Pixels(30, 5), clLime));
}

}  // namespace
}  // namespace nephora
