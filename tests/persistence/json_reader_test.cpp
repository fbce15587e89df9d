/*
 * Checks the streaming JSON reader two ways: WalkJSON turns a whole document into a
 * space-separated token log, and a reader from MakeReader is driven one typed read at a time. In
 * the log, names are marked n:, strings s:, integers i: and doubles d: printed to six decimals,
 * and each bracket and keyword stands alone. A typed read that meets a token of another kind
 * raises and leaves that token unread, so the next read can take it in its own form. Output from
 * WriteJSON is walked again to check that whatever the writer produces reads back.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "JsonTestUtil.h"
#include "persistence/CloudJSONReader.h"
#include "platform/objects/Streams.h"

namespace nephora {
namespace {

using testing::MakeReader;
using testing::WalkJSON;
using testing::WriteJSON;
using R = TCloudJSONReader;

// Each case gives a document and the exact log WalkJSON must return, so token order and decoded
// values are compared at once. The lenient choices show here too: keywords in any case and raw
// control bytes are taken, and a lone surrogate or an invalid UTF-8 byte each become the three
// bytes of U+FFFD.
TEST(JsonReader, TokenSequences) {
  struct Case {
    const char* name;
    std::string input;
    std::string log;
  } const cases[] = {
      {"empty object", "{}", "{ } "},
      {"members of every kind",
       R"({"s":"x","i":-12,"d":1.5,"t":true,"f":false,"n":null,"a":[],"o":{}})",
       "{ n:s s:x n:i i:-12 n:d d:1.500000 n:t true n:f false n:n null n:a [ ] n:o { } } "},
      {"blanks everywhere", " [ 1 , 2 ] ", "[ i:1 i:2 ] "},
      {"byte-order mark skipped", "\xEF\xBB\xBF{\"a\":[]}", "{ n:a [ ] } "},
      {"tabs, CR LF and form feeds", "\t\r\n[\f1\t,\r\n2\f]\r\n", "[ i:1 i:2 ] "},
      {"indented, ends with its bracket", "{\r\n  \"a\": [\r\n    1\r\n  ]\r\n}",
       "{ n:a [ i:1 ] } "},
      {"keywords in any case", "[TRUE, Null, fAlse]", "[ true null false ] "},
      {"escapes", R"(["a\"b\\c\/\b\f\n\r\t\u00e9\u00E9\uD83D\uDE00"])",
       "[ s:a\"b\\c/\b\f\n\r\t\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80 ] "},
      {"two backslashes", R"(["\\"])", "[ s:\\ ] "},
      {"lone surrogate", R"(["\uD800x"])", "[ s:\xEF\xBF\xBDx ] "},
      {"raw control characters kept", "[\"a\tb\x01\"]", "[ s:a\tb\x01 ] "},
      {"UTF-8 passes through", "[\"\xE6\x97\xA5\xE6\x9C\xAC\"]", "[ s:\xE6\x97\xA5\xE6\x9C\xAC ] "},
      {"invalid UTF-8 becomes U+FFFD", "[\"a\xFF\xC3\"]", "[ s:a\xEF\xBF\xBD\xEF\xBF\xBD ] "},
      {"many invalid bytes before an escape", "[\"" + std::string(5000, '\xFF') + "\\n\"]",
       [] {
         // The expected log repeats the three-byte replacement once per invalid byte, 5000 times,
         // before the newline the escape decodes to.
         std::string log = "[ s:";
         for (int i = 0; i < 5000; ++i) log += "\xEF\xBF\xBD";
         return log + "\n ] ";
       }()},
      {"leading blank kept in string", R"([" a "])", "[ s: a  ] "},
      {"escaped names", R"({"a\u0062":1})", "{ n:ab i:1 } "},
      {"zero and minus zero", "[0,-0]", "[ i:0 i:0 ] "},
      {"number forms", "[1e5,-0.5E-3,2E+1,0.25,123456789012345678,1234567890123456789]",
       "[ i:100000 d:-0.000500 i:20 d:0.250000 i:123456789012345678 i:1234567890123456789 ] "},
      {"64-bit limits", "[9223372036854775807,-9223372036854775808]",
       "[ i:9223372036854775807 i:-9223372036854775808 ] "},
      {"nested", R"([[[]],{"a":{"b":[{}]}}])", "[ [ [ ] ] { n:a { n:b [ { } ] } } ] "},
      {"long string", "[\"" + std::string(100, 'x') + "\xC3\xA9" + std::string(40, 'y') + "\"]",
       "[ s:" + std::string(100, 'x') + "\xC3\xA9" + std::string(40, 'y') + " ] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WalkJSON(c.input), c.log);
  }
}

// Each malformed input must raise with exactly this message, which fixes which fault is reported
// first: "[1," and "[" report a missing value, while "[true" reports an unterminated array.
TEST(JsonReader, MalformedInputRaisesAtTheFault) {
  // A number token of 255 characters is refused, while the 254-digit text below is still read.
  const std::string longNumber = "[" + std::string(255, '1') + "]";
  const std::string longestNumber = "[" + std::string(254, '1') + "]";
  struct Case {
    const char* name;
    std::string input;
    const char* message;
  } const cases[] = {
      {"empty input", "", "Object or array expected as top-level value"},
      {"whitespace only", " \t\r\n", "Object or array expected as top-level value"},
      {"byte-order mark only", "\xEF\xBB\xBF", "Object or array expected as top-level value"},
      {"byte-order mark after a blank", " \xEF\xBB\xBF[]",
       "Object or array expected as top-level value"},
      {"second byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBF[]",
       "Object or array expected as top-level value"},
      {"string as document", R"("a")", "Object or array expected as top-level value"},
      {"number as document", "12", "Object or array expected as top-level value"},
      {"keyword as document", "true", "Object or array expected as top-level value"},
      {"bracket as document", "]", "Value expected but invalid character found"},
      {"two roots", "[1] [2]", "Multiple root values not allowed"},
      {"text after root", "{}x", "Multiple root values not allowed"},
      {"missing colon", R"({"a" 1})", "Colon expected"},
      {"comma before brace", R"({"a":1,})", "Name expected"},
      {"unquoted name", "{a:1}", "Name expected"},
      {"missing comma in array", "[1 2]", "Unterminated array"},
      {"missing comma in object", R"({"a":1 "b":2})", "Unterminated object"},
      {"comma first", "[,1]", "Value expected but invalid character found"},
      {"comma last", "[1,]", "Value expected but invalid character found"},
      {"broken keyword", "[tru]", "Value expected but invalid character found"},
      {"keyword run on", "[trues]", "Value expected but invalid character found"},
      {"quote after keyword", "[true\"]", "Value expected but invalid character found"},
      {"leading zero", "[01]", "Value expected but invalid character found"},
      {"lone minus", "[-]", "Value expected but invalid character found"},
      {"no fraction digits", "[1.]", "Value expected but invalid character found"},
      {"no exponent digits", "[2e]", "Value expected but invalid character found"},
      {"no exponent digits after sign", "[3e+]", "Value expected but invalid character found"},
      {"plus sign", "[+1]", "Value expected but invalid character found"},
      {"number too long", longNumber, "Value expected but invalid character found"},
      {"single quotes", "['a']", "Value expected but invalid character found"},
      {"input ends in keyword", "[nul", "End of JSON input reached."},
      {"input ends in number", "[12", "End of JSON input reached."},
      {"input ends in string", "[\"abc", "End of JSON input reached."},
      {"input ends after backslash", "[\"abc\\", "End of JSON input reached."},
      {"input ends after escaped quote", "[\"abc\\\"", "End of JSON input reached."},
      {"input ends in name", "{\"ab", "End of JSON input reached."},
      {"input ends after comma", "[1,", "Value expected but invalid character found"},
      {"input ends after open", "[", "Value expected but invalid character found"},
      {"input ends after value", "[true", "Unterminated array"},
      {"bad escape", R"(["a\x"])", "Invalid code at position 1"},
      {"short unicode escape", R"(["\u12"])", "Invalid code at position 0"},
      {"bad escape in name", R"({"\q":1})", "Invalid code at position 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      WalkJSON(c.input);
      // Reaching this line means the input was accepted, which every case here forbids.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // The 254-digit integer is too big for 64 bits, so it comes back as a double, the same one
  // std::stod gives for those digits.
  EXPECT_EQ(WalkJSON(longestNumber),
            "[ d:" + std::to_string(std::stod(std::string(254, '1'))) + " ] ");
}

// Each fault has its own exception class; end of input is raised with the stream reader's class,
// not the token reader's.
TEST(JsonReader, ExceptionClasses) {
  EXPECT_THROW(WalkJSON("[1] [2]"), R::EMultipleRootNotAllowed);
  EXPECT_THROW(WalkJSON("1"), R::EObjectOrArrayExpected);
  EXPECT_THROW(WalkJSON("[1 2]"), R::EUnterminatedArray);
  EXPECT_THROW(WalkJSON(R"({"a":1 "b":2})"), R::EUnterminatedObject);
  EXPECT_THROW(WalkJSON("{1}"), R::ENameExpected);
  EXPECT_THROW(WalkJSON(R"({"a"})"), R::EColonExpected);
  EXPECT_THROW(WalkJSON("[x]"), R::EExpectedValue);
  EXPECT_THROW(WalkJSON("[nul"), TCloudJSONStreamReader::EEndOfInputReached);
}

// Inside the empty object HasNext is false, but at the end of the document it is true, so Eof or a
// Peek of jstoEOF is what tells that reading is done.
TEST(JsonReader, EmptyObjectThenEndOfDocument) {
  auto r = MakeReader(" {} ");
  EXPECT_EQ(r->Peek(), jstoBeginObject);
  r->ReadBeginObject();
  EXPECT_FALSE(r->HasNext());
  r->ReadEndObject();
  EXPECT_EQ(r->Peek(), jstoEOF);
  EXPECT_TRUE(r->Eof());
  EXPECT_TRUE(r->HasNext());
}

// Each typed read raises EInvalidStateException naming the number tied to that read; ReadInteger
// and ReadInt64 share 11.
TEST(JsonReader, TypedReadOfAnotherTokenNamesTheExpectedState) {
  struct Case {
    const char* name;
    std::function<void(R&)> read;
    int expected;
  } const cases[] = {
      {"ReadBeginObject", [](R& r) { r.ReadBeginObject(); }, 1},
      {"ReadEndObject", [](R& r) { r.ReadEndObject(); }, 2},
      {"ReadBeginArray", [](R& r) { r.ReadBeginArray(); }, 3},
      {"ReadEndArray", [](R& r) { r.ReadEndArray(); }, 4},
      {"ReadBoolean", [](R& r) { r.ReadBoolean(); }, 5},
      {"ReadNull", [](R& r) { r.ReadNull(); }, 7},
      {"ReadString", [](R& r) { r.ReadString(); }, 8},
      {"ReadName", [](R& r) { r.ReadName(); }, 10},
      {"ReadInt64", [](R& r) { r.ReadInt64(); }, 11},
      {"ReadInteger", [](R& r) { r.ReadInteger(); }, 11},
      {"ReadDouble", [](R& r) { r.ReadDouble(); }, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The token after "[" is one the read does not take.
    auto r = MakeReader(c.expected == 7 ? "[true]" : "[null]");
    r->ReadBeginArray();
    try {
      c.read(*r);
      ADD_FAILURE() << "no exception";
    } catch (const R::EInvalidStateException& e) {
      EXPECT_EQ(e.Message(),
                "Invalid Json parser state. Expected state: " + std::to_string(c.expected));
    }
  }
}

// A failed typed number read leaves the token unread, so each throw below is followed by a read
// that takes the same token in another form.
TEST(JsonReader, TypedNumberReads) {
  {
    auto r = MakeReader("[9223372036854775808]");  // one more than the largest 64-bit integer
    r->ReadBeginArray();
    EXPECT_THROW(r->ReadInt64(), R::EInvalidStateException);
    EXPECT_EQ(r->ReadString(), "9223372036854775808");  // still there, as text
    r->ReadEndArray();
  }
  {
    auto r = MakeReader("[1.5e3, 1.5, 2147483648, \"12\", 12, -2147483648, 2.5]");
    r->ReadBeginArray();
    // 1.5e3 has a whole value, so it reads as the integer 1500.
    EXPECT_EQ(r->ReadInt64(), 1500);
    EXPECT_THROW(r->ReadInteger(), R::EInvalidStateException);
    EXPECT_EQ(r->ReadDouble(), 1.5);
    // 2147483648 is one past the 32-bit maximum, so ReadInteger raises while ReadInt64 takes it.
    EXPECT_THROW(r->ReadInteger(), R::EInvalidStateException);
    EXPECT_EQ(r->ReadInt64(), 2147483648);
    // The quoted "12" is read as an integer, and the bare 12 after it is read as text.
    EXPECT_EQ(r->ReadInteger(), 12);
    EXPECT_EQ(r->ReadString(), "12");
    EXPECT_EQ(r->ReadInteger(), std::numeric_limits<std::int32_t>::min());
    EXPECT_THROW(r->ReadInt64(), R::EInvalidStateException);  // halves are not whole numbers
    EXPECT_EQ(r->ReadDouble(), 2.5);
    r->ReadEndArray();
    EXPECT_TRUE(r->Eof());
  }
  {
    auto r = MakeReader(R"(["abc", "1.25", 1e-400, 1e400, 7])");
    r->ReadBeginArray();
    // A string that is no number raises EConvertError rather than EInvalidStateException, and
    // still leaves the token for ReadString.
    EXPECT_THROW(r->ReadInt64(), EConvertError);
    EXPECT_EQ(r->ReadString(), "abc");
    EXPECT_EQ(r->ReadDouble(), 1.25);
    // 1e-400 is below the smallest double and reads as zero, while 1e400 is above the largest and
    // raises, after which it still reads as text.
    EXPECT_EQ(r->ReadDouble(), 0.0);
    EXPECT_THROW(r->ReadDouble(), EConvertError);
    EXPECT_EQ(r->ReadString(), "1e400");
    EXPECT_EQ(r->ReadDouble(), 7.0);
  }
}

// Every number reads as the double nearest to its text (ties to even), as strtod gives it:
// hard cases by hand (ties, limits, long texts), and shortest, 15- to 17-digit and long texts
// of random doubles.
TEST(JsonReader, DoublesAreTheNearestToTheirText) {
  // Hand-picked hard cases: texts halfway between two doubles, the largest and smallest normal and
  // subnormal values and the rounding edges just past them, integers beyond 2^53, and texts longer
  // than 17 significant digits.
  std::vector<std::string> texts = {"0.1",
                                    "-0.0",
                                    "0.0",
                                    "0.30000000000000004",
                                    "-65.613616999999977",
                                    "1e22",
                                    "1e23",
                                    "1.7976931348623157e308",
                                    "1.7976931348623158e308",
                                    "2.2250738585072011e-308",
                                    "2.2250738585072014e-308",
                                    "4.9406564584124654e-324",
                                    "2.4703282292062328e-324",
                                    "2.4703282292062327e-324",
                                    "9007199254740993.0",
                                    "9007199254740995.0",
                                    "1E+2",
                                    "100e-2",
                                    "0.0000001e7",
                                    "12345678901234567.89e-3",
                                    "123456789012345678901234567890.0",
                                    "0.000000000000000000000000000001234567890123456789",
                                    "1.00000000000000011102230246251565404236316680908203125",
                                    "1.00000000000000011102230246251565404236316680908203126",
                                    "0.9999999999999999999",
                                    "99999999999999999999e-20",
                                    "7.2057594037927933e16",
                                    "-1234567890123456789012e-400"};
  // A fixed seed gives the same texts on every run.
  std::mt19937_64 random(68);
  char buffer[64];
  // Each pass adds five texts, so starting from the 28 hand-made ones the loop stops at 6003 (28 +
  // 5 × 1195).
  while (texts.size() < 6000) {
    double d;
    // A random 64-bit pattern reused as a double spreads samples over every exponent; NaN and
    // infinities are skipped because JSON has no text for them.
    const std::uint64_t bits = random();
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    // %.17g always round-trips to the same double; %.16g and %.15g give shorter texts that may
    // round to a neighbour, and %.6e a short exponent form.
    for (const char* format : {"%.17g", "%.16g", "%.15g", "%.6e"}) {
      std::snprintf(buffer, sizeof buffer, format, d);
      texts.emplace_back(buffer);
    }
    // Up to three integer digits, up to twenty fraction digits and an exponent from -300 to 299
    // give texts with more digits than any double needs.
    std::string digits = std::to_string(random() % 1000) + "." + std::to_string(random());
    texts.push_back(digits + "e" + std::to_string(static_cast<int>(random() % 600) - 300));
  }
  std::string json = "[";
  for (const std::string& t : texts) json += t + ",";
  // Replaces the trailing comma with the closing bracket.
  json.back() = ']';
  auto r = MakeReader(json);
  r->ReadBeginArray();
  for (const std::string& t : texts) {
    const double expected = std::strtod(t.c_str(), nullptr);
    const double read = r->ReadDouble();
    // Bytes are compared rather than values, so reading -0.0 as 0.0 would fail.
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << t << " read as " << read;
  }
  r->ReadEndArray();
}

// Integers of every length read the same wherever they stand: with many bytes after them,
// where the digits are taken many at a time, and in the last bytes of the document.
TEST(JsonReader, IntegersOfEveryLengthAndPlace) {
  std::mt19937_64 random(135);
  for (std::size_t length = 1; length <= 21; ++length)
    for (const char* sign : {"", "-"}) {
      // The first digit is 1 to 9, so no text has a leading zero, which the reader refuses.
      std::string text = sign + std::string(1, static_cast<char>('1' + random() % 9));
      while (text.size() < length + std::strlen(sign))
        text += static_cast<char>('0' + random() % 10);
      std::int64_t expected = 0;
      const auto parsed = std::from_chars(text.data(), text.data() + text.size(), expected);
      // from_chars fails on overflow, so all texts of 20 or more digits, and 19-digit ones above
      // the 64-bit maximum, count as not fitting.
      const bool fits = parsed.ec == std::errc();
      for (const std::string& doc :
           {"[" + text + ", " + std::string(40, '7') + "]", "[" + text + "]", "[" + text + " ]"}) {
        SCOPED_TRACE(doc);
        auto r = MakeReader(doc);
        r->ReadBeginArray();
        if (fits) {
          EXPECT_EQ(r->ReadInt64(), expected);
        } else {
          // Too large for 64 bits, the token stays unread and then reads as the double strtod
          // gives.
          EXPECT_THROW(r->ReadInt64(), R::EInvalidStateException);
          EXPECT_EQ(r->ReadDouble(), std::strtod(text.c_str(), nullptr));
        }
        // Only the first document has a second element; the 40-digit number reads back as its own
        // text.
        if (r->HasNext()) {
          EXPECT_EQ(r->ReadString(), std::string(40, '7'));
        }
        r->ReadEndArray();
        EXPECT_TRUE(r->Eof());
      }
    }
}

// The reader scans ahead in batches; whatever token a batch ends on, the tokens, the values
// and the errors read are the same.
TEST(JsonReader, SameTokensAndErrorsWhereverTheScanPauses) {
  const std::string tail = R"({"a":{},"b":[[],{"c":"x"}],"d":-1.5,"e":true}, [], "s")";
  const std::string tailLog = "{ n:a { } n:b [ [ ] { n:c s:x } ] n:d d:-1.500000 n:e true } [ ] s:s ";
  // Each filler adds three bytes, so over 140 fillers the tail starts at every offset across 420
  // bytes, putting each of its tokens wherever a batch ends.
  for (int filler = 0; filler < 140; ++filler) {
    SCOPED_TRACE(filler);
    std::string doc = "[";
    std::string log = "[ ";
    for (int i = 0; i < filler; ++i) {
      doc += "7, ";
      log += "i:7 ";
    }
    EXPECT_EQ(WalkJSON(doc + tail + "]"), log + tailLog + "] ");
    // The same content inside an object and followed by a newline, so the scan ends in a different
    // scope.
    EXPECT_EQ(WalkJSON("{\"k\":" + doc + tail + "]}\n"), "{ n:k " + log + tailLog + "] } ");
    try {
      // Text after the root must still raise, however far the scan ran ahead of it.
      WalkJSON(doc + tail + "] x");
      ADD_FAILURE() << "no exception";
    } catch (const R::EMultipleRootNotAllowed&) {
    }
    try {
      // The missing comma must raise as an unterminated object even when the input stops right
      // after the next name.
      WalkJSON(doc + R"({"a":1 "b")");
      ADD_FAILURE() << "no exception";
    } catch (const R::EUnterminatedObject&) {
    }
  }
}

// A syntax error stays where it is: every later read raises it again.
TEST(JsonReader, ErrorsRaiseAgainOnLaterReads) {
  auto r = MakeReader("[1, 2 3]");
  r->ReadBeginArray();
  EXPECT_EQ(r->ReadInt64(), 1);
  EXPECT_EQ(r->ReadInt64(), 2);
  // Even Peek and Eof, which take no token, raise the stored error.
  EXPECT_THROW(r->Peek(), R::EUnterminatedArray);
  EXPECT_THROW(r->ReadInt64(), R::EUnterminatedArray);
  EXPECT_THROW(r->SkipValue(), R::EUnterminatedArray);
  EXPECT_THROW(r->Eof(), R::EUnterminatedArray);
}

TEST(JsonReader, SkipValue) {
  // The "}" inside the string value must not close the object while it is skipped.
  auto r = MakeReader(R"([{"a":[1,{"b":[]}],"c":{"d":"}"}}, 5, {"x":1,"y":[2]}])");
  r->ReadBeginArray();
  r->SkipValue();  // the whole first object
  EXPECT_EQ(r->ReadInt64(), 5);
  r->ReadBeginObject();
  EXPECT_EQ(r->PeekName(), "x");
  r->SkipValue();  // only the name
  EXPECT_EQ(r->ReadInt64(), 1);
  EXPECT_EQ(r->ReadName(), "y");
  r->SkipValue();
  r->SkipValue();  // the closing brace, which closes the object's scope
  r->ReadEndArray();
  EXPECT_TRUE(r->Eof());
}

// 255 nested arrays are allowed; the 256th opening bracket raises ETooManyDepthLevels, in WalkJSON
// and in SkipValue alike.
TEST(JsonReader, DepthLimitIs255OpenContainers) {
  const std::string ok = std::string(255, '[') + std::string(255, ']');
  EXPECT_NO_THROW(WalkJSON(ok));
  {
    auto r = MakeReader(ok);
    EXPECT_NO_THROW(r->SkipValue());
    EXPECT_TRUE(r->Eof());
  }
  const std::string deep = std::string(256, '[') + std::string(256, ']');
  EXPECT_THROW(WalkJSON(deep), R::ETooManyDepthLevels);
  auto r = MakeReader(deep);
  EXPECT_THROW(r->SkipValue(), R::ETooManyDepthLevels);
}

TEST(JsonReader, SourceIsCopiedFromItsPosition) {
  auto stream = std::make_unique<TStringStream>("xx[true]");
  stream->SetPosition(2);
  // The reader starts at the stream's position, past "xx", and the stream is destroyed before any
  // read, yet every read still succeeds.
  R r(*stream);
  stream.reset();
  r.ReadBeginArray();
  EXPECT_TRUE(r.ReadBoolean());
  r.ReadEndArray();
  EXPECT_TRUE(r.Eof());
}

// Whatever the writer writes, compact or indented, reads back token for token.
TEST(JsonReader, ReadsBackWhatTheWriterWrites) {
  // The string and a name carry quotes, a backslash, a slash, a control byte, a tab and multi-byte
  // UTF-8, so the writer's escaping must be undone exactly.
  const auto body = [](TCloudJSONWriter& w) {
    w.WriteBeginObject()
        .WriteName("text")
        .WriteString("q\"b\\s/\x01\t\xC3\xA9\xF0\x9F\x98\x80 end")
        .WriteName("na\"me")
        .WriteInteger(std::numeric_limits<std::int64_t>::min())
        .WriteName("max")
        .WriteInteger(std::numeric_limits<std::int64_t>::max())
        .WriteName("list")
        .WriteBeginArray()
        .WriteDouble(0.1)
        .WriteDouble(-2.5e-7)
        .WriteDouble(1e300)
        .WriteBoolean(false)
        .WriteNull()
        .WriteBeginObject()
        .WriteEndObject()
        .WriteBeginArray()
        .WriteEndArray()
        .WriteEndArray()
        .WriteName("empty")
        .WriteString("")
        .WriteEndObject();
  };
  // -2.5e-7 shows as -0.000000 because the log prints doubles to six decimals; the typed reads
  // below check the exact values.
  const std::string expected =
      "{ n:text s:q\"b\\s/\x01\t\xC3\xA9\xF0\x9F\x98\x80 end n:na\"me i:-9223372036854775808 "
      "n:max i:9223372036854775807 n:list [ d:0.100000 d:-0.000000 d:" +
      std::to_string(1e300) + " false null { } [ ] ] n:empty s: } ";
  // Indent 0 writes compact text; larger indents add line breaks and spaces the reader must skip.
  for (int indent : {0, 1, 2, 8}) {
    SCOPED_TRACE(indent);
    const std::string json = WriteJSON(body, indent);
    EXPECT_EQ(WalkJSON(json), expected);
    auto r = MakeReader(json);
    r->ReadBeginObject();
    r->ReadName();
    r->ReadString();
    r->ReadName();
    r->ReadInt64();
    r->ReadName();
    r->ReadInt64();
    r->ReadName();
    r->ReadBeginArray();
    // Exact equality: the writer's text for each double must read back to the very same value.
    EXPECT_EQ(r->ReadDouble(), 0.1);
    EXPECT_EQ(r->ReadDouble(), -2.5e-7);
    EXPECT_EQ(r->ReadDouble(), 1e300);
  }
}

}  // namespace
}  // namespace nephora
