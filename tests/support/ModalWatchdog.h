#pragma once
// Bounded waits for tests that run the main-thread queue.
//
// ModalWatchdog keeps a test that enters a modal loop from waiting for ever: unless
// dismissed (by its destruction) within the time limit, it posts Rescue to the main-thread
// queue, where the modal loop runs it, and the test fails. Rescue is the test's own way to
// close the window; when it is empty, or does not end the loop within two more seconds (the
// fault under test may be the very close path), the watchdog frees the innermost modal
// form, which ends its loop whatever the code under test does.

#include <chrono>
#include <functional>
#include <memory>

namespace nephora::test {

class ModalWatchdog {
 public:
  explicit ModalWatchdog(std::function<void()> Rescue = nullptr,
                         std::chrono::milliseconds Limit = std::chrono::seconds(10));
  /// Dismisses the watchdog; fails the test when it had to rescue.
  ~ModalWatchdog();
  ModalWatchdog(const ModalWatchdog&) = delete;
  ModalWatchdog& operator=(const ModalWatchdog&) = delete;

 private:
  struct State;
  std::shared_ptr<State> FState;
};

/// Runs main-thread steps until none is left. Fails the test, and stops, when steps keep
/// coming for longer than Limit (a step that posts itself again, say).
void DrainMainQueue(std::chrono::milliseconds Limit = std::chrono::seconds(5));

}  // namespace nephora::test
