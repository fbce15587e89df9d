/*
 * Tests the process-wide main-thread step queue. Worker threads post closures with TThread::Queue
 * or Synchronize, and the main thread runs them only when it calls CheckSynchronize or
 * Application->ProcessMessages. Steps can carry an owner tag, so RemoveQueuedEvents can drop them
 * before they run, even from inside a running step. An exception escaping a step goes to
 * Application->OnException and is written to stderr, and the rest of the queue still runs. Because
 * the queue is shared, the fixture drains it around each test, and the later tests drive a TThread
 * subclass whose Synchronize blocks until its step runs or is dropped.
 */
#include "platform/system/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/objects/Exceptions.h"

namespace nephora {
namespace {

class MainQueueTest : public ::testing::Test {
 protected:
  // Draining first keeps steps left over from an earlier test out of this test's logs and counts.
  void SetUp() override { Drain(); }
  void TearDown() override {
    Drain();
    // Application is shared by every test, so a handler that captured this test's locals by
    // reference must not stay installed.
    Application->OnException = nullptr;
  }
  static void Drain() {
    // Timeout 0 means no waiting; the loop stops once a call runs nothing, and the cap of 100
    // rounds keeps steps that keep reposting from hanging the fixture.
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
    // Each poster queues its steps 0 to 199 in order; threads interleave, so only the order within
    // each thread is checked later.
    posters.emplace_back([t, &ran, &allOnMain] {
      for (int s = 0; s < kSteps; ++s)
        TThread::Queue([t, s, &ran, &allOnMain] {
          // Only the main thread touches allOnMain and ran, and every poster has joined before any
          // step runs, so plain variables are enough.
          allOnMain = allOnMain && TThread::IsMainThread();
          ran.emplace_back(t, s);
        });
    });
  }
  for (auto& p : posters) p.join();
  // The posters have joined, but the main thread has not asked yet, so Queue itself must have run
  // nothing.
  EXPECT_TRUE(ran.empty()) << "nothing runs before the main thread asks";
  // One call runs all 800 queued steps (4 threads times 200), and it returns true because at least
  // one ran.
  EXPECT_TRUE(CheckSynchronize(0));
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kSteps));
  EXPECT_TRUE(allOnMain);
  std::vector<int> next(kThreads, 0);
  // next[t] is the step expected next from thread t; entries 0, 1, 2 from thread 3 each match and
  // bump next[3], and any reordering fails here.
  for (auto [t, s] : ran) EXPECT_EQ(s, next[t]++) << "thread " << t;
}

TEST_F(MainQueueTest, QueueOnTheMainThreadRunsLaterNotInline) {
  std::vector<std::string> log;
  // Queue defers even on the main thread, which is why "posted" comes before "first" in the log.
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
    // The inner step is posted while CheckSynchronize is still running the outer one.
    TThread::Queue([&] { ++inner; });
  };
  TThread::Queue(repost);
  // A call runs only the steps that were queued when it began, so the inner step is still waiting
  // afterwards, as QueuedCount shows.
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
  // Both ownerA closures copy capture, so use_count is 3: the local plus two queued copies.
  TThread::Queue(&ownerA, [&log, capture] { log.push_back("A1"); });
  TThread::Queue(&ownerB, [&log] { log.push_back("B1"); });
  TThread::Queue([&log] { log.push_back("anon"); });
  TThread::Queue(&ownerA, [&log, capture] { log.push_back("A2"); });
  EXPECT_EQ(capture.use_count(), 3);

  // Only the steps tagged &ownerA are dropped; B1 and the untagged step keep their order.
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
  // This step removes its owner's pending steps while the queue is being run, so the already
  // queued "must not run" step is skipped, while the untagged "other" still runs.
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
  // The third case throws an int, not a class; the expected text shows the handler still gets a
  // std::exception whose what() is "unknown exception".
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
      // A queued step has no sending object, so Sender is null.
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

// Two rounds, first with a handler that throws and then with no handler at all; in both, the next
// step still runs and the message reaches stderr.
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
  // Up to 50 calls, each waiting at most 100 ms. The poster sleeps 20 ms before it posts, so a
  // call can wait and then return true once the step arrives.
  for (int i = 0; i < 50 && !any; ++i) any = CheckSynchronize(100);
  poster.join();
  EXPECT_TRUE(any);
  EXPECT_TRUE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  const auto idle = std::chrono::steady_clock::now();
  // With nothing queued, the call returns false only after waiting about its timeout, which the
  // lower bound of 25 ms checks.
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
      // Off the main thread, CheckSynchronize throws EInvalidOperation instead of running steps.
      CheckSynchronize(0);
    } catch (const EInvalidOperation&) {
      threw = true;
    }
  });
  other.join();
  EXPECT_TRUE(threw);
  EXPECT_EQ(ran, 0);
  // The call on the other thread ran nothing, but it is still counted.
  EXPECT_EQ(Application->ProcessMessagesCount(), 1u);

  Application->ProcessMessages();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(Application->ProcessMessagesCount(), 2u);
}

}  // namespace
}  // namespace nephora

