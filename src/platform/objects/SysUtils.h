#pragma once
// Text and number routines of the run-time library stand-in. Text is UTF-8 in std::string;
// number text never depends on the C++ or C locale. Positions are 0-based: use
// std::string::find where the platform would use a 1-based Pos.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace nephora {

// ---------------------------------------------------------------------------------------------
// UTF-8 / UTF-16

/// The replacement character U+FFFD.
inline constexpr char32_t ReplacementChar = 0xFFFD;

/// Decodes the code point that starts at s[pos] and moves pos past it. An invalid sequence
/// gives U+FFFD and moves pos past its maximal subpart (at least one byte), so that every
/// invalid stretch gives the same replacements everywhere in the library. pos must be < size.
char32_t DecodeUTF8Char(std::string_view s, std::size_t& pos) noexcept;

/// Pos (at most s's size) moved back to the start of the UTF-8 character it falls in (past at
/// most three continuation bytes): where a text may be cut without splitting a character.
inline std::size_t UTF8CharacterStart(std::string_view s, std::size_t pos) noexcept {
  if (pos >= s.size()) return s.size();
  for (int i = 0; i < 3 && pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80; ++i)
    --pos;
  return pos;
}

/// Length of the well-formed sequence that starts at s[pos] (1 for ASCII), or 0 when the bytes
/// there are not one (or pos is at the end). The rules are DecodeUTF8Char's: no overlong
/// forms, no surrogates, nothing above U+10FFFF. Inline: text readers call it per character.
inline std::size_t UTF8SequenceLength(std::string_view s, std::size_t pos) noexcept {
  if (pos >= s.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  const std::size_t left = s.size() - pos;
  const unsigned c = p[0];
  if (c < 0x80) return 1;
  auto cont = [p](int i) { return (p[i] & 0xC0) == 0x80; };
  if (c < 0xC2) return 0;
  if (c < 0xE0) return left >= 2 && cont(1) ? 2 : 0;
  if (c < 0xF0) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F)) return 0;
    return 3;
  }
  if (c < 0xF5) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

namespace internal {

/// High bit of each byte of x that a JSON string cannot hold as it is: control characters,
/// the double quote, the backslash and bytes from 128 up. The lowest flagged byte is exact
/// (borrows only run towards higher bytes); higher flags may be false. T is a 32- or 64-bit
/// unsigned word.
template <class T>
constexpr T SpecialBytes(T x) noexcept {
  constexpr T ones = static_cast<T>(0x0101010101010101ull);
  constexpr T highs = static_cast<T>(0x8080808080808080ull);
  const T q = x ^ (ones * '"');
  const T b = x ^ (ones * '\\');
  return (((x - ones * 0x20) & ~x) | ((q - ones) & ~q) | ((b - ones) & ~b) | x) & highs;
}

/// Copies a text of at most 16 bytes (little-endian machines only) that needs no escape to dst and
/// returns the end; nullptr (nothing written) when some byte needs an escape. Reads and writes
/// whole words, the first and last of them overlapping.
inline char* CopyPlainShort(char* dst, std::string_view s) noexcept {
  const char* p = s.data();
  const std::size_t n = s.size();
  if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    if ((SpecialBytes(a) | SpecialBytes(b)) != 0) return nullptr;
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    if ((SpecialBytes(a) | SpecialBytes(b)) != 0) return nullptr;
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return nullptr;
      dst[i] = p[i];
    }
  }
  return dst + n;
}

}  // namespace internal

/// Appends the UTF-8 form of cp; surrogates and values above U+10FFFF append U+FFFD.
void AppendUTF8(std::string& out, char32_t cp);

/// True when s is well-formed UTF-8 (no surrogates, no overlong forms).
bool IsValidUTF8(std::string_view s) noexcept;

/// s with every invalid sequence replaced by U+FFFD (one per maximal subpart).
std::string SanitizeUTF8(std::string_view s);

/// UTF-16 form of UTF-8 text; invalid input gives U+FFFD, never throws.
std::u16string UTF8ToUTF16(std::string_view s);

/// UTF-8 form of UTF-16 text; a lone surrogate gives U+FFFD, never throws.
std::string UTF16ToUTF8(std::u16string_view s);

