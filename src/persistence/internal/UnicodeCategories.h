#pragma once
// Unicode general-category tests for single code points.

namespace nephora::internal {

/// The code point is in a letter category (Lu, Ll, Lt, Lm, Lo).
bool IsUnicodeLetter(char32_t c) noexcept;
/// The code point is in a number category (Nd, Nl, No).
bool IsUnicodeNumber(char32_t c) noexcept;

}  // namespace nephora::internal
