#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/internal/ContentLines.h"

namespace nephora::internal {
namespace {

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

TEST(ContentLine, QuotedPrintableAndCharset) {
  TContentLine cl;
  ASSERT_TRUE(ParseContentLine("NOTE;encoding=Quoted-Printable;CHARSET=ISO-8859-1:x", cl));
  EXPECT_TRUE(cl.IsQuotedPrintable());
  EXPECT_EQ(cl.Charset(), "ISO-8859-1");
  ASSERT_TRUE(ParseContentLine("NOTE;ENCODING=BASE64:x", cl));
  EXPECT_FALSE(cl.IsQuotedPrintable());
  EXPECT_EQ(cl.Charset(), "");
}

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

TEST(QuotedPrintable, DecodeEncodeAndCharsets) {
  EXPECT_EQ(DecodeQuotedPrintable("a=3Db=0d=0Ac=ZZ="), "a=b\r\nc=ZZ=");
  EXPECT_EQ(EncodeQuotedPrintable("a=b\r\nc\\d\xC3\xA9"), "a=3Db=0D=0Ac\\d\xC3\xA9");
  EXPECT_EQ(EncodeQuotedPrintable("c\\d", "\\"), "c=5Cd");
  EXPECT_TRUE(NeedsQuotedPrintable("a\tb"));
  EXPECT_FALSE(NeedsQuotedPrintable("plain, text; here=there"));
  EXPECT_TRUE(NeedsQuotedPrintable("x\\y", "\\"));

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
  EXPECT_EQ(UnescapeText("a\\Nb\\:c\\td\\"), "a\r\nb:c\\td\\");

  EXPECT_EQ(SplitUnescaped("a\\,b,c;d", ",;"), (std::vector<std::string>{"a\\,b", "c", "d"}));
  EXPECT_EQ(SplitUnescaped("", ","), std::vector<std::string>{""});
  EXPECT_EQ(SplitUnescaped("a,", ","), (std::vector<std::string>{"a", ""}));
}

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
        EXPECT_NE(static_cast<unsigned char>(out[i][1]) & 0xC0, 0x80);
      }
      joined += i == 0 ? out[i] : out[i].substr(1);
    }
    EXPECT_EQ(joined, c.line);
    EXPECT_EQ(UnfoldLines(out), std::vector<std::string>{c.line});
  }
}

}  // namespace
}  // namespace nephora::internal
