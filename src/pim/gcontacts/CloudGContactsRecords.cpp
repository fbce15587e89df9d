/*
 * Copies contact records between objects, builds a contact's photo address with the component's
 * access token, and looks up contacts and groups in their collections. Each record's Assign copies
 * its fields only from a source of its own class. A contact's Assign copies its eight owned lists
 * through their own Assign, then its single-value fields. Contacts made by a TGContacts get that
 * collection's component in CreateItem, and ImageURL later asks that component for the token to
 * append.
 */
#include "pim/gcontacts/CloudGContactsRecords.h"

#include "pim/gcontacts/CloudCustomGContacts.h"
#include "platform/objects/Cast.h"

namespace nephora::gcontacts {

void TGEmail::Assign(const TPersistent* Source) {
  // A source of another class, or nullptr, fails the cast and leaves this record unchanged; each
  // record Assign below works the same way.
  if (const auto* src = dynamic_cast<const TGEmail*>(Source)) {
    Address = src->Address;
    CustomType = src->CustomType;
    Primary = src->Primary;
    EmailType = src->EmailType;
  }
}

void TGPhoneNumber::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGPhoneNumber*>(Source)) {
    Number = src->Number;
    CustomType = src->CustomType;
    Primary = src->Primary;
    PhoneType = src->PhoneType;
  }
}

void TGPostalAddress::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGPostalAddress*>(Source)) {
    Address = src->Address;
    CustomType = src->CustomType;
    Primary = src->Primary;
    AddressType = src->AddressType;
    Street = src->Street;
    PostCode = src->PostCode;
    City = src->City;
    Country = src->Country;
    POBox = src->POBox;
    Region = src->Region;
    Neighborhood = src->Neighborhood;
  }
}

void TGCustomData::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGCustomData*>(Source)) {
    Key = src->Key;
    Value = src->Value;
  }
}

void TGRelation::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGRelation*>(Source)) {
    Relation = src->Relation;
    Value = src->Value;
    CustomRelation = src->CustomRelation;
  }
}

void TGContactGroup::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGContactGroup*>(Source)) ID = src->ID;
}

void TGInstantMessenger::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGInstantMessenger*>(Source)) {
    ID = src->ID;
    InstantMessengerType = src->InstantMessengerType;
    CustomType = src->CustomType;
  }
}

void TGWebsite::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGWebsite*>(Source)) {
    URL = src->URL;
    WebsiteType = src->WebsiteType;
    CustomType = src->CustomType;
  }
}

void TGGroup::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGGroup*>(Source)) {
    ID = src->ID;
    Summary = src->Summary;
  }
}

// --- Contacts ---------------------------------------------------------------------------------

TGContact::TGContact()
    : FEmails(std::make_unique<TGEmails>()),
      FPhoneNumbers(std::make_unique<TGPhoneNumbers>()),
      FPostalAddresses(std::make_unique<TGPostalAddresses>()),
      FCustomItems(std::make_unique<TGCustomItems>()),
      FRelations(std::make_unique<TGRelations>()),
      FGroups(std::make_unique<TGContactGroups>()),
      FInstantMessengers(std::make_unique<TGInstantMessengers>()),
      FWebsites(std::make_unique<TGWebsites>()) {}

TGContact::~TGContact() = default;

std::string TGContact::ImageURL() const {
  if (FImageURL.empty() || FComponent == nullptr) return FImageURL;
  // The token joins the address's own query, or starts one.
  const char joint = FImageURL.find('?') == std::string::npos ? '?' : '&';
  return FImageURL + joint + "access_token=" + FComponent->PhotoToken();
}

// Each setter passes Value to the owned list's Assign instead of replacing the pointer, so a list
// pointer obtained earlier from the getter stays valid after a set.
void TGContact::SetEmails(const TGEmails* Value) {
  FEmails->Assign(Value);
}
void TGContact::SetPhoneNumbers(const TGPhoneNumbers* Value) {
  FPhoneNumbers->Assign(Value);
}
void TGContact::SetPostalAddresses(const TGPostalAddresses* Value) {
  FPostalAddresses->Assign(Value);
}
void TGContact::SetCustomItems(const TGCustomItems* Value) {
  FCustomItems->Assign(Value);
}
void TGContact::SetRelations(const TGRelations* Value) {
  FRelations->Assign(Value);
}
void TGContact::SetGroups(const TGContactGroups* Value) {
  FGroups->Assign(Value);
}
void TGContact::SetInstantMessengers(const TGInstantMessengers* Value) {
  FInstantMessengers->Assign(Value);
}
void TGContact::SetWebsites(const TGWebsites* Value) {
  FWebsites->Assign(Value);
}

void TGContact::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGContact*>(Source);
  // Returning early on self-assignment keeps each owned list from being handed itself; a source
  // that is not a contact changes nothing.
  if (src == nullptr || src == this) return;
  FEmails->Assign(src->FEmails.get());
  FPhoneNumbers->Assign(src->FPhoneNumbers.get());
  FPostalAddresses->Assign(src->FPostalAddresses.get());
  FCustomItems->Assign(src->FCustomItems.get());
  FRelations->Assign(src->FRelations.get());
  FGroups->Assign(src->FGroups.get());
  FInstantMessengers->Assign(src->FInstantMessengers.get());
  FWebsites->Assign(src->FWebsites.get());
  Title = src->Title;
  ID = src->ID;
  Notes = src->Notes;
  FullName = src->FullName;
  Company = src->Company;
  JobTitle = src->JobTitle;
  // The raw stored address is copied rather than ImageURL(), so the copy does not carry a token
  // that its own ImageURL would append a second time; FComponent is deliberately left as it was.
  FImageURL = src->FImageURL;
  BirthDay = src->BirthDay;
  Nickname = src->Nickname;
  LastName = src->LastName;
  FirstName = src->FirstName;
  MiddleName = src->MiddleName;
  NameSuffix = src->NameSuffix;
  NamePrefix = src->NamePrefix;
  OwnerName = src->OwnerName;
  FUpdated = src->FUpdated;
}

TGContacts::TGContacts(TWexCustomGContacts* AGContacts)
    : TCollectionOf<TGContact>(AGContacts), FGContacts(AGContacts) {}

TGContact* TGContacts::Find(std::string_view ID) const {
  return FindItemBy(*this, &TGContact::ID, ID);
}

std::unique_ptr<TCollectionItem> TGContacts::CreateItem() const {
  auto contact = std::make_unique<TGContact>();
  // Only contacts created through the collection get the component; a TGContact constructed
  // directly keeps nullptr, and its ImageURL returns the stored address without a token.
  contact->FComponent = FGContacts;
  return contact;
}

TGGroups::TGGroups(TWexCustomGContacts* AGContacts) : TCollectionOf<TGGroup>(AGContacts) {}

TGGroup* TGGroups::Find(std::string_view ID) const {
  return FindItemBy(*this, &TGGroup::ID, ID);
}

// Matching is by ID, not by pointer, in a linear scan from index 0: if Items(2) is the first item
// with ID "g7", any other TGGroup object whose ID is "g7" also gets 2.
int TGGroups::IndexOf(const TGGroup* Item) const {
  if (Item == nullptr) return -1;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->ID == Item->ID) return i;
  return -1;
}

}  // namespace nephora::gcontacts