/// Number of UTF-16 code units of the text (a length "in characters" as the platform counts).
std::size_t UTF16Length(std::string_view s) noexcept;

/// The first Units UTF-16 code units of the text ("the first N characters" as the platform
/// counts), never cutting a character: one beyond the basic plane that would straddle the
/// limit is left out whole. Invalid UTF-8 is kept as it stands.
std::string UTF16Prefix(std::string_view s, std::size_t Units);

// ---------------------------------------------------------------------------------------------
// Case and comparison (ASCII only: other bytes pass unchanged and compare by value)

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
/// Full Unicode upper-casing (root rules, whatever the C library's locale): "straße" gives
/// "STRASSE", "é" gives "É". Invalid UTF-8 becomes U+FFFD first.
std::string AnsiUpperCase(std::string_view s);
/// Full Unicode lower-casing (root rules), as AnsiUpperCase.
std::string AnsiLowerCase(std::string_view s);

/// ASCII case-insensitive equality.
bool SameText(std::string_view a, std::string_view b) noexcept;
/// ASCII case-insensitive ordinal comparison: < 0, 0 or > 0.
int CompareText(std::string_view a, std::string_view b) noexcept;
/// Case-sensitive ordinal (byte) comparison: < 0, 0 or > 0.
int CompareStr(std::string_view a, std::string_view b) noexcept;

// Argument order as the platform has it: the part to look for comes first, except in
// ContainsText/ContainsStr where the whole text comes first.
bool StartsText(std::string_view subText, std::string_view text) noexcept;
bool EndsText(std::string_view subText, std::string_view text) noexcept;
bool ContainsText(std::string_view text, std::string_view subText) noexcept;
bool StartsStr(std::string_view subText, std::string_view text) noexcept;
bool EndsStr(std::string_view subText, std::string_view text) noexcept;
bool ContainsStr(std::string_view text, std::string_view subText) noexcept;

/// Removes characters of code 32 or below at both ends (bytes 128-255 are kept).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

enum TReplaceFlag : unsigned { rfReplaceAll = 1u, rfIgnoreCase = 2u };
/// A combination of TReplaceFlag values, e.g. rfReplaceAll | rfIgnoreCase.
using TReplaceFlags = unsigned;

/// Replaces the first (or, with rfReplaceAll, every) occurrence of oldPattern; with
/// rfIgnoreCase the search is ASCII case-insensitive. An empty oldPattern changes nothing.
std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags = 0);

/// s between quote characters, each quote inside doubled.
std::string QuotedStr(std::string_view s, char quote = '\'');
/// Inverse of QuotedStr: when s starts with quote, the text up to the closing quote with
/// doubled quotes made single; otherwise s unchanged.
std::string AnsiDequotedStr(std::string_view s, char quote);

// ---------------------------------------------------------------------------------------------
// Integers

namespace internal {
std::string IntToHexBits(std::uint64_t value, int digits);
std::string IntToDecimal(std::int64_t value);
std::string UIntToDecimal(std::uint64_t value);
}  // namespace internal

/// Decimal text of any integer.
template <std::integral T>
std::string IntToStr(T value) {
  if constexpr (std::is_signed_v<T>)
    return internal::IntToDecimal(static_cast<std::int64_t>(value));
  else
    return internal::UIntToDecimal(static_cast<std::uint64_t>(value));
}

/// Upper-case hexadecimal text, zero-padded to at least `digits`. A negative value is written
/// in two's complement of its own width (IntToHex(-1, 2) on an int gives "FFFFFFFF").
template <std::integral T>
std::string IntToHex(T value, int digits) {
  using U = std::make_unsigned_t<T>;
  return internal::IntToHexBits(static_cast<std::uint64_t>(static_cast<U>(value)), digits);
}
/// Each byte as two hexadecimal digits, upper case unless `lower`.
std::string HexEncode(std::string_view bytes, bool lower = false);

/// The hexadecimal digit of the low four bits of v, upper case unless `lower`.
inline constexpr char HexDigit(unsigned v, bool lower = false) noexcept {
  return (lower ? "0123456789abcdef" : "0123456789ABCDEF")[v & 0xF];
}

/// Appends `prefix` (e.g. '%' or '=') and the two upper-case hexadecimal digits of b.
inline void AppendHexEscape(std::string& out, char prefix, unsigned char b) {
  const char e[3] = {prefix, HexDigit(b >> 4u), HexDigit(b)};
  out.append(e, 3);
}

