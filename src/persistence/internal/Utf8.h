#pragma once
// UTF-8 decoding over raw pointers for the JSON hot loops: ASCII stays inline, every other
// sequence goes to the platform's DecodeUTF8Char (one U+FFFD per maximal subpart).

#include <cstddef>
#include <string_view>

#include "platform/objects/SysUtils.h"

namespace nephora::internal {

inline constexpr char32_t kReplacementChar = ReplacementChar;

/// Decodes the code point at p (p < end) and moves p past it; invalid input gives U+FFFD.
inline char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) noexcept {
  if (*p < 0x80) return *p++;
  std::size_t pos = 0;
  const char32_t cp = DecodeUTF8Char(
      std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)), pos);
  p += pos;
  return cp;
}

}  // namespace nephora::internal
