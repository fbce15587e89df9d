// Unicode case mapping through ICU, loaded when first needed: most programs never map case,
// and ICU with its data is a large part of a process's start-up. Only ICU's headers are used
// at build time; the functions come from the library of the same version at run time.

#include <dlfcn.h>
#include <unicode/ucasemap.h>

#include <string>
#include <string_view>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

#define NEPHORA_ICU_STRINGIZE2(x) #x
#define NEPHORA_ICU_STRINGIZE(x) NEPHORA_ICU_STRINGIZE2(x)

using TCaseMapFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                     UErrorCode*);

// The ICU functions used here, by their versioned names (ucasemap_open is a macro for the
// name with the version's suffix); null members when the library cannot be loaded.
struct TIcu {
  decltype(&ucasemap_open) Open = nullptr;
  TCaseMapFunction ToUpper = nullptr;
  TCaseMapFunction ToLower = nullptr;
  // One case map with the root rules; ucasemap_utf8ToUpper only reads it, so threads may
  // share it.
  UCaseMap* Map = nullptr;
};

const TIcu& Icu() {
  static const TIcu icu = [] {
    TIcu r;
    // Never closed: the case map lives as long as the process.
    void* lib = dlopen("libicuuc.so." NEPHORA_ICU_STRINGIZE(U_ICU_VERSION_MAJOR_NUM),
                       RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return r;
    r.Open = reinterpret_cast<decltype(&ucasemap_open)>(
        dlsym(lib, NEPHORA_ICU_STRINGIZE(ucasemap_open)));
    r.ToUpper = reinterpret_cast<TCaseMapFunction>(
        dlsym(lib, NEPHORA_ICU_STRINGIZE(ucasemap_utf8ToUpper)));
    r.ToLower = reinterpret_cast<TCaseMapFunction>(
        dlsym(lib, NEPHORA_ICU_STRINGIZE(ucasemap_utf8ToLower)));
    if (r.Open == nullptr || r.ToUpper == nullptr || r.ToLower == nullptr) return TIcu{};
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* m = r.Open("", 0, &status);
    r.Map = U_SUCCESS(status) ? m : nullptr;
    return r;
  }();
  return icu;
}

std::string UnicodeMapCase(std::string_view s, bool Upper) {
  const std::string text = IsValidUTF8(s) ? std::string(s) : SanitizeUTF8(s);
  if (text.empty()) return text;
  if (text.size() > 0x3FFFFFFF) throw EConvertError("Text too long for case mapping");
  const TIcu& icu = Icu();
  const UCaseMap* map = icu.Map;
  if (map == nullptr) throw Exception("Unicode case mapping is not available");
  const TCaseMapFunction Map = Upper ? icu.ToUpper : icu.ToLower;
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
  return UnicodeMapCase(s, true);
}

std::string AnsiLowerCase(std::string_view s) {
  return UnicodeMapCase(s, false);
}

}  // namespace nephora
