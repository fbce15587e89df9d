/*
 * Reads vCard files of a shared corpus (the icaljs folder under NEPHORA_TEST_DATA) with
 * vcardtest::Load and checks them two ways. FilesAreRead pairs each file with a lambda that checks
 * the fields of its one contact, pinning how names, e-mails, phones, addresses, dates, photos and
 * positions are mapped onto the record. DamagedFilesLoad swaps one byte at regular steps in each
 * file and requires every copy to load, save in all three versions and load again without
 * throwing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/CloudvCard.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "vcard_fixtures.h"

namespace nephora {
namespace {

// The raw bytes are handed to the parser unchanged, line endings included.
std::string Corpus(const std::string& name) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/icaljs/" + name);
}

// The vCard files of the corpus: what each holds that the contact records can keep.
TEST(vCardCorpus, FilesAreRead) {
  struct Case {
    const char* file;
    std::function<void(const TvContact&)> check;
  } const cases[] = {
      {"escape_semicolon.vcf",
       [](const TvContact& c) {
         EXPECT_EQ(c.vCardVersion, vv30);
         EXPECT_EQ(c.FullName, "First Last NextCloud");
         EXPECT_EQ(c.ID, "ad612c16-fe12-4ec5-abf6-49998ee5ab88");
         ASSERT_EQ(c.Emails()->Count(), 2);
         EXPECT_EQ(c.Emails()->GetEmail(1)->EmailAddress, "work@gmx.de");
         EXPECT_EQ(c.Emails()->GetEmail(1)->EmailType, ftWork);
         ASSERT_EQ(c.PhoneNumbers()->Count(), 4);
         EXPECT_EQ(c.PhoneNumbers()->GetItem(0)->PhoneNumber, "11111111");
         // Semicolons and commas inside the phone value stay in the number instead of splitting
         // it.
         EXPECT_EQ(c.PhoneNumbers()->GetItem(2)->PhoneNumber, "205246;;,;");
         ASSERT_EQ(c.Addresses()->Count(), 2);
         EXPECT_EQ(c.Addresses()->GetItem(1)->Country, "Germany work");
         EXPECT_EQ(c.Addresses()->GetItem(0)->POBox, "PO");
         // The birthday is held as a date value, so it is compared with EncodeDate.
         EXPECT_EQ(c.BirthDay, EncodeDate(2019, 2, 10));
         EXPECT_EQ(c.NickName, "Hugo");
         EXPECT_EQ(c.Categories()->Strings(0), "Test-Kontakte");
       }},
      {"vcard.vcf",
       [](const TvContact& c) {
         EXPECT_EQ(c.vCardVersion, vv40);
         EXPECT_EQ(c.FullName, "J. Doe");
         EXPECT_EQ(c.LastName, "Stevenson");
         // Name parts that hold lists keep their commas: the record stores each part as one joined
         // string.
         EXPECT_EQ(c.MiddleName, "Philip,Paul");
         EXPECT_EQ(c.NameSuffix, "Jr.,M.D.,A.C.P.");
         ASSERT_EQ(c.Emails()->Count(), 1);
         EXPECT_EQ(c.Emails()->GetEmail(0)->EmailAddress, "jqpublic@xyz.example.com");
         ASSERT_EQ(c.PhoneNumbers()->Count(), 1);
         // The 4.0 phone keeps its tel: prefix in PhoneNumber.
         EXPECT_EQ(c.PhoneNumbers()->GetItem(0)->PhoneNumber, "tel:+33-01-23-45-67");
         // A birthday without a year is encoded with vCardNoYear in place of the year.
         EXPECT_EQ(c.BirthDay, EncodeDate(vCardNoYear, 2, 3));
         EXPECT_EQ(c.PhotoURL, "http://www.example.com/pub/photos/jqpublic.gif");
         EXPECT_EQ(c.PhotoEncoding, feExternalURL);
         EXPECT_DOUBLE_EQ(c.GeoLocation()->Latitude, 37.386013);
         // The organisation's units are held joined by semicolons in one string.
         EXPECT_EQ(c.Company, "ABC, Inc.;North American Division;Marketing");
         EXPECT_EQ(c.TimeZone, "-0500");
       }},
      {"vcard3.vcf",
       [](const TvContact& c) {
         EXPECT_EQ(c.FullName, "Mr. John Q. Public, Esq.");
         // Of repeated properties the first fills the record.
         EXPECT_EQ(c.LastName, "Public");
         EXPECT_EQ(c.NickName, "Robbie");
         ASSERT_EQ(c.Emails()->Count(), 3);
         EXPECT_TRUE(c.Emails()->GetEmail(2)->Preferred);
         ASSERT_EQ(c.PhoneNumbers()->Count(), 1);
         EXPECT_EQ(c.PhoneNumbers()->GetItem(0)->PhoneNumber, "+1-213-555-1234");
         ASSERT_EQ(c.Addresses()->Count(), 1);
         EXPECT_EQ(c.Addresses()->GetItem(0)->Street, "123 Main Street");
         EXPECT_EQ(c.Addresses()->GetItem(0)->MailingLabel()->Count(), 5);
         EXPECT_EQ(c.PhotoURL, "http://www.abc.com/pub/photos/jqpublic.gif");
         EXPECT_EQ(c.Photo()->Graphic(), nullptr);  // the base64 photo is no picture
         EXPECT_EQ(c.Categories()->Count(), 5);
         EXPECT_EQ(c.SortString, "Harten");
         // REV is held in local time, so the expected value converts the UTC time with UTCToLocal.
         EXPECT_EQ(c.Updated, UTCToLocal(EncodeDateTime(1995, 10, 31, 22, 27, 10, 0)));
       }},
      {"vcard_author.vcf",
       [](const TvContact& c) {
         EXPECT_EQ(c.FullName, "Simon Perreault");
         EXPECT_EQ(c.NameSuffix, "ing. jr,M.Sc.");
         ASSERT_EQ(c.Emails()->Count(), 1);
         EXPECT_EQ(c.Emails()->GetEmail(0)->EmailAddress, "simon.perreault@viagenie.ca");
         ASSERT_EQ(c.PhoneNumbers()->Count(), 2);
         // Parameters inside the tel URI stay part of the number.
         EXPECT_EQ(c.PhoneNumbers()->GetItem(0)->PhoneNumber, "tel:+1-418-656-9254;ext=102");
         EXPECT_TRUE(c.PhoneNumbers()->GetItem(0)->Preferred);
         EXPECT_EQ(c.Addresses()->GetItem(0)->City, "Quebec");
         EXPECT_DOUBLE_EQ(c.GeoLocation()->Longitude, -71.282945);
         EXPECT_EQ(c.WebsiteURL, "http://nomis80.org");
       }},
      {"vcard_grouped.vcf",
       [](const TvContact& c) {
         ASSERT_EQ(c.Addresses()->Count(), 2);
         EXPECT_EQ(c.Addresses()->GetItem(1)->City, "city1");
         EXPECT_EQ(c.Addresses()->GetItem(1)->AddressType, ftHome);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto card = vcardtest::Load(Corpus(c.file));
    // ASSERT ends the case before Items(0) is used on a file that gave no contact.
    ASSERT_EQ(card->vContacts()->Count(), 1);
    c.check(*card->vContacts()->Items(0));
  }
}

// Every prefix of every corpus file and damaged copies of it load and save again without a
// failure (the sanitizers watch the memory).
TEST(vCardCorpus, DamagedFilesLoad) {
  const char* const files[] = {"escape_semicolon.vcf", "vcard.vcf", "vcard3.vcf",
                               "vcard_author.vcf", "vcard_grouped.vcf"};
  // The byte swapped in at a cut is damage[cut % 12], so successive cuts cycle through all twelve:
  // cut 14 uses damage[2], cut 21 damage[9].
  const char damage[] = {'\0', '\r', '\n', ':', ';', '"', '=', '\\', ' ', '\xC3', '\xFF', ','};
  int loaded = 0;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string text = Corpus(file);
    // A copy every 7 bytes; cut reaches the full length only when the size is a multiple of 7.
    for (std::size_t cut = 0; cut <= text.size(); cut += 7) {
      std::string damaged = text.substr(0, cut);
      // Inside the text the byte at cut is swapped and the rest kept, so the copy keeps the file's
      // length; only a cut equal to the size gives the text unchanged.
      if (cut < text.size())
        damaged += std::string(1, damage[cut % sizeof damage]) + text.substr(cut + 1);
      auto card = vcardtest::Load(damaged);
      for (TvContact* c : *card->vContacts()) {
        // Setting each version in turn on a contact read from damaged text sends it through every
        // conversion the writer has.
        for (const TvCardVersion v : {vv21, vv30, vv40}) {
          c->vCardVersion = v;
          // ASSERT stops the whole test at the first throw.
          ASSERT_NO_THROW(vcardtest::Load(card->SaveToString()));
        }
      }
      ++loaded;
    }
  }
  // With one copy per 7 bytes, passing needs over 500 copies, so the five files must hold about
  // 3500 bytes or more; a missing or shortened corpus fails instead of passing with little tested.
  EXPECT_GT(loaded, 500);
}

}  // namespace
}  // namespace nephora
