#pragma once
// Helpers shared by the fuzz targets.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Environment.h"

namespace nephora::fuzz {

/// Makes the process deterministic once: UTC as the local zone (so that a round trip through
/// local time cannot meet a skipped or repeated hour) and a fixed clock.
inline void FixEnvironment() {
  static const bool done = [] {
    ::setenv("TZ", "UTC", 1);
    SetClockSource(
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); });
    return true;
  }();
  (void)done;
}

/// Aborts when a text written twice differs, showing the first line that differs in each.
inline void CheckSameText(std::string_view First, std::string_view Second, const char* What) {
  if (First == Second) return;
  std::size_t at = 0;
  while (at < First.size() && at < Second.size() && First[at] == Second[at]) ++at;
  const std::size_t line = First.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = line == std::string_view::npos ? 0 : line + 1;
  auto lineAt = [from](std::string_view s) {
    const std::string_view rest = s.substr(std::min(from, s.size()));
    return std::string(rest.substr(0, rest.find('\n')));
  };
  std::fprintf(stderr, "%s: the second writing differs\n  first:  \"%s\"\n  second: \"%s\"\n", What,
               lineAt(First).c_str(), lineAt(Second).c_str());
  std::abort();
}

/// Reads the input from its start: small numbers that steer a target, then the rest.
class TInput {
 public:
  explicit TInput(std::string_view Data) : FData(Data) {}

  std::uint8_t Byte() {
    if (FData.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(FData.front());
    FData.remove_prefix(1);
    return b;
  }
  std::int64_t Int64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | Byte();
    return static_cast<std::int64_t>(v);
  }
  /// The text up to the next NUL (consumed), or the rest.
  std::string_view Piece() {
    const std::size_t n = FData.find('\0');
    const std::string_view piece = FData.substr(0, n);
    FData.remove_prefix(n == std::string_view::npos ? FData.size() : n + 1);
    return piece;
  }
  std::string_view Rest() const { return FData; }

 private:
  std::string_view FData;
};

}  // namespace nephora::fuzz