namespace nephora {
namespace {

// Pumps the main-thread queue until Done or about five seconds have passed.
template <class F>
bool PumpThreadsUntil(F Done) {
  // The five-second deadline turns a step that never arrives into a false result instead of a
  // hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Each call waits up to 10 ms, so the loop does not spin while the queue is empty.
    CheckSynchronize(10);
  }
  return true;
}

// A thread that hands its steps to the main thread and records what came back.
class TRecordingThread : public TThread {
 public:
  // Start runs in the constructor, so FStage, FResults and FreeOnTerminate must already be set
  // when it is called.
  TRecordingThread(std::atomic<int>* AStage, std::vector<bool>* AResults, bool AFree)
      : FStage(AStage), FResults(AResults) {
    FreeOnTerminate = AFree;
    Start();
  }
  // Storing 100 lets the test see that a self-freeing thread was deleted without touching the
  // freed object.
  ~TRecordingThread() override { FStage->store(100); }
  // Written by the first step on the main thread and read by the test on the main thread.
  std::thread::id StepThread;
  bool FirstStepRan = false;

 protected:
  // Runs three steps in order. The first runs and gives true; the second is tagged with FStage so
  // the test can drop it, giving false; the third throws on the main thread. The expected results
  // are therefore {true, false, true}.
  void Execute() override {
    FResults->push_back(Synchronize([this] {
      StepThread = std::this_thread::get_id();
      FirstStepRan = true;
    }));
    FStage->store(1);
    // Waits while the main thread drops this step (its owner goes away).
    FResults->push_back(TThread::Synchronize(FStage, [] { ADD_FAILURE() << "dropped step ran"; }));
    FStage->store(2);
    try {
      // The exception thrown by the step on the main thread is rethrown here in the worker thread
      // and caught below.
      Synchronize([] { throw EInvalidOperation("from the step"); });
    } catch (const EInvalidOperation& e) {
      FResults->push_back(e.Message() == "from the step");
    }
  }

 private:
  std::atomic<int>* FStage;
  std::vector<bool>* FResults;
};

TEST(ThreadOfItsOwn, SynchronizeRunsOnTheMainThreadAndADroppedStepReleasesTheThread) {
  // Runs once with the test deleting the thread and once with the thread deleting itself when it
  // ends.
  for (const bool freeItself : {false, true}) {
    SCOPED_TRACE(freeItself);
    std::atomic<int> stage{0};
    std::vector<bool> results;
    auto* thread = new TRecordingThread(&stage, &results, freeItself);
    // Once the first step has run, the queue is not pumped until the second is dropped.
    ASSERT_TRUE(PumpThreadsUntil([&] { return thread->FirstStepRan; }));
    // Copied now because in the self-freeing run the object may already be gone later.
    const std::thread::id stepThread = thread->StepThread;
    // The second step waits in the queue under its owner's tag until it is removed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The worker queues the second step only after the first returns, so the test polls for it for
    // at most five seconds.
    while (TThread::QueuedCount() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(TThread::QueuedCount(), 1u);
    // &stage is the tag the second Synchronize used, so removing it drops that step and the
    // blocked worker gets false.
    TThread::RemoveQueuedEvents(&stage);
    if (freeItself) {
      // The destructor's store of 100 is the only sign left, since the object has freed itself.
      ASSERT_TRUE(PumpThreadsUntil([&] { return stage.load() == 100; }));  // deleted itself
    } else {
      ASSERT_TRUE(PumpThreadsUntil([&] { return thread->Finished(); }));
      // Finished alone does not join the thread; WaitFor does, and FatalException is null because
      // Execute caught the third step's exception.
      thread->WaitFor();
      EXPECT_EQ(thread->FatalException(), nullptr);
      delete thread;
    }
    EXPECT_EQ(results, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(stepThread, TThread::MainThreadID());
  }
}

TEST(ThreadOfItsOwn, AnEscapingExceptionIsKeptAndStartTwiceIsRefused) {
  class TFailing : public TThread {
   public:
    TFailing() { Start(); }
    // Waiting in the destructor ends the thread before the object's storage goes.
    ~TFailing() override { WaitFor(); }

   protected:
    // The exception leaves Execute, so the thread keeps it as FatalException.
    void Execute() override { throw EInvalidOperation("boom"); }
  } failing;
  failing.WaitFor();
  ASSERT_NE(failing.FatalException(), nullptr);
  EXPECT_THROW(std::rethrow_exception(failing.FatalException()), EInvalidOperation);
  // A thread that has already started cannot be started again.
  EXPECT_THROW(failing.Start(), EInvalidOperation);
  // On the main thread Synchronize runs the step at once.
  bool ran = false;
  // On the main thread with a null owner, the step runs inline and the call returns true.
  EXPECT_TRUE(TThread::Synchronize(nullptr, [&ran] { ran = true; }));
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace nephora
