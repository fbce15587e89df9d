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
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nephora {

namespace {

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

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

// The value of the n digits at p, 1 <= n <= 8; the eight bytes from p must be readable.
inline std::uint64_t DigitsValue(const char* p, unsigned n) noexcept {
  std::uint64_t chunk = fast_float::read_u64(p);
  // Fewer than eight: the digits moved to the end of the word, behind leading zeros.
  if (n < 8) chunk = (chunk << (8 * (8 - n))) | (0x3030303030303030 >> (8 * n));
  return fast_float::parse_eight_digits_unrolled(chunk);
}

// The digits at p taken into value, at most eight of them; returns how many. The eight bytes
// from p must be readable.
inline unsigned TakeDigits(const char* p, std::uint64_t& value) noexcept {
  const std::uint64_t chunk = fast_float::read_u64(p);
  // A byte is not zero here where the text holds no digit; a carry out of such a byte can
  // only change the bytes after it.
  const std::uint64_t other =
      ((chunk & 0xF0F0F0F0F0F0F0F0) | (((chunk + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ^
      0x3333333333333333;
  const unsigned n = other == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(other)) / 8;
  if (n != 0) value = value * kPowersOfTen[n] + DigitsValue(p, n);
  return n;
}

// The run of digits at q taken into value (which wraps around beyond 19 digits); returns its
// end.
inline const char* TakeDigitRun(const char* q, const char* end, std::uint64_t& value) noexcept {
#if defined(__SSE2__)
  // Sixteen bytes at a time: where the run ends comes from one comparison, and the value,
  // which the scan does not wait for, from the digits in up to two words.
  while (end - q >= 16) {
    const __m128i biased = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)),
                                        _mm_set1_epi8(static_cast<char>(0x80 - '0')));
    const unsigned digits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(biased, _mm_set1_epi8(static_cast<char>(0x80 + 10)))));
    const unsigned n = static_cast<unsigned>(__builtin_ctz(~digits));  // at most 16
    if (n > 8) {
      value = (value * kPowersOfTen[8] + DigitsValue(q, 8)) * kPowersOfTen[n - 8] +
              DigitsValue(q + 8, n - 8);
    } else if (n != 0) {
      value = value * kPowersOfTen[n] + DigitsValue(q, n);
    }
    q += n;
    if (n < 16) return q;
  }
#endif
  while (end - q >= 8) {
    const unsigned n = TakeDigits(q, value);
    q += n;
    if (n < 8) return q;
  }
  while (q < end && IsDigit(*q)) value = value * 10 + static_cast<unsigned>(*q++ - '0');
  return q;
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

namespace {

// What an error token raises (its Value), and kNoError from the scanners when all went well.
enum : std::uint64_t {
  kEndOfInput,
  kExpectedValue,
  kObjectOrArrayExpected,
  kMultipleRoot,
  kColonExpected,
  kNameExpected,
  kUnterminatedArray,
  kUnterminatedObject,
  kTooDeep,
  kNoError
};

enum : std::uint8_t { kDocument, kArray, kObject };

// The first byte at or after p (which is whitespace) that is not whitespace, or end.
[[gnu::always_inline]] inline const char* SkipWhitespace(const char* p, const char* end) noexcept {
  // A single blank (": ") is the commonest run; indentation is passed over sixteen bytes at a
  // time.
  if (++p >= end || !IsWhitespace(*p)) return p;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  // Indentation is a line end and a run of spaces: one look at the next 32 bytes for spaces
  // alone finds the end of nearly every such run.
  if (end - p >= 32) {
    const auto spacesAt = [space](const char* at) {
      return static_cast<unsigned>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), space)));
    };
    const unsigned spaces = spacesAt(p) | spacesAt(p + 16) << 16;
    if (spaces == 0xFFFFFFFFu) {
      p += 32;
    } else {
      p += __builtin_ctz(~spaces);
      if (!IsWhitespace(*p)) return p;
    }
  }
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

