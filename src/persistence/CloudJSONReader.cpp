#include "persistence/CloudJSONReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// The number conversion is the library's own business: none of its symbols is exported. The
// standard headers it uses come first, so that the C library's declarations stay visible.
#include <cassert>
#include <cctype>
#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <system_error>
#include <type_traits>
#pragma GCC visibility push(hidden)
#include <fast_float/fast_float.h>
#pragma GCC visibility pop

#include "persistence/CloudUtils.h"
#include "persistence/internal/JSONText.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nephora {

namespace {

constexpr std::int32_t kMaxStack = 256;
// The step v * 10 - d stays in range while v is above this (or equal to it with d <= 8).
constexpr std::int64_t kInt64Limit = -922337203685477580;

enum : unsigned char { kWhitespace = 1, kDelimiter = 2 };

// Whitespace is TAB, LF, FF, CR and space; delimiters end a keyword or a number.
constexpr auto kCharClass = [] {
  struct Table {
    unsigned char v[256];
  } t{};
  for (unsigned char c : {'\t', '\n', '\f', '\r', ' '}) t.v[c] = kWhitespace | kDelimiter;
  for (unsigned char c : {'/', '\\', ';', '#', '{', '}', '[', ']', ':', ',', '\''})
    t.v[c] = kDelimiter;
  return t;
}();

inline bool IsWhitespace(char c) noexcept {
  return kCharClass.v[static_cast<unsigned char>(c)] & kWhitespace;
}
inline bool IsDelimiter(char c) noexcept {
  return kCharClass.v[static_cast<unsigned char>(c)] & kDelimiter;
}
inline bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// Eight digits at p taken into value; false (and value unchanged) when p does not start with
// eight digits.
inline bool TakeEightDigits(const char* p, std::uint64_t& value) noexcept {
  const std::uint64_t chunk = fast_float::read_u64(p);
  if (!fast_float::is_made_of_eight_digits_fast(chunk)) return false;
  value = value * 100000000 + fast_float::parse_eight_digits_unrolled(chunk);
  return true;
}

// The digits at p (fewer than eight, then something else) taken into value; returns how
// many. The eight bytes from p must be readable.
inline std::ptrdiff_t TakeFewDigits(const char* p, std::uint64_t& value) noexcept {
  static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  const std::uint64_t chunk = fast_float::read_u64(p);
  // A byte is not zero here where the text holds no digit; a carry out of such a byte can
  // only change the bytes after it.
  const std::uint64_t other =
      ((chunk & 0xF0F0F0F0F0F0F0F0) | (((chunk + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ^
      0x3333333333333333;
  if (other == 0) return 0;  // eight digits: not this function's case
  const int n = __builtin_ctzll(other) / 8;
  if (n == 0) return 0;
  // The n digits moved to the end of the word, behind leading zeros.
  const std::uint64_t digits = (chunk << (8 * (8 - n))) | (0x3030303030303030 >> (8 * n));
  value = value * kPowers[n] + fast_float::parse_eight_digits_unrolled(digits);
  return n;
}

// The double nearest to digits * 10^exponent; false when it is too large for a double, or in
// the rare case the quick computation cannot decide between two neighbours (the text then
// decides). Values too small for a double read as zero.
bool DigitsToDouble(std::uint64_t digits, std::int64_t exponent, bool negative,
                    double& value) noexcept {
  using TFormat = fast_float::binary_format<double>;
  const fast_float::adjusted_mantissa am = fast_float::compute_float<TFormat>(exponent, digits);
  if (am.power2 < 0 || am.power2 >= TFormat::infinite_power()) return false;
  fast_float::to_float(negative, am, value);
  return true;
}

// A JSON number's text as a double: numbers too small for a double read as zero, numbers
// too large fail.
bool NumberTextToDouble(std::string_view text, double& value) noexcept {
  // fast_float gives the signed zero for a value too small and infinity for one too large.
  const auto r = fast_float::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !std::isinf(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCloudJSONStreamReader

TCloudJSONStreamReader::TCloudJSONStreamReader(TStream& aStream) : FReadStream(ReadAll(aStream)) {
  FBegin = FPos = FReadStream.data();
  FEnd = FBegin + FReadStream.size();
}

// ---------------------------------------------------------------------------------------------
// TCloudJSONReader

TCloudJSONReader::EInvalidStateException::EInvalidStateException(TCloudJSONState Expected)
    : Exception("Invalid Json parser state. Expected state: " +
                std::to_string(static_cast<int>(Expected))) {}

TCloudJSONReader::TCloudJSONReader(TStream& AStream) : FReader(AStream) {
  // A leading byte-order mark is skipped, as the JSON object model does.
  if (FReader.FEnd - FReader.FPos >= 3 && std::string_view(FReader.FPos, 3) == "\xEF\xBB\xBF")
    FReader.FPos += 3;
  PushScope(jscEmptyDocument);
}

TCloudJSONReader::~TCloudJSONReader() = default;

inline void TCloudJSONReader::PushScope(TCloudJSONScope Scope) {
  if (FStackSize >= kMaxStack) throw ETooManyDepthLevels();
  FStack[FStackSize++] = Scope;
}

namespace {

// The first byte at or after p that is not whitespace, or end.
const char* SkipWhitespace(const char* p, const char* end) noexcept {
  // Most runs are short (": ", ",\n"); indentation is passed over sixteen bytes at a time.
  for (int i = 0; i < 4; ++i, ++p)
    if (p >= end || !IsWhitespace(*p)) return p;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i ff = _mm_set1_epi8('\f');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i white =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, lf)),
                                  _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, tab))),
                     _mm_cmpeq_epi8(v, ff));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(white)) & 0xFFFFu;
    if (other != 0) return p + __builtin_ctz(other);
    p += 16;
  }
#endif
  while (p < end && IsWhitespace(*p)) ++p;
  return p;
}

}  // namespace

