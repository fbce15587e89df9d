#pragma once
// The toolbox of the persistence layer: JSON string escaping, locale-independent number
// text, character sets, searching and splitting, URL text and a few small converters.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/CloudEncoders.h"  // MakeWord, MakeLong: one definition for the whole library
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

namespace nephora {

class TStrings;

/// An ordered set of characters (code points): duplicates allowed, order kept, membership
/// by linear search.
using TCloudUtilsCharSet = std::vector<char32_t>;

/// The number format every "Dot" routine uses: "." as decimal and "," as thousands
/// separator whatever the user's locale. Filled once at start-up, never changed.
extern const TFormatSettings YOXFormatSettings;

/// Toolbox of stateless class methods; never instantiated. Text is UTF-8. Positions are
/// 0-based byte offsets into the UTF-8 text, and -1 means "not found".
class TCloudUtils {
 public:
  TCloudUtils() = delete;

  /// The JSON string form (without quotes) that the JSON writer uses: pure ASCII, with the
  /// double quote, the backslash, every control character and every UTF-16 code unit from
  /// 128 up written as "\u" and four upper-case hex digits. Invalid UTF-8 gives \uFFFD.
  static std::string EscapeString(std::string_view AValue);
  /// Resolves the JSON escapes \\ \/ \" \b \f \n \r \t and \uXXXX (surrogate pairs join; a
  /// lone surrogate gives U+FFFD). Raises Exception "Unexpected end of string" for a final
  /// lone backslash and "Invalid code at position N" (N the 0-based byte offset of the
  /// backslash) for any other bad escape.
  static std::string UnescapeString(std::string_view AValue);

  /// General format with 15 significant digits and "." (0.5, 2, -1.25, 1E20).
  static std::string FloatToStrDot(double AValue);
  /// Reads a number written with "."; raises EConvertError for malformed text.
  static double StrToFloatDot(std::string_view AValue);
  static bool TryStrToFloatDot(std::string_view AValue, double& AResult) noexcept;
  /// Removes every thousands separator of the user's locale (from the environment's
  /// LC_ALL, LC_NUMERIC or LANG).
  static std::string StripThousandSep(std::string_view ps);

  /// "0" to "9".
  static TCloudUtilsCharSet NumericCharSet();
  /// "a" to "z", then "A" to "Z".
  static TCloudUtilsCharSet AlphaCharSet();
  static TCloudUtilsCharSet CreateCharSet(std::string_view AValue);
  static TCloudUtilsCharSet AddCharSet(const TCloudUtilsCharSet& ACharSet1,
                                       const TCloudUtilsCharSet& ACharSet2);
  /// The members of ACharSet1 not in ACharSet2, in order, duplicates kept.
  static TCloudUtilsCharSet SubCharSet(const TCloudUtilsCharSet& ACharSet1,
                                       const TCloudUtilsCharSet& ACharSet2);
  static bool CharInSet(char32_t ch, const TCloudUtilsCharSet& ACharSet) noexcept;
  /// ASCII digits and letters only.
  static bool IsLetterOrDigit(char32_t AChar) noexcept;
  /// The byte at Index, or '\0' when Index is outside the text.
  static char CharInStr(std::string_view s, int Index) noexcept;
  /// The first character of ACharset that stands outside double quotes (an even number of
  /// quotes up to and including it); spos its position. '\0' and -1 when there is none.
  static char32_t FirstChar(const TCloudUtilsCharSet& ACharset, std::string_view AValue, int& spos);

  /// Position of su in s, ASCII letters compared without case; -1 when absent or su empty.
  static int IPos(std::string_view su, std::string_view s) noexcept;
  /// Position of ASubValue in AValue, stored in AResult and returned; -1 when absent.
  static int VarPos(std::string_view ASubValue, std::string_view AValue, int& AResult) noexcept;
  static int VarPosNoCase(std::string_view ASubValue, std::string_view AValue,
                          int& AResult) noexcept;
  /// Replaces the first occurrence of Srch (found as IPos finds it) in Dest by Repl.
  static bool TagReplaceString(std::string_view Srch, std::string_view Repl, std::string& Dest);
  /// Index of the first entry equal to AText ignoring ASCII case; when AText holds an
  /// accent fragment of an entity name ("cute", "grave", "uml", "circ", "tilde", "ring",
  /// "cedil"), the case must match as well. -1 when none.
  static int IndexOfTextInArray(std::string_view AText, std::span<const std::string> AValues);
  /// Clears AStrings and fills it with the fields of AInput: only ADelimiter separates,
  /// double-quoted fields keep delimiters and lose their quotes; with AClearEmptyStrings
  /// empty fields are dropped.
  static void Split(char ADelimiter, std::string_view AInput, TStrings& AStrings,
                    bool AClearEmptyStrings);
  /// Guesses the field delimiter of one or two lines of delimited text ("," by default).
  static char GetBestDelimiter(std::string_view ALine1, std::string_view Aline2,
                               bool ACheckDecimalSeperator);
  /// Removes every blank outside double quotes.
  static std::string StripLogicSpaces(std::string_view AValue);
  /// Position of the ")" that balances the parentheses seen so far; -1 when none.
  static int ClosingParenthesis(std::string_view s1) noexcept;
  static std::string AddBackslash(std::string_view AValue);
  static std::string AddForwardslash(std::string_view AValue);

  /// Percent-encodes the UTF-8 bytes; "-", ".", "_", digits and ASCII letters stay.
  static std::string URLEncode(std::string_view AURL);
  /// Decodes percent escapes (hex digits in either case) into bytes and reads them as
  /// UTF-8 (invalid sequences give U+FFFD). An escape whose two characters are not hex
  /// digits is dropped with them; a "%" with fewer than two characters after it is dropped
  /// alone; "+" stays. With ATrim, characters of code 32 and below go from both ends.
  static std::string URLDecode(std::string_view AURL, bool ATrim);

  /// "100 Bytes", "1.50 KB" ... "TB", in the user's locale; empty for sizes of -1 or less.
  static std::string FormatBytesAsString(double ASize);
  /// Light reversible scrambling of text whose characters are all below U+0100 (others
  /// lose their high byte): applying it twice gives the text back. Not protection.
  static std::string EnDeCrypt(std::string_view AValue);
  /// Seconds since 1970-01-01 00:00 UTC (a 64-bit decimal number) as a date-time, without
  /// conversion to local time; raises EConvertError for malformed text and for an instant
  /// outside the years 1 to 9999.
  static TDateTime EpochToDateTime(std::string_view AEpoch);
};

/// Upper and lower 16 bits of a 32-bit value.
constexpr std::uint16_t Hiword(std::uint32_t a) noexcept {
  return static_cast<std::uint16_t>(a >> 16);
}
constexpr std::uint16_t LoWord(std::uint32_t a) noexcept {
  return static_cast<std::uint16_t>(a & 0xFFFF);
}

/// Version text of a component: the four numbers joined by "." ("2.5.1.0").
class TCloudComponentHelper {
 public:
  TCloudComponentHelper() = delete;
  static std::string GetVersionNumber(std::int8_t AMaj, std::int8_t AMin, std::int8_t ARel,
                                      std::int8_t ABld);
};

}  // namespace nephora
