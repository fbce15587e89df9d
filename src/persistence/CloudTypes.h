#pragma once
// Plain character tests and the identifier maker of the persistence layer's type module.

#include <span>
#include <string>

namespace nephora {

/// The code point is in a Unicode letter category.
bool CharIsLetter(char32_t c) noexcept;
/// The code point is in a Unicode number category (decimal digits, letter numbers and other
/// numbers such as "²").
bool CharIsNumber(char32_t c) noexcept;
bool CharIsLetterOrNumber(char32_t c) noexcept;
/// CharIsNumber, or one of "abcdef" / "ABCDEF".
bool CharIsHex(char32_t c) noexcept;
bool CharInArray(char32_t c, std::span<const char32_t> AArray) noexcept;
/// A new random 128-bit identifier: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
std::string CreateNewGUID();

}  // namespace nephora