TCloudJSONReader::EInvalidStateException::EInvalidStateException(TCloudJSONState Expected)
    : Exception("Invalid Json parser state. Expected state: " +
                std::to_string(static_cast<int>(Expected))) {}

TCloudJSONReader::TCloudJSONReader(TStream& AStream) : FReader(AStream) {
  // A leading byte-order mark is skipped, as the JSON object model does.
  if (FReader.FEnd - FReader.FPos >= 3 && std::string_view(FReader.FPos, 3) == "\xEF\xBB\xBF")
    FReader.FPos += 3;
  FScanStack[0] = kDocument;
  FTokens[0].Set(jstRefill);
}

TCloudJSONReader::~TCloudJSONReader() = default;

void TCloudJSONReader::RaiseError() const {
  switch (FNext->Value) {
    case kEndOfInput:
      throw TCloudJSONStreamReader::EEndOfInputReached();
    case kExpectedValue:
      throw EExpectedValue();
    case kObjectOrArrayExpected:
      throw EObjectOrArrayExpected();
    case kMultipleRoot:
      throw EMultipleRootNotAllowed();
    case kColonExpected:
      throw EColonExpected();
    case kNameExpected:
      throw ENameExpected();
    case kUnterminatedArray:
      throw EUnterminatedArray();
    case kUnterminatedObject:
      throw EUnterminatedObject();
    default:
      throw ETooManyDepthLevels();
  }
}

void TCloudJSONReader::RaiseInvalidState(TCloudJSONState AState) {
  throw EInvalidStateException(AState);
}

void TCloudJSONReader::RaiseTooDeep() {
  throw ETooManyDepthLevels();
}

// Reads the next tokens into FTokens, from where the last call stopped. Each state below is
// entered with the bytes before it consumed; those that write a token first make sure two
// slots are free (an opening bracket too deep, or a string without its end, is followed by
// the error token) and otherwise stop there, to go on at that state next time. The slot after
// the last token gets the jstRefill marker, which brings the reads back here.
void TCloudJSONReader::Refill() {
  TToken* t = FTokens;
  TToken* const full = FTokens + kBatch - 1;
  const char* p = FReader.FPos;
  const char* const end = FReader.FEnd;  // *end is the string's terminating NUL
  std::int32_t depth = FScanDepth;
  std::uint64_t error = kNoError;

#define NEPHORA_SKIP_BLANKS() \
  if (IsWhitespace(*p)) p = SkipWhitespace(p, end)
#define NEPHORA_STOP_WHEN_FULL(State) \
  if (t >= full) {                    \
    FResume = State;                  \
    goto done;                        \
  }

  switch (FResume) {
    case jrRoot:
      goto root;
    case jrArrayFirst:
      goto arrayFirst;
    case jrObjectFirst:
      goto objectFirst;
    case jrObjectNext:
      goto objectNext;
    case jrValue:
      goto value;
    case jrAfterValue:
      goto afterValue;
    case jrDocumentEnd:
      goto documentEnd;
    default:
      *t++ = FHalt;
      goto done;
  }

root:
  NEPHORA_SKIP_BLANKS();
  if (*p == '[') goto openArray;
  if (*p == '{') goto openObject;
  error = *p == ']' && p < end ? kExpectedValue : kObjectOrArrayExpected;
  goto fail;

openArray:
  ++p;
  t->Set(jstBeginArray);
  ++t;
  if (depth >= kMaxScopes) {
    error = kTooDeep;
    goto fail;
  }
  FScanStack[depth++] = kArray;
arrayFirst:
  NEPHORA_STOP_WHEN_FULL(jrArrayFirst);
  NEPHORA_SKIP_BLANKS();
  if (*p == ']') goto closeArray;
  goto value;

openObject:
  ++p;
  t->Set(jstBeginObject);
  ++t;
  if (depth >= kMaxScopes) {
    error = kTooDeep;
    goto fail;
  }
  FScanStack[depth++] = kObject;
objectFirst:
  NEPHORA_STOP_WHEN_FULL(jrObjectFirst);
  NEPHORA_SKIP_BLANKS();
  if (*p == '"') goto name;
  if (*p == '}') goto closeObject;
  error = kNameExpected;
  goto fail;

objectNext:
  NEPHORA_STOP_WHEN_FULL(jrObjectNext);
  NEPHORA_SKIP_BLANKS();
  if (*p != '"') {
    error = kNameExpected;
    goto fail;
  }
name:
  ++p;
  t->Set(jstDoubleQuotedName);
  if (!ScanString(p, end, *t++)) {
    error = kEndOfInput;  // raised by the reads of the name
    goto fail;
  }
  NEPHORA_SKIP_BLANKS();
  if (*p != ':') {
    error = kColonExpected;
    goto fail;
  }
  ++p;
  // the value follows

value:
  NEPHORA_STOP_WHEN_FULL(jrValue);
  NEPHORA_SKIP_BLANKS();
  switch (*p) {
    case '"':
      ++p;
      t->Set(jstDoubleQuoted);
      if (!ScanString(p, end, *t++)) {
        error = kEndOfInput;
        goto fail;
      }
      goto afterValue;
    case '[':
      goto openArray;
    case '{':
      goto openObject;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
      const TScanEnd scanned = ScanNumber(p, end, *t);
      p = scanned.At;
      error = scanned.Error;
      break;
    }
    default:
      error = p < end ? ScanKeyword(p, end, *t) : kExpectedValue;
      break;
  }
  if (error != kNoError) goto fail;
  ++t;

