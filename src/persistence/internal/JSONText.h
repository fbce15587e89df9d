#pragma once
// The JSON string text forms shared by TCloudUtils::EscapeString/UnescapeString, the stream
// writer and the pull reader. Private to the persistence module.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace nephora::internal {

/// Upper bound of the escaped length of `n` bytes of UTF-8 input (an invalid byte or a
/// control character becomes a six-character \u escape).
constexpr std::size_t MaxEscapedJSONLength(std::size_t n) noexcept {
  return 6 * n;
}

/// High bit of each byte of x that a JSON string cannot hold as it is: control characters,
/// the double quote, the backslash and bytes from 128 up. The lowest flagged byte is exact
/// (borrows only run towards higher bytes); higher flags may be false. T is a 32- or 64-bit
/// unsigned word.
template <class T>
constexpr T SpecialBytes(T x) noexcept {
  constexpr T ones = static_cast<T>(0x0101010101010101ull);
  constexpr T highs = static_cast<T>(0x8080808080808080ull);
  const T q = x ^ (ones * '"');
  const T b = x ^ (ones * '\\');
  return (((x - ones * 0x20) & ~x) | ((q - ones) & ~q) | ((b - ones) & ~b) | x) & highs;
}

/// Copies a text of at most 16 bytes (little-endian machines only) that needs no escape to dst and
/// returns the end; nullptr (nothing written) when some byte needs an escape. Reads and writes
/// whole words, the first and last of them overlapping.
inline char* CopyPlainShort(char* dst, std::string_view s) noexcept {
  const char* p = s.data();
  const std::size_t n = s.size();
  if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    if ((SpecialBytes(a) | SpecialBytes(b)) != 0) return nullptr;
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    if ((SpecialBytes(a) | SpecialBytes(b)) != 0) return nullptr;
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return nullptr;
      dst[i] = p[i];
    }
  }
  return dst + n;
}

/// Writes the escaped, pure-ASCII form of the UTF-8 text to `dst`, which must have room for
/// MaxEscapedJSONLength(s.size()) bytes, and returns the end of what was written. Every code
/// unit from 128 up and every control character becomes a \u escape with upper-case digits
/// (non-BMP characters as a surrogate pair); invalid UTF-8 becomes \uFFFD.
[[gnu::visibility("hidden")]] char* EscapeJSONTo(char* dst, std::string_view s) noexcept;

/// Appends the unescaped form of `raw` (the text between the quotes of a JSON string) to
/// `out`. Surrogate pairs given as two \u escapes join into one character; a lone surrogate
/// and invalid UTF-8 become U+FFFD. Raises Exception "Unexpected end of string" for a final
/// lone backslash and "Invalid code at position N" (N the 0-based byte offset of the
/// backslash in `raw`) for any other bad escape.
[[gnu::visibility("hidden")]] void AppendUnescapedJSON(std::string& out, std::string_view raw);

}  // namespace nephora::internal
