/*
 * Tests the JSON layer. ParseJSONValue turns text into a tree of TJSONValue subclasses held by a
 * unique_ptr, or gives nullptr on any error. ToString and ToBytes write the tree back compactly,
 * each number keeping the exact text it was read from. The cases cover accepted and refused input,
 * UTF-8 and surrogate handling, pair order and duplicate names, index and cast errors, dotted
 * paths through FindValue, and number conversions. Others cover writer escapes, ownership of
 * parsed and hand-built nodes across threads, caller alignment, and the public JSONTestSuite read
 * from NEPHORA_TEST_DATA.
 */
#include "platform/markup/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {
namespace {

TEST(JsonParseTest, ParsesAndWritesBackCompactly) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;
    std::string className;
  } const cases[] = {
      {"object", " { \"a\" : 1 , \"b\" : [ true , false , null ] } ",
       "{\"a\":1,\"b\":[true,false,null]}", "TJSONObject"},
      {"array", "[\"x\", {}, []]", "[\"x\",{},[]]", "TJSONArray"},
      {"string", "\"a\\u00e9\\n\"", "\"a\xC3\xA9\\n\"", "TJSONString"},
      {"number text kept", "12.50", "12.50", "TJSONNumber"},
      {"negative zero", "-0", "-0", "TJSONNumber"},
      {"exponent", "1E3", "1E3", "TJSONNumber"},
      {"beyond 64 bits", "123456789012345678901234567890", "123456789012345678901234567890",
       "TJSONNumber"},
      {"numbers inside strings do not shift number texts", "{\"1.0\":[\"2e5\",3.10,\"-4\",-5.00]}",
       "{\"1.0\":[\"2e5\",3.10,\"-4\",-5.00]}", "TJSONObject"},
      {"true", "true", "true", "TJSONTrue"},
      {"null", "null", "null", "TJSONNull"},
      {"byte-order mark skipped", "\xEF\xBB\xBF{}", "{}", "TJSONObject"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = ParseJSONValue(c.text);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ClassName(), c.className);
    EXPECT_EQ(v->ToString(), c.written);
    EXPECT_EQ(v->ToBytes(), c.written);
    // Reading what was written gives the same text again.
    auto again = ParseJSONValue(v->ToString());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ToString(), c.written);
  }
}

