#include "ModalWatchdog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Threads.h"

namespace nephora::test {

struct ModalWatchdog::State {
  std::mutex Lock;
  std::condition_variable Wake;
  bool Dismissed = false;  // guarded by Lock
  bool Fired = false;      // main thread only
  std::function<void()> Rescue;
  std::thread Timer;
};

ModalWatchdog::ModalWatchdog(std::function<void()> Rescue, std::chrono::milliseconds Limit)
    : FState(std::make_shared<State>()) {
  FState->Rescue = std::move(Rescue);
  State* state = FState.get();
  FState->Timer = std::thread([state, Limit] {
    std::unique_lock<std::mutex> guard(state->Lock);
    if (state->Wake.wait_for(guard, Limit, [state] { return state->Dismissed; })) return;
    TThread::Queue(state, [state] {
      {
        std::lock_guard<std::mutex> check(state->Lock);
        if (state->Dismissed) return;
      }
      state->Fired = true;
      state->Rescue();
    });
  });
}

ModalWatchdog::~ModalWatchdog() {
  {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Dismissed = true;
  }
  FState->Wake.notify_all();
  FState->Timer.join();
  TThread::RemoveQueuedEvents(FState.get());
  EXPECT_FALSE(FState->Fired) << "the modal loop did not end in time";
}

}  // namespace nephora::test
