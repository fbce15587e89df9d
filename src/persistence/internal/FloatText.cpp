#include "persistence/internal/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace nephora::internal {

namespace {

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

}  // namespace

std::size_t FormatFloatDot(double value, char* buf) noexcept {
  if (value == 0) {
    buf[0] = '0';
    return 1;
  }
  const double magnitude = std::fabs(value);
  char sci[40];
  char digits[24];
  int exponent = 0;
  int n;
  // For normal values the shortest round-trip digits are exact whenever they have at most
  // 15 significant digits (every 15-digit decimal survives a trip through a double); with
  // more, rounding them at the 15th digit gives the same result as rounding the exact
  // binary value, except when they end exactly on the half-way point ("5"), where the exact
  // value decides. Subnormal values hold fewer digits, so they always take the exact path.
  if (magnitude < std::numeric_limits<double>::min()) {
    const auto r =
        std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 14);
    n = SplitScientific(sci, r.ptr, digits, exponent);
  } else if (auto r =
                 std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific);
             (n = SplitScientific(sci, r.ptr, digits, exponent)) > 15) {
    const bool tie = n == 16 && digits[15] == '5';
    if (tie) {
      r = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 14);
      n = SplitScientific(sci, r.ptr, digits, exponent);
    } else {
      const bool up = digits[15] >= '5';
      n = 15;
      if (up) {
        int i = 14;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
          ++digits[i];
        } else {
          digits[0] = '1';  // 9.99..9 rounded up to 10
          ++exponent;
        }
      }
    }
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
