#pragma once
// Helpers shared by the fuzz targets.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Environment.h"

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

/// Aborts when a line of the first writing is missing from the second (as many times as it
/// occurs; line ends CR LF or LF): what was written once must survive being read and written
/// again. Lines the second writing adds (values the writer derives, such as a sort string
/// from a full name read back) are not losses.
inline void CheckNothingLost(std::string_view First, std::string_view Second, const char* What) {
  auto lines = [](std::string_view text) {
    std::multiset<std::string_view> out;
    while (!text.empty()) {
      const std::size_t n = text.find('\n');
      std::string_view line = text.substr(0, n);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      out.insert(line);
      text.remove_prefix(n == std::string_view::npos ? text.size() : n + 1);
    }
    return out;
  };
  std::multiset<std::string_view> second = lines(Second);
  for (std::string_view line : lines(First)) {
    const auto at = second.find(line);
    if (at != second.end()) {
      second.erase(at);
      continue;
    }
    std::fprintf(stderr, "%s: a line of the first writing is lost in the second:\n  \"%.*s\"\n",
                 What, static_cast<int>(line.size()), line.data());
    std::abort();
  }
}

/// Aborts when the second writing differs from the first, showing the first line that
/// differs: what was written once must read back to what writes the same bytes again.
inline void CheckSameWriting(std::string_view First, std::string_view Second, const char* What) {
  if (First == Second) return;
  CheckNothingLost(First, Second, What);
  std::size_t at = 0;
  while (at < First.size() && at < Second.size() && First[at] == Second[at]) ++at;
  auto lineAt = [at](std::string_view text) {
    const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::string_view::npos || at == 0 ? 0 : start + 1;
    return text.substr(from, text.find('\n', at) - from);
  };
  const std::string_view first = lineAt(First), second = lineAt(Second);
  std::fprintf(
      stderr,
      "%s: the second writing differs from the first at byte %zu:\n  \"%.*s\"\n  \"%.*s\"\n", What,
      at, static_cast<int>(first.size()), first.data(), static_cast<int>(second.size()),
      second.data());
  std::abort();
}

/// Runs F; the library's own exception (a reader refusing what it was given) ends it quietly,
/// anything else reaches the fuzzer.
template <class F>
void Refused(F&& f) {
  try {
    f();
  } catch (const Exception&) {
  }
}

/// The objects of a JSON value: the value itself and the objects it holds, breadth first, at
/// most 256 (each is handed to every reader of a reply's objects).
inline std::vector<const TJSONObject*> ObjectsOf(const TJSONValue& Root) {
  std::vector<const TJSONValue*> queue{&Root};
  std::vector<const TJSONObject*> objects;
  for (std::size_t at = 0; at < queue.size() && objects.size() < 256; ++at) {
    if (const auto* o = dynamic_cast<const TJSONObject*>(queue[at])) {
      objects.push_back(o);
      for (int i = 0; i < o->Count(); ++i) queue.push_back(o->Pairs(i)->JsonValue());
    } else if (const auto* a = dynamic_cast<const TJSONArray*>(queue[at])) {
      for (int i = 0; i < a->Count(); ++i) queue.push_back(a->Items(i));
    }
  }
  return objects;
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
