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
  // The fewest digits that read back as this double. For a normal value that 15
  // significant digits hold, those are the digits FloatToStrDot rounds to. A subnormal one
  // is far coarser than its digits, so its 15-digit text is kept whenever it reads back.
  char sci[40];
  auto r = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific);
  if (magnitude < std::numeric_limits<double>::min()) {
    char fifteen[40];
    const auto f = std::to_chars(fifteen, fifteen + sizeof fifteen, magnitude,
                                 std::chars_format::scientific, 14);
    double back = 0;
    std::from_chars(fifteen, f.ptr, back);
    if (back == magnitude) {
      std::memcpy(sci, fifteen, static_cast<std::size_t>(f.ptr - fifteen));
      r.ptr = sci + (f.ptr - fifteen);
    }
  }
  char digits[24];
  int exponent = 0;
  int n = SplitScientific(sci, r.ptr, digits, exponent);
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
