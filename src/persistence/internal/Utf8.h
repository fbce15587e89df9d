#pragma once
// Inline UTF-8 decoding for the JSON hot loops. Same replacement rule as the platform's
// DecodeUTF8Char (one U+FFFD per maximal subpart of an invalid sequence), but inlined over raw
// pointers so the reader and writer do not pay a call per character.

#include <cstdint>

namespace nephora::internal {

inline constexpr char32_t kReplacementChar = 0xFFFD;

/// Decodes the code point at p (p < end) and moves p past it; invalid input gives U+FFFD.
inline char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) noexcept {
  const unsigned char b0 = *p;
  if (b0 < 0x80) {
    ++p;
    return b0;
  }
  int need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0)
      lo = 0xA0;  // overlong
    else if (b0 == 0xED)
      hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0)
      lo = 0x90;  // overlong
    else if (b0 == 0xF4)
      hi = 0x8F;  // above U+10FFFF
  } else {
    ++p;
    return kReplacementChar;
  }
  const unsigned char* q = p + 1;
  for (int i = 0; i < need; ++i) {
    if (q >= end || *q < lo || *q > hi) {
      p = q;  // the maximal subpart ends before the offending byte
      return kReplacementChar;
    }
    cp = (cp << 6) | (*q & 0x3F);
    ++q;
    lo = 0x80;
    hi = 0xBF;
  }
  p = q;
  return cp;
}

/// True when [p, end) is well-formed UTF-8.
inline bool IsValidUtf8(const unsigned char* p, const unsigned char* end) noexcept {
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const unsigned char* start = p;
    if (DecodeUtf8(p, end) == kReplacementChar &&
        !(p - start == 3 && start[0] == 0xEF && start[1] == 0xBF && start[2] == 0xBD))
      return false;
  }
  return true;
}

}  // namespace nephora::internal
