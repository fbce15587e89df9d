/*
 * Tests the text helpers. UTF-8 and UTF-16 conversion replaces invalid input with U+FFFD, one
 * replacement for each maximal invalid subpart. UTF-8 validation and sequence lengths are
 * cross-checked against a sequence-by-sequence reader and against the decoder. The file also
 * covers ASCII-only and full-Unicode case mapping, comparison, trimming, replacing and quoting,
 * and text for numbers, booleans and system errors. One fixture switches the process locale to a
 * comma decimal point to show that number text ignores it.
 */
#include "platform/objects/SysUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"

namespace nephora {
namespace {

// The UTF-8 bytes of U+FFFD, the replacement character, used to build expected outputs.
const std::string kFFFD = "\xEF\xBF\xBD";

TEST(UTF8ToUTF16, ConvertsValidAndReplacesEachMaximalSubpart) {
  struct Case {
    const char* name;
    std::string in;
    std::u16string out;
  } const cases[] = {
      {"ascii", "abc", u"abc"},
      {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
      {"truncated three-byte sequence is one subpart", "\xE2\x82z", u"\uFFFDz"},
      {"truncated at the end", "a\xF0\x9F\x98", u"a\uFFFD"},
      {"overlong form: each byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte: lead then continuation", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead bytes", "\xF5\xFF", u"\uFFFD\uFFFD"},
      {"embedded zero kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  // A truncated sequence whose bytes so far are valid gives a single U+FFFD. Bytes that cannot
  // begin or continue any valid sequence give one each: overlong forms, encoded surrogates and
  // values above U+10FFFF. An embedded zero passes through because the strings carry their length.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UTF8ToUTF16(c.in), c.out);
  }
}

TEST(UTF16ToUTF8, JoinsPairsAndReplacesLoneSurrogates) {
  struct Case {
    const char* name;
    std::u16string in;
    std::string out;
  } const cases[] = {
      {"bmp", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
      {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"lone high at end", u"a\xD83D", "a" + kFFFD},
      {"lone high before letter", u"\xD83Dz", kFFFD + "z"},
      {"lone low", u"\xDE00z", kFFFD + "z"},
      {"reversed pair", u"\xDE00\xD83D", kFFFD + kFFFD},
  };
  // A high surrogate followed by a low one joins into one four-byte character. Every surrogate
  // without a partner, including a pair in reversed order, becomes its own U+FFFD.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UTF16ToUTF8(c.in), c.out);
  }
}

TEST(SanitizeUTF8, KeepsValidTextAndReplacesInvalid) {
  // A truncated sequence at the end of the input also becomes a single U+FFFD. U+FFFD itself
  // counts as valid input. UTF16Length counts UTF-16 units: 1 for "a", 1 for the two-byte letter
  // and 2 for the four-byte character, 4 in all.
  EXPECT_EQ(SanitizeUTF8("caf\xC3\xA9 \xF0\x9F\x98\x80"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(SanitizeUTF8("a\xE2\x82z\xC3"), "a" + kFFFD + "z" + kFFFD);
  EXPECT_TRUE(IsValidUTF8("caf\xC3\xA9" + kFFFD));
  EXPECT_FALSE(IsValidUTF8("caf\xE9"));
  EXPECT_EQ(UTF16Length("a\xC3\xA9\xF0\x9F\x98\x80"), 4u);
}

// The check runs over blocks of bytes: every sequence, good or bad, must be judged the same at
// every offset, across a block's end and at the end of the text, as reading it sequence by
// sequence judges it.
TEST(IsValidUTF8, AgreesWithSequenceReadingAtEveryOffset) {
  // The reference reader steps through the text with UTF8SequenceLength, which returns 0 for any
  // invalid sequence.
  const auto sequenceBySequence = [](std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
      const std::size_t n = UTF8SequenceLength(s, pos);
      if (n == 0) return false;
      pos += n;
    }
    return true;
  };
  // Good sequences at the edges of the ranges; then sequences cut short, stray continuations,
  // overlong forms, surrogates, code points above U+10FFFF, bytes that never lead, and
  // sequences cut short by ASCII or by another lead.
  std::vector<std::string> pieces = {"\xC3\xA9",
                                     "\xE3\x81\x82",
                                     "\xF0\x9F\x98\x8B",
                                     kFFFD,
                                     "\xF4\x8F\xBF\xBF",
                                     "\xE0\xA0\x80",
                                     "\xED\x9F\xBF",
                                     "\xF0\x90\x80\x80",
                                     "\xC3",
                                     "\xE3\x81",
                                     "\xF0\x9F\x98",
                                     "\x80",
                                     "\xBF\xBF",
                                     "\xC3\xA9\xA9",
                                     "\xC0\xAF",
                                     "\xC1\xBF",
                                     "\xE0\x9F\xBF",
                                     "\xF0\x8F\xBF\xBF",
                                     "\xED\xA0\x80",
                                     "\xED\xBF\xBF",
                                     "\xF4\x90\x80\x80",
                                     "\xF5\x80\x80\x80",
                                     "\xF8",
                                     "\xFF",
                                     "\xE3\x81\x61",
                                     "\xF0\x9F\x98\x61",
                                     "\xC3\xE3\x81\x82"};
  // Every pair of these bytes, as well.
  const unsigned char bytes[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC1,
                                 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5};
  // Adds all 256 ordered pairs of these bytes as further pieces.
  for (unsigned char a : bytes)
    for (unsigned char b : bytes) pieces.push_back({static_cast<char>(a), static_cast<char>(b)});
  // before runs from 0 to 66, sliding each piece through every offset in that span. after ranges
  // from no text, which puts the piece at the very end, to 40 bytes. ASSERT stops at the first
  // disagreement.
  for (const std::string& piece : pieces)
    for (std::size_t before = 0; before <= 66; ++before)
      for (std::size_t after : {0, 1, 3, 40}) {
        const std::string text = std::string(before, 'a') + piece + std::string(after, 'z');
        ASSERT_EQ(IsValidUTF8(text), sequenceBySequence(text))
            << "piece of " << piece.size() << " bytes, " << before << " before it, " << after << " after";
      }
  // Empty text has no invalid sequence, so it is valid.
  EXPECT_TRUE(IsValidUTF8(""));
}

// The first N UTF-16 units, a character beyond the basic plane never cut in two.
TEST(UTF16Prefix, CountsUnitsAndKeepsPairsWhole) {
  // Four UTF-8 bytes that take two UTF-16 units, as one surrogate pair.
  const std::string grin = "\xF0\x9F\x98\x80";  // two units
  struct Case {
    const char* name;
    std::string in;
    std::size_t units;
    std::string out;
  } const cases[] = {
      {"shorter than the limit", "a\xC3\xA9", 5, "a\xC3\xA9"},
      {"two-byte letters count one each", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
      {"a pair that fits", "ab" + grin + "c", 4, "ab" + grin},
      {"a pair straddling the limit is left out", "ab" + grin + "c", 3, "ab"},
      {"nothing", "abc", 0, ""},
  };
  // With a limit of 3, "ab" uses 2 units and the pair would end at unit 4, so the prefix stops
  // after "ab" rather than keep half a pair.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UTF16Prefix(c.in, c.units), c.out);
  }
}

TEST(UTF8SequenceLength, WholeSequencesOnly) {
  struct Case {
    const char* name;
    std::string in;
    std::size_t length;
  } const cases[] = {
      {"ascii", "a\xC3", 1},
      {"two bytes", "\xC3\xA9x", 2},
      {"four bytes", "\xF0\x9F\x98\x80", 4},
      {"the replacement character itself", kFFFD, 3},
      {"truncated", "\xE2\x82", 0},
      {"overlong", "\xC0\xAF", 0},
      {"surrogate", "\xED\xA0\x80", 0},
      {"stray continuation", "\x80", 0},
  };
  // The ascii case reads only the sequence at pos and ignores the invalid byte after it.
  // Truncated, overlong, surrogate and stray continuation input all give 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UTF8SequenceLength(c.in, 0), c.length);
  }
}

// Every lead byte with every second byte and the edge continuation bytes after it: the
// length agrees with what DecodeUTF8Char takes as one character.
TEST(UTF8SequenceLength, AgreesWithTheDecoder) {
  const unsigned char tails[] = {0x41, 0x80, 0xBF};
  // This covers every non-ASCII lead byte, every second byte and three third and fourth bytes,
  // 294,912 inputs in all. DecodeUTF8Char moves next past what it read and returns ReplacementChar
  // for bad input. Input that really begins with the encoded U+FFFD still counts as valid, so the
  // expected length is next for valid input and 0 otherwise.
  for (unsigned b0 = 0x80; b0 <= 0xFF; ++b0)
    for (unsigned b1 = 0; b1 <= 0xFF; ++b1)
      for (unsigned char b2 : tails)
        for (unsigned char b3 : tails) {
          const std::string s{static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                              static_cast<char>(b3)};
          std::size_t next = 0;
          const bool valid = DecodeUTF8Char(s, next) != ReplacementChar || s.substr(0, 3) == kFFFD;
          ASSERT_EQ(UTF8SequenceLength(s, 0), valid ? next : 0)
              << std::hex << b0 << ' ' << b1 << ' ' << unsigned(b2) << ' ' << unsigned(b3);
        }
}

TEST(CaseMapping, IsAsciiOnly) {
  // UpperCase and LowerCase change only ASCII letters. CompareText folds to upper case before
  // comparing bytes, so "_" ranks after the letters, and "ab" ranks below "abc" as a prefix.
  // CompareStr compares unsigned bytes, so "B" ranks below "a" and non-ASCII text ranks above "z".
  EXPECT_EQ(UpperCase("abc xyz \xC3\xA9"), "ABC XYZ \xC3\xA9");
  EXPECT_EQ(LowerCase("ABC \xC3\x89"), "abc \xC3\x89");
  EXPECT_TRUE(SameText("Content-Type", "content-TYPE"));
  EXPECT_FALSE(SameText("\xC3\xA9", "\xC3\x89"));  // no Unicode folding
  EXPECT_EQ(CompareText("abc", "ABD") < 0, true);
  EXPECT_EQ(CompareText("ABC", "abc"), 0);
  EXPECT_GT(CompareText("abc", "ab"), 0);
  EXPECT_GT(CompareText("_", "a"), 0);  // folded to upper case, "_" sorts after the letters
  EXPECT_LT(CompareStr("B", "a"), 0);
  EXPECT_GT(CompareStr("\xC3\xA9", "z"), 0);  // bytes compare unsigned
}

// Full Unicode upper-casing with the root rules (no language's special cases).
TEST(CaseMapping, AnsiUpperCaseIsFullUnicode) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"abc \xC3\xA9", "ABC \xC3\x89"},
      {"stra\xC3\x9F"
       "e",
       "STRASSE"},                               // one letter becomes two
      {"\xEF\xAC\x81", "FI"},                    // the ligature U+FB01
      {"i \xC4\xB1", "I I"},                     // no Turkish dotted capital
      {"\xE1\xBE\xB3", "\xCE\x91\xCE\x99"},      // U+1FB3, alpha with ypogegrammeni
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},  // Deseret, outside the BMP
      {"a\xFF", "A\xEF\xBF\xBD"},                // invalid UTF-8
      {"", ""},
  };
  // The length can change: one letter may become two, and a ligature may become two letters.
  // Invalid bytes come out as U+FFFD.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(AnsiUpperCase(c.in), c.out);
  }
  // A text that triples in length (U+0390 gives three characters).
  std::string grows, grown;
  // Each 2-byte input character upper-cases to three code points taking 6 bytes, so 2000 input
  // bytes become 6000. The output therefore has to grow well past the size of the input.
  for (int i = 0; i < 1000; ++i) grows += "\xCE\x90", grown += "\xCE\x99\xCC\x88\xCC\x81";
  EXPECT_EQ(AnsiUpperCase(grows), grown);
}

