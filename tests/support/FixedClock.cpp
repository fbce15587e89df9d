/*
 * Replaces the process's clock, random-byte and GUID sources with lambdas that all read one shared
 * State, and sets TZ for a scope. The constructor stores the start time first and then installs
 * each source with its own copy of the shared_ptr, so a source kept elsewhere still reads live
 * state. The destructor hands nullptr to each of the three setters.
 */
#include "FixedClock.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

#include "platform/system/Environment.h"

namespace nephora::test {

struct FixedClock::State {
  std::atomic<std::int64_t> unixMs{0};
  std::atomic<unsigned char> nextByte{0};
  std::atomic<std::uint32_t> guidCount{0};
};

FixedClock::FixedClock(TDateTime utc) : FState(std::make_shared<State>()) {
  SetUTC(utc);
  auto state = FState;
  // The stored milliseconds become a system_clock time point, so Advance(1500ms) from
  // 1433151005000 reads back 1433151006500.
  SetClockSource([state] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(state->unixMs.load()));
  });
  SetRandomSource([state](unsigned char* data, std::size_t size) {
    // nextByte is an unsigned char, so the post-increment wraps: a 3-byte request made at 254
    // yields 254, 255, 0.
    for (std::size_t i = 0; i < size; ++i) data[i] = state->nextByte++;
  });
  SetGUIDSource([state] {
    TGUID g;
    // Pre-increment makes the first GUID's D1 equal to 1.
    g.D1 = ++state->guidCount;
    return g;
  });
}

FixedClock::~FixedClock() {
  SetClockSource(nullptr);
  SetRandomSource(nullptr);
  SetGUIDSource(nullptr);
}

void FixedClock::SetUTC(TDateTime utc) {
  FState->unixMs = DateTimeToUnixMs(utc);
}
void FixedClock::SetUnixMs(std::int64_t ms) {
  FState->unixMs = ms;
}
void FixedClock::Advance(std::chrono::milliseconds by) {
  FState->unixMs += by.count();
}
std::int64_t FixedClock::UnixMs() const {
  return FState->unixMs;
}

ScopedTimeZone::ScopedTimeZone(const std::string& tz) {
  // FOld stays empty when TZ was unset, so the destructor unsets TZ instead of setting it to an
  // empty value.
  if (const char* old = std::getenv("TZ")) FOld = old;
  ::setenv("TZ", tz.c_str(), 1);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (FOld)
    ::setenv("TZ", FOld->c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace nephora::test