afterValue:
  NEPHORA_STOP_WHEN_FULL(jrAfterValue);
  NEPHORA_SKIP_BLANKS();
  if (FScanStack[depth - 1] == kObject) {
    if (*p == ',') {
      ++p;
      goto objectNext;
    }
    if (*p == '}') goto closeObject;
    error = kUnterminatedObject;
    goto fail;
  }
  if (*p == ',') {
    ++p;
    goto value;
  }
  if (*p == ']') goto closeArray;
  error = kUnterminatedArray;
  goto fail;

closeArray:
  ++p;
  t->Set(jstEndArray);
  ++t;
  if (--depth > 1) goto afterValue;
  goto documentEnd;

closeObject:
  ++p;
  t->Set(jstEndObject);
  ++t;
  if (--depth > 1) goto afterValue;

documentEnd:
  NEPHORA_STOP_WHEN_FULL(jrDocumentEnd);
  NEPHORA_SKIP_BLANKS();
  if (p < end) {
    error = kMultipleRoot;
    goto fail;
  }
  t->Set(jstEOF);
  FHalt = *t++;
  FResume = jrHalted;
  goto done;

fail:
  t->Set(jstError);
  t->Value = error;
  FHalt = *t++;
  FResume = jrHalted;

done:
#undef NEPHORA_SKIP_BLANKS
#undef NEPHORA_STOP_WHEN_FULL
  t->Set(jstRefill);
  FReader.FPos = p;
  FScanDepth = depth;
  FNext = FTokens;
}

// The next token's state when it is an error (raised) or the end of the tokens scanned.
TCloudJSONReader::TCloudJSONState TCloudJSONReader::NextPeekSlow() {
  if (FNext->State == jstRefill) {
    Refill();
    const TCloudJSONState s = FNext->State;
    if (s != jstError) return s;
  }
  RaiseError();
}

inline std::uint64_t TCloudJSONReader::ScanKeyword(const char*& At, const char* end,
                                                   TToken& Token) noexcept {
  const char* p = At;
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
      return kExpectedValue;
  }
  ++p;
  for (int i = 1; keyword[i]; ++i, ++p) {
    if (p >= end) {
      At = p;
      return kEndOfInput;
    }
    if ((*p | 0x20) != keyword[i]) {
      At = p + 1;
      return kExpectedValue;
    }
  }
  At = p;
  if (p < end && !IsDelimiter(*p)) return kExpectedValue;
  Token.Set(state);
  return kNoError;
}

