#pragma once
// Process-wide sources of the current time, random bytes and GUIDs. Each can be replaced (by
// tests, through tests/support/FixedClock.h); replacing one affects the whole process, and
// an empty function restores the system's source. Reads are thread-safe; a source itself is
// called without any lock held.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace nephora {

/// Returns the current UTC time.
using TClockSource = std::function<std::chrono::system_clock::time_point()>;
/// Fills `size` bytes at `data` with random bytes.
using TRandomSource = std::function<void(unsigned char* data, std::size_t size)>;

/// A 128-bit identifier in the registry layout (fields as numbers, D4 as bytes).
struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {};
  bool operator==(const TGUID&) const = default;
};

/// Returns a new GUID.
using TGUIDSource = std::function<TGUID()>;

void SetClockSource(TClockSource source);
void SetRandomSource(TRandomSource source);
void SetGUIDSource(TGUIDSource source);

/// The current UTC time from the clock source (the system clock by default).
std::chrono::system_clock::time_point CurrentTime();

/// Milliseconds from an arbitrary start that never go back: a monotonic clock by default;
/// while a clock source is set, the milliseconds of that clock since 1970, so that tests
/// that move their clock move this counter too.
std::uint64_t GetTickCount64();

/// Random bytes from the random source (OpenSSL's generator by default). Raises
/// EInOutError when the system generator fails.
void RandomBytes(unsigned char* data, std::size_t size);
std::string RandomBytes(std::size_t size);
/// A uniformly distributed number 0 <= n < range from the random source (0 when range is 0).
std::uint32_t Random(std::uint32_t range);

/// A new GUID from the GUID source (by default a random version-4 GUID).
TGUID CreateGUID();
/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
std::string GUIDToString(const TGUID& guid);
/// GUIDToString of a new GUID, with and without the braces.
std::string NewGUIDString();
std::string NewGUIDStringNoBraces();

}  // namespace nephora