TEST(CaseMapping, AnsiLowerCaseIsFullUnicode) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"ABC \xC3\x89", "abc \xC3\xA9"},
      {"\xC4\xB0", "i\xCC\x87"},                 // capital I with dot: two code points
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, outside the BMP
      {"A\xFF", "a\xEF\xBF\xBD"},                // invalid UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(AnsiLowerCase(c.in), c.out);
  }
}

TEST(StartsEndsContains, TextIgnoresAsciiCaseStrDoesNot) {
  // The Text variants fold ASCII case and the Str variants do not. A needle longer than the text
  // is never contained, and an empty prefix always matches.
  EXPECT_TRUE(StartsText("HTTP", "http://x"));
  EXPECT_FALSE(StartsStr("HTTP", "http://x"));
  EXPECT_TRUE(EndsText(".JPG", "a.jpg"));
  EXPECT_FALSE(EndsStr(".JPG", "a.jpg"));
  EXPECT_TRUE(ContainsText("Bearer Token", "TOKEN"));
  EXPECT_FALSE(ContainsText("ab", "abc"));
  EXPECT_TRUE(StartsText("", "x"));
}

TEST(Trim, RemovesControlCharactersAndBlanksOnly) {
  struct Case {
    const char* name;
    std::string in, both, left, right;
  } const cases[] = {
      {"blanks", "  a b  ", "a b", "a b  ", "  a b"},
      {"controls", "\t\r\n\x01x\x1F", "x", "x\x1F", "\t\r\n\x01x"},
      {"only blanks", " \t ", "", "", ""},
      {"non-ascii kept", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0",
       "\xC2\xA0x\xC2\xA0"},
      {"DEL kept", "\x7Fx", "\x7Fx", "\x7Fx", "\x7Fx"},
  };
  // Only control bytes and the space are trimmed. DEL and the two-byte non-ASCII blank stay.
  // Trimming from one side leaves controls at the other end in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Trim(c.in), c.both);
    EXPECT_EQ(TrimLeft(c.in), c.left);
    EXPECT_EQ(TrimRight(c.in), c.right);
  }
}