// Fast path for well-formed numbers; anything unusual goes to the exact scanner, which finds
// the right error.
inline TCloudJSONReader::TScanEnd TCloudJSONReader::ScanNumber(const char* At, const char* end,
                                                               TToken& Token) noexcept {
  const char* const start = At;
  const char* q = start;
  const bool negative = *q == '-';
  if (negative) ++q;
  const char* const digits = q;
  // The digits of the integer and the fraction part; exact while there are at most 19
  // significant ones (it may wrap around beyond that, and is then not used).
  std::uint64_t value = 0;
  q = TakeDigitRun(q, end, value);
  const auto intDigits = q - digits;
  if (intDigits == 0 || (intDigits > 1 && *digits == '0'))
    return ScanNumberExact(start, end, Token);
  bool integer = true;
  std::ptrdiff_t significant = *digits == '0' ? 0 : intDigits;
  std::int64_t exponent = 0;
  if (q < end && *q == '.') {
    const char* const fraction = ++q;
    q = TakeDigitRun(q, end, value);
    if (q == fraction) return ScanNumberExact(start, end, Token);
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
    if (q == exponentDigits) return ScanNumberExact(start, end, Token);
    exponent += negativeExponent ? -e : e;
    integer = false;
  }
  if (q >= end || !IsDelimiter(*q) || q - start > 254 || (integer && intDigits > 18))
    return ScanNumberExact(start, end, Token);
  if (integer) {
    const auto v = static_cast<std::int64_t>(value);
    Token.Value = static_cast<std::uint64_t>(negative ? -v : v);
    Token.Set(jstInt64);
  } else {
    Token.Text = start;
    Token.Size = static_cast<std::size_t>(q - start);
    Token.Value = value;
    Token.Exponent = static_cast<std::int32_t>(exponent);
    Token.Flags = significant <= 19 ? jfDigitsKnown : 0;
    Token.Set(jstNumber);
  }
  return {q, kNoError};
}

// The number scanner one character at a time, as a state machine: decides every case,
// including the errors and the integers of 19 digits.
TCloudJSONReader::TScanEnd TCloudJSONReader::ScanNumberExact(const char* At, const char* end,
                                                             TToken& Token) noexcept {
  const char* const start = At;
  const char* p = start;
  TCloudJSONNumberState state = jnstNone;
  bool negative = false;
  bool fits = true;
  std::int64_t value = -1;  // accumulated as a negative number to reach the 64-bit minimum
  for (;;) {
    if (p - start == 255) {  // at most 254 characters
      return {p, kExpectedValue};
    }
    if (p >= end) {
      return {p, kEndOfInput};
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
          if (value == 0) {  // a leading zero followed by a digit
            return {p, kExpectedValue};
          }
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
    bool ok = true;
    switch (c) {
      case '-':
        if (state == jnstNone) {
          state = jnstSign;
          negative = true;
        } else if (state == jnstExpE) {
          state = jnstExpSign;
        } else {
          ok = false;
        }
        break;
      case '+':
        ok = state == jnstExpE;
        state = jnstExpSign;
        break;
      case '.':
        ok = state == jnstDigit;
        state = jnstDecimal;
        break;
      case 'e':
      case 'E':
        ok = state == jnstDigit || state == jnstFraction;
        state = jnstExpE;
        break;
      default:
        if (!IsDelimiter(c)) {
          ok = false;
          break;
        }
        --p;  // the delimiter stays unread
        if (state == jnstDigit && fits &&
            (negative || value != std::numeric_limits<std::int64_t>::min())) {
          Token.Value = static_cast<std::uint64_t>(negative ? value : -value);
          Token.Set(jstInt64);
          return {p, kNoError};
        }
        if (state == jnstDigit || state == jnstFraction || state == jnstExpDigit) {
          Token.Text = start;
          Token.Size = static_cast<std::size_t>(p - start);
          Token.Flags = 0;
          Token.Set(jstNumber);
          return {p, kNoError};
        }
        return {p, kExpectedValue};
    }
    if (!ok) {
      return {p, kExpectedValue};
    }
  }
}

// Finds the closing quote of the text that starts at At (the opening quote is already
// consumed) and describes the raw text between the quotes in Token; At moves past the
// closing quote. A backslash escapes the one character after it. False (Token marked
// unterminated, At at the end) when the input ends first.
inline bool TCloudJSONReader::ScanString(const char*& At, const char* end, TToken& Token) noexcept {
  const char* const start = At;
  const char* p = start;
  std::uint8_t flags = 0;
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
        if (top & ((1u << i) - 1)) flags |= jfNonAscii;
        p += i;
        goto found;
      }
      if (top) flags |= jfNonAscii;
      p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\\') {
      if (static_cast<unsigned char>(*p) >= 0x80) flags |= jfNonAscii;
      ++p;
    }
