#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exceptions.h"

namespace nephora {
namespace {

class MainQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { Drain(); }
  void TearDown() override {
    Drain();
    Application->OnException = nullptr;
  }
  static void Drain() {
    for (int i = 0; i < 100 && CheckSynchronize(0); ++i) {
    }
  }
};

TEST_F(MainQueueTest, StepsFromManyThreadsRunOnTheMainThreadInPostingOrder) {
  constexpr int kThreads = 4;
  constexpr int kSteps = 200;
  std::vector<std::pair<int, int>> ran;  // (thread, step), touched on the main thread only
  bool allOnMain = true;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([t, &ran, &allOnMain] {
      for (int s = 0; s < kSteps; ++s)
        TThread::Queue([t, s, &ran, &allOnMain] {
          allOnMain = allOnMain && TThread::IsMainThread();
          ran.emplace_back(t, s);
        });
    });
  }
  for (auto& p : posters) p.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the main thread asks";
  EXPECT_TRUE(CheckSynchronize(0));
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kSteps));
  EXPECT_TRUE(allOnMain);
  std::vector<int> next(kThreads, 0);
  for (auto [t, s] : ran) EXPECT_EQ(s, next[t]++) << "thread " << t;
}

TEST_F(MainQueueTest, QueueOnTheMainThreadRunsLaterNotInline) {
  std::vector<std::string> log;
  TThread::Queue([&] { log.push_back("first"); });
  log.push_back("posted");
  TThread::Queue([&] { log.push_back("second"); });
  CheckSynchronize(0);
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "first", "second"}));
  EXPECT_FALSE(CheckSynchronize(0)) << "an empty queue runs nothing";
}

TEST_F(MainQueueTest, AStepPostedByAStepWaitsForTheNextCall) {
  int outer = 0, inner = 0;
  std::function<void()> repost;
  repost = [&] {
    ++outer;
    TThread::Queue([&] { ++inner; });
  };
  TThread::Queue(repost);
  EXPECT_TRUE(CheckSynchronize(0));
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(TThread::QueuedCount(), 1u);
  EXPECT_TRUE(CheckSynchronize(0));
  EXPECT_EQ(inner, 1);
}

TEST_F(MainQueueTest, RemovingAnOwnerDropsOnlyItsPendingStepsAndFreesTheirCaptures) {
  int ownerA = 0, ownerB = 0;
  auto capture = std::make_shared<int>(7);
  std::vector<std::string> log;
  TThread::Queue(&ownerA, [&log, capture] { log.push_back("A1"); });
  TThread::Queue(&ownerB, [&log] { log.push_back("B1"); });
  TThread::Queue([&log] { log.push_back("anon"); });
  TThread::Queue(&ownerA, [&log, capture] { log.push_back("A2"); });
  EXPECT_EQ(capture.use_count(), 3);

  TThread::RemoveQueuedEvents(&ownerA);
  TThread::RemoveQueuedEvents(nullptr);  // drops nothing, not even the untagged step
  EXPECT_EQ(capture.use_count(), 1) << "dropped closures are destroyed at once";
  CheckSynchronize(0);
  EXPECT_EQ(log, (std::vector<std::string>{"B1", "anon"}));
}

TEST_F(MainQueueTest, AStepCanRemoveTheLaterStepsOfItsOwner) {
  // What a component destroyed by a queued step does in its destructor.
  int owner = 0;
  std::vector<std::string> log;
  TThread::Queue(&owner, [&] {
    log.push_back("destroying");
    TThread::RemoveQueuedEvents(&owner);
  });
  TThread::Queue(&owner, [&] { log.push_back("must not run"); });
  TThread::Queue([&] { log.push_back("other"); });
  CheckSynchronize(0);
  EXPECT_EQ(log, (std::vector<std::string>{"destroying", "other"}));
}

TEST_F(MainQueueTest, AnEscapingExceptionGoesToTheHandlerAndTheQueueGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> step;
    std::string expected;
  } const cases[] = {
      {"library exception", [] { throw EAbort("stopped"); }, "stopped"},
      {"standard exception", [] { throw std::runtime_error("broken"); }, "broken"},
      {"not an exception class", [] { throw 42; }, "unknown exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> seen;
    bool after = false;
    Application->OnException = [&](TObject* Sender, const std::exception& E) {
      EXPECT_EQ(Sender, nullptr);
      seen.push_back(E.what());
    };
    TThread::Queue(c.step);
    TThread::Queue([&] { after = true; });
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(CheckSynchronize(0));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen, std::vector<std::string>{c.expected});
    EXPECT_TRUE(after);
    EXPECT_NE(err.find(c.expected), std::string::npos) << "logged: " << err;
  }
}

TEST_F(MainQueueTest, AThrowingHandlerOrNoHandlerNeverEndsTheProcess) {
  bool after = false;
  Application->OnException = [](TObject*, const std::exception&) {
    throw std::runtime_error("handler broke");
  };
  TThread::Queue([] { throw std::runtime_error("step broke"); });
  TThread::Queue([&] { after = true; });
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(CheckSynchronize(0));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(after);
  EXPECT_NE(err.find("handler broke"), std::string::npos);

  Application->OnException = nullptr;
  after = false;
  TThread::Queue([] { throw std::runtime_error("unhandled"); });
  TThread::Queue([&] { after = true; });
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(CheckSynchronize(0));
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(after);
  EXPECT_NE(err.find("unhandled"), std::string::npos);
}

TEST_F(MainQueueTest, CheckSynchronizeWaitsBoundedForAStepFromAnotherThread) {
  bool ran = false;
  std::thread poster([&ran] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TThread::Queue([&ran] { ran = true; });
  });
  bool any = false;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50 && !any; ++i) any = CheckSynchronize(100);
  poster.join();
  EXPECT_TRUE(any);
  EXPECT_TRUE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  const auto idle = std::chrono::steady_clock::now();
  EXPECT_FALSE(CheckSynchronize(30));
  EXPECT_GE(std::chrono::steady_clock::now() - idle, std::chrono::milliseconds(25));
}

TEST_F(MainQueueTest, ProcessMessagesRunsTheQueueOnlyOnTheMainThreadAndIsCounted) {
  int ran = 0;
  TThread::Queue([&ran] { ++ran; });
  Application->ResetProcessMessagesCount();

  bool threw = false;
  std::thread other([&threw] {
    Application->ProcessMessages();  // runs nothing off the main thread
    try {
      CheckSynchronize(0);
    } catch (const EInvalidOperation&) {
      threw = true;
    }
  });
  other.join();
  EXPECT_TRUE(threw);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(Application->ProcessMessagesCount(), 1u);

  Application->ProcessMessages();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(Application->ProcessMessagesCount(), 2u);
}

}  // namespace
}  // namespace nephora
