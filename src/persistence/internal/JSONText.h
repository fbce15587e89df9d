#pragma once
// The JSON string text forms shared by TCloudUtils::EscapeString/UnescapeString, the stream
// writer and the pull reader. Private to the persistence module.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/objects/SysUtils.h"

namespace nephora::internal {

/// Upper bound of the escaped length of `n` bytes of UTF-8 input (an invalid byte or a
/// control character becomes a six-character \u escape).
constexpr std::size_t MaxEscapedJSONLength(std::size_t n) noexcept {
  return 6 * n;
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
