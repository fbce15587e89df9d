// Class registrations and published properties of the OneDrive storage and components.

#include "platform/objects/Rtti.h"
#include "storage/onedrive/CloudWinLive.h"

namespace nephora::onedrive {
namespace {

// These constants are never read; each exists so that its registration runs during static
// initialization. The enum names are listed in declaration order.
[[maybe_unused]] const TTypeInfo* const SkyDriveItemAccessType =
    RegisterEnum<TSkyDriveItemAccess>("TSkyDriveItemAccess", {"iaPublic", "iaPrivate"});

// Only these six item fields are published; User and the private values are not.
[[maybe_unused]] const TClass* const SkyDriveItemClass =
    RegisterClass<TSkyDriveItem, TCloudItem>("TSkyDriveItem")
        .Property("ID", &TSkyDriveItem::ID)
        .Property("Access", &TSkyDriveItem::Access)
        .Property("Description", &TSkyDriveItem::Description)
        .Property("Link", &TSkyDriveItem::Link)
        .Property("CommentsEnabled", &TSkyDriveItem::CommentsEnabled)
        .Property("Shared", &TSkyDriveItem::Shared);
[[maybe_unused]] const TClass* const SkyDriveItemsClass =
    RegisterClass<TSkyDriveItems, TCloudItems>("TSkyDriveItems");
// The OneDrive classes register as subclasses of the SkyDrive ones and publish nothing of their
// own.
[[maybe_unused]] const TClass* const OneDriveItemClass =
    RegisterClass<TOneDriveItem, TSkyDriveItem>("TOneDriveItem");
[[maybe_unused]] const TClass* const OneDriveItemsClass =
    RegisterClass<TOneDriveItems, TSkyDriveItems>("TOneDriveItems");

// The account record's five values, all published.
[[maybe_unused]] const TClass* const SkyDriveInfoClass =
    RegisterClass<TSkyDriveInfo, TPersistent>("TSkyDriveInfo")
        .Property("UserName", &TSkyDriveInfo::UserName)
        .Property("UID", &TSkyDriveInfo::UID)
        .Property("Quota", &TSkyDriveInfo::Quota)
        .Property("QuotaAvailable", &TSkyDriveInfo::QuotaAvailable)
        .Property("QuotaUsed", &TSkyDriveInfo::QuotaUsed);

// Scopes is written through SetScopes rather than directly, and Locale names lcDefault as its
// default value.
[[maybe_unused]] const TClass* const WexCustomSkyDriveClass =
    RegisterClass<TWexCustomSkyDrive, TCloudStorageWin>("TWexCustomSkyDrive")
        .Property("Scopes", &TCloudBase::Scopes, &TCloudBase::SetScopes)
        .Property("Locale", &TCloudBase::Locale)
        .Default(lcDefault);
[[maybe_unused]] const TClass* const WexCustomOneDriveClass =
    RegisterClass<TWexCustomOneDrive, TWexCustomSkyDrive>("TWexCustomOneDrive");
// TWexSkyDrive is registered with TWexCustomSkyDrive as its parent class and adds no properties
// here.
[[maybe_unused]] const TClass* const WexSkyDriveClass =
    RegisterClass<TWexSkyDrive, TWexCustomSkyDrive>("TWexSkyDrive");
[[maybe_unused]] const TClass* const WexOneDriveClass =
    RegisterClass<TWexOneDrive, TWexSkyDrive>("TWexOneDrive");

}  // namespace
}  // namespace nephora::onedrive
