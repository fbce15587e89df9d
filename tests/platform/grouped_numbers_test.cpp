// Numbers as a user types them, with the local thousand separator between groups of three.

#include <gtest/gtest.h>

#include "platform/objects/Exceptions.h"
#include "platform/values/GroupedNumbers.h"
#include "support/FormatScope.h"

namespace nephora {
namespace {

TEST(GroupedNumbers, ReadsLocalTextsWithGroupsOfThree) {
  struct Case {
    const char* text;
    bool isInteger;  // TryStrToInt64Grouped accepts it
    std::int64_t integer;
    bool isFloat;  // TryStrToFloatGrouped accepts it
    double number;
  } const cases[] = {
      {"5", true, 5, true, 5},
      {" -1.234", true, -1234, true, -1234},
      {"12.345.678", true, 12345678, true, 12345678},
      {"1.234,5", false, 0, true, 1234.5},
      {"1,5", false, 0, true, 1.5},
      {"+3.000.000.000 ", true, 3000000000, true, 3e9},
      {"12.34", false, 0, false, 0},     // a group of two
      {"1234.567", false, 0, false, 0},  // a first group of four
      {".123", false, 0, false, 0},
      {"1.", false, 0, false, 0},
      {"1.5", false, 0, false, 0},  // a decimal point where the separator is a comma
      {"$FF", false, 0, false, 0},
      {"1E3", false, 0, true, 1000},
      {"", false, 0, false, 0},
      {"9.223.372.036.854.775.808", false, 0, true, 9.223372036854775808e18},
  };
  const TFormatSettings comma = test::DecimalCommaSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t integer = 0;
    double number = 0;
    EXPECT_EQ(TryStrToInt64Grouped(c.text, integer, comma), c.isInteger);
    if (c.isInteger) {
      EXPECT_EQ(integer, c.integer);
    }
    EXPECT_EQ(TryStrToFloatGrouped(c.text, number, comma), c.isFloat);
    if (c.isFloat) {
      EXPECT_DOUBLE_EQ(number, c.number);
    }
  }
  // With the invariant record the roles swap.
  double number = 0;
  EXPECT_TRUE(TryStrToFloatGrouped("1,234.5", number, InvariantFormatSettings()));
  EXPECT_DOUBLE_EQ(number, 1234.5);
  EXPECT_FALSE(TryStrToFloatGrouped("1,5", number, InvariantFormatSettings()));
}

// The raising forms give the same numbers and refuse with the platform's conversion error.
TEST(GroupedNumbers, RaisingFormsRefuseWithTheConversionError) {
  const TFormatSettings comma = test::DecimalCommaSettings();
  EXPECT_EQ(StrToInt64Grouped("-1.234", comma), -1234);
  EXPECT_DOUBLE_EQ(StrToFloatGrouped("1.234,5", comma), 1234.5);
  struct Case {
    const char* text;
    bool integer;
    const char* message;
  } const cases[] = {
      {"12.34", true, "'12.34' is not a valid integer value"},
      {"", true, "'' is not a valid integer value"},
      {"1.5", false, "'1.5' is not a valid floating point value"},
      {"1E999", false, "'1E999' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      if (c.integer)
        StrToInt64Grouped(c.text, comma);
      else
        StrToFloatGrouped(c.text, comma);
      ADD_FAILURE() << "no EConvertError";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace nephora