TEST(StringReplace, HonoursFlags) {
  struct Case {
    const char* name;
    const char *s, *from, *to;
    TReplaceFlags flags;
    const char* out;
  } const cases[] = {
      {"first only", "a-b-c", "-", "+", 0, "a+b-c"},
      {"all", "a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
      {"case-sensitive miss", "aXbx", "x", "_", rfReplaceAll, "aXb_"},
      {"ignore case", "aXbx", "x", "_", rfReplaceAll | rfIgnoreCase, "a_b_"},
      {"ignore case keeps other text", "Hello hello", "HELLO", "bye", rfIgnoreCase, "bye hello"},
      {"no rescan of replacement", "aa", "a", "aa", rfReplaceAll, "aaaa"},
      {"empty pattern", "abc", "", "x", rfReplaceAll, "abc"},
  };
  // Without rfReplaceAll only the first match changes, and rfIgnoreCase matches regardless of
  // ASCII case. Scanning resumes after each inserted text, so replacing "a" with "aa" in "aa"
  // gives "aaaa" and not an endless loop. An empty pattern leaves the text as it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.out);
  }
}

TEST(QuotedStr, RoundTrips) {
  // QuotedStr wraps the text in single quotes and doubles any inside. AnsiDequotedStr undoes this,
  // and it returns the text unchanged when the text does not begin with the quote or lacks a
  // closing one.
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
  EXPECT_EQ(AnsiDequotedStr("\"a\"", '"'), "a");
  EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
  EXPECT_EQ(AnsiDequotedStr("'open", '\''), "'open");
}

