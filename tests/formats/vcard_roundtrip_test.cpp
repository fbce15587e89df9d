/*
 * Round-trip tests for vCard text: a contact is set up in each of the versions 2.1, 3.0 and 4.0,
 * saved with SaveToString, read back with the fixture's Load, and compared. A table gives, per
 * property, either "same" or the value expected after reading in each version; a second test
 * covers the component's product id and a contact without a version. Lines and DateText turn
 * string lists and date-times into plain text, so each row compares a single string.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/CloudvCard.h"
#include "platform/objects/SysUtils.h"
#include "support/FixedClock.h"
#include "vcard_fixtures.h"

namespace nephora {
namespace {

// Joins the entries with "|" and no trailing separator, so an empty list gives an empty string and
// {"a","b"} gives "a|b".
std::string Lines(const TStrings& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) s += (i ? "|" : "") + list.Strings(i);
  return s;
}

// Writes y-m-d h:mi:s without zero padding and without milliseconds; for example 5 March 2024
// 08:04:09 gives "2024-3-5 8:4:9".
std::string DateText(TDateTime t) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDateTime(t, y, mo, d, h, mi, s, ms);
  return IntToStr(y) + "-" + IntToStr(mo) + "-" + IntToStr(d) + " " + IntToStr(h) + ":" +
         IntToStr(mi) + ":" + IntToStr(s);
}

// What survives writing a contact and reading the text back, per version. A row sets one
// property; "same" means the value read equals the value written, otherwise the row states
// the value read in 2.1, 3.0 and 4.0.
TEST(vCardRoundTrip, WhatSurvives) {
  // This string mixes a comma, a semicolon, a backslash and CR LF, all of which vCard text must
  // escape. Rows that use it check that the escaping is undone exactly on reading.
  const std::string evil = "a,b;c\\d\r\nnext";
  const std::string same = "same";
  struct Case {
    const char* name;
    std::function<void(TvContact&)> set;
    std::function<std::string(const TvContact&)> get;
    // When a column is not "same", it holds the value read back in that version.
    std::string v21, v30, v40;
  } const cases[] = {
      {"ID", [](TvContact& c) { c.ID = "abc-123"; }, [](const TvContact& c) { return c.ID; }, same,
       same, same},
      {"ID with a URN prefix", [](TvContact& c) { c.ID = "urn:uuid:abc-123"; },
       [](const TvContact& c) { return c.ID; }, "abc-123", "abc-123", "abc-123"},
      {"name parts",
       [&](TvContact& c) {
         // Non-ASCII bytes and separators inside name parts must come back in the right parts.
         c.LastName = "M\xC3\xBCller";
         c.FirstName = evil;
         c.MiddleName = "Philip,Paul";
         c.NamePrefix = "Dr.";
         c.NameSuffix = "Jr.; M.D.";
       },
       [](const TvContact& c) {
         return c.LastName + "/" + c.FirstName + "/" + c.MiddleName + "/" + c.NamePrefix + "/" +
                c.NameSuffix;
       },
       same, same, same},
      {"full name", [&](TvContact& c) { c.FullName = evil; },
       [](const TvContact& c) { return c.FullName; }, same, same, same},
      {"full name made from the name",
       [](TvContact& c) {
         // Only the first and last names are set, yet the contact read back has the full name "Ann
         // Lee" in all three versions.
         c.FirstName = "Ann";
         c.LastName = "Lee";
       },
       [](const TvContact& c) { return c.FullName; }, "Ann Lee", "Ann Lee", "Ann Lee"},
      {"texts",
       [&](TvContact& c) {
         c.NickName = evil;
         c.JobTitle = evil;
         c.Profession = "\xE6\x9D\xB1\xE4\xBA\xAC";
         c.WebsiteURL = "https://example.org/?a=1,2";
         c.Source = "ldap://x/cn=a,b";
         // A semicolon inside the time zone must not split the value.
         c.TimeZone = "-05:00; EST";
       },
       [](const TvContact& c) {
         return c.NickName + "/" + c.JobTitle + "/" + c.Profession + "/" + c.WebsiteURL + "/" +
                c.Source + "/" + c.TimeZone;
       },
       same, same, same},
      {"company with units", [](TvContact& c) { c.Company = "ABC, Inc.;Marketing"; },
       [](const TvContact& c) { return c.Company; }, same, same, same},
      {"birthday", [](TvContact& c) { c.BirthDay = EncodeDate(1987, 9, 27); },
       [](const TvContact& c) { return DateText(c.BirthDay); }, same, same, same},
      {"birthday without a year", [](TvContact& c) { c.BirthDay = EncodeDate(vCardNoYear, 2, 29); },
       [](const TvContact& c) { return DateText(c.BirthDay); }, same, same, same},
      {"updated, to the second",
       [](TvContact& c) { c.Updated = EncodeDateTime(2024, 3, 5, 8, 4, 9, 0); },
       [](const TvContact& c) { return DateText(c.Updated); }, same, same, same},
      {"e-mails",
       [&](TvContact& c) {
         TvEmail* e = c.Emails()->Add();
         e->EmailAddress = "a@example.org";
         e->EmailType = ftWork;
         e->Preferred = true;
         // The second e-mail keeps the default type and is not preferred.
         c.Emails()->Add()->EmailAddress = evil;
       },
       [](const TvContact& c) {
         std::string s;
         for (const TvEmail* e : *c.Emails())
           s += e->EmailAddress + "/" + IntToStr(static_cast<int>(e->EmailType)) +
                (e->Preferred ? "/pref;" : ";");
         return s;
       },
       same, same, same},
      {"e-mail of no type", [](TvContact& c) { c.Emails()->Add()->EmailType = ftNone; },
       [](const TvContact& c) {
         // A row that wrote ftNone reads back as the enum value 2 in every version.
         return IntToStr(static_cast<int>(c.Emails()->GetEmail(0)->EmailType));
       },
       "2", "2", "2"},
      {"phones",
       [](TvContact& c) {
         TvPhone* p = c.PhoneNumbers()->Add();
         p->PhoneNumber = "+1 555 0100";
         // Every phone type is set at once, so the bit mask read back shows any type that one of
         // the versions drops.
         p->PhoneType = {ptVoice, ptCell, ptiPhone, ptMain, ptVideo, ptPager, ptFax};
         p->FieldType = ftWork;
         p->Preferred = true;
         TvPhone* q = c.PhoneNumbers()->Add();
         // A semicolon inside the number must survive the round trip.
         q->PhoneNumber = "12;34";
         q->PhoneType = {ptTextPhone, ptText};
         q->FieldType = ftOther;
       },
       [](const TvContact& c) {
         std::string s;
         for (const TvPhone* p : *c.PhoneNumbers())
           s += p->PhoneNumber + "/" + IntToStr(PhoneTypesToBits(p->PhoneType)) + "/" +
                IntToStr(static_cast<int>(p->FieldType)) + (p->Preferred ? "/pref;" : ";");
         return s;
       },
       same, same, same},
      {"phone of no field type", [](TvContact& c) { c.PhoneNumbers()->Add()->FieldType = ftNone; },
       [](const TvContact& c) {
         return IntToStr(static_cast<int>(c.PhoneNumbers()->GetItem(0)->FieldType));
       },
       "2", "2", "2"},
      {"addresses and labels",
       [&](TvContact& c) {
         TvAddress* a = c.Addresses()->Add();
         a->POBox = "PO 1";
         a->Number = "Apt 2";
         a->Street =
             "Hauptstra\xC3\x9F"
             "e 1";
         a->City = evil;
         // This text looks like an escape sequence, so it checks that reading does not unescape
         // it.
         a->Region = "=3D";
         a->PostCode = "100";
         a->Country = "\xC3\x96sterreich";
         a->AddressType = ftWork;
         a->Preferred = true;
         a->MailingLabel()->Add(
             "Hauptstra\xC3\x9F"
             "e 1");
         // The backslash and comma in a label line must survive, as must the split into two lines.
         a->MailingLabel()->Add("C:\\Wien, AT");
         c.Addresses()->Add()->Street = "second";
       },
       [](const TvContact& c) {
         std::string s;
         for (const TvAddress* a : *c.Addresses())
           s += a->POBox + "/" + a->Number + "/" + a->Street + "/" + a->City + "/" + a->Region +
                "/" + a->PostCode + "/" + a->Country + "/" +
                IntToStr(static_cast<int>(a->AddressType)) + (a->Preferred ? "/pref/" : "/") +
                Lines(*a->MailingLabel()) + ";";
         return s;
       },
       same, same, same},
      {"categories",
       [&](TvContact& c) {
         c.Categories()->Add("TRAVEL AGENT");
         c.Categories()->Add(evil);
       },
       [](const TvContact& c) { return Lines(*c.Categories()); }, same, same, same},
      {"position",
       [](TvContact& c) {
         c.GeoLocation()->Latitude = 37.386013;
         c.GeoLocation()->Longitude = -122.082932;
       },
       [](const TvContact& c) {
         return FloatToStr(c.GeoLocation()->Latitude) + "," +
                FloatToStr(c.GeoLocation()->Longitude);
       },
       same, same, same},
      {"note",
       [](TvContact& c) {
         c.Note()->Add("first, line; \\ here");
         // An empty middle line of the note must be kept, not merged into its neighbours.
         c.Note()->Add("");
         c.Note()->Add("third =0A");
       },
       [](const TvContact& c) { return Lines(*c.Note()); }, same, same, same},
      {"sort string", [](TvContact& c) { c.SortString = "Mueller"; },
       [](const TvContact& c) { return c.SortString; }, same, same, same},
      {"sort string taken from the full name", [](TvContact& c) { c.FullName = "Ann Lee"; },
       [](const TvContact& c) { return c.SortString; }, "Ann Lee", "Ann Lee", ""},
      {"social profiles",
       [&](TvContact& c) {
         TvSocialItem* s = c.SocialProfile()->Add();
         s->Service = "twitter";
         s->User = "Ann Lee";
         s->URI = evil;
       },
       [](const TvContact& c) {
         const TvSocialItem* s = c.SocialProfile()->GetItem(0);
         return s->Service + "/" + s->User + "/" + s->URI;
       },
       same, same, same},
      {"picture",
       [](TvContact& c) {
         TPngImage png;
         png.SetBytes(vcardtest::PngBytes());
         TPicture picture;
         picture.SetGraphic(&png);
         // The picture goes in through SetPhoto, so PhotoType follows the PNG class; the row then
         // checks class, type and bytes.
         c.SetPhoto(&picture);
       },
       [](const TvContact& c) {
         const TGraphic* g = c.Photo()->Graphic();
         return g ? g->ClassName() + "/" + IntToStr(static_cast<int>(c.PhotoType)) + "/" +
                        (g->Bytes() == vcardtest::PngBytes() ? "bytes" : "other")
                  : std::string("none");
       },
       same, same, same},
      {"photo link",
       [](TvContact& c) {
         // With feExternalURL the card carries only the link and the type, which must both come
         // back.
         c.PhotoEncoding = feExternalURL;
         c.PhotoURL = "https://example.org/p.gif";
         c.PhotoType = itGIF;
       },
       [](const TvContact& c) {
         return c.PhotoURL + "/" + IntToStr(static_cast<int>(c.PhotoEncoding)) + "/" +
                IntToStr(static_cast<int>(c.PhotoType));
       },
       same, same, same},
      {"the contact's product id is not written", [](TvContact& c) { c.ProdID = "-//x//y"; },
       [](const TvContact& c) { return c.ProdID; }, "", "", ""},
  };
  // A fixed time zone makes the date-time rows give the same result whatever the host's zone is.
  test::ScopedTimeZone tz("Europe/Brussels");
  // The order of the versions matches the v21, v30 and v40 columns of the table.
  const TvCardVersion versions[] = {vv21, vv30, vv40};
  for (const auto& c : cases) {
    for (int v = 0; v < 3; ++v) {
      SCOPED_TRACE(std::string(c.name) + " in version " + IntToStr(v));
      auto card = MakeComponent<TWexvCard>();
      TvContact* contact = card->vContacts()->Add();
      contact->vCardVersion = versions[v];
      c.set(*contact);
      const std::string& after = v == 0 ? c.v21 : v == 1 ? c.v30 : c.v40;
      // For "same" rows, the expected text is read from the contact before saving, so it includes
      // any values that were set by the row.
      const std::string expected = after == same ? c.get(*contact) : after;
      auto back = vcardtest::Load(card->SaveToString());
      ASSERT_EQ(back->vContacts()->Count(), 1);
      const TvContact& read = *back->vContacts()->Items(0);
      EXPECT_EQ(c.get(read), expected);
      // Every contact must come back in the version it was written in.
      EXPECT_EQ(read.vCardVersion, versions[v]);
    }
  }
}

// The component's product id is read into each contact; a contact without a version comes
// back as 3.0.
TEST(vCardRoundTrip, ComponentLevel) {
  auto card = MakeComponent<TWexvCard>();
  // The product id is set on the component, not on any contact.
  card->ProdID = "-//Nephora//vCard//EN";
  // A contact with no version comes back as vv30, while the second contact keeps vv40.
  card->vContacts()->Add()->vCardVersion = vvNone;
  card->vContacts()->Add()->vCardVersion = vv40;
  auto back = vcardtest::Load(card->SaveToString());
  ASSERT_EQ(back->vContacts()->Count(), 2);
  // The component's product id shows up on the contact that was read back.
  EXPECT_EQ(back->vContacts()->Items(0)->ProdID, "-//Nephora//vCard//EN");
  EXPECT_EQ(back->vContacts()->Items(0)->vCardVersion, vv30);
  EXPECT_EQ(back->vContacts()->Items(1)->vCardVersion, vv40);
}

}  // namespace
}  // namespace nephora
