/*
 * Tests the Outlook contact records without any service: reading a contact from JSON, copying one
 * with Assign, and storing images and addresses. It also tests two internal helpers: one tells a
 * photo's format from its leading bytes, and one turns a contact ID into a file name. A record's
 * photo needs an owning component, so records built here on their own have no photo to fetch or
 * send.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/convert/CloudDates.h"
#include "pim/OutlookJsonObject.h"
#include "pim/outlookcontacts/CloudCustomOutlookContacts_p.h"
#include "pim/outlookcontacts/CloudOutlookContactsRecords.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"

namespace nephora::outlookcontacts {
namespace {

using test::OutlookContactsPreset;

// Turns each e-mail into "DisplayName|Address"; an empty name leaves a leading '|'.
std::vector<std::string> ContactEmailLines(const TOutlookContactEmails& Emails) {
  std::vector<std::string> lines;
  for (const TOutlookContactEmail* e : Emails) lines.push_back(e->DisplayName + "|" + e->Address);
  return lines;
}

// Joins the five fields in a fixed order; an address with only City "Oslo" gives "|Oslo|||".
std::string ContactAddressLine(const TOutlookContactAddress& A) {
  return A.Street + "|" + A.City + "|" + A.State + "|" + A.Country + "|" + A.PostalCode;
}

TEST(OutlookContactsRecords, ReadsAWholeContactAsTheServiceWritesIt) {
  const auto jo = test::JsonObjectOf(ReadFileBytes(OutlookContactsPreset::Data("contact.json")));
  TOutlookContactItems items;
  TOutlookContactItem& c = *items.Add();
  c.FromJSON(jo.get());
  EXPECT_EQ(c.ID(), "AAMkAGI2THVSAAA=");
  EXPECT_EQ(c.FirstName, "Zo\u00eb \"Z\"");
  EXPECT_EQ(c.LastName, "Lambert");
  EXPECT_EQ(c.DisplayName, "Zo\u00eb Lambert");
  EXPECT_EQ(c.MobilePhone, "+1 425 555 0100");
  // A JSON null reads as an empty text.
  EXPECT_EQ(c.CompanyName, "");  // null
  EXPECT_EQ(c.JobTitle, "Designer");
  // No zone shift: the clock time as written.
  EXPECT_EQ(c.BirthDay, EncodeDateTime(1974, 5, 20, 11, 59, 0, 0));
  EXPECT_EQ(ContactAddressLine(*c.BusinessAddress()), "1 Main St|Redmond|WA|USA|98052");
  EXPECT_EQ(ContactAddressLine(*c.HomeAddress()), "|Gen\u00e8ve||Switzerland|");
  EXPECT_EQ(ContactEmailLines(*c.EmailAddresses()),
            (std::vector<std::string>{"Zo\u00eb|zoe@contoso.example", "|z@home.example"}));
  // The e-mail list is owned by its contact, and the contact by the collection that added it.
  EXPECT_EQ(c.EmailAddresses()->GetOwner(), &c);
  EXPECT_EQ(c.GetOwner(), &items);
  // A contact outside a component's collection has no photo to fetch and none to send.
  EXPECT_EQ(c.Image(), "");
  // Without an owning component, the upload fails before the file is even used.
  EXPECT_FALSE(c.UploadImage(OutlookContactsPreset::Data("contact.json")));
}

// Texts are set every time, a JSON null as empty; addresses only when present; "Birthday"
// by its three forms; the e-mail list anew.
TEST(OutlookContactsRecords, ReaderTable) {
  // Each case starts from "old" texts, the birthday 2001-02-03T04:05:06, the business address
  // "s|c|st|co|p" and one e-mail, so the table shows what FromJSON overwrites and what it keeps.
  struct Case {
    const char* name;
    const char* json;
    const char* first;
    const char* birthday;  // as written out
    const char* business;
    int emails;
  } const cases[] = {
      {"empty object", "{}", "", "2001-02-03T04:05:06", "s|c|st|co|p", 0},
      {"null texts", R"({"GivenName": null, "Birthday": null})", "", "1899-12-30T00:00:00",
       "s|c|st|co|p", 0},
      {"the text null is a name", R"({"GivenName": "null"})", "null", "2001-02-03T04:05:06",
       "s|c|st|co|p", 0},
      {"birthday with a zone suffix", R"({"GivenName": "Ann", "Birthday": "1974-05-20T11:59:00Z"})",
       "Ann", "1974-05-20T11:59:00", "s|c|st|co|p", 0},
      {"an empty birthday text keeps it", R"({"Birthday": ""})", "", "2001-02-03T04:05:06",
       "s|c|st|co|p", 0},
      {"address present", R"({"BusinessAddress": {"City": "Oslo"}})", "", "2001-02-03T04:05:06",
       "|Oslo|||", 0},
      {"address not an object", R"({"BusinessAddress": "Oslo"})", "", "2001-02-03T04:05:06",
       "s|c|st|co|p", 0},
      // An element that is no object is passed over, not read as an empty address.
      {"emails", R"({"EmailAddresses": [{"Address": "a@x"}, {"Name": "B"}, 7]})", "",
       "2001-02-03T04:05:06", "s|c|st|co|p", 2},
      {"emails not an array", R"({"EmailAddresses": {"Address": "a@x"}})", "",
       "2001-02-03T04:05:06", "s|c|st|co|p", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOutlookContactItem contact;
    contact.FirstName = contact.LastName = contact.JobTitle = "old";
    // A null birthday becomes day 0, which prints as 1899-12-30T00:00:00; an empty birthday text
    // leaves this value in place.
    contact.BirthDay = EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
    TOutlookContactAddress& business = *contact.BusinessAddress();
    business.Street = "s";
    business.City = "c";
    business.State = "st";
    business.Country = "co";
    business.PostalCode = "p";
    contact.EmailAddresses()->Add("kept@x");
    contact.FromJSON(test::JsonObjectOf(c.json).get());
    EXPECT_EQ(contact.FirstName, c.first);
    // None of the cases carries these keys, so all three must be reset to empty.
    EXPECT_EQ(contact.LastName + contact.JobTitle + contact.ID(), "");
    EXPECT_EQ(DateTimeToIsoDelimitedNoMS(contact.BirthDay), c.birthday);
    EXPECT_EQ(ContactAddressLine(business), c.business);
    // The list is rebuilt on each read: "kept@x" is gone, and a list that is not an array leaves
    // it empty.
    EXPECT_EQ(contact.EmailAddresses()->Count(), c.emails);
  }
}

TEST(OutlookContactsRecords, AssignMakesACopyOfItsOwn) {
  const auto jo = test::JsonObjectOf(ReadFileBytes(OutlookContactsPreset::Data("contact.json")));
  TOutlookContactItem source;
  source.FromJSON(jo.get());
  source.SetImage("photo.png");
  TOutlookContactItem target;
  target.DisplayName = "mine";
  // Assign copies the ID, texts, birthday, addresses and e-mails, but leaves DisplayName and the
  // image name untouched.
  target.Assign(&source);
  EXPECT_EQ(target.ID(), "AAMkAGI2THVSAAA=");
  EXPECT_EQ(target.FirstName, source.FirstName);
  EXPECT_EQ(target.BirthDay, source.BirthDay);
  EXPECT_EQ(target.MobilePhone + target.JobTitle, source.MobilePhone + source.JobTitle);
  EXPECT_EQ(ContactAddressLine(*target.HomeAddress()), ContactAddressLine(*source.HomeAddress()));
  EXPECT_EQ(ContactEmailLines(*target.EmailAddresses()),
            ContactEmailLines(*source.EmailAddresses()));
  // Not copied: the display name and the picture file.
  EXPECT_EQ(target.DisplayName, "mine");
  EXPECT_EQ(target.Image(), "");

  // The lists and addresses are the target's own.
  EXPECT_NE(target.EmailAddresses()->Items(0), source.EmailAddresses()->Items(0));
  EXPECT_EQ(target.EmailAddresses()->Items(0)->GetOwner(), target.EmailAddresses());
  source.EmailAddresses()->Items(0)->Address = "changed@x";
  source.EmailAddresses()->Add("third@x");
  source.HomeAddress()->City = "changed";
  // Later changes to the source's e-mails and home address do not reach the target.
  EXPECT_EQ(target.EmailAddresses()->Count(), 2);
  EXPECT_EQ(target.EmailAddresses()->Items(0)->Address, "zoe@contoso.example");
  EXPECT_EQ(target.HomeAddress()->City, "Gen\u00e8ve");

  TOutlookContactEmail other;
  target.Assign(&other);  // another class: ignored
  EXPECT_EQ(target.FirstName, source.FirstName);

  // An e-mail record copies its name and address; Add(address) gives one without a name.
  TOutlookContactEmails list;
  TOutlookContactEmail& added = *list.Add("ann@x");
  EXPECT_EQ(added.Address + "|" + added.DisplayName, "ann@x|");
  TOutlookContactEmail& copy = *list.Add();
  copy.Assign(source.EmailAddresses()->Items(1));
  EXPECT_EQ(copy.DisplayName + "|" + copy.Address, "|z@home.example");
}

TEST(OutlookContactsRecords, ImageAndAddressesAreStoredAsGiven) {
  TOutlookContactItem contact;
  contact.SetImage("/tmp/me.png");
  EXPECT_EQ(contact.Image(), "/tmp/me.png");
  TOutlookContactAddress address;
  address.Street = "S";
  address.Country = "C";
  // SetHomeAddress copies the fields, so a later change to the argument does not show in the
  // contact.
  contact.SetHomeAddress(&address);
  address.Street = "later";
  EXPECT_EQ(ContactAddressLine(*contact.HomeAddress()), "S|||C|");
  EXPECT_NE(contact.HomeAddress(), &address);
}

// The format of a photo from hand-made leading bytes, padded to the length given.
TEST(OutlookContactsRecords, PictureFormatFromTheLeadingBytes) {
  using namespace std::string_literals;
  // Each lead is padded with 0x07 bytes up to size. The enhanced metafile is 4 + 36 + 4 = 44
  // bytes, with " EMF" at offset 40. The same PNG lead at 43 bytes gives pfNone.
  struct Case {
    const char* name;
    std::string lead;
    std::size_t size;
    TPictureFormat format;
    const char* extension;
  } const cases[] = {
      {"bitmap", "BM", 44, pfBMP, ".BMP"},
      {"GIF", "GIF89a", 44, pfGIF, ".GIF"},
      {"GI without the F", "GI9", 44, pfNone, ""},
      {"JPEG", "\xFF\xD8\xFF\xE0"s, 44, pfJPG, ".JPG"},
      {"PNG", "\x89PNG\r\n\x1A\n"s, 44, pfPNG, ".PNG"},
      {"TIFF II", "II\x2A\x00"s, 44, pfTiff, ".TIFF"},
      {"TIFF MM", "MM\x00\x2A"s, 44, pfTiff, ".TIFF"},
      {"II without 2A 00, icon bytes after it", "II\x01\x00"s, 44, pfNone, ""},
      {"MM without 00 2A", "MM\x2A\x00"s, 44, pfNone, ""},
      {"icon", "\x00\x00\x01\x00"s, 44, pfICO, ".ICO"},
      {"placeable metafile", "\xD7\xCD\xC6\x9A"s, 44, pfMetaFile, ".WMF"},
      {"enhanced metafile", "\x01\x00\x00\x00"s + std::string(36, 'x') + " EMF", 44, pfMetaFile,
       ".WMF"},
      {"enhanced metafile header without its mark", "\x01\x00\x00\x00"s, 44, pfNone, ""},
      {"43 bytes of PNG", "\x89PNG\r\n\x1A\n"s, 43, pfNone, ""},
      {"nothing", "", 0, pfNone, ""},
      {"text", "hello", 60, pfNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.lead;
    // resize also cuts a lead that is longer than size; a size of 0 tests empty input.
    bytes.resize(c.size, '\x07');
    // The format found also picks the extension, and pfNone maps to "".
    const TPictureFormat format = internal::OutlookPictureFormat(bytes);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(internal::OutlookPictureExtension(format), c.extension);
  }
}

TEST(OutlookContactsRecords, ContactIdentifiersBecomeNamesInsideTheFolder) {
  using namespace std::string_literals;
  // '/' and '\' become '_'. Names made only of "." or ".." are turned into underscores, but "..."
  // is kept. NUL, CR, LF, 0x1f and 0x7f each become '_', while quotes and non-ASCII letters pass
  // through.
  struct Case {
    std::string id;
    const char* name;
  } const cases[] = {
      {"AAMk=", "AAMk="},
      {"a/b\\c", "a_b_c"},
      {"..", "__"},
      {".", "_"},
      {"../x", ".._x"},
      {"...", "..."},
      {"it's", "it's"},
      {"nul\0cr\rlf\n\x1f\x7f"s, "nul_cr_lf___"},
      {"Zo\u00eb", "Zo\u00eb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(internal::ContactImageBaseName(c.id), c.name);
  }
}

}  // namespace
}  // namespace nephora::outlookcontacts