TEST(IntToText, DecimalAndUpperHex) {
  // IntToHex pads to at least the requested number of digits and never cuts a value short. A
  // negative value prints in two's complement at the argument's width: 8 digits for int and 16 for
  // int64_t.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
  EXPECT_EQ(IntToHex(0, 0), "0");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(std::int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(std::uint8_t{10}, 2), "0A");
}

TEST(HexText, DigitsEscapesAndValues) {
  // HexEncode gives upper-case digits unless the second argument is true. AppendHexEscape appends
  // the escape character and then two upper-case digits.
  EXPECT_EQ(HexEncode(std::string("\x00\x0F\xA5\xFF", 4)), "000FA5FF");
  EXPECT_EQ(HexEncode(std::string("\x00\x0F\xA5\xFF", 4), true), "000fa5ff");
  std::string out = "x";
  AppendHexEscape(out, '%', 0x0A);
  AppendHexEscape(out, '=', 0xFE);
  EXPECT_EQ(out, "x%0A=FE");
  for (unsigned v = 0; v < 16; ++v) {
    EXPECT_EQ(HexDigitValue(HexDigit(v)), static_cast<int>(v));
    EXPECT_EQ(HexDigitValue(HexDigit(v, true)), static_cast<int>(v));
  }
  // Characters just outside the digit and letter ranges give -1, and so do values beyond ASCII.
  for (const char32_t c : {U'g', U'G', U'/', U':', U'@', U'`', U'\xFF10', char32_t(0xFFFFFFC3)})
    EXPECT_EQ(HexDigitValue(c), -1) << static_cast<unsigned>(c);
}

