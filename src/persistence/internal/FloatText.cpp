#include "persistence/internal/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace nephora::internal {

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kTen14 = 100000000000000ull;
constexpr std::uint64_t kTen15 = 1000000000000000ull;

constexpr auto kPow10 = [] {
  struct Table {
    u128 v[39];
  } t{};
  t.v[0] = 1;
  for (int i = 1; i < 39; ++i) t.v[i] = t.v[i - 1] * 10;
  return t;
}();

constexpr auto kDigitPairs = [] {
  struct Table {
    char v[200];
  } t{};
  for (int i = 0; i < 100; ++i) {
    t.v[2 * i] = static_cast<char>('0' + i / 10);
    t.v[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// Writes the last 2 * pairs decimal digits of value, zero-padded.
inline void WritePairs(char* out, std::uint32_t value, int pairs) noexcept {
  for (int i = pairs - 1; i >= 0; --i) {
    std::memcpy(out + 2 * i, kDigitPairs.v + 2 * (value % 100), 2);
    value /= 100;
  }
}

// Parses "d[.ddd]e±XX" into its digits and decimal exponent.
int SplitScientific(const char* s, const char* end, char* digits, int& exponent) noexcept {
  int n = 0;
  const char* p = s;
  digits[n++] = *p++;
  if (p < end && *p == '.') {
    ++p;
    while (p < end && *p != 'e') digits[n++] = *p++;
  }
  ++p;  // 'e'
  const bool negative = *p == '-';
  ++p;
  int e = 0;
  while (p < end) e = e * 10 + (*p++ - '0');
  exponent = negative ? -e : e;
  return n;
}

// For v = m * 2^e (m < 2^53): q = floor(v / 10^k) and where the remainder stands against
// half of 10^k (-1 below, 0 exactly half, 1 above), computed exactly in 128 bits. False
// when the numbers leave the range this covers or q does not fit in 64 bits.
bool ScaleExact(std::uint64_t m, int e, int k, std::uint64_t& q, int& half) noexcept {
  u128 quotient, remainder, halfway;
  if (k <= 0) {
    if (-k > 22) return false;
    const u128 p = static_cast<u128>(m) * kPow10.v[-k];  // < 2^53 * 10^22 < 2^127
    if (e >= 0) {
      if (e >= 64 || (p >> (64 - e)) != 0) return false;
      q = static_cast<std::uint64_t>(p << e);
      half = -1;
      return true;
    }
    const int s = -e;
    if (s >= 127) return false;
    quotient = p >> s;
    remainder = p - (quotient << s);
    halfway = static_cast<u128>(1) << (s - 1);
  } else {
    if (k > 38) return false;
    u128 divisor = kPow10.v[k];
    u128 numerator = m;
    if (e >= 0) {
      if (e > 74) return false;
      numerator <<= e;
    } else {
      if (-e > 100 || (divisor >> (126 + e)) != 0) return false;
      divisor <<= -e;
    }
    quotient = numerator / divisor;
    remainder = numerator % divisor;
    halfway = divisor >> 1;  // the divisor is even: 10^k with k >= 1
  }
  if ((quotient >> 64) != 0) return false;
  q = static_cast<std::uint64_t>(quotient);
  half = remainder < halfway ? -1 : (remainder == halfway ? 0 : 1);
  return true;
}

// The 15 significant digits of a normal value, rounded half to even from its exact binary
// value, and the decimal exponent of the first one. False outside the exact fast range.
bool FifteenDigits(double magnitude, char* digits, int& exponent) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0) return false;  // subnormal
  const std::uint64_t m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
  const int e = biased - 1075;
  // magnitude >= 2^(e + 52), so floor(log10(magnitude)) is this estimate or one more.
  int k = ((e + 52) * 78913 >> 18) - 14;
  std::uint64_t q;
  int half;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 3 || !ScaleExact(m, e, k, q, half)) return false;
    if (q >= kTen15)
      ++k;
    else if (q < kTen14)
      --k;
    else
      break;
  }
  if (half > 0 || (half == 0 && (q & 1))) ++q;
  if (q == kTen15) {
    q = kTen14;
    ++k;
  }
  exponent = k + 14;
  // Fifteen digits: one, then seven pairs.
  const auto high = static_cast<std::uint32_t>(q / 100000000);  // seven digits
  const auto low = static_cast<std::uint32_t>(q % 100000000);   // eight digits
  digits[0] = static_cast<char>('0' + high / 1000000);
  WritePairs(digits + 1, high % 1000000, 3);
  WritePairs(digits + 7, low, 4);
  return true;
}

}  // namespace

std::size_t FormatFloatDot(double value, char* buf) noexcept {
  if (value == 0) {
    buf[0] = '0';
    return 1;
  }
  const double magnitude = std::fabs(value);
  char digits[24];
  int exponent = 0;
  int n = 15;
  if (!FifteenDigits(magnitude, digits, exponent)) {
    // Far outside everyday magnitudes: the library's exact conversion.
    char sci[40];
    const auto r =
        std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 14);
    n = SplitScientific(sci, r.ptr, digits, exponent);
  }
  while (n > 1 && digits[n - 1] == '0') --n;

  char* d = buf;
  if (value < 0) *d++ = '-';
  if (exponent >= 15 || exponent < -4) {
    *d++ = digits[0];
    if (n > 1) {
      *d++ = '.';
      std::memcpy(d, digits + 1, static_cast<std::size_t>(n - 1));
      d += n - 1;
    }
    *d++ = 'E';
    if (exponent < 0) {
      *d++ = '-';
      exponent = -exponent;
    }
    d = std::to_chars(d, buf + kFloatTextSize, exponent).ptr;
  } else if (exponent >= 0) {
    if (n <= exponent + 1) {
      std::memcpy(d, digits, static_cast<std::size_t>(n));
      d += n;
      for (int i = n; i < exponent + 1; ++i) *d++ = '0';
    } else {
      std::memcpy(d, digits, static_cast<std::size_t>(exponent + 1));
      d += exponent + 1;
      *d++ = '.';
      std::memcpy(d, digits + exponent + 1, static_cast<std::size_t>(n - exponent - 1));
      d += n - exponent - 1;
    }
  } else {
    *d++ = '0';
    *d++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *d++ = '0';
    std::memcpy(d, digits, static_cast<std::size_t>(n));
    d += n;
  }
  return static_cast<std::size_t>(d - buf);
}

}  // namespace nephora::internal
