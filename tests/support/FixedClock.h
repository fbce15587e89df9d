#pragma once
// Test helpers that make time, random bytes, GUIDs and the local zone predictable. Each
// installs its replacement process-wide for its own lifetime and restores the system's on
// destruction; use one per test, on the test's thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/values/DateUtils.h"

namespace nephora::test {

/// Installs a clock that stands still until Set or Advance, a random source that yields the
/// bytes 0, 1, 2, ... (wrapping at 256, continuing across calls), and a GUID source that
/// numbers its GUIDs {00000001-0000-0000-0000-000000000000}, {00000002-...}, ...
class FixedClock {
 public:
  /// Starts at 2015-06-01 09:30:05 UTC unless another UTC date-time is given.
  explicit FixedClock(TDateTime utc = UnixToDateTime(1433151005));
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  void SetUTC(TDateTime utc);
  void SetUnixMs(std::int64_t ms);
  void Advance(std::chrono::milliseconds by);
  std::int64_t UnixMs() const;

  struct State;

 private:
  // Shared with the installed sources, so a source copied elsewhere never dangles.
  std::shared_ptr<State> FState;
};

/// Sets TZ (e.g. "UTC", "Europe/Brussels") for its lifetime and restores the former value.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& tz);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> FOld;
};

}  // namespace nephora::test
