/*
 * Shared helpers for the card tests: Load parses text into a TWexvCard through a string stream,
 * CardText wraps property lines in one card of a given version, PngBytes and PhotoText give photo
 * data and direct access to a contact's stored photo text, and FillContact sets every field of a
 * contact. Tests usually build input with CardText, parse it with Load and compare saves;
 * FillContact serves those that need a full record.
 */
#pragma once
// Contacts and helpers shared by the card reader, writer and round-trip tests.

#include <memory>
#include <string>
#include <vector>

#include "formats/CloudvCard.h"
#include "formats/CloudvCard_p.h"
#include "platform/objects/Streams.h"

namespace nephora::vcardtest {

/// A card component loaded from the text.
inline std::unique_ptr<TWexvCard> Load(const std::string& text) {
  auto card = MakeComponent<TWexvCard>();
  TStringStream stream(text);
  // Nothing here checks whether the text was a card; callers look at the contact count themselves.
  card->LoadFromStream(stream);
  return card;
}

/// One card of the given version around the lines (joined by CR LF).
inline std::string CardText(const char* version, const std::vector<std::string>& lines) {
  std::string text = "BEGIN:VCARD\r\nVERSION:" + std::string(version) + "\r\n";
  // Each entry gets CR LF, so an entry already ending in one leaves an empty line in the card.
  for (const auto& l : lines) text += l + "\r\n";
  return text + "END:VCARD\r\n";
}

/// The bytes of a 64-byte PNG file (signature, then filler bytes 0..55).
inline std::string PngBytes() {
  std::string b = "\x89PNG\r\n\x1A\n";
  // The cast keeps the filler as raw bytes, NUL at i = 0 included, which std::string holds without
  // ending there.
  for (int i = 0; i < 56; ++i) b += static_cast<char>(i);
  return b;
}

inline std::string& PhotoText(TvContact& c) {
  // A reference into the contact, so a test may read the stored photo text or assign it before
  // calling DecodePhoto.
  return internal::TvContactAccess::PhotoText(c);
}

/// A contact with every property set; Updated is 5 March 2024 08:04:09 local time.
inline void FillContact(TvContact& c) {
  c.ID = "6f1c2a9e-4b1d-4c55-9d0e-2f3a1b7c8d90";
  c.FirstName = "J\xC3\xBCrgen";
  c.LastName = "M\xC3\xBCller";
  c.MiddleName = "Karl";
  c.NamePrefix = "Dr.";
  c.NameSuffix = "Jr.";
  c.FullName = "Dr. J\xC3\xBCrgen M\xC3\xBCller";
  c.NickName = "Jo";
  c.Company = "ACME, Inc.";
  c.JobTitle = "Engineer";
  c.BirthDay = EncodeDate(1987, 9, 27);
  c.Profession = "Developer";
  c.WebsiteURL = "https://example.org/jm";
  TvEmail* work = c.Emails()->Add();
  work->EmailAddress = "jm@example.org";
  work->EmailType = ftWork;
  work->Preferred = true;
  TvEmail* home = c.Emails()->Add();
  home->EmailAddress = "juergen@example.net";
  TvPhone* cell = c.PhoneNumbers()->Add();
  cell->PhoneNumber = "+49 30 1234567";
  // PhoneType holds a set of words; this phone is both voice and cell.
  cell->PhoneType = {ptVoice, ptCell};
  cell->FieldType = ftWork;
  cell->Preferred = true;
  TvPhone* fax = c.PhoneNumbers()->Add();
  fax->PhoneNumber = "+49 30 7654321";
  fax->PhoneType = {ptFax};
  fax->FieldType = ftNone;
  TvAddress* a = c.Addresses()->Add();
  a->POBox = "PO 7";
  a->Number = "Apt 2";
  a->Street =
      "Hauptstra\xC3\x9F"
      "e 1";
  a->City = "\xE6\x9D\xB1\xE4\xBA\xAC";  // Tokyo
  a->Region = "Tokyo";
  a->PostCode = "100-0001";
  a->Country = "Japan";
  a->AddressType = ftHome;
  a->MailingLabel()->Add(
      "Hauptstra\xC3\x9F"
      "e 1");
  a->MailingLabel()->Add("Tokyo");
  c.Categories()->Add("Friends");
  c.Categories()->Add("Work Mates");
  c.GeoLocation()->Latitude = 37.386013;
  c.GeoLocation()->Longitude = -122.082932;
  c.Note()->Add("First line");
  c.Note()->Add("Second line");
  c.Updated = EncodeDateTime(2024, 3, 5, 8, 4, 9, 0);
  c.Source = "https://example.org/jm.vcf";
  c.SortString = "Mueller";
  c.TimeZone = "Europe/Berlin";
  TvSocialItem* s = c.SocialProfile()->Add();
  s->Service = "twitter";
  s->User = "jm";
  s->URI = "https://twitter.com/jm";
  TGIFImage gif;
  std::string gifBytes = "GIF89a";
  // The GIF89a header plus 50 letters cycling from A to Z: 6 + 50 = 56 bytes.
  for (int i = 0; i < 50; ++i) gifBytes += static_cast<char>('A' + i % 26);
  gif.SetBytes(gifBytes);
  TPicture picture;
  picture.SetGraphic(&gif);
  // The graphic is set on the picture first, then the picture on the contact.
  c.SetPhoto(&picture);
}

}  // namespace nephora::vcardtest
