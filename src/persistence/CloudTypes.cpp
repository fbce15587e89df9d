#include "persistence/CloudTypes.h"

#include <algorithm>

#include "persistence/internal/UnicodeCategories.h"
#include "platform/Environment.h"

namespace nephora {

bool CharIsLetter(char32_t c) noexcept {
  return internal::IsUnicodeLetter(c);
}

bool CharIsNumber(char32_t c) noexcept {
  return internal::IsUnicodeNumber(c);
}

bool CharIsLetterOrNumber(char32_t c) noexcept {
  return CharIsLetter(c) || CharIsNumber(c);
}

bool CharIsHex(char32_t c) noexcept {
  return CharIsNumber(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool CharInArray(char32_t c, std::span<const char32_t> AArray) noexcept {
  return std::find(AArray.begin(), AArray.end(), c) != AArray.end();
}

std::string CreateNewGUID() {
  return NewGUIDString();
}

}  // namespace nephora
