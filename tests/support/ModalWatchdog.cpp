/*
 * A timer thread waits up to Limit for dismissal; if none comes, it queues the rescue step on the
 * main thread, waits two more seconds, then queues deletion of the active modal form. The
 * destructor sets Dismissed under the lock, wakes and joins the thread, removes any steps still
 * queued under the state pointer, and fails the test if a queued step ran.
 */
#include "ModalWatchdog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/system/Threads.h"
#include "platform/ui/Forms.h"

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
  // The thread and the queued steps use a raw pointer; it outlives them because the destructor
  // joins the thread and removes events queued under it before FState is released.
  State* state = FState.get();
  FState->Timer = std::thread([state, Limit] {
    std::unique_lock<std::mutex> guard(state->Lock);
    // The predicate form returns true only when Dismissed became true, so a dismissal before Limit
    // ends the thread with nothing queued.
    if (state->Wake.wait_for(guard, Limit, [state] { return state->Dismissed; })) return;
    TThread::Queue(state, [state] {
      {
        std::lock_guard<std::mutex> check(state->Lock);
        // Re-checked when the step runs, because dismissal may come after queuing but before the
        // main thread gets to it.
        if (state->Dismissed) return;
      }
      state->Fired = true;
      if (state->Rescue) {
        state->Rescue();
      } else if (TForm* form = Screen->ActiveModalForm()) {
        form->SetModalResult(mrCancel);
      }
    });
    if (state->Wake.wait_for(guard, std::chrono::seconds(2), [state] { return state->Dismissed; }))
      return;
    // The window would not close: free it, which ends its modal loop in any case.
    TThread::Queue(state, [state] {
      {
        std::lock_guard<std::mutex> check(state->Lock);
        if (state->Dismissed) return;
      }
      state->Fired = true;
      delete Screen->ActiveModalForm();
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
  // After the join no new step can be queued, so this removes every step that has not run yet.
  TThread::RemoveQueuedEvents(FState.get());
  EXPECT_FALSE(FState->Fired) << "the modal loop did not end in time";
}

void DrainMainQueue(std::chrono::milliseconds Limit) {
  const auto deadline = std::chrono::steady_clock::now() + Limit;
  // Keeps looping while a step was run; the deadline check stops a queue that never empties.
  while (CheckSynchronize(0)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "main-thread steps kept coming for " << Limit.count() << " ms";
      return;
    }
  }
}

}  // namespace nephora::test
