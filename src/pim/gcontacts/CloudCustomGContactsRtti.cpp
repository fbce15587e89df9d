// Class registrations and published properties of the Google Contacts records and client.

#include "pim/gcontacts/CloudCustomGContacts.h"
#include "platform/objects/Rtti.h"

namespace nephora::gcontacts {
namespace {

// Each registration runs during static initialisation; its result sits in a variable nothing
// reads, hence [[maybe_unused]]. The names follow the order of kFieldRels in the entries file, so
// ftCustom lines up with that table's empty third fragment, the kind written as a label.
[[maybe_unused]] const TTypeInfo* const GFieldTypeType =
    RegisterEnum<TGFieldType>("TGFieldType", {"ftWork", "ftHome", "ftCustom"});
// In kPhoneRels order: ptCustom, the fifth name, matches the empty fragment, and ptHomeFax onward
// pair with home_fax, work_fax, work_mobile and pager.
[[maybe_unused]] const TTypeInfo* const GPhoneTypeType =
    RegisterEnum<TGPhoneType>("TGPhoneType", {"ptMobile", "ptWork", "ptHome", "ptMain", "ptCustom",
                                              "ptHomeFax", "ptWorkFax", "ptWorkMobile", "ptPager"});
// In kIMProtocols order; itCustom is last, matching the empty entry, and is also what the reader
// picks for a protocol outside the table, keeping that protocol's text as CustomType.
[[maybe_unused]] const TTypeInfo* const GIMTypeType =
    RegisterEnum<TGIMType>("TGIMType", {"itGoogleTalk", "itAIM", "itYahoo", "itSkype", "itGQ",
                                        "itMSN", "itICQ", "itJabber", "itCustom"});
// In kWebsiteRels order; these pair with the contacts' own rel values (wtHomePage with home-page),
// not with GData relation URIs.
[[maybe_unused]] const TTypeInfo* const GWebsiteTypeType = RegisterEnum<TGWebsiteType>(
    "TGWebsiteType", {"wtProfile", "wtBlog", "wtHomePage", "wtWork", "wtCustom"});
// In kRelationRels order; grSpouse is also the reader's fallback, so a relation whose rel is
// outside the table and that carries no label reads as a spouse.
[[maybe_unused]] const TTypeInfo* const GRelationTypeType = RegisterEnum<TGRelationType>(
    "TGRelationType", {"grSpouse", "grChild", "grMother", "grFather", "grParent", "grBrother",
                       "grSister", "grPartner", "grCustom"});

// A new e-mail or postal address is a work one, so ftWork is the kind's streaming default.
[[maybe_unused]] const TClass* const GEmailClass =
    RegisterClass<TGEmail, TCollectionItem>("CloudCustomGContacts.TGEmail")
        .Property("Address", &TGEmail::Address)
        .Property("CustomType", &TGEmail::CustomType)
        .Property("Primary", &TGEmail::Primary)
        .Property("EmailType", &TGEmail::EmailType)
        .Default(ftWork);
// Default(ptMobile) belongs to PhoneType, the property just before it; ptMobile is also the
// reader's fallback when no rel matches and no label is given.
[[maybe_unused]] const TClass* const GPhoneNumberClass =
    RegisterClass<TGPhoneNumber, TCollectionItem>("CloudCustomGContacts.TGPhoneNumber")
        .Property("Number", &TGPhoneNumber::Number)
        .Property("CustomType", &TGPhoneNumber::CustomType)
        .Property("Primary", &TGPhoneNumber::Primary)
        .Property("PhoneType", &TGPhoneNumber::PhoneType)
        .Default(ptMobile);
// Default(ftWork) belongs to AddressType alone, which the reader also falls back to; the address
// parts registered after it have no default.
[[maybe_unused]] const TClass* const GPostalAddressClass =
    RegisterClass<TGPostalAddress, TCollectionItem>("CloudCustomGContacts.TGPostalAddress")
        .Property("Address", &TGPostalAddress::Address)
        .Property("CustomType", &TGPostalAddress::CustomType)
        .Property("Primary", &TGPostalAddress::Primary)
        .Property("AddressType", &TGPostalAddress::AddressType)
        .Default(ftWork)
        .Property("Street", &TGPostalAddress::Street)
        .Property("PostCode", &TGPostalAddress::PostCode)
        .Property("City", &TGPostalAddress::City)
        .Property("Country", &TGPostalAddress::Country)
        .Property("POBox", &TGPostalAddress::POBox)
        .Property("Region", &TGPostalAddress::Region)
        .Property("Neighborhood", &TGPostalAddress::Neighborhood);
// Key and Value are the key and value attributes of a gContact:userDefinedField, read as they
// stand and attribute-escaped on write.
[[maybe_unused]] const TClass* const GCustomDataClass =
    RegisterClass<TGCustomData, TCollectionItem>("CloudCustomGContacts.TGCustomData")
        .Property("Key", &TGCustomData::Key)
        .Property("Value", &TGCustomData::Value);
// Value is the relation element's text; CustomRelation carries the label and is the one written
// when Relation is grCustom.
[[maybe_unused]] const TClass* const GRelationClass =
    RegisterClass<TGRelation, TCollectionItem>("CloudCustomGContacts.TGRelation")
        .Property("Relation", &TGRelation::Relation)
        .Property("Value", &TGRelation::Value)
        .Property("CustomRelation", &TGRelation::CustomRelation);
// ID is the text after the last slash of a membership href; the writer rebuilds the href from the
// contact's OwnerName and this ID, and writes no membership at all when OwnerName is empty.
[[maybe_unused]] const TClass* const GContactGroupClass =
    RegisterClass<TGContactGroup, TCollectionItem>("CloudCustomGContacts.TGContactGroup")
        .Property("ID", &TGContactGroup::ID);
// ID is the im element's address attribute; CustomType is read only for a protocol outside the
// table and is written as the protocol when the type is itCustom.
[[maybe_unused]] const TClass* const GInstantMessengerClass =
    RegisterClass<TGInstantMessenger, TCollectionItem>("CloudCustomGContacts.TGInstantMessenger")
        .Property("ID", &TGInstantMessenger::ID)
        .Property("InstantMessengerType", &TGInstantMessenger::InstantMessengerType)
        .Property("CustomType", &TGInstantMessenger::CustomType);
// URL is the website element's href, written back with attribute escaping only.
[[maybe_unused]] const TClass* const GWebsiteClass =
    RegisterClass<TGWebsite, TCollectionItem>("CloudCustomGContacts.TGWebsite")
        .Property("URL", &TGWebsite::URL)
        .Property("WebsiteType", &TGWebsite::WebsiteType)
        .Property("CustomType", &TGWebsite::CustomType);

// The list collections are registered by name only and publish no properties of their own; their
// items carry the data.
[[maybe_unused]] const TClass* const GEmailsClass =
    RegisterClass<TGEmails, TCollection>("CloudCustomGContacts.TGEmails");
[[maybe_unused]] const TClass* const GPhoneNumbersClass =
    RegisterClass<TGPhoneNumbers, TCollection>("CloudCustomGContacts.TGPhoneNumbers");
[[maybe_unused]] const TClass* const GPostalAddressesClass =
    RegisterClass<TGPostalAddresses, TCollection>("CloudCustomGContacts.TGPostalAddresses");
[[maybe_unused]] const TClass* const GCustomItemsClass =
    RegisterClass<TGCustomItems, TCollection>("CloudCustomGContacts.TGCustomItems");
[[maybe_unused]] const TClass* const GRelationsClass =
    RegisterClass<TGRelations, TCollection>("CloudCustomGContacts.TGRelations");
[[maybe_unused]] const TClass* const GContactGroupsClass =
    RegisterClass<TGContactGroups, TCollection>("CloudCustomGContacts.TGContactGroups");
[[maybe_unused]] const TClass* const GInstantMessengersClass =
    RegisterClass<TGInstantMessengers, TCollection>("CloudCustomGContacts.TGInstantMessengers");
[[maybe_unused]] const TClass* const GWebsitesClass =
    RegisterClass<TGWebsites, TCollection>("CloudCustomGContacts.TGWebsites");

// Summary is what the group writer sends as the entry's Atom title; ID is the service's
// identifier, which an accepted AddGroup fills from the answer.
[[maybe_unused]] const TClass* const GGroupClass =
    RegisterClass<TGGroup, TCollectionItem>("CloudCustomGContacts.TGGroup")
        .Property("ID", &TGGroup::ID)
        .Property("Summary", &TGGroup::Summary);
// The collection class behind the client's Groups, refilled whole by each GetContactGroups.
[[maybe_unused]] const TClass* const GGroupsClass =
    RegisterClass<TGGroups, TCollection>("CloudCustomGContacts.TGGroups");

// ImageURL answers the address with the access token in it: it is never stored with a form
// and counts as a secret for the persistence layer.
[[maybe_unused]] const TClass* const GContactClass =
    RegisterClass<TGContact, TCollectionItem>("CloudCustomGContacts.TGContact")
        .Property("ID", &TGContact::ID)
        .Property("Title", &TGContact::Title)
        .Property("FullName", &TGContact::FullName)
        .Property("FirstName", &TGContact::FirstName)
        .Property("MiddleName", &TGContact::MiddleName)
        .Property("LastName", &TGContact::LastName)
        .Property("NamePrefix", &TGContact::NamePrefix)
        .Property("NameSuffix", &TGContact::NameSuffix)
        .Property("Notes", &TGContact::Notes)
        .Property("Company", &TGContact::Company)
        .Property("JobTitle", &TGContact::JobTitle)
        .Property("ImageURL", &TGContact::ImageURL, &TGContact::SetImageURL)
        .Stored(false)
        .Secret()
        .Property("Emails", &TGContact::Emails, &TGContact::SetEmails)
        .Property("PhoneNumbers", &TGContact::PhoneNumbers, &TGContact::SetPhoneNumbers)
        .Property("PostalAddresses", &TGContact::PostalAddresses, &TGContact::SetPostalAddresses)
        .Property("BirthDay", &TGContact::BirthDay)
        .TypeName("TDate")
        .Property("Nickname", &TGContact::Nickname)
        .Property("CustomItems", &TGContact::CustomItems, &TGContact::SetCustomItems)
        .Property("Relations", &TGContact::Relations, &TGContact::SetRelations)
        .Property("Groups", &TGContact::Groups, &TGContact::SetGroups)
        .Property("InstantMessengers", &TGContact::InstantMessengers,
                  &TGContact::SetInstantMessengers)
        .Property("Websites", &TGContact::Websites, &TGContact::SetWebsites)
        .Property("OwnerName", &TGContact::OwnerName)
        .Property("Updated", &TGContact::Updated)
        .TypeName("TDateTime");
// The collection class behind the client's Contacts, refilled whole by each GetContacts.
[[maybe_unused]] const TClass* const GContactsClass =
    RegisterClass<TGContacts, TCollection>("CloudCustomGContacts.TGContacts");

// The client itself, registered against the Google account base it derives from.
[[maybe_unused]] const TClass* const WexCustomGContactsClass =
    RegisterClass<TWexCustomGContacts, TCloudGoogleWin>("CloudCustomGContacts.TWexCustomGContacts");

}  // namespace
}  // namespace nephora::gcontacts
