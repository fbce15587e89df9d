// Class registrations and published properties of the Outlook contacts records and
// component.

#include "pim/outlookcontacts/CloudOutlookContacts.h"
#include "platform/objects/Rtti.h"

namespace nephora::outlookcontacts {
namespace {

// Each registration runs while the program's statics are set up, and the constant only holds its
// result so that the call happens. The five address fields are published as plain read-write text.
[[maybe_unused]] const TClass* const OutlookContactAddressClass =
    RegisterClass<TOutlookContactAddress, TPersistent>(
        "CloudCustomOutlookContacts.TOutlookContactAddress")
        .Property("Street", &TOutlookContactAddress::Street)
        .Property("City", &TOutlookContactAddress::City)
        .Property("State", &TOutlookContactAddress::State)
        .Property("Country", &TOutlookContactAddress::Country)
        .Property("PostalCode", &TOutlookContactAddress::PostalCode);

[[maybe_unused]] const TClass* const OutlookContactEmailClass =
    RegisterClass<TOutlookContactEmail, TCollectionItem>(
        "CloudCustomOutlookContacts.TOutlookContactEmail")
        .Property("Address", &TOutlookContactEmail::Address)
        .Property("DisplayName", &TOutlookContactEmail::DisplayName);
// The collections are registered without properties; the classes of their items carry the
// properties.
[[maybe_unused]] const TClass* const OutlookContactEmailsClass =
    RegisterClass<TOutlookContactEmails, TCollection>(
        "CloudCustomOutlookContacts.TOutlookContactEmails");

// ID is registered with a getter only, so it can be read but not set through this property.
// BirthDay is published under the TDateTime type name. Reading Image through this property calls
// Image(), which may download the photo.
[[maybe_unused]] const TClass* const OutlookContactItemClass =
    RegisterClass<TOutlookContactItem, TCollectionItem>(
        "CloudCustomOutlookContacts.TOutlookContactItem")
        .Property("ID", &TOutlookContactItem::ID)
        .Property("FirstName", &TOutlookContactItem::FirstName)
        .Property("LastName", &TOutlookContactItem::LastName)
        .Property("DisplayName", &TOutlookContactItem::DisplayName)
        .Property("BirthDay", &TOutlookContactItem::BirthDay)
        .TypeName("TDateTime")
        .Property("EmailAddresses", &TOutlookContactItem::EmailAddresses,
                  &TOutlookContactItem::SetEmailAddresses)
        .Property("MobilePhone", &TOutlookContactItem::MobilePhone)
        .Property("HomeAddress", &TOutlookContactItem::HomeAddress,
                  &TOutlookContactItem::SetHomeAddress)
        .Property("BusinessAddress", &TOutlookContactItem::BusinessAddress,
                  &TOutlookContactItem::SetBusinessAddress)
        .Property("JobTitle", &TOutlookContactItem::JobTitle)
        .Property("CompanyName", &TOutlookContactItem::CompanyName)
        .Property("Image", &TOutlookContactItem::Image, &TOutlookContactItem::SetImage);
[[maybe_unused]] const TClass* const OutlookContactItemsClass =
    RegisterClass<TOutlookContactItems, TCollection>(
        "CloudCustomOutlookContacts.TOutlookContactItems");

// Items is set through SetItems, which copies into the owned list. Locale is the base class's
// field, with lcDefault as its default value.
[[maybe_unused]] const TClass* const WexCustomOutlookContactsClass =
    RegisterClass<TWexCustomOutlookContacts, TCloudOutlookWin>(
        "CloudCustomOutlookContacts.TWexCustomOutlookContacts")
        .Property("Items", &TWexCustomOutlookContacts::Items, &TWexCustomOutlookContacts::SetItems)
        .Property("Locale", &TCloudBase::Locale)
        .Default(lcDefault);
// The placeable contacts class is registered under the CloudOutlookContacts unit name and adds no
// properties of its own.
[[maybe_unused]] const TClass* const WexOutlookContactsClass =
    RegisterClass<TWexOutlookContacts, TWexCustomOutlookContacts>(
        "CloudOutlookContacts.TWexOutlookContacts");

}  // namespace
}  // namespace nephora::outlookcontacts
