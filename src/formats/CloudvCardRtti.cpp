// Published properties of the card component and its records.

#include "formats/CloudvCard.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// Registers each enumeration with its type name and the names of its values in declaration order,
// so each list must keep the order of its enum in CloudvCardRecords.h (vvNone first, vv40 last); a
// name out of place would publish a value under another value's word. The pointers exist only so
// that registration runs at static initialization, hence [[maybe_unused]].
[[maybe_unused]] const TTypeInfo* const CardVersionType =
    RegisterEnum<TvCardVersion>("TvCardVersion", {"vvNone", "vv21", "vv30", "vv40"});
// Nine names, ptText to ptMain, one per TvPhoneType value; the set type built on this enumeration
// is named separately below.
[[maybe_unused]] const TTypeInfo* const PhoneTypeType =
    RegisterEnum<TvPhoneType>("TvPhoneType", {"ptText", "ptVoice", "ptFax", "ptCell", "ptVideo",
                                              "ptPager", "ptTextPhone", "ptiPhone", "ptMain"});
// The list ends with ftNone, as the enum does.
[[maybe_unused]] const TTypeInfo* const FieldTypeType =
    RegisterEnum<TvFieldType>("TvFieldType", {"ftHome", "ftWork", "ftOther", "ftNone"});
[[maybe_unused]] const TTypeInfo* const FileEncodingType =
    RegisterEnum<TvFileEncoding>("TvFileEncoding", {"feExternalURL", "feInternalBase64"});
[[maybe_unused]] const TTypeInfo* const ImageTypeType =
    RegisterEnum<TvImageType>("TvImageType", {"itGIF", "itJPEG", "itPNG"});
// RegisterTypeName gives back nothing to store, so this lambda, called at once, wraps the call to
// get a namespace-scope initializer that runs at static initialization like the registrations
// around it.
[[maybe_unused]] const bool PhoneTypesNamed = [] {
  RegisterTypeName<TvPhoneTypes>("TvPhoneTypes");
  return true;
}();

// Each Default follows the property it belongs to and repeats that member's initializer in the
// header (ftHome, false); changing an initializer there means changing the default here too.
[[maybe_unused]] const TClass* const EmailClass =
    RegisterClass<TvEmail, TCollectionItem>("TvEmail")
        .Property("EmailAddress", &TvEmail::EmailAddress)
        .Property("EmailType", &TvEmail::EmailType)
        .Default(ftHome)
        .Property("Preferred", &TvEmail::Preferred)
        .Default(false);

// PhoneType is a set (TvPhoneTypes) and is given no default; FieldType and Preferred repeat the
// header's initializers.
[[maybe_unused]] const TClass* const PhoneClass =
    RegisterClass<TvPhone, TCollectionItem>("TvPhone")
        .Property("PhoneNumber", &TvPhone::PhoneNumber)
        .Property("PhoneType", &TvPhone::PhoneType)
        .Property("FieldType", &TvPhone::FieldType)
        .Default(ftHome)
        .Property("Preferred", &TvPhone::Preferred)
        .Default(false);

// MailingLabel goes through its getter and setter rather than a member pointer: reading it makes
// the list on first use, and setting it copies the given lines into the address's own list.
[[maybe_unused]] const TClass* const AddressClass =
    RegisterClass<TvAddress, TCollectionItem>("TvAddress")
        .Property("POBox", &TvAddress::POBox)
        .Property("Number", &TvAddress::Number)
        .Property("Street", &TvAddress::Street)
        .Property("City", &TvAddress::City)
        .Property("Region", &TvAddress::Region)
        .Property("PostCode", &TvAddress::PostCode)
        .Property("Country", &TvAddress::Country)
        .Property("AddressType", &TvAddress::AddressType)
        .Default(ftHome)
        .Property("MailingLabel", &TvAddress::MailingLabel, &TvAddress::SetMailingLabel)
        .Property("Preferred", &TvAddress::Preferred)
        .Default(false);

// TvGeoLocation derives from TPersistent, not TCollectionItem; both values start at 0 and carry no
// Default.
[[maybe_unused]] const TClass* const GeoLocationClass =
    RegisterClass<TvGeoLocation, TPersistent>("TvGeoLocation")
        .Property("Latitude", &TvGeoLocation::Latitude)
        .Property("Longitude", &TvGeoLocation::Longitude);

