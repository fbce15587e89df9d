/*
 * Tests the markup helpers of TCloudUtils: the internal table that pairs entities with characters,
 * escaping with FixMarkup, unescaping with UnFixMarkup, the case rules of GetMarkupIndex, and tag
 * stripping and HTML detection. GetSpecialChar numbers rows from 1 while GetMarkupIndex returns a
 * 0-based index, so one row appears as n in one test and n−1 in another. One test writes the table
 * to a file in a temporary folder and compares it with what a Python script prints, so it needs
 * that script and an interpreter.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "persistence/CloudUtils.h"
#include "persistence/CloudUtils_p.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

using U = TCloudUtils;

// Pins the table's shape: its row count, a single UTF-16 unit per character, which rows lack the
// leading & or the trailing ;, and which rows repeat a character.
TEST(CloudMarkup, EntityTableIntegrity) {
  const auto table = internal::MarkupEntities();
  ASSERT_EQ(table.size(), 92u);
  std::vector<int> withoutAmp, withoutSemicolon, sect, para;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // row is i+1 because GetSpecialChar is 1-based; 0, 93 and -1 fall outside and give "".
    const int row = static_cast<int>(i) + 1;
    SCOPED_TRACE(row);
    EXPECT_EQ(U::GetSpecialChar(row), table[i].Character);
    // A size of one UTF-16 unit means each character lies in the basic plane and needs no
    // surrogate pair.
    EXPECT_EQ(UTF8ToUTF16(table[i].Character).size(), 1u);  // one character each
    if (table[i].Entity[0] != '&') withoutAmp.push_back(row);
    if (table[i].Entity.back() != ';') withoutSemicolon.push_back(row);
    if (table[i].Character == "\u00A7") sect.push_back(row);
    if (table[i].Character == "\u00B6") para.push_back(row);
  }
  // Rows 1 to 4 start without &, e.g. the bare "amp;" that GetMarkupIndex finds at index 0.
  EXPECT_EQ(withoutAmp, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(withoutSemicolon, (std::vector<int>{60, 90}));
  // Where a character repeats, lookup by entity still finds a single row: "&sect;" gives index 61,
  // i.e. row 62.
  EXPECT_EQ(sect, (std::vector<int>{62, 67}));
  EXPECT_EQ(para, (std::vector<int>{63, 69, 89}));
  // table[4] is row 5.
  EXPECT_EQ(table[4].Entity, "&nbsp;");
  EXPECT_EQ(table[4].Character, " ");  // the ordinary blank, not the no-break space
  EXPECT_EQ(U::GetSpecialChar(54), "\u20AC");
  EXPECT_EQ(U::GetSpecialChar(61), "\u2122");
  EXPECT_EQ(U::GetSpecialChar(68), "\u2030");
  EXPECT_EQ(U::GetSpecialChar(1), "&");
  EXPECT_EQ(U::GetSpecialChar(6), "\u00E9");
  EXPECT_EQ(U::GetSpecialChar(0), "");
  EXPECT_EQ(U::GetSpecialChar(93), "");
  EXPECT_EQ(U::GetSpecialChar(-1), "");
}

// Every row but the blank pairs the character HTML gives its entity (read by Python).
TEST(CloudMarkup, EntityTableAgreesWithHtml) {
  const test::TempFolder folder("markup");
  const auto table = internal::MarkupEntities();
  {
    std::ofstream out(folder.Path("entities.txt"), std::ios::binary);
    // Rows stored without & get one prepended, so the script always reads a complete entity.
    for (const auto& row : table) out << (row.Entity[0] == '&' ? "" : "&") << row.Entity << '\n';
  }
  int status = -1;
  const std::string printed =
      test::RunPythonScript("markup/unescape-entities.py", folder.Path("entities.txt"), status);
  // The script's output is streamed on failure, so its error text shows up in the test log.
  ASSERT_EQ(status, 0) << printed;
  TStringList lines;
  lines.SetText(printed);
  // The script prints one line per table row, in table order, so line i matches row i+1.
  ASSERT_EQ(lines.Count(), 92) << printed;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i == 4) continue;  // "&nbsp;" pairs the blank on purpose
    SCOPED_TRACE(table[i].Entity);
    std::size_t pos = 0;
    // The expected line is the row character's code point in hexadecimal with at least one digit,
    // from IntToHex of the first decoded code point.
    EXPECT_EQ(lines.Strings(static_cast<int>(i)),
              IntToHex(static_cast<std::uint32_t>(DecodeUTF8Char(table[i].Character, pos)), 1));
  }
}

// Without the flag only the four basic characters become entities. With it, blanks become &nbsp;,
// table characters become their entities, and code points from U+0101 up become decimal
// references, e.g. U+1F600 becomes &#128512; as one reference, not two surrogate halves.
TEST(CloudMarkup, FixAndUnfix) {
  struct Case {
    const char* name;
    std::string plain;
    bool special;
    std::string markup;
  } const cases[] = {
      {"basic", "a<b & \"c\"", false, "a&lt;b &amp; &quot;c&quot;"},
      {"basic with specials", "a<b & \"c\"", true, "a&lt;b&nbsp;&amp;&nbsp;&quot;c&quot;"},
      {"a marker already there", "*amp;", false, "&amp;"},
      {"accents", "\u00E9\u20AC", true, "&eacute;&euro;"},
      {"dollar and apostrophe", "$'", true, "&#36;&#39;"},
      {"U+0100 stays", "\u0100", true, "\u0100"},
      {"U+0101 as reference", "\u0101", true, "&#257;"},
      {"one reference per code point", "\U0001F600", true, "&#128512;"},
      {"nothing special without the flag", "\u00E9 \u0101", false, "\u00E9 \u0101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U::FixMarkup(c.plain, c.special), c.markup);
  }
  EXPECT_EQ(U::FixMarkup("a\xFF", false), "a\xEF\xBF\xBD");  // invalid UTF-8 becomes U+FFFD
}

// Each entity is replaced once in a single pass, so "&amp;lt;" yields "&lt;" and not "<". Table
// entities are decoded only with special, and specialOnly leaves the basic four untouched. A table
// row stored without ";" consumes only its stored text, so the text's ";" survives after the
// character.
TEST(CloudMarkup, Unfix) {
  struct Case {
    const char* name;
    std::string markup;
    bool special;
    bool specialOnly;
    std::string plain;
  } const cases[] = {
      {"each entity replaced once", "&amp;lt;", false, false, "&lt;"},
      {"no collapse", "&amp;amp;", false, false, "&amp;"},
      {"all four", "&lt;&gt;&amp;&quot;", false, false, "<>&\""},
      {"accents in exact case", "&Eacute;&eacute;", true, false, "\u00C9\u00E9"},
      {"blank", "a&nbsp;b", true, false, "a b"},
      {"a bare quot;", "quot;", true, true, "\""},
      {"entities kept without SpecialChars", "&eacute;", false, false, "&eacute;"},
      {"only the specials", "&lt;&eacute;", true, true, "&lt;\u00E9"},
      {"numeric rows", "&#36;&#39;&#x00FD;&#221;", true, false, "$'\u00FD\u00DD"},
      {"row without ;", "&Otilde;", true, false, "\u00D5;"},
      {"other references stay", "&#257;&hellip;", true, false, "&#257;&hellip;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U::UnFixMarkup(c.markup, c.special, c.specialOnly), c.plain);
  }
  // Text of the table's characters and blanks comes back whole.
  const std::string text = "a<b> & \"\u00E9\u00C7\u20AC\u00A7\u00B6 $ 'x' \u00B5";
  // Escaping and then unescaping in the same mode must give back the text unchanged, in both
  // modes.
  EXPECT_EQ(U::UnFixMarkup(U::FixMarkup(text, true), true, false), text);
  EXPECT_EQ(U::UnFixMarkup(U::FixMarkup(text, false), false, false), text);
}

// An entity matches in its exact case or fully upper-cased: "&EACUTE;" finds the lower-case row 5
// and "&Eacute;" row 25, while mixed forms such as "&eAcute;" give -1.
TEST(CloudMarkup, MarkupIndex) {
  struct Case {
    const char* markup;
    int index;
  } const cases[] = {
      {"&EURO;", 53},  {"&euro;", 53},   {"&eacute;", 5}, {"&Eacute;", 25}, {"&EACUTE;", 5},
      {"amp;", 0},     {"&sect;", 61},   {"&para;", 62},  {"&acute;", 86},  {"&ACUTE;", 86},
      {"&Acute;", -1}, {"&eAcute;", -1}, {"&nope;", -1},  {"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(U::GetMarkupIndex(c.markup), c.index);
  }
}

// HTMLStrip drops complete tags and turns br and hr, in any case, into CRLF. A "<" with no closing
// ">" stays as text, as does a lone ">".
TEST(CloudMarkup, StripAndDetect) {
  struct Case {
    const char* html;
    const char* text;
  } const cases[] = {
      {"<p>Hi<BR>there</p>", "Hi\r\nthere"},
      {"a<br>b<hR>c", "a\r\nb\r\nc"},
      {"a > b <i>c</i>", "a > b c"},
      {"x <y", "x <y"},
      {"<b>x</b> <y", "x <y"},
      {"<a href=\"u\">link", "link"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(U::HTMLStrip(c.html), c.text);
  }
  struct Detect {
    const char* text;
    bool html;
  } const detects[] = {
      {"line<br>", true}, {"<p>x</p>", true}, {"<img/>", true},
      {"a < b", false},   {"a/b", false},     {"<BR", false},
  };
  for (const auto& d : detects) {
    SCOPED_TRACE(d.text);
    // Both detectors must agree, and both require a complete tag: "a < b" and an unclosed "<BR" do
    // not count.
    EXPECT_EQ(U::IsHTML(d.text), d.html);
    EXPECT_EQ(U::IsHTMLUnicode(d.text), d.html);
  }
}

}  // namespace
}  // namespace nephora
