/*
 * Routes the current time, tick count, random bytes and GUID creation through replaceable
 * process-wide function sources held in one mutex-guarded static. When a source is empty, the code
 * falls back to the system clocks, OpenSSL's RAND_bytes or a random version-4 GUID. Each public
 * routine copies its source under the lock and then calls it unlocked. Random and the default
 * GUIDs both draw on RandomBytes, so a replaced random source also decides them.
 */
#include "platform/system/Environment.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>
#include <mutex>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

struct Sources {
  std::mutex lock;
  TClockSource clock;
  TRandomSource random;
  TGUIDSource guid;
};

Sources& TheSources() {
  static Sources sources;
  return sources;
}

// A copy is taken under the lock so that the source runs without it (a source may call back
// into these routines).
template <typename F>
F Copy(F Sources::*member) {
  Sources& s = TheSources();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.*member;
}

template <typename F>
void SetSource(F Sources::*member, F value) {
  Sources& s = TheSources();
  std::lock_guard<std::mutex> guard(s.lock);
  s.*member = std::move(value);
}

// RAND_bytes takes an int count, so larger requests are filled in pieces of at most INT_MAX bytes.
// On failure, the oldest queued OpenSSL error code is masked to 31 bits so that its cast to int
// stays non-negative.
void SystemRandomBytes(unsigned char* data, std::size_t size) {
  while (size > 0) {
    const int chunk = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    if (RAND_bytes(data, chunk) != 1) {
      const unsigned long code = ERR_get_error();
      throw EInOutError("Random number generator failed", static_cast<int>(code & 0x7FFFFFFF));
    }
    data += chunk;
    size -= static_cast<std::size_t>(chunk);
  }
}

// Forces the high nibble of byte 6 to 4 and the top two bits of byte 8 to binary 10. Bytes 0-3 are
// then packed big-endian into D1, 4-5 into D2, 6-7 into D3 and 8-15 into D4, so the version digit
// leads the third printed group.
TGUID RandomGUID() {
  unsigned char b[16];
  RandomBytes(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  TGUID g;
  g.D1 =
      (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  g.D2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
  g.D3 = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
  for (int i = 0; i < 8; ++i) g.D4[i] = b[8 + i];
  return g;
}

}  // namespace

void SetClockSource(TClockSource source) {
  SetSource(&Sources::clock, std::move(source));
}
void SetRandomSource(TRandomSource source) {
  SetSource(&Sources::random, std::move(source));
}
void SetGUIDSource(TGUIDSource source) {
  SetSource(&Sources::guid, std::move(source));
}

std::chrono::system_clock::time_point CurrentTime() {
  const TClockSource clock = Copy(&Sources::clock);
  return clock ? clock() : std::chrono::system_clock::now();
}

std::uint64_t GetTickCount64() {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const TClockSource clock = Copy(&Sources::clock);
  if (clock)
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(clock().time_since_epoch()).count());
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void RandomBytes(unsigned char* data, std::size_t size) {
  // Returns before the source is read, so a zero-size request never reaches RAND_bytes or a
  // replaced source.
  if (size == 0) return;
  const TRandomSource random = Copy(&Sources::random);
  if (random)
    random(data, size);
  else
    SystemRandomBytes(data, size);
}

std::string RandomBytes(std::size_t size) {
  std::string r(size, '\0');
  RandomBytes(reinterpret_cast<unsigned char*>(r.data()), size);
  return r;
}

// limit drops the top (2^32 mod range) values so that the accepted count is a multiple of range.
// For range 3, 2^32 mod 3 is 1, so limit is UINT32_MAX - 1. For a power of two nothing is dropped.
std::uint32_t Random(std::uint32_t range) {
  if (range <= 1) return 0;
  // Rejection sampling: values in the incomplete last block would favour small numbers.
  const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % range + 1) % range;
  while (true) {
    unsigned char b[4];
    RandomBytes(b, sizeof b);
    const std::uint32_t v = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                            (std::uint32_t{b[2]} << 8) | b[3];
    if (v <= limit) return v % range;
  }
}

TGUID CreateGUID() {
  const TGUIDSource guid = Copy(&Sources::guid);
  return guid ? guid() : RandomGUID();
}

// D4's first two bytes form the fourth group and its last six the fifth, giving 8-4-4-4-12 digits.
std::string GUIDToString(const TGUID& guid) {
  std::string r = "{";
  r += IntToHex(guid.D1, 8);
  r += '-';
  r += IntToHex(guid.D2, 4);
  r += '-';
  r += IntToHex(guid.D3, 4);
  r += '-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) r += '-';
    r += IntToHex(guid.D4[i], 2);
  }
  r += '}';
  return r;
}

std::string NewGUIDString() {
  return GUIDToString(CreateGUID());
}

// Strips the first and last characters, which are the braces GUIDToString adds.
std::string NewGUIDStringNoBraces() {
  const std::string s = NewGUIDString();
  return s.substr(1, s.size() - 2);
}

}  // namespace nephora