inline char TCloudJSONReader::NextNonWhitespace() noexcept {
  const char* p = FReader.FPos;
  const char* const end = FReader.FEnd;
  if (p < end && !IsWhitespace(*p)) return *p;  // compact text: nothing to pass over
  p = SkipWhitespace(p, end);
  FReader.FPos = p;
  return p < end ? *p : '\0';
}

// Called right after NextNonWhitespace found the character; the whitespace after it is
// passed over by the next NextNonWhitespace.
inline void TCloudJSONReader::SkipChar() noexcept {
  ++FReader.FPos;
}

inline void TCloudJSONReader::DoPeek() {
  TCloudJSONScope& top = FStack[FStackSize - 1];
  switch (top) {
    case jscEmptyArray:
      top = jscNonEmptyArray;
      PeekValue(true);
      return;
    case jscNonEmptyArray: {
      const char c = NextNonWhitespace();
      if (c == ',') {
        SkipChar();
        PeekValue(false);
      } else if (c == ']') {
        SkipChar();
        FPeeked = jstEndArray;
      } else {
        throw EUnterminatedArray();
      }
      return;
    }
    case jscNonEmptyObject: {
      top = jscDanglingName;
      const char c = NextNonWhitespace();
      if (c == ',') {
        SkipChar();
        PeekMemberName(false);
      } else if (c == '}') {
        SkipChar();
        FPeeked = jstEndObject;
      } else {
        throw EUnterminatedObject();
      }
      return;
    }
    case jscEmptyObject:
      top = jscDanglingName;
      PeekMemberName(true);
      return;
    case jscDanglingName:
      top = jscNonEmptyObject;
      if (NextNonWhitespace() != ':') throw EColonExpected();
      SkipChar();
      PeekValue(false);
      return;
    case jscEmptyDocument:
      top = jscNonEmptyDocument;
      PeekValue(false);
      return;
    case jscNonEmptyDocument:
      NextNonWhitespace();
      if (!FReader.Eof()) throw EMultipleRootNotAllowed();
      FPeeked = jstEOF;
      return;
  }
}

inline void TCloudJSONReader::PeekMemberName(bool EmptyObject) {
  const char c = NextNonWhitespace();
  if (FReader.Eof()) throw ENameExpected();
  if (c == '"') {
    SkipChar();  // the text itself is read by ReadName, PeekName or SkipValue
    FPeeked = jstDoubleQuotedName;
  } else if (c == '}' && EmptyObject) {
    SkipChar();
    FPeeked = jstEndObject;
  } else {
    throw ENameExpected();
  }
}