TEST(JsonParseTest, GivesNilForEveryError) {
  // 1001 nested arrays are refused while the 1000 built below are accepted, so nesting is limited
  // to exactly 1000 levels.
  std::string deep(1001, '[');
  deep += std::string(1001, ']');
  struct Case {
    const char* name;
    std::string text;
  } const cases[] = {
      {"empty", ""},
      {"blank", "  "},
      {"unclosed", "{\"a\":1"},
      {"trailing comma", "[1,]"},
      {"text after the value", "{\"a\":1} x"},
      {"second value", "1 2"},
      {"invalid escape", "\"\\x\""},
      {"raw control character", "\"a\tb\""},
      {"raw line feed", "\"a\nb\""},
      {"leading zero", "01"},
      {"single quotes", "'a'"},
      {"bare name", "{a:1}"},
      {"NaN", "NaN"},
      {"nesting deeper than 1000", deep},
      {"NUL after the value", std::string("123\0", 4)},
      {"NUL in a string", std::string("\"a\0b\"", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseJSONValue(c.text), nullptr);
  }
  std::string ok(1000, '[');
  ok += std::string(1000, ']');
  EXPECT_NE(ParseJSONValue(ok), nullptr);
}

TEST(JsonParseTest, ValueTexts) {
  // Value() gives decoded text for a string, the source text for a number, "true", "false" or
  // "null" for the literals, and an empty string for an object or array.
  auto v = ParseJSONValue(
      "{\"s\":\"say \\\"hi\\\" \\/ \\u00e9\\ud83d\\ude00\",\"n\":1.50,\"t\":true,\"f\":false,"
      "\"z\":null,\"o\":{\"x\":1},\"a\":[1],\"lone\":\"a\\ud800b\\udc00\"}");
  ASSERT_NE(v, nullptr);
  auto& o = v->As<TJSONObject>();
  struct Case {
    const char* name;
    std::string text;
  } const cases[] = {
      {"s", "say \"hi\" / \xC3\xA9\xF0\x9F\x98\x80"},
      {"n", "1.50"},
      {"t", "true"},
      {"f", "false"},
      {"z", "null"},
      {"o", ""},
      {"a", ""},
      {"lone",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(o.GetValue(c.name), nullptr);
    EXPECT_EQ(o.GetValue(c.name)->Value(), c.text);
  }
  EXPECT_TRUE(o.GetValue("z")->Null());
  EXPECT_FALSE(o.GetValue("s")->Null());
}

// The edges of what the parser accepts: number range, escapes and surrogates, and invalid
// UTF-8 next to escapes. No value means the parser gives nil.
TEST(JsonParseTest, EdgesOfNumbersAndEscapes) {
  // 1 followed by 300 zeros is 1e300, inside the double range, so it is kept as written. With 309
  // zeros it is 1e309, past the largest double, and refused: the limit is on the value, not the
  // length of the text.
  const std::string manyDigits = "1" + std::string(300, '0');
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> value;
  } const cases[] = {
      {"largest double", "1.7976931348623157e308", "1.7976931348623157e308"},
      {"past the largest double", "1.8e308", std::nullopt},
      {"negative past the range", "-1e400", std::nullopt},
      {"many digits past the range", "1" + std::string(309, '0'), std::nullopt},
      {"many digits in range", manyDigits, manyDigits},
      {"zero with a huge exponent", "0.0e999", "0.0e999"},
      {"underflow reads as zero", "1e-400", "1e-400"},
      {"exponent past any counter", "1e-99999999999999999999", "1e-99999999999999999999"},
      {"fraction without digits", "1.", std::nullopt},
      {"exponent without digits", "1e+", std::nullopt},
      {"plus sign", "+1", std::nullopt},
      {"high surrogate before a pair", "\"\\ud800\\ud83d\\ude00\"", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"low surrogate first", "\"\\udc00\\ud800\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high surrogate at the end", "\"a\\ud800\"", "a\xEF\xBF\xBD"},
      {"escaped NUL", "\"a\\u0000b\"", std::string("a\0b", 3)},
      {"short escape", "\"\\u12\"", std::nullopt},
      {"invalid byte before an escape", "\"\xC3\\u00e9\"", "\xEF\xBF\xBD\xC3\xA9"},
      {"truncated sequence at the end", "\"ab\xE2\x82\"", "ab\xEF\xBF\xBD"},
      {"encoded surrogate", "\"\xED\xA0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"byte-order mark only", "\xEF\xBB\xBF", std::nullopt},
      {"half a byte-order mark", "\xEF\xBB[]", std::nullopt},
  };
  // An empty expected value means the parser must give nullptr.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = ParseJSONValue(c.text);
    if (!c.value) {
      EXPECT_EQ(v, nullptr);
      continue;
    }
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Value(), *c.value);
  }
}

