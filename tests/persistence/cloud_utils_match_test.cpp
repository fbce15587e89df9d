#include <gtest/gtest.h>

#include <string>

#include "persistence/CloudUtils.h"
#include "persistence/CloudUtils_p.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"
#include "support/FormatScope.h"

namespace nephora {
namespace {

using U = TCloudUtils;

// The user's thousands separator for one test (",", with "." as decimal).
class CommaThousands {
 public:
  CommaThousands() { internal::SetUserNumberFormat({".", ","}); }
  ~CommaThousands() { internal::SetUserNumberFormat({}); }
};

// The process-wide record with another short date format and separators.
TFormatSettings WithDateFormat(std::string format, char dateSep, char timeSep) {
  TFormatSettings s = FormatSettings();
  s.ShortDateFormat = std::move(format);
  s.DateSeparator = dateSep;
  s.TimeSeparator = timeSep;
  return s;
}

// Each row checks Matches and MatchStr with case (which must agree) and MatchStr without it.
TEST(CloudFilterMatch, MasksAgainstValues) {
  const CommaThousands locale;
  struct Case {
    const char* mask;
    const char* value;
    bool matches;
    bool ignoringCase;
  } const cases[] = {
      // comparisons
      {">5", "7", true, true},
      {">5", "3", false, false},
      {">5", "5", false, false},
      {">=5", "5", true, true},
      {"<5", "5", false, false},
      {"<=5", "5", true, true},
      {"> 5", "7", true, true},
      {">9", "10", true, true},  // numbers, not texts
      {">-2.5e1", "-20", true, true},
      {">1000", "1,500", true, true},  // the locale's thousands separator is ignored
      {"<10 & >2", "5", true, true},
      {"<10 & >2", "12", false, false},
      {"<3 ^ >7", "8", true, true},
      {"<3 ^ >7", "5", false, false},
      {"<3 ^ >7", "1", true, true},
      // dates (the process-wide record: MM/dd/yyyy), not texts
      {">01/02/2024", "12/01/2023", false, false},
      {"<01/02/2024", "12/01/2023", true, true},
      // texts: ordinal and case-sensitive, by UTF-16 code units
      {">b", "c", true, true},
      {">b", "B", false, false},
      {">B", "b", true, false},
      {"<\xEE\x80\x80", "\xF0\x9F\x98\x80", true, true},  // a surrogate sorts below U+E000
      // an empty operand is no number: "-1" is compared as text with ""
      {">", "-1", true, true},
      // quoted operands keep blanks, "&" and "|"
      {">\"a b\"", "a c", true, true},
      {">\"a b\"", "a a", false, false},
      {">\"a&b\" & <\"a&d\"", "a&c", true, true},
      {">\"a&b\" & <\"a&d\"", "a&e", false, false},
      // wildcards
      {"abc", "abc", true, true},
      {"abc", "ABC", false, true},
      {"\"abc\"", "abc", true, true},
      {"a*c", "abc", true, true},
      {"a*c", "ac", true, true},
      {"a*c", "ab", false, false},
      {"a?c", "abc", true, true},
      {"a?c", "ac", false, false},
      {"a?c",
       "a\xC3\xA9"
       "c",
       true, true},  // "?" is one character, not one byte
      {"ab*", "ab", true, true},
      {"ab*", "abxyz", true, true},
      {"*b*", "abc", true, true},
      {"*x", "abc", false, false},
      {"a**c", "abbc", true, true},
      {"ab*b", "ab", true, true},  // the tail search reaches one character before the star
      {"a*a", "a", true, true},
      {"*b", "b", true, true},
      {"", "x", true, true},
      // negation
      {"!abc", "abc", false, false},
      {"!abc", "abd", true, true},
      {"!abc", "abcd", true, true},
      {"!a*", "abc", false, false},
      {"x!", "y", false, false},  // "!" after the first mismatch has no effect
      {"a!b", "ab", false, false},
      // an empty value matches every mask
      {">5", "", true, true},
      {"<10 & >2", "", true, true},
      {"abc", "", true, true},
      {"!abc", "", true, true},
      // full Unicode upper-casing without case
      {"STRASSE",
       "stra\xC3\x9F"
       "e",
       false, true},
      {"\xC3\x89*",
       "\xC3\xA9"
       "cole",
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " | " + c.value);
    EXPECT_EQ(U::Matches(std::string_view(c.mask), std::string_view(c.value)), c.matches);
    EXPECT_EQ(U::Matches(c.mask, c.value), c.matches);
    EXPECT_EQ(U::MatchStr(c.mask, c.value, true), c.matches);
    EXPECT_EQ(U::MatchStr(c.mask, c.value, false), c.ignoringCase);
  }
  EXPECT_TRUE(U::Matches(nullptr, nullptr));
}

TEST(CloudFilterMatch, WithoutTheLocaleSeparatorAThousandsGroupIsText) {
  internal::SetUserNumberFormat({".", ""});
  EXPECT_FALSE(U::Matches(">1000", "1,500"));  // "1,500" < "1000" as texts
  internal::SetUserNumberFormat({});
}

TEST(CloudFilterMatch, Expressions) {
  struct Case {
    const char* expression;
    const char* value;
    bool caseSensitive;
    bool expected;
  } const cases[] = {
      {"a*|b*", "bob", true, true},
      {"a*|b*", "cob", true, false},
      {"a*;b*", "bob", true, true},
      {"a*^b*", "bob", true, true},
      {"a*&*c", "abc", true, true},
      {"a*&*d", "abc", true, false},
      {"(a*|b*)&*x", "bx", true, true},
      {"(a*|b*)&*x", "by", true, false},
      {"*x&(a*|b*)", "bx", true, true},
      {"((a*|b*)&(*x|*y))", "by", true, true},
      {"a*|b*&*x", "ay", true, false},  // left to right, no precedence
      {"=abc", "abc", true, true},
      {"  a* | b*  ", "bob", true, true},
      {"<10 & >2", "5", true, true},
      {"<10 & >2", "12", true, false},
      {"\"a|b\"", "a|b", true, true},
      {"A*", "abc", true, false},
      {"A*", "abc", false, true},
      {"", "", true, true},
      {"", "x", true, false},
      {"*", "", true, true},
      {"abc", "", true, false},
      {"(a*", "ab", true, true},  // an unclosed group takes the rest
      {"x|(a*", "ab", true, true},
      {"(a*|(b*", "bc", true, true},
      // ASCII and other masks against ASCII and other values, in one expression
      {"x*|a?c",
       "a\xC3\xA9"
       "c",
       true, true},
      {"\xC3\xA9*|a*", "abc", true, true},
      {"\xC3\xA9*|x*", "abc", true, false},
      {"x*|\xC3\xA9t?", "\xC3\xA9t\xC3\xA9", true, true},
      {"x*|STRASSE",
       "stra\xC3\x9F"
       "e",
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " | " + c.value);
    EXPECT_EQ(U::MatchStrEx(c.expression, c.value, c.caseSensitive), c.expected);
  }
}

// Inputs that would recurse without end or try every split of the value finish; nesting
// deeper than the bound does not match.
TEST(CloudFilterMatch, PathologicalInputsEnd) {
  EXPECT_FALSE(U::MatchStrEx(std::string(10000, '(') + "a", "a", true));
  EXPECT_TRUE(U::MatchStrEx(std::string(50, '(') + "a", "a", true));
  std::string mask;
  for (int i = 0; i < 40; ++i) mask += "*a";
  EXPECT_FALSE(U::Matches(mask + "*b", std::string(200, 'a')));
  EXPECT_TRUE(U::Matches(mask + "*", std::string(200, 'a')));
}

TEST(CloudFilterMatch, IsDate) {
  struct Case {
    const char* text;
    bool expected;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  } const cases[] = {
      {"31/12/2024 23:59:58", true, 2024, 12, 31, 23, 59, 58},
      {"31/12/2024 13:45", true, 2024, 12, 31, 13, 45, 0},
      {"31/12/2024", true, 2024, 12, 31, 0, 0, 0},
      {" 5/ 6/2024  ", true, 2024, 6, 5, 0, 0, 0},
      {"1/2/24", true, 24, 2, 1, 0, 0, 0},  // a two-digit year is taken as written
      {"29/02/2024", true, 2024, 2, 29, 0, 0, 0},
      {"30/02/2024", false},
      {"29/02/2023", false},
      {"31/04/2024", false},
      {"31/12/2024 24:00", false},
      {"31/12/2024 23:60", false},
      {"31/12/2024 23:59:60", false},  // accepted by the field check, refused as a time
      {"31/12/2024 23:59:61", false},
      {"31/12/2024 13", false},  // a time needs its separator
      {"31/12/2024 1x:00", false},
      {"31/12", false},
      {"12/31/2024", false},
      {"13/13/2024", false},
      {"-1/12/2024", false},
      {"31/12/2024x", false},
      {"$1F/12/2024", false},
      {"", false},
      {"abc", false},
  };
  const test::ScopedFormatSettings format(WithDateFormat("dd/MM/yyyy", '/', ':'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime date = -1;
    ASSERT_EQ(U::IsDate(c.text, date), c.expected);
    if (c.expected) {
      EXPECT_EQ(date, EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, 0));
    }
  }
}

TEST(CloudFilterMatch, IsDateFollowsTheFormatsOrderAndSeparators) {
  TDateTime date = 0;
  {
    const test::ScopedFormatSettings format(WithDateFormat("yyyy-MM-dd", '-', '.'));
    ASSERT_TRUE(U::IsDate("2024-12-31 08.30", date));
    EXPECT_EQ(date, EncodeDateTime(2024, 12, 31, 8, 30, 0, 0));
    EXPECT_FALSE(U::IsDate("31/12/2024", date));
  }
  {
    const test::ScopedFormatSettings format(WithDateFormat("MM/dd/yyyy", '/', ':'));
    ASSERT_TRUE(U::IsDate("12/31/2024", date));
    EXPECT_EQ(date, EncodeDate(2024, 12, 31));
  }
  const test::ScopedFormatSettings format(
      WithDateFormat("MM/yyyy", '/', ':'));  // no day in the format
  EXPECT_FALSE(U::IsDate("12/31/2024", date));
}

}  // namespace
}  // namespace nephora