[[maybe_unused]] const TClass* const SocialItemClass =
    RegisterClass<TvSocialItem, TCollectionItem>("TvSocialItem")
        .Property("URI", &TvSocialItem::URI)
        .Property("Service", &TvSocialItem::Service)
        .Property("User", &TvSocialItem::User);

// The detail collections publish no properties of their own; only their classes and their
// TCollection base are registered.
[[maybe_unused]] const TClass* const EmailCollectionClass =
    RegisterClass<TvEmailCollection, TCollection>("TvEmailCollection");
[[maybe_unused]] const TClass* const PhoneCollectionClass =
    RegisterClass<TvPhoneCollection, TCollection>("TvPhoneCollection");
[[maybe_unused]] const TClass* const AddressCollectionClass =
    RegisterClass<TvAddressCollection, TCollection>("TvAddressCollection");
[[maybe_unused]] const TClass* const SocialProfileClass =
    RegisterClass<TvSocialProfile, TCollection>("TvSocialProfile");

// Object-valued properties (Emails, Photo, SocialProfile, ...) go through getter and setter pairs,
// so reading one makes the object on first use and setting one copies into it. BirthDay and
// Updated are tagged as TDateTime, where 0 means not set; vCardVersion defaults to vv30, as in the
// header.
[[maybe_unused]] const TClass* const ContactClass =
    RegisterClass<TvContact, TCollectionItem>("TvContact")
        .Property("ID", &TvContact::ID)
        .Property("FirstName", &TvContact::FirstName)
        .Property("LastName", &TvContact::LastName)
        .Property("MiddleName", &TvContact::MiddleName)
        .Property("NamePrefix", &TvContact::NamePrefix)
        .Property("NameSuffix", &TvContact::NameSuffix)
        .Property("FullName", &TvContact::FullName)
        .Property("NickName", &TvContact::NickName)
        .Property("Company", &TvContact::Company)
        .Property("JobTitle", &TvContact::JobTitle)
        .Property("BirthDay", &TvContact::BirthDay)
        .TypeName("TDateTime")
        .Property("Profession", &TvContact::Profession)
        .Property("WebsiteURL", &TvContact::WebsiteURL)
        .Property("Emails", &TvContact::Emails, &TvContact::SetEmails)
        .Property("PhoneNumbers", &TvContact::PhoneNumbers, &TvContact::SetPhoneNumbers)
        .Property("Addresses", &TvContact::Addresses, &TvContact::SetAddresses)
        .Property("vCardVersion", &TvContact::vCardVersion)
        .Default(vv30)
        .Property("Categories", &TvContact::Categories, &TvContact::SetCategories)
        .Property("GeoLocation", &TvContact::GeoLocation, &TvContact::SetGeoLocation)
        .Property("Note", &TvContact::Note, &TvContact::SetNote)
        .Property("Updated", &TvContact::Updated)
        .TypeName("TDateTime")
        .Property("Source", &TvContact::Source)
        .Property("Photo", &TvContact::Photo, &TvContact::SetPhoto)
        .Property("PhotoURL", &TvContact::PhotoURL)
        .Property("PhotoEncoding", &TvContact::PhotoEncoding)
        .Default(feInternalBase64)
        .Property("PhotoType", &TvContact::PhotoType)
        .Default(itJPEG)
        .Property("ProdID", &TvContact::ProdID)
        .Property("SocialProfile", &TvContact::SocialProfile, &TvContact::SetSocialProfile)
        .Property("SortString", &TvContact::SortString)
        .Property("TimeZone", &TvContact::TimeZone);

// Registered with TCollection as its base class, like the detail collections.
[[maybe_unused]] const TClass* const ContactsCollectionClass =
    RegisterClass<TvContactsCollection, TCollection>("TvContactsCollection");

// ProdID is the value the writer puts on each card's PRODID line, in place of the contact's own
// ProdID; when it is empty, no PRODID line is written.
[[maybe_unused]] const TClass* const CardClass =
    RegisterClass<TWexvCard, TComponent>("TWexvCard")
        .Property("vContacts", &TWexvCard::vContacts, &TWexvCard::SetvContacts)
        .Property("ProdID", &TWexvCard::ProdID);

}  // namespace
}  // namespace nephora
