#pragma once
// Keeps a test that enters a modal loop from waiting for ever: unless dismissed (by its
// destruction) within the time limit, it posts Rescue to the main-thread queue, where the
// modal loop runs it (Rescue closes the window), and the test fails.

#include <chrono>
#include <functional>
#include <memory>

namespace nephora::test {

class ModalWatchdog {
 public:
  explicit ModalWatchdog(std::function<void()> Rescue,
                         std::chrono::milliseconds Limit = std::chrono::seconds(10));
  /// Dismisses the watchdog; fails the test when it had to rescue.
  ~ModalWatchdog();
  ModalWatchdog(const ModalWatchdog&) = delete;
  ModalWatchdog& operator=(const ModalWatchdog&) = delete;

 private:
  struct State;
  std::shared_ptr<State> FState;
};

}  // namespace nephora::test