// Invalid UTF-8 inside a string is not an error: each bad byte, and a sequence cut short by the
// closing quote, becomes one U+FFFD.
TEST(JsonParseTest, InvalidUtf8BecomesReplacementCharacters) {
  auto v = ParseJSONValue(
      "[\"a\xFF"
      "b\xC3\"]");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->As<TJSONArray>().Items(0)->Value(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

// An object is a list of pairs, not a map: order and duplicates are kept, and GetValue and Get
// return the first pair whose name matches with case, so "B" finds 4 and "b" finds 1.
TEST(JsonObjectTest, KeepsPairOrderAndDuplicatesAndFindsTheFirst) {
  auto v = ParseJSONValue("{\"b\":1,\"a\":2,\"b\":3,\"B\":4}");
  ASSERT_NE(v, nullptr);
  auto& o = v->As<TJSONObject>();
  ASSERT_EQ(o.Count(), 4);
  EXPECT_EQ(o.Pairs(0)->JsonString()->Value(), "b");
  EXPECT_EQ(o.Pairs(2)->JsonValue()->Value(), "3");
  EXPECT_EQ(o.GetValue("b")->Value(), "1");
  EXPECT_EQ(o.Get("B")->JsonValue()->Value(), "4");
  EXPECT_EQ(o.Get("c"), nullptr);
  EXPECT_EQ(o.GetValue("c"), nullptr);
  EXPECT_EQ(o.ToString(), "{\"b\":1,\"a\":2,\"b\":3,\"B\":4}");
}

// Out-of-range indexes into Items and Pairs raise EListError naming the index; As<T> raises
// EInvalidCast when the value is not a T.
TEST(JsonObjectTest, IndexAndCastErrorsRaise) {
  auto v = ParseJSONValue("{\"a\":[1,\"2\"]}");
  ASSERT_NE(v, nullptr);
  auto& o = v->As<TJSONObject>();
  auto& a = o.GetValue("a")->As<TJSONArray>();
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  } const cases[] = {
      {"array index -1", [&] { a.Items(-1); }, "List index out of bounds (-1)"},
      {"array index past the end", [&] { a.Items(2); }, "List index out of bounds (2)"},
      {"pair index past the end", [&] { o.Pairs(1); }, "List index out of bounds (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(v->As<TJSONArray>(), EInvalidCast);
  EXPECT_THROW(a.Items(1)->As<TJSONNumber>(), EInvalidCast);
  EXPECT_THROW(a.Items(0)->As<TJSONBool>(), EInvalidCast);
  try {
    a.As<TJSONObject>();
  } catch (const EInvalidCast& e) {
    EXPECT_EQ(e.Message(), "Invalid class typecast");
  }
  // A number is a kind of string, as in the platform's class tree.
  EXPECT_EQ(a.Items(0)->As<TJSONString>().Value(), "1");
}

// A path is names joined by "." and indexes in "[n]". The empty path returns the root, and any
// malformed step gives nullptr rather than an exception.
TEST(JsonPathTest, FindsMembersAndElements) {
  const auto root =
      ParseJSONValue(R"({"a":{"b":[10,{"c":"x"},[7,8]]},"":1,"d.e":2,"a":"second","n":null})");
  ASSERT_NE(root, nullptr);
  struct Case {
    const char* path;
    const char* found;  // the value's JSON text; nullptr for none
  } const cases[] = {
      {"", nullptr},  // the root itself, checked below
      {"a.b[0]", "10"},
      {"a.b[1].c", "\"x\""},
      {"a.b[2][1]", "8"},
      {"a.b", "[10,{\"c\":\"x\"},[7,8]]"},
      {"n", "null"},
      {"a.b[3]", nullptr},  // past the end
      {"a.b[-1]", nullptr},
      {"a.b[]", nullptr},
      {"a.b[1", nullptr},
      {"a.b[x]", nullptr},
      {"a.b[99999999999999999999]", nullptr},
      {"a.b.c", nullptr},  // a member of an array
      {"a[0]", nullptr},   // an element of an object
      {"a.x", nullptr},
      {"A", nullptr},  // names are case-sensitive
      {"a..b", nullptr},
      {".a", nullptr},
      {"a.", nullptr},
      {"a.b.[0]", nullptr},
      {"a.b[0]x", nullptr},
      {"d.e", nullptr},  // a name holding "." cannot be reached
      {"n.x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TJSONValue* v = root->FindValue(c.path);
    if (std::string_view(c.path).empty()) {
      EXPECT_EQ(v, root.get());
    } else if (c.found == nullptr) {
      EXPECT_EQ(v, nullptr);
    } else {
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->ToString(), c.found);
    }
  }
  // Duplicate names: the first pair; an array root takes an element first.
  EXPECT_EQ(root->FindValue("a")->ClassName(), "TJSONObject");
  const auto array = ParseJSONValue("[[1,2],{\"k\":3}]");
  // On an array root a path may start with an index; a bare name there gives nullptr.
  EXPECT_EQ(array->FindValue("[0][1]")->ToString(), "2");
  EXPECT_EQ(array->FindValue("[1].k")->ToString(), "3");
  EXPECT_EQ(array->FindValue("k"), nullptr);
}

// AsInt and AsInt64 drop the fraction toward zero (12.9 gives 12, -12.9 gives -12) and clamp to
// the type's range: 3000000000 gives the int32 maximum and 1e30 the int64 maximum. The exponent
// applies first, so 1e3 gives 1000.
TEST(JsonNumberTest, ConvertsItsText) {
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* text;
    std::int32_t asInt;
    std::int64_t asInt64;
    double asDouble;
  } const cases[] = {
      {"12", 12, 12, 12.0},
      {"-7", -7, -7, -7.0},
      {"12.9", 12, 12, 12.9},
      {"-12.9", -12, -12, -12.9},
      {"1e3", 1000, 1000, 1000.0},
      {"12.50", 12, 12, 12.5},
      {"3000000000", i32max, 3000000000LL, 3e9},
      {"9223372036854775807", i32max, i64max, 9223372036854775807.0},
      {"-9223372036854775808", std::numeric_limits<std::int32_t>::min(), i64min,
       -9223372036854775808.0},
      {"1e30", i32max, i64max, 1e30},
      // Texts around the length a number holds without a string of its own.
      {"0.300000000000000044409", 0, 0, 0.30000000000000004},
      {"-0.3000000000000000444089", 0, 0, -0.30000000000000004},
      {"12345678901234567890123456789e-20", 123456789, 123456789, 123456789.01234567},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = ParseJSONValue(c.text);
    ASSERT_NE(v, nullptr);
    const auto& n = v->As<TJSONNumber>();
    EXPECT_EQ(n.Value(), c.text);
    EXPECT_EQ(n.ToString(), c.text);
    EXPECT_EQ(n.AsInt(), c.asInt);
    EXPECT_EQ(n.AsInt64(), c.asInt64);
    EXPECT_DOUBLE_EQ(n.AsDouble(), c.asDouble);
  }
  // The parser refuses a number beyond the range of a double.
  EXPECT_EQ(ParseJSONValue("[1e400]"), nullptr);
}

TEST(JsonWriterTest, EscapesWhatJsonRequiresAndNothingElse) {
  TJSONObject o;
  o.AddPair("q\"b\\", "tab\t lf\n cr\r bs\b ff\f one\x01 us\x1F del\x7F / \xC3\xA9");
  // The invalid byte 0xFF is written as U+FFFD.
  o.AddPair("bad", std::string("x\xFFy"));
  o.AddPair("i", std::make_unique<TJSONNumber>(-42));
  o.AddPair("d", std::make_unique<TJSONNumber>(0.5));
  // A NaN number and an empty unique_ptr are both written as null.
  o.AddPair("nan", std::make_unique<TJSONNumber>(std::nan("")));
  o.AddPair("n", std::unique_ptr<TJSONValue>());
  auto arr = std::make_unique<TJSONArray>();
  // Add returns the array, so calls chain.
  arr->Add(std::make_unique<TJSONTrue>()).Add(std::make_unique<TJSONFalse>());
  o.AddPair("a", std::move(arr));
  const std::string expected =
      "{\"q\\\"b\\\\\":\"tab\\t lf\\n cr\\r bs\\b ff\\f one\\u0001 us\\u001F del\x7F / "
      "\xC3\xA9\",\"bad\":\"x\xEF\xBF\xBDy\",\"i\":-42,\"d\":0.5,\"nan\":null,\"n\":null,"
      "\"a\":[true,false]}";
  EXPECT_EQ(o.ToString(), expected);
  EXPECT_EQ(o.ToBytes(), expected);
  // Parsing the output restores the original string, control bytes included.
  auto back = ParseJSONValue(o.ToString());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->As<TJSONObject>().Pairs(0)->JsonValue()->Value(),
            "tab\t lf\n cr\r bs\b ff\f one\x01 us\x1F del\x7F / \xC3\xA9");
}

// Values of a class the library does not know write themselves; text that grows through
// escapes and then needs U+FFFD is written again whole, past the buffer's growth.
TEST(JsonWriterTest, ForeignValuesAndLongEscapedTexts) {
  // Overrides only WriteTo; the writer calls it for a value class it does not know.
  class TRawValue : public TJSONValue {
   public:
    void WriteTo(std::string& Out) const override { Out += "RAW"; }
  };
  TJSONObject o;
  o.AddPair("a", std::make_unique<TRawValue>());
  o.AddPair("b", std::make_unique<TJSONArray>());
  o.GetValue("b")
      ->As<TJSONArray>()
      .Add(std::make_unique<TRawValue>())
      .Add(std::make_unique<TJSONNumber>(1));
  EXPECT_EQ(o.ToString(), "{\"a\":RAW,\"b\":[RAW,1]}");

  std::string escaped;
  for (int i = 0; i < 1000; ++i) escaped += "\\u0001";
  // Each of the 1000 control bytes grows to six characters, and only then does the trailing 0xFF
  // need U+FFFD.
  const TJSONString controls(std::string(1000, '\x01') + "\xFF");
  EXPECT_EQ(controls.ToString(), "\"" + escaped + "\xEF\xBF\xBD\"");
  // Appending to text already there keeps it.
  std::string out = "prefix ";
  controls.WriteTo(out);
  EXPECT_EQ(out, "prefix \"" + escaped + "\xEF\xBF\xBD\"");
}

// A compact document of many values of every kind, larger than the first memory blocks a
// parse takes, so that the tree spans several of them.
std::string ManyValues(int count) {
  // Every item has a ".25" number, a long string and three literals, and the text has no blanks,
  // so ToString must give back exactly this text.
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += "{\"n\":" + std::to_string(i) + ".25,\"s\":\"item " + std::to_string(i) +
            " of a list long enough to leave the short-string buffer\",\"a\":[true,false,null]}";
  }
  return text + "]";
}