inline void TCloudJSONReader::PeekValue(bool AfterEmptyArray) {
  const char c = NextNonWhitespace();
  const bool atEnd = FReader.Eof();
  if (!atEnd) {
    switch (c) {
      case '"':
        if (FStackSize == 1) throw EObjectOrArrayExpected();
        SkipChar();
        FPeeked = jstDoubleQuoted;
        return;
      case '[':
        SkipChar();
        FPeeked = jstBeginArray;
        return;
      case '{':
        SkipChar();
        FPeeked = jstBeginObject;
        return;
      case ']':
        if (!AfterEmptyArray) throw EExpectedValue();
        SkipChar();
        FPeeked = jstEndArray;
        return;
      default:
        break;
    }
  }
  if (FStackSize == 1) throw EObjectOrArrayExpected();
  if (!atEnd && (PeekNumber() || PeekKeyword())) return;
  throw EExpectedValue();
}

inline bool TCloudJSONReader::PeekKeyword() {
  const char* p = FReader.FPos;
  const char* const end = FReader.FEnd;
  const char* keyword;
  TCloudJSONState state;
  switch (*p | 0x20) {  // ASCII letters in either case
    case 't':
      keyword = "true";
      state = jstTrue;
      break;
    case 'f':
      keyword = "false";
      state = jstFalse;
      break;
    case 'n':
      keyword = "null";
      state = jstNull;
      break;
    default:
      return false;
  }
  ++p;
  for (int i = 1; keyword[i]; ++i, ++p) {
    if (p >= end) {
      FReader.FPos = p;
      throw TCloudJSONStreamReader::EEndOfInputReached();
    }
    if ((*p | 0x20) != keyword[i]) {
      FReader.FPos = p + 1;
      throw EExpectedValue();
    }
  }
  FReader.FPos = p;
  if (p < end && !IsDelimiter(*p)) throw EExpectedValue();
  FPeeked = state;
  return true;
}

// Fast path for well-formed numbers; anything unusual goes to the exact scanner, which
// raises the right error at the right place.
inline bool TCloudJSONReader::PeekNumber() {
  const char* const start = FReader.FPos;
  const char* const end = FReader.FEnd;
  if (*start != '-' && !IsDigit(*start)) return false;
  const char* q = start;
  const bool negative = *q == '-';
  if (negative) ++q;
  const char* const digits = q;
  // The digits of the integer and the fraction part; exact while there are at most 19
  // significant ones (it may wrap around beyond that, and is then not used).
  std::uint64_t value = 0;
  if (end - q >= 8) q += TakeFewDigits(q, value);
  while (q < end && IsDigit(*q)) value = value * 10 + static_cast<unsigned>(*q++ - '0');
  const auto intDigits = q - digits;
  if (intDigits == 0 || (intDigits > 1 && *digits == '0')) return PeekNumberExact();
  bool integer = true;
  std::ptrdiff_t significant = *digits == '0' ? 0 : intDigits;
  std::int64_t exponent = 0;
  if (q < end && *q == '.') {
    const char* const fraction = ++q;
    while (end - q >= 8 && TakeEightDigits(q, value)) q += 8;
    if (end - q >= 8) q += TakeFewDigits(q, value);
    while (q < end && IsDigit(*q)) value = value * 10 + static_cast<unsigned>(*q++ - '0');
    if (q == fraction) return PeekNumberExact();
    integer = false;
    exponent = fraction - q;
    const char* first = fraction;  // zeros before the first significant digit do not count
    if (significant == 0)
      while (first < q && *first == '0') ++first;
    significant += q - first;
  }
  if (q < end && (*q == 'e' || *q == 'E')) {
    ++q;
    const bool negativeExponent = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) ++q;
    const char* const exponentDigits = q;
    std::int64_t e = 0;
    for (; q < end && IsDigit(*q); ++q)
      if (e < 100000) e = e * 10 + (*q - '0');  // far beyond any double, and no overflow
    if (q == exponentDigits) return PeekNumberExact();
    exponent += negativeExponent ? -e : e;
    integer = false;
  }
  if (q >= end || !IsDelimiter(*q) || q - start > 254 || (integer && intDigits > 18))
    return PeekNumberExact();
  FReader.FPos = q;
  if (integer) {
    const auto v = static_cast<std::int64_t>(value);
    FPeekedInt64 = negative ? -v : v;
    FPeeked = jstInt64;
  } else {
    FPeekedNumber = std::string_view(start, static_cast<std::size_t>(q - start));
    FPeekedDigits = value;
    FPeekedExponent = exponent;
    FPeekedDigitsKnown = significant <= 19;
    FPeeked = jstNumber;
  }
  return true;
}

