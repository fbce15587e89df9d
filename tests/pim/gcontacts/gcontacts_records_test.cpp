// The Google Contacts records: defaults, the photo address with the token, deep copies and
// the look-ups of the two collections.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GContactsTest.h"
#include "pim/DeclaredDefaults.h"

namespace nephora::gcontacts {
namespace {

// Each collection's Add gives an item whose type field starts at ftWork, and each fresh item is
// then checked against its declared defaults.
TEST(GContactsRecords, NewItemsHoldTheirDeclaredDefaults) {
  TGEmails emails;
  TGPostalAddresses addresses;
  TGPhoneNumbers phones;
  EXPECT_EQ(emails.Add()->EmailType, ftWork);
  EXPECT_EQ(addresses.Add()->AddressType, ftWork);
  // The first two items are the ones the two Add calls above created; the phone number is added
  // here, so each of the three collections gives one fresh item.
  for (const TObject* fresh :
       {static_cast<const TObject*>(emails.Items(0)),
        static_cast<const TObject*>(addresses.Items(0)), static_cast<const TObject*>(phones.Add())})
    test::ExpectDeclaredDefaultsHeld(*fresh);
}

// The token joins the address's own query or starts one; a contact without a photo, or of
// no component, gives the address as stored.
TEST(GContactsRecords, ImageURLCarriesTheComponentsToken) {
  // A component with tokens, so the contacts it owns can build a photo address that carries its
  // token.
  auto component = MakeComponent<test::WithTokens<TWexGContacts>>();
  const struct Case {
    const char* name;
    const char* stored;
    const char* token;
    const char* url;
  } cases[] = {
      {"no photo", "", "T", ""},
      {"address without a query", "https://www.google.com/m8/feeds/photos/media/a/c1", "T",
       "https://www.google.com/m8/feeds/photos/media/a/c1?access_token=T"},
      {"address with a query", "https://h.test/p?v=3.0", "T",
       "https://h.test/p?v=3.0&access_token=T"},
      {"no token", "https://h.test/p", "", "https://h.test/p?access_token="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    component->SetTokens(c.token);
    TGContact* contact = component->Contacts()->Add();
    contact->SetImageURL(c.stored);
    EXPECT_EQ(contact->ImageURL(), c.url);
  }
  // A contact in no collection has no component to take a token from, so ImageURL gives back
  // exactly what was stored.
  TGContact alone;
  alone.SetImageURL("https://h.test/p");
  EXPECT_EQ(alone.ImageURL(), "https://h.test/p");

  // A copy takes the stored address, so its address carries the token once.
  TGContact* copy = component->Contacts()->Add();
  copy->Assign(component->Contacts()->Items(3));
  EXPECT_EQ(copy->ImageURL(), "https://h.test/p?access_token=");
}

// Assign must copy every list item by item into the target's own collections, not share the
// source's items.
TEST(GContactsRecords, AssignCopiesEveryListIntoTheTargetsOwn) {
  TGContacts contacts;
  TGContact* target = contacts.Add();
  {
    TGContacts others;
    TGContact* source = others.Add();
    source->ID = "c1";
    source->FirstName = "Ann";
    source->OwnerName = "ann@x.test";
    source->BirthDay = EncodeDate(1800, 5, 17);
    source->Emails()->Add()->Address = "a@x.test";
    source->PhoneNumbers()->Add()->Number = "1";
    source->PostalAddresses()->Add()->City = "Gent";
    source->CustomItems()->Add()->Key = "k";
    source->Relations()->Add()->Value = "Bea";
    source->Groups()->Add()->ID = "6";
    source->InstantMessengers()->Add()->ID = "ann.chat";
    source->Websites()->Add()->URL = "http://ann.example";
    target->Assign(source);
    // Different item pointers show the email was copied into a new item, not shared with the
    // source.
    EXPECT_NE(target->Emails()->Items(0), source->Emails()->Items(0));
  }
  EXPECT_EQ(target->ID, "c1");
  EXPECT_EQ(target->FirstName, "Ann");
  EXPECT_EQ(target->OwnerName, "ann@x.test");
  EXPECT_EQ(target->BirthDay, EncodeDate(1800, 5, 17));
  EXPECT_EQ(target->Emails()->Items(0)->Address, "a@x.test");
  EXPECT_EQ(target->PhoneNumbers()->Items(0)->Number, "1");
  EXPECT_EQ(target->PostalAddresses()->Items(0)->City, "Gent");
  EXPECT_EQ(target->CustomItems()->Items(0)->Key, "k");
  EXPECT_EQ(target->Relations()->Items(0)->Value, "Bea");
  EXPECT_EQ(target->Groups()->Items(0)->ID, "6");
  EXPECT_EQ(target->InstantMessengers()->Items(0)->ID, "ann.chat");
  EXPECT_EQ(target->Websites()->Items(0)->URL, "http://ann.example");
  target->Emails()->Add();  // the list is the target's own and still usable
  EXPECT_EQ(target->Emails()->Count(), 2);
}

// Find and IndexOf compare identifiers exactly, with case.
TEST(GContactsRecords, LookUpsMatchIdentifiersExactly) {
  TGContacts contacts;
  contacts.Add()->ID = "Ab";
  EXPECT_EQ(contacts.Find("Ab"), contacts.Items(0));
  // "ab" differs from the stored "Ab" only in case, and that is enough to find nothing.
  EXPECT_EQ(contacts.Find("ab"), nullptr);

  TGGroups groups;
  groups.Add()->ID = "6";
  groups.Add()->ID = "1a";
  TGGroups elsewhere;
  TGGroup* same = elsewhere.Add();
  same->ID = "1a";
  // IndexOf matches by ID, not by object, so a group from another collection is found at index 1
  // once its ID equals "1a".
  EXPECT_EQ(groups.IndexOf(same), 1) << "another group object with the same ID";
  same->ID = "1A";
  // After the change to "1A", the same object no longer matches any ID and IndexOf gives -1.
  EXPECT_EQ(groups.IndexOf(same), -1);
  EXPECT_EQ(groups.Find("6"), groups.Items(0));
  EXPECT_EQ(groups.Find("1A"), nullptr);
}

}  // namespace
}  // namespace nephora::gcontacts
