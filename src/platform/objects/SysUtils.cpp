/*
 * Implements the library's text, number, boolean and system-error routines, reading and writing
 * number text with to_chars and from_chars rather than through the C locale. UTF-8 handling
 * centres on DecodeUTF8Char, whose maximal-subpart rule SanitizeUTF8, UTF8ToUTF16, UTF16Length and
 * UTF16Prefix all share. IsValidUTF8 chooses an AVX2 block checker when the processor has it, and
 * otherwise a scalar loop over UTF8SequenceLength. Integer reading is split into syntax
 * (ParseInteger) and range (ToSigned), and the throwing and default variants all go through the
 * Try forms. Floats are rounded to 15 significant digits on output and rebuilt for from_chars on
 * input, using the separator of the TFormatSettings record passed in.
 */
#include "platform/objects/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/objects/Exceptions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
// The AVX2 check below is compiled for that target alone and taken only where the processor
// has it; the rest of the library keeps the baseline instruction set.
#include <immintrin.h>
// Defined only on x86-64 with GNU-compatible compilers; even then, the AVX2 path is chosen at run
// time through kHaveAvx2.
#define NEPHORA_UTF8_AVX2 1
#endif

namespace nephora {

namespace {

// Only 'a'..'z' shift, so bytes from 128 up pass unchanged and folding never alters a UTF-8
// multibyte sequence or the byte length. For example, 'q' (113) gives 'Q' (81).
constexpr unsigned char AsciiUpper(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
constexpr unsigned char AsciiLower(unsigned char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// The lengths are compared first, so the loop can index both views with the same i; two empty
// views compare equal.
bool SameTextPart(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(static_cast<unsigned char>(a[i])) !=
        AsciiUpper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Wraps s in single quotes without doubling any inner quotes, for exception messages: 12a becomes
// '12a'.
std::string Quote(std::string_view s) {
  std::string r;
  r.reserve(s.size() + 2);
  r += '\'';
  r.append(s);
  r += '\'';
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UTF-8 / UTF-16

char32_t DecodeUTF8Char(std::string_view s, std::size_t& pos) noexcept {
  // The byte at pos is read unchecked, so the caller must keep pos < s.size(). Bytes below 0x80
  // decode to themselves and advance one byte.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int need = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the next continuation byte
  // Leads C0 and C1 are never accepted, since they could only start overlong two-byte forms; they
  // fall to the else branch along with F5..FF and stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0)
      lo = 0xA0;  // no overlong forms
    else if (b0 == 0xED)
      hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0)
      lo = 0x90;
    else if (b0 == 0xF4)
      hi = 0x8F;  // nothing above U+10FFFF
  } else {
    // A byte that cannot lead a sequence is a maximal subpart of its own, giving one U+FFFD per
    // byte: 80 80 gives two.
    ++pos;
    return ReplacementChar;
  }
  // p walks the continuation bytes, and pos is written only on return, so a failure reports
  // exactly how far the partial sequence reached.
  std::size_t p = pos + 1;
  for (int i = 0; i < need; ++i) {
    // For a text that ends in E2 82, pos moves to the end and a single U+FFFD covers both bytes.
    if (p >= s.size()) {
      pos = p;
      return ReplacementChar;
    }
    const auto b = static_cast<unsigned char>(s[p]);
    if (b < lo || b > hi) {
      pos = p;  // the maximal subpart ends before the offending byte
      return ReplacementChar;
    }
    // Each continuation byte adds six bits: E2 82 AC builds 0x2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
    ++p;
    lo = 0x80;
    hi = 0xBF;
  }
  pos = p;
  return cp;
}

void AppendUTF8(std::string& out, char32_t cp) {
  // Surrogates and values above U+10FFFF have no well-formed encoding, so they are written as
  // U+FFFD, the bytes EF BF BD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = ReplacementChar;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // cp is at most 0x10FFFF here, so cp >> 18 is at most 4 and the lead byte stays within F0..F4.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// One sequence at a time, with plain ASCII passed over sixteen or eight bytes at a time.
bool IsValidUTF8Scalar(std::string_view s) noexcept {
  // ASCII is skipped in bulk before each per-sequence check: first 16 bytes at a time with SSE2,
  // then 8 at a time, then single bytes.
  std::size_t pos = 0;
  while (pos < s.size()) {
#if defined(__SSE2__)
    while (s.size() - pos >= 16 &&
           _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + pos))) == 0)
      pos += 16;
#endif
    std::uint64_t word;
    // memcpy reads the 8 bytes at any alignment; the comma expression loads the word before its
    // high bits are tested.
    while (s.size() - pos >= 8 &&
           (std::memcpy(&word, s.data() + pos, 8), (word & 0x8080808080808080ULL) == 0))
      pos += 8;
    // Bulk skipping can land exactly on the end, and the loop must stop there before s[pos] is
    // read.
    if (pos == s.size()) break;
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      continue;
    }
    // UTF8SequenceLength applies DecodeUTF8Char's rules, so a text accepted here decodes without
    // any U+FFFD arising from invalid bytes.
    const std::size_t n = UTF8SequenceLength(s, pos);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

#if NEPHORA_UTF8_AVX2
// Thirty-two bytes at a time, without branches on the bytes: every byte is checked against
// the one before it through three 16-entry tables (by the high and low half of the earlier
// byte and the high half of this one), whose entries are bit sets of the faults the pair can
// show; a fault is a bit left in the intersection. The bytes that must be the second or third
// continuation of a three- or four-byte sequence are found from the bytes two and three
// places back. The rules are UTF8SequenceLength's.
enum : std::uint8_t {
  kTooShort = 1,       // a lead byte not followed by a continuation
  kTooLong = 2,        // a continuation after ASCII
  kOverlong3 = 4,      // E0 80..9F
  kTooLarge = 8,       // F4 90..BF, F5..FF
  kSurrogate = 16,     // ED A0..BF
  kOverlong2 = 32,     // C0, C1
  kTooLarge1000 = 64,  // F5..FF 80..8F
  // Sharing bit 64 with kTooLarge1000 keeps the two faults apart. The F high nibble sets both, but
  // byte1Low's entry for low nibble 0 carries only kOverlong4 and entries 5..F carry only
  // kTooLarge1000. As a result, F0 8x and F5 8x are flagged, and F1..F3 8x are not.
  kOverlong4 = 64,     // F0 80..8F
  kTwoConts = 128,     // a continuation after a continuation
  // All byte1Low entries include these three bits, so these faults are decided by the two
  // high-nibble tables alone.
  kCarry = kTooShort | kTooLong | kTwoConts
};

// _mm256_shuffle_epi8 looks up within each 128-bit lane, so every 16-entry table is repeated for
// both lanes.
#define NEPHORA_TABLE(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

[[gnu::target("avx2")]] inline void CheckUTF8Block(__m256i input, __m256i previous,
                                                   __m256i& error) noexcept {
  // Combines previous's upper lane with input's lower lane, so the alignr shifts can pull bytes
  // across the lane boundary and from the block before. prev1 holds, at each position, the byte
  // one place earlier in the stream; prev2 and prev3 hold the bytes two and three places back.
  const __m256i shifted = _mm256_permute2x128_si256(previous, input, 0x21);
  const __m256i prev1 = _mm256_alignr_epi8(input, shifted, 15);
  const __m256i prev2 = _mm256_alignr_epi8(input, shifted, 14);
  const __m256i prev3 = _mm256_alignr_epi8(input, shifted, 13);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  // srli_epi16 shifts 16-bit units, pulling bits of the neighbouring byte into each high half; the
  // and with 0x0F drops them.
  const __m256i byte1High = _mm256_shuffle_epi8(
      NEPHORA_TABLE(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                    kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                    kTooShort | kOverlong3 | kSurrogate,
                    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
      _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
  constexpr char kLarge = static_cast<char>(kCarry | kTooLarge | kTooLarge1000);
  const __m256i byte1Low = _mm256_shuffle_epi8(
      NEPHORA_TABLE(static_cast<char>(kCarry | kOverlong3 | kOverlong2 | kOverlong4),
                    static_cast<char>(kCarry | kOverlong2), static_cast<char>(kCarry),
                    static_cast<char>(kCarry), static_cast<char>(kCarry | kTooLarge), kLarge,
                    kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                    static_cast<char>(kLarge | kSurrogate), kLarge, kLarge),
      _mm256_and_si256(prev1, nibble));
  constexpr char kCont8 = static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kOverlong3 |
                                            kTooLarge1000 | kOverlong4);
  constexpr char kCont9 =
      static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge);
  constexpr char kContAB =
      static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge);
  const __m256i byte2High =
      _mm256_shuffle_epi8(NEPHORA_TABLE(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                                        kTooShort, kTooShort, kTooShort, kCont8, kCont9, kContAB,
                                        kContAB, kTooShort, kTooShort, kTooShort, kTooShort),
                          _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
  // A pair is faulty only in the bits all three lookups share. For ED A0, high nibble E, low
  // nibble D and continuation A each carry kSurrogate.
  const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
  // 0x80 where the byte two places back leads three or more bytes, or the byte three places
  // back leads four: this byte must then be a continuation after a continuation.
  const __m256i must =
      _mm256_and_si256(_mm256_or_si256(_mm256_subs_epu8(prev2, _mm256_set1_epi8(0x60)),
                                       _mm256_subs_epu8(prev3, _mm256_set1_epi8(0x70))),
                       _mm256_set1_epi8(static_cast<char>(0x80)));
  // In the 0x80 bit (kTwoConts), an error is where must and special disagree. The lower bits of
  // special are errors as they stand, since must never sets them.
  error = _mm256_or_si256(error, _mm256_xor_si256(must, special));
}

#undef NEPHORA_TABLE

// A block of 32 bytes after previous. ASCII blocks only confirm that the block before ended
// its last sequence.
[[gnu::target("avx2")]] inline void StepUTF8(__m256i input, __m256i& previous, __m256i& error,
                                             __m256i& incomplete) noexcept {
  // A zero movemask means all 32 bytes are ASCII, so nothing inside the block can be faulty; only
  // a sequence left open by the block before can be.
  if (_mm256_movemask_epi8(input) == 0) {
    error = _mm256_or_si256(error, incomplete);
  } else {
    CheckUTF8Block(input, previous, error);
    // Not zero where the last three bytes start a sequence the block does not finish.
    incomplete = _mm256_subs_epu8(
        input,
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                         static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1)));
  }
  // previous advances after every block, ASCII or not, so the next block's prev1..prev3 come from
  // this one.
  previous = input;
}

[[gnu::target("avx2")]] bool IsValidUTF8Avx2(std::string_view s) noexcept {
  const char* p = s.data();
  const char* const end = p + s.size();
  // Zeros count as ASCII, so the first bytes of the text are checked as though ASCII came before
  // them.
  __m256i previous = _mm256_setzero_si256();
  __m256i error = _mm256_setzero_si256();
  __m256i incomplete = _mm256_setzero_si256();
  for (; end - p >= 32; p += 32)
    StepUTF8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), previous, error, incomplete);
  if (p < end) {
    // The rest, followed by zeros: a sequence cut short there is followed by ASCII.
    alignas(32) char last[32] = {};
    std::memcpy(last, p, static_cast<std::size_t>(end - p));
    StepUTF8(_mm256_load_si256(reinterpret_cast<const __m256i*>(last)), previous, error,
             incomplete);
  }
  // A sequence left open exactly at a 32-byte boundary is caught only here, since no block follows
  // it. Empty input enters neither loop and is valid.
  error = _mm256_or_si256(error, incomplete);
  return _mm256_testz_si256(error, error) != 0;
}