// The number scanner one character at a time, as a state machine: decides every case,
// including the errors and the integers of 19 digits.
bool TCloudJSONReader::PeekNumberExact() {
  const char* const start = FReader.FPos;
  const char* const end = FReader.FEnd;
  const char* p = start;
  if (*p != '-' && !IsDigit(*p)) return false;
  TCloudJSONNumberState state = jnstNone;
  bool negative = false;
  bool fits = true;
  std::int64_t value = -1;  // accumulated as a negative number to reach the 64-bit minimum
  auto fail = [&]() {
    FReader.FPos = p;
    throw EExpectedValue();
  };
  for (;;) {
    if (p - start == 255) fail();  // at most 254 characters
    if (p >= end) {
      FReader.FPos = p;
      throw TCloudJSONStreamReader::EEndOfInputReached();
    }
    const char c = *p++;
    if (IsDigit(c)) {
      const int d = c - '0';
      switch (state) {
        case jnstNone:
        case jnstSign:
          state = jnstDigit;
          value = -d;
          break;
        case jnstDigit:
          if (value == 0) fail();  // a leading zero followed by a digit
          if (fits) {
            if (value > kInt64Limit || (value == kInt64Limit && d <= 8))
              value = value * 10 - d;
            else
              fits = false;
          }
          break;
        case jnstDecimal:
          state = jnstFraction;
          break;
        case jnstExpE:
        case jnstExpSign:
          state = jnstExpDigit;
          break;
        default:
          break;
      }
      continue;
    }
    switch (c) {
      case '-':
        if (state == jnstNone) {
          state = jnstSign;
          negative = true;
        } else if (state == jnstExpE) {
          state = jnstExpSign;
        } else {
          fail();
        }
        continue;
      case '+':
        if (state != jnstExpE) fail();
        state = jnstExpSign;
        continue;
      case '.':
        if (state != jnstDigit) fail();
        state = jnstDecimal;
        continue;
      case 'e':
      case 'E':
        if (state != jnstDigit && state != jnstFraction) fail();
        state = jnstExpE;
        continue;
      default:
        if (!IsDelimiter(c)) fail();
        --p;  // the delimiter stays unread
        break;
    }
    break;
  }
  FReader.FPos = p;
  if (state == jnstDigit && fits &&
      (negative || value != std::numeric_limits<std::int64_t>::min())) {
    FPeekedInt64 = negative ? value : -value;
    FPeeked = jstInt64;
    return true;
  }
  if (state == jnstDigit || state == jnstFraction || state == jnstExpDigit) {
    FPeekedNumber = std::string_view(start, static_cast<std::size_t>(p - start));
    FPeekedDigitsKnown = false;
    FPeeked = jstNumber;
    return true;
  }
  throw EExpectedValue();
}

// Finds the closing quote of the text that starts at the read position (the opening quote
// is already consumed), moves past it and returns the raw text between the quotes. A
// backslash escapes the one character after it.
inline std::string_view TCloudJSONReader::ScanQuoted(bool& Escaped, bool& NonAscii) {
  const char* const start = FReader.FPos;
  const char* const end = FReader.FEnd;
  const char* p = start;
  bool escaped = false;
  bool high = false;
  for (;;) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned stop = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash))));
      const unsigned top = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (stop) {
        const unsigned i = static_cast<unsigned>(__builtin_ctz(stop));
        if (top & ((1u << i) - 1)) high = true;
        p += i;
        goto found;
      }
      if (top) high = true;
      p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\\') {
      if (static_cast<unsigned char>(*p) >= 0x80) high = true;
      ++p;
    }
#if defined(__SSE2__)
  found:
#endif
    if (p >= end) {
      FReader.FPos = end;
      throw TCloudJSONStreamReader::EEndOfInputReached();
    }
    if (*p == '"') break;
    escaped = true;
    if (end - p < 2) {
      FReader.FPos = end;
      throw TCloudJSONStreamReader::EEndOfInputReached();
    }
    p += 2;
  }
  FReader.FPos = p + 1;
  Escaped = escaped;
  NonAscii = high;
  return std::string_view(start, static_cast<std::size_t>(p - start));
}

