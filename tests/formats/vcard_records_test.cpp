/*
 * Tests of vCard contact records held by a TWexvCard component: what a new contact holds, how
 * setters and Assign copy content, how the photo setter sets PhotoType, how DecodePhoto chooses a
 * graphic class or a link, and how EncodePhoto writes text. Each test makes its own component with
 * MakeComponent and adds contacts through vContacts()->Add(). The fixture's PhotoText gives direct
 * access to the photo text that EncodePhoto writes and DecodePhoto reads. The last test reaches
 * the published properties through the run-time type functions, by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/convert/CloudEncoders.h"
#include "formats/CloudvCard.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/TypInfo.h"
#include "vcard_fixtures.h"

namespace nephora {
namespace {

using vcardtest::PhotoText;

// A fresh contact is a 3.0 card whose photo is stored inside the card as base64 and typed JPEG.
// All of its lists start empty, and new phones, e-mails and addresses default to ftHome.
TEST(vCardRecords, NewContactDefaults) {
  auto card = MakeComponent<TWexvCard>();
  TvContact* c = card->vContacts()->Add();
  EXPECT_EQ(c->vCardVersion, vv30);
  EXPECT_EQ(c->PhotoEncoding, feInternalBase64);
  EXPECT_EQ(c->PhotoType, itJPEG);
  EXPECT_EQ(c->BirthDay, 0);
  EXPECT_EQ(c->Updated, 0);
  EXPECT_EQ(c->GeoLocation()->Latitude, 0);
  EXPECT_EQ(c->GeoLocation()->Longitude, 0);
  EXPECT_EQ(c->Emails()->Count() + c->PhoneNumbers()->Count() + c->Addresses()->Count() +
                c->SocialProfile()->Count() + c->Categories()->Count() + c->Note()->Count(),
            0);
  EXPECT_EQ(c->Photo()->Graphic(), nullptr);
  // Ownership runs upward: a contact's lists report the contact as owner, and the contact list
  // reports the component.
  EXPECT_EQ(c->Emails()->GetOwner(), c);
  EXPECT_EQ(card->vContacts()->GetOwner(), card.get());
  TvPhone* p = c->PhoneNumbers()->Add();
  EXPECT_TRUE(p->PhoneType.Empty());
  EXPECT_EQ(p->FieldType, ftHome);
  EXPECT_EQ(c->Emails()->Add()->EmailType, ftHome);
  EXPECT_EQ(c->Addresses()->Add()->AddressType, ftHome);
}

// The setters copy: the contact keeps its own objects after the given ones are gone.
TEST(vCardRecords, SettersCopyContent) {
  auto card = MakeComponent<TWexvCard>();
  TvContact* c = card->vContacts()->Add();
  // The checks after the block go through this pointer. The source component is destroyed when the
  // inner block ends, so passing checks show the contact no longer depends on the source's
  // objects.
  TvContact* owned = c;
  {
    auto source = MakeComponent<TWexvCard>();
    TvContact* s = source->vContacts()->Add();
    vcardtest::FillContact(*s);
    c->SetPhoneNumbers(s->PhoneNumbers());
    c->SetEmails(s->Emails());
    c->SetAddresses(s->Addresses());
    c->SetSocialProfile(s->SocialProfile());
    c->SetGeoLocation(s->GeoLocation());
    c->SetCategories(s->Categories());
    c->SetNote(s->Note());
    // The setter filled the contact's own list object rather than taking the source's pointer.
    EXPECT_NE(c->PhoneNumbers(), s->PhoneNumbers());
  }
  ASSERT_EQ(owned->PhoneNumbers()->Count(), 2);
  // The expected values are the ones FillContact puts into the source contact.
  EXPECT_EQ(owned->PhoneNumbers()->GetItem(0)->PhoneNumber, "+49 30 1234567");
  EXPECT_TRUE(owned->PhoneNumbers()->GetItem(0)->PhoneType == (TvPhoneTypes{ptVoice, ptCell}));
  EXPECT_EQ(owned->Emails()->GetEmail(1)->EmailAddress, "juergen@example.net");
  EXPECT_EQ(owned->Addresses()->GetItem(0)->MailingLabel()->Count(), 2);
  EXPECT_EQ(owned->SocialProfile()->GetItem(0)->User, "jm");
  EXPECT_EQ(owned->GeoLocation()->Longitude, -122.082932);
  EXPECT_EQ(owned->Categories()->Strings(1), "Work Mates");
  EXPECT_EQ(owned->Note()->Count(), 2);
  // Index 2 is one past the two copied phones, so GetItem raises EListError instead of returning
  // null.
  EXPECT_THROW(owned->PhoneNumbers()->GetItem(2), EListError);
}

TEST(vCardRecords, PhotoSetterTakesTypeFromGraphicClass) {
  struct Case {
    const char* name;
    std::shared_ptr<TGraphic> graphic;  // nullptr: a nil picture is given
    TvImageType expected;
    bool empty;
  } const cases[] = {
      {"PNG", std::make_shared<TPngImage>(), itPNG, false},
      {"GIF", std::make_shared<TGIFImage>(), itGIF, false},
      {"JPEG", std::make_shared<TJPEGImage>(), itJPEG, false},
      {"bitmap keeps the type", std::make_shared<TBitmap>(), itGIF, false},
      {"nil empties and keeps the type", nullptr, itGIF, true},
  };
  // Each case starts with PhotoType set to itGIF and an old JPEG picture. A case that leaves the
  // type alone therefore shows itGIF, and the nil case can show the picture was emptied.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = MakeComponent<TWexvCard>();
    TvContact* contact = card->vContacts()->Add();
    contact->PhotoType = itGIF;
    TJPEGImage old;
    old.SetBytes("old");
    contact->Photo()->SetGraphic(&old);
    if (c.graphic) {
      c.graphic->SetBytes("bytes");
      TPicture picture;
      picture.SetGraphic(c.graphic.get());
      contact->SetPhoto(&picture);
      ASSERT_NE(contact->Photo()->Graphic(), nullptr);
      EXPECT_EQ(contact->Photo()->Graphic()->ClassName(), c.graphic->ClassName());
      EXPECT_EQ(contact->Photo()->Graphic()->Bytes(), "bytes");
      // The contact holds its own copy of the graphic, not the caller's object.
      EXPECT_NE(contact->Photo()->Graphic(), c.graphic.get());
    } else {
      contact->SetPhoto(nullptr);
      EXPECT_EQ(contact->Photo()->Graphic(), nullptr);
    }
    // The PNG, GIF and JPEG classes set the matching type. A bitmap or a nil picture leaves the
    // itGIF set before.
    EXPECT_EQ(contact->PhotoType, c.expected);
  }
}

TEST(vCardRecords, AssignCopiesEverything) {
  auto card = MakeComponent<TWexvCard>();
  TvContact* source = card->vContacts()->Add();
  vcardtest::FillContact(*source);
  source->vCardVersion = vv40;
  source->ProdID = "-//x//y";
  source->PhotoURL = "https://example.org/p.gif";
  PhotoText(*source) = "R0lG";
  TvContact* target = card->vContacts()->Add();
  // Item 1 is target, so this assigns source into target through the list. All of the checks below
  // read target.
  card->vContacts()->SetvContact(1, source);

  EXPECT_EQ(target->FullName, source->FullName);
  EXPECT_EQ(target->NameSuffix, "Jr.");
  EXPECT_EQ(target->BirthDay, source->BirthDay);
  EXPECT_EQ(target->vCardVersion, vv40);
  EXPECT_EQ(target->ProdID, "-//x//y");
  EXPECT_EQ(target->PhotoURL, source->PhotoURL);
  EXPECT_EQ(target->PhotoType, itGIF);
  EXPECT_EQ(target->SocialProfile()->Count(), 1);
  EXPECT_EQ(target->SocialProfile()->GetItem(0)->URI, "https://twitter.com/jm");
  EXPECT_EQ(target->Addresses()->GetItem(0)->City, source->Addresses()->GetItem(0)->City);
  EXPECT_EQ(target->Addresses()->GetItem(0)->MailingLabel()->Strings(1), "Tokyo");
  ASSERT_NE(target->Photo()->Graphic(), nullptr);
  EXPECT_EQ(target->Photo()->Graphic()->Bytes(), source->Photo()->Graphic()->Bytes());
  EXPECT_EQ(PhotoText(*target), "R0lG");

  // Another class changes nothing and raises nothing.
  TvEmail* email = source->Emails()->GetEmail(0);
  // Assigning across classes goes both ways here, contact from e-mail and e-mail from contact.
  // Neither throws, and neither changes the receiver.
  target->Assign(email);
  EXPECT_EQ(target->FullName, source->FullName);
  email->Assign(target);
  EXPECT_EQ(email->EmailAddress, "jm@example.org");
  // There are only two items, so index 5 is out of range and raises EListError.
  EXPECT_THROW(card->vContacts()->SetvContact(5, source), EListError);
}

// Graphic classes by leading bytes. "keep" rows leave the picture that was there.
// A contact's parts are made on first use: copying one whose parts were never asked for
// still empties what the target held.
TEST(vCardRecords, AssignFromAContactWithoutPartsEmptiesThem) {
  auto card = MakeComponent<TWexvCard>();
  TvContact* target = card->vContacts()->Add();
  vcardtest::FillContact(*target);
  TvAddress* address = target->Addresses()->GetItem(0);
  ASSERT_GT(address->MailingLabel()->Count(), 0);
  auto blank = MakeComponent<TWexvCard>();
  TvAddress* blankAddress = blank->vContacts()->Add()->Addresses()->Add();
  // Assigning from a freshly added address, which never had a label, empties the label that
  // FillContact gave this one.
  address->Assign(blankAddress);
  EXPECT_EQ(address->MailingLabel()->Count(), 0);

  // This blank contact's parts were never asked for, yet Assign still clears the target's lists
  // and position and drops its picture.
  target->Assign(blank->vContacts()->Add());
  EXPECT_EQ(target->Emails()->Count() + target->PhoneNumbers()->Count() +
                target->Addresses()->Count() + target->SocialProfile()->Count() +
                target->Categories()->Count() + target->Note()->Count(),
            0);
  EXPECT_EQ(target->GeoLocation()->Latitude, 0);
  EXPECT_EQ(target->GeoLocation()->Longitude, 0);
  EXPECT_EQ(target->Photo()->Graphic(), nullptr);
}

TEST(vCardRecords, DecodePhotoChoosesTheClassByLeadingBytes) {
  // Pads the signature with 0x01 bytes up to 64 bytes by default. The 40-byte JPEG row shows that
  // input this short is not recognised and the old picture is kept.
  auto padded = [](std::string head, std::size_t size = 64) {
    head.resize(size, '\x01');
    return head;
  };
  // The enhanced-metafile row needs a four-byte header plus a marker at offset 40, so the marker
  // is written over the padding there.
  std::string emf = padded(std::string("\x01\x00\x00\x00", 4));
  emf.replace(40, 4, " EMF");
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;  // class name, "keep" or "none"
  } const cases[] = {
      {"bitmap", padded("BM"), "TBitmap"},
      {"JPEG", padded("\xFF\xD8\xFF\xE0"), "TJPEGImage"},
      {"TIFF little-endian", padded(std::string("II\x2A\x00", 4)), "TWICImage"},
      {"TIFF big-endian", padded(std::string("MM\x00\x2A", 4)), "TWICImage"},
      {"II with another second word", padded(std::string("II\x01\x00", 4)), "keep"},
      {"PNG", padded("\x89PNG\r\n\x1A\n"), "TPngImage"},
      {"placeable metafile", padded("\xD7\xCD\xC6\x9A"), "TMetafile"},
      {"enhanced metafile", emf, "TMetafile"},
      {"GIF", padded("GIF89a"), "TGIFImage"},
      {"icon", padded(std::string("\x00\x00\x01\x00", 4)), "TIcon"},
      {"JPEG of 40 bytes", padded("\xFF\xD8\xFF\xE0", 40), "keep"},
      {"unknown bytes", padded("%PDF-1.4"), "keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = MakeComponent<TWexvCard>();
    TvContact* contact = card->vContacts()->Add();
    TBitmap old;
    old.SetBytes("old");
    // An old bitmap is installed first, so that "keep" rows can be told apart from rows that
    // replace the picture.
    contact->Photo()->SetGraphic(&old);
    // The raw bytes are stored as base64 photo text, and DecodePhoto turns that text back into a
    // graphic.
    PhotoText(*contact) = Encode64(c.bytes);
    contact->DecodePhoto();
    const TGraphic* g = contact->Photo()->Graphic();
    ASSERT_NE(g, nullptr);
    if (std::string(c.expected) == "keep") {
      EXPECT_EQ(g->Bytes(), "old");
    } else {
      EXPECT_EQ(g->ClassName(), c.expected);
      // A recognised class receives the decoded bytes unchanged.
      EXPECT_EQ(g->Bytes(), c.bytes);
    }
  }
}

TEST(vCardRecords, DecodePhotoTakesOnlyTextsStartingWithASchemeForLinks) {
  struct Case {
    const char* name;
    std::string text;
    const char* url;  // PhotoURL afterwards
    bool emptied;     // the picture is emptied
  } const cases[] = {
      {"empty text", "", "", true},
      {"https link", "https://example.org/a.jpg", "https://example.org/a.jpg", true},
      {"http link", "  http://example.org/a.jpg", "http://example.org/a.jpg", true},
      {"https inside other text is base64", "bGluazpodHRwczovL3g=https://x", "", false},
      {"base64 that decodes to nothing", "====", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = MakeComponent<TWexvCard>();
    TvContact* contact = card->vContacts()->Add();
    TBitmap old;
    old.SetBytes("old");
    contact->Photo()->SetGraphic(&old);
    // Leading spaces are skipped, and the text counts as a link only when it starts with a scheme.
    // The link then goes to PhotoURL and the picture is emptied. An https inside other text is
    // read as base64, and that case keeps a picture. Empty text, or base64 that decodes to no
    // bytes, empties the picture and sets no URL.
    PhotoText(*contact) = c.text;
    contact->DecodePhoto();
    EXPECT_EQ(contact->PhotoURL, c.url);
    EXPECT_EQ(contact->Photo()->Graphic() == nullptr, c.emptied);
  }
}

TEST(vCardRecords, EncodeAndDecodeKeepEveryByte) {
  auto card = MakeComponent<TWexvCard>();
  TvContact* contact = card->vContacts()->Add();
  std::string bytes = "\x89PNG\r\n\x1A\n";
  // After the PNG signature, all 256 byte values are appended, so the round trip covers zero,
  // control bytes and high bytes.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  TPngImage png;
  png.SetBytes(bytes);
  contact->Photo()->SetGraphic(&png);
  contact->EncodePhoto();
  // EncodePhoto writes the base64 of the graphic's bytes into the photo text.
  EXPECT_EQ(PhotoText(*contact), Encode64(bytes));
  // The graphic is cleared, so the picture after DecodePhoto can only have come from the text.
  contact->Photo()->SetGraphic(nullptr);
  contact->DecodePhoto();
  ASSERT_NE(contact->Photo()->Graphic(), nullptr);
  EXPECT_EQ(contact->Photo()->Graphic()->Bytes(), bytes);

  // Without a picture the text read stays.
  contact->Photo()->SetGraphic(nullptr);
  PhotoText(*contact) = "bm90IGEgcGljdHVyZQ==";
  // With no graphic, EncodePhoto leaves the existing photo text untouched rather than clearing it.
  contact->EncodePhoto();
  EXPECT_EQ(PhotoText(*contact), "bm90IGEgcGljdHVyZQ==");
}

TEST(vCardRecords, PublishedProperties) {
  auto card = MakeComponent<TWexvCard>();
  TvContact* c = card->vContacts()->Add();
  // Enum properties read back as their identifier text, not as a number.
  EXPECT_EQ(GetEnumProp(c, GetPropInfo(c, "vCardVersion")), "vv30");
  EXPECT_EQ(GetPropInfo(c, "BirthDay")->TypeName(), "TDateTime");
  EXPECT_EQ(GetObjectProp(c, GetPropInfo(c, "Photo")), c->Photo());
  EXPECT_EQ(GetObjectProp(card.get(), GetPropInfo(card.get(), "vContacts")), card->vContacts());
  TvPhone* p = c->PhoneNumbers()->Add();
  // The set is given as comma-separated member names.
  SetSetProp(p, GetPropInfo(p, "PhoneType"), "ptCell,ptMain");
  EXPECT_TRUE(p->PhoneType == (TvPhoneTypes{ptCell, ptMain}));
  // By this assertion, ptCell maps to 8 and ptMain to 256 in the bit mask, so the pair gives 264.
  EXPECT_EQ(PhoneTypesToBits(p->PhoneType), 8 + 256);
  const char* const names[] = {
      "ID",         "FirstName",     "LastName",  "MiddleName",   "NamePrefix",
      "NameSuffix", "FullName",      "NickName",  "Company",      "JobTitle",
      "Profession", "WebsiteURL",    "Emails",    "PhoneNumbers", "Addresses",
      "Categories", "GeoLocation",   "Note",      "Updated",      "Source",
      "PhotoURL",   "PhotoEncoding", "PhotoType", "ProdID",       "SocialProfile",
      "SortString", "TimeZone"};
  // Every listed name must be a published property of the contact; a missing one reports its name.
  for (const char* name : names) EXPECT_NE(GetPropInfo(c, name), nullptr) << name;
}

}  // namespace
}  // namespace nephora