/// Value 0..15 of a hexadecimal digit of either case; -1 for any other character.
inline constexpr int HexDigitValue(char32_t c) noexcept {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Strict conversions. Accepted: optional leading blanks (spaces), an optional sign, then
// decimal digits or hexadecimal digits after "$", "0x", "0X", "x" or "X". Nothing may
// follow the digits (no trailing blanks). Hexadecimal text may use the full unsigned width
// ("$FFFFFFFF" is -1 for a 32-bit result). Out of range is not a valid value.

/// Raises EConvertError "'<s>' is not a valid integer value".
std::int32_t StrToInt(std::string_view s);
std::int64_t StrToInt64(std::string_view s);
std::int32_t StrToIntDef(std::string_view s, std::int32_t defaultValue) noexcept;
std::int64_t StrToInt64Def(std::string_view s, std::int64_t defaultValue) noexcept;
bool TryStrToInt(std::string_view s, std::int32_t& value) noexcept;
bool TryStrToInt64(std::string_view s, std::int64_t& value) noexcept;

// ---------------------------------------------------------------------------------------------
// Floating point and format settings

/// Separators and short formats used by the number and date text routines. The routines read
/// only the record they are given, never the C++ locale.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "MM/dd/yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
};

/// The invariant record: "." as decimal and "," as thousand separator.
const TFormatSettings& InvariantFormatSettings() noexcept;

/// The process-wide record that the default date and time texts use (DateTimeToStr); it
/// starts as the invariant one. An application sets it once at start-up, on the main thread.
TFormatSettings& FormatSettings() noexcept;

/// The default date-and-time text of Value (a TDateTime): the short date, followed by a blank
/// and the long time when the time of day is not zero.
std::string DateTimeToStr(double Value, const TFormatSettings& Settings = FormatSettings());
/// The short date text of Value.
std::string DateToStr(double Value, const TFormatSettings& Settings = FormatSettings());
/// The long time text of Value.
std::string TimeToStr(double Value, const TFormatSettings& Settings = FormatSettings());
/// Reads a local date-time text as a date-and-time field does: a date in the order of the
/// short date format, optionally followed by a time, or a time alone. False for any other
/// text.
bool TryStrToDateTime(std::string_view s, double& Value,
                      const TFormatSettings& Settings = FormatSettings()) noexcept;

/// Shortest text of the value in the general format with up to 15 significant digits:
/// plain notation unless the decimal exponent is >= 15 or < -4, then "d.dddE[-]x"
/// (e.g. "0.1", "1E20", "1.5E-5"). NaN gives "NAN", infinities "INF" and "-INF".
std::string FloatToStr(double value, const TFormatSettings& settings = InvariantFormatSettings());

/// Reads [blanks][sign]digits[sep digits][(E|e)[sign]digits][blanks] with the record's
/// decimal separator; no thousand separators. Raises EConvertError
/// "'<s>' is not a valid floating point value" (also on overflow).
double StrToFloat(std::string_view s, const TFormatSettings& settings = InvariantFormatSettings());
bool TryStrToFloat(std::string_view s, double& value,
                   const TFormatSettings& settings = InvariantFormatSettings()) noexcept;
double StrToFloatDef(std::string_view s, double defaultValue,
                     const TFormatSettings& settings = InvariantFormatSettings()) noexcept;

// ---------------------------------------------------------------------------------------------
// Booleans

/// With useBoolStrs "True"/"False", else "-1"/"0" as the platform writes them.
std::string BoolToStr(bool value, bool useBoolStrs = false);
/// Accepts "True"/"False" (any case) and integers (0 is false, others true). Raises
/// EConvertError "'<s>' is not a valid boolean value".
bool StrToBool(std::string_view s);
bool TryStrToBool(std::string_view s, bool& value) noexcept;

// ---------------------------------------------------------------------------------------------
// System errors

/// The system's message for an errno value ("No such file or directory").
std::string SysErrorMessage(int errorCode);
/// Raises EOSError for an errno value: "System Error.  Code: 2.", LF, the system's message.
[[noreturn]] void RaiseLastOSError(int errorCode);

}  // namespace nephora
