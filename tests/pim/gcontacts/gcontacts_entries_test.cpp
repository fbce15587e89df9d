// The Atom entries of Google Contacts: the reader over a rich entry and one-line variations,
// the module routines, the writers' golden texts, every kind through writer and reader, and
// entries of hostile texts checked by an independent parser.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GContactsTest.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::gcontacts {
namespace {

// Read in binary mode so the fixture's bytes, line ends included, reach the reader unchanged.
std::string ReadGContactsFile(const std::string& Name) {
  std::ifstream in(test::GContactsPreset::Script(Name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Joins lines with CR LF and adds no trailing break. For example, {"a","b"} gives "a\r\nb", the
// line form the writers produce.
std::string CrLf(const std::vector<std::string>& Lines) {
  std::string text;
  for (std::size_t i = 0; i < Lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + Lines[i];
  return text;
}

// Declares the Atom, gd and gContact namespaces so each one-element case below parses with its
// prefix.
constexpr const char* kEntryStart =
    "<entry xmlns='http://www.w3.org/2005/Atom' xmlns:gd='http://schemas.google.com/g/2005' "
    "xmlns:gContact='http://schemas.google.com/contact/2008'>";

TEST(GContactsEntries, ARichEntryThroughEveryStep) {
  TGContacts contacts;
  TGContact* c = contacts.Add();
  ReadEntry(ReadGContactsFile("entry-rich.xml"), c);
  EXPECT_EQ(c->ID, "3f2a1c");
  // The updated time keeps only the day; the time of day is dropped.
  EXPECT_EQ(c->Updated(), EncodeDate(2015, 3, 4)) << "the day only";
  EXPECT_EQ(c->Title, "Ann Example");
  EXPECT_EQ(c->FullName, "Dr. Ann B. Example Jr.");
  EXPECT_EQ(c->FirstName, "Ann");
  EXPECT_EQ(c->MiddleName, "B.");
  EXPECT_EQ(c->LastName, "Example");
  EXPECT_EQ(c->NamePrefix, "Dr.");
  EXPECT_EQ(c->NameSuffix, "Jr.");
  // Escaped characters in the text come back decoded.
  EXPECT_EQ(c->Notes, "Met at the fair & the market");
  EXPECT_EQ(c->Company, "Acme");
  EXPECT_EQ(c->JobTitle, "Engineer");
  EXPECT_EQ(c->BirthDay, EncodeDate(1980, 5, 17));
  EXPECT_EQ(c->Nickname, "Annie");

  ASSERT_EQ(c->Websites()->Count(), 2);
  EXPECT_EQ(c->Websites()->Items(0)->WebsiteType, wtHomePage);
  EXPECT_EQ(c->Websites()->Items(0)->URL, "http://ann.example");
  EXPECT_EQ(c->Websites()->Items(1)->WebsiteType, wtCustom);
  EXPECT_EQ(c->Websites()->Items(1)->CustomType, "Diary");

  ASSERT_EQ(c->Emails()->Count(), 3);
  EXPECT_EQ(c->Emails()->Items(0)->EmailType, ftHome);
  EXPECT_TRUE(c->Emails()->Items(0)->Primary);
  EXPECT_EQ(c->Emails()->Items(1)->EmailType, ftWork);
  EXPECT_FALSE(c->Emails()->Items(1)->Primary);
  EXPECT_EQ(c->Emails()->Items(2)->EmailType, ftCustom);
  EXPECT_EQ(c->Emails()->Items(2)->CustomType, "Club");
  EXPECT_EQ(c->Emails()->Items(2)->Address, "ann@club.example");

  ASSERT_EQ(c->PhoneNumbers()->Count(), 2);
  EXPECT_EQ(c->PhoneNumbers()->Items(0)->PhoneType, ptWorkFax);
  EXPECT_EQ(c->PhoneNumbers()->Items(0)->Number, "+32 9 123 45 67");
  EXPECT_TRUE(c->PhoneNumbers()->Items(0)->Primary);
  EXPECT_EQ(c->PhoneNumbers()->Items(1)->PhoneType, ptCustom);
  EXPECT_EQ(c->PhoneNumbers()->Items(1)->CustomType, "Boat");

  ASSERT_EQ(c->PostalAddresses()->Count(), 1);
  const TGPostalAddress* a = c->PostalAddresses()->Items(0);
  EXPECT_EQ(a->AddressType, ftHome);
  EXPECT_TRUE(a->Primary);
  EXPECT_EQ(a->Address, "Kerkstraat 1, 9000 Gent");
  EXPECT_EQ(a->Street, "Kerkstraat 1");
  EXPECT_EQ(a->Neighborhood, "Centrum");
  EXPECT_EQ(a->POBox, "PB 7");
  EXPECT_EQ(a->PostCode, "9000");
  EXPECT_EQ(a->City, "Gent");
  EXPECT_EQ(a->Region, "Oost-Vlaanderen");
  // Multibyte UTF-8 text passes through the reader unchanged.
  EXPECT_EQ(a->Country, "Belgi\xC3\xAB");

  ASSERT_EQ(c->CustomItems()->Count(), 1);
  EXPECT_EQ(c->CustomItems()->Items(0)->Key, "Shoe size");
  EXPECT_EQ(c->CustomItems()->Items(0)->Value, "38");
  // Relations keep the entry's order: the rel from the table first, then the one with a custom
  // label.
  ASSERT_EQ(c->Relations()->Count(), 2);
  EXPECT_EQ(c->Relations()->Items(0)->Relation, grParent);
  EXPECT_EQ(c->Relations()->Items(0)->Value, "Bea");
  EXPECT_EQ(c->Relations()->Items(1)->Relation, grCustom);
  EXPECT_EQ(c->Relations()->Items(1)->CustomRelation, "Mentor");
  ASSERT_EQ(c->Groups()->Count(), 1);
  EXPECT_EQ(c->Groups()->Items(0)->ID, "6");
  ASSERT_EQ(c->InstantMessengers()->Count(), 2);
  EXPECT_EQ(c->InstantMessengers()->Items(0)->InstantMessengerType, itSkype);
  EXPECT_EQ(c->InstantMessengers()->Items(0)->ID, "ann.chat");
  EXPECT_EQ(c->InstantMessengers()->Items(1)->InstantMessengerType, itCustom);
  EXPECT_EQ(c->InstantMessengers()->Items(1)->CustomType, "irc");
  // The photo address is built from the owner and the identifier, percent-encoded '@' included.
  EXPECT_EQ(c->ImageURL(), "https://www.google.com/m8/feeds/photos/media/ann%40x.test/3f2a1c");
}

// One element per case inside an otherwise empty entry.
TEST(GContactsEntries, KindsLabelsBirthdaysAndPhotoLinks) {
  // The gd rel prefix. Most of the cases below append a kind to it.
  const std::string rel = "http://schemas.google.com/g/2005#";
  const struct Case {
    std::string element;
    std::function<void(const TGContact&)> check;
  } cases[] = {
      {"<gd:email rel='" + rel + "other' address='a@x' primary='TRUE'/>",
       [](const TGContact& c) {
         // A rel outside the email table falls back to the work kind, not to custom.
         EXPECT_EQ(c.Emails()->Items(0)->EmailType, ftWork) << "a rel outside the table";
         // The primary flag is set only by "true" in lowercase; "TRUE" leaves it false.
         EXPECT_FALSE(c.Emails()->Items(0)->Primary) << "only \"true\" marks the primary";
       }},
      {"<gd:phoneNumber rel='" + rel + "home_fax'>1</gd:phoneNumber>",
       [](const TGContact& c) { EXPECT_EQ(c.PhoneNumbers()->Items(0)->PhoneType, ptHomeFax); }},
      {"<gd:phoneNumber rel='" + rel + "pager' label='Beeper'>1</gd:phoneNumber>",
       [](const TGContact& c) {
         // When both are present, the label wins over the rel.
         EXPECT_EQ(c.PhoneNumbers()->Items(0)->PhoneType, ptCustom) << "a label wins";
         EXPECT_EQ(c.PhoneNumbers()->Items(0)->CustomType, "Beeper");
       }},
      {"<gd:phoneNumber rel='" + rel + "car'>1</gd:phoneNumber>",
       [](const TGContact& c) { EXPECT_EQ(c.PhoneNumbers()->Items(0)->PhoneType, ptMobile); }},
      {"<gd:structuredPostalAddress "
       "label='Cabin'><gd:city>Oslo</gd:city></gd:structuredPostalAddress>",
       [](const TGContact& c) {
         // A label with no rel makes a custom address. Structured parts such as the city are still
         // read.
         EXPECT_EQ(c.PostalAddresses()->Items(0)->AddressType, ftCustom);
         EXPECT_EQ(c.PostalAddresses()->Items(0)->CustomType, "Cabin");
         EXPECT_EQ(c.PostalAddresses()->Items(0)->City, "Oslo");
       }},
      {"<gContact:website href='h' rel='blog'/>",
       [](const TGContact& c) { EXPECT_EQ(c.Websites()->Items(0)->WebsiteType, wtBlog); }},
      {"<gContact:website href='h' rel='ftp'/>",
       [](const TGContact& c) { EXPECT_EQ(c.Websites()->Items(0)->WebsiteType, wtProfile); }},
      {"<gContact:relation rel='friend'>Dan</gContact:relation>",
       [](const TGContact& c) {
         // A relation rel outside the table falls back to the spouse kind.
         EXPECT_EQ(c.Relations()->Items(0)->Relation, grSpouse) << "a rel outside the table";
         EXPECT_EQ(c.Relations()->Items(0)->Value, "Dan");
       }},
      {"<gContact:relation rel='Parent'>Eve</gContact:relation>",
       [](const TGContact& c) { EXPECT_EQ(c.Relations()->Items(0)->Relation, grSpouse); }},
      {"<gd:im address='x' protocol='" + rel + "QQ'/>",
       [&](const TGContact& c) {
         // An unknown protocol gives the custom kind, with the whole protocol text, prefix
         // included, as CustomType.
         EXPECT_EQ(c.InstantMessengers()->Items(0)->InstantMessengerType, itCustom);
         EXPECT_EQ(c.InstantMessengers()->Items(0)->CustomType, rel + "QQ");
       }},
      {"<gd:im address='x'/>",
       [](const TGContact& c) {
         // An im element without a protocol is read as Google Talk.
         EXPECT_EQ(c.InstantMessengers()->Items(0)->InstantMessengerType, itGoogleTalk);
       }},
      {"<gContact:birthday when='--05-17'/>",
       [](const TGContact& c) { EXPECT_EQ(c.BirthDay, EncodeDate(1800, 5, 17)); }},
      {"<gContact:birthday when='--04-31'/>",
       [](const TGContact& c) { EXPECT_EQ(c.BirthDay, 0) << "no such day"; }},
      {"<link rel='http://schemas.google.com/contacts/2008/rel#photo' href='https://p.test/1'/>",
       [](const TGContact& c) { EXPECT_EQ(c.ImageURL(), "") << "no photo without an entity tag"; }},
      {"<link rel='http://schemas.google.com/contacts/2008/rel#edit-photo' gd:etag='x' "
       "href='https://p.test/1'/>",
       [](const TGContact& c) { EXPECT_EQ(c.ImageURL(), ""); }},
  };
  // Each case reads into a fresh list, so Items(0) is always the case's one element.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    TGContacts contacts;
    TGContact* contact = contacts.Add();
    ReadEntry(std::string(kEntryStart) + c.element + "</entry>", contact);
    c.check(*contact);
  }
}

TEST(GContactsEntries, ModuleRoutines) {
  const struct DateCase {
    const char* text;
    TDate date;
  } dates[] = {
      {"2015-03-04T10:20:30.000Z", EncodeDate(2015, 3, 4)},
      {"1800-05-17", EncodeDate(1800, 5, 17)},
      {"0000-01-01", 0},
      {"2015-13-01", 0},
      {"2015-04-31", 0},
      {"2015-02-00", 0},
      {"20x5-01-01", 0},
      {"2015-01", 0},
      {"", 0},
  };
  // A time part after the date is ignored. Year 0, month 13, day 0, a day past the month's end,
  // non-digits, a short text and an empty text all give 0.
  for (const DateCase& d : dates) {
    SCOPED_TRACE(d.text);
    EXPECT_EQ(GDataDateToDate(d.text), d.date);
  }
  // IDFromURL keeps the text after the last slash. Text with no slash is kept whole; a trailing
  // slash gives an empty result.
  EXPECT_EQ(IDFromURL("http://www.google.com/m8/feeds/groups/a/base/6"), "6");
  EXPECT_EQ(IDFromURL("plain"), "plain");
  EXPECT_EQ(IDFromURL("ends/"), "");
  // XMLEscape replaces &, <, > and % and leaves both quote characters as they are.
  EXPECT_EQ(XMLEscape("R&D <b> 100% 'q' \"q\""), "R&amp;D &lt;b&gt; 100&#37; 'q' \"q\"");
  // Escaping is not idempotent: text that is already escaped gets escaped again.
  EXPECT_EQ(XMLEscape("&amp;"), "&amp;amp;");
}

TEST(GContactsEntries, ContactAndGroupEntriesLineByLine) {
  const std::string head =
      "<?xml version='1.0' encoding='UTF-8'?><entry xmlns='http://www.w3.org/2005/Atom' "
      "xmlns:gContact='http://schemas.google.com/contact/2008' "
      "xmlns:batch='http://schemas.google.com/gdata/batch' "
      "xmlns:gd='http://schemas.google.com/g/2005'>";
  const std::string rel = "http://schemas.google.com/g/2005#";

  TGContacts contacts;
  TGContact* c = contacts.Add();
  c->ID = "c1";
  c->Notes = "Met at the fair & 100%";
  // FullName is never written. The name element carries only the separate parts.
  c->FullName = "not written";
  c->NamePrefix = "Dr.";
  c->FirstName = "Ann";
  c->MiddleName = "B.";
  c->LastName = "Example";
  c->NameSuffix = "Jr.";
  c->Nickname = "Annie";
  c->BirthDay = EncodeDate(1800, 5, 17);
  c->Company = "R&D Labs";
  c->JobTitle = "Engineer";
  TGEmail* home = c->Emails()->Add();
  home->EmailType = ftHome;
  home->Address = "a@home.example";
  TGEmail* work = c->Emails()->Add();
  // No kind is set here, and it is written with the work rel, so the default email kind is work.
  work->Address = "a@work.example";
  work->Primary = true;
  TGEmail* club = c->Emails()->Add();
  club->EmailType = ftCustom;
  // The label is a single-quoted attribute, so its apostrophe is written as &apos;, which
  // XMLEscape alone leaves as it is.
  club->CustomType = "Club's";
  club->Address = "a@club.example";
  // A labelled email is written without its primary flag, even though the flag is set.
  club->Primary = true;
  TGInstantMessenger* skype = c->InstantMessengers()->Add();
  skype->InstantMessengerType = itSkype;
  skype->ID = "ann.chat";
  TGInstantMessenger* irc = c->InstantMessengers()->Add();
  irc->InstantMessengerType = itCustom;
  irc->CustomType = "irc";
  irc->ID = "ann.irc";
  TGPhoneNumber* fax = c->PhoneNumbers()->Add();
  fax->PhoneType = ptWorkFax;
  fax->Number = "+32 9 123";
  fax->Primary = true;
  TGPhoneNumber* lab = c->PhoneNumbers()->Add();
  lab->PhoneType = ptCustom;
  lab->CustomType = "R&D";
  lab->Number = "+32 470 1";
  TGPostalAddress* a = c->PostalAddresses()->Add();
  a->AddressType = ftHome;
  a->Primary = true;
  // Address is not written either; a postal address goes out only as its structured parts.
  a->Address = "not written";
  a->Street = "Kerkstraat 1";
  a->Neighborhood = "Centrum";
  a->POBox = "PB 7";
  a->PostCode = "9000";
  a->City = "Gent";
  a->Region = "Oost-Vlaanderen";
  a->Country = "Belgi\xC3\xAB";
  TGRelation* parent = c->Relations()->Add();
  parent->Relation = grParent;
  parent->Value = "Bea";
  TGRelation* mentor = c->Relations()->Add();
  mentor->Relation = grCustom;
  mentor->CustomRelation = "Mentor";
  mentor->Value = "Carl";
  TGCustomData* shoe = c->CustomItems()->Add();
  shoe->Key = "Shoe's size";
  shoe->Value = "38";
  TGWebsite* site = c->Websites()->Add();
  site->WebsiteType = wtHomePage;
  site->URL = "http://ann.example";
  TGWebsite* diary = c->Websites()->Add();
  diary->WebsiteType = wtCustom;
  diary->CustomType = "Diary";
  diary->URL = "http://diary.example/?a=1&b=2";
  c->OwnerName = "ann@x.test";
  c->Groups()->Add()->ID = "6";
  c->Groups()->Add()->ID = "1a";

  // The notes become the content, with '&' and '%' escaped. The name parts, the address parts and
  // each list item start lines of their own. The organization always carries the "other" rel.
  // Labelled phone and email elements keep a space before their closing bracket.
  EXPECT_EQ(
      TGContactsProbe::GetContactData(c),
      CrLf({head + "<id>http://www.google.com/m8/feeds/contacts/default/base/c1</id>"
                   "<content>Met at the fair &amp; 100&#37;</content><gd:name>",
            "<gd:namePrefix>Dr.</gd:namePrefix>",
            "<gd:givenName>Ann</gd:givenName>",
            "<gd:additionalName>B.</gd:additionalName>",
            "<gd:familyName>Example</gd:familyName>",
            "<gd:nameSuffix>Jr.</gd:nameSuffix>",
            "</gd:name>",
            "<gContact:nickname>Annie</gContact:nickname>",
            "<gContact:birthday when='--05-17'/>",
            "<gd:organization rel='" + rel +
                "other'><gd:orgName>R&amp;D Labs</gd:orgName><gd:orgTitle>Engineer</gd:orgTitle>"
                "</gd:organization><gd:email rel='" +
                rel + "home' address='a@home.example' />",
            "<gd:email rel='" + rel + "work' address='a@work.example' primary='true'/>",
            "<gd:email label='Club&apos;s' address='a@club.example' />",
            "<gd:im address='ann.chat' protocol='" + rel + "SKYPE' rel='" + rel + "other'/>",
            "<gd:im address='ann.irc' protocol='irc' rel='" + rel + "other'/>",
            "<gd:phoneNumber rel='" + rel + "work_fax' primary='true'>+32 9 123</gd:phoneNumber>",
            "<gd:phoneNumber label='R&amp;D' >+32 470 1</gd:phoneNumber>",
            "<gd:structuredPostalAddress rel='" + rel + "home' primary='true'>",
            "<gd:street>Kerkstraat 1</gd:street>",
            "<gd:neighborhood>Centrum</gd:neighborhood>",
            "<gd:pobox>PB 7</gd:pobox>",
            "<gd:postcode>9000</gd:postcode>",
            "<gd:city>Gent</gd:city>",
            "<gd:region>Oost-Vlaanderen</gd:region>",
            "<gd:country>Belgi\xC3\xAB</gd:country>",
            "</gd:structuredPostalAddress>",
            "<gContact:relation rel='parent'>Bea</gContact:relation>",
            "<gContact:relation label='Mentor'>Carl</gContact:relation>",
            "<gContact:userDefinedField key='Shoe&apos;s size' value='38'/>",
            "<gContact:website href='http://ann.example' rel='home-page'/>",
            "<gContact:website href='http://diary.example/?a=1&amp;b=2' label='Diary'/>",
            "<gContact:groupMembershipInfo href='http://www.google.com/m8/feeds/groups/"
            "ann@x.test/base/6'/>",
            "<gContact:groupMembershipInfo href='http://www.google.com/m8/feeds/groups/"
            "ann@x.test/base/1a'/>",
            "</entry>"}));

  // A new contact with a full name only writes an empty name; without OwnerName no
  // membership is written.
  TGContact* bare = contacts.Add();
  // With FullName alone, the name element is written empty. A birthday with a real year is written
  // in full, "1980-05-17".
  bare->FullName = "Ann Example";
  bare->BirthDay = EncodeDate(1980, 5, 17);
  // Without OwnerName, no membership element is written at all.
  bare->Groups()->Add()->ID = "6";
  EXPECT_EQ(TGContactsProbe::GetContactData(bare),
            CrLf({head + "<id>http://www.google.com/m8/feeds/contacts/default/base/</id><gd:name>",
                  "</gd:name>", "<gContact:birthday when='1980-05-17'/>", "</entry>"}));

  TGGroups groups;
  TGGroup* group = groups.Add();
  group->Summary = "Climbing & more";
  // The group writer puts #group on the gContact namespace and double-quotes the category
  // attributes. The title is escaped in the same way as the contact fields.
  EXPECT_EQ(TGContactsProbe::GetGroupData(group),
            CrLf({"<?xml version='1.0' encoding='UTF-8'?><entry "
                  "xmlns='http://www.w3.org/2005/Atom' "
                  "xmlns:gContact='http://schemas.google.com/contact/2008#group' "
                  "xmlns:batch='http://schemas.google.com/gdata/batch' "
                  "xmlns:gd='http://schemas.google.com/g/2005'><category "
                  "scheme=\"http://schemas.google.com/g/2005#kind\" "
                  "term=\"http://schemas.google.com/contact/2008#group\"/>",
                  "<title type=\"text\">Climbing &amp; more</title>", "</entry>"}));
}

// Every kind of every list, written and read back, comes back as it was.
TEST(GContactsEntries, EveryKindSurvivesWriterAndReader) {
  TGContacts contacts;
  TGContact* c = contacts.Add();
  // One email and one address of each field kind, added in kind order, so the index of each item
  // equals its kind.
  for (int k = 0; k <= ftCustom; ++k) {
    TGEmail* e = c->Emails()->Add();
    e->EmailType = static_cast<TGFieldType>(k);
    e->CustomType = k == ftCustom ? "Other" : "";
    c->PostalAddresses()->Add()->AddressType = static_cast<TGFieldType>(k);
  }
  // Every phone kind from 0 to ptPager.
  for (int k = 0; k <= ptPager; ++k)
    c->PhoneNumbers()->Add()->PhoneType = static_cast<TGPhoneType>(k);
  for (int k = 0; k <= itCustom; ++k) {
    TGInstantMessenger* im = c->InstantMessengers()->Add();
    im->InstantMessengerType = static_cast<TGIMType>(k);
    im->CustomType = k == itCustom ? "irc" : "";
  }
  for (int k = 0; k <= wtCustom; ++k)
    c->Websites()->Add()->WebsiteType = static_cast<TGWebsiteType>(k);
  for (int k = 0; k <= grCustom; ++k)
    c->Relations()->Add()->Relation = static_cast<TGRelationType>(k);
  // Indexing by kind works because each list holds exactly one item per kind, in order.
  c->PostalAddresses()->Items(ftCustom)->CustomType = "Cabin";
  c->PhoneNumbers()->Items(ptCustom)->CustomType = "Boat";
  c->Websites()->Items(wtCustom)->CustomType = "Diary";
  c->Relations()->Items(grCustom)->CustomRelation = "Mentor";

  TGContact* read = contacts.Add();
  // The writer's text is read straight back into a second contact of the same list.
  ReadEntry(TGContactsProbe::GetContactData(c), read);
  ASSERT_EQ(read->Emails()->Count(), 3);
  ASSERT_EQ(read->PostalAddresses()->Count(), 3);
  // Each item's kind must come back at the same index it was written at.
  for (int k = 0; k <= ftCustom; ++k) {
    EXPECT_EQ(read->Emails()->Items(k)->EmailType, k);
    EXPECT_EQ(read->PostalAddresses()->Items(k)->AddressType, k);
  }
  ASSERT_EQ(read->PhoneNumbers()->Count(), ptPager + 1);
  for (int k = 0; k <= ptPager; ++k) EXPECT_EQ(read->PhoneNumbers()->Items(k)->PhoneType, k);
  ASSERT_EQ(read->InstantMessengers()->Count(), itCustom + 1);
  for (int k = 0; k <= itCustom; ++k)
    EXPECT_EQ(read->InstantMessengers()->Items(k)->InstantMessengerType, k);
  ASSERT_EQ(read->Websites()->Count(), wtCustom + 1);
  for (int k = 0; k <= wtCustom; ++k) EXPECT_EQ(read->Websites()->Items(k)->WebsiteType, k);
  ASSERT_EQ(read->Relations()->Count(), grCustom + 1);
  for (int k = 0; k <= grCustom; ++k) EXPECT_EQ(read->Relations()->Items(k)->Relation, k);
  // Custom labels come back through their CustomType or CustomRelation field.
  EXPECT_EQ(read->Emails()->Items(ftCustom)->CustomType, "Other");
  EXPECT_EQ(read->PostalAddresses()->Items(ftCustom)->CustomType, "Cabin");
  EXPECT_EQ(read->PhoneNumbers()->Items(ptCustom)->CustomType, "Boat");
  EXPECT_EQ(read->InstantMessengers()->Items(itCustom)->CustomType, "irc");
  EXPECT_EQ(read->Websites()->Items(wtCustom)->CustomType, "Diary");
  EXPECT_EQ(read->Relations()->Items(grCustom)->CustomRelation, "Mentor");
}

// Texts XML must escape, in every field an entry writes: xmllint finds each entry
// well-formed, and the reader gives every text back, less what XML 1.0 cannot hold.
TEST(GContactsEntries, EntriesOfHostileTextsStayWellFormed) {
  // Each text goes into every written field. kept is what an XML document can hold of it.
  const struct Hostile {
    std::string text;
    std::string kept;  // what an XML document can hold of it
  } hostile[] = {
      {"R&D", "R&D"},
      {"a<b>c", "a<b>c"},
      {"100% > 99%", "100% > 99%"},
      {"Ann's", "Ann's"},
      {"say \"hi\"", "say \"hi\""},
      {"bell\x07 nul? esc\x1b del\x7f", "bell nul? esc del\x7f"},
      {"line\r\nbreak\ttab", "line\r\nbreak\ttab"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1\xE4\xBA\xAC"},
  };
  test::TempFolder folder;
  // One xmllint run at the end checks every written file; --noout reports only parse errors.
  std::vector<std::string> words = {"xmllint", "--noout"};
  for (std::size_t i = 0; i < std::size(hostile); ++i) {
    const std::string& t = hostile[i].text;
    SCOPED_TRACE(t);
    TGContacts contacts;
    TGContact* c = contacts.Add();
    c->ID = t;
    c->Notes = t;
    c->FirstName = t;
    c->LastName = t;
    c->Nickname = t;
    c->Company = t;
    c->JobTitle = t;
    TGEmail* e = c->Emails()->Add();
    e->EmailType = ftCustom;
    e->CustomType = t;
    e->Address = t;
    TGPhoneNumber* p = c->PhoneNumbers()->Add();
    p->PhoneType = ptCustom;
    p->CustomType = t;
    p->Number = t;
    TGPostalAddress* a = c->PostalAddresses()->Add();
    a->AddressType = ftCustom;
    a->CustomType = t;
    a->Street = t;
    TGInstantMessenger* im = c->InstantMessengers()->Add();
    im->InstantMessengerType = itCustom;
    im->CustomType = t;
    im->ID = t;
    TGRelation* r = c->Relations()->Add();
    r->Relation = grCustom;
    r->CustomRelation = t;
    r->Value = t;
    TGCustomData* f = c->CustomItems()->Add();
    f->Key = t;
    f->Value = t;
    TGWebsite* w = c->Websites()->Add();
    w->WebsiteType = wtCustom;
    w->CustomType = t;
    w->URL = t;
    // An owner is set so that a membership element is written, carrying the hostile group ID
    // inside its href.
    c->OwnerName = "owner";
    c->Groups()->Add()->ID = t;
    TGGroups groups;
    TGGroup* g = groups.Add();
    g->Summary = t;

    const std::string entry = TGContactsProbe::GetContactData(c);
    const std::string groupEntry = TGContactsProbe::GetGroupData(g);
    // The files are named by case index (c0.xml, g0.xml, ...) so the xmllint output points to the
    // failing case.
    WriteFileAtomic(folder.Path("c" + std::to_string(i) + ".xml"), entry, 0600);
    WriteFileAtomic(folder.Path("g" + std::to_string(i) + ".xml"), groupEntry, 0600);
    words.push_back(folder.Path("c" + std::to_string(i) + ".xml"));
    words.push_back(folder.Path("g" + std::to_string(i) + ".xml"));

    TGContact* back = contacts.Add();
    ReadEntry(entry, back);
    const std::string& k = hostile[i].kept;
    // Every field read back must equal kept, the same text minus what XML cannot hold.
    for (const std::string& value : {back->ID,
                                     back->Notes,
                                     back->FirstName,
                                     back->LastName,
                                     back->Nickname,
                                     back->Company,
                                     back->JobTitle,
                                     back->Emails()->Items(0)->CustomType,
                                     back->Emails()->Items(0)->Address,
                                     back->PhoneNumbers()->Items(0)->CustomType,
                                     back->PhoneNumbers()->Items(0)->Number,
                                     back->PostalAddresses()->Items(0)->CustomType,
                                     back->PostalAddresses()->Items(0)->Street,
                                     back->InstantMessengers()->Items(0)->CustomType,
                                     back->InstantMessengers()->Items(0)->ID,
                                     back->Relations()->Items(0)->CustomRelation,
                                     back->Relations()->Items(0)->Value,
                                     back->CustomItems()->Items(0)->Key,
                                     back->CustomItems()->Items(0)->Value,
                                     back->Websites()->Items(0)->CustomType,
                                     back->Websites()->Items(0)->URL,
                                     back->Groups()->Items(0)->ID})
      EXPECT_EQ(value, k);
    // The group entry is not a contact, so its title is read by parsing the XML directly.
    TXmlDocument doc;
    doc.LoadFromXML(groupEntry);
    EXPECT_EQ(doc.DocumentElement().ChildNode("title").Text(), k);
  }
  // The status starts at -1 so that a run that never sets it cannot pass. Exit status 0 means
  // every file was well-formed, and xmllint's output is shown on failure.
  int status = -1;
  const std::string output = test::RunBounded(words, status);
  EXPECT_EQ(status, 0) << output;
}

}  // namespace
}  // namespace nephora::gcontacts