// Evaluated once during static initialization; __builtin_cpu_init is called first, since
// __builtin_cpu_supports may run before the CPU data is otherwise filled in at that stage.
const bool kHaveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
#endif

}  // namespace

bool IsValidUTF8(std::string_view s) noexcept {
#if NEPHORA_UTF8_AVX2
  // The choice is fixed for the process; other targets and processors without AVX2 use the scalar
  // loop.
  if (kHaveAvx2) return IsValidUTF8Avx2(s);
#endif
  return IsValidUTF8Scalar(s);
}

// Valid sequences are copied as their original bytes, and each U+FFFD result is encoded afresh, so
// a genuine U+FFFD in the input comes out as the same three bytes. The reserve can be exceeded,
// since one invalid byte grows to three.
std::string SanitizeUTF8(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    // DecodeUTF8Char advances pos by at least one byte on every path, so the loop ends.
    const char32_t cp = DecodeUTF8Char(s, pos);
    if (cp == ReplacementChar)
      AppendUTF8(r, cp);
    else
      r.append(s.substr(start, pos - start));
  }
  return r;
}

std::u16string UTF8ToUTF16(std::string_view s) {
  std::u16string r;
  // Each UTF-8 byte yields at most one UTF-16 unit (four bytes give two), so s.size() is an upper
  // bound.
  r.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char32_t cp = DecodeUTF8Char(s, pos);
    if (cp >= 0x10000) {
      // For U+1F600, subtracting 0x10000 gives 0xF600. Its top ten bits, 0x3D, give D83D, and its
      // low ten bits, 0x200, give DE00.
      r += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      r += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      r += static_cast<char16_t>(cp);
    }
  }
  return r;
}