inline std::string TCloudJSONReader::ReadQuoted() {
  bool escaped, nonAscii;
  const std::string_view raw = ScanQuoted(escaped, nonAscii);
  if (!escaped) {
    if (!nonAscii || IsValidUTF8(raw)) return std::string(raw);
    return SanitizeUTF8(raw);
  }
  std::string out;
  out.reserve(raw.size());
  internal::AppendUnescapedJSON(out, raw);
  return out;
}

inline void TCloudJSONReader::SkipQuoted() {
  bool escaped, nonAscii;
  ScanQuoted(escaped, nonAscii);
}

inline void TCloudJSONReader::CheckState(TCloudJSONState AState) {
  if (NextPeek() != AState) throw EInvalidStateException(AState);
}

TCloudJSONToken TCloudJSONReader::Peek() {
  switch (NextPeek()) {
    case jstBeginObject:
      return jstoBeginObject;
    case jstEndObject:
      return jstoEndObject;
    case jstBeginArray:
      return jstoBeginArray;
    case jstEndArray:
      return jstoEndArray;
    case jstTrue:
    case jstFalse:
      return jstoBoolean;
    case jstNull:
      return jstoNull;
    case jstDoubleQuoted:
    case jstBuffered:
      return jstoText;
    case jstDoubleQuotedName:
      return jstoName;
    case jstInt64:
    case jstNumber:
      return jstoNumber;
    case jstEOF:
    case jstNone:
      break;
  }
  return jstoEOF;
}

bool TCloudJSONReader::HasNext() {
  const TCloudJSONState s = NextPeek();
  return s != jstEndObject && s != jstEndArray;
}

bool TCloudJSONReader::IsNull() {
  return NextPeek() == jstNull;
}

bool TCloudJSONReader::Eof() {
  return NextPeek() == jstEOF;
}

void TCloudJSONReader::ReadBeginObject() {
  CheckState(jstBeginObject);
  PushScope(jscEmptyObject);
  FPeeked = jstNone;
}

void TCloudJSONReader::ReadEndObject() {
  CheckState(jstEndObject);
  --FStackSize;
  FPeeked = jstNone;
}

void TCloudJSONReader::ReadBeginArray() {
  CheckState(jstBeginArray);
  PushScope(jscEmptyArray);
  FPeeked = jstNone;
}

void TCloudJSONReader::ReadEndArray() {
  CheckState(jstEndArray);
  --FStackSize;
  FPeeked = jstNone;
}

std::string TCloudJSONReader::ReadName() {
  CheckState(jstDoubleQuotedName);
  std::string name = ReadQuoted();
  FPeeked = jstNone;
  return name;
}

std::string TCloudJSONReader::PeekName() {
  CheckState(jstDoubleQuotedName);
  const char* const position = FReader.FPos;
  std::string name;
  try {
    name = ReadQuoted();
  } catch (...) {
    FReader.FPos = position;
    throw;
  }
  FReader.FPos = position;
  return name;
}

std::string TCloudJSONReader::ReadString() {
  std::string result;
  switch (NextPeek()) {
    case jstDoubleQuoted:
      result = ReadQuoted();
      break;
    case jstBuffered:
      internal::AppendUnescapedJSON(result, FPeekedString);
      FPeekedString.clear();
      break;
    case jstInt64: {
      char buf[24];
      result.assign(buf, std::to_chars(buf, buf + sizeof buf, FPeekedInt64).ptr);
      break;
    }
    case jstNumber:
      result.assign(FPeekedNumber);
      break;
    default:
      throw EInvalidStateException(jstDoubleQuoted);
  }
  FPeeked = jstNone;
  return result;
}

bool TCloudJSONReader::ReadBoolean() {
  const TCloudJSONState s = NextPeek();
  if (s != jstTrue && s != jstFalse) throw EInvalidStateException(jstTrue);
  FPeeked = jstNone;
  return s == jstTrue;
}

void TCloudJSONReader::ReadNull() {
  CheckState(jstNull);
  FPeeked = jstNone;
}

// Reads the buffered text as a whole number. A number that is not whole or out of range
// raises EInvalidStateException and stays buffered; a text that is no number at all raises
// the conversion error of StrToFloat and stays buffered too.
bool TCloudJSONReader::BufferedToInt64(std::int64_t& Value, bool Int32) {
  FPeeked = jstBuffered;
  const double d = TCloudUtils::StrToFloatDot(FPeekedString);
  const double r = std::nearbyint(d);  // halves go to the even neighbour
  const double low = Int32 ? -2147483648.0 : -9223372036854775808.0;
  const double high = Int32 ? 2147483648.0 : 9223372036854775808.0;
  if (!(r >= low && r < high) || r != d) throw EInvalidStateException(jstInt64);
  Value = static_cast<std::int64_t>(r);
  FPeekedString.clear();
  FPeeked = jstNone;
  return true;
}

