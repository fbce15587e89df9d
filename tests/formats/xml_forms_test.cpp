/*
 * Tests the XML forms of the time zone and of the e-mail, phone and address collections. ToXml
 * writes a fixed element order under a fixed root, escapes markup characters and appends CRLF.
 * LoadFromXml accepts any root name, ignores namespace prefixes, matches element names
 * case-sensitively and only at the expected depth. Values are assigned in document order, so later
 * duplicates win and values read before an error stay assigned. Collections are emptied before
 * parsing, while a time zone keeps every field its text does not name.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/CloudvCal.h"
#include "formats/CloudvCard.h"
#include "platform/markup/Xml.h"
#include "platform/values/DateUtils.h"

namespace nephora {
namespace {

// Every ToXml output ends with this pair.
const std::string kCrLf = "\r\n";

// ---------------------------------------------------------------------------------------------
// Time zone

class TimeZoneXml : public ::testing::Test {
 protected:
  // Gives each field a distinct non-default value so a test can tell which fields a load changed;
  // loops call it again to reset the shared zone between cases.
  void SetUp() override {
    zone.ID = "Europe/Brussels";
    // The & checks that ToXml escapes it as &amp; and that reading restores it.
    zone.URL = "http://tz.example/a&b";
    zone.Daylight()->OffsetFrom = 60;
    zone.Daylight()->OffsetTo = 120;
    zone.Daylight()->DTStart = EncodeDate(1970, 3, 29) + EncodeTime(2, 0, 0, 0);
    zone.Daylight()->Name = "CEST";
    zone.Standard()->OffsetFrom = 120;
    zone.Standard()->OffsetTo = -300;
    // Zero is the date system's base day, written below as 18991230.
    zone.Standard()->DTStart = 0;
    zone.Standard()->Name = "CET";
  }
  TvTimeZone zone;
};

// Daylight fields come before standard ones, the URL is written as dlurl, and a date-time is
// written as yyyymmddThhmmss. The standard start of 0 is written as 18991230 with no time part.
TEST_F(TimeZoneXml, WritesTheFormByteExact) {
  EXPECT_EQ(
      zone.ToXml(),
      "<vcardcollection><timezone><id>Europe/Brussels</id><dloffsetfrom>60</dloffsetfrom>"
      "<dldtstart>19700329T020000</dldtstart><dloffsetto>120</dloffsetto><dlname>CEST</dlname>"
      "<dlurl>http://tz.example/a&amp;b</dlurl><soffsetfrom>120</soffsetfrom>"
      "<sdtstart>18991230</sdtstart><soffsetto>-300</soffsetto><sname>CET</sname>"
      "</timezone></vcardcollection>" +
          kCrLf);
  TvTimeZone empty;
  // A default zone writes its empty ID as <id/> and its offsets as 0.
  EXPECT_NE(empty.ToXml().find("<id/><dloffsetfrom>0</dloffsetfrom>"), std::string::npos);
}

TEST_F(TimeZoneXml, ReadsBackWhatItWrote) {
  TvTimeZone back;
  back.LoadFromXml(zone.ToXml());
  EXPECT_EQ(back.ID, zone.ID);
  EXPECT_EQ(back.URL, zone.URL);
  EXPECT_EQ(back.Daylight()->OffsetFrom, 60);
  EXPECT_EQ(back.Daylight()->OffsetTo, 120);
  // DTStart is a floating-point date-time, so it is compared with a tolerance.
  EXPECT_DOUBLE_EQ(back.Daylight()->DTStart, zone.Daylight()->DTStart);
  EXPECT_EQ(back.Daylight()->Name, "CEST");
  EXPECT_EQ(back.Standard()->OffsetTo, -300);
  EXPECT_EQ(back.Standard()->DTStart, 0);
  EXPECT_EQ(back.Standard()->Name, "CET");
}

TEST_F(TimeZoneXml, ReadingAssignsOnlyTheNamedValues) {
  struct Case {
    const char* name;
    std::string text;
    const char* id;
    const char* url;
    const char* dlname;
    int soffsetto;
  } const cases[] = {
      {"empty text changes nothing", "", "Europe/Brussels", "http://tz.example/a&b", "CEST", -300},
      {"missing dlurl keeps URL, empty dlname reads empty",
       "<x><timezone><id>A</id><dlname/></timezone></x>", "A", "http://tz.example/a&b", "", -300},
      {"prefixed names, other depths skipped",
       "<p:r xmlns:p=\"urn:x\"><p:timezone><p:id>B</p:id><o><id>C</id></o></p:timezone>"
       "<id>D</id></p:r>",
       "B", "http://tz.example/a&b", "CEST", -300},
      {"several timezone elements, later wins",
       "<r><timezone><id>E</id><soffsetto>5</soffsetto></timezone><timezone><id>F</id>"
       "<id>G</id></timezone></r>",
       "G", "http://tz.example/a&b", "CEST", 5},
      {"names are case-sensitive",
       "<r><TimeZone><id>H</id></TimeZone><timezone><ID>I</ID>"
       "</timezone></r>",
       "Europe/Brussels", "http://tz.example/a&b", "CEST", -300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's zone is shared by all cases, so each case starts from the same values.
    SetUp();
    zone.LoadFromXml(c.text);
    EXPECT_EQ(zone.ID, c.id);
    EXPECT_EQ(zone.URL, c.url);
    EXPECT_EQ(zone.Daylight()->Name, c.dlname);
    EXPECT_EQ(zone.Standard()->OffsetTo, c.soffsetto);
  }
}

TEST_F(TimeZoneXml, ReadingFailures) {
  // Malformed XML: nothing changes.
  EXPECT_THROW(zone.LoadFromXml("<r><timezone><id>X</id></r>"), EXmlParseError);
  // The whole text is parsed before anything is assigned, so a parse error leaves every field as
  // it was.
  EXPECT_EQ(zone.ID, "Europe/Brussels");
  // A bad integer raises; what was read before it stays assigned.
  for (const char* bad : {"", "1.5", "abc"}) {
    SCOPED_TRACE(bad);
    SetUp();
    EXPECT_THROW(zone.LoadFromXml(std::string("<r><timezone><id>Y</id><dloffsetto>") + bad +
                                  "</dloffsetto><sname>Z</sname></timezone></r>"),
                 EConvertError);
    // id Y comes before the bad integer and is kept, dloffsetto keeps 120, and sname after it is
    // never read, so it stays CET.
    EXPECT_EQ(zone.ID, "Y");
    EXPECT_EQ(zone.Daylight()->OffsetTo, 120);
    EXPECT_EQ(zone.Standard()->Name, "CET");
  }
  // A date outside the accepted ranges reads as zero.
  SetUp();
  zone.LoadFromXml(
      "<r><timezone><dldtstart>18980101</dldtstart><sdtstart>20241301</sdtstart>"
      "</timezone></r>");
  // 18980101 lies before the accepted range and month 13 is invalid, so both read as 0.
  EXPECT_EQ(zone.Daylight()->DTStart, 0);
  EXPECT_EQ(zone.Standard()->DTStart, 0);
}

// ---------------------------------------------------------------------------------------------
// E-mail, phone and address lists

TEST(ContactListXml, EmailFormAndTypeWords) {
  TvEmailCollection emails;
  // ftNone is written as OTHER, so it reads back as ftOther.
  const TvFieldType types[] = {ftHome, ftWork, ftOther, ftNone};
  for (TvFieldType t : types) {
    TvEmail* e = emails.Add();
    e->EmailAddress = "a<" + std::to_string(static_cast<int>(t)) + ">@x";
    e->EmailType = t;
    // Preferred is written as -1 when true and 0 when false.
    e->Preferred = t == ftWork;
  }
  const std::string text = emails.ToXml();
  EXPECT_EQ(text,
            "<webdavcollection><emails><email><emailaddress>a&lt;0&gt;@x</emailaddress>"
            "<emailtype>HOME</emailtype><preferred>0</preferred></email><email>"
            "<emailaddress>a&lt;1&gt;@x</emailaddress><emailtype>WORK</emailtype>"
            "<preferred>-1</preferred></email><email><emailaddress>a&lt;2&gt;@x</emailaddress>"
            "<emailtype>OTHER</emailtype><preferred>0</preferred></email><email>"
            "<emailaddress>a&lt;3&gt;@x</emailaddress><emailtype>OTHER</emailtype>"
            "<preferred>0</preferred></email></emails></webdavcollection>" +
                kCrLf);

  TvEmailCollection back;
  back.LoadFromXml(text);
  ASSERT_EQ(back.Count(), 4);
  const TvFieldType expected[] = {ftHome, ftWork, ftOther, ftOther};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.GetEmail(i)->EmailAddress, emails.GetEmail(i)->EmailAddress);
    EXPECT_EQ(back.GetEmail(i)->EmailType, expected[i]);
    EXPECT_EQ(back.GetEmail(i)->Preferred, i == 1);
  }

  struct Case {
    const char* word;
    TvFieldType type;
  } const words[] = {{"home office", ftHome},
                     {"Work", ftWork},
                     {"", ftOther},
                     {"cell", ftOther},
                     {"HOMEWORK", ftHome}};
  for (const Case& c : words) {
    SCOPED_TRACE(c.word);
    // Loading into the same collection replaces its items, so the count is 1 after holding 4.
    back.LoadFromXml(std::string("<r><emails><email><emailtype>") + c.word +
                     "</emailtype></email></emails></r>");
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.GetEmail(0)->EmailType, c.type);
  }
  TvEmailCollection none;
  // An empty collection writes a self-closing list element.
  EXPECT_EQ(none.ToXml(), "<webdavcollection><emails/></webdavcollection>" + kCrLf);
}

TEST(ContactListXml, FlagsReadNumbersAndWords) {
  struct Case {
    const char* text;
    bool ok;
    bool value;
  } const cases[] = {
      {"-1", true, true},     {"0", true, false},   {"2", true, true},     {"True", true, true},
      {"FALSE", true, false}, {"true", true, true}, {"yes", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TvEmailCollection emails;
    const std::string text = std::string("<r><emails><email><emailaddress>a</emailaddress>") +
                             "<preferred>" + c.text + "</preferred></email></emails></r>";
    if (c.ok) {
      emails.LoadFromXml(text);
      ASSERT_EQ(emails.Count(), 1);
      EXPECT_EQ(emails.GetEmail(0)->Preferred, c.value);
    } else {
      EXPECT_THROW(emails.LoadFromXml(text), EConvertError);
      // The item and the values read before the bad one stay.
      ASSERT_EQ(emails.Count(), 1);
      EXPECT_EQ(emails.GetEmail(0)->EmailAddress, "a");
    }
  }
}

TEST(ContactListXml, PhoneFormWritesNineFlagsAndReadsKinds) {
  TvPhoneCollection phones;
  TvPhone* plain = phones.Add();
  plain->PhoneNumber = "+32 2 555";
  plain->FieldType = ftNone;
  TvPhone* mobile = phones.Add();
  mobile->PhoneNumber = "0470";
  mobile->Preferred = true;
  mobile->FieldType = ftWork;
  // All nine kind flags are always written, 0 or -1, under mixed-case names such as isiPhone and
  // isMain.
  mobile->PhoneType = {ptCell, ptiPhone, ptMain, ptTextPhone};

  const std::string text = phones.ToXml();
  EXPECT_EQ(text,
            "<webdavcollection><phones><phone><phonenumber>+32 2 555</phonenumber>"
            "<preferred>0</preferred><fieldtype>OTHER</fieldtype><istext>0</istext>"
            "<isvoice>0</isvoice><isfax>0</isfax><iscell>0</iscell><isiPhone>0</isiPhone>"
            "<isMain>0</isMain><isvideo>0</isvideo><ispager>0</ispager>"
            "<istextphone>0</istextphone></phone><phone><phonenumber>0470</phonenumber>"
            "<preferred>-1</preferred><fieldtype>WORK</fieldtype><istext>0</istext>"
            "<isvoice>0</isvoice><isfax>0</isfax><iscell>-1</iscell><isiPhone>-1</isiPhone>"
            "<isMain>-1</isMain><isvideo>0</isvideo><ispager>0</ispager>"
            "<istextphone>-1</istextphone></phone></phones></webdavcollection>" +
                kCrLf);

  TvPhoneCollection back;
  back.LoadFromXml(text);
  ASSERT_EQ(back.Count(), 2);
  // Nine false flags read back as an empty set, and ftNone returns as ftOther.
  EXPECT_TRUE(back.GetItem(0)->PhoneType.Empty());
  EXPECT_EQ(back.GetItem(0)->FieldType, ftOther);
  EXPECT_EQ(back.GetItem(1)->PhoneNumber, "0470");
  EXPECT_TRUE(back.GetItem(1)->Preferred);
  EXPECT_EQ(back.GetItem(1)->FieldType, ftWork);
  EXPECT_TRUE(back.GetItem(1)->PhoneType == mobile->PhoneType);

  struct Case {
    const char* name;
    const char* flags;
    TvPhoneTypes expected;
  } const cases[] = {
      {"no flag elements", "", {}},
      {"true stays after a later false", "<isfax>True</isfax><isfax>0</isfax>", {ptFax}},
      {"letter case of names counts",
       "<isiphone>-1</isiphone><ismain>-1</ismain><isMain>1</isMain>",
       {ptMain}},
      {"each kind",
       "<istext>1</istext><isvoice>1</isvoice><isvideo>1</isvideo><ispager>1</ispager>",
       {ptText, ptVoice, ptVideo, ptPager}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    back.LoadFromXml(std::string("<x><phones><phone>") + c.flags + "</phone></phones></x>");
    ASSERT_EQ(back.Count(), 1);
    EXPECT_TRUE(back.GetItem(0)->PhoneType == c.expected);
  }
}

TEST(ContactListXml, AddressFormKeepsPoBoxAndLabelLines) {
  TvAddressCollection addresses;
  TvAddress* a = addresses.Add();
  a->Street = "Main St 1";
  a->Country = "BE";
  a->Number = "Apt 2";
  a->PostCode = "1000";
  a->City = "Brussels";
  a->Region = "";
  a->AddressType = ftWork;
  a->POBox = "PB 42";
  a->Preferred = true;
  a->MailingLabel()->Add("Main St 1");
  a->MailingLabel()->Add("1000 Brussels");

  const std::string text = addresses.ToXml();
  EXPECT_EQ(text,
            "<webdavcollection><addresses><address><street>Main St 1</street><country>BE</country>"
            "<number>Apt 2</number><postcode>1000</postcode><city>Brussels</city><region/>"
            "<addresstype>WORK</addresstype>"
            "<mailinglabel>Main St 1&#13;\n1000 Brussels&#13;\n</mailinglabel>"
            "<preferred>-1</preferred><pobox>PB 42</pobox></address></addresses>"
            "</webdavcollection>" +
                kCrLf);

  TvAddressCollection back;
  back.LoadFromXml(text);
  ASSERT_EQ(back.Count(), 1);
  const TvAddress* b = back.GetItem(0);
  EXPECT_EQ(b->Street, "Main St 1");
  EXPECT_EQ(b->Country, "BE");
  EXPECT_EQ(b->Number, "Apt 2");
  EXPECT_EQ(b->PostCode, "1000");
  EXPECT_EQ(b->City, "Brussels");
  EXPECT_EQ(b->Region, "");
  EXPECT_EQ(b->AddressType, ftWork);
  EXPECT_EQ(b->POBox, "PB 42");
  EXPECT_TRUE(b->Preferred);
  ASSERT_EQ(b->MailingLabel()->Count(), 2);
  EXPECT_EQ(b->MailingLabel()->Strings(1), "1000 Brussels");

  // A text written without a pobox element (as older data is) reads an empty PO box.
  back.LoadFromXml("<r><addresses><address><city>X</city></address></addresses></r>");
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetItem(0)->POBox, "");
  EXPECT_EQ(back.GetItem(0)->City, "X");
}

TEST(ContactListXml, ListReadingRules) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> addresses;
  } const cases[] = {
      {"empty text empties", "", {}},
      {"any root name",
       "<x><emails><email><emailaddress>a</emailaddress></email></emails></x>",
       {"a"}},
      {"several lists in turn",
       "<r><emails><email><emailaddress>a</emailaddress></email></emails><other/>"
       "<emails><email><emailaddress>b</emailaddress></email><email/></emails></r>",
       {"a", "b", ""}},
      {"prefixes ignored, other depths and names skipped",
       "<p:r xmlns:p=\"urn:p\"><p:emails><p:email><p:emailaddress>a</p:emailaddress></p:email>"
       "<wrap><email><emailaddress>no</emailaddress></email></wrap><Email/></p:emails>"
       "<email><emailaddress>no</emailaddress></email></p:r>",
       {"a"}},
      {"later duplicate wins",
       "<r><emails><email><emailaddress>a</emailaddress><emailaddress>b</emailaddress></email>"
       "</emails></r>",
       {"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TvEmailCollection emails;
    // The old item shows that each load empties the list first, even for empty text, unlike the
    // time zone.
    emails.Add()->EmailAddress = "old";
    emails.LoadFromXml(c.text);
    ASSERT_EQ(emails.Count(), static_cast<int>(c.addresses.size()));
    for (int i = 0; i < emails.Count(); ++i) {
      EXPECT_EQ(emails.GetEmail(i)->EmailAddress, c.addresses[static_cast<std::size_t>(i)]);
    }
  }
  // Malformed XML: the list is already cleared when the error is raised.
  TvPhoneCollection phones;
  // Unlike the time zone, a parse error still leaves the list emptied.
  phones.Add()->PhoneNumber = "1";
  EXPECT_THROW(phones.LoadFromXml("<r><phones>"), EXmlParseError);
  EXPECT_EQ(phones.Count(), 0);
}

}  // namespace
}  // namespace nephora