TEST(StrToInt, AcceptedAndRejectedForms) {
  struct Case {
    const char* name;
    const char* in;
    bool ok32;
    std::int32_t v32;
    bool ok64;
    std::int64_t v64;
  } const cases[] = {
      {"decimal", "123", true, 123, true, 123},
      {"signs", "-42", true, -42, true, -42},
      {"plus", "+7", true, 7, true, 7},
      {"dollar hex", "$1F", true, 31, true, 31},
      {"0x hex", "0x1f", true, 31, true, 31},
      {"x hex", "X10", true, 16, true, 16},
      {"negative hex", "-$10", true, -16, true, -16},
      {"hex full width", "$FFFFFFFF", true, -1, true, 0xFFFFFFFF},
      {"leading blanks", "  5", true, 5, true, 5},
      {"leading zeros", "007", true, 7, true, 7},
      {"int32 max", "2147483647", true, 2147483647, true, 2147483647},
      {"int32 min", "-2147483648", true, -2147483647 - 1, true, -2147483648LL},
      {"int32 overflow", "2147483648", false, 0, true, 2147483648LL},
      {"int64 max", "9223372036854775807", false, 0, true, 9223372036854775807LL},
      {"int64 overflow", "9223372036854775808", false, 0, false, 0},
      {"uint64 overflow", "99999999999999999999", false, 0, false, 0},
      {"trailing blank", "5 ", false, 0, false, 0},
      {"trailing letter", "12x", false, 0, false, 0},
      {"hex digit without prefix", "1A", false, 0, false, 0},
      {"empty", "", false, 0, false, 0},
      {"sign only", "-", false, 0, false, 0},
      {"prefix only", "0x", false, 0, false, 0},
      {"blank after sign", "- 5", false, 0, false, 0},
      {"decimal point", "1.0", false, 0, false, 0},
      {"tab is not a blank", "\t5", false, 0, false, 0},
  };
  // Both outputs are preset to 99 and are checked only on success. Accepted forms: leading spaces
  // but not tabs, an optional sign, then decimal digits or hex after '$', "0x" or "X". Nothing may
  // follow the digits. Eight hex F digits read as -1 in 32 bits and as 4294967295 in 64 bits.
  // StrToIntDef returns the default whenever the 32-bit parse fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t v32 = 99;
    std::int64_t v64 = 99;
    EXPECT_EQ(TryStrToInt(c.in, v32), c.ok32);
    EXPECT_EQ(TryStrToInt64(c.in, v64), c.ok64);
    if (c.ok32) {
      EXPECT_EQ(v32, c.v32);
    }
    if (c.ok64) {
      EXPECT_EQ(v64, c.v64);
    }
    EXPECT_EQ(StrToIntDef(c.in, -9), c.ok32 ? c.v32 : -9);
  }
}

