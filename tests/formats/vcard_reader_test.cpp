/*
 * Tests the vCard reader from end to end. Each test builds card text, mostly through CardText,
 * parses it with Load or the component's stream methods, and checks the fields of the TvContact
 * objects read. Most tests are table-driven: a local Case struct holds inputs and expected values,
 * and a loop runs each row under SCOPED_TRACE so a failure names its row. The tests cover property
 * lines and escapes, positions and dates, revision times under several zones, photos, card
 * boundaries, byte encodings, load versus insert, and long folded values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "formats/CloudvCard.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/FixedClock.h"
#include "vcard_fixtures.h"

namespace nephora {
namespace {

using vcardtest::CardText;
using vcardtest::Load;

// The millisecond part is always 0 and the time parts default to 0, so At(1987, 9, 27) is midnight
// of that day, which is what a date-only BDAY is expected to give.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return EncodeDateTime(y, mo, d, h, mi, s, 0);
}

// Joins a string list with "|" so that a value spread over several lines compares as one string.
// The list "one", "two", "\three" gives "one|two|\three", and an empty list gives "".
std::string CardLines(const TStrings& list) {
  std::string s;
  // The bar goes before every item except the first, so the result never starts or ends with a
  // separator.
  for (int i = 0; i < list.Count(); ++i) s += (i ? "|" : "") + list.Strings(i);
  return s;
}

// One card per row; the check looks at the single contact read.
TEST(vCardReader, PropertyLines) {
  // Each row gives the version passed to CardText, the property lines placed inside one card, and
  // a check that runs on the single contact read.
  struct Case {
    const char* name;
    const char* version;
    std::vector<std::string> lines;
    std::function<void(const TvContact&)> check;
  } const cases[] = {
      {"N with all five parts",
       "3.0",
       {"N:Public;John;Quinlan;Mr.;Esq."},
       [](const TvContact& c) {
         EXPECT_EQ(c.LastName, "Public");
         EXPECT_EQ(c.FirstName, "John");
         EXPECT_EQ(c.MiddleName, "Quinlan");
         EXPECT_EQ(c.NamePrefix, "Mr.");
         EXPECT_EQ(c.NameSuffix, "Esq.");
       }},
      {"N without trailing separators",
       "3.0",
       {"N:Doe"},
       [](const TvContact& c) {
         EXPECT_EQ(c.LastName, "Doe");
         // With no semicolons at all, the missing parts read as empty strings rather than making
         // the line fail.
         EXPECT_EQ(c.FirstName, "");
       }},
      {"N parts with escapes and lists",
       "4.0",
       {"N:O\\;Brien;Ann;Philip,Paul;;Jr.\\, M.D."},
       [](const TvContact& c) {
         // The backslash before the semicolon keeps it inside the last name, and the comma list in
         // the middle part stays as written. The empty fourth part skips the prefix, and the
         // escaped comma in the suffix becomes a plain comma.
         EXPECT_EQ(c.LastName, "O;Brien");
         EXPECT_EQ(c.MiddleName, "Philip,Paul");
         EXPECT_EQ(c.NameSuffix, "Jr., M.D.");
       }},
      {"quoted-printable N in Windows-1252",
       "2.1",
       {"N;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen;;;"},
       [](const TvContact& c) {
         // CHARSET names the code page of the bytes after quoted-printable decoding. The expected
         // values are UTF-8, so the reader converts from that code page.
         EXPECT_EQ(c.LastName, "M\xC3\xBCller");
         EXPECT_EQ(c.FirstName, "J\xC3\xBCrgen");
       }},
      {"quoted-printable is UTF-8 by default",
       "2.1",
       {"N;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;=E6=9D=B1=E4=BA=AC"},
       [](const TvContact& c) {
         // With no CHARSET, the decoded bytes are kept as UTF-8 unchanged.
         EXPECT_EQ(c.LastName, "M\xC3\xBCller");
         EXPECT_EQ(c.FirstName, "\xE6\x9D\xB1\xE4\xBA\xAC");
       }},
      {"quoted-printable soft line breaks are joined",
       "2.1",
       {"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Anna =", "M=C3=BCller=", "=20Jr."},
       [](const TvContact& c) { EXPECT_EQ(c.FullName, "Anna M\xC3\xBCller Jr."); }},
      {"a plain value keeps its equals signs",
       "3.0",
       {"FN:Anna=20Smith"},
       [](const TvContact& c) { EXPECT_EQ(c.FullName, "Anna=20Smith"); }},
      {"folded lines are joined",
       "3.0",
       {"NOTE:This fax number is operational 0800 to 1715", "  EST\\, Mon-Fri."},
       [](const TvContact& c) {
         // The continuation line starts with two blanks. Only the first is the fold marker that
         // gets removed, and the second is the space between "1715" and "EST".
         EXPECT_EQ(CardLines(*c.Note()),
                   "This fax number is operational 0800 to 1715 EST, Mon-Fri.");
       }},
      {"a note with line breaks",
       "3.0",
       {"NOTE:one\\ntwo\\N\\\\three"},
       [](const TvContact& c) { EXPECT_EQ(CardLines(*c.Note()), "one|two|\\three"); }},
      {"texts keep their semicolons",
       "3.0",
       {"TITLE:Director; Research", "TZ;VALUE=text:-05:00; EST; Raleigh/North America",
        "ORG:ABC\\, Inc.;North American Division"},
       [](const TvContact& c) {
         // TITLE, TZ and ORG are read as whole texts, so unescaped semicolons stay in the value.
         // Only the escaped comma in ORG is unescaped.
         EXPECT_EQ(c.JobTitle, "Director; Research");
         EXPECT_EQ(c.TimeZone, "-05:00; EST; Raleigh/North America");
         EXPECT_EQ(c.Company, "ABC, Inc.;North American Division");
       }},
      {"plain texts",
       "3.0",
       {"NICKNAME:Jim\\,Jimmie", "ROLE:Programmer", "SOURCE:ldap://x/cn=a\\,b",
        "SORT-STRING:Harten", "URL;TYPE=home:http://nomis80.org", "PRODID:-//x//y"},
       [](const TvContact& c) {
         // Escaped commas in NICKNAME and SOURCE become plain commas. The TYPE parameter on URL
         // does not change the value stored.
         EXPECT_EQ(c.NickName, "Jim,Jimmie");
         EXPECT_EQ(c.Profession, "Programmer");
         EXPECT_EQ(c.Source, "ldap://x/cn=a,b");
         EXPECT_EQ(c.SortString, "Harten");
         EXPECT_EQ(c.WebsiteURL, "http://nomis80.org");
         EXPECT_EQ(c.ProdID, "-//x//y");
       }},
      {"UID drops a URN prefix",
       "4.0",
       {"UID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"},
       [](const TvContact& c) { EXPECT_EQ(c.ID, "4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"); }},
      {"phone parameters",
       "3.0",
       {"TEL;TYPE=CELL;TYPE=PREF:+1 555 0100", "TEL;TEXTPHONE:12", "item1.TEL;type=WORK:13",
        "TEL;TYPE=\"WORK,FAX\":205246\\;\\;\\,\\;"},
       [](const TvContact& c) {
         // The rows use a repeated TYPE parameter, a bare parameter with no TYPE=, an item1 group
         // prefix, a lower-case type, and a quoted comma list.
         ASSERT_EQ(c.PhoneNumbers()->Count(), 4);
         const TvPhone* p = c.PhoneNumbers()->GetItem(0);
         EXPECT_EQ(p->PhoneNumber, "+1 555 0100");
         EXPECT_TRUE(p->PhoneType == TvPhoneTypes{ptCell});
         // PREF sets Preferred instead of adding a phone type. With neither WORK nor HOME given,
         // the field type stays ftOther.
         EXPECT_TRUE(p->Preferred);
         EXPECT_EQ(p->FieldType, ftOther);
         // The bare TEXTPHONE parameter sets two flags at once.
         EXPECT_TRUE(c.PhoneNumbers()->GetItem(1)->PhoneType ==
                     (TvPhoneTypes{ptText, ptTextPhone}));
         // The group prefix before the dot is dropped before the name is matched, and the
         // lower-case value still sets ftWork.
         EXPECT_EQ(c.PhoneNumbers()->GetItem(2)->FieldType, ftWork);
         // The quoted "WORK,FAX" is split on its comma, and only FAX reaches PhoneType. The
         // escaped semicolons and comma in the number are unescaped.
         EXPECT_EQ(c.PhoneNumbers()->GetItem(3)->PhoneNumber, "205246;;,;");
         EXPECT_TRUE(c.PhoneNumbers()->GetItem(3)->PhoneType == TvPhoneTypes{ptFax});
       }},
      {"e-mail parameters",
       "3.0",
       {"item1.EMAIL;type=INTERNET;type=WORK:ann@example.org", "EMAIL;TYPE=internet,pref:b@x.y",
        "EMAIL;HOME:c@x.y"},
       [](const TvContact& c) {
         ASSERT_EQ(c.Emails()->Count(), 3);
         EXPECT_EQ(c.Emails()->GetEmail(0)->EmailAddress, "ann@example.org");
         // INTERNET is not a field type, so the second type parameter, WORK, decides EmailType.
         // PREF is absent here, so Preferred stays false.
         EXPECT_EQ(c.Emails()->GetEmail(0)->EmailType, ftWork);
         EXPECT_FALSE(c.Emails()->GetEmail(0)->Preferred);
         EXPECT_EQ(c.Emails()->GetEmail(1)->EmailType, ftOther);
         // PREF inside a comma list marks the address preferred, while "internet" leaves the type
         // at ftOther.
         EXPECT_TRUE(c.Emails()->GetEmail(1)->Preferred);
         EXPECT_EQ(c.Emails()->GetEmail(2)->EmailType, ftHome);
       }},
      {"addresses",
       "3.0",
       {"ADR;TYPE=HOME:;;12 Main St;Springfield;IL;62701;USA", "ADR;TYPE=WORK,PREF:;;1 Elm;Shelby",
        "item2.ADR:;;x;;;;=D6sterreich",
        "ADR;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;;;;;;=D6sterreich"},
       [](const TvContact& c) {
         // ADR parts are split on semicolons. As the expected values show, the street is the third
         // part, the city the fourth, and the country the seventh.
         ASSERT_EQ(c.Addresses()->Count(), 4);
         const TvAddress* a = c.Addresses()->GetItem(0);
         EXPECT_EQ(a->Street, "12 Main St");
         EXPECT_EQ(a->City, "Springfield");
         EXPECT_EQ(a->Region, "IL");
         EXPECT_EQ(a->PostCode, "62701");
         EXPECT_EQ(a->Country, "USA");
         EXPECT_EQ(a->AddressType, ftHome);
         const TvAddress* b = c.Addresses()->GetItem(1);
         EXPECT_EQ(b->City, "Shelby");
         EXPECT_EQ(b->AddressType, ftWork);
         EXPECT_TRUE(b->Preferred);
         // Without ENCODING, the =XX sequence is kept literally. Only the last address, which has
         // QUOTED-PRINTABLE and CHARSET, is decoded and converted.
         EXPECT_EQ(c.Addresses()->GetItem(2)->Country, "=D6sterreich");
         EXPECT_EQ(c.Addresses()->GetItem(3)->Country, "\xC3\x96sterreich");
       }},
      {"a label belongs to the address before it",
       "3.0",
       {"ADR:;;1 Main St;Town;;;", "LABEL;ENCODING=QUOTED-PRINTABLE:1 Main St=0D=0ATown",
        "LABEL:ignored"},
       [](const TvContact& c) {
         // The decoded CR LF pair splits the label into two lines. The later LABEL line does not
         // replace the label already attached to that address.
         EXPECT_EQ(CardLines(*c.Addresses()->GetItem(0)->MailingLabel()), "1 Main St|Town");
       }},
      {"the label parameter of 4.0",
       "4.0",
       {"ADR;TYPE=work;LABEL=\"1 Main St\\nTown: North\":;;1 Main St;Town;;;"},
       [](const TvContact& c) {
         // The colon inside the quoted LABEL parameter does not end the parameter list, so the
         // value after the real colon still gives City.
         EXPECT_EQ(CardLines(*c.Addresses()->GetItem(0)->MailingLabel()), "1 Main St|Town: North");
         EXPECT_EQ(c.Addresses()->GetItem(0)->City, "Town");
       }},
      {"categories",
       "3.0",
       {"CATEGORIES:TRAVEL AGENT", "CATEGORIES:INTERNET,IETF\\,x,,INFORMATION TECHNOLOGY"},
       [](const TvContact& c) {
         // Every CATEGORIES line adds its items to the list. The escaped comma stays inside one
         // item, and the empty item between two commas is kept, which is why "||" appears.
         EXPECT_EQ(CardLines(*c.Categories()),
                   "TRAVEL AGENT|INTERNET|IETF,x||INFORMATION TECHNOLOGY");
       }},
      {"social profile",
       "3.0",
       {"X-SOCIALPROFILE;type=twitter;x-user=Ann:https://twitter.com/ann", "/status",
        "X-SOCIALPROFILE;TYPE=\"face;book\":https://fb.example/ann"},
       [](const TvContact& c) {
         ASSERT_EQ(c.SocialProfile()->Count(), 2);
         const TvSocialItem* s = c.SocialProfile()->GetItem(0);
         EXPECT_EQ(s->Service, "twitter");
         EXPECT_EQ(s->User, "Ann");
         // The "/status" line has no colon and no leading blank, yet it is appended to the URI of
         // the property before it.
         EXPECT_EQ(s->URI, "https://twitter.com/ann/status");
         // The quoted TYPE value keeps its semicolon. The second profile has no x-user parameter,
         // so User is empty.
         EXPECT_EQ(c.SocialProfile()->GetItem(1)->Service, "face;book");
         EXPECT_EQ(c.SocialProfile()->GetItem(1)->User, "");
       }},
      {"lower-case names",
       "3.0",
       {"fn:Ann", "email;type=work:a@b.c"},
       [](const TvContact& c) {
         // Property and parameter names are matched without regard to case.
         EXPECT_EQ(c.FullName, "Ann");
         EXPECT_EQ(c.Emails()->Count(), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = Load(CardText(c.version, c.lines));
    // A failed ASSERT returns from the whole test body, so later rows are not run. It also stops
    // the check from reaching a contact that does not exist.
    ASSERT_EQ(card->vContacts()->Count(), 1);
    c.check(*card->vContacts()->Items(0));
  }
}

TEST(vCardReader, PositionsAndDates) {
  struct Case {
    const char* name;
    const char* version;
    std::string line;
    double latitude, longitude;
    TDateTime birthDay;
  } const cases[] = {
      {"3.0 position", "3.0", "GEO:37.386013;-122.082932", 37.386013, -122.082932, 0},
      {"4.0 geo URI", "4.0", "GEO:geo:37.386013,-122.082932", 37.386013, -122.082932, 0},
      {"4.0 geo URI, escaped comma and uncertainty", "4.0", "GEO:geo:46.772673\\,-71.282945;u=10",
       46.772673, -71.282945, 0},
      {"position that is not a number", "3.0", "GEO:north;west", 0, 0, 0},
      {"position without separator", "3.0", "GEO:37.5", 0, 0, 0},
      {"basic date", "3.0", "BDAY:19870927", 0, 0, At(1987, 9, 27)},
      {"extended date", "3.0", "BDAY:1987-09-27", 0, 0, At(1987, 9, 27)},
      {"date with a time", "3.0", "BDAY:1953-10-15T23:10:00Z", 0, 0, At(1953, 10, 15)},
      {"no year", "4.0", "BDAY:--0415", 0, 0, At(vCardNoYear, 4, 15)},
      {"no year, 29 February", "4.0", "BDAY:--02-29", 0, 0, At(vCardNoYear, 2, 29)},
      {"impossible date", "3.0", "BDAY:2023-02-30", 0, 0, 0},
      {"month 13", "3.0", "BDAY:19871327", 0, 0, 0},
      {"year only", "4.0", "BDAY:1987", 0, 0, 0},
      {"text", "4.0", "BDAY;VALUE=text:circa 1800", 0, 0, 0},
  };
  // Rows that fail to parse expect 0 for both coordinates and for BirthDay.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The line after the value is still read.
    auto card = Load(CardText(c.version, {c.line, "FN:after"}));
    const TvContact& contact = *card->vContacts()->Items(0);
    // The 4.0 geo URI separates the two numbers with a comma, which may be escaped, and the
    // ";u=10" uncertainty does not change either coordinate.
    EXPECT_DOUBLE_EQ(contact.GeoLocation()->Latitude, c.latitude);
    EXPECT_DOUBLE_EQ(contact.GeoLocation()->Longitude, c.longitude);
    // A time part after T is dropped. Dates with no year use vCardNoYear as the year, which must
    // accept 29 February. An impossible date, month 13, a bare year and VALUE=text all leave
    // BirthDay at 0.
    EXPECT_EQ(contact.BirthDay, c.birthDay);
    EXPECT_EQ(contact.FullName, "after");
  }
}

// REV values in UTC or with an offset give the local time of that instant.
TEST(vCardReader, RevisionUnderSeveralZones) {
  struct Case {
    const char* name;
    const char* value;
    TDateTime expected;
    bool utc;
  } const cases[] = {
      {"basic UTC", "20240115T103000Z", At(2024, 1, 15, 10, 30), true},
      {"extended UTC", "2024-01-15T00:00:00Z", At(2024, 1, 15), true},
      {"offset", "2024-07-15T10:30:00-05:00", At(2024, 7, 15, 15, 30), true},
      {"basic offset", "20240715T103000+0530", At(2024, 7, 15, 5, 0), true},
      {"local time", "2024-01-15T10:30:00", At(2024, 1, 15, 10, 30), false},
      {"date only", "1997-11-15", At(1997, 11, 15), false},
      {"month 13", "20241315T000000Z", 0, false},
      {"second 60", "20240115T103060Z", 0, false},
      {"hour 24", "20240115T240000Z", 0, false},
  };
  // Every row runs under four zones with whole-hour and half-hour offsets. This shows the
  // conversion depends on the zone in effect, not on one fixed offset.
  for (const char* zone : {"UTC", "Europe/Brussels", "Asia/Kolkata", "America/St_Johns"}) {
    // tz is held for the whole inner loop, so every row of a pass runs under the same zone.
    test::ScopedTimeZone tz(zone);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.name);
      auto card = Load(CardText("3.0", {std::string("REV:") + c.value}));
      // UTC and offset rows are first turned into the UTC instant. For example, 10:30 at -05:00 is
      // 15:30 UTC, and 10:30 at +05:30 is 05:00 UTC. UTCToLocal then gives what Updated should
      // hold in the current zone. Local and date-only values are compared as written. Invalid rows
      // have utc false, so 0 is expected without conversion.
      const TDateTime expected = c.utc ? UTCToLocal(c.expected) : c.expected;
      // The tolerance allows for floating-point rounding in the zone conversion.
      EXPECT_NEAR(card->vContacts()->Items(0)->Updated, expected, 1e-8);
    }
  }
}

TEST(vCardReader, Photos) {
  // Every row that holds picture data encodes these same fixture bytes, so a decoded graphic can
  // be compared byte for byte.
  const std::string png = vcardtest::PngBytes();
  const std::string b64 = Encode64(png);
  struct Case {
    const char* name;
    const char* version;
    std::vector<std::string> lines;
    TvFileEncoding encoding;
    TvImageType type;
    const char* url;
    bool picture;
  } const cases[] = {
      {"2.1 base64 with indented lines and an empty line",
       "2.1",
       {"PHOTO;ENCODING=BASE64;TYPE=PNG:", "    " + b64.substr(0, 40), "    " + b64.substr(40), "",
        "FN:x"},
       feInternalBase64,
       itPNG,
       "",
       true},
      {"2.1 base64 lines without indent",
       "2.1",
       {"PHOTO;ENCODING=BASE64;TYPE=PNG:" + b64.substr(0, 30), b64.substr(30, 30), b64.substr(60),
        "", "X-CUSTOM:not photo data"},
       feInternalBase64,
       itPNG,
       "",
       true},
      {"3.0 folded base64",
       "3.0",
       {"PHOTO;ENCODING=b;TYPE=PNG:", " " + b64.substr(0, 50), " " + b64.substr(50)},
       feInternalBase64,
       itPNG,
       "",
       true},
      {"4.0 data URI",
       "4.0",
       {"PHOTO:data:image/png;base64," + b64},
       feInternalBase64,
       itPNG,
       "",
       true},
      {"3.0 link",
       "3.0",
       {"PHOTO;VALUE=uri:http://www.abc.com/pub/photos", " /jqpublic.gif"},
       feExternalURL,
       itJPEG,
       "http://www.abc.com/pub/photos/jqpublic.gif",
       false},
      {"link continued without a blank",
       "3.0",
       {"PHOTO;VALUE=uri;TYPE=GIF:https://example.org/a", "/b.gif"},
       feExternalURL,
       itGIF,
       "https://example.org/a/b.gif",
       false},
      {"4.0 link",
       "4.0",
       {"PHOTO;MEDIATYPE=image/gif:http://www.example.com/p.gif"},
       feExternalURL,
       itGIF,
       "http://www.example.com/p.gif",
       false},
      {"data that is no known picture",
       "3.0",
       {"PHOTO;ENCODING=b;TYPE=JPEG:SGVsbG8sIHRoaXMgaXMgbm90IGEgcmVhbCBp",
        " bWFnZSBqdXN0IGEgdGVzdC4="},
       feInternalBase64,
       itJPEG,
       "",
       false},
  };
  // In 2.1, base64 lines may be indented or not, and an empty line ends the data, so the X-CUSTOM
  // line that follows is not treated as photo data. A link photo with no TYPE reports itJPEG.
  // Valid base64 that is no known picture still sets the encoding and type but gives no graphic.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = Load(CardText(c.version, c.lines));
    TvContact& contact = *card->vContacts()->Items(0);
    EXPECT_EQ(contact.PhotoEncoding, c.encoding);
    EXPECT_EQ(contact.PhotoType, c.type);
    EXPECT_EQ(contact.PhotoURL, c.url);
    const TGraphic* g = contact.Photo()->Graphic();
    // picture says whether decoding should give a graphic object.
    ASSERT_EQ(g != nullptr, c.picture);
    if (g) {
      EXPECT_EQ(g->ClassName(), "TPngImage");
      // Equal bytes show that base64 decoding, whether folded, indented or taken from a data URI,
      // returns the fixture unchanged.
      EXPECT_EQ(g->Bytes(), png);
    }
  }
}

TEST(vCardReader, CardsAndBoundaries) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> names;  // FullName of each contact read
  } const cases[] = {
      {"blank inside BEGIN", "BEGIN: VCARD\r\nFN:a\r\nEND:VCARD\r\n", {"a"}},
      {"lower case", "begin:vcard\nversion:3.0\nfn:a\nend:vcard\n", {"a"}},
      {"lines outside cards are ignored",
       "FN:out\r\nBEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\nFN:b\r\n",
       {"a"}},
      {"BEGIN inside a card starts another",
       "BEGIN:VCARD\nFN:a\nBEGIN:VCARD\nFN:b\nEND:VCARD\n",
       {"a", "b"}},
      {"missing END", "BEGIN:VCARD\nFN:a\nBEGIN:VCARD\nFN:b", {"a", "b"}},
      {"empty text", "", {}},
      {"UTF-16 without byte-order mark",
       std::string("B\0E\0G\0I\0N\0:\0V\0C\0A\0R\0D\0\n\0F\0N\0:\0a\0", 26),
       {}},
  };
  // The UTF-16 row is built with an explicit length of 26 so its zero bytes are kept. With no
  // byte-order mark it yields no contacts. Among the other rows, a blank after "BEGIN:" is
  // allowed, a BEGIN inside a card closes that card, and a card without END is still kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = Load(c.text);
    ASSERT_EQ(card->vContacts()->Count(), static_cast<int>(c.names.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(card->vContacts()->Items(static_cast<int>(i))->FullName, c.names[i]);
  }
  // A card with no VERSION line is read as 3.0.
  auto card = Load("BEGIN:VCARD\nFN:a\nEND:VCARD\n");
  EXPECT_EQ(card->vContacts()->Items(0)->vCardVersion, vv30);
  // Each card keeps its own version, whatever the order of the cards in the stream.
  card = Load(CardText("2.1", {}) + CardText("4.0", {}) + CardText("3.0", {}));
  EXPECT_EQ(card->vContacts()->Items(0)->vCardVersion, vv21);
  EXPECT_EQ(card->vContacts()->Items(1)->vCardVersion, vv40);
  EXPECT_EQ(card->vContacts()->Items(2)->vCardVersion, vv30);
}

TEST(vCardReader, Encodings) {
  // Starts with the byte-order mark for the chosen byte order, then widens each ASCII byte by
  // pairing it with a zero byte in that order.
  auto utf16 = [](const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
      out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return out;
  };
  const std::string plain = "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n";
  // The middle piece is one raw code unit outside ASCII. substr(2) strips the byte-order mark of
  // the third call, so only one mark leads the text.
  std::string utf16le = utf16("BEGIN:VCARD\r\nFN:M", false) + std::string("\xFC\x00", 2) +
                        utf16("ller\r\nEND:VCARD\r\n", false).substr(2);
  struct Case {
    const char* name;
    std::string bytes;
    const char* fullName;
  } const cases[] = {
      {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + plain, "Ann"},
      {"UTF-16 little-endian", utf16le, "M\xC3\xBCller"},
      {"UTF-16 big-endian", utf16(plain, true), "Ann"},
      {"8-bit text without charset", "BEGIN:VCARD\r\nFN:M\xFCller\r\nEND:VCARD\r\n",
       "M\xEF\xBF\xBDller"},
      {"8-bit text with its charset", "BEGIN:VCARD\r\nFN;CHARSET=ISO-8859-1:M\xFCller\r\nEND:VCARD",
       "M\xC3\xBCller"},
      {"UTF-8 despite a charset", "BEGIN:VCARD\r\nFN;CHARSET=ISO-8859-1:M\xC3\xBCller\r\nEND:VCARD",
       "M\xC3\xBCller"},
  };
  // An 8-bit byte with no charset is replaced by a fixed three-byte sequence instead of being
  // dropped. A declared charset converts such a byte, but text that is already valid UTF-8 is kept
  // even when a charset is given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = Load(c.bytes);
    ASSERT_EQ(card->vContacts()->Count(), 1);
    EXPECT_EQ(card->vContacts()->Items(0)->FullName, c.fullName);
  }
}

TEST(vCardReader, LoadReplacesAndInsertAppends) {
  auto card = MakeComponent<TWexvCard>();
  TStringStream first(CardText("3.0", {"FN:a"}) + CardText("3.0", {"FN:b"}));
  // The first load reads two contacts, a and b.
  card->LoadFromStream(first);
  // Photo texts of contacts already there stay undecoded by a later insert.
  vcardtest::PhotoText(*card->vContacts()->Items(0)) = Encode64(vcardtest::PngBytes());
  TStringStream more(
      CardText("3.0", {"FN:c", "PHOTO;ENCODING=b;TYPE=PNG:" + Encode64(vcardtest::PngBytes())}));
  // Insert appends c after a and b. Only the photo read by this insert is decoded, while the photo
  // text set on a stays without a graphic.
  card->InsertFromStream(more);
  ASSERT_EQ(card->vContacts()->Count(), 3);
  EXPECT_EQ(card->vContacts()->Items(0)->Photo()->Graphic(), nullptr);
  EXPECT_NE(card->vContacts()->Items(2)->Photo()->Graphic(), nullptr);

  TStringStream again(CardText("3.0", {"FN:d"}));
  // Load replaces every existing contact, so only d remains.
  card->LoadFromStream(again);
  ASSERT_EQ(card->vContacts()->Count(), 1);
  EXPECT_EQ(card->vContacts()->Items(0)->FullName, "d");

  // Opening a missing file throws EFOpenError and leaves the contact list as it was.
  EXPECT_THROW(card->LoadFromFile("/nonexistent/dir/x.vcf"), EFOpenError);
  EXPECT_EQ(card->vContacts()->Count(), 1);

  // A stream positioned after a prefix is read from its position.
  TStringStream positioned("garbage " + CardText("3.0", {"FN:e"}));
  // Position 8 skips the eight characters of "garbage ", so the text is read from BEGIN. The
  // inserted contact follows d at index 1.
  positioned.SetPosition(8);
  card->InsertFromStream(positioned);
  EXPECT_EQ(card->vContacts()->Items(1)->FullName, "e");
}

// Long values folded or broken into many lines are joined in linear time.
TEST(vCardReader, LongValuesLoad) {
  // The note has 20000 lines of 75 characters, each ending in a soft break. Joined, they give
  // 1500000 characters plus "end", the 3 extra counted below.
  std::string text = "BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:";
  for (int i = 0; i < 20000; ++i) text += std::string(75, 'n') + "=\r\n";
  text += "end\r\nPHOTO;ENCODING=BASE64;TYPE=PNG:\r\n";
  // The fixture bytes plus 600000 padding bytes still begin like a picture. The check below
  // expects 64 + 600000 bytes back, which matches a 64-byte fixture.
  const std::string b64 = Encode64(vcardtest::PngBytes() + std::string(600000, 'p'));
  // The base64 text is cut into 76-character chunks. Each chunk is written on its own line with a
  // leading blank as the fold marker, and the last chunk may be shorter.
  for (std::size_t i = 0; i < b64.size(); i += 76) text += " " + b64.substr(i, 76) + "\r\n";
  // The empty line ends the photo data before END:VCARD.
  text += "\r\nEND:VCARD\r\n";
  auto card = Load(text);
  const TvContact& c = *card->vContacts()->Items(0);
  EXPECT_EQ(c.Note()->Strings(0).size(), 20000u * 75 + 3);
  ASSERT_NE(c.Photo()->Graphic(), nullptr);
  EXPECT_EQ(c.Photo()->Graphic()->Bytes().size(), 64u + 600000);
}

}  // namespace
}  // namespace nephora