std::string UTF16ToUTF8(std::u16string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t u = s[i];
    // Only a high surrogate directly followed by a low one is combined: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    AppendUTF8(r, u);  // a lone surrogate becomes U+FFFD here
  }
  return r;
}

std::size_t UTF16Length(std::string_view s) noexcept {
  std::size_t n = 0, pos = 0;
  while (pos < s.size()) n += DecodeUTF8Char(s, pos) >= 0x10000 ? 2 : 1;
  return n;
}

// Take "a" followed by U+1F600, with Units 2. The 'a' brings n to 1 and the emoji brings it to 3,
// which is above 2, so only "a" is returned.
std::string UTF16Prefix(std::string_view s, std::size_t Units) {
  std::size_t n = 0, pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    n += DecodeUTF8Char(s, next) >= 0x10000 ? 2 : 1;
    if (n > Units) break;
    pos = next;
  }
  // The result is a slice of s, so invalid bytes, counted as one unit each, are copied unchanged.
  return std::string(s.substr(0, pos));
}

// ---------------------------------------------------------------------------------------------
// Case and comparison

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
  return r;
}

bool SameText(std::string_view a, std::string_view b) noexcept {
  return SameTextPart(a, b);
}

// The difference of the upper-cased bytes is returned as it is, not only -1/0/1: "abc" against
// "ABD" gives 'C' - 'D' = -1. With equal prefixes, the shorter text is less.
int CompareText(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = AsciiUpper(static_cast<unsigned char>(a[i]));
    const int cb = AsciiUpper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareStr(std::string_view a, std::string_view b) noexcept {
  const int c = a.compare(b);  // char_traits<char> compares as unsigned char
  // Normalized to -1, 0 or 1, unlike CompareText, which returns the byte difference.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool StartsText(std::string_view subText, std::string_view text) noexcept {
  // An empty subText always matches, and a text shorter than subText never does.
  return text.size() >= subText.size() && SameTextPart(text.substr(0, subText.size()), subText);
}

bool EndsText(std::string_view subText, std::string_view text) noexcept {
  return text.size() >= subText.size() &&
         SameTextPart(text.substr(text.size() - subText.size()), subText);
}

// Tries every start position with SameTextPart, so the cost grows with the product of both
// lengths. An empty subText matches at i 0.
bool ContainsText(std::string_view text, std::string_view subText) noexcept {
  if (subText.size() > text.size()) return false;
  for (std::size_t i = 0; i + subText.size() <= text.size(); ++i)
    if (SameTextPart(text.substr(i, subText.size()), subText)) return true;
  return false;
}

bool StartsStr(std::string_view subText, std::string_view text) noexcept {
  return text.starts_with(subText);
}
bool EndsStr(std::string_view subText, std::string_view text) noexcept {
  return text.ends_with(subText);
}
bool ContainsStr(std::string_view text, std::string_view subText) noexcept {
  return text.find(subText) != std::string_view::npos;
}

namespace {
constexpr bool IsTrimmed(char c) noexcept {
  // The unsigned comparison keeps bytes 128..255 (UTF-8 lead and continuation bytes) and removes
  // space and every control character below it.
  return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

// Trimming narrows the view, so only the kept range is copied, once.
std::string Trim(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsTrimmed(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsTrimmed(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags) {
  // An empty pattern would match at every position without advancing from, so s is returned
  // unchanged.
  if (oldPattern.empty()) return std::string(s);
  // ASCII folding keeps byte lengths, so positions found in the folded copies are valid in s.
  std::string foldedText, foldedPattern;
  std::string_view text = s, pattern = oldPattern;
  if (flags & rfIgnoreCase) {
    foldedText = UpperCase(s);
    foldedPattern = UpperCase(oldPattern);
    text = foldedText;
    pattern = foldedPattern;
  }
  std::string r;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(pattern, from);
    if (at == std::string_view::npos) break;
    // Copies from s, not from the folded text, so the original case is kept outside the matches.
    r.append(s.substr(from, at - from));
    r.append(newPattern);
    // The search resumes after the match, so text from newPattern is never rescanned. Replacing
    // "a" with "b" in "aaa" gives "bbb" with rfReplaceAll and "baa" without it.
    from = at + pattern.size();
    if (!(flags & rfReplaceAll)) break;
  }
  r.append(s.substr(from));
  return r;
}

std::string QuotedStr(std::string_view s, char quote) {
  std::string r;
  r.reserve(s.size() + 2);
  r += quote;
  for (char c : s) {
    r += c;
    // Each quote inside is doubled: it's gives 'it''s'.
    if (c == quote) r += quote;
  }
  r += quote;
  return r;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
  if (s.empty() || s[0] != quote) return std::string(s);
  std::string r;
  // Text after the closing quote is dropped: 'it''s' rest gives it's.
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] != quote) {
      r += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == quote) {
      r += quote;
      ++i;
    } else {
      return r;
    }
  }
  return std::string(s);  // no closing quote: not a quoted text
}

// ---------------------------------------------------------------------------------------------
// Integers

namespace internal {

std::string IntToHexBits(std::uint64_t value, int digits) {
  std::string r;
  // The do-while writes at least one digit, so zero gives "0".
  do {
    r.insert(r.begin(), HexDigit(static_cast<unsigned>(value & 0xF)));
    value >>= 4;
  } while (value != 0);
  if (digits > 16) digits = 16;  // more than a 64-bit value can need
  // Padding goes on the left: 0xAB with 4 digits gives "00AB". A result longer than digits is
  // never cut.
  if (static_cast<int>(r.size()) < digits) r.insert(0, digits - r.size(), '0');
  return r;
}

std::string IntToDecimal(std::int64_t value) {
  // 24 bytes hold the longest int64 text (20 characters with the minus sign), so to_chars has room
  // for any value.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string UIntToDecimal(std::uint64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace internal

namespace {

// Keeps the magnitude unsigned and apart from the sign, so each target width makes its own range
// decision in ToSigned.
struct ParsedInt {
  bool negative = false;
  bool hex = false;
  std::uint64_t magnitude = 0;
};

// The platform's integer syntax: leading spaces, sign, then decimal digits or a hex prefix
// and hex digits, and nothing after them.
bool ParseInteger(std::string_view s, ParsedInt& out) noexcept {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // A lone sign, a lone prefix, an empty string or one of spaces alone all fail at the check for
  // remaining digits.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.negative = s[i++] == '-';
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    out.hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    out.hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  const unsigned base = out.hex ? 16 : 10;
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    // HexDigitValue also accepts a..f and A..F, and the base check rejects those in decimal text.
    const int digit = HexDigitValue(static_cast<unsigned char>(c));
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
    const auto d = static_cast<unsigned>(digit);
    // Detects overflow of v * base + d before computing it: in base 10, overflow occurs when v >
    // (2^64 - 1 - d) / 10.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / base) return false;
    v = v * base + d;
  }
  out.magnitude = v;
  return true;
}

template <typename T>
bool ToSigned(const ParsedInt& p, T& value) noexcept {
  using U = std::make_unsigned_t<T>;
  if (p.hex) {
    // Hex is bounded by the unsigned width, so "$FFFFFFFF" fits int32 and wraps to -1; "-$1"
    // negates to all ones, which is also -1.
    if (p.magnitude > std::numeric_limits<U>::max()) return false;
    U u = static_cast<U>(p.magnitude);
    if (p.negative) u = static_cast<U>(U(0) - u);
    value = static_cast<T>(u);  // two's complement, as the platform reads "$FFFFFFFF"
    return true;
  }
  // Decimal negatives may reach one past max. For int32 the limit is 2147483648, and U(0) -
  // 0x80000000 gives INT32_MIN without signed overflow.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (p.negative ? 1 : 0);
  if (p.magnitude > limit) return false;
  if (p.negative)
    value = static_cast<T>(U(0) - static_cast<U>(p.magnitude));
  else
    value = static_cast<T>(p.magnitude);
  return true;
}

[[noreturn]] void RaiseInvalidInteger(std::string_view s) {
  throw EConvertError(Quote(s) + " is not a valid integer value");
}

}  // namespace

bool TryStrToInt(std::string_view s, std::int32_t& value) noexcept {
  ParsedInt p;
  // value is written only when both steps succeed; otherwise the caller's variable is left as it
  // was.
  return ParseInteger(s, p) && ToSigned(p, value);
}

bool TryStrToInt64(std::string_view s, std::int64_t& value) noexcept {
  ParsedInt p;
  return ParseInteger(s, p) && ToSigned(p, value);
}

std::int32_t StrToInt(std::string_view s) {
  std::int32_t v = 0;
  // The noexcept Try form does the work, and only this wrapper throws, e.g. "'12a' is not a valid
  // integer value".
  if (!TryStrToInt(s, v)) RaiseInvalidInteger(s);
  return v;
}

std::int64_t StrToInt64(std::string_view s) {
  std::int64_t v = 0;
  if (!TryStrToInt64(s, v)) RaiseInvalidInteger(s);
  return v;
}

std::int32_t StrToIntDef(std::string_view s, std::int32_t defaultValue) noexcept {
  std::int32_t v = 0;
  return TryStrToInt(s, v) ? v : defaultValue;
}

std::int64_t StrToInt64Def(std::string_view s, std::int64_t defaultValue) noexcept {
  std::int64_t v = 0;
  return TryStrToInt64(s, v) ? v : defaultValue;
}

// ---------------------------------------------------------------------------------------------
// Floating point

const TFormatSettings& InvariantFormatSettings() noexcept {
  // A function-local static is initialized once, on first call, even with concurrent callers; the
  // record keeps TFormatSettings' defaults.
  static const TFormatSettings settings;
  return settings;
}

TFormatSettings& FormatSettings() noexcept {
  // The same object is returned on every call, so changes made through the reference reach every
  // caller that relies on the default.
  static TFormatSettings settings;
  return settings;
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
  // NaN and infinities are handled first, since the digit extraction below relies on to_chars'
  // finite scientific form.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Both zeros give "0", with no sign.
  if (value == 0) return "0";

  // Round to 15 significant digits: "d.dddddddddddddde+XX".
  char buf[40];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const std::string_view sci(buf, res.ptr - buf);
  const std::size_t ePos = sci.find('e');
  std::string digits;
  // The digits are the leading one plus those between '.' and 'e'; trailing zeros are removed, so
  // 1.50000000000000e-05 leaves "15".
  digits += sci[0];
  digits.append(sci.substr(2, ePos - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  // from_chars for integers does not accept a leading '+', so it is skipped; a '-' is read as part
  // of the number.
  std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exponent);

  std::string r;
  if (value < 0) r += '-';
  const int n = static_cast<int>(digits.size());
  // 1e20 has digits "1" and exponent 20, giving "1E20"; 1.5e-5 gives "1.5E-5".
  if (exponent >= 15 || exponent < -4) {
    r += digits[0];
    if (n > 1) {
      r += settings.DecimalSeparator;
      r.append(digits, 1);
    }
    r += 'E';
    if (exponent < 0) r += '-';
    r += internal::IntToDecimal(std::abs(exponent));
  } else if (exponent >= 0) {
    // 1500 has digits "15" and exponent 3, with n 2 <= 4, so "15" is followed by two zeros. 123.45
    // has digits "12345" and exponent 2, giving "123", the separator, then "45".
    if (n <= exponent + 1) {
      r += digits;
      r.append(exponent + 1 - n, '0');
    } else {
      r.append(digits, 0, exponent + 1);
      r += settings.DecimalSeparator;
      r.append(digits, exponent + 1);
    }
  } else {
    // 0.001 has exponent -3, giving "0", the separator, two zeros, then "1".
    r += '0';
    r += settings.DecimalSeparator;
    r.append(-exponent - 1, '0');
    r += digits;
  }
  return r;
}

bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings) noexcept {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::size_t end = s.size();
  while (end > i && s[end - 1] == ' ') --end;

  bool negative = false;
  // The sign is kept apart because from_chars for floating point rejects '+'; it is applied at the
  // end.
  if (i < end && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The number is rebuilt in the form from_chars reads, with "." as separator.
  std::string text;
  int digitCount = 0;
  bool allZero = true;
  long long intSignificant = 0;  // integer digits from the first non-zero one
  long long fractionZeros = 0;   // zeros after the separator before the first non-zero digit
  bool inFraction = false;
  // Digits and the first separator are copied. The scan stops at any other character, which must
  // then start an exponent or be the end. A second separator, as in "1.2.3", therefore fails at
  // the end check.
  for (; i < end; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      ++digitCount;
      if (c != '0') allZero = false;
      if (!inFraction && !allZero) ++intSignificant;
      if (inFraction && allZero) ++fractionZeros;
      text += c;
    } else if (c == settings.DecimalSeparator && !inFraction) {
      inFraction = true;
      text += '.';
    } else {
      break;
    }
  }
  if (digitCount == 0) return false;
  long long exponent = 0;
  if (i < end && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < end && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i >= end) return false;
    for (; i < end; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      // Capping the growth keeps the exponent within long long however many digits follow.
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (expNegative) exponent = -exponent;
    text += 'e';
    text += internal::IntToDecimal(exponent);
  }
  if (i != end) return false;

  double v = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars must consume the whole rebuilt text; anything left over means the input was not a
  // number in this form.
  if (res.ptr != text.data() + text.size()) return false;
  // The decimal power of the first significant digit decides between the two cases. "0.004e-400"
  // has fractionZeros 2, so the power is -3, and -403 < 0 gives 0. "123e400" gives 2 + 400 >= 0,
  // which is rejected.
  if (res.ec == std::errc::result_out_of_range) {
    // Too small gives 0 as the platform reads it; too large is not a valid value.
    const long long firstDigitPower =
        intSignificant > 0 ? intSignificant - 1 : -(fractionZeros + 1);
    if (!allZero && firstDigitPower + exponent >= 0) return false;
    v = 0;
  } else if (res.ec != std::errc()) {
    return false;
  }
  // The sign is applied after parsing, so "-0" gives -0.0.
  value = negative ? -v : v;
  return true;
}

double StrToFloat(std::string_view s, const TFormatSettings& settings) {
  double v = 0;
  if (!TryStrToFloat(s, v, settings))
    throw EConvertError(Quote(s) + " is not a valid floating point value");
  return v;
}

double StrToFloatDef(std::string_view s, double defaultValue,
                     const TFormatSettings& settings) noexcept {
  double v = 0;
  return TryStrToFloat(s, v, settings) ? v : defaultValue;
}

// ---------------------------------------------------------------------------------------------
// Booleans

std::string BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? "True" : "False";
  return value ? "-1" : "0";
}

bool TryStrToBool(std::string_view s, bool& value) noexcept {
  double d = 0;
  // Any text TryStrToFloat accepts with the invariant settings counts: "0" and "0.0" give false,
  // while "-1" and "2.5" give true. Only when that fails are True and False compared, ASCII
  // case-insensitively.
  if (TryStrToFloat(s, d)) {
    value = d != 0;
    return true;
  }
  if (SameText(s, "True")) {
    value = true;
    return true;
  }
  if (SameText(s, "False")) {
    value = false;
    return true;
  }
  return false;
}

bool StrToBool(std::string_view s) {
  bool v = false;
  if (!TryStrToBool(s, v)) throw EConvertError(Quote(s) + " is not a valid boolean value");
  return v;
}

// ---------------------------------------------------------------------------------------------
// System errors

std::string SysErrorMessage(int errorCode) {
  char buf[256];
  // The GNU strerror_r returns the message, which need not be in buf.
  return std::string(strerror_r(errorCode, buf, sizeof buf));
}

void RaiseLastOSError(int errorCode) {
  // For code 2, the message is "System Error.  Code: 2.", a line feed, then the system's message;
  // the code is also passed to EOSError.
  throw EOSError("System Error.  Code: " + IntToStr(errorCode) + ".\n" + SysErrorMessage(errorCode),
                 errorCode);
}

std::string HexEncode(std::string_view bytes, bool lower) {
  // The output is sized up front at two characters per byte and filled by index.
  std::string r(bytes.size() * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // HexDigit masks to the low four bits, so passing the whole byte gives its low digit: 0x3F
    // gives "3F".
    r[2 * i] = HexDigit(c >> 4u, lower);
    r[2 * i + 1] = HexDigit(c, lower);
  }
  return r;
}

}  // namespace nephora