TEST(StrToInt, RaisesConvertErrorWithPlatformText) {
  // StrToInt throws EConvertError, and the message quotes the input.
  try {
    StrToInt("12x");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12x' is not a valid integer value");
  }
  EXPECT_THROW(StrToInt64(""), EConvertError);
  // The 64-bit minimum parses even though its magnitude is one above the 64-bit maximum.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

TEST(FloatToStr, GeneralFormatWith15Digits) {
  struct Case {
    const char* name;
    double in;
    const char* out;
  } const cases[] = {
      {"tenth", 0.1, "0.1"},
      {"integer", 42, "42"},
      {"negative", -2.5, "-2.5"},
      {"zero", 0, "0"},
      {"negative zero", -0.0, "0"},
      {"largest plain", 1e14, "100000000000000"},
      {"exponent 15", 1e15, "1E15"},
      {"big", 1e20, "1E20"},
      {"mantissa with exponent", 1.23456789e20, "1.23456789E20"},
      {"smallest plain", 0.0001, "0.0001"},
      {"small", 1.5e-5, "1.5E-5"},
      {"tiny", 1e-5, "1E-5"},
      {"15 digits rounding", 0.1 + 0.2, "0.3"},
      {"third", 1.0 / 3, "0.333333333333333"},
      {"rounds up into next power", 999999999999999.9, "1E15"},
      {"max double", std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {"denormal", 4.9406564584124654e-324, "4.94065645841247E-324"},
      {"nan", std::nan(""), "NAN"},
      {"inf", std::numeric_limits<double>::infinity(), "INF"},
      {"-inf", -std::numeric_limits<double>::infinity(), "-INF"},
  };
  // Values print with 15 significant digits in plain form from 0.0001 up to below 1e15, and with
  // an exponent outside that range. The exponent has no plus sign and no leading zeros.
  // 999999999999999.9 rounds to 1000000000000000 at 15 digits, which reaches the exponent form as
  // 1E15. Negative zero prints as "0", and NaN and infinities print in upper case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FloatToStr(c.in), c.out);
  }
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  // DecimalSeparator replaces the point both in plain form and in the mantissa of the exponent
  // form.
  EXPECT_EQ(FloatToStr(-1.25, comma), "-1,25");
  EXPECT_EQ(FloatToStr(1.5e-5, comma), "1,5E-5");
}

TEST(StrToFloat, AcceptedAndRejectedForms) {
  struct Case {
    const char* name;
    const char* in;
    bool ok;
    double value;
  } const cases[] = {
      {"plain", "1.5", true, 1.5},
      {"signs", "-0.25", true, -0.25},
      {"plus", "+3", true, 3},
      {"blanks both ends", "  2.5  ", true, 2.5},
      {"no fraction digits", "1.", true, 1},
      {"no integer digits", ".5", true, 0.5},
      {"exponent", "1E3", true, 1000},
      {"negative exponent", "15e-1", true, 1.5},
      {"explicit exponent sign", "1e+2", true, 100},
      {"underflow reads as zero", "1e-400", true, 0},
      {"zero with big exponent", "0e999", true, 0},
      {"overflow", "1e400", false, 0},
      {"overflow by digits", "0.01e311", false, 0},
      {"comma is not the separator", "1,5", false, 0},
      {"thousand separator", "1,000", false, 0},
      {"two separators", "1.2.3", false, 0},
      {"exponent without digits", "1e", false, 0},
      {"separator only", ".", false, 0},
      {"empty", "", false, 0},
      {"letters", "abc", false, 0},
      {"inner blank", "1 5", false, 0},
      {"hex not read", "0x10", false, 0},
      {"nan text not read", "nan", false, 0},
  };
  // v is preset to -7 and is checked only on success. Blanks at both ends are allowed, as is a
  // missing integer part or fraction part. An exponent needs digits. Overflow to infinity is
  // rejected, while underflow reads as 0. Hex and "nan" are not read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double v = -7;
    EXPECT_EQ(TryStrToFloat(c.in, v), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  // With ',' as the separator, a point is rejected. The error message quotes the input.
  EXPECT_DOUBLE_EQ(StrToFloat("1,5", comma), 1.5);
  EXPECT_THROW(StrToFloat("1.5", comma), EConvertError);
  try {
    StrToFloat("1,5");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
  }
}

TEST(FloatText, RoundTripsWithin15Digits) {
  // Printing, parsing and printing again must give the same text. The parsed value must stay
  // within a relative error of 1e-14.
  for (double v : {3.14159265358979, -123456.789, 6.02214076e23, 1e-300, 0.0001234}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(FloatToStr(StrToFloat(FloatToStr(v))), FloatToStr(v));
    EXPECT_NEAR(StrToFloat(FloatToStr(v)) / v, 1.0, 1e-14);
  }
}

// Number text must not follow the process locale, which a host application may set.
class CommaLocale : public ::testing::Test {
 protected:
  // A numpunct facet with a ',' decimal point, '.' between thousands and groups of three digits.
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // Replaces the global C++ locale and tries several C locales for LC_NUMERIC. If none of them is
  // installed, only the C++ locale changes. The old C locale name is copied first so TearDown can
  // restore it.
  void SetUp() override {
    FOldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    if (const char* old = std::setlocale(LC_NUMERIC, nullptr)) FOldC = old;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_BE.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) break;
  }
  // Restores both locales so that later tests run as before.
  void TearDown() override {
    std::setlocale(LC_NUMERIC, FOldC.c_str());
    std::locale::global(FOldGlobal);
  }
  std::locale FOldGlobal;
  std::string FOldC = "C";
};

TEST_F(CommaLocale, NumberTextStaysInvariant) {
  // Formatting that followed the locale would give "1234,5" or "1.234.567", so these values show
  // it does not.
  EXPECT_EQ(FloatToStr(1234.5), "1234.5");
  EXPECT_EQ(FloatToStr(1.5e-5), "1.5E-5");
  EXPECT_DOUBLE_EQ(StrToFloat("1234.5"), 1234.5);
  double v = 0;
  EXPECT_FALSE(TryStrToFloat("1234,5", v));
  EXPECT_EQ(IntToStr(1234567), "1234567");
  EXPECT_EQ(StrToInt("1234567"), 1234567);
}

TEST(BoolText, PlatformForms) {
  // The one-argument form gives "-1" and "0", and passing true gives "True" and "False".
  // TryStrToBool accepts "true" and "false" in any case and any number, with nonzero as true, so
  // "2.5" reads as true. v is preset to the opposite of the expected value, so a success that
  // wrote nothing would fail.
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
  struct Case {
    const char* in;
    bool ok, value;
  } const cases[] = {{"true", true, true}, {"FALSE", true, false}, {"-1", true, true},
                     {"0", true, false},   {"2.5", true, true},    {"yes", false, false},
                     {"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    bool v = !c.value;
    EXPECT_EQ(TryStrToBool(c.in, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  try {
    StrToBool("yes");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'yes' is not a valid boolean value");
  }
}

TEST(SysErrorMessage, GivesTheSystemText) {
  // RaiseLastOSError throws EOSError. Its message holds the code and the system text for that
  // code, and ErrorCode keeps the errno value.
  EXPECT_EQ(SysErrorMessage(ENOENT), "No such file or directory");
  try {
    RaiseLastOSError(ENOENT);
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Message(), "System Error.  Code: 2.\nNo such file or directory");
    EXPECT_EQ(e.ErrorCode, ENOENT);
  }
}

}  // namespace
}  // namespace nephora