std::int64_t TCloudJSONReader::ReadInt64() {
  std::int64_t value;
  switch (NextPeek()) {
    case jstInt64:
      FPeeked = jstNone;
      return FPeekedInt64;
    case jstNumber:
      FPeekedString.assign(FPeekedNumber);
      break;
    case jstDoubleQuoted: {
      bool escaped, nonAscii;
      FPeekedString.assign(ScanQuoted(escaped, nonAscii));
      break;
    }
    case jstBuffered:
      BufferedToInt64(value, false);
      return value;
    default:
      throw EInvalidStateException(jstInt64);
  }
  FPeeked = jstBuffered;
  if (TryStrToInt64(FPeekedString, value)) {
    FPeekedString.clear();
    FPeeked = jstNone;
    return value;
  }
  BufferedToInt64(value, false);
  return value;
}

std::int32_t TCloudJSONReader::ReadInteger() {
  std::int64_t value;
  switch (NextPeek()) {
    case jstInt64:
      if (FPeekedInt64 < std::numeric_limits<std::int32_t>::min() ||
          FPeekedInt64 > std::numeric_limits<std::int32_t>::max())
        throw EInvalidStateException(jstInt64);
      FPeeked = jstNone;
      return static_cast<std::int32_t>(FPeekedInt64);
    case jstNumber:
      FPeekedString.assign(FPeekedNumber);
      break;
    case jstDoubleQuoted: {
      bool escaped, nonAscii;
      FPeekedString.assign(ScanQuoted(escaped, nonAscii));
      break;
    }
    case jstBuffered:
      BufferedToInt64(value, true);
      return static_cast<std::int32_t>(value);
    default:
      throw EInvalidStateException(jstInt64);
  }
  FPeeked = jstBuffered;
  std::int32_t value32;
  if (TryStrToInt(FPeekedString, value32)) {
    FPeekedString.clear();
    FPeeked = jstNone;
    return value32;
  }
  BufferedToInt64(value, true);
  return static_cast<std::int32_t>(value);
}

double TCloudJSONReader::ReadDouble() {
  double value;
  if (NextPeek() == jstNumber && FPeekedDigitsKnown &&
      DigitsToDouble(FPeekedDigits, FPeekedExponent, FPeekedNumber[0] == '-', value)) {
    FPeeked = jstNone;
    return value;
  }
  return ReadDoubleSlow();
}

// Every other case of ReadDouble, kept apart so that the common one stays small.
double TCloudJSONReader::ReadDoubleSlow() {
  double value;
  switch (FPeeked) {
    case jstInt64:
      FPeeked = jstNone;
      return static_cast<double>(FPeekedInt64);
    case jstNumber:
      if (NumberTextToDouble(FPeekedNumber, value)) {
        FPeeked = jstNone;
        return value;
      }
      FPeekedString.assign(FPeekedNumber);
      break;
    case jstDoubleQuoted: {
      bool escaped, nonAscii;
      FPeekedString.assign(ScanQuoted(escaped, nonAscii));
      break;
    }
    case jstBuffered:
      break;
    default:
      throw EInvalidStateException(jstNumber);
  }
  FPeeked = jstBuffered;
  value = TCloudUtils::StrToFloatDot(FPeekedString);
  FPeekedString.clear();
  FPeeked = jstNone;
  return value;
}

void TCloudJSONReader::SkipValue() {
  int depth = 0;
  do {
    switch (NextPeek()) {
      case jstBeginObject:
        PushScope(jscEmptyObject);
        ++depth;
        break;
      case jstBeginArray:
        PushScope(jscEmptyArray);
        ++depth;
        break;
      case jstEndObject:
      case jstEndArray:
        --FStackSize;
        --depth;
        break;
      case jstDoubleQuoted:
      case jstDoubleQuotedName:
        SkipQuoted();
        break;
      case jstBuffered:
        FPeekedString.clear();
        break;
      default:  // keywords and numbers were consumed by the peek
        break;
    }
    FPeeked = jstNone;
  } while (depth > 0);
}

}  // namespace nephora
