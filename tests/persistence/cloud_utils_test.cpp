/*
 * Tests the TCloudUtils and CloudTypes helpers for escaping, number text, character sets,
 * searching, splitting, URL coding, byte sizes, epoch dates, words and GUIDs. Most tests are
 * tables of inputs and expected results, run under SCOPED_TRACE so that a failing row names
 * itself. Routines that read the user's number format run inside a UserLocale. It installs decimal
 * and thousand separators through internal::SetUserNumberFormat and clears them again when
 * destroyed. The C process locale is a separate setting, which one test switches to show that the
 * dot-based routines ignore it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "persistence/CloudUtils_p.h"
#include "platform/objects/StringList.h"
#include "platform/values/DateUtils.h"

namespace nephora {
namespace {

using U = TCloudUtils;

// Sets the user's locale separators for one test and restores the real ones afterwards.
class UserLocale {
 public:
  // The separators are strings, so a multi-byte separator such as a UTF-8 narrow no-break space
  // fits.
  UserLocale(std::string decimal, std::string thousand) {
    internal::SetUserNumberFormat({std::move(decimal), std::move(thousand)});
  }
  // Passing an empty format restores the real separators, not the previous UserLocale's. Nested
  // instances would therefore lose the outer format when the inner one ends.
  ~UserLocale() { internal::SetUserNumberFormat({}); }
};

TEST(CloudUtils, EscapeString) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } const cases[] = {
      {"quote", "a\"b", "a\\u0022b"},
      {"non-ASCII", "\xC3\xA9", "\\u00E9"},
      {"slash and DEL pass", "/\x7F", "/\x7F"},
      {"named controls", "\\\b\f\n\r\t", "\\u005C\\u0008\\u000C\\u000A\\u000D\\u0009"},
      {"other controls escaped", std::string("\x01\x1F\0", 3), "\\u0001\\u001F\\u0000"},
      {"surrogate pair", "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
      {"three-byte", "\xE2\x82\xAC", "\\u20AC"},
      {"invalid UTF-8", "a\xFF", "a\\uFFFD"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U::EscapeString(c.in), c.out);
    // Unescaping returns the input, except that invalid UTF-8 comes back as the UTF-8 bytes of
    // U+FFFD.
    EXPECT_EQ(U::UnescapeString(U::EscapeString(c.in)),
              c.in == "a\xFF" ? std::string("a\xEF\xBF\xBD") : c.in);
  }
}

// Long and short texts of every kind of byte give the same escapes as a plain reference.
TEST(CloudUtils, EscapeStringMatchesReferenceOnRandomText) {
  const auto reference = [](const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char16_t u : UTF8ToUTF16(text)) {
      if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
        out += static_cast<char>(u);
      } else {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 0xF];
      }
    }
    return out;
  };
  const std::string pieces[] = {
      "a",    "Z",    " ",         "\"",       "\\",           "/",
      "\x01", "\x1F", "\x7F",      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\xFF", "\xC3", "0123456789"};
  // Seed 7 gives the same 5000 texts on every run. About two thirds of the pieces are "a" or "Z",
  // and the rest come from the whole table, which includes stray and truncated UTF-8 bytes.
  std::mt19937 rng(7);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    const int count = static_cast<int>(rng() % 40);
    for (int k = 0; k < count; ++k)
      text += rng() % 3 ? pieces[rng() % 2] : pieces[rng() % std::size(pieces)];
    ASSERT_EQ(U::EscapeString(text), reference(text)) << i;
  }
}

TEST(CloudUtils, UnescapeString) {
  const auto times = [](std::string_view piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string in;
    std::string out;
    const char* error;
  } const cases[] = {
      {"lower-case hex", "\\u00e9", "\xC3\xA9", nullptr},
      {"upper-case hex", "\\u00E9", "\xC3\xA9", nullptr},
      {"short escapes", "\\\\\\/\\\"\\b\\f\\n\\r\\t", "\\/\"\b\f\n\r\t", nullptr},
      {"pair joins", "\\uD83D\\uDE00", "\xF0\x9F\x98\x80", nullptr},
      {"lone high surrogate", "\\uD83Dx", "\xEF\xBF\xBDx", nullptr},
      {"lone low surrogate", "\\uDE00", "\xEF\xBF\xBD", nullptr},
      {"zero", "\\u0000", std::string("\0", 1), nullptr},
      {"raw UTF-8 kept", "\xE6\x97\xA5", "\xE6\x97\xA5", nullptr},
      {"invalid UTF-8 between escapes", "a\xFF\\n\xE3\x81\\t\xC3\xA9",
       "a\xEF\xBF\xBD\n\xEF\xBF\xBD\t\xC3\xA9", nullptr},
      {"invalid UTF-8 after a long run", std::string(40, 'x') + "\xED\xA0\x80\\n",
       std::string(40, 'x') + "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n", nullptr},
      {"many ill-formed sequences before an escape", times("\xFF", 20000) + "\\n\xC3\xA9",
       times(fffd, 20000) + "\n\xC3\xA9", nullptr},
      {"ill-formed sequences among well-formed ones, twice",
       times("\xC3\xA9\xFF\xE2\x82\xAC\xE2\x82\xF0\x9F\x98\x80x\\t\xC3", 2),
       times("\xC3\xA9" + fffd + "\xE2\x82\xAC" + fffd + "\xF0\x9F\x98\x80x\t" + fffd, 2), nullptr},
      {"ends in backslash", "ab\\", "", "Unexpected end of string"},
      {"unknown escape", "a\\x", "", "Invalid code at position 1"},
      {"short \\u", "\\u12", "", "Invalid code at position 0"},
      {"non-hex \\u", "ab\\u12G4", "", "Invalid code at position 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error) {
      try {
        U::UnescapeString(c.in);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
    } else {
      EXPECT_EQ(U::UnescapeString(c.in), c.out);
    }
  }
}

// The process locale is set to the first of these names that exists, so on a machine with none of
// them the check is weaker. Under a German user format too, the dot routines must write a dot,
// write exponents with E, and write 0.1 + 0.2 as 0.3.
TEST(CloudUtils, NumbersIgnoreTheProcessLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A locale with "," as decimal separator, when the machine has one.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"})
    if (std::setlocale(LC_ALL, name)) break;
  UserLocale german(",", ".");
  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {2048.75, "2048.75"},
      {0.5, "0.5"},
      {2, "2"},
      {-1.25, "-1.25"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {0.1 + 0.2, "0.3"},
      {123456789012345, "123456789012345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(U::FloatToStrDot(c.value), c.text);
    EXPECT_DOUBLE_EQ(U::StrToFloatDot(c.text), c.value);
  }
  // TryStrToFloatDot returns false for a comma, while StrToFloatDot raises EConvertError. "-3.5E2"
  // parses to -350.
  double d = 0;
  EXPECT_FALSE(U::TryStrToFloatDot("2048,75", d));
  EXPECT_THROW(U::StrToFloatDot("1,5"), EConvertError);
  EXPECT_TRUE(U::TryStrToFloatDot("-3.5E2", d));
  EXPECT_EQ(d, -350);
  // setlocale affects the whole process, so the saved locale is put back before the test ends.
  std::setlocale(LC_ALL, saved.c_str());
}

// Only the user's thousand separator is removed. The decimal separator stays, and a multi-byte
// separator is removed as a whole.
TEST(CloudUtils, StripThousandSepUsesTheUserLocale) {
  {
    UserLocale english(".", ",");
    EXPECT_EQ(U::StripThousandSep("1,234,567.5"), "1234567.5");
  }
  {
    UserLocale german(",", ".");
    EXPECT_EQ(U::StripThousandSep("1.234.567,5"), "1234567,5");
  }
  {
    UserLocale french(",", "\xE2\x80\xAF");  // narrow no-break space
    // The literal is split so that "234" is not read as more hex digits of the \xAF escape.
    EXPECT_EQ(U::StripThousandSep("1\xE2\x80\xAF"
                                  "234"),
              "1234");
  }
}

// Char sets are plain sequences of code points, not mathematical sets. AlphaCharSet runs a to z
// and then A to Z. SubCharSet removes every occurrence and keeps the duplicates of other
// characters, AddCharSet appends without removing duplicates, and CreateCharSet decodes UTF-8.
// IsLetterOrDigit accepts ASCII letters and digits only.
TEST(CloudUtils, CharSets) {
  const TCloudUtilsCharSet numeric = U::NumericCharSet();
  ASSERT_EQ(numeric.size(), 10u);
  EXPECT_EQ(numeric.front(), U'0');
  const TCloudUtilsCharSet alpha = U::AlphaCharSet();
  ASSERT_EQ(alpha.size(), 52u);
  EXPECT_EQ(alpha[25], U'z');
  EXPECT_EQ(alpha[26], U'A');
  EXPECT_EQ(U::SubCharSet(U::CreateCharSet("abca"), U::CreateCharSet("b")),
            (TCloudUtilsCharSet{U'a', U'c', U'a'}));
  EXPECT_EQ(U::AddCharSet(U::CreateCharSet("a\xC3\xA9"), U::CreateCharSet("a")),
            (TCloudUtilsCharSet{U'a', U'\u00E9', U'a'}));
  EXPECT_TRUE(U::CharInSet(U'\u00E9', U::CreateCharSet("x\xC3\xA9")));
  EXPECT_FALSE(U::CharInSet(U'e', U::CreateCharSet("x\xC3\xA9")));
  EXPECT_TRUE(U::IsLetterOrDigit(U'7'));
  EXPECT_TRUE(U::IsLetterOrDigit(U'Q'));
  EXPECT_FALSE(U::IsLetterOrDigit(U'\u00E9'));
  EXPECT_FALSE(U::IsLetterOrDigit(U'_'));
}

TEST(CloudUtils, PositionsAreZeroBased) {
  // FirstChar ignores the & inside the quotes and finds | at index 5. If nothing matches outside
  // quotes, it returns 0 and sets pos to -1.
  int pos = 99;
  EXPECT_EQ(U::FirstChar(U::CreateCharSet("&|"), "\"a&b\"|c", pos), U'|');
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(U::FirstChar(U::CreateCharSet("&"), "\"a&b\"", pos), 0u);
  EXPECT_EQ(pos, -1);

  // The got values are computed while the array is built, from left to right, so the "VarPos
  // stores result" row reads pos as set by the VarPos row before it. IPos folds ASCII case only,
  // so for é it finds the exact é at 3 and not the É at 1. IndexOfTextInArray ignores case except
  // in accent entity names.
  struct Case {
    const char* name;
    int got;
    int expected;
  } const cases[] = {
      {"IPos ignores ASCII case", U::IPos("WORLD", "hello world"), 6},
      {"IPos absent", U::IPos("x", "abc"), -1},
      {"IPos empty needle", U::IPos("", "abc"), -1},
      {"IPos non-ASCII exact", U::IPos("\xC3\xA9", "a\xC3\x89\xC3\xA9"), 3},
      {"VarPos exact case", U::VarPos("B", "abB", pos), 2},
      {"VarPos stores result", pos, 2},
      {"VarPosNoCase", U::VarPosNoCase("B", "abB", pos), 1},
      {"VarPos absent", U::VarPos("z", "abc", pos), -1},
      {"ClosingParenthesis", U::ClosingParenthesis("(a(b))c"), 5},
      {"ClosingParenthesis unbalanced", U::ClosingParenthesis("(a"), -1},
      {"IndexOfTextInArray case-insensitive",
       U::IndexOfTextInArray("name", std::vector<std::string>{"Id", "Name"}), 1},
      {"IndexOfTextInArray accent names keep case",
       U::IndexOfTextInArray("&eacute;", std::vector<std::string>{"&Eacute;", "&eacute;"}), 1},
      {"IndexOfTextInArray upper accent name",
       U::IndexOfTextInArray("&Eacute;", std::vector<std::string>{"&eacute;", "&Eacute;"}), 1},
      {"IndexOfTextInArray empty array", U::IndexOfTextInArray("x", std::vector<std::string>{}),
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
  // CharInStr returns the character at a zero-based index, or NUL for an index outside 0 to
  // length-1.
  EXPECT_EQ(U::CharInStr("abc", 0), 'a');
  EXPECT_EQ(U::CharInStr("abc", 3), '\0');
  EXPECT_EQ(U::CharInStr("abc", -1), '\0');
}

// TagReplaceString matches the tag without regard to case, so "</B>" finds "</b>". It returns
// false and leaves dest unchanged when the tag is absent. StripLogicSpaces drops only the spaces
// outside quotes. Both slash helpers add a separator only when one is missing, and leave an empty
// path empty.
TEST(CloudUtils, TextRoutines) {
  std::string dest = "<B>bold</b>";
  EXPECT_TRUE(U::TagReplaceString("</B>", "]", dest));
  EXPECT_EQ(dest, "<B>bold]");
  EXPECT_FALSE(U::TagReplaceString("<i>", "[", dest));
  EXPECT_EQ(dest, "<B>bold]");
  EXPECT_EQ(U::StripLogicSpaces("a = \"b c\" , d"), "a=\"b c\",d");
  EXPECT_EQ(U::AddBackslash("dir"), "dir\\");
  EXPECT_EQ(U::AddBackslash("dir\\"), "dir\\");
  EXPECT_EQ(U::AddBackslash(""), "");
  EXPECT_EQ(U::AddForwardslash("a/b"), "a/b/");
  EXPECT_EQ(U::AddForwardslash("a/"), "a/");
  EXPECT_EQ(U::AddForwardslash(""), "");
}

// The list starts with "old", which no expected result contains, so Split must clear the list
// first. Quotes group a field and are removed from it.
TEST(CloudUtils, Split) {
  struct Case {
    const char* name;
    char delimiter;
    std::string input;
    bool clearEmpty;
    std::vector<std::string> fields;
  } const cases[] = {
      {"blanks stay in fields", ';', "a b;c", false, {"a b", "c"}},
      {"empty fields kept", ',', "a,,b", false, {"a", "", "b"}},
      {"empty fields dropped", ',', "a,,b", true, {"a", "b"}},
      {"quoted field keeps delimiter", ',', "\"x,y\",z", false, {"x,y", "z"}},
      {"tab", '\t', "1\t2\t3", false, {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    list.Add("old");
    U::Split(c.delimiter, c.input, list, c.clearEmpty);
    std::vector<std::string> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list.Strings(i));
    EXPECT_EQ(got, c.fields);
  }
}

// The user's decimal separator is a comma, and checkDecimal leaves the comma out as a candidate. A
// delimiter with the same count in both lines wins over one counted more often in only the first
// line. A single line with no delimiter gives a comma.
TEST(CloudUtils, GetBestDelimiter) {
  UserLocale german(",", ".");
  struct Case {
    const char* name;
    const char* line1;
    const char* line2;
    bool checkDecimal;
    char expected;
  } const cases[] = {
      {"both lines agree", "a;b;c", "d;e;f", false, ';'},
      {"single line without delimiter", "abc", "", false, ','},
      {"single line", "a|b|c", "", false, '|'},
      {"agreement beats a longer single count", "a,b,c,d;x", "e;f", false, ';'},
      {"tab", "a\tb", "c\td", false, '\t'},
      {"decimal separator skipped", "1,5;2,5", "3,5;4,5", true, ';'},
      {"decimal separator counted", "1,5;2,5", "3,5;4,5", false, ','},
      {"tie keeps the earlier candidate", "a;b#c", "", false, ';'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U::GetBestDelimiter(c.line1, c.line2, c.checkDecimal), c.expected);
  }
}

// URLEncode keeps only letters, digits, -, . and _, and writes every other UTF-8 byte, ~ included,
// as upper-case %XX. URLDecode reads the two characters after %. If they are not hex, both are
// dropped along with the %; if only one character remains, just the % is dropped. + stays as it
// is, decoded bytes that are invalid UTF-8 become U+FFFD, and trimming happens after decoding.
TEST(CloudUtils, URLText) {
  struct Case {
    std::string in;
    std::string out;
  } const encode[] = {
      {"a b/\xC3\xBC", "a%20b%2F%C3%BC"},
      {"~", "%7E"},
      {"Az09-._", "Az09-._"},
      {"", ""},
  };
  for (const auto& c : encode) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(U::URLEncode(c.in), c.out);
  }
  struct DecodeCase {
    std::string in;
    bool trim;
    std::string out;
  } const decode[] = {
      {"a%20b", false, "a b"},
      {"%2f", false, "/"},
      {"a%2Fb%2fc", false, "a/b/c"},
      {"%C3%BC", false, "\xC3\xBC"},
      {"\xC3\xBC%20x", false, "\xC3\xBC x"},  // non-ASCII input kept
      {"a+b", false, "a+b"},
      {"x%zzy", false, "xy"},          // not hex: dropped with its two characters
      {"x%\xC3\xA9zy", false, "xy"},   // two characters, not two bytes
      {"ab%4", false, "ab4"},          // "%" with one character left goes alone
      {"%FF", false, "\xEF\xBF\xBD"},  // invalid UTF-8 after decoding
      {"%20 a %20", true, "a"},
      {"%20 a %20", false, "  a  "},
      {"", true, ""},
  };
  for (const auto& c : decode) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(U::URLDecode(c.in, c.trim), c.out);
  }
}

// Sizes below 1024 are shown as plain bytes, so 1023.5 stays as it is. Larger sizes are divided by
// 1024 per unit with two decimals, and TB is the last unit, which gives 2048.00 TB. Negative sizes
// give an empty string, and the decimal mark follows the user format.
TEST(CloudUtils, FormatBytesAsString) {
  struct Case {
    double size;
    const char* english;
    const char* german;
  } const cases[] = {
      {-5, "", ""},
      {-1, "", ""},
      {0, "0 Bytes", "0 Bytes"},
      {100, "100 Bytes", "100 Bytes"},
      {1023.5, "1023.5 Bytes", "1023,5 Bytes"},
      {1536, "1.50 KB", "1,50 KB"},
      {1048576, "1.00 MB", "1,00 MB"},
      {3.25 * 1073741824.0, "3.25 GB", "3,25 GB"},
      {1099511627776.0, "1.00 TB", "1,00 TB"},
      {2048 * 1099511627776.0, "2048.00 TB", "2048,00 TB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    {
      UserLocale english(".", ",");
      EXPECT_EQ(U::FormatBytesAsString(c.size), c.english);
    }
    UserLocale german(",", ".");
    EXPECT_EQ(U::FormatBytesAsString(c.size), c.german);
  }
}

// Applying EnDeCrypt twice gives the text back, and every non-empty sample changes on the first
// pass.
TEST(CloudUtils, EnDeCryptIsItsOwnInverse) {
  for (std::string text : {"Secret token 123", "caf\xC3\xA9", "", "\x7F~!"}) {
    SCOPED_TRACE(text);
    const std::string scrambled = U::EnDeCrypt(text);
    if (!text.empty()) {
      EXPECT_NE(scrambled, text);
    }
    EXPECT_EQ(U::EnDeCrypt(scrambled), text);
  }
}

// The count is whole seconds from 1970-01-01 and may be negative. Text that is not a number, or
// that is empty, raises EConvertError.
TEST(CloudUtils, EpochToDateTime) {
  EXPECT_EQ(U::EpochToDateTime("0"), EncodeDate(1970, 1, 1));
  EXPECT_EQ(U::EpochToDateTime("86400"), EncodeDate(1970, 1, 2));
  // After 2038: a 32-bit count would overflow.
  EXPECT_EQ(U::EpochToDateTime("4102444800"), EncodeDate(2100, 1, 1));
  EXPECT_EQ(U::EpochToDateTime("-86400"), EncodeDate(1969, 12, 31));
  EXPECT_THROW(U::EpochToDateTime("12a"), EConvertError);
  EXPECT_THROW(U::EpochToDateTime(""), EConvertError);
  // The last and first seconds a date-time holds, and beyond them up to the 64-bit limits.
  EXPECT_EQ(U::EpochToDateTime("253402300799"), EncodeDateTime(9999, 12, 31, 23, 59, 59, 0));
  EXPECT_EQ(U::EpochToDateTime("-62135596800"), EncodeDate(1, 1, 1));
  for (const char* text :
       {"253402300800", "-62135596801", "9223372036854775807", "-9223372036854775808"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(U::EpochToDateTime(text), EConvertError);
  }
}

// Hiword and LoWord take the high and low 16 bits. MakeWord puts its second argument in the high
// byte, and MakeLong puts its second in the high word. GetVersionNumber joins its four parts with
// dots.
TEST(CloudUtils, WordsAndVersion) {
  EXPECT_EQ(Hiword(0x12345678u), 0x1234);
  EXPECT_EQ(LoWord(0x12345678u), 0x5678);
  EXPECT_EQ(MakeWord(0x34, 0x12), 0x1234);
  EXPECT_EQ(MakeLong(0x5678, 0x1234), 0x12345678u);
  EXPECT_EQ(TCloudComponentHelper::GetVersionNumber(2, 5, 1, 0), "2.5.1.0");
  EXPECT_EQ(TCloudComponentHelper::GetVersionNumber(127, 0, 0, 127), "127.0.0.127");
}

// The categories follow Unicode. Accented letters, CJK and a mathematical letter above U+FFFF
// count as letters; superscript two, Arabic-Indic three and Roman numeral four count as numbers.
// CharIsHex is true for a to f and for every number in the table, not just for ASCII digits.
TEST(CloudTypes, CharacterCategories) {
  struct Case {
    char32_t c;
    bool letter, number, hex;
  } const cases[] = {
      {U'a', true, false, true},           {U'G', true, false, false},
      {U'\u00E9', true, false, false},     {U'\u4E2D', true, false, false},
      {U'5', false, true, true},           {U'\u00B2', false, true, true},
      {U'\u0663', false, true, true},      {U'\u2163', false, true, true},
      {U'_', false, false, false},         {U' ', false, false, false},
      {U'\U0001D400', true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(CharIsLetter(c.c), c.letter);
    EXPECT_EQ(CharIsNumber(c.c), c.number);
    EXPECT_EQ(CharIsLetterOrNumber(c.c), c.letter || c.number);
    EXPECT_EQ(CharIsHex(c.c), c.hex);
  }
  const char32_t arr[] = {U'x', U'\u00E9'};
  EXPECT_TRUE(CharInArray(U'\u00E9', arr));
  EXPECT_FALSE(CharInArray(U'e', arr));
}

// The GUID is 38 characters long: braces at 0 and 37, dashes at 9, 14, 19 and 24, and upper-case
// hex everywhere else. Two calls give different GUIDs.
TEST(CloudTypes, CreateNewGUID) {
  const std::string a = CreateNewGUID(), b = CreateNewGUID();
  ASSERT_EQ(a.size(), 38u) << a;
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    const char c = a[i];
    if (i == 0)
      EXPECT_EQ(c, '{');
    else if (i == 37)
      EXPECT_EQ(c, '}');
    else if (i == 9 || i == 14 || i == 19 || i == 24)
      EXPECT_EQ(c, '-');
    else
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << a;
  }
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace nephora
