/*
 * Checks the text and URL helpers in CloudEncoders: URL, form, HTML, JSON-style and XML escaping,
 * base64, server and port splitting, slash helpers, number readers, splitting, file sizes and word
 * packing. Most tests are arrays of EncodeCase, each pairing a one-argument string function with
 * its input and expected output, run by RunCases under SCOPED_TRACE. Functions with other
 * signatures loop over their own case structs. Input text is UTF-8, and several cases check that
 * invalid byte sequences come out as U+FFFD.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/convert/CloudEncoders.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"

namespace nephora {
namespace {

using Fn = std::string (*)(std::string_view);

struct EncodeCase {
  const char* name;
  // Only functions taking one string_view and returning std::string fit here.
  Fn fn;
  std::string input;
  std::string expected;
};

// A half-open range, so callers pass std::begin and std::end of a local array.
void RunCases(const EncodeCase* begin, const EncodeCase* end) {
  for (auto c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    EXPECT_EQ(c->fn(c->input), c->expected);
  }
}

TEST(Encoders, UrlEncodingVariants) {
  // URLEncode keeps letters, digits and -._ and writes each other UTF-8 byte as upper-case %XX.
  // URLEncodeTilde instead escapes UTF-16 code units: é (U+00E9) gives %E9, € (U+20AC) gives
  // %20AC, and a character above U+FFFF gives its surrogate pair. HTTPEncode writes a blank as +
  // and stops at a zero byte. FormatRFC2822 turns + and / into - and _ and drops =.
  const EncodeCase cases[] = {
      {"URLEncode keeps A, escapes blank and tilde", URLEncode, "a b~", "a%20b%7E"},
      {"URLEncode kept set", URLEncode, "AZaz09-._", "AZaz09-._"},
      {"URLEncode UTF-8 bytes upper hex", URLEncode, "\xC3\xA9/?&=+", "%C3%A9%2F%3F%26%3D%2B"},
      {"URLEncodeRFC3986 same as URLEncode", URLEncodeRFC3986, "a b~\xC3\xA9", "a%20b%7E%C3%A9"},
      {"URLEncodeRFC2822 same as URLEncode", URLEncodeRFC2822, "a b~\xC3\xA9", "a%20b%7E%C3%A9"},
      {"URLEncodeSlash keeps slash", URLEncodeSlash, "/a b", "/a%20b"},
      {"URLEncodeSlash escapes tilde", URLEncodeSlash, "/~x/", "/%7Ex/"},
      {"URLEncodeTilde keeps tilde", URLEncodeTilde, "a b~", "a%20b~"},
      {"URLEncodeTilde code units", URLEncodeTilde, "\xC3\xA9\xE2\x82\xAC", "%E9%20AC"},
      {"URLEncodeTilde surrogate pair", URLEncodeTilde, "\xF0\x9F\x98\x80", "%D83D%DE00"},
      {"HTTPEncode form", HTTPEncode, "a b&c", "a+b%26c"},
      {"HTTPEncode kept set", HTTPEncode, "!$'()*-._@Az9", "!$'()*-._@Az9"},
      {"HTTPEncode high byte", HTTPEncode, "\xE9", "%E9"},
      {"HTTPEncode others", HTTPEncode, "~/+=%", "%7E%2F%2B%3D%25"},
      {"HTTPEncode stops at zero byte", HTTPEncode, std::string("ab\0cd", 5), "ab"},
      {"SpaceEncode", SpaceEncode, " a b+c ", "%20a%20b+c%20"},
      {"FormatRFC2822", FormatRFC2822, "a+b/c==", "a-b_c"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(Encoders, UrlDecode) {
  const EncodeCase cases[] = {
      {"upper-case escape", URLDecode, "a%2Fb", "a/b"},
      {"lower-case escape", URLDecode, "a%2fb", "a/b"},
      {"short escape at end drops the percent", URLDecode, "a%4", "a4"},
      {"lone percent at end", URLDecode, "a%", "a"},
      {"plus stays", URLDecode, "a+b", "a+b"},
      {"UTF-8 escapes", URLDecode, "%C3%A9", "\xC3\xA9"},
      {"malformed escape dropped whole", URLDecode, "a%zzb", "ab"},
      {"malformed escape drops whole characters", URLDecode, "a%\xC3\xA9xb", "ab"},
      {"literal non-ASCII kept", URLDecode, "\xE2\x82\xAC%20x", "\xE2\x82\xAC x"},
      {"decoded zero ends the text", URLDecode, "ab%00cd", "ab"},
      {"invalid UTF-8 replaced", URLDecode, "a%FFb",
       "a\xEF\xBF\xBD"
       "b"},
      {"empty", URLDecode, "", ""},
  };
  // URLDecode accepts either hex case and leaves + alone. A % at the end is dropped. A % whose
  // next two characters are not hex is dropped together with those characters, counted as whole
  // characters: "a%éxb" loses %, é and x. A decoded zero byte ends the output, and bytes that do
  // not form valid UTF-8 become U+FFFD.
  RunCases(std::begin(cases), std::end(cases));
  // Whatever URLEncode makes, URLDecode restores.
  const std::string text = "K\xC3\xB6ln / 100% ~ \xF0\x9F\x98\x80 a+b";
  // The round trip covers %, ~, +, blanks and a four-byte character.
  EXPECT_EQ(URLDecode(URLEncode(text)), text);
}

TEST(Encoders, HtmlEncodeAndStrip) {
  // HTMLEncode writes each code point from 161 up as one decimal reference, even above U+FFFF, and
  // leaves markup characters and U+00A0 as they are. HTMLStrip removes tags, turns <br> and <hr>
  // in any case into CRLF, and keeps a < that no > closes, together with the rest of the text.
  const EncodeCase cases[] = {
      {"encode e acute", HTMLEncode, "\xC3\xA9", "&#233;"},
      {"160 and markup pass", HTMLEncode, "\xC2\xA0<>&\"", "\xC2\xA0<>&\""},
      {"161 is the first encoded", HTMLEncode, "\xC2\xA1", "&#161;"},
      {"one reference per code point", HTMLEncode, "x\xF0\x9F\x98\x80", "x&#128512;"},
      {"strip line-break tag", HTMLStrip, "a<br>b", "a\r\nb"},
      {"strip rule tag any case", HTMLStrip, "a<Hr>b", "a\r\nb"},
      {"greater-than before first tag kept", HTMLStrip, "a>b<i>c</i>", "a>bc"},
      {"unclosed less-than kept with rest", HTMLStrip, "a<b>c<d e", "ac<d e"},
      {"no tags", HTMLStrip, "plain", "plain"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(Encoders, ToUTF8Escaped) {
  const EncodeCase cases[] = {
      {"quote and backslash", ToUTF8Escaped, "a\"b\\c", "a\\\"b\\\\c"},
      {"short control forms", ToUTF8Escaped, "\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
      {"other controls", ToUTF8Escaped, std::string("\x01\x1F\0", 3), "\\u0001\\u001F\\u0000"},
      {"non-ASCII and slash pass", ToUTF8Escaped, "/\xC3\xA9\x7F", "/\xC3\xA9\x7F"},
      {"invalid UTF-8 replaced", ToUTF8Escaped, "a\xFF", "a\xEF\xBF\xBD"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(Encoders, XMLCData) {
  // XMLCData wraps the text in one section and splits it at each ]]>, so "x]]>y" becomes a section
  // ending "x]]" followed by one starting ">y". Characters that XML forbids are dropped, while
  // tab, LF and CR are kept. Dropping happens before the split is decided, so "]]", then 0x0B,
  // then ">" still counts as an end.
  const EncodeCase cases[] = {
      {"plain and markup characters", XMLCData, "a<b>&c", "<![CDATA[a<b>&c]]>"},
      {"empty", XMLCData, "", "<![CDATA[]]>"},
      {"section end split", XMLCData, "x]]>y", "<![CDATA[x]]]]><![CDATA[>y]]>"},
      {"two ends and brackets", XMLCData, "]]]>]]>", "<![CDATA[]]]]]><![CDATA[>]]]]><![CDATA[>]]>"},
      {"tab, LF and CR kept", XMLCData, "\t\n\r", "<![CDATA[\t\n\r]]>"},
      {"forbidden controls dropped", XMLCData, std::string("a\x01\0b\x1F", 5), "<![CDATA[ab]]>"},
      {"a dropped control does not hide an end", XMLCData, "]]\x0B>",
       "<![CDATA[]]]]><![CDATA[>]]>"},
      {"U+FFFE and U+FFFF dropped", XMLCData,
       "a\xEF\xBF\xBE\xEF\xBF\xBF"
       "b",
       "<![CDATA[ab]]>"},
      {"non-ASCII kept", XMLCData, "Zo\xC3\xAB \xF0\x9F\x98\x80",
       "<![CDATA[Zo\xC3\xAB \xF0\x9F\x98\x80]]>"},
      {"invalid UTF-8 replaced", XMLCData,
       "a\xFF"
       "b",
       "<![CDATA[a\xEF\xBF\xBD"
       "b]]>"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(Encoders, XMLText) {
  // XMLText escapes <, >, & and the > of ]]>, writes CR as &#13;, keeps tab, LF, DEL and quotes,
  // and drops other controls below 0x20 and U+FFFE.
  const EncodeCase cases[] = {
      {"markup characters escaped", XMLText, "a<b>&c 'q' \"d\"", "a&lt;b&gt;&amp;c 'q' \"d\""},
      {"section end escaped", XMLText, "x]]>y", "x]]&gt;y"},
      {"tab and LF kept, CR as a reference", XMLText, "a\t\nb\r", "a\t\nb&#13;"},
      {"forbidden controls dropped", XMLText, std::string("a\x01\0b\x1F\x7F", 6), "ab\x7F"},
      {"U+FFFE dropped", XMLText,
       "a\xEF\xBF\xBE"
       "b",
       "ab"},
      {"non-ASCII kept", XMLText, "Zo\xC3\xAB \xF0\x9F\x98\x80", "Zo\xC3\xAB \xF0\x9F\x98\x80"},
      {"invalid UTF-8 replaced", XMLText,
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(Encoders, ServerAndPortSplitting) {
  struct Case {
    const char* name;
    const char* url;
    const char* server;
    const char* resource;
  } const cases[] = {
      {"credentials, port, path and query", "https://user:pw@h.example:8443/a/b?c=1",
       "h.example:8443", "/a/b?c=1"},
      {"host without path", "https://h.example", "h.example", ""},
      {"host with slash only", "https://h.example/", "h.example", "/"},
      {"at sign in the path", "https://h.example/a@b/c", "h.example", "/a@b/c"},
      {"no scheme", "h.example/x", "h.example", "/x"},
      {"credentials without path", "ftp://u@h.example", "h.example", ""},
  };
  // ExtractServer returns the host and port between the scheme and the first slash, without any
  // user@ part. RemoveServer returns the rest, which may be empty. An @ after the first slash
  // belongs to the path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractServer(c.url), c.server);
    EXPECT_EQ(RemoveServer(c.url), c.resource);
  }

  struct PortCase {
    const char* text;
    int port;
    const char* host;
  } const ports[] = {
      {"host:8080", 8080, "host"},    {"host", 0, "host"},    {"host:80x", 0, "host"},
      {"host:", 0, "host"},           {"host:-1", 0, "host"}, {"host:99999999999", 0, "host"},
      {"https://host:1", 0, "https"},
  };
  for (const auto& c : ports) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExtractPortNumber(c.text), c.port);
    EXPECT_EQ(RemovePortNumber(c.text), c.host);
  }
}

TEST(Encoders, SlashHelpers) {
  // AddSlash and AddBackSlash leave empty text empty, and the Remove helpers take off at most one
  // slash.
  const EncodeCase cases[] = {
      {"AddSlash appends", AddSlash, "a", "a/"},
      {"AddSlash keeps", AddSlash, "a/", "a/"},
      {"AddSlash empty", AddSlash, "", ""},
      {"AddBackSlash appends", AddBackSlash, "a", "a\\"},
      {"AddBackSlash keeps", AddBackSlash, "a\\", "a\\"},
      {"AddBackSlash empty", AddBackSlash, "", ""},
      {"RemoveLeadingSlash one only", RemoveLeadingSlash, "//a", "/a"},
      {"RemoveLeadingSlash none", RemoveLeadingSlash, "a/", "a/"},
      {"RemoveTrailingSlash one only", RemoveTrailingSlash, "a//", "a/"},
      {"RemoveTrailingSlash empty", RemoveTrailingSlash, "", ""},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(Encoders, NumberReaders) {
  struct Case {
    const char* text;
    int32_t intT;
    uint64_t int64T;
  } const cases[] = {
      {"12x", 0, 12},
      {"x12", 0x12, 0},
      {"g12", 0, 0},
      {"42", 42, 42},
      {"  7", 7, 7},
      {"-5", -5, 0},
      {"$1F", 31, 0},
      {"", 0, 0},
      {"2147483648", 0, 2147483648ull},
      {"18446744073709551615", 0, 18446744073709551615ull},
      {"184467440737095516159", 0, 18446744073709551615ull},
  };
  // StrToIntT reads hex after a leading x or $ and decimal otherwise, and gives 0 for trailing
  // junk or values beyond int32. StrToInt64T reads the leading decimal digits and stops at the
  // first other character, so "12x" gives 12. It gives 0 for a minus sign or a leading letter, and
  // caps overflow at the uint64 maximum.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToIntT(c.text), c.intT);
    EXPECT_EQ(StrToInt64T(c.text), c.int64T);
  }
}

TEST(Encoders, Base64) {
  struct Case {
    std::string plain;
    std::string encoded;
  } const cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      // Non-ASCII text goes as its UTF-8 bytes, never as "?".
      {"\xC3\xA9t\xC3\xA9", "w6l0w6k="},
  };
  // All four functions must agree on every case. Padding '=' fills the output to a multiple of
  // four characters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(Base64Encode(c.plain), c.encoded);
    EXPECT_EQ(Base64Decode(c.encoded), c.plain);
    EXPECT_EQ(Encode64(c.plain), c.encoded);
    EXPECT_EQ(Decode64(c.encoded), c.plain);
  }
  // Decode64 stops at the first character outside the alphabet; Base64Decode reads folded
  // text whole and gives valid UTF-8 text.
  EXPECT_EQ(Decode64("Zm9v\r\nYmFy"), "foo");
  EXPECT_EQ(Decode64("Zm9v YmFy"), "foo");
  // Base64Decode reads past the line break that stopped Decode64. The byte 0xFF decoded from /w==
  // is not valid UTF-8, so Base64Decode gives U+FFFD where Decode64 gives the raw byte.
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(Base64Decode("/w=="), "\xEF\xBF\xBD");
  EXPECT_EQ(Decode64("/w=="), "\xFF");
}

TEST(Encoders, Split) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } const cases[] = {
      {"a,,b,", {"a", "", "b", ""}},
      {"", {""}},
      {"abc", {"abc"}},
      {",", {"", ""}},
  };
  // The list starts with a stale entry and is reused across cases, so Split must clear it before
  // adding pieces.
  TStringList list;
  list.Add("stale");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // n separators give n+1 pieces, keeping empty ones at either end, so "," gives two empty
    // strings and "" gives one.
    Split(',', c.text, &list);
    ASSERT_EQ(list.Count(), int(c.pieces.size()));
    for (size_t i = 0; i < c.pieces.size(); ++i) EXPECT_EQ(list.Strings(int(i)), c.pieces[i]);
  }
  // A null list throws EAssertionFailed.
  EXPECT_THROW(Split(',', "a", nullptr), EAssertionFailed);
}

TEST(Encoders, VarPos) {
  int pos = 99;
  // VarPos returns the zero-based index of the first match and stores the same value in pos. "lo"
  // starts at index 3 of "hello", and a miss gives −1 in both places.
  EXPECT_EQ(VarPos("lo", "hello", pos), 3);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(VarPos("x", "hello", pos), -1);
  EXPECT_EQ(pos, -1);
}

TEST(Encoders, GetFileSize) {
  // Named after the run's random seed, so runs with different seeds use different folders.
  auto dir = std::filesystem::temp_directory_path() /
             ("nephora-core-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  auto empty = (dir / "empty").string();
  auto three = (dir / "three").string();
  // The temporary stream is destroyed at the end of each statement, so both files are closed and
  // "abc" is flushed before GetFileSize reads them.
  std::ofstream(empty).close();
  std::ofstream(three) << "abc";
  EXPECT_EQ(GetFileSize(empty), 0);
  EXPECT_EQ(GetFileSize(three), 3);
  // −1 stands for a file that cannot be found, as distinct from an empty file, which gives 0.
  EXPECT_EQ(GetFileSize((dir / "missing").string()), -1);
  std::filesystem::remove_all(dir);
}

TEST(Encoders, VersionPacking) {
  // MakeWord takes the low byte first and MakeLong the low word first.
  EXPECT_EQ(MakeWord(0x34, 0x12), 0x1234);
  EXPECT_EQ(MakeLong(0x5678, 0x1234), 0x12345678u);
  // Version 1.0.2.0: major in the high byte of the high word, build in the lowest byte.
  EXPECT_EQ(MakeLong(MakeWord(0, 2), MakeWord(0, 1)), 0x01000200u);
}

}  // namespace
}  // namespace nephora
