/*
 * Implements the persistence toolbox: JSON string escaping, number text in the invariant or the
 * user's format, code-point sets, byte-offset searching and splitting, URL text and small
 * converters. The user's separators are read from the environment's locale on first use and cached
 * behind a mutex. SetUserNumberFormat replaces or clears that cache, and StripThousandSep,
 * GetBestDelimiter and FormatBytesAsString read it on every call. The Dot routines ignore it and
 * go through InvariantFormatSettings. Positions returned are byte offsets with -1 for not found,
 * while the character-set routines decode whole code points.
 */
#include "persistence/CloudUtils.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <mutex>
#include <optional>

#include "persistence/CloudUtils_p.h"
#include "persistence/internal/JSONText.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

// Not constinit: std::string members are not constant-initialized with every compiler and
// standard library. The routines below use InvariantFormatSettings() (the same separators),
// which is ready whenever it is called, also from another file's static initializer.
const TFormatSettings YOXFormatSettings{.DecimalSeparator = '.', .ThousandSeparator = ','};

namespace internal {

namespace {

// Guards gUserFormat. Both accessors below hold it for the whole read or write, so the lazy fill
// happens once even with concurrent first callers.
std::mutex gUserFormatLock;
// Empty until first use, and again after SetUserNumberFormat is given an empty decimal separator.
std::optional<TUserNumberFormat> gUserFormat;

TUserNumberFormat LocaleNumberFormat() {
  // These defaults remain when newlocale fails: a dot as decimal separator and no thousands
  // separator.
  TUserNumberFormat format{".", ""};
  // The separators of the locale the environment names, not of the process's C locale
  // (which stays "C" unless the program sets it).
  if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
    // An empty radix string keeps the dot. An empty thousands separator is accepted as it is, and
    // StripThousandSep then returns its input unchanged.
    if (const char* d = nl_langinfo_l(RADIXCHAR, loc); d && *d) format.DecimalSeparator = d;
    if (const char* t = nl_langinfo_l(THOUSEP, loc)) format.ThousandSeparator = t;
    // The locale object is created here and released before returning.
    freelocale(loc);
  }
  return format;
}

}  // namespace

TUserNumberFormat UserNumberFormat() {
  std::lock_guard lock(gUserFormatLock);
  // Filled on the first call only; every call returns a copy, so no caller holds a reference to
  // the cache after the lock is released.
  if (!gUserFormat) gUserFormat = LocaleNumberFormat();
  return *gUserFormat;
}

void SetUserNumberFormat(const TUserNumberFormat& Format) {
  std::lock_guard lock(gUserFormatLock);
  // An empty decimal separator clears the cache, so the next UserNumberFormat call reads the
  // locale again.
  if (Format.DecimalSeparator.empty())
    gUserFormat.reset();
  else
    gUserFormat = Format;
}

}  // namespace internal

