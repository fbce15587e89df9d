// Class registrations and published properties of the Google Drive storage.

#include "platform/objects/Rtti.h"
#include "storage/gdrive/CloudCustomGDrive.h"

namespace nephora::gdrive {
namespace {

// The Google account base registers its own TGoogleGender and TGoogleProfile; this module's
// types of the same names are told apart by their unit.
[[maybe_unused]] const TTypeInfo* const GDriveGenderType =
    RegisterEnum<TGoogleGender>("TGoogleGender", {"ggMale", "ggFemale"});

// Registered under the unit-qualified name "CloudCustomGDrive.TGoogleProfile", so it does not
// clash with the account base's TGoogleProfile; all ten fields are published, Gender through the
// enum registered above.
[[maybe_unused]] const TClass* const GDriveProfileClass =
    RegisterClass<TGoogleProfile, TPersistent>("CloudCustomGDrive.TGoogleProfile")
        .Property("ID", &TGoogleProfile::ID)
        .Property("FullName", &TGoogleProfile::FullName)
        .Property("FirstName", &TGoogleProfile::FirstName)
        .Property("LastName", &TGoogleProfile::LastName)
        .Property("Email", &TGoogleProfile::Email)
        .Property("Verified", &TGoogleProfile::Verified)
        .Property("Link", &TGoogleProfile::Link)
        .Property("ImageURL", &TGoogleProfile::ImageURL)
        .Property("Gender", &TGoogleProfile::Gender)
        .Property("Locale", &TGoogleProfile::Locale);

// PublicShare goes through its getter and setter, so setting it through these properties sends the
// permission request; ParentRoot, ParentID, DownloadURL, AlternateLink and WebContentLink are not
// published.
[[maybe_unused]] const TClass* const GDriveItemClass =
    RegisterClass<TGDriveItem, TCloudItem>("CloudCustomGDrive.TGDriveItem")
        .Property("ID", &TGDriveItem::ID)
        .Property("Description", &TGDriveItem::Description)
        .Property("Link", &TGDriveItem::Link)
        .Property("LastUser", &TGDriveItem::LastUser)
        .Property("CommentsEnabled", &TGDriveItem::CommentsEnabled)
        .Property("MimeType", &TGDriveItem::MimeType)
        .Property("Owners", &TGDriveItem::Owners)
        .Property("Shared", &TGDriveItem::Shared)
        .Property("PublicShare", &TGDriveItem::PublicShare, &TGDriveItem::SetPublicShare)
        .Property("ETag", &TGDriveItem::ETag);

// Registered by name only, with no property of its own.
[[maybe_unused]] const TClass* const GDriveItemsClass =
    RegisterClass<TGDriveItems, TCloudItems>("CloudCustomGDrive.TGDriveItems");

// Quota and QuotaUsed are published as doubles, in bytes.
[[maybe_unused]] const TClass* const GDriveInfoClass =
    RegisterClass<TGDriveInfo, TPersistent>("CloudCustomGDrive.TGDriveInfo")
        .Property("UserName", &TGDriveInfo::UserName)
        .Property("Quota", &TGDriveInfo::Quota)
        .Property("QuotaUsed", &TGDriveInfo::QuotaUsed);

// Publishes only Scopes and Locale of the base; the Default call follows Locale, so lcDefault is
// Locale's default.
[[maybe_unused]] const TClass* const WexCustomGDriveClass =
    RegisterClass<TWexCustomGDrive, TCloudStorageWin>("CloudCustomGDrive.TWexCustomGDrive")
        .Property("Scopes", &TCloudBase::Scopes, &TCloudBase::SetScopes)
        .Property("Locale", &TCloudBase::Locale)
        .Default(lcDefault);

}  // namespace
}  // namespace nephora::gdrive
