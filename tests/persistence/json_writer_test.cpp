/*
 * Checks the text that TCloudJSONWriter produces, mostly through testing::WriteJSON, which runs a
 * builder callback on a writer (optionally with an indent length) and returns what reached the
 * stream. Some tests compare exact compact and CR LF indented layouts. The misuse tests check that
 * each wrong call raises its own exception class and message at that call, and that the writer
 * stays usable afterwards. Others cover buffering: a name is held until its value arrives, and the
 * text reaches the stream at the stream's position only when the writer is destroyed. The number
 * tests compare internal::FormatFloatDot and FormatFloatDot15 with TCloudUtils::FloatToStrDot and
 * StrToFloatDot over fixed cases and many random doubles.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "JsonTestUtil.h"
#include "persistence/CloudJSONWriter.h"
#include "persistence/CloudUtils.h"
#include "persistence/internal/FloatText.h"
#include "platform/objects/Streams.h"

namespace nephora {
namespace {

using testing::WriteJSON;
using W = TCloudJSONWriter;

// Shared by the compact and indented tests, so both layouts come from the same calls. Close
// follows the closed root; Close with nothing written, or with a container still open, raises
// instead.
void BoxDocument(W& w) {
  w.WriteBeginObject()
      .WriteName("Name")
      .WriteString("Box")
      .WriteName("Size")
      .WriteInteger(40)
      .WriteName("Tags")
      .WriteBeginArray()
      .WriteString("red")
      .WriteString("blue")
      .WriteEndArray()
      .WriteName("Items")
      .WriteBeginArray()
      .WriteEndArray()
      .WriteEndObject();
  w.Close();
}

TEST(JsonWriter, CompactDocumentHasNoWhitespace) {
  EXPECT_EQ(WriteJSON(BoxDocument), R"({"Name":"Box","Size":40,"Tags":["red","blue"],"Items":[]})");
}

// At indent 2 each member sits on its own line at two spaces per depth, a name is followed by a
// colon and one space, and an empty array stays as [] on its member's line.
TEST(JsonWriter, IndentedDocumentBreaksLinesWithCrLf) {
  EXPECT_EQ(WriteJSON(BoxDocument, 2),
            "{\r\n"
            "  \"Name\": \"Box\",\r\n"
            "  \"Size\": 40,\r\n"
            "  \"Tags\": [\r\n"
            "    \"red\",\r\n"
            "    \"blue\"\r\n"
            "  ],\r\n"
            "  \"Items\": []\r\n"
            "}");
}

// An empty object written as a member value prints as {} right after its name; at indent 4 its
// parent object opens at four spaces and its member at eight.
TEST(JsonWriter, EmptyObjectMemberStaysOnItsLine) {
  EXPECT_EQ(WriteJSON(
                [](W& w) {
                  w.WriteBeginArray().WriteBeginObject().WriteName("a").WriteBeginObject();
                  w.WriteEndObject().WriteEndObject().WriteEndArray();
                },
                4),
            "[\r\n    {\r\n        \"a\": {}\r\n    }\r\n]");
}

TEST(JsonWriter, ScalarsAndEscaping) {
  EXPECT_EQ(WriteJSON([](W& w) {
              w.WriteBeginArray()
                  .WriteBoolean(true)
                  .WriteBoolean(false)
                  .WriteNull()
                  .WriteInteger(std::numeric_limits<std::int64_t>::min())
                  .WriteInteger(std::numeric_limits<std::int64_t>::max())
                  .WriteDouble(0.5)
                  .WriteDouble(-1.25)
                  .WriteDouble(2)
                  .WriteDouble(1e20)
                  .WriteDouble(0.1 + 0.2)
                  .WriteString("a\"b\\c/\x01\n\xC3\xA9\xF0\x9F\x98\x80")
                  .WriteRawString("a\"b")
                  .WriteEndArray();
            }),
            R"([true,false,null,-9223372036854775808,9223372036854775807,0.5,-1.25,2,1E20,)"
            R"(0.30000000000000004,"a\u0022b\u005Cc/\u0001\u000A\u00E9\uD83D\uDE00","a"b"])");
}

// Names get the same escaping as string values.
TEST(JsonWriter, NamesAreEscaped) {
  EXPECT_EQ(WriteJSON([](W& w) {
              w.WriteBeginObject().WriteName("k\"\xC3\xBC").WriteNull().WriteEndObject();
            }),
            R"({"k\u0022\u00FC":null})");
}

// Default indent is 0, meaning compact output; a negative length is stored as 0.
TEST(JsonWriter, IndentLengthReadsBack) {
  TMemoryStream stream;
  W w(stream);
  EXPECT_EQ(w.IndentLength(), 0);
  w.SetIndentLength(4);
  EXPECT_EQ(w.IndentLength(), 4);
  w.SetIndentLength(-3);
  EXPECT_EQ(w.IndentLength(), 0);
}

// Each misuse raises its own exception at the call that shows it, with the fixed text.
TEST(JsonWriter, MisuseRaisesAtTheCallThatShowsIt) {
  // setup runs outside the try and is asserted not to throw, so only the failing call's exception
  // is matched against message. Note that a value in an object without a name reports invalid
  // nesting, and a name inside an array is accepted by WriteName and raised only by the value that
  // follows.
  struct Case {
    const char* name;
    std::function<void(W&)> setup;  // must not throw
    std::function<void(W&)> failing;
    const char* message;
  } const cases[] = {
      {"scalar as top-level value", [](W&) {}, [](W& w) { w.WriteString("x"); },
       "Object or array expected as top-level value"},
      {"second root", [](W& w) { w.WriteBeginObject().WriteEndObject(); },
       [](W& w) { w.WriteBeginObject(); }, "Multiple root values not allowed"},
      {"value in object without name", [](W& w) { w.WriteBeginObject(); },
       [](W& w) { w.WriteInteger(1); },
       "Invalid nesting. Not all arrays/objects were properly closed."},
      {"wrong closing bracket", [](W& w) { w.WriteBeginObject(); }, [](W& w) { w.WriteEndArray(); },
       "Invalid nesting. Not all arrays/objects were properly closed."},
      {"closing bracket at document level", [](W& w) { w.WriteBeginArray().WriteEndArray(); },
       [](W& w) { w.WriteEndArray(); },
       "Invalid nesting. Not all arrays/objects were properly closed."},
      {"close with open container", [](W& w) { w.WriteBeginArray(); }, [](W& w) { w.Close(); },
       "Invalid nesting. Not all arrays/objects were properly closed."},
      {"close before anything", [](W&) {}, [](W& w) { w.Close(); },
       "Invalid nesting. Not all arrays/objects were properly closed."},
      {"empty name", [](W& w) { w.WriteBeginObject(); }, [](W& w) { w.WriteName(""); },
       "Cannot write empty name"},
      {"two names in a row", [](W& w) { w.WriteBeginObject().WriteName("a"); },
       [](W& w) { w.WriteName("b"); }, "Json value missing"},
      {"end object after name", [](W& w) { w.WriteBeginObject().WriteName("a"); },
       [](W& w) { w.WriteEndObject(); }, "Json value missing"},
      {"end array after name in object", [](W& w) { w.WriteBeginObject().WriteName("a"); },
       [](W& w) { w.WriteEndArray(); },
       "Invalid nesting. Not all arrays/objects were properly closed."},
      {"name inside array, raised by the value", [](W& w) { w.WriteBeginArray().WriteName("a"); },
       [](W& w) { w.WriteString("v"); }, "Cannot write name in current Json scope"},
      {"NaN", [](W& w) { w.WriteBeginArray(); },
       [](W& w) { w.WriteDouble(std::numeric_limits<double>::quiet_NaN()); },
       "Invalid Json value: NaN and infinity not allowed"},
      {"infinity", [](W& w) { w.WriteBeginArray(); },
       [](W& w) { w.WriteDouble(-std::numeric_limits<double>::infinity()); },
       "Invalid Json value: NaN and infinity not allowed"},
      {"close with a name left over",
       [](W& w) { w.WriteBeginArray().WriteEndArray().WriteName("x"); }, [](W& w) { w.Close(); },
       "Json value missing"},
  };
  // A fresh stream and writer per case, so no state carries over from an earlier case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream;
    W w(stream);
    ASSERT_NO_THROW(c.setup(w));
    try {
      c.failing(w);
      // Reached only when the failing call returned normally.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// One writer is walked through several misuses; after each exception it stays usable, e.g. the
// rejected empty name leaves the object open so WriteName("a") still succeeds.
TEST(JsonWriter, ExceptionClassesMatchTheirMisuse) {
  TMemoryStream stream;
  W w(stream);
  EXPECT_THROW(w.WriteNull(), W::EObjectOrArrayExpected);
  w.WriteBeginObject();
  EXPECT_THROW(w.WriteName(""), W::EEmptyName);
  EXPECT_THROW(w.WriteBoolean(true), W::EInvalidNesting);
  w.WriteName("a");
  EXPECT_THROW(w.WriteName("b"), W::EMissingValue);
  // WriteName inside the array is accepted here; the error surfaces with the next value.
  w.WriteBeginArray().WriteName("n");
  EXPECT_THROW(w.WriteInteger(1), W::ECannotWriteName);
  // The pending name is still there, yet NaN raises EInvalidValue, so the value is checked before
  // the scope.
  EXPECT_THROW(w.WriteDouble(NAN), W::EInvalidValue);
}

// 255 nested arrays are allowed and the 256th raises ETooManyDepthLevels without counting as
// opened: 255 closes bring the depth back to zero and Close succeeds.
TEST(JsonWriter, DepthLimitIs255OpenContainers) {
  TMemoryStream stream;
  W w(stream);
  for (int i = 0; i < 255; ++i) w.WriteBeginArray();
  EXPECT_THROW(w.WriteBeginArray(), W::ETooManyDepthLevels);
  for (int i = 0; i < 255; ++i) w.WriteEndArray();
  EXPECT_NO_THROW(w.Close());
}

TEST(JsonWriter, TextReachesTheStreamOnlyWhenDestroyed) {
  TMemoryStream stream;
  stream.WriteBuffer("xy", 2);  // the writer appends at the stream's position
  {
    W w(stream);
    w.WriteBeginArray().WriteInteger(1).WriteEndArray();
    // While the writer lives, the stream still holds only the two prefix bytes; the writer's text
    // is buffered.
    EXPECT_EQ(stream.Size(), 2);
  }
  EXPECT_EQ(std::string(stream.Memory(), 5), "xy[1]");
}

// A writer that wrote nothing adds nothing to the stream.
TEST(JsonWriter, NothingWrittenCopiesNothing) {
  EXPECT_EQ(WriteJSON([](W&) {}), "");
}

TEST(JsonWriter, PartialDocumentLandsInStreamWhenAnExceptionPasses) {
  TMemoryStream stream;
  try {
    W w(stream);
    // The destructor still runs while the exception unwinds, which is what flushes the buffered
    // text.
    w.WriteBeginObject().WriteName("a").WriteInteger(1);
    w.WriteInteger(2);  // no name: raises while the writer is alive
  } catch (const W::EInvalidNesting&) {
  }
  // Everything before the failing call reaches the stream; the document stays unfinished.
  EXPECT_EQ(std::string(stream.Memory(), static_cast<std::size_t>(stream.Size())), R"({"a":1)");
}

// A name reaches the stream only together with its value.
TEST(JsonWriter, PendingNameIsNotWrittenWithoutItsValue) {
  // Only the brace appears: "a" never gets a value, so neither it nor its colon is written.
  EXPECT_EQ(WriteJSON([](W& w) { w.WriteBeginObject().WriteName("a"); }), "{");
  // After "a":null, the dangling "b" is dropped along with the comma that would precede it.
  EXPECT_EQ(WriteJSON([](W& w) { w.WriteBeginObject().WriteName("a").WriteNull().WriteName("b"); }),
            R"({"a":null)");
  // Failed calls after a name leave it pending, so the later integer pairs with "a".
  EXPECT_EQ(WriteJSON([](W& w) {
              w.WriteBeginObject().WriteName("a");
              EXPECT_THROW(w.WriteName("b"), W::EMissingValue);
              EXPECT_THROW(w.WriteDouble(INFINITY), W::EInvalidValue);
              w.WriteInteger(1).WriteEndObject();
            }),
            R"({"a":1})");
}

// Both builds start compact and switch to indent 3 after member "a". The comma after null was
// written compact, while the line break before "b" uses the new indent. changedLate shows that a
// name held pending is laid out with the indent in force when its value arrives.
TEST(JsonWriter, IndentChangedBetweenNameAndValue) {
  const std::string expected = WriteJSON(
      [](W& w) {
        w.WriteBeginObject().WriteName("a").WriteNull();
        w.SetIndentLength(3);
        w.WriteName("b").WriteBeginArray().WriteEndArray().WriteEndObject();
      },
      0);
  const std::string changedLate = WriteJSON(
      [](W& w) {
        w.WriteBeginObject().WriteName("a").WriteNull().WriteName("b");
        w.SetIndentLength(3);
        w.WriteBeginArray().WriteEndArray().WriteEndObject();
      },
      0);
  EXPECT_EQ(changedLate, expected);
  EXPECT_EQ(expected, "{\"a\":null,\r\n   \"b\": []\r\n}");
}

TEST(JsonWriter, LargeDocumentIsCopiedWhole) {
  // 3 MiB plus 17 gives three full blocks and a 17-byte tail; the x characters need no escaping,
  // so output length is predictable.
  const std::string text(3 * 1048576 + 17, 'x');  // crosses the 1 MiB transfer blocks
  const std::string out =
      WriteJSON([&](W& w) { w.WriteBeginArray().WriteString(text).WriteEndArray(); });
  EXPECT_EQ(out, "[\"" + text + "\"]");
}

// Texts of every length and mix, as values and as names, come out as EscapeString has them.
TEST(JsonWriter, TextIsEscapedLikeEscapeString) {
  // Plain ASCII, JSON-special characters, two control bytes, UTF-8 sequences of two, three and
  // four bytes, and a lone \xFF byte.
  const std::string pieces[] = {"ab",
                                "Z",
                                " ",
                                "\"",
                                "\\",
                                "/",
                                "\x01",
                                "\x7F",
                                "\xC3\xA9",
                                "\xE6\x97\xA5",
                                "\xF0\x9F\x98\x80",
                                "\xFF",
                                "~"};
  // Fixed seeds keep the random texts the same on every run.
  std::mt19937 rng(11);
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    // Each text has 0 to 23 pieces; three picks in four are "ab" or "Z", the rest any piece.
    const int count = static_cast<int>(rng() % 24);
    for (int k = 0; k < count; ++k)
      text += rng() % 4 ? pieces[rng() % 2] : pieces[rng() % std::size(pieces)];
    texts.push_back(text);
  }
  std::string expected = "{";
  for (const auto& t : texts) {
    // Empty texts are skipped on both sides because an empty name raises EEmptyName.
    if (t.empty()) continue;
    expected +=
        "\"" + TCloudUtils::EscapeString(t) + "\":\"" + TCloudUtils::EscapeString(t) + "\",";
  }
  // Turns the trailing comma into the closing brace.
  expected.back() = '}';
  EXPECT_EQ(WriteJSON([&](W& w) {
              w.WriteBeginObject();
              for (const auto& t : texts)
                if (!t.empty()) w.WriteName(t).WriteString(t);
              w.WriteEndObject();
            }),
            expected);
}

// Values are 0, the int64 extremes, each power of ten up to 10^18 with its neighbours and their
// negations, and 1000 random 64-bit values shifted right by 0 to 63 bits so every magnitude
// occurs; std::to_string gives the expected text.
TEST(JsonWriter, IntegersAreWrittenInDecimal) {
  std::vector<std::int64_t> values = {0, std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max()};
  for (int exponent = 0; exponent <= 18; ++exponent) {
    std::int64_t p = 1;
    for (int i = 0; i < exponent; ++i) p *= 10;
    for (std::int64_t v : {p - 1, p, p + 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  std::mt19937_64 rng(3);
  for (int i = 0; i < 1000; ++i) values.push_back(static_cast<std::int64_t>(rng()) >> (rng() % 64));
  std::string expected = "[";
  for (std::int64_t v : values) expected += std::to_string(v) + ",";
  expected.back() = ']';
  EXPECT_EQ(WriteJSON([&](W& w) {
              w.WriteBeginArray();
              for (std::int64_t v : values) w.WriteInteger(v);
              w.WriteEndArray();
            }),
            expected);
}

// The writer's float text reads back as the same double with the fewest digits, and is
// FloatToStrDot's text wherever 15 significant digits hold the value.
TEST(JsonWriter, DoubleTextIsTheShortestThatReadsBack) {
  // 9007199254740993.0 is not representable and the literal becomes 2^53, hence ...992E15. 1e15
  // switches to exponent form while 123456789012345.67 stays positional. 5e-324 keeps its
  // fifteen-digit text because that already reads back, and -0.0 prints as 0.
  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {2.0 / 3, "0.6666666666666666"},
      {-12.345678901234567, "-12.345678901234567"},
      {9007199254740993.0, "9.007199254740992E15"},
      {123456789012345.67, "123456789012345.67"},
      {1e15, "1E15"},
      {1.7976931348623157e308, "1.7976931348623157E308"},
      {5e-324, "4.94065645841247E-324"},  // fifteen digits read back: kept
      {2.2250738585072014e-308, "2.2250738585072014E-308"},
      {0.0001234567890123456, "0.0001234567890123456"},
      {2.5e-5, "2.5E-5"},
      {-0.0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buf[internal::kFloatTextSize];
    // The formatter's text in buf must equal the writer's output and read back exactly through
    // StrToFloatDot.
    EXPECT_EQ(std::string(buf, internal::FormatFloatDot(c.value, buf)), c.text);
    EXPECT_EQ(WriteJSON([&](W& w) { w.WriteBeginArray().WriteDouble(c.value).WriteEndArray(); }),
              std::string("[") + c.text + "]");
    EXPECT_EQ(TCloudUtils::StrToFloatDot(c.text), c.value);
  }
}

// A float property's text: FloatToStrDot's 15 significant digits, cut toward zero where
// rounding would pass the largest value of the property's type.
TEST(JsonWriter, FloatPropertyTextHasFifteenDigitsWithinItsType) {
  // FormatFloatDot15 gives 15 significant digits, so 0.30000000000000004 becomes 0.3. At a limit
  // it cuts toward zero: DBL_MAX rounded would give ...232E308, past DBL_MAX, so it is cut to
  // ...231. FLT_MAX is cut to ...528 under the FLT_MAX limit but rounds to ...529 under DBL_MAX.
  struct Case {
    double value;
    double limit;
    const char* text;
  } const cases[] = {
      {0.1, DBL_MAX, "0.1"},
      {0.30000000000000004, DBL_MAX, "0.3"},
      {static_cast<double>(0.1f), FLT_MAX, "0.100000001490116"},
      {-12.345678901234567, DBL_MAX, "-12.3456789012346"},
      {123456789012345678.0, DBL_MAX, "1.23456789012346E17"},
      {1e15, DBL_MAX, "1E15"},
      {2.5e-5, DBL_MAX, "2.5E-5"},
      {5e-324, DBL_MAX, "4.94065645841247E-324"},
      {-0.0, DBL_MAX, "0"},
      {DBL_MAX, DBL_MAX, "1.79769313486231E308"},  // rounded up it would pass DBL_MAX
      {-DBL_MAX, DBL_MAX, "-1.79769313486231E308"},
      {static_cast<double>(FLT_MAX), FLT_MAX, "3.40282346638528E38"},
      {static_cast<double>(FLT_MAX), DBL_MAX, "3.40282346638529E38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buf[internal::kFloatTextSize];
    const std::string text(buf, internal::FormatFloatDot15(c.value, c.limit, buf));
    EXPECT_EQ(text, c.text);
    // Whatever the text, reading it back must stay within the property type's range.
    EXPECT_LE(std::fabs(TCloudUtils::StrToFloatDot(text)), c.limit);
  }
}

// Each loop adds up to four values: a random bit pattern if finite, a uniform value in [-1000,
// 1000), that value rounded to six decimals, and a power of ten from the same draw divided by 25.
TEST(JsonWriter, DoubleTextReadsBackAndKeepsFifteenDigitText) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                0.1,
                                1e15,
                                999999999999999.0,
                                1e-5,
                                0.0001,
                                1.5e-7,
                                123456789012345678.0,
                                5e-324,
                                1.7976931348623157e308,
                                0.30000000000000004,
                                9.9999999999999995,
                                2.5e-5,
                                0.000123456789012345678};
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> unit(-1000, 1000);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
    values.push_back(unit(rng));
    values.push_back(std::round(unit(rng) * 1e6) / 1e6);
    values.push_back(std::pow(10.0, unit(rng) / 25));  // 1E-40 .. 1E40, every decade
  }
  // Sixteen-digit decimals ending in 5 sit on the rounding boundary of the 15th digit.
  for (int i = 0; i < 50000; ++i) {
    // A leading digit 1 to 9, fourteen more digits and a final 5 make sixteen significant digits;
    // exponents run from -20 to 19.
    std::string text = std::to_string(rng() % 9 + 1) + ".";
    for (int k = 0; k < 14; ++k) text += static_cast<char>('0' + rng() % 10);
    text += "5e" + std::to_string(static_cast<int>(rng() % 40) - 20);
    double d;
    std::from_chars(text.data(), text.data() + text.size(), d);
    values.push_back(d);
  }
  auto readsBack = [](const std::string& text, double v) {
    double back = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
    // The whole text must be consumed. Because == treats 0.0 and -0.0 as equal, the text "0"
    // passes for -0.0.
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && back == v;
  };
  int longer = 0;
  for (double v : values) {
    char buf[internal::kFloatTextSize];
    const std::string text(buf, internal::FormatFloatDot(v, buf));
    ASSERT_TRUE(readsBack(text, v)) << text;
    // Fifteen digits that read back are what FloatToStrDot writes; only values that need
    // more digits differ from it.
    const std::string fifteen = TCloudUtils::FloatToStrDot(v);
    // Where FloatToStrDot's fifteen digits read back, the writer's text must be identical;
    // otherwise the value needs more digits and is counted.
    if (readsBack(fifteen, v))
      ASSERT_EQ(text, fifteen) << std::hexfloat << v;
    else
      ++longer;
  }
  // Shows that the longer-text path was exercised at least once.
  EXPECT_GT(longer, 0);
}

}  // namespace
}  // namespace nephora
