/*
 * Reads contacts and their e-mail and postal addresses from the REST API's JSON objects, and
 * copies them between records. A contact owns its e-mail list, which is created with the contact
 * as owner, and two address objects that live as long as the contact. For that reason the setters
 * and Assign copy values into those objects instead of replacing them. Photo access goes up
 * through the collection holding the contact to the component that made it, and that component
 * does the network work.
 */
#include "pim/outlookcontacts/CloudOutlookContactsRecords.h"

#include <string_view>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "pim/outlookcontacts/CloudCustomOutlookContacts.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"

namespace nephora::outlookcontacts {

namespace {

// Copies field by field into To's own object, which is how every address setter and Assign keep
// the contact's address objects in place.
void CopyContactAddress(const TOutlookContactAddress& From, TOutlookContactAddress& To) {
  To.Street = From.Street;
  To.City = From.City;
  To.State = From.State;
  To.Country = From.Country;
  To.PostalCode = From.PostalCode;
}

// "BusinessAddress" or "HomeAddress": the five fields, when the object is there.
void ReadContactAddress(const TJSONObject* O, std::string_view Name,
                        TOutlookContactAddress& Address) {
  const TJSONObject* a = GetJSONObjectMember(O, Name);
  // An absent member leaves all five fields as they were. A present one sets each field, and its
  // absent members become empty.
  if (a == nullptr) return;
  Address.Street = GetJSONText(a, "Street");
  Address.City = GetJSONText(a, "City");
  Address.State = GetJSONText(a, "State");
  Address.Country = GetJSONText(a, "CountryOrRegion");
  Address.PostalCode = GetJSONText(a, "PostalCode");
}

// The component that made the contacts collection holding Contact; nullptr for none.
TWexCustomOutlookContacts* ContactsComponentOf(const TOutlookContactItem& Contact) {
  return CollectionOwnerOf<TWexCustomOutlookContacts, TOutlookContactItems>(&Contact);
}

}  // namespace

// --- e-mail addresses ----------------------------------------------------------------------

void TOutlookContactEmail::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  Address = GetJSONText(jo, "Address");
  DisplayName = GetJSONText(jo, "Name");
}

void TOutlookContactEmail::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TOutlookContactEmail*>(Source)) {
    DisplayName = src->DisplayName;
    Address = src->Address;
  }
}

TOutlookContactEmail* TOutlookContactEmails::Add(const std::string& AEmailAddress) {
  // The base Add creates and appends the record. Only Address is set here, so DisplayName stays
  // empty.
  TOutlookContactEmail* email = Add();
  email->Address = AEmailAddress;
  return email;
}

// --- contacts ------------------------------------------------------------------------------

TOutlookContactItem::TOutlookContactItem()
    : FEmailAddresses(std::make_unique<TOutlookContactEmails>(this)),
      FHomeAddress(std::make_unique<TOutlookContactAddress>()),
      FBusinessAddress(std::make_unique<TOutlookContactAddress>()) {}

TOutlookContactItem::~TOutlookContactItem() = default;

void TOutlookContactItem::SetEmailAddresses(const TOutlookContactEmails* Value) {
  // Value's records are copied in as new records, and the list object stays the contact's own.
  FEmailAddresses->Assign(Value);
}

void TOutlookContactItem::SetHomeAddress(const TOutlookContactAddress* Value) {
  // A null Value leaves the home address unchanged.
  if (Value != nullptr) CopyContactAddress(*Value, *FHomeAddress);
}

void TOutlookContactItem::SetBusinessAddress(const TOutlookContactAddress* Value) {
  if (Value != nullptr) CopyContactAddress(*Value, *FBusinessAddress);
}

std::string TOutlookContactItem::Image() const {
  // A file name set with SetImage is answered first. Otherwise every call asks the owning
  // component, which sends two requests and writes a file each time.
  if (!FImage.empty()) return FImage;
  TWexCustomOutlookContacts* component = ContactsComponentOf(*this);
  // An empty FID gives an empty name from DownloadContactImage, with no request sent.
  return component != nullptr ? component->DownloadContactImage(FID) : std::string();
}

bool TOutlookContactItem::UploadImage(const std::string& AFileName) {
  TWexCustomOutlookContacts* component = ContactsComponentOf(*this);
  // A contact that no component's collection holds answers false without a request.
  return component != nullptr && component->UploadContactImage(FID, AFileName);
}

void TOutlookContactItem::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  // The ID is taken from every object read, so the reply to Add or Update replaces the local ID.
  FID = GetJSONText(jo, "Id");
  FirstName = GetJSONText(jo, "GivenName");
  LastName = GetJSONText(jo, "Surname");
  DisplayName = GetJSONText(jo, "DisplayName");
  MobilePhone = GetJSONText(jo, "MobilePhone1");
  CompanyName = GetJSONText(jo, "CompanyName");
  JobTitle = GetJSONText(jo, "JobTitle");
  ReadContactAddress(jo, "BusinessAddress", *FBusinessAddress);
  ReadContactAddress(jo, "HomeAddress", *FHomeAddress);
  // A null birthday removes it; an absent one leaves what the contact holds.
  if (const TJSONValue* birthday = jo->GetValue("Birthday"); birthday != nullptr && birthday->Null())
    BirthDay = 0;
  else if (const std::string text = GetJSONText(jo, "Birthday"); !text.empty())
    BirthDay = IsoToDateTime(text);
  // The list is emptied first, so reading the same contact twice does not double its addresses. An
  // absent EmailAddresses array leaves the list empty.
  FEmailAddresses->Clear();
  for (const TJSONObject* email : EachJSONObject(jo, "EmailAddresses"))
    FEmailAddresses->Add()->FromJSON(email);
}

void TOutlookContactItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TOutlookContactItem*>(Source);
  if (src == nullptr) return;
  // FID is copied as well, so the copy names the same contact on the service when it is passed to
  // Update or Delete.
  FID = src->FID;
  FirstName = src->FirstName;
  LastName = src->LastName;
  BirthDay = src->BirthDay;
  MobilePhone = src->MobilePhone;
  CompanyName = src->CompanyName;
  JobTitle = src->JobTitle;
  FEmailAddresses->Assign(src->FEmailAddresses.get());
  CopyContactAddress(*src->FHomeAddress, *FHomeAddress);
  CopyContactAddress(*src->FBusinessAddress, *FBusinessAddress);
}

}  // namespace nephora::outlookcontacts
