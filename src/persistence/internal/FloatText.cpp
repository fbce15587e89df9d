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

// Writes "d[.ddd]e±XX" (at most maxDigits of its digits, the rest cut) in the general form
// of FloatToStrDot: plain from an exponent of -4 to 14, else "d.dddE[-]x".
std::size_t WriteScientific(bool negative, const char* sci, const char* end, char* buf,
                            int maxDigits = 17) noexcept {
  char digits[48];
  int exponent = 0;
  int n = SplitScientific(sci, end, digits, exponent);
  if (n > maxDigits) n = maxDigits;
  while (n > 1 && digits[n - 1] == '0') --n;

  char* d = buf;
  if (negative) *d++ = '-';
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
  return WriteScientific(value < 0, sci, r.ptr, buf);
}

std::size_t FormatFloatDot15(double value, double limit, char* buf) noexcept {
  if (value == 0) {
    buf[0] = '0';
    return 1;
  }
  const double magnitude = std::fabs(value);
  char sci[64];
  auto r = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 14);
  double rounded = 0;
  const auto back = std::from_chars(sci, r.ptr, rounded);
  if (back.ec == std::errc::result_out_of_range && magnitude < 1) {
    // Too small for a double once rounded: it reads back as 0.
    buf[0] = '0';
    return 1;
  }
  if (back.ec != std::errc() || rounded > limit) {
    // Rounding passed the type's largest value: the first 15 of enough digits that rounding
    // further down does not reach them.
    r = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 40);
    return WriteScientific(value < 0, sci, r.ptr, buf, 15);
  }
  return WriteScientific(value < 0, sci, r.ptr, buf);
}

}  // namespace nephora::internal
