// Downloads of the URL picture against loopback image servers (HTTPS and HTTP): the
// request, the replies it accepts and refuses, progress and cancel, the download thread and
// destroying the picture while it runs.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../platform/pictures_support.h"
#include "cloudimage_support.h"
#include "imaging/CloudImage.h"
#include "platform/net/Http.h"
#include "platform/system/Threads.h"
#include "support/FakeService.h"

namespace nephora {
namespace {

using test::FakeReply;
using test::TPictureEvents;

const char* const kAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,image/apng,*/"
    "*;q=0.8,application/signed-exchange;v=b3;q=0.9";
const char* const kAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/103.0.0.0 Safari/537.36";

FakeReply Image(const std::string& Bytes, const char* Type = "image/png") {
  FakeReply r;
  r.Status = 200;
  if (Type != nullptr) r.Headers.push_back({"Content-Type", Type});
  r.Body = Bytes;
  return r;
}

// An image reply sent in pieces of Size bytes, each after Delay.
FakeReply SlowImage(const std::string& Bytes, std::size_t Size, int DelayMs) {
  FakeReply r = Image(Bytes);
  r.PieceSize = Size;
  r.PieceDelay = std::chrono::milliseconds(DelayMs);
  return r;
}

// Short idle time-outs for the stalled replies, restored afterwards.
class ShortHttpTimeouts {
 public:
  ShortHttpTimeouts() : FSaved(HttpDefaultTimeouts()) {
    SetHttpDefaultTimeouts(THttpTimeouts{5000, 700, 1, 30});
  }
  ~ShortHttpTimeouts() { SetHttpDefaultTimeouts(FSaved); }

 private:
  THttpTimeouts FSaved;
};

class CloudPictureDownload : public ::testing::Test {
 protected:
  void SetUp() override { PumpAll(); }
  void TearDown() override { PumpAll(); }
  static void PumpAll() {
    for (int i = 0; i < 100 && CheckSynchronize(0); ++i) {
    }
  }

  // The events, in order, of a download of Url on the calling thread.
  std::vector<std::string> DownloadNow(const std::string& Url, bool CheckLength = false) {
    TCloudPicture picture;
    test::LoadBytes(picture, previous);
    picture.Asynch = false;
    picture.CheckContentLength = CheckLength;
    TPictureEvents events;
    events.Attach(picture);
    picture.LoadFromURL(Url);
    EXPECT_TRUE(events.AllOnMainThread());
    EXPECT_FALSE(picture.Busy());
    loaded = picture.Bytes();
    return events.Events;
  }