namespace {

// The five low bits EnDeCrypt flips.
constexpr unsigned kScrambleMask = 0x15;

inline unsigned char AsciiUpper(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

int FindNoCase(std::string_view su, std::string_view s) noexcept {
  // An empty needle, or one longer than the haystack, gives -1 at once. The loop bound i +
  // su.size() <= s.size() keeps s[i + k] in range.
  if (su.empty() || su.size() > s.size()) return -1;
  const unsigned char first = AsciiUpper(static_cast<unsigned char>(su[0]));
  for (std::size_t i = 0; i + su.size() <= s.size(); ++i) {
    if (AsciiUpper(static_cast<unsigned char>(s[i])) != first) continue;
    std::size_t k = 1;
    while (k < su.size() && AsciiUpper(static_cast<unsigned char>(s[i + k])) ==
                                AsciiUpper(static_cast<unsigned char>(su[k])))
      ++k;
    // Only ASCII letters fold. For su "ab" and s "xAB", i = 1 matches both bytes and 1 is
    // returned.
    if (k == su.size()) return static_cast<int>(i);
  }
  return -1;
}

int FindExact(std::string_view su, std::string_view s) noexcept {
  // An empty needle gives -1 here, whereas std::string_view::find would report 0.
  if (su.empty()) return -1;
  const auto p = s.find(su);
  return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

// The platform's general float text with the user's decimal separator.
std::string LocalFloatText(double value, std::string_view decimal) {
  std::string s = FloatToStr(value, InvariantFormatSettings());
  const auto dot = s.find('.');
  // Swaps the first dot for the user's separator; text with no dot, such as 100, is returned
  // unchanged.
  if (dot != std::string::npos) s.replace(dot, 1, decimal);
  return s;
}

// Number of fields Split gives for a line.
int FieldCount(char delimiter, std::string_view line) {
  TStringList list;
  // Counts with empty fields kept, because AClearEmptyStrings is false.
  TCloudUtils::Split(delimiter, line, list, false);
  return list.Count();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// JSON string text

std::string TCloudUtils::EscapeString(std::string_view AValue) {
  // The buffer is sized for the worst case first, then shrunk to the end pointer EscapeJSONTo
  // returns, so the escaper writes without reallocating.
  std::string result(internal::MaxEscapedJSONLength(AValue.size()), '\0');
  result.resize(
      static_cast<std::size_t>(internal::EscapeJSONTo(result.data(), AValue) - result.data()));
  return result;
}

std::string TCloudUtils::UnescapeString(std::string_view AValue) {
  std::string result;
  // Reserves the input size as capacity; each JSON escape is at least as long as the text it
  // stands for.
  result.reserve(AValue.size());
  internal::AppendUnescapedJSON(result, AValue);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Numbers

std::string TCloudUtils::FloatToStrDot(double AValue) {
  return FloatToStr(AValue, InvariantFormatSettings());
}

double TCloudUtils::StrToFloatDot(std::string_view AValue) {
  return StrToFloat(AValue, InvariantFormatSettings());
}

bool TCloudUtils::TryStrToFloatDot(std::string_view AValue, double& AResult) noexcept {
  return TryStrToFloat(AValue, AResult, InvariantFormatSettings());
}

std::string TCloudUtils::StripThousandSep(std::string_view ps) {
  const std::string sep = internal::UserNumberFormat().ThousandSeparator;
  // With no thousands separator in the locale there is nothing to strip, and StringReplace is
  // never given an empty search text.
  if (sep.empty()) return std::string(ps);
  return StringReplace(ps, sep, "", rfReplaceAll);
}

// ---------------------------------------------------------------------------------------------
// Character sets

TCloudUtilsCharSet TCloudUtils::NumericCharSet() {
  TCloudUtilsCharSet set;
  for (char32_t c = '0'; c <= '9'; ++c) set.push_back(c);
  return set;
}

TCloudUtilsCharSet TCloudUtils::AlphaCharSet() {
  TCloudUtilsCharSet set;
  for (char32_t c = 'a'; c <= 'z'; ++c) set.push_back(c);
  for (char32_t c = 'A'; c <= 'Z'; ++c) set.push_back(c);
  return set;
}

TCloudUtilsCharSet TCloudUtils::CreateCharSet(std::string_view AValue) {
  TCloudUtilsCharSet set;
  // DecodeUTF8Char advances pos past each whole character, so a multibyte character adds one code
  // point.
  for (std::size_t pos = 0; pos < AValue.size();) set.push_back(DecodeUTF8Char(AValue, pos));
  return set;
}

TCloudUtilsCharSet TCloudUtils::AddCharSet(const TCloudUtilsCharSet& ACharSet1,
                                           const TCloudUtilsCharSet& ACharSet2) {
  TCloudUtilsCharSet set(ACharSet1);
  // Appends without removing duplicates, so the result can hold a character twice.
  set.insert(set.end(), ACharSet2.begin(), ACharSet2.end());
  return set;
}

TCloudUtilsCharSet TCloudUtils::SubCharSet(const TCloudUtilsCharSet& ACharSet1,
                                           const TCloudUtilsCharSet& ACharSet2) {
  TCloudUtilsCharSet set;
  for (char32_t c : ACharSet1)
    if (!CharInSet(c, ACharSet2)) set.push_back(c);
  return set;
}

bool TCloudUtils::CharInSet(char32_t ch, const TCloudUtilsCharSet& ACharSet) noexcept {
  return std::find(ACharSet.begin(), ACharSet.end(), ch) != ACharSet.end();
}

bool TCloudUtils::IsLetterOrDigit(char32_t AChar) noexcept {
  return (AChar >= '0' && AChar <= '9') || (AChar >= 'a' && AChar <= 'z') ||
         (AChar >= 'A' && AChar <= 'Z');
}

char TCloudUtils::CharInStr(std::string_view s, int Index) noexcept {
  // A negative or past-the-end index gives '\0' instead of reading out of range.
  if (Index < 0 || static_cast<std::size_t>(Index) >= s.size()) return '\0';
  return s[static_cast<std::size_t>(Index)];
}

char32_t TCloudUtils::FirstChar(const TCloudUtilsCharSet& ACharset, std::string_view AValue,
                                int& spos) {
  int quotes = 0;
  for (std::size_t pos = 0; pos < AValue.size();) {
    const std::size_t start = pos;
    // start keeps the byte offset where the character began, which is what spos reports.
    const char32_t c = DecodeUTF8Char(AValue, pos);
    // The quote is counted before the test, so a quote in ACharset is found only when it closes a
    // pair. With the set {'='} and the text x"="=1, the '=' at offset 2 sits inside quotes and is
    // skipped, and the one at offset 4 is returned.
    if (c == '"') ++quotes;
    if (quotes % 2 == 0 && CharInSet(c, ACharset)) {
      spos = static_cast<int>(start);
      return c;
    }
  }
  spos = -1;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Searching, replacing and splitting

int TCloudUtils::IPos(std::string_view su, std::string_view s) noexcept {
  return FindNoCase(su, s);
}

int TCloudUtils::VarPos(std::string_view ASubValue, std::string_view AValue,
                        int& AResult) noexcept {
  // Stores and returns the same value, so a caller can test the position and keep it in one
  // expression.
  AResult = FindExact(ASubValue, AValue);
  return AResult;
}

int TCloudUtils::VarPosNoCase(std::string_view ASubValue, std::string_view AValue,
                              int& AResult) noexcept {
  AResult = FindNoCase(ASubValue, AValue);
  return AResult;
}

bool TCloudUtils::TagReplaceString(std::string_view Srch, std::string_view Repl,
                                   std::string& Dest) {
  // The search ignores ASCII case, but the replaced span has Srch's length. That equals the
  // matched text's length because only single-byte letters fold.
  const int p = IPos(Srch, Dest);
  if (p < 0) return false;
  Dest.replace(static_cast<std::size_t>(p), Srch.size(), Repl);
  return true;
}

int TCloudUtils::IndexOfTextInArray(std::string_view AText, std::span<const std::string> AValues) {
  static constexpr std::string_view kAccentFragments[] = {"cute",  "grave", "uml",  "circ",
                                                          "tilde", "ring",  "cedil"};
  // Any fragment anywhere in AText switches the whole search to exact case, so "Eacute;" and
  // "eacute;" stay distinct.
  const bool exactCase =
      std::any_of(std::begin(kAccentFragments), std::end(kAccentFragments),
                  [&](std::string_view f) { return AText.find(f) != std::string_view::npos; });
  for (std::size_t i = 0; i < AValues.size(); ++i) {
    if (exactCase ? AValues[i] == AText : SameText(AValues[i], AText)) return static_cast<int>(i);
  }
  return -1;
}

void TCloudUtils::Split(char ADelimiter, std::string_view AInput, TStrings& AStrings,
                        bool AClearEmptyStrings) {
  // Clearing first means AStrings never keeps entries from an earlier call.
  AStrings.Clear();
  AStrings.Delimiter = ADelimiter;
  AStrings.StrictDelimiter = true;
  AStrings.SetDelimitedText(std::string(AInput));
  if (AClearEmptyStrings) {
    // Walks backwards so each Delete shifts only entries already visited.
    for (int i = AStrings.Count() - 1; i >= 0; --i)
      if (AStrings.Strings(i).empty()) AStrings.Delete(i);
  }
}

char TCloudUtils::GetBestDelimiter(std::string_view ALine1, std::string_view Aline2,
                                   bool ACheckDecimalSeperator) {
  static constexpr char kCandidates[] = {',', ';', '#', '\t', '|', '@', '*', '-', '+', '&'};
  const std::string decimal = internal::UserNumberFormat().DecimalSeparator;
  char bothBest = 0;
  int bothCount = 0;
  char singleBest = ',';
  int singleCount = 0;
  // Stays -1 when Aline2 is empty, so every candidate then goes to the single-line branch.
  int count2 = -1;
  for (char c : kCandidates) {
    // With ACheckDecimalSeperator set, a one-character decimal separator, such as ',' in many
    // locales, is never proposed.
    if (ACheckDecimalSeperator && decimal.size() == 1 && decimal[0] == c) continue;
    const int count1 = FieldCount(c, ALine1);
    if (!Aline2.empty()) count2 = FieldCount(c, Aline2);
    // A delimiter that splits both lines into the same positive number of fields beats any
    // single-line count. For a;b;c and d;e;f, ';' gives three fields on each line and wins.
    // Because the comparison is strict, a tie keeps the earlier candidate.
    if (count2 > 0 && count1 == count2) {
      if (count1 > bothCount) {
        bothCount = count1;
        bothBest = c;
      }
    } else if (count1 > singleCount) {
      singleCount = count1;
      singleBest = c;
    }
  }
  // bothBest is 0 only when no candidate agreed across both lines. The best single-line count is
  // then used, or ',' when no candidate counted any fields.
  return bothBest ? bothBest : singleBest;
}

std::string TCloudUtils::StripLogicSpaces(std::string_view AValue) {
  std::string result;
  result.reserve(AValue.size());
  bool inQuotes = false;
  for (char c : AValue) {
    // The toggle runs before the blank test, so blanks between a pair of quotes are kept, and an
    // unmatched quote protects the rest of the text.
    if (c == '"') inQuotes = !inQuotes;
    if (c == ' ' && !inQuotes) continue;
    result += c;
  }
  return result;
}

int TCloudUtils::ClosingParenthesis(std::string_view s1) noexcept {
  int opened = 0, closed = 0;
  for (std::size_t i = 0; i < s1.size(); ++i) {
    if (s1[i] == '(') {
      ++opened;
    } else if (s1[i] == ')') {
      ++closed;
      // Returns at the first point where the closing count catches up: for (a(b))c that is index
      // 5. In a)(b) the leading ')' raises closed alone, so the counts never meet and -1 is
      // returned.
      if (opened == closed) return static_cast<int>(i);
    }
  }
  return -1;
}

std::string TCloudUtils::AddBackslash(std::string_view AValue) {
  std::string result(AValue);
  // Empty text stays empty rather than becoming a lone separator.
  if (!result.empty() && result.back() != '\\') result += '\\';
  return result;
}

std::string TCloudUtils::AddForwardslash(std::string_view AValue) {
  std::string result(AValue);
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

// ---------------------------------------------------------------------------------------------
// URL text

std::string TCloudUtils::URLEncode(std::string_view AURL) {
  std::string result;
  // Each byte becomes at most three characters: "%" and two hex digits.
  result.reserve(AURL.size() * 3);
  for (char ch : AURL) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
        c == '.' || c == '_') {
      result += ch;
    } else {
      // Each byte of a multibyte UTF-8 character is escaped separately, since ch is tested as an
      // unsigned byte.
      AppendHexEscape(result, '%', c);
    }
  }
  return result;
}

std::string TCloudUtils::URLDecode(std::string_view AURL, bool ATrim) {
  std::string bytes;
  bytes.reserve(AURL.size());
  std::size_t i = 0;
  while (i < AURL.size()) {
    if (AURL[i] != '%') {
      bytes += AURL[i++];
      continue;
    }
    // The two characters after "%" (whole UTF-8 characters, not bytes).
    std::size_t p = i + 1;
    // A "%" at the very end is dropped, and nothing follows it.
    if (p >= AURL.size()) {
      ++i;
      continue;
    }
    // DecodeUTF8Char moves p past a whole character, so a non-ASCII character after "%" is
    // consumed as one unit.
    const char32_t c1 = DecodeUTF8Char(AURL, p);
    if (p >= AURL.size()) {
      ++i;  // fewer than two characters left: the "%" goes alone
      continue;
    }
    const char32_t c2 = DecodeUTF8Char(AURL, p);
    const int hi = HexDigitValue(c1), lo = HexDigitValue(c2);
    // For %41, hi is 4 and lo is 1, giving byte 65. For %zz nothing is added, yet i still moves
    // past both characters.
    if (hi >= 0 && lo >= 0) bytes += static_cast<char>(hi * 16 + lo);
    i = p;
  }
  // Bytes are collected first and read as UTF-8 only at the end, so %C3%A9 rejoins into one
  // character.
  std::string result = SanitizeUTF8(bytes);
  return ATrim ? Trim(result) : result;
}

// ---------------------------------------------------------------------------------------------
// Other routines

std::string TCloudUtils::FormatBytesAsString(double ASize) {
  // Written as a negated comparison so that NaN, as well as -1 and below, gives empty text.
  if (!(ASize > -1)) return std::string();
  static constexpr const char* kUnits[] = {"Bytes", "KB", "MB", "GB", "TB"};
  int divisions = 0;
  // Division stops at TB: 1536 becomes 1.5 after one division and prints "1.50 KB", and sizes
  // beyond 1024 TB stay in TB.
  while (ASize >= 1024 && divisions < 4) {
    ASize /= 1024;
    ++divisions;
  }
  const std::string decimal = internal::UserNumberFormat().DecimalSeparator;
  std::string text;
  if (divisions == 0) {
    // Sizes below 1024 use the general float text, so 100 prints "100 Bytes" without decimals.
    text = LocalFloatText(ASize, decimal);
  } else {
    char buf[400];
    // Fixed notation with exactly two decimals, whose dot is then swapped for the user's
    // separator.
    const auto r = std::to_chars(buf, buf + sizeof buf, ASize, std::chars_format::fixed, 2);
    text.assign(buf, r.ptr);
    const auto dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, decimal);
  }
  return text + ' ' + kUnits[divisions];
}

std::string TCloudUtils::EnDeCrypt(std::string_view AValue) {
  std::u16string units = UTF8ToUTF16(AValue);
  for (char16_t& u : units) {
    // Only the low byte survives. Bits 5 to 7 are kept and the five low bits are XORed with
    // kScrambleMask, so 'A' (0x41) becomes 0x54 ('T') and returns to 0x41 on a second pass.
    const unsigned low = u & 0xFFu;
    u = static_cast<char16_t>((low & 0xE0u) | ((low & 0x1Fu) ^ kScrambleMask));
  }
  return UTF16ToUTF8(units);
}

TDateTime TCloudUtils::EpochToDateTime(std::string_view AEpoch) {
  TDateTime value = 0;
  // StrToInt64 raises for malformed text before the range check. A number TryUnixToDateTime
  // rejects raises EConvertError here, quoting the input.
  if (!TryUnixToDateTime(StrToInt64(AEpoch), value))
    throw EConvertError("'" + std::string(AEpoch) + "' is not a valid date and time");
  return value;
}

std::string TCloudComponentHelper::GetVersionNumber(std::int8_t AMaj, std::int8_t AMin,
                                                    std::int8_t ARel, std::int8_t ABld) {
  return IntToStr(AMaj) + '.' + IntToStr(AMin) + '.' + IntToStr(ARel) + '.' + IntToStr(ABld);
}

}  // namespace nephora