#if defined(__SSE2__)
  found:
#endif
    if (p >= end || (*p == '\\' && end - p < 2)) {
      Token.Text = start;
      Token.Size = static_cast<std::size_t>(end - start);
      Token.Flags = jfUnterminated;
      At = end;
      return false;
    }
    if (*p == '"') break;
    flags |= jfEscaped;
    p += 2;
  }
  Token.Text = start;
  Token.Size = static_cast<std::size_t>(p - start);
  Token.Flags = flags;
  At = p + 1;
  return true;
}

std::string TCloudJSONReader::Decode(const TToken& AToken) {
  if (AToken.Flags & jfUnterminated) throw TCloudJSONStreamReader::EEndOfInputReached();
  const std::string_view raw(AToken.Text, AToken.Size);
  if (!(AToken.Flags & jfEscaped)) {
    if (!(AToken.Flags & jfNonAscii) || IsValidUTF8(raw)) return std::string(raw);
    return SanitizeUTF8(raw);
  }
  std::string out;
  out.reserve(raw.size());
  internal::AppendUnescapedJSON(out, raw);
  return out;
}

std::string TCloudJSONReader::ReadStringSlow() {
  const TToken& t = *FNext;
  std::string result;
  switch (t.State) {
    case jstDoubleQuoted:
      result = Decode(t);
      break;
    case jstBuffered:
      internal::AppendUnescapedJSON(result, std::string_view(t.Text, t.Size));
      break;
    case jstInt64: {
      char buf[24];
      result.assign(buf, std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(t.Value)).ptr);
      break;
    }
    case jstNumber:
      result.assign(t.Text, t.Size);
      break;
    default:
      RaiseInvalidState(jstDoubleQuoted);
  }
  ++FNext;
  return result;
}

// Reads the buffered text as a whole number. A number that is not whole or out of range
// raises EInvalidStateException and stays buffered; a text that is no number at all raises
// the conversion error of StrToFloat and stays buffered too.
std::int64_t TCloudJSONReader::BufferedToInt64(TToken& AToken, bool Int32) {
  AToken.Set(jstBuffered);
  const double d = TCloudUtils::StrToFloatDot(std::string_view(AToken.Text, AToken.Size));
  const double r = std::nearbyint(d);  // halves go to the even neighbour
  const double low = Int32 ? -2147483648.0 : -9223372036854775808.0;
  const double high = Int32 ? 2147483648.0 : 9223372036854775808.0;
  if (!(r >= low && r < high) || r != d) throw EInvalidStateException(jstInt64);
  ++FNext;
  return static_cast<std::int64_t>(r);
}

