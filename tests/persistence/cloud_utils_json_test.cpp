/*
 * Tests the static JSON readers of TCloudUtils, reached as U, against one parsed fixture object
 * whose members cover a string, null, an integer, a boolean, the string "true", false, an array, a
 * nested object and a negative fraction. Each test parses the fixture with ParseJSON and asserts
 * the result is non-null before reading, since every later call dereferences through root.get().
 * Readers take either a parent object plus a member name or a single value. TCloudJSONValueHelper
 * and TCloudJSONArrayHelper wrap a possibly null value or array and must give the same answers as
 * the free functions. Null input, wrong kinds and out-of-range indexes are expected to yield "",
 * 0, false or nullptr, never an exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/markup/Json.h"

namespace nephora {
namespace {

using U = TCloudUtils;

// The object holds nine members in the order a to h, then n; the size and index checks below
// depend on that order ("c" is index 2, "n" is index 8), so adding or reordering members changes
// those expectations.
constexpr const char* kJsonAccessFixture =
    R"({"a":"x","b":null,"c":5,"d":true,"e":"true","f":false,"g":[1,"two"],)"
    R"("h":{"i":1.5,"j":[{"k":"deep"}]},"n":-7.9})";

// Every reader over every member of one object, the absent one included.
TEST(CloudJSONAccess, MembersOfEveryKind) {
  const auto root = U::ParseJSON(kJsonAccessFixture);
  ASSERT_NE(root, nullptr);
  // One row per member: prop is the plain-text form, jsonText the serialised JSON form, and the
  // rest are what the numeric and boolean readers return; non-numbers read as 0, and only a real
  // JSON true sets asBoolean.
  struct Case {
    const char* member;
    const char* prop;
    const char* jsonText;
    int asInteger;
    double asDouble;
    bool asBoolean;
    bool isTrue;
    bool isFalse;
  } const cases[] = {
      {"a", "x", "\"x\"", 0, 0, false, false, false},
      {"b", "", "null", 0, 0, false, false, false},
      {"c", "5", "5", 5, 5, false, false, false},
      {"d", "true", "true", 0, 0, true, true, false},
      {"e", "true", "\"true\"", 0, 0, false, true, false},  // a string "true" is true as text
      {"f", "false", "false", 0, 0, false, false, true},
      {"g", "", "[1,\"two\"]", 0, 0, false, false, false},
      {"n", "-7.9", "-7.9", -7, -7.9, false, false, false},
      {"z", "", "", 0, 0, false, false, false},  // absent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    // Only the absent "z" gives nullptr, yet every reader below still gets that nullptr, so the
    // same row also covers their null handling.
    const TJSONValue* v = U::GetJSONValue(root.get(), c.member);
    EXPECT_EQ(v == nullptr, std::string(c.member) == "z");
    // GetJSONProp yields "" for null and for arrays, and the number's text for numbers, e.g. "5"
    // and "-7.9".
    EXPECT_EQ(U::GetJSONProp(root.get(), c.member), c.prop);
    EXPECT_EQ(U::GetJSONValueAsString(v), c.jsonText);
    // The integer readers truncate toward zero: -7.9 reads as -7, not -8.
    EXPECT_EQ(U::GetJSONIntegerValue(root.get(), c.member), c.asInteger);
    EXPECT_EQ(U::GetJSONValueAsInteger(v), c.asInteger);
    EXPECT_DOUBLE_EQ(U::GetJSONDoubleValue(root.get(), c.member), c.asDouble);
    EXPECT_EQ(U::GetJSONValueAsBoolean(v), c.asBoolean);
    EXPECT_EQ(U::IsJSONTrue(v), c.isTrue);
    EXPECT_EQ(U::IsJSONFalse(v), c.isFalse);
    // The helper is built over v even when v is null, and must then behave like the free functions
    // do on null.
    const TCloudJSONValueHelper helper(v);
    EXPECT_EQ(helper.AsInteger(), c.asInteger);
    EXPECT_EQ(helper.AsBoolean(), c.asBoolean);
    EXPECT_EQ(helper.AsArray() != nullptr, std::string(c.member) == "g");
  }
}

TEST(CloudJSONAccess, AbsentValuesWrongKindsAndIndexesOutOfRange) {
  const auto root = U::ParseJSON(kJsonAccessFixture);
  ASSERT_NE(root, nullptr);
  // "g" must be a TJSONArray and the root a TJSONObject; the ASSERTs stop the test before a failed
  // cast is dereferenced.
  const auto* array = dynamic_cast<TJSONArray*>(U::GetJSONValue(root.get(), "g"));
  const auto* object = dynamic_cast<TJSONObject*>(root.get());
  ASSERT_NE(array, nullptr);
  ASSERT_NE(object, nullptr);

  EXPECT_EQ(U::GetJSONValue(nullptr, "a"), nullptr);
  EXPECT_EQ(U::GetJSONValue(array, "a"), nullptr);       // not an object
  EXPECT_EQ(U::GetJSONValue(root.get(), "A"), nullptr);  // names are case-sensitive
  EXPECT_EQ(U::GetJSONProp(nullptr, "a"), "");
  EXPECT_EQ(U::GetJSONValueAsString(nullptr), "");
  EXPECT_EQ(U::GetJSONValueAsDouble(nullptr), 0);
  EXPECT_FALSE(U::IsJSONTrue(nullptr));
  EXPECT_FALSE(U::IsJSONFalse(nullptr));

  EXPECT_EQ(U::GetJSONArraySize(array), 2);
  EXPECT_EQ(U::GetJSONArraySize(nullptr), 0);
  // The two items have indexes 0 and 1, so -1 and 2 both fall outside and give nullptr.
  EXPECT_EQ(U::GetJSONArrayItem(array, -1), nullptr);
  EXPECT_EQ(U::GetJSONArrayItem(array, 2), nullptr);
  EXPECT_EQ(U::GetJSONArrayItem(nullptr, 0), nullptr);
  // Item 1 is a string, so its JSON text keeps the quotes.
  EXPECT_EQ(U::GetJSONValueAsString(U::GetJSONArrayItem(array, 1)), "\"two\"");

  EXPECT_EQ(U::GetJSONObjectSize(object), 9);
  EXPECT_EQ(U::GetJSONObjectSize(nullptr), 0);
  EXPECT_EQ(U::GetJSONObjectName(object, 8), "n");
  EXPECT_EQ(U::GetJSONObjectName(object, 9), "");
  EXPECT_EQ(U::GetJSONObjectName(object, -1), "");
  EXPECT_EQ(U::GetJSONObjectItem(object, 9), nullptr);
  EXPECT_EQ(U::GetJSONObjectItem(object, -1), nullptr);
  // Access by index returns the same pointer as lookup by name, which is how index 2 is shown to
  // be member "c".
  EXPECT_EQ(U::GetJSONObjectItem(object, 2), U::GetJSONValue(object, "c"));

  const TCloudJSONArrayHelper items(array);
  EXPECT_EQ(items.Length(), 2);
  // Values returns the very pointer the array holds, compared by address.
  EXPECT_EQ(items.Values(0), array->Items(0));
  EXPECT_EQ(items.Values(2), nullptr);
  EXPECT_EQ(TCloudJSONArrayHelper(nullptr).Length(), 0);
  EXPECT_EQ(TCloudJSONArrayHelper(nullptr).Values(0), nullptr);

  const TCloudJSONValueHelper none(nullptr);
  EXPECT_EQ(none.Properties("a"), nullptr);
  EXPECT_EQ(none.Find("a"), nullptr);
  EXPECT_EQ(none.AsString(), "");
  EXPECT_EQ(none.AsArray(), nullptr);
  EXPECT_EQ(none.AsDouble(), 0);
}

// A string member: plain text through GetJSONProp and AsString, JSON text through
// GetJSONValueAsString.
TEST(CloudJSONAccess, PlainTextAgainstJSONText) {
  const auto root = U::ParseJSON(R"({"s":"a\"b\\c\u00e9\n"})");
  ASSERT_NE(root, nullptr);
  const TJSONValue* s = U::GetJSONValue(root.get(), "s");
  // GetJSONProp decodes every escape into plain UTF-8 text.
  EXPECT_EQ(U::GetJSONProp(root.get(), "s"), "a\"b\\c\xC3\xA9\n");
  EXPECT_EQ(TCloudJSONValueHelper(root.get()).Properties("s"), s);
  EXPECT_EQ(TCloudJSONValueHelper(s).AsString(), "a\"b\\c\xC3\xA9\n");
  EXPECT_EQ(U::GetJSONValueAsString(s), "\"a\\\"b\\\\c\xC3\xA9\\n\"");
}

// Paths join member names with dots and take array indexes in brackets; an index past the end, a
// step into a string and an unclosed bracket each give nullptr.
TEST(CloudJSONAccess, Paths) {
  const auto root = U::ParseJSON(kJsonAccessFixture);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(U::GetJSONValueAsString(U::FindJSONValue(root.get(), "h.j[0].k")), "\"deep\"");
  EXPECT_EQ(U::GetJSONValueAsDouble(U::FindJSONValue(root.get(), "h.i")), 1.5);
  EXPECT_EQ(TCloudJSONValueHelper(root.get()).Find("g[1]"), U::FindJSONValue(root.get(), "g[1]"));
  EXPECT_EQ(U::FindJSONValue(root.get(), "g[2]"), nullptr);
  EXPECT_EQ(U::FindJSONValue(root.get(), "a.b"), nullptr);
  EXPECT_EQ(U::FindJSONValue(root.get(), "h[0"), nullptr);
  EXPECT_EQ(U::FindJSONValue(nullptr, "a"), nullptr);
}

// IsJSON accepts any complete value, a bare array or string included, and refuses empty text, an
// unclosed object and trailing characters after a valid value.
TEST(CloudJSONAccess, ParseAndIsJSON) {
  EXPECT_FALSE(U::IsJSON("{"));
  EXPECT_TRUE(U::IsJSON("[]"));
  EXPECT_TRUE(U::IsJSON("\"x\""));
  EXPECT_FALSE(U::IsJSON(""));
  EXPECT_FALSE(U::IsJSON("{\"a\":1}x"));
  EXPECT_EQ(U::ParseJSON("[1,"), nullptr);
  // Blanks around the value are tolerated, and ToString writes the compact form.
  const auto value = U::ParseJSON(" [true] ");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->ToString(), "[true]");
}

}  // namespace
}  // namespace nephora
