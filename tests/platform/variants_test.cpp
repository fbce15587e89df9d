// The typed value holder and the variant: kinds, texts under two format records, equality and
// the conversion to a date-time.

#include "platform/values/Variants.h"

#include <gtest/gtest.h>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"
#include "support/FormatScope.h"

namespace nephora {
namespace {

using test::DecimalCommaSettings;
using test::ScopedFormatSettings;

// 2017-03-05 14:30:15, a date after the 12th day so that a swapped day and month shows.
const TDateTime kMoment = EncodeDateTime(2017, 3, 5, 14, 30, 15, 0);

// Each kind is checked twice: once with InvariantFormatSettings passed in explicitly, and once
// with the no-argument ToString under the decimal-comma settings. Single, double and currency use
// the local separator; integers and texts do not. The comma record also prints dates day first, so
// the 5th and the 3rd trade places.
TEST(TValue, KindsAndTextsUnderBothFormats) {
  // dotText is the expected text under the invariant record and commaText the expected text under
  // DecimalCommaSettings().
  struct Case {
    const char* name;
    TValue value;
    TValueKind kind;
    const char* dotText;
    const char* commaText;
  } const cases[] = {
      {"empty", TValue(), vkEmpty, "", ""},
      {"integer", TValue(10), vkInteger, "10", "10"},
      {"64-bit", TValue(std::int64_t{1} << 40), vkInt64, "1099511627776", "1099511627776"},
      {"text", TValue("1.5"), vkString, "1.5", "1.5"},
      {"single keeps its own digits", TValue::FromSingle(0.1f), vkSingle, "0.1", "0,1"},
      {"double", TValue::FromDouble(-2.25), vkDouble, "-2.25", "-2,25"},
      {"currency keeps four decimals", TValue::FromCurrency(1.23456), vkCurrency, "1.2346",
       "1,2346"},
      {"Boolean", TValue(true), vkBoolean, "True", "True"},
      {"date-time", TValue::FromDateTime(kMoment), vkDateTime, "03/05/2017 14:30:15",
       "05.03.2017 14:30:15"},
      {"date", TValue::FromDate(DateOf(kMoment)), vkDate, "03/05/2017", "05.03.2017"},
      {"time", TValue::FromTime(TimeOf(kMoment)), vkTime, "14:30:15", "14:30:15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.Kind(), c.kind);
    // IsEmpty agrees with the kind: it holds only for vkEmpty, not for a zero or an empty text.
    EXPECT_EQ(c.value.IsEmpty(), c.kind == vkEmpty);
    EXPECT_EQ(c.value.ToString(InvariantFormatSettings()), c.dotText);
    {
      // The inner block limits the comma settings to the single ToString() call that has no
      // settings argument.
      ScopedFormatSettings comma(DecimalCommaSettings());
      EXPECT_EQ(c.value.ToString(), c.commaText);
    }
  }
}

// Each accessor gives a value only for its own kind and throws EInvalidCast otherwise, even where
// a value would convert, such as the text "7" or the integer 1.
TEST(TValue, AccessorsRefuseOtherKinds) {
  EXPECT_EQ(TValue(7).AsInteger(), 7);
  EXPECT_EQ(TValue(std::int64_t{-3}).AsInt64(), -3);
  // AsExtended takes a time kind and returns its stored day fraction unchanged.
  EXPECT_DOUBLE_EQ(TValue::FromTime(0.5).AsExtended(), 0.5);
  EXPECT_TRUE(TValue(true).AsBoolean());
  EXPECT_EQ(TValue("x").AsString(), "x");

  // 1 << 40 is 1099511627776, which does not fit a 32-bit integer, so the 64-bit kind is refused
  // rather than cut down.
  EXPECT_THROW(TValue(std::int64_t{1} << 40).AsInteger(), EInvalidCast);
  EXPECT_THROW(TValue("7").AsInteger(), EInvalidCast);
  EXPECT_THROW(TValue(7).AsString(), EInvalidCast);
  EXPECT_THROW(TValue(1).AsBoolean(), EInvalidCast);
  // An empty value has no number to give.
  EXPECT_THROW(TValue().AsExtended(), EInvalidCast);
}

// The variant's type tag and its VarToStr text are checked under the current settings and then
// under the comma settings. The default Variant is Null and prints as an empty string.
TEST(Variant, TypesAndTexts) {
  struct Case {
    const char* name;
    Variant value;
    TVarType type;
    const char* dotText;
    const char* commaText;
  } const cases[] = {
      {"default is Null", Variant(), varNull, "", ""},
      {"integer", Variant(-12), varInteger, "-12", "-12"},
      {"64-bit", Variant(std::int64_t{3000000000}), varInt64, "3000000000", "3000000000"},
      {"Boolean", Variant(false), varBoolean, "False", "False"},
      {"double", Variant(1.5), varDouble, "1.5", "1,5"},
      {"date-time", Variant::FromDateTime(kMoment), varDate, "03/05/2017 14:30:15",
       "05.03.2017 14:30:15"},
      {"text", Variant("a\"b"), varString, "a\"b", "a\"b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.VarType(), c.type);
    EXPECT_EQ(c.value.IsNull(), c.type == varNull);
    EXPECT_EQ(VarToStr(c.value), c.dotText);
    // This scope is not in a block, so it lasts to the end of the loop body; the check on the line
    // above has already run under the earlier settings.
    ScopedFormatSettings comma(DecimalCommaSettings());
    EXPECT_EQ(VarToStr(c.value), c.commaText);
  }
}

// Null equals only Null. Numbers of different types compare by value. A text compared with a
// number, Boolean or date-time is read as a number first, and two texts compare byte for byte,
// letter case included.
TEST(Variant, Equality) {
  struct Case {
    const char* name;
    Variant a, b;
    bool equal;
  } const cases[] = {
      {"Null and Null", Variant(), Variant::Null(), true},
      {"Null and empty text", Variant(), Variant(""), false},
      {"Null and zero", Variant(), Variant(0), false},
      {"texts byte for byte", Variant("Abc"), Variant("Abc"), true},
      {"texts differ in case", Variant("Abc"), Variant("abc"), false},
      {"integer and 64-bit", Variant(7), Variant(std::int64_t{7}), true},
      {"integer and double", Variant(2), Variant(2.0), true},
      {"integer and text of it", Variant(7), Variant("7"), true},
      {"text and integer", Variant("07"), Variant(7), true},
      {"text that is no number", Variant("seven"), Variant(7), false},
      {"double and local text", Variant(1.5), Variant("1.5"), true},
      {"Boolean and text", Variant(true), Variant("True"), true},
      {"Boolean and integer", Variant(true), Variant(-1), true},
      {"false and zero", Variant(false), Variant(0), true},
      {"date-time and its day number", Variant::FromDateTime(42799.0), Variant(42799), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pair is checked in both orders, so the result must not depend on which side is the text
    // or the wider type.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }
  // A text is read with the local decimal separator.
  ScopedFormatSettings comma(DecimalCommaSettings());
  // Under the comma settings "1,5" reads as 1.5, and "1.5" no longer reads as that number.
  EXPECT_TRUE(Variant(1.5) == Variant("1,5"));
  EXPECT_FALSE(Variant(1.5) == Variant("1.5"));
}

// A date-time comes back as is, a number is taken as a day number with its fraction, and a text is
// read as a local date and/or time or else as a number.
TEST(Variant, ToDateTime) {
  struct Case {
    const char* name;
    Variant value;
    TDateTime expected;
  } const cases[] = {
      {"date-time", Variant::FromDateTime(kMoment), kMoment},
      {"local date and time", Variant("03/05/2017 14:30:15"), kMoment},
      {"local date", Variant("03/05/2017"), DateOf(kMoment)},
      {"local time alone", Variant("14:30:15"), TimeOf(kMoment)},
      {"day number as integer", Variant(42799), 42799.0},
      {"day number as text", Variant("42799.5"), 42799.5},
      {"day number as double", Variant(-1.25), -1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(VarToDateTime(c.value), c.expected);
  }
  {
    // The comma record reads dates day first and numbers with a decimal comma, the counterparts of
    // the cases above.
    ScopedFormatSettings comma(DecimalCommaSettings());
    EXPECT_DOUBLE_EQ(VarToDateTime(Variant("05.03.2017 14:30:15")), kMoment);
    EXPECT_DOUBLE_EQ(VarToDateTime(Variant("42799,5")), 42799.5);
  }
  // Null, a word, a date with month 13 and a Boolean all throw EConvertError rather than giving
  // some day.
  for (const Variant& bad :
       {Variant(), Variant("tomorrow"), Variant("13/45/2017"), Variant(true)}) {
    // VarToStr names the case in the trace; for Null it is an empty string.
    SCOPED_TRACE(VarToStr(bad));
    EXPECT_THROW(VarToDateTime(bad), EConvertError);
  }
}

}  // namespace
}  // namespace nephora