  test::FakeService fake{test::FakeService::Options{{"images.fake.test"}}};
  test::FakeService plain{test::FakeService::Options{{"plain.fake.test"}, false}};
  const std::string png = test::PictureFixture("sample.png");
  const std::string previous = test::PictureFixture("sample.gif");
  std::string loaded;
};

TEST_F(CloudPictureDownload, TheRequestCarriesTheTwoHeadersAndAsksForNoEncoding) {
  fake.On("GET", "/a.png").Reply(Image(png));
  plain.On("GET", "/a.png").Reply(Image(png));
  for (auto* server : {&fake, &plain}) {
    SCOPED_TRACE(server->Url());
    const auto events = DownloadNow(server->Url("/a.png"));
    EXPECT_EQ(events.back(), "complete");
    EXPECT_EQ(loaded, png);
    const test::RecordedRequest r = server->Request(0);
    EXPECT_EQ(r.RequestLine, "GET /a.png HTTP/1.1");
    std::vector<std::string> names;
    for (const auto& [name, value] : r.Headers)
      if (name == "accept" || name == "User-Agent") names.push_back(name + ": " + value);
    EXPECT_EQ(names, (std::vector<std::string>{std::string("accept: ") + kAccept,
                                               std::string("User-Agent: ") + kAgent}));
    EXPECT_FALSE(r.HasHeader("Accept-Encoding"));
    EXPECT_TRUE(r.Body.empty());
  }
}

TEST_F(CloudPictureDownload, RepliesAndTheirOutcomes) {
  const std::string total = std::to_string(png.size());
  FakeReply unsized = Image(png, nullptr);
  unsized.Framing = FakeReply::NoLength;
  fake.On("GET", "/unsized").Reply(unsized).Repeat();
  fake.On("GET", "/a.png").Reply(Image(png)).Repeat();
  fake.On("GET", "/page").Reply(FakeReply::Text(200, "<p>no</p>", "text/html"));
  fake.On("GET", "/missing").Reply(FakeReply::Text(404, "gone", "image/png"));
  fake.On("GET", "/r1").Reply(FakeReply::Redirect(302, "/r2"));
  fake.On("GET", "/r2").Reply(FakeReply::Redirect(301, "https://images.fake.test/a.png"));
  fake.On("GET", "/to-file").Reply(FakeReply::Redirect(302, "file:///etc/passwd"));
  FakeReply cut = Image(png);
  cut.CloseAfter = 100;
  fake.On("GET", "/cut").Reply(cut);

  const std::string sized = "/" + total;
  const std::vector<std::string> loadedTail = {"progress " + total + sized, "cancel",
                                               "change 40x30", "complete"};
  struct Case {
    std::string url;
    bool checkLength;
    std::string total;              // of every progress event; empty: no progress at all
    std::vector<std::string> tail;  // the events after the progress of the reads
  } const cases[] = {
      {fake.Url("/a.png"), true, total, loadedTail},
      {fake.Url("/r1"), false, total, loadedTail},
      {fake.Url("/unsized"),
       false,
       "0",
       {"progress " + total + "/0", "cancel", "change 40x30", "complete"}},
      {fake.Url("/unsized"), true, "", {"error Image size is 0"}},
      {fake.Url("/page"),
       false,
       "",
       {"error Resource is not of image type : " + fake.Url("/page")}},
      {fake.Url("/missing"), false, "", {"error Cannot open URL " + fake.Url("/missing")}},
      {fake.Url("/cut"), false, total, {"error Cannot open URL " + fake.Url("/cut")}},
      {fake.Url("/to-file"), false, "", {"error Cannot open http connection"}},
      {"ftp://images.fake.test/a.png", false, "", {"error Cannot open http connection"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + (c.checkLength ? " checked" : ""));
    const std::vector<std::string> events = DownloadNow(c.url, c.checkLength);
    const bool loads = c.tail.back() == "complete";
    EXPECT_EQ(loaded, loads ? png : previous);
    if (c.total.empty()) {
      EXPECT_EQ(events, c.tail);
      continue;
    }
    // Progress (0, total), then after every read its progress and a cancel query (the last
    // read of a complete body is the empty one), then the tail.
    ASSERT_GE(events.size(), c.tail.size() + 1);
    EXPECT_EQ(events.front(), "progress 0/" + c.total);
    const std::size_t middle = events.size() - c.tail.size();
    EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<long>(middle), events.end()),
              c.tail);
    ASSERT_EQ((middle - 1) % 2, 0u);
    for (std::size_t i = 1; i < middle; i += 2) {
      EXPECT_TRUE(events[i].starts_with("progress ") && events[i].ends_with("/" + c.total))
          << events[i];
      EXPECT_EQ(events[i + 1], "cancel");
    }
    if (loads) {
      EXPECT_GE(middle, 3u);                          // a read with data before the empty one
      EXPECT_EQ(events[middle - 2], c.tail.front());  // the empty read repeats the count
    }
  }
}

TEST_F(CloudPictureDownload, AStalledReplyEndsWithTheErrorWithinTheTimeOut) {
  const ShortHttpTimeouts timeouts;
  FakeReply stalled = Image(png);
  stalled.StallAfter = 50;
  fake.On("GET", "/stalled").Reply(stalled);
  const auto start = std::chrono::steady_clock::now();
  const auto events = DownloadNow(fake.Url("/stalled"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(events.back(), "error Cannot open URL " + fake.Url("/stalled"));
  EXPECT_EQ(loaded, previous);
}

TEST_F(CloudPictureDownload, ASlowBodyReportsEveryReadOnTheMainThread) {
  fake.On("GET", "/slow").Reply(SlowImage(png, 100, 5));
  TCloudPicture picture;
  TPictureEvents events;
  events.Attach(picture);
  picture.LoadFromURL(fake.Url("/slow"));  // Asynch is on by default
  EXPECT_TRUE(picture.Busy());
  ASSERT_TRUE(test::PumpUntil([&] { return events.Ended() && !picture.Busy(); }));
  EXPECT_EQ(events.Events.back(), "complete");
  EXPECT_EQ(picture.Bytes(), png);
  EXPECT_TRUE(events.AllOnMainThread());
  // Pieces of 100 bytes come one read each.
  std::size_t progress = 0;
  for (const auto& e : events.Events) progress += e.starts_with("progress ");
  EXPECT_GE(progress, png.size() / 100);
}

TEST_F(CloudPictureDownload, ACancelOnTheFirstQueryStopsAfterTheFirstBlock) {
  for (const bool onThread : {false, true}) {
    SCOPED_TRACE(onThread);
    fake.On("GET", "/a.png").Reply(Image(png));
    TCloudPicture picture;
    test::LoadBytes(picture, previous);
    picture.Asynch = onThread;
    TPictureEvents events;
    events.CancelAt = 1;
    events.Attach(picture);
    picture.LoadFromURL(fake.Url("/a.png"));
    ASSERT_TRUE(test::PumpUntil([&] { return !picture.Busy(); }));
    PumpAll();
    ASSERT_EQ(events.Events.size(), 3u);
    EXPECT_EQ(events.Events[0], "progress 0/" + std::to_string(png.size()));
    EXPECT_TRUE(events.Events[1].starts_with("progress "));
    EXPECT_EQ(events.Events[2], "cancel");
    EXPECT_EQ(picture.Bytes(), previous);
    EXPECT_TRUE(events.AllOnMainThread());
  }
}

TEST_F(CloudPictureDownload, ASecondAsynchronousLoadWhileOneRunsIsIgnored) {
  fake.On("GET", "/first").Reply(SlowImage(png, 200, 50));
  TCloudPicture picture;
  TPictureEvents events;
  events.Attach(picture);
  picture.LoadFromURL(fake.Url("/first"));
  picture.LoadFromURL(fake.Url("/second"));  // no request, no event
  EXPECT_EQ(picture.ID, fake.Url("/first"));
  ASSERT_TRUE(test::PumpUntil([&] { return events.Ended() && !picture.Busy(); }));
  EXPECT_EQ(events.Events.back(), "complete");
  EXPECT_EQ(fake.RequestCount(), 1u);
  // Once it has ended, the next one runs.
  fake.On("GET", "/third").Reply(FakeReply::Text(404, "", "text/plain"));
  picture.LoadFromURL(fake.Url("/third"));
  ASSERT_TRUE(test::PumpUntil([&] { return !picture.Busy(); }));
  EXPECT_EQ(events.Events.back(), "error Cannot open URL " + fake.Url("/third"));
  EXPECT_EQ(picture.Bytes(), png);
}

// The thread queues one last step (Busy cleared) when it ends; a destroyed picture's step
// does nothing. Waits for it without running anything else.
bool WaitForThreadEnd() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (TThread::QueuedCount() == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST_F(CloudPictureDownload, DestroyingThePictureDuringADownloadIsClean) {
  // While the thread waits for data (the stalled reply), and while a step of it waits in the
  // main-thread queue.
  FakeReply stalled = Image(png);
  stalled.StallAfter = 100;
  fake.On("GET", "/stalled").Reply(stalled);
  {
    auto picture = std::make_unique<TCloudPicture>();
    TPictureEvents events;
    events.Attach(*picture);
    picture->LoadFromURL(fake.Url("/stalled"));
    // The first block's cancel query has run: the thread goes back to reading and waits.
    ASSERT_TRUE(test::PumpUntil([&] { return events.Events.size() == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    picture.reset();
    EXPECT_TRUE(WaitForThreadEnd());  // the transfer is abandoned, far before the time-out
    PumpAll();
    EXPECT_EQ(events.Events.size(), 3u);
  }
  fake.On("GET", "/a.png").Reply(Image(png));
  {
    auto picture = std::make_unique<TCloudPicture>();
    picture->LoadFromURL(fake.Url("/a.png"));
    // The first progress step waits in the queue; the thread waits for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (TThread::QueuedCount() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(TThread::QueuedCount(), 1u);
    picture.reset();  // drops it and releases the thread
    EXPECT_TRUE(WaitForThreadEnd());
    PumpAll();
  }
}

TEST_F(CloudPictureDownload, AHandlerMayDestroyThePicture) {
  fake.On("GET", "/a.png").Reply(Image(png)).Repeat();
  for (const bool onThread : {false, true}) {
    for (const char* when : {"progress", "change"}) {
      SCOPED_TRACE(std::string(when) + (onThread ? " thread" : ""));
      auto* picture = new TCloudPicture;
      picture->Asynch = onThread;
      int completions = 0;
      bool freed = false;
      const auto destroy = [&picture, &freed] {
        if (freed) return;
        freed = true;
        delete picture;
      };
      if (std::string(when) == "progress")
        picture->OnDownLoadProgress = [&](TObject*, std::uint32_t, std::uint32_t) { destroy(); };
      else
        picture->OnChange = [&](TObject*) { destroy(); };
      picture->OnDownLoadComplete = [&completions](TObject*) { ++completions; };
      picture->LoadFromURL(fake.Url("/a.png"));
      ASSERT_TRUE(test::PumpUntil([&] { return freed; }));
      if (onThread) {
        EXPECT_TRUE(WaitForThreadEnd());
      }
      PumpAll();
      EXPECT_EQ(completions, 0);
    }
  }
}

}  // namespace
}  // namespace nephora
