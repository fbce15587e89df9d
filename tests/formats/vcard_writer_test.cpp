/*
 * Tests the vCard writer by building TWexvCard components with one or more contacts and saving
 * them to strings, streams and files. The output is compared with golden files or literal text.
 * Several tests also read the text back through vcardtest::Load and check that values survive and
 * that saving again gives the same text. The helpers read golden bytes, split output into lines
 * whether it ends in LF or CRLF, and build per-process temporary paths. A scoped time zone or a
 * fixed clock pins the REV values so the expectations can be byte-exact.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "formats/CloudvCard.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/FixedClock.h"
#include "vcard_fixtures.h"

namespace nephora {
namespace {

// Reads the golden file as raw bytes, so line ends and every other byte are compared exactly.
std::string Golden(const std::string& name) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/vcard/" + name);
}

// Splits on LF and drops one CR directly before each LF, so LF and CRLF output give the same
// lines, for example "a\r\nb\nc" gives {"a","b","c"}; a lone CR stays inside its line, and a final
// LF adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    std::size_t end = i;
    // The end > start guard keeps an empty line from reaching back before its own start.
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = i + 1;
  }
  // Keeps a last piece that has no LF after it.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The process id in the name keeps concurrent runs of the test binary from sharing a file.
std::string TempPath(const std::string& name) {
  return GetTempFolder() + "/vcard-writer-" + IntToStr(getpid()) + "-" + name;
}

// Byte-exact blocks of one contact with every property, per version (REV in UTC: the
// contact's 08:04:09 in Brussels).
TEST(vCardWriter, GoldenBlocks) {
  test::ScopedTimeZone tz("Europe/Brussels");
  struct Case {
    TvCardVersion version;
    const char* file;
  } const cases[] = {{vv21, "full_v21.vcf"}, {vv30, "full_v30.vcf"}, {vv40, "full_v40.vcf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A fresh card for each version, so contacts from earlier cases do not pile up in the output.
    auto card = MakeComponent<TWexvCard>();
    card->ProdID = "-//Nephora//vCard//EN";
    TvContact* contact = card->vContacts()->Add();
    vcardtest::FillContact(*contact);
    // Set after FillContact so that it wins over any version the fixture sets.
    contact->vCardVersion = c.version;
    TStringStream stream;
    // Saved through a stream, so the golden files must match the stream form, whose line ends are
    // CRLF as StreamsStringsAndFiles shows.
    card->SaveToStream(stream);
    EXPECT_EQ(stream.DataString(), Golden(c.file));
  }
}

TEST(vCardWriter, MinimalContact) {
  // Pins "now" so REV reads 2024-03-10T08:00:00Z in both expectations.
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  auto card = MakeComponent<TWexvCard>();
  TvContact* c = card->vContacts()->Add();
  c->LastName = "Doe";
  c->FirstName = "John";
  // With no FullName, FN is built as first then last name, N has its five components with the
  // empty ones kept, and no SORT-STRING line is written.
  EXPECT_EQ(card->SaveToString(),
            "BEGIN:VCARD\nVERSION:3.0\nN:Doe;John;;;\nFN:John Doe\nREV:2024-03-10T08:00:00Z\n"
            "END:VCARD\n");
  // A contact without a version is written as 3.0.
  c->vCardVersion = vvNone;
  // Once FullName is set it replaces the built FN and also appears as SORT-STRING, as the next
  // expectation shows.
  c->FullName = "J. Doe";
  // The vCardNoYear year makes the birthday come out in the yearless form --0415.
  c->BirthDay = EncodeDate(vCardNoYear, 4, 15);
  EXPECT_EQ(card->SaveToString(),
            "BEGIN:VCARD\nVERSION:3.0\nN:Doe;John;;;\nFN:J. Doe\nBDAY:--0415\n"
            "REV:2024-03-10T08:00:00Z\nSORT-STRING:J. Doe\nEND:VCARD\n");
}

TEST(vCardWriter, QuotedPrintableEncode) {
  // 81 characters: the first 77 ("a b", 73 a's, "b") fill one encoded line, and the rest " c d"
  // follows the soft break with its blanks written as =20.
  const std::string hundred = "a b" + std::string(73, 'a') + "b c d";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } const cases[] = {
      {"printable text", "Anna Smith", "Anna Smith"},
      {"equals sign", "a=b", "a=3Db"},
      {"UTF-8 bytes", "caf\xC3\xA9 \xE2\x82\xAC", "caf=C3=A9 =E2=82=AC"},
      {"line breaks and tab", "a\r\nb\tc", "a=0D=0Ab\tc"},
      {"soft line break after 77 characters, then blanks encoded", hundred,
       "a b" + std::string(73, 'a') + "b=\r\n=20c=20d"},
      {"a line break ends the encoded blanks", std::string(77, 'x') + " y\nz w",
       std::string(77, 'x') + "=\r\n=20y=0Az w"},
      {"no soft line break at the very end", std::string(77, 'x'), std::string(77, 'x')},
      {"characters, not bytes, are counted", std::string(76, 'x') + "\xC3\xA9" + "y",
       std::string(76, 'x') + "=C3=A9=\r\ny"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuotedPrintableEncode(c.text), c.expected);
    // Removing the soft breaks and decoding must give the original text, so each case also checks
    // the round trip.
    EXPECT_EQ(QuotedPrintableDecode(StringReplace(c.expected, "=\r\n", "", rfReplaceAll), true),
              c.text);
  }
  // The charset argument maps the ISO-8859-1 byte FC to its UTF-8 form C3 BC.
  EXPECT_EQ(QuotedPrintableDecode("M=FCller", true, "ISO-8859-1"), "M\xC3\xBCller");
  // With false the text comes back exactly as given, =FC included.
  EXPECT_EQ(QuotedPrintableDecode("M=FCller", false), "M=FCller");
}

// vCard 2.1 quoted-printable values are written on one line, line breaks as =0D=0A, so that
// reading the text back gives the value and writing it again gives the same text.
TEST(vCardWriter, QuotedPrintableValuesStayOnOneLine) {
  struct Case {
    const char* name;
    std::string fullName;
  } const cases[] = {
      {"longer than a line", std::string(60, 'a') + " " + std::string(60, 'b')},
      {"line breaks", "Anna\r\nMaria\nSmith\rJr."},
      {"a last equals sign", "a=b="},
      {"beyond ASCII and NUL", "Z\xC3\xBCrich \xE2\x82\xAC" + std::string(1, '\0') + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = MakeComponent<TWexvCard>();
    TvContact* contact = card->vContacts()->Add();
    contact->vCardVersion = vv21;
    contact->FullName = c.fullName;
    const std::string first = card->SaveToString();
    int fnLines = 0;
    for (const std::string& line : SplitLines(first)) {
      if (!StartsStr("FN;", line)) continue;
      ++fnLines;
      // The length 3 is needed so that NUL is in the searched set; a plain C string would stop
      // before it.
      EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
      // A trailing = would be a soft line break that joins the next line onto this value.
      EXPECT_NE(line.back(), '=');
    }
    EXPECT_EQ(fnLines, 1);
    auto back = vcardtest::Load(first);
    ASSERT_EQ(back->vContacts()->Count(), 1);
    EXPECT_EQ(back->vContacts()->Items(0)->FullName, c.fullName);
    // Writing the read-back card must reproduce the first text exactly.
    EXPECT_EQ(back->SaveToString(), first);
  }
}

// Values that hold separators and line breaks stay inside their property: the text has one
// card, and reading it back gives the values as they were.
TEST(vCardWriter, UnsafeValuesStayInTheirProperty) {
  // Holds a comma, a semicolon and a backslash, followed by CRLF lines that would end this card
  // and open a second one if they were written raw.
  const std::string evil = "a,b;c\\d\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:X-EVIL";
  for (const TvCardVersion version : {vv21, vv30, vv40}) {
    SCOPED_TRACE(version);
    auto card = MakeComponent<TWexvCard>();
    TvContact* c = card->vContacts()->Add();
    c->vCardVersion = version;
    c->FullName = evil;
    c->LastName = evil;
    c->NickName = evil;
    c->WebsiteURL = evil;
    c->ID = "id\nX-EVIL:1";
    c->JobTitle = evil;
    c->SortString = evil;
    c->Note()->Add(evil);
    c->Categories()->Add(evil);
    c->PhoneNumbers()->Add()->PhoneNumber = evil;
    c->Emails()->Add()->EmailAddress = evil;
    TvAddress* a = c->Addresses()->Add();
    a->City = evil;
    // A label line with a double quote, next to a second line that carries the full test value.
    a->MailingLabel()->Add("x\"y");
    a->MailingLabel()->Add(evil);
    TvSocialItem* s = c->SocialProfile()->Add();
    // A quote, semicolon, colon and CRLF inside the service name; the read-back check below shows
    // the quote and line break are dropped.
    s->Service = "tw\";itter:\r\nX-EVIL";
    s->User = "u\"";
    s->URI = evil;
    c->PhotoEncoding = feExternalURL;
    c->PhotoURL = "http://x/\r\nX-EVIL:photo";

    const std::string text = card->SaveToString();
    int begins = 0;
    for (const std::string& line : SplitLines(text)) {
      if (StartsText("BEGIN:", line)) ++begins;
      EXPECT_FALSE(StartsText("FN:X-EVIL", line) || StartsText("X-EVIL", line)) << line;
      // 2.1 lines are exempt from the 75-octet check, because its quoted-printable values stay on
      // one line.
      if (version != vv21) {
        EXPECT_LE(line.size(), 75u) << line;
      }
    }
    // A single BEGIN proves the embedded END/BEGIN text did not split the card in two.
    EXPECT_EQ(begins, 1);

    auto back = vcardtest::Load(text);
    ASSERT_EQ(back->vContacts()->Count(), 1);
    const TvContact& r = *back->vContacts()->Items(0);
    EXPECT_EQ(r.FullName, evil);
    EXPECT_EQ(r.LastName, evil);
    EXPECT_EQ(r.NickName, evil);
    EXPECT_EQ(r.WebsiteURL, evil);
    EXPECT_EQ(r.JobTitle, evil);
    EXPECT_EQ(r.ID, "1");  // the text after the last colon, as of any UID
    EXPECT_EQ(r.PhoneNumbers()->GetItem(0)->PhoneNumber, evil);
    EXPECT_EQ(r.Emails()->GetEmail(0)->EmailAddress, evil);
    EXPECT_EQ(r.Addresses()->GetItem(0)->City, evil);
    EXPECT_EQ(r.SocialProfile()->GetItem(0)->URI, evil);
    // The quote and the CRLF are gone, while the semicolon and colon survive.
    EXPECT_EQ(r.SocialProfile()->GetItem(0)->Service, "tw;itter:X-EVIL");
    EXPECT_EQ(r.SocialProfile()->GetItem(0)->User, "u");
    // Note lines are read back joined, each ending with CRLF, so the single entry gains a trailing
    // CRLF.
    EXPECT_EQ(r.Note()->Text(), evil + "\r\n");
    EXPECT_EQ(r.Categories()->Strings(0), evil);
    EXPECT_EQ(r.PhotoURL, "http://x/\r\nX-EVIL:photo");
    // For 4.0 the test does not check SORT-STRING.
    if (version != vv40) {
      EXPECT_EQ(r.SortString, evil);
    }
  }
}

// 3.0 and 4.0 lines are folded at 75 octets without splitting a character.
TEST(vCardWriter, FoldsOnCharacterBoundaries) {
  // 60 copies of a three-byte UTF-8 sequence, 180 bytes. After the 4 bytes of "FN:x", a first line
  // of 75 octets has 71 bytes left, which is 23 characters plus 2 bytes, so a plain cut at 75
  // would split a character.
  std::string tokyo;
  for (int i = 0; i < 60; ++i) tokyo += "\xE6\x9D\xB1";
  for (const TvCardVersion version : {vv30, vv40}) {
    SCOPED_TRACE(version);
    auto card = MakeComponent<TWexvCard>();
    TvContact* c = card->vContacts()->Add();
    c->vCardVersion = version;
    c->FullName = "x" + tokyo;
    // A 200-character ASCII note forces folding on plain text as well.
    c->Note()->Add(std::string(200, 'n'));
    const std::string text = card->SaveToString();
    std::string fn;
    bool inFN = false;
    for (const std::string& line : SplitLines(text)) {
      // Every physical line is checked, continuation lines included.
      EXPECT_LE(line.size(), 75u);
      EXPECT_TRUE(IsValidUTF8(line)) << line;
      if (StartsStr("FN:", line)) {
        fn = line;
        inFN = true;
      } else if (inFN && StartsStr(" ", line)) {
        fn += line.substr(1);
      } else {
        inFN = false;
      }
    }
    EXPECT_EQ(fn, "FN:x" + tokyo);
    EXPECT_EQ(vcardtest::Load(text)->vContacts()->Items(0)->FullName, "x" + tokyo);
  }
}

TEST(vCardWriter, PhotoBlocks) {
  // Dropping the first character leaves 75, which the 3.0 case expects as a line of 74 and then a
  // line of 1, each after a one-space indent, so each physical line is 75 octets.
  const std::string text75 = std::string(72, 'A') + "Ag==";  // 76 characters
  struct Case {
    const char* name;
    TvCardVersion version;
    TvFileEncoding encoding;
    std::string photoText;
    const char* url;
    std::string expected;  // the text from the PHOTO line to END:VCARD
  } const cases[] = {
      {"3.0 base64 in lines of 74", vv30, feInternalBase64, text75.substr(1), "",
       "PHOTO;ENCODING=b;TYPE=PNG:\r\n " + text75.substr(1, 74) + "\r\n " + text75.substr(75) +
           "\r\nEND:VCARD"},
      {"2.1 base64 ends with an empty line", vv21, feInternalBase64, "QUJD", "",
       "PHOTO;ENCODING=BASE64;TYPE=PNG:\r\n QUJD\r\n\r\nEND:VCARD"},
      {"4.0 data URI", vv40, feInternalBase64, "QUJD", "",
       "PHOTO:data:image/png;base64,\r\n QUJD\r\nEND:VCARD"},
      {"3.0 link", vv30, feExternalURL, "", "https://example.org/p.png",
       "PHOTO;VALUE=uri;TYPE=PNG:https://example.org/p.png\nEND:VCARD"},
      {"2.1 link", vv21, feExternalURL, "", "https://example.org/p.png",
       "PHOTO;VALUE=URL;TYPE=PNG:https://example.org/p.png\nEND:VCARD"},
      {"4.0 link", vv40, feExternalURL, "", "https://example.org/p.png",
       "PHOTO;MEDIATYPE=image/png:https://example.org/p.png\nEND:VCARD"},
      {"a link kept as photo text", vv30, feInternalBase64, "https://example.org/q.png", "",
       "PHOTO;VALUE=uri;TYPE=PNG:https://example.org/q.png\nEND:VCARD"},
      {"no photo", vv30, feExternalURL, "", "", "END:VCARD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = MakeComponent<TWexvCard>();
    TvContact* contact = card->vContacts()->Add();
    contact->vCardVersion = c.version;
    contact->PhotoType = itPNG;
    contact->PhotoEncoding = c.encoding;
    contact->PhotoURL = c.url;
    // PhotoText returns a reference into the contact, so this assigns the stored photo text
    // directly.
    vcardtest::PhotoText(*contact) = c.photoText;
    const std::string text = card->SaveToString();
    const std::size_t photo = text.find("PHOTO");
    const std::size_t end = text.find("END:VCARD");
    ASSERT_NE(end, std::string::npos);
    // If no PHOTO is written, std::min picks END:VCARD, which covers the "no photo" case. The
    // final + "\n" reflects that SaveToString ends lines with LF, while fold breaks inside the
    // expectations are CRLF.
    EXPECT_EQ(text.substr(std::min(photo, end)), c.expected + "\n");
  }

  // A picture is written from its bytes and read back whole.
  auto card = MakeComponent<TWexvCard>();
  TvContact* contact = card->vContacts()->Add();
  TJPEGImage jpeg;
  // Starts with JPEG marker bytes, so the read-back picture can come back as TJPEGImage.
  std::string bytes = "\xFF\xD8\xFF\xE0";
  // static_cast<char> wraps i modulo 256, so the 300 bytes cover every byte value, NUL and high
  // bytes included.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i);
  jpeg.SetBytes(bytes);
  TPicture picture;
  picture.SetGraphic(&jpeg);
  contact->SetPhoto(&picture);
  auto back = vcardtest::Load(card->SaveToString());
  const TGraphic* g = back->vContacts()->Items(0)->Photo()->Graphic();
  ASSERT_NE(g, nullptr);
  // Checks that the image class, not just the bytes, survives the round trip.
  EXPECT_EQ(g->ClassName(), "TJPEGImage");
  EXPECT_EQ(g->Bytes(), bytes);
}

TEST(vCardWriter, StreamsStringsAndFiles) {
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  auto card = MakeComponent<TWexvCard>();
  card->vContacts()->Add()->FullName = "A";
  card->vContacts()->Add()->FullName = "M\xC3\xBCller";
  const std::string a =
      "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:A\nREV:2024-03-10T08:00:00Z\n"
      "SORT-STRING:A\nEND:VCARD";
  const std::string b =
      "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:M\xC3\xBCller\n"
      "REV:2024-03-10T08:00:00Z\nSORT-STRING:M\xC3\xBCller\nEND:VCARD";
  // The string form ends each line with LF, and cards follow one another with no blank line
  // between them.
  EXPECT_EQ(card->SaveToString(), a + "\n" + b + "\n");

  // The stream starts with 2000 bytes and position 100, but the check below shows it holds only
  // the cards afterwards, with CRLF line ends.
  TStringStream stream(std::string(2000, 'z'));
  stream.SetPosition(100);
  card->SaveToStream(stream);
  EXPECT_EQ(stream.DataString(), a + "\r\n" + b + "\r\n");

  const std::string path = TempPath("all.vcf");
  card->SaveToFile(path);
  EXPECT_EQ(ReadFileBytes(path), a + "\r\n" + b + "\r\n");
  // The overload that takes a contact writes only that card and replaces the file's earlier
  // content.
  card->SaveToFile(path, card->vContacts()->Items(1));
  EXPECT_EQ(ReadFileBytes(path), b + "\r\n");
  DeleteFile(path);

  // A path in a missing folder raises EFCreateError from both overloads.
  EXPECT_THROW(card->SaveToFile("/nonexistent/dir/a.vcf"), EFCreateError);
  EXPECT_THROW(card->SaveToFile("/nonexistent/dir/a.vcf", card->vContacts()->Items(0)),
               EFCreateError);
}

}  // namespace
}  // namespace nephora
