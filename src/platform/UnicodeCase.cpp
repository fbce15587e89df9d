// Unicode case mapping through ICU (its headers stay in this file).

#include <unicode/ucasemap.h>

#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace nephora {

namespace {

// One case map with the root rules, made on first use; ucasemap_utf8ToUpper only reads it,
// so threads may share it.
const UCaseMap* RootCaseMap() {
  static UCaseMap* const map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", 0, &status);
    return U_SUCCESS(status) ? m : nullptr;
  }();
  return map;
}

using TCaseMapFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                     UErrorCode*);

std::string UnicodeMapCase(std::string_view s, TCaseMapFunction Map) {
  const std::string text = IsValidUTF8(s) ? std::string(s) : SanitizeUTF8(s);
  if (text.empty()) return text;
  if (text.size() > 0x3FFFFFFF) throw EConvertError("Text too long for case mapping");
  const UCaseMap* map = RootCaseMap();
  if (map == nullptr) throw Exception("Unicode case mapping is not available");
  // Full case mapping may grow a text (one "ß" becomes "SS"): try a buffer a little larger
  // than the text, and once more with the size ICU asks for.
  std::string out(text.size() + text.size() / 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = Map(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                          static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(n), '\0');
      continue;
    }
    if (U_FAILURE(status)) throw Exception("Unicode case mapping failed");
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  throw Exception("Unicode case mapping failed");
}

}  // namespace

std::string AnsiUpperCase(std::string_view s) {
  return UnicodeMapCase(s, ucasemap_utf8ToUpper);
}

std::string AnsiLowerCase(std::string_view s) {
  return UnicodeMapCase(s, ucasemap_utf8ToLower);
}

}  // namespace nephora
