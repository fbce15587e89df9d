// Class registrations and published properties of the Google account base.

#include "core/accounts/CloudGoogleWin.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// The registration runs while this file's static variables are initialized. The pointer itself is
// never read, hence [[maybe_unused]].
[[maybe_unused]] const TTypeInfo* const GoogleGenderType =
    RegisterEnum<TGoogleGender>("TGoogleGender", {"ggMale", "ggFemale", "ggNone"});

[[maybe_unused]] const TClass* const GoogleProfileClass =
    RegisterClass<TGoogleProfile, TPersistent>("TGoogleProfile")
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

// Scopes is published with SetScopes as its writer, so a streamed value is copied into the
// component's own list by Assign instead of replacing it. Default(lcDefault) matches Locale's
// initializer in TCloudBase, so the two must change together.
[[maybe_unused]] const TClass* const CloudCustomGoogleClass =
    RegisterClass<TCloudCustomGoogle, TCloudBaseWin>("TCloudCustomGoogle")
        .Property("Scopes", &TCloudBase::Scopes, &TCloudBase::SetScopes)
        .Property("Locale", &TCloudBase::Locale)
        .Default(lcDefault);

// Default(true) mirrors the initializer of ExternalBrowser in the class, so keep them equal.
[[maybe_unused]] const TClass* const CloudGoogleWinClass =
    RegisterClass<TCloudGoogleWin, TCloudCustomGoogle>("TCloudGoogleWin")
        .Property("ExternalBrowser", &TCloudGoogleWin::ExternalBrowser)
        .Default(true);

}  // namespace
}  // namespace nephora