// The cases of ReadInt64 besides an integer token.
std::int64_t TCloudJSONReader::ReadInt64Slow() {
  TToken& t = *FNext;
  switch (t.State) {
    case jstNumber:
      break;
    case jstDoubleQuoted:
      if (t.Flags & jfUnterminated) throw TCloudJSONStreamReader::EEndOfInputReached();
      break;
    case jstBuffered:
      return BufferedToInt64(t, false);
    default:
      throw EInvalidStateException(jstInt64);
  }
  t.Set(jstBuffered);
  std::int64_t value;
  if (TryStrToInt64(std::string_view(t.Text, t.Size), value)) {
    ++FNext;
    return value;
  }
  return BufferedToInt64(t, false);
}

std::int32_t TCloudJSONReader::ReadInteger() {
  const TCloudJSONState s = NextPeek();
  TToken& t = *FNext;
  switch (s) {
    case jstInt64: {
      const auto v = static_cast<std::int64_t>(t.Value);
      if (v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max())
        throw EInvalidStateException(jstInt64);
      ++FNext;
      return static_cast<std::int32_t>(v);
    }
    case jstNumber:
      break;
    case jstDoubleQuoted:
      if (t.Flags & jfUnterminated) throw TCloudJSONStreamReader::EEndOfInputReached();
      break;
    case jstBuffered:
      return static_cast<std::int32_t>(BufferedToInt64(t, true));
    default:
      throw EInvalidStateException(jstInt64);
  }
  t.Set(jstBuffered);
  std::int32_t value32;
  if (TryStrToInt(std::string_view(t.Text, t.Size), value32)) {
    ++FNext;
    return value32;
  }
  return static_cast<std::int32_t>(BufferedToInt64(t, true));
}

// ReadDouble past an integer token: a number with a fraction or an exponent is converted from
// the digits the scan took when it can be, else (and for any other token) by ReadDoubleSlow.
double TCloudJSONReader::ReadDoubleOther() {
  double value;
  if (FNext->State == jstNumber) {
    const TToken& t = *FNext;
    if ((t.Flags & jfDigitsKnown) && DigitsToDouble(t.Value, t.Exponent, *t.Text == '-', value)) {
      ++FNext;
      return value;
    }
  }
  return ReadDoubleSlow();
}

// Every other case of ReadDouble, kept apart so that the common one stays small.
double TCloudJSONReader::ReadDoubleSlow() {
  TToken& t = *FNext;
  double value;
  switch (t.State) {
    case jstInt64:
      ++FNext;
      return static_cast<double>(static_cast<std::int64_t>(t.Value));
    case jstNumber:
      if (NumberTextToDouble(std::string_view(t.Text, t.Size), value)) {
        ++FNext;
        return value;
      }
      break;
    case jstDoubleQuoted:
      if (t.Flags & jfUnterminated) throw TCloudJSONStreamReader::EEndOfInputReached();
      break;
    case jstBuffered:
      break;
    default:
      throw EInvalidStateException(jstNumber);
  }
  t.Set(jstBuffered);
  value = TCloudUtils::StrToFloatDot(std::string_view(t.Text, t.Size));
  ++FNext;
  return value;
}

void TCloudJSONReader::SkipValue() {
  int depth = 0;
  do {
    const TCloudJSONState s = NextPeek();
    switch (s) {
      case jstBeginObject:
      case jstBeginArray:
        if (FStackSize >= kMaxScopes) RaiseTooDeep();
        ++FStackSize;
        ++depth;
        break;
      case jstEndObject:
      case jstEndArray:
        --FStackSize;
        --depth;
        break;
      case jstDoubleQuoted:
      case jstDoubleQuotedName:
        if (FNext->Flags & jfUnterminated) throw TCloudJSONStreamReader::EEndOfInputReached();
        break;
      case jstEOF:
        return;  // the end stays, for every later read
      default:  // keywords and numbers
        break;
    }
    ++FNext;
  } while (depth > 0);
}

}  // namespace nephora
