// The image control: placements, the URL and picture setters, automatic size, the design-time
// frame, the forwarded events, form files and the palette.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/pictures_support.h"
#include "cloudimage_support.h"
#include "imaging/CloudImage.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Streams.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

// Any channel below 200 counts as ink, so light fringes from smoothing stay background.
bool Painted(TColor C) {
  return GetRValue(C) < 200 || GetGValue(C) < 200 || GetBValue(C) < 200;
}

// The control painted on a white canvas of its own size: the box of the painted pixels.
TRect PaintedBox(TWexCloudImage& Image, TCanvas& Canvas) {
  // The canvas is filled white first, so only pixels the control draws itself can be counted.
  Canvas.Brush.Color = clWhite;
  Canvas.FillRect({0, 0, Canvas.Width(), Canvas.Height()});
  Image.PaintTo(Canvas, 0, 0);
  // The box starts inverted, with left at the width and right at 0. With no painted pixel it stays
  // {W, H, 0, 0}, which the tests read as "nothing drawn".
  TRect box{Canvas.Width(), Canvas.Height(), 0, 0};
  for (int y = 0; y < Canvas.Height(); ++y)
    for (int x = 0; x < Canvas.Width(); ++x)
      if (Painted(Canvas.Pixels(x, y))) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

TEST(WexCloudImage, PlacementsOfThePicture) {
  // Corner: what the probes check at the box's top-left corner, where the picture's own
  // corner lands (blue, with green below it) unless it was shrunk, which blends its edges.
  enum { none, blue, blueAndGreen };
  // W and H are the control's size, w and h the pattern picture's size. Worked examples: top right
  // puts 20 wide at 50 − 20 = 30; centre gives (50 − 20) / 2 = 15 and (50 − 10) / 2 = 20. For the
  // aspect layouts, 200×100 in 100×100 scales by 0.5 to 100×50, and 30×60 scales by 100/60 to
  // 50×100. Shrink clamps each side on its own, so 80×20 becomes 50×20.
  struct Case {
    const char* name;
    TPicturePosition position;
    int W, H, w, h;
    TRect box;
    int corner;
  } const cases[] = {
      {"top left", bpTopLeft, 50, 50, 20, 10, {0, 0, 20, 10}, blueAndGreen},
      {"top right", bpTopRight, 50, 50, 20, 10, {30, 0, 50, 10}, blueAndGreen},
      {"bottom left", bpBottomLeft, 50, 50, 20, 10, {0, 40, 20, 50}, blueAndGreen},
      {"bottom right", bpBottomRight, 50, 50, 20, 10, {30, 40, 50, 50}, blueAndGreen},
      {"centre", bpCenter, 50, 50, 20, 10, {15, 20, 35, 30}, blueAndGreen},
      // A larger centred picture is drawn from (0, 0).
      {"centre, larger than the control", bpCenter, 50, 50, 80, 60, {0, 0, 50, 50}, blueAndGreen},
      {"top right, larger", bpTopRight, 50, 50, 80, 60, {0, 0, 50, 50}, blueAndGreen},
      {"tiled", bpTiled, 25, 25, 10, 10, {0, 0, 25, 25}, blueAndGreen},
      {"stretched", bpStretched, 50, 40, 20, 10, {0, 0, 50, 40}, blue},
      {"aspect, wide", bpStretchedWithAspectRatio, 100, 100, 200, 100, {0, 0, 100, 50}, none},
      {"aspect, tall", bpStretchedWithAspectRatio, 100, 100, 30, 60, {0, 0, 50, 100}, blue},
      {"aspect, small", bpStretchedWithAspectRatio, 100, 100, 20, 10, {0, 0, 100, 50}, blue},
      {"shrink, larger", bpShrink, 50, 50, 80, 20, {0, 0, 50, 20}, blue},
      {"shrink, smaller", bpShrink, 50, 50, 20, 10, {0, 0, 20, 10}, blueAndGreen},
      {"shrink with aspect, larger",
       bpShrinkWithAspectRatio,
       100,
       100,
       200,
       100,
       {0, 0, 100, 50},
       none},
      {"shrink with aspect, smaller",
       bpShrinkWithAspectRatio,
       100,
       100,
       20,
       10,
       {0, 0, 20, 10},
       blueAndGreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = MakeComponent<TWexCloudImage>();
    image->Width = c.W;
    image->Height = c.H;
    image->SetPicturePosition(c.position);
    test::LoadBytes(*image->WebPicture(), test::PatternPng(c.w, c.h));
    TCanvas canvas(c.W, c.H);
    EXPECT_EQ(PaintedBox(*image, canvas), c.box);
    // The pattern's top row is blue and its left column green, so an unscaled corner shows blue,
    // and green two rows below it.
    if (c.corner != none) {
      EXPECT_TRUE(test::ColorNear(canvas.Pixels(c.box.Left, c.box.Top), clBlue, 40));
    }
    if (c.corner == blueAndGreen) {
      EXPECT_TRUE(test::ColorNear(canvas.Pixels(c.box.Left, c.box.Top + 2), clLime, 40));
    }
  }
}

TEST(WexCloudImage, TilesOverlapByOneRowAndNothingIsTiledWithoutASize) {
  auto image = MakeComponent<TWexCloudImage>();
  image->Width = 25;
  image->Height = 25;
  image->SetPicturePosition(bpTiled);
  test::LoadBytes(*image->WebPicture(), test::PatternPng(10, 10));
  TCanvas canvas(25, 25);
  PaintedBox(*image, canvas);
  // Each tile's top row is blue, its left column green: rows start at 0, 9 and 18, columns
  // at 0, 10 and 20.
  for (int y = 0; y < 25; ++y) {
    SCOPED_TRACE(y);
    // Rows step by 9 though the tile is 10 tall, so each tile row covers the last row of the one
    // above. Columns step by the full 10. The probes at x = 5 and y = 5 sit inside tiles, where
    // the pattern is red.
    const bool rowStart = y == 0 || y == 9 || y == 18;
    EXPECT_TRUE(test::ColorNear(canvas.Pixels(5, y), rowStart ? clBlue : clRed));
  }
  for (int x = 0; x < 25; ++x) {
    SCOPED_TRACE(x);
    const bool columnStart = x == 0 || x == 10 || x == 20;
    EXPECT_TRUE(test::ColorNear(canvas.Pixels(x, 5), columnStart ? clLime : clRed));
  }
  // Bytes that decode to no size: not empty, but nothing to tile (and no endless loop).
  test::LoadBytes(*image->WebPicture(), "no image here");
  // Bytes that decode to no size must give the empty box.
  EXPECT_EQ(PaintedBox(*image, canvas), (TRect{25, 25, 0, 0}));
  // A control without width draws nothing in the aspect-ratio layouts.
  test::LoadBytes(*image->WebPicture(), test::PatternPng(10, 10));
  image->SetPicturePosition(bpStretchedWithAspectRatio);
  // With width 0 the aspect-ratio layout has nothing to scale to, and nothing may be drawn.
  image->Width = 0;
  EXPECT_EQ(PaintedBox(*image, canvas), (TRect{25, 25, 0, 0}));
}

TEST(WexCloudImage, ANewControlAndTheDesignTimeFrame) {
  auto image = MakeComponent<TWexCloudImage>();
  // A new control is 100×100, top-left placed, with Async, AutoSize and CheckContentLength off and
  // an empty picture.
  EXPECT_EQ(image->Width, 100);
  EXPECT_EQ(image->Height, 100);
  EXPECT_EQ(image->PicturePosition(), bpTopLeft);
  EXPECT_FALSE(image->Async);
  EXPECT_FALSE(image->AutoSize);
  EXPECT_FALSE(image->CheckContentLength);
  EXPECT_TRUE(image->WebPicture()->Empty());
  EXPECT_EQ(image->Version(), "1.0.1.1");
  // Version is read-only: the setter leaves the reported text unchanged.
  image->SetVersion("2.0.0.0");
  EXPECT_EQ(image->Version(), "1.0.1.1");

  TCanvas canvas(100, 100);
  EXPECT_EQ(PaintedBox(*image, canvas), (TRect{100, 100, 0, 0}));  // nothing at run time
  // In design mode with no picture a black dash-dot frame covers the full control. A white centre
  // shows it is only a frame, and more than 10 unpainted pixels on the top row show the dashes.
  image->SetDesigning(true);
  EXPECT_EQ(PaintedBox(*image, canvas), (TRect{0, 0, 100, 100}));
  EXPECT_TRUE(test::ColorNear(canvas.Pixels(0, 0), clBlack));
  EXPECT_TRUE(test::ColorNear(canvas.Pixels(50, 50), clWhite));  // a frame only
  int gaps = 0;                                                  // dash-dot: the top edge has gaps
  for (int x = 0; x < 100; ++x) gaps += !Painted(canvas.Pixels(x, 0));
  EXPECT_GT(gaps, 10);
}

// The fake service answers /a.png with a PNG and /gone.png with a 404. The handlers record only
// what comes from this control, and progress is checked against the PNG's total size.
TEST(WexCloudImage, URLIsLoadedOnceAndAnEmptyOneClears) {
  test::FakeService fake{test::FakeService::Options{{"images.fake.test"}}};
  const std::string png = test::PatternPng(320, 200);
  test::FakeReply reply;
  reply.Headers = {{"Content-Type", "image/png"}};
  reply.Body = png;
  fake.On("GET", "/a.png").Reply(reply);
  fake.On("GET", "/gone.png").Reply(test::FakeReply::Text(404, "", "text/plain"));

  auto image = MakeComponent<TWexCloudImage>();
  std::vector<std::string> seen;
  image->OnDownLoadComplete = [&](TObject* Sender) {
    seen.push_back(Sender == image.get() ? "complete" : "complete from another sender");
  };
  image->OnDownLoadError = [&](TObject* Sender, const std::string& Text) {
    seen.push_back(Sender == image.get() ? Text : "error from another sender");
  };
  image->OnDownLoadProgress = [&](TObject* Sender, std::uint32_t, std::uint32_t Total) {
    if (Sender != image.get() || Total != png.size()) seen.push_back("bad progress");
  };
  bool cancelAsked = false;
  image->OnDownLoadCancel = [&](TObject* Sender, bool&) { cancelAsked = Sender == image.get(); };
  image->SetURL(fake.Url("/a.png"));
  image->SetURL(fake.Url("/a.png"));  // the same text: nothing
  // Setting the same URL text a second time makes no request, and only one completion is seen.
  EXPECT_EQ(fake.RequestCount(), 1u);
  EXPECT_EQ(seen, std::vector<std::string>{"complete"});
  EXPECT_TRUE(cancelAsked);
  EXPECT_EQ(image->WebPicture()->Bytes(), png);
  // Width stays at 100 because AutoSize is off.
  EXPECT_EQ(image->Width, 100);  // AutoSize off

  image->SetURL(fake.Url("/gone.png"));
  // A 404 is reported through OnDownLoadError with the URL in its text, and the bytes from the
  // earlier download are kept.
  EXPECT_EQ(seen.back(), "Cannot open URL " + fake.Url("/gone.png"));
  EXPECT_EQ(image->WebPicture()->Bytes(), png);  // kept

  // An empty URL clears the picture and its bytes.
  image->SetURL("");
  EXPECT_TRUE(image->WebPicture()->Empty());
  EXPECT_TRUE(image->WebPicture()->Bytes().empty());
}

TEST(WexCloudImage, AutoSizeTakesThePicturesSize) {
  const test::TempFolder folder("cloudimage");
  const std::string file = folder.Path() + "/wide.png";
  WriteFileAtomic(file, test::PatternPng(320, 200));
  for (const bool autoSize : {false, true}) {
    SCOPED_TRACE(autoSize);
    auto image = MakeComponent<TWexCloudImage>();
    image->AutoSize = autoSize;
    image->SetURL("FILE://" + file);
    EXPECT_EQ(image->Width, autoSize ? 320 : 100);
    EXPECT_EQ(image->Height, autoSize ? 200 : 100);
    // Assigning a picture copies it.
    TCloudPicture small;
    test::LoadBytes(small, test::PatternPng(30, 20));
    image->SetWebPicture(&small);
    EXPECT_NE(image->WebPicture(), &small);
    EXPECT_EQ(image->WebPicture()->Bytes(), small.Bytes());
    EXPECT_EQ(image->Width, autoSize ? 30 : 100);
    // The bytes are saved exactly as held.
    image->SaveToFile(folder.Path() + "/saved.png");
    EXPECT_EQ(ReadFileBytes(folder.Path() + "/saved.png"), small.Bytes());
  }
}

// Writes Root as a form into memory and returns the stream's bytes unchanged as a string.
std::string WriteForm(TComponent& Root) {
  TMemoryStream out;
  TWriter(out).WriteRootComponent(Root);
  return std::string(out.Memory(), static_cast<std::size_t>(out.Size()));
}

TEST(WexCloudImage, AFormKeepsThePictureBytesAndLoadsTheURLWithItsSettings) {
  // The picture's bytes go through a form file unchanged.
  auto image = MakeComponent<TWexCloudImage>();
  image->SetName("Image1");
  test::LoadBytes(*image->WebPicture(), test::PictureFixture("sample.jpg"));
  image->SetPicturePosition(bpCenter);
  {
    TStringStream in(WriteForm(*image));
    auto copy = MakeComponent<TWexCloudImage>();
    int changes = 0;
    // The handler is set before reading, so a count of 0 shows that loading the picture from a
    // form fires no OnChange.
    copy->WebPicture()->OnChange = [&changes](TObject*) { ++changes; };
    TReader(in).ReadRootComponent(*copy);
    EXPECT_EQ(copy->WebPicture()->Bytes(), test::PictureFixture("sample.jpg"));
    EXPECT_EQ(copy->WebPicture()->Width(), 40);
    EXPECT_FALSE(copy->WebPicture()->Empty());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(copy->PicturePosition(), bpCenter);
  }

  // Async and CheckContentLength are in force for the URL, written before or after them.
  test::FakeService fake{test::FakeService::Options{{"images.fake.test"}}};
  test::FakeReply unsized;
  unsized.Body = "abc";
  unsized.Framing = test::FakeReply::NoLength;
  // Repeat lets the same route answer both forms.
  fake.On("GET", "/unsized").Reply(unsized).Repeat();
  const std::string url = fake.Url("/unsized");
  // The two forms hold the same properties in opposite orders. Either way, being Busy right after
  // reading shows the download runs on a thread. The reply sent with no length, under
  // CheckContentLength, is reported as "Image size is 0".
  const std::string forms[] = {
      "nephora-form 1\ncomponent TWexCloudImage Image1\n  Async = True\n"
      "  CheckContentLength = True\n  URL = \"" +
          url + "\"\nend\n",
      "nephora-form 1\ncomponent TWexCloudImage Image1\n  URL = \"" + url +
          "\"\n  CheckContentLength = True\n  Async = True\nend\n",
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form);
    TStringStream in(form);
    auto read = MakeComponent<TWexCloudImage>();
    std::vector<std::string> errors;
    read->OnDownLoadError = [&errors](TObject*, const std::string& Text) {
      errors.push_back(Text);
    };
    TReader(in).ReadRootComponent(*read);
    EXPECT_TRUE(read->WebPicture()->Busy());  // on the download thread
    EXPECT_TRUE(errors.empty());
    // ASSERT ends this case if the download never finishes within PumpUntil's wait.
    ASSERT_TRUE(test::PumpUntil([&] { return !read->WebPicture()->Busy(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"Image size is 0"});
    EXPECT_EQ(read->URL(), url);
  }
}

// The control is destroyed mid-download after two progress events. The test waits up to 5 s for
// the download thread to queue its last step, then drains the queue for up to 1 s. Progress must
// still be 2, so no event reaches the destroyed control's handler.
TEST(WexCloudImage, DestroyingTheControlDuringADownloadIsClean) {
  test::FakeService fake{test::FakeService::Options{{"images.fake.test"}}};
  test::FakeReply stalled;
  stalled.Headers = {{"Content-Type", "image/png"}};
  stalled.Body = test::PatternPng(10, 10);
  stalled.StallAfter = 20;
  fake.On("GET", "/stalled").Reply(stalled);
  auto image = MakeComponent<TWexCloudImage>();
  int progress = 0;
  image->OnDownLoadProgress = [&progress](TObject*, std::uint32_t, std::uint32_t) { ++progress; };
  image->Async = true;
  image->SetURL(fake.Url("/stalled"));
  ASSERT_TRUE(test::PumpUntil([&] { return progress == 2; }));
  image.reset();
  // The thread ends (its last step queued) long before the idle time-out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polls every 2 ms until the thread has queued something or the 5 s deadline passes.
  while (TThread::QueuedCount() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GT(TThread::QueuedCount(), 0u);
  test::PumpUntil([] { return TThread::QueuedCount() == 0; }, std::chrono::seconds(1));
  EXPECT_EQ(progress, 2);
}

}  // namespace
}  // namespace nephora
