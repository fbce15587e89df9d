#include "persistence/internal/JSONText.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "persistence/internal/Utf8.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nephora::internal {

namespace {

// 1 for the bytes that leave the ASCII fast path: control characters, the double quote,
// the backslash and every byte from 128 up.
constexpr auto kNeedsEscape = [] {
  struct Table {
    unsigned char v[256];
  } t{};
  for (int c = 0; c < 256; ++c) t.v[c] = (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) ? 1 : 0;
  return t;
}();

constexpr auto kHexPairs = [] {
  struct Table {
    char v[512];
  } t{};
  for (int i = 0; i < 256; ++i) {
    t.v[2 * i] = HexDigit(static_cast<unsigned>(i) >> 4u);
    t.v[2 * i + 1] = HexDigit(static_cast<unsigned>(i));
  }
  return t;
}();

inline char* WriteUnit(char* d, unsigned unit) noexcept {
  d[0] = '\\';
  d[1] = 'u';
  std::memcpy(d + 2, kHexPairs.v + 2 * ((unit >> 8) & 0xFF), 2);
  std::memcpy(d + 4, kHexPairs.v + 2 * (unit & 0xFF), 2);
  return d + 6;
}

// Reads four hex digits at p; false when any is not a hex digit.
inline bool ReadHex4(const unsigned char* p, unsigned& value) noexcept {
  const int a = HexDigitValue(p[0]), b = HexDigitValue(p[1]), c = HexDigitValue(p[2]),
            d = HexDigitValue(p[3]);
  if ((a | b | c | d) < 0) return false;
  value = static_cast<unsigned>((a << 12) | (b << 8) | (c << 4) | d);
  return true;
}

void AppendCodePoint(std::string& out, char32_t cp) {
  char buf[4];
  std::size_t n;
  if (cp < 0x80) {
    buf[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (cp >> 6));
    buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (cp >> 12));
    buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (cp >> 18));
    buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  out.append(buf, n);
}

[[noreturn]] void RaiseInvalidCode(std::size_t pos) {
  throw Exception("Invalid code at position " + std::to_string(pos));
}

}  // namespace

char* EscapeJSONTo(char* d, std::string_view s) noexcept {
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  const auto end = p + s.size();
  while (p < end) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while that many are left. Storing a whole block is safe: the
    // room left is at least six bytes per input byte left.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // A signed compare also catches the bytes from 128 up, which are negative.
      const __m128i special =
          _mm_or_si128(_mm_cmplt_epi8(v, space),
                       _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
      if (mask == 0) {
        p += 16;
        d += 16;
        continue;
      }
      const unsigned plain = static_cast<unsigned>(__builtin_ctz(mask));
      p += plain;
      d += plain;
      break;
    }
#endif
    // Eight bytes at a time through a 64-bit word; only the lowest flag is used.
    while (std::endian::native == std::endian::little && end - p >= 8) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      const std::uint64_t special = SpecialBytes(x);
      std::memcpy(d, p, 8);
      if (special == 0) {
        p += 8;
        d += 8;
        continue;
      }
      const unsigned plain = static_cast<unsigned>(__builtin_ctzll(special)) / 8;
      p += plain;
      d += plain;
      break;
    }
    while (p < end && !kNeedsEscape.v[*p]) *d++ = static_cast<char>(*p++);
    if (p == end) break;
    // A run of characters that need escapes (Japanese text, say) is handled here without
    // going back to the block scans for each one.
    do {
      const unsigned char c = *p;
      if (c < 0x80) {
        if (!kNeedsEscape.v[c]) break;
        d = WriteUnit(d, c);
        ++p;
      } else {
        char32_t cp = DecodeUtf8(p, end);
        if (cp >= 0x10000) {
          cp -= 0x10000;
          d = WriteUnit(d, 0xD800 + (cp >> 10));
          d = WriteUnit(d, 0xDC00 + (cp & 0x3FF));
        } else {
          d = WriteUnit(d, cp);
        }
      }
    } while (p < end);
  }
  return d;
}

void AppendUnescapedJSON(std::string& out, std::string_view raw) {
  const auto begin = reinterpret_cast<const unsigned char*>(raw.data());
  const auto end = begin + raw.size();
  auto p = begin;
  while (p < end) {
    // The stretch up to the next backslash, copied as it is when it is well-formed, else with
    // one U+FFFD for the maximal subpart of each ill-formed sequence: a backslash cannot be
    // part of a sequence, so the stretch ends every sequence in it.
    const void* backslash = std::memchr(p, '\\', static_cast<std::size_t>(end - p));
    const auto stop = backslash ? static_cast<const unsigned char*>(backslash) : end;
    const std::string_view stretch(reinterpret_cast<const char*>(p),
                                   static_cast<std::size_t>(stop - p));
    if (IsValidUTF8(stretch))
      out += stretch;
    else
      out += SanitizeUTF8(stretch);
    p = stop;
    if (p == end) break;
    // A backslash.
    const auto pos = static_cast<std::size_t>(p - begin);
    if (p + 1 == end) throw Exception("Unexpected end of string");
    char simple = 0;
    switch (p[1]) {
      case '\\':
        simple = '\\';
        break;
      case '/':
        simple = '/';
        break;
      case '"':
        simple = '"';
        break;
      case 'b':
        simple = '\b';
        break;
      case 'f':
        simple = '\f';
        break;
      case 'n':
        simple = '\n';
        break;
      case 'r':
        simple = '\r';
        break;
      case 't':
        simple = '\t';
        break;
      case 'u': {
        unsigned unit;
        if (end - p < 6 || !ReadHex4(p + 2, unit)) RaiseInvalidCode(pos);
        p += 6;
        char32_t cp = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          unsigned low;
          if (end - p >= 6 && p[0] == '\\' && p[1] == 'u' && ReadHex4(p + 2, low) &&
              low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            p += 6;
          } else {
            cp = kReplacementChar;
          }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
          cp = kReplacementChar;
        }
        AppendCodePoint(out, cp);
        continue;
      }
      default:
        RaiseInvalidCode(pos);
    }
    out.push_back(simple);
    p += 2;
  }
}

}  // namespace nephora::internal
