/*
 * Tests the helpers that read and write content lines: splitting one line into group, name,
 * parameters and value, joining folded and soft-broken physical lines, walking a whole text with
 * any kind of line end, getting a stream's bytes, quoted-printable and charset conversion,
 * backslash escaping, and folding long lines. Each test builds the helpers' input directly and
 * checks the output, usually through a table of named cases that SCOPED_TRACE labels on failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/internal/ContentLines.h"
#include "platform/objects/Streams.h"
#include "support/TempFolder.h"

namespace nephora::internal {
namespace {

// Quotes protect colons and semicolons inside a parameter value, a parameter with no "=" gets an
// empty name, and text before a dot in the name is the group; a colon only inside quotes still
// counts as no colon.
TEST(ContentLine, SplitsGroupNameParametersAndValue) {
  struct Case {
    const char* name;
    const char* line;
    bool ok;
    const char* group;
    const char* prop;
    std::vector<TContentParam> params;
    const char* value;
  } const cases[] = {
      {"plain", "SUMMARY:Hello", true, "", "SUMMARY", {}, "Hello"},
      {"colons in value", "URL:http://x/a:b", true, "", "URL", {}, "http://x/a:b"},
      {"parameters",
       "DTSTART;TZID=Europe/Brussels;VALUE=DATE-TIME:20240101T100000",
       true,
       "",
       "DTSTART",
       {{"TZID", "Europe/Brussels"}, {"VALUE", "DATE-TIME"}},
       "20240101T100000"},
      {"quoted colon and semicolon",
       "ATTENDEE;CN=\"Foo; Bar: Baz\";ROLE=CHAIR:mailto:a@b",
       true,
       "",
       "ATTENDEE",
       {{"CN", "Foo; Bar: Baz"}, {"ROLE", "CHAIR"}},
       "mailto:a@b"},
      {"bare parameter",
       "SUMMARY;QUOTED-PRINTABLE:a=3Db",
       true,
       "",
       "SUMMARY",
       {{"", "QUOTED-PRINTABLE"}},
       "a=3Db"},
      {"group", "item1.TEL;TYPE=CELL:123", true, "item1", "TEL", {{"TYPE", "CELL"}}, "123"},
      {"empty value", "LOCATION:", true, "", "LOCATION", {}, ""},
      {"no colon", "just text", false, "", "", {}, ""},
      {"colon only inside quotes", "X;A=\"b:c\"", false, "", "", {}, ""},
      {"no name", ":value", false, "", "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TContentLine cl;
    // When parsing fails the fields of cl are left unchecked, so only the result is compared.
    ASSERT_EQ(ParseContentLine(c.line, cl), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(cl.Group, c.group);
    EXPECT_EQ(cl.Name, c.prop);
    EXPECT_EQ(cl.Value, c.value);
    ASSERT_EQ(cl.Params.size(), c.params.size());
    for (std::size_t i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(cl.Params[i].Name, c.params[i].Name);
      EXPECT_EQ(cl.Params[i].Value, c.params[i].Value);
    }
  }
}

// Parameter names are matched without regard to case, and reusing cl shows the second parse
// replaces the first one's parameters, so Charset falls back to empty.
TEST(ContentLine, QuotedPrintableAndCharset) {
  TContentLine cl;
  ASSERT_TRUE(ParseContentLine("NOTE;encoding=Quoted-Printable;CHARSET=ISO-8859-1:x", cl));
  EXPECT_TRUE(cl.IsQuotedPrintable());
  EXPECT_EQ(cl.Charset(), "ISO-8859-1");
  ASSERT_TRUE(ParseContentLine("NOTE;ENCODING=BASE64:x", cl));
  EXPECT_FALSE(cl.IsQuotedPrintable());
  EXPECT_EQ(cl.Charset(), "");
}

// A blank or tab fold drops just that one whitespace character, so "\t  b" keeps two blanks; a
// quoted-printable soft break joins the next line whole, leading blank included; a final "=" with
// nothing to continue is kept as "=3D".
TEST(ContentLine, Unfolding) {
  struct Case {
    const char* name;
    std::vector<std::string> physical;
    std::vector<std::string> logical;
  } const cases[] = {
      {"blank fold", {"SUMMARY:a", " b", "UID:1"}, {"SUMMARY:ab", "UID:1"}},
      {"tab fold keeps later blanks", {"SUMMARY:a", "\t  b"}, {"SUMMARY:a  b"}},
      {"empty lines dropped", {"", "A:1", "", "B:2", ""}, {"A:1", "B:2"}},
      {"soft break of quoted-printable",
       {"SUMMARY;ENCODING=QUOTED-PRINTABLE:One=0D=0A=", "Two", "UID:1"},
       {"SUMMARY;ENCODING=QUOTED-PRINTABLE:One=0D=0ATwo", "UID:1"}},
      {"soft break keeps a leading blank",
       {"NOTE;QUOTED-PRINTABLE:a=", " b"},
       {"NOTE;QUOTED-PRINTABLE:a b"}},
      {"no soft break without quoted-printable",
       {"SUMMARY:Long=", "text"},
       {"SUMMARY:Long=", "text"}},
      {"fold before anything", {" orphan", "A:1"}, {" orphan", "A:1"}},
      {"soft break at the end continues nothing",
       {"A:1", "BEGIN;QUOTED-PRINTABLE:="},
       {"A:1", "BEGIN;QUOTED-PRINTABLE:=3D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnfoldLines(c.physical), c.logical);
  }
}

// The walker over a whole text: every kind of line end, folds and soft breaks across them,
// and lines that need no joining handed out as views into the text.
TEST(LogicalLines, WalkTextWithAnyLineEnd) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> logical;
    // When no line is joined, every line handed out must point into c.text rather than into a
    // copy.
    bool joined;  // whether a line had to be joined (else all are views into the text)
  } const cases[] = {
      {"CR LF, LF and CR", "A:1\r\nB:2\nC:3\rD:4", {"A:1", "B:2", "C:3", "D:4"}, false},
      {"LF CR is two line ends", "A:1\n\rB:2\n", {"A:1", "B:2"}, false},
      {"fold after a lone CR", "A:1\r 2\rB:3\r\n", {"A:12", "B:3"}, true},
      {"fold after an empty line", "A:1\r\n\r\n\t2\r\n", {"A:12"}, true},
      {"soft break over CR LF",
       "N;QUOTED-PRINTABLE:a=\r\nb=\r\nc\r\nX:y",
       {"N;QUOTED-PRINTABLE:abc", "X:y"},
       true},
      {"soft break at the end of the text",
       "N;QUOTED-PRINTABLE:a=",
       {"N;QUOTED-PRINTABLE:a=3D"},
       true},
      {"soft break before an empty last line",
       "N;QUOTED-PRINTABLE:a=\r\n\r\n",
       {"N;QUOTED-PRINTABLE:a"},
       true},
      {"only line ends", "\r\n\n\r", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLogicalLines lines(c.text);
    std::vector<std::string> got;
    // Next fills line and returns false once the text is used up; empty lines are skipped, so
    // "\n\r" counts as two ends and yields nothing between them.
    for (std::string_view line; lines.Next(line);) {
      got.emplace_back(line);
      if (!c.joined) {
        EXPECT_GE(line.data(), c.text.data());
        EXPECT_LE(line.data() + line.size(), c.text.data() + c.text.size());
      }
    }
    EXPECT_EQ(got, c.logical);
  }
}

TEST(LogicalLines, StreamBytesViewsMemoryAndReadsOthers) {
  TStringStream memory("skip:rest");
  // Position 5 is just past "skip:", so the rest is "rest".
  memory.SetPosition(5);
  std::string buffer;
  // A memory stream is viewed in place: buffer stays empty, the view starts at Memory() + 5, and
  // the stream moves to its end, so a second call yields "".
  const std::string_view rest = StreamBytes(memory, buffer);
  EXPECT_EQ(rest, "rest");
  EXPECT_EQ(rest.data(), memory.Memory() + 5);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(memory.Position(), memory.Size());
  EXPECT_EQ(StreamBytes(memory, buffer), "");

  test::TempFolder folder("nephora-stream-bytes");
  const std::string path = folder.Path("bytes.txt");
  {
    TFileStream file(path, fmCreate);
    file.WriteBuffer("file bytes", 10);
  }
  TFileStream file(path, fmOpenRead);
  // A file stream has no memory to view, so its bytes are read into buffer and the view refers to
  // it.
  EXPECT_EQ(StreamBytes(file, buffer), "file bytes");
  EXPECT_EQ(buffer, "file bytes");
  EXPECT_EQ(file.Position(), 10);
}

TEST(QuotedPrintable, DecodeEncodeAndCharsets) {
  // Lowercase hex is decoded, while an invalid pair "=ZZ" and a trailing "=" are kept as they are.
  EXPECT_EQ(DecodeQuotedPrintable("a=3Db=0d=0Ac=ZZ="), "a=b\r\nc=ZZ=");
  // Only "=" and the line break are encoded here; the backslash and bytes above 0x7F pass through
  // unchanged.
  EXPECT_EQ(EncodeQuotedPrintable("a=b\r\nc\\d\xC3\xA9"), "a=3Db=0D=0Ac\\d\xC3\xA9");
  // The second argument names more characters to encode, so a backslash becomes "=5C".
  EXPECT_EQ(EncodeQuotedPrintable("c\\d", "\\"), "c=5Cd");
  EXPECT_TRUE(NeedsQuotedPrintable("a\tb"));
  EXPECT_FALSE(NeedsQuotedPrintable("plain, text; here=there"));
  EXPECT_TRUE(NeedsQuotedPrintable("x\\y", "\\"));

  // An unknown or path-like charset name falls back to UTF-8, and bytes that do not form a valid
  // sequence in the charset are replaced rather than dropped.
  struct Case {
    const char* name;
    std::string bytes;
    const char* charset;
    const char* utf8;
  } const cases[] = {
      {"utf-8 default", "caf\xC3\xA9", "", "caf\xC3\xA9"},
      {"latin-1", "caf\xE9", "ISO-8859-1", "caf\xC3\xA9"},
      {"windows-1252 euro", "\x80", "windows-1252", "\xE2\x82\xAC"},
      {"unknown charset read as utf-8", "caf\xC3\xA9", "X-NOPE", "caf\xC3\xA9"},
      {"odd name not passed on", "abc", "../../x", "abc"},
      {"invalid utf-8 replaced",
       "a\xFF"
       "b",
       "UTF-8",
       "a\xEF\xBF\xBD"
       "b"},
      {"cut sequence in charset replaced", "ab\x81", "SHIFT_JIS", "ab\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CharsetToUTF8(c.bytes, c.charset), c.utf8);
  }
}

// Comma, semicolon and backslash get a backslash, and a CR LF becomes "\n"; each case must survive
// the round trip back.
TEST(TextEscaping, EscapeUnescapeAndSplit) {
  struct Case {
    const char* plain;
    const char* escaped;
  } const cases[] = {
      {"a,b;c\\d", "a\\,b\\;c\\\\d"},
      {"one\r\ntwo", "one\\ntwo"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(EscapeText(c.plain), c.escaped);
    EXPECT_EQ(UnescapeText(c.escaped), c.plain);
  }
  // Lone CR and LF are line breaks too; unknown escapes keep their backslash.
  EXPECT_EQ(EscapeText("a\rb\nc"), "a\\nb\\nc");
  // "\N" is a line break too, "\:" gives the colon back, and an unknown "\t" or a lone trailing
  // backslash is kept.
  EXPECT_EQ(UnescapeText("a\\Nb\\:c\\td\\"), "a\r\nb:c\\td\\");

  // Splits at any listed separator not preceded by a backslash, leaving escapes in the pieces;
  // empty input gives one empty piece and a trailing separator an empty last piece.
  EXPECT_EQ(SplitUnescaped("a\\,b,c;d", ",;"), (std::vector<std::string>{"a\\,b", "c", "d"}));
  EXPECT_EQ(SplitUnescaped("", ","), std::vector<std::string>{""});
  EXPECT_EQ(SplitUnescaped("a,", ","), (std::vector<std::string>{"a", ""}));
}

// "exactly 75" is 8 + 67 = 75 bytes, the largest line that needs no fold; the others must split
// into pieces of at most 75 bytes.
TEST(Folding, PiecesStayWithinTheLimitAndKeepUTF8Whole) {
  struct Case {
    const char* name;
    std::string line;
  } const cases[] = {
      {"short", "SUMMARY:short"},
      {"exactly 75", "SUMMARY:" + std::string(67, 'x')},
      {"ascii", "DESCRIPTION:" + std::string(300, 'a')},
      {"two-byte", "SUMMARY:" +
                       [] {
                         std::string s;
                         for (int i = 0; i < 100; ++i) s += "\xC3\xA9";
                         return s;
                       }()},
      {"mixed widths", "SUMMARY:x" +
                           [] {
                             std::string s;
                             for (int i = 0; i < 60; ++i) s += "\xE2\x82\xAC\xF0\x9F\x98\x80";
                             return s;
                           }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    AppendFolded(text, c.line, "\r\n");
    ASSERT_TRUE(text.ends_with("\r\n"));
    std::vector<std::string> out;
    // Each piece ends at a CR LF and the next starts two bytes later; since the text ends with CR
    // LF, the last step makes at equal its size and ends the loop.
    for (std::size_t at = 0, end = 0; at < text.size(); at = end + 2) {
      end = text.find("\r\n", at);
      out.push_back(text.substr(at, end - at));
    }
    std::string joined;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_LE(out[i].size(), 75u);
      if (i > 0) {
        ASSERT_EQ(out[i][0], ' ');
        // A piece never starts inside a UTF-8 sequence.
        ASSERT_GT(out[i].size(), 1u);
        // A byte whose top two bits are 10 continues a UTF-8 sequence, e.g. 0xA9 & 0xC0 = 0x80, so
        // the first byte after the blank must not be one.
        EXPECT_NE(static_cast<unsigned char>(out[i][1]) & 0xC0, 0x80);
      }
      // Dropping each continuation's leading blank and concatenating must give back the original
      // line exactly.
      joined += i == 0 ? out[i] : out[i].substr(1);
    }
    EXPECT_EQ(joined, c.line);
    EXPECT_EQ(UnfoldLines(out), std::vector<std::string>{c.line});
  }
}

}  // namespace
}  // namespace nephora::internal