// Parsed trees are freed whole or after changes, on any thread, with nodes built by hand
// mixed in; under the sanitizers nothing may leak or be freed twice.
TEST(JsonMemoryTest, ParsedTreesLiveAndDieLikeBuiltOnes) {
  const std::string text = ManyValues(3000);
  auto tree = ParseJSONValue(text);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->ToString(), text);

  // Hand-built nodes added to parsed containers, written and freed with them.
  auto& first = tree->As<TJSONArray>().Items(0)->As<TJSONObject>();
  first.AddPair("added", std::make_unique<TJSONNumber>(7));
  first.GetValue("a")->As<TJSONArray>().Add(std::make_unique<TJSONString>("x"));
  // A tree from a separate parse is moved into this one and must be freed with it.
  tree->As<TJSONArray>().Add(ParseJSONValue("{\"other\":[1]}"));
  // Index 3 because "a" already held three literals; [3000] is the object just appended after
  // items 0 to 2999.
  EXPECT_EQ(tree->FindValue("[0].a[3]")->Value(), "x");
  EXPECT_EQ(tree->FindValue("[3000].other[0]")->Value(), "1");

  // Freed on another thread than the one that parsed it, while that one parses on.
  std::thread freeing([t = std::move(tree)]() mutable { t.reset(); });
  for (int i = 0; i < 20; ++i) EXPECT_NE(ParseJSONValue(ManyValues(50)), nullptr);
  freeing.join();

  // Trees parsed on several threads and freed on this one, in another order.
  std::vector<std::unique_ptr<TJSONValue>> trees(4);
  std::vector<std::thread> parsers;
  for (auto& slot : trees)
    parsers.emplace_back([&slot] { slot = ParseJSONValue(ManyValues(500)); });
  for (auto& t : parsers) t.join();
  // Freed in reverse order of the parse threads.
  for (auto it = trees.rbegin(); it != trees.rend(); ++it) {
    ASSERT_NE(*it, nullptr);
    EXPECT_EQ((*it)->As<TJSONArray>().Count(), 500);
    it->reset();
  }

  // Any node deleted through the base class.
  std::unique_ptr<TObject> asObject(ParseJSONValue("{\"a\":[1,\"b\"]}").release());
  asObject.reset();
  std::unique_ptr<TObject> pair(new TJSONPair("p", std::make_unique<TJSONTrue>()));
  EXPECT_EQ(pair->ClassName(), "TJSONPair");
}

