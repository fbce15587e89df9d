// Class registrations and published properties of the Live contacts records and component.

#include "pim/livecontacts/CloudLiveContacts.h"
#include "platform/objects/Rtti.h"

namespace nephora::livecontacts {
namespace {

// The streaming defaults are the values a new contact holds, so that a stored contact
// reads back as it was.
[[maybe_unused]] const TClass* const LiveContactItemClass =
    RegisterClass<TLiveContactItem, TCollectionItem>("CloudCustomLiveContacts.TLiveContactItem")
        .Property("ID", &TLiveContactItem::ID)
        .Property("FirstName", &TLiveContactItem::FirstName)
        .Property("LastName", &TLiveContactItem::LastName)
        .Property("FullName", &TLiveContactItem::FullName)
        .Property("Gender", &TLiveContactItem::Gender)
        .Default(live::geNotSpecified)
        .Property("IsFriend", &TLiveContactItem::IsFriend)
        .Default(false)
        .Property("IsFavorite", &TLiveContactItem::IsFavorite)
        .Default(false)
        .Property("UserID", &TLiveContactItem::UserID)
        .Property("BirthDay", &TLiveContactItem::BirthDay)
        .Default(0)
        .Property("BirthMonth", &TLiveContactItem::BirthMonth)
        .Default(0);
[[maybe_unused]] const TClass* const LiveContactItemsClass =
    RegisterClass<TLiveContactItems, TCollection>("CloudCustomLiveContacts.TLiveContactItems");

[[maybe_unused]] const TClass* const WexCustomLiveContactsClass =
    RegisterClass<TWexCustomLiveContacts, TCloudLiveWin>(
        "CloudCustomLiveContacts.TWexCustomLiveContacts")
        .Property("Items", &TWexCustomLiveContacts::Items, &TWexCustomLiveContacts::SetItems)
        .Property("Locale", &TCloudBase::Locale)
        .Default(lcDefault);
[[maybe_unused]] const TClass* const WexLiveContactsClass =
    RegisterClass<TWexLiveContacts, TWexCustomLiveContacts>("CloudLiveContacts.TWexLiveContacts");

}  // namespace
}  // namespace nephora::livecontacts
