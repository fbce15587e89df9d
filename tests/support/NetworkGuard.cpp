/*
 * Keeps one process-wide map from expected refused targets to refusal counts, guarded by a mutex.
 * The HTTP client's refusal callback either counts a hit for an expected target or fails the
 * running test. ExpectRefusedHost enters its target with a count of zero, Count reads it, and the
 * destructor erases it and fails the test if the count is still zero.
 */
#include "NetworkGuard.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "FakeService.h"
#include "platform/net/Http.h"

namespace nephora::test {

namespace {

struct TGuardState {
  std::mutex Lock;
  std::map<std::string, int> Expected;  // target -> refusals seen
};

// A function-local static is built on first use, so the constructor or the refusal callback may
// come first.
TGuardState& State() {
  static TGuardState state;
  return state;
}

void OnRefused(const std::string& target) {
  {
    std::lock_guard lock(State().Lock);
    auto it = State().Expected.find(target);
    if (it != State().Expected.end()) {
      ++it->second;
      return;
    }
  }
  // Reported after the lock is released, only for a target no live ExpectRefusedHost named.
  ADD_FAILURE() << "A test tried to reach \"" << target
                << "\", which is not on the loopback interface; route it to a fake service.";
}

}  // namespace

void InstallNetworkGuard() {
  SetHttpLoopbackOnly(OnRefused);
  // The fake services' findings become failures of the running test.
  SetFakeFailureReporter([](const std::string& Message) { ADD_FAILURE() << Message; });
}

ExpectRefusedHost::ExpectRefusedHost(std::string Target) : FTarget(std::move(Target)) {
  InstallNetworkGuard();
  std::lock_guard lock(State().Lock);
  // Assigning 0 also resets the count when the target is already in the map.
  State().Expected[FTarget] = 0;
}

ExpectRefusedHost::~ExpectRefusedHost() {
  int seen = 0;
  {
    std::lock_guard lock(State().Lock);
    seen = State().Expected[FTarget];
    State().Expected.erase(FTarget);
  }
  EXPECT_GT(seen, 0) << "no attempt to reach \"" << FTarget << "\" was refused";
}

int ExpectRefusedHost::Count() const {
  std::lock_guard lock(State().Lock);
  auto it = State().Expected.find(FTarget);
  return it == State().Expected.end() ? 0 : it->second;
}

}  // namespace nephora::test