// Classes of the caller's own get the alignment they ask for, on the heap and in place.
TEST(JsonMemoryTest, CallersClassesKeepTheirAlignment) {
  struct alignas(16) TWide : TJSONValue {
    long double Wide = 1;
    void WriteTo(std::string& Out) const override { Out += "1"; }
  };
  struct alignas(64) TLine : TJSONValue {
    char Line[64] = {};
    void WriteTo(std::string& Out) const override { Out += "2"; }
  };
  TJSONArray a;
  for (int i = 0; i < 8; ++i) {
    auto wide = std::make_unique<TWide>();
    auto line = std::make_unique<TLine>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(line.get()) % 64, 0u);
    a.Add(std::move(wide)).Add(std::move(line));
  }
  EXPECT_EQ(a.ToString(), "[1,2,1,2,1,2,1,2,1,2,1,2,1,2,1,2]");

  // A stack buffer sized and aligned for TJSONString; the object built in it must be destroyed by
  // an explicit destructor call, since delete must not be used on this memory.
  alignas(TJSONString) unsigned char buffer[sizeof(TJSONString)];
  auto* inPlace = new (buffer) TJSONString("in place");
  EXPECT_EQ(inPlace->ToString(), "\"in place\"");
  inPlace->~TJSONString();
}

// A document that fails late, after thousands of values were built, frees all of them.
TEST(JsonMemoryTest, FailingLateFreesWhatWasBuilt) {
  const std::string body = ManyValues(2000);
  // Cutting the final "]" leaves 2000 finished items that the failing parse must free.
  const std::string open = body.substr(0, body.size() - 1);  // without the closing bracket
  struct Case {
    const char* name;
    std::string text;
  } const cases[] = {
      {"unclosed", open},
      {"bad value at the end", open + ",tru]"},
      {"bad name deep inside", open + ",{\"a\":[{\"b\":{c:1}}]}]"},
      {"text after the value", body + " 1"},
      {"number out of range", open + ",{\"a\":[1e999]}]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseJSONValue(c.text), nullptr);
  }
}

// The public JSONTestSuite: every y_ document parses and every n_ document gives nil.
TEST(JsonConformanceTest, JSONTestSuite) {
  const std::filesystem::path folder =
      std::string(NEPHORA_TEST_DATA) + "/JSONTestSuite/test_parsing";
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Only y_ and n_ files are checked; any other prefix is skipped.
    if (name.size() < 2 || (name[0] != 'y' && name[0] != 'n')) continue;
    SCOPED_TRACE(name);
    const std::string text = ReadFileBytes(entry.path().string());
    const bool accepted = ParseJSONValue(text) != nullptr;
    EXPECT_EQ(accepted, name[0] == 'y');
    ++checked;
  }
  // Guards against a missing or empty folder passing without checking anything.
  EXPECT_GT(checked, 250);
}

}  // namespace
}  // namespace nephora
