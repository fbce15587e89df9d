/*
 * Tests the JSON helpers used by the cloud base class. These are the name look-ups on parsed
 * objects (GetJSONProp, GetJSONInt, GetJSONInt64, GetJSONText and the kind-specific getters),
 * array and object indexing, the iterator over the object elements of an array, the escapers and
 * text clean-up, number separator swapping, and the record-field readers. Most tests parse one
 * shared document, kDoc, and compare each helper's result for every member against a table. The
 * field-reader test runs under a comma decimal separator, to show that the readers do not depend
 * on the process's number format.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"
#include "support/FormatScope.h"

namespace nephora {
namespace {

// Returns the parsed value only when it is an object; any other JSON value, or text that fails to
// parse, gives nullptr. Ownership moves to the returned pointer.
std::unique_ptr<TJSONObject> Parse(std::string_view text) {
  auto v = ParseJSONValue(text);
  if (v == nullptr || dynamic_cast<TJSONObject*>(v.get()) == nullptr) return nullptr;
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(v.release()));
}

// One member of each kind, plus a number written with a trailing zero, a string that looks like a
// number, a value too large for 32 bits and a key that appears twice.
const char* const kDoc =
    "{\"null\":null,\"quoted\":\"say \\\"hi\\\"\",\"num\":1.50,\"int\":12,\"str12\":\"12\","
    "\"t\":true,\"f\":false,\"obj\":{},\"arr\":[1],\"frac\":12.7,\"big\":9000000000,"
    "\"dup\":1,\"dup\":2}";

TEST(JsonHelpersTest, LookupsAnswerValueTextsAndFixedValues) {
  auto o = Parse(kDoc);
  ASSERT_NE(o, nullptr);
  struct Case {
    const char* id;
    std::string prop;
    std::int32_t asInt;
    double asDouble;
  } const cases[] = {
      {"null", "null", 0, 0},  {"quoted", "say \"hi\"", 0, 0},
      {"num", "1.50", 1, 1.5}, {"int", "12", 12, 12},
      {"str12", "12", 0, 0},   {"t", "true", 0, 0},
      {"f", "false", 0, 0},    {"obj", "", 0, 0},
      {"arr", "", 0, 0},       {"frac", "12.7", 12, 12.7},
      {"dup", "1", 1, 1},      {"missing", "", 0, 0},
      {"INT", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(TCloudBase::GetJSONProp(o.get(), c.id), c.prop);
    EXPECT_EQ(TCloudBase::GetJSONInt(o.get(), c.id), c.asInt);
    EXPECT_DOUBLE_EQ(TCloudBase::GetJSONDouble(o.get(), c.id), c.asDouble);
    // GetJSONValue finds every present member, the null one included; only the two absent names
    // give nullptr.
    EXPECT_EQ(TCloudBase::GetJSONValue(o.get(), c.id) != nullptr,
              c.id != std::string("missing") && c.id != std::string("INT"));
  }
  EXPECT_EQ(TCloudBase::GetJSONValue(o.get(), "int")->ClassName(), "TJSONNumber");
  // A null object gives an empty text rather than failing.
  EXPECT_EQ(TCloudBase::GetJSONProp(static_cast<const TJSONObject*>(nullptr), "int"), "");
}

TEST(JsonHelpersTest, GetJSONInt64RaisesForAnythingButANumber) {
  auto o = Parse(kDoc);
  ASSERT_NE(o, nullptr);
  // 9000000000 is beyond 32 bits but fits in 64 bits. A missing member gives 0.
  EXPECT_EQ(TCloudBase::GetJSONInt64(o.get(), "big"), 9000000000LL);
  EXPECT_EQ(TCloudBase::GetJSONInt64(o.get(), "int"), 12);
  EXPECT_EQ(TCloudBase::GetJSONInt64(o.get(), "missing"), 0);
  // Every present value that is not a number raises EInvalidCast, the null literal included.
  for (const char* id : {"str12", "t", "null", "obj", "arr"}) {
    SCOPED_TRACE(id);
    try {
      TCloudBase::GetJSONInt64(o.get(), id);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidCast& e) {
      EXPECT_EQ(e.Message(), "Invalid class typecast");
    }
  }
}

TEST(JsonHelpersTest, GetJSONPropCheckSearchesTheCompactText) {
  // Written with blanks around the colons, to show that the check works on the compact text and
  // not on the text as it was written.
  auto o = Parse(
      "{ \"outer\" : { \"id\" : 7 }, \"name\" : \"n\", \"text\": \"\\\"x\\\": 1\", \"gone\": null}");
  ASSERT_NE(o, nullptr);
  struct Case {
    const char* id;
    const char* result;
  } const cases[] = {
      {"name", "n"},  // written with blanks, found in the compact text
      {"id", ""},     // only in a nested object: the guard passes, the look-up finds nothing
      {"x", ""},      // only inside a string value
      {"absent", ""},
      {"gone", ""},  // a null is an absent value, not the text "null"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(GetJSONPropCheck(o.get(), c.id), c.result);
  }
  // A null object gives an empty result.
  EXPECT_EQ(GetJSONPropCheck(nullptr, "name"), "");
}

// Only the objects of an array member are visited, in order; anything else in the array, a
// member that is no array and a nil object give nothing.
TEST(JsonHelpersTest, EachJSONObjectVisitsTheObjectsOfAnArrayMember) {
  auto o = Parse(
      R"({"items": [{"id": "a"}, null, "text", 7, [{"id": "nested"}], {"id": "b"}, {}],)"
      R"( "none": [], "only": [null, 1], "object": {"id": "x"}, "null": null})");
  ASSERT_NE(o, nullptr);
  struct Case {
    const char* name;
    std::vector<std::string> ids;
  } const cases[] = {
      {"items", {"a", "b", ""}}, {"none", {}},   {"only", {}},
      {"object", {}},            {"null", {}},   {"absent", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ids;
    for (const TJSONObject* item : EachJSONObject(o.get(), c.name))
      ids.push_back(GetJSONText(item, "id"));
    EXPECT_EQ(ids, c.ids);
  }
  int visits = 0;
  // Both overloads yield nothing for a null input, so these loop bodies never run.
  for (const TJSONObject* item : EachJSONObject(nullptr, "items")) visits += item != nullptr;
  for (const TJSONObject* item : EachJSONObject(static_cast<const TJSONArray*>(nullptr)))
    visits += item != nullptr;
  EXPECT_EQ(visits, 0);
}

TEST(JsonHelpersTest, GetJSONPropOfATextParsesItAsItIs) {
  struct Case {
    const char* name;
    std::string json;
    std::string result;
  } const cases[] = {
      {"non-ASCII kept", "{\"city\":\"Li\xC3\xA8ge\"}", "Li\xC3\xA8ge"},
      {"escaped non-ASCII", "{\"city\":\"Li\\u00e8ge\"}", "Li\xC3\xA8ge"},
      {"number as written", "{\"city\":1.0}", "1.0"},
      {"array", "[{\"city\":\"x\"}]", ""},
      {"not JSON", "<html>", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TCloudBase::GetJSONProp(std::string_view(c.json), "city"), c.result);
  }
}

TEST(JsonHelpersTest, EscapeJSONValueWorksOnUtf16CodeUnits) {
  struct Case {
    const char* name;
    std::string text;
    std::string escaped;
  } const cases[] = {
      {"path", "/a/b", "\\/a\\/b"},
      {"quote and backslash", "\"\\", "\\\"\\\\"},
      {"short escapes", "\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {"other controls", std::string("\0\x01\x0B\x1F", 4), "\\u0000\\u0001\\u000B\\u001F"},
      {"ASCII and DEL", "Az 9~\x7F", "Az 9~\x7F"},
      {"e acute", "\xC3\xA9", "\\u00E9"},
      {"euro", "\xE2\x82\xAC", "\\u20AC"},
      {"beyond the basic plane", "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeJSONValue(c.text), c.escaped);
  }
}

// Escapes the backslash, the quote and every character below 32, using the short forms where JSON
// has them. The slash and non-ASCII bytes are left as they are.
TEST(JsonHelpersTest, JSONEscapeEscapesEveryControlCharacterAndMapsNothingElse) {
  struct Case {
    const char* name;
    std::string text;
    std::string escaped;
  } const cases[] = {
      {"backslash then quote", "a\\\"b", "a\\\\\\\"b"},
      {"tab, line feed, return", "\t\n\r", "\\t\\n\\r"},
      {"backspace and form feed", "\b\f", "\\b\\f"},
      {"character 31", "\x1F", "\\u001F"},
      {"characters 28 to 30", "\x1C\x1D\x1E", "\\u001C\\u001D\\u001E"},
      {"character 1", "\x01", "\\u0001"},
      {"NUL", std::string(1, '\0'), "\\u0000"},
      {"slash and non-ASCII stay", "/ \xC3\xA9", "/ \xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TCloudBase::JSONEscape(c.text), c.escaped);
    // What it writes reads back as the original inside a JSON string.
    auto v = ParseJSONValue("\"" + TCloudBase::JSONEscape(c.text) + "\"");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Value(), c.text);
  }
}

TEST(JsonHelpersTest, JSONEscapeReplacesInvalidUtf8) {
  // The UTF-8 encoding of U+FFFD, which replaces each invalid sequence.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string text;
    std::string escaped;
  } const cases[] = {
      {"stray bytes in a path", "/invalid\xFF\xFE.txt", "/invalid" + fffd + fffd + ".txt"},
      {"truncated at the end", "a\xC3", "a" + fffd},
      {"truncated before a quote", "\xE2\x82\"", fffd + "\\\""},
      {"overlong slash", "\xC0\xAF", fffd + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"valid four bytes stay", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"replacement character stays", fffd, fffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string escaped = TCloudBase::JSONEscape(c.text);
    EXPECT_EQ(escaped, c.escaped);
    // Every result, replacements included, is valid UTF-8.
    EXPECT_TRUE(IsValidUTF8(escaped));
  }
}

TEST(JsonHelpersTest, CleanUpJSONKeepsFromTheFirstOpeningToTheLastClosingBrace) {
  struct Case {
    std::string in;
    std::string out;
  } const cases[] = {
      {"ab{\"x\":1}cd", "{\"x\":1}"},
      {"abc", "a"},
      {"", ""},
      {"{}", "{}"},
      {"}", "}"},
      {"x}", "x}"},
      {"{a}b}c", "{a}b}"},
      {"junk{\"a\":{\"b\":1}}\r\n", "{\"a\":{\"b\":1}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TCloudBase::CleanUpJSON(c.in), c.out);
  }
}

TEST(JsonHelpersTest, FixupJSONRemovesTabsAndLineBreaksEverywhere) {
  // Tabs, CR and LF are removed even inside string values, so "x\ty\r\nz" becomes "xyz"; spaces
  // are kept.
  EXPECT_EQ(TCloudBase::FixupJSON("{\r\n\t\"a b\":\t\"x\ty\r\nz\"\n}"), "{\"a b\":\"xyz\"}");
  EXPECT_EQ(TCloudBase::FixupJSON(""), "");
}

TEST(JsonHelpersTest, NumberTextsSwapSeparatorsInOnePass) {
  TFormatSettings european;
  // A decimal comma with dot grouping, which is the reverse of JSON's number form.
  european.DecimalSeparator = ',';
  european.ThousandSeparator = '.';
  struct Case {
    const char* name;
    std::string local;
    std::string json;
    const TFormatSettings* settings;
  } const cases[] = {
      {"swap", "1.234,5", "1,234.5", &european},
      {"invariant", "1,234.5", "1,234.5", &InvariantFormatSettings()},
      {"plain", "-12", "-12", &european},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TCloudBase::StrNumToJSON(c.local, *c.settings), c.json);
    EXPECT_EQ(TCloudBase::JSONToStrNum(c.json, *c.settings), c.local);
  }
  // An empty number text becomes the JSON literal null, while the reverse direction keeps empty
  // text empty.
  EXPECT_EQ(TCloudBase::StrNumToJSON(""), "null");
  EXPECT_EQ(TCloudBase::JSONToStrNum(""), "");
}

TEST(JsonHelpersTest, ElementAccessAndIndexErrors) {
  auto v = ParseJSONValue("{\"a\":[10,\"x\"],\"b\":2}");
  ASSERT_NE(v, nullptr);
  // As<T> gives a reference, and its address is taken so the helpers can be called through
  // pointers.
  const auto* o = &v->As<TJSONObject>();
  const auto* a = &o->GetValue("a")->As<TJSONArray>();
  EXPECT_EQ(GetArraySize(a), 2);
  EXPECT_EQ(GetArrayItem(a, 1)->Value(), "x");
  EXPECT_EQ(GetObjectSize(o), 2);
  // GetObjectItem returns a pair whose JsonString is the member name, so index 1 is "b".
  EXPECT_EQ(GetObjectItem(o, 1)->JsonString()->Value(), "b");
  // A null array or object counts as size 0.
  EXPECT_EQ(GetArraySize(nullptr), 0);
  EXPECT_EQ(GetObjectSize(nullptr), 0);
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  } const cases[] = {
      {"array past the end", [&] { GetArrayItem(a, 2); }, "List index out of bounds (2)"},
      {"array below 0", [&] { GetArrayItem(a, -1); }, "List index out of bounds (-1)"},
      {"object past the end", [&] { GetObjectItem(o, 2); }, "List index out of bounds (2)"},
      {"nil array", [&] { GetArrayItem(nullptr, 0); }, "List index out of bounds (0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// Look-ups that answer a value of one kind only: an object, the literal true, a string, a
// text that is no null.
TEST(JsonHelpersTest, KindedLookupsAnswerOnlyTheirKind) {
  auto o = Parse(kDoc);
  ASSERT_NE(o, nullptr);
  struct Case {
    const char* id;
    bool object;
    bool isTrue;
    const char* text;
  } const cases[] = {
      {"null", false, false, ""},    {"quoted", false, false, "say \"hi\""},
      {"num", false, false, ""},     {"str12", false, false, "12"},
      {"t", false, true, ""},        {"f", false, false, ""},
      {"obj", true, false, ""},      {"arr", false, false, ""},
      {"missing", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(GetJSONObjectMember(o.get(), c.id) != nullptr, c.object);
    EXPECT_EQ(GetJSONTrue(o.get(), c.id), c.isTrue);
    EXPECT_EQ(GetJSONString(o.get(), c.id), c.text);
    // GetJSONProp's text, but a null is no text.
    EXPECT_EQ(GetJSONText(o.get(), c.id),
              std::string_view(c.id) == "null" ? "" : TCloudBase::GetJSONProp(o.get(), c.id));
  }
  EXPECT_EQ(GetJSONText(o.get(), "num"), "1.50");
  // Every kind-specific getter gives its empty result for a null object.
  EXPECT_EQ(GetJSONText(nullptr, "quoted"), "");
  EXPECT_EQ(GetJSONObjectMember(nullptr, "obj"), nullptr);
  EXPECT_FALSE(GetJSONTrue(nullptr, "t"));
  EXPECT_EQ(GetJSONString(nullptr, "quoted"), "");
}

// The record-field readers: a member that is missing or null, or whose value does not read
// as the field's kind, leaves the field as it was; a number reads the same whatever the
// process's decimal separator.
TEST(JsonHelpersTest, FieldReadersChangeTheFieldOnlyForAReadableValue) {
  // Sets the process decimal separator to a comma for this test's scope, so a reader that used the
  // process format would misread 12.5.
  const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
  auto o = Parse(
      "{\"null\":null,\"word\":\"x\",\"int\":12,\"str12\":\"12\",\"frac\":12.5,"
      "\"t\":true,\"obj\":{},\"big\":9000000000,\"secs\":86400,\"secsText\":\"86400\"}");
  ASSERT_NE(o, nullptr);
  constexpr std::int32_t kInt = -7;
  constexpr double kNumber = -7.25;
  // Starting values the readers must leave untouched when a member does not fit the field.
  constexpr TDateTime kTime = 1.5;
  struct Case {
    const char* id;
    // A missing member and a null member are both treated as absent: GetJSONMember gives nullptr,
    // and no reader changes its field.
    const char* text;  // nullptr: left as it was
    std::int32_t integer;
    double number;
    TDateTime time;
  } const cases[] = {
      {"missing", nullptr, kInt, kNumber, kTime},
      {"null", nullptr, kInt, kNumber, kTime},
      {"word", "x", kInt, kNumber, kTime},
      {"int", "12", 12, 12, UnixToDateTime(12)},
      {"str12", "12", 12, kNumber, UnixToDateTime(12)},  // a string is no number
      {"frac", "12.5", kInt, 12.5, kTime},
      {"t", "true", kInt, kNumber, kTime},
      {"obj", "", kInt, kNumber, kTime},  // an object has no text of its own
      {"big", "9000000000", kInt, 9e9, UnixToDateTime(9000000000)},
      {"secs", "86400", 86400, 86400, UnixToDateTime(86400)},
      {"secsText", "86400", 86400, kNumber, UnixToDateTime(86400)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(GetJSONMember(o.get(), c.id) != nullptr, c.text != nullptr);
    std::string text = "kept";
    std::int32_t integer = kInt;
    double number = kNumber;
    TDateTime time = kTime;
    ReadJSONText(o.get(), c.id, text);
    ReadJSONInt(o.get(), c.id, integer);
    ReadJSONNumber(o.get(), c.id, number);
    ReadJSONUnixTime(o.get(), c.id, time);
    EXPECT_EQ(text, c.text != nullptr ? c.text : "kept");
    EXPECT_EQ(integer, c.integer);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(time, c.time);
  }
  std::string text = "kept";
  // A null object changes nothing.
  ReadJSONText(nullptr, "word", text);
  EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace nephora
