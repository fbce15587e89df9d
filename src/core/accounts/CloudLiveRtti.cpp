// Class registrations and published properties of the Live account base.

#include "core/accounts/CloudLiveWin.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

using live::TLiveProfile;

// Runs during static initialization, and the pointer is never read. "TGender" is the same plain
// name that CloudOutlookRtti.cpp registers for outlook::TGender, with the same three value names.
[[maybe_unused]] const TTypeInfo* const LiveGenderType =
    RegisterEnum<live::TGender>("TGender", {"geNotSpecified", "geFemale", "geMale"});

// Unlike the Google profile, the registered class name carries the "CloudCustomLive." prefix.
[[maybe_unused]] const TClass* const LiveProfileClass =
    RegisterClass<TLiveProfile, TPersistent>("CloudCustomLive.TLiveProfile")
        .Property("ID", &TLiveProfile::ID)
        .Property("FullName", &TLiveProfile::FullName)
        .Property("FirstName", &TLiveProfile::FirstName)
        .Property("LastName", &TLiveProfile::LastName)
        .Property("Email", &TLiveProfile::Email)
        .Property("Link", &TLiveProfile::Link)
        .Property("Gender", &TLiveProfile::Gender)
        .Property("Locale", &TLiveProfile::Locale)
        .Property("BirthDay", &TLiveProfile::BirthDay)
        .Property("BirthMonth", &TLiveProfile::BirthMonth)
        .Property("BirthYear", &TLiveProfile::BirthYear)
        .Property("Updated", &TLiveProfile::Updated)
        .TypeName("TDateTime");

// Registered with its parent TCloudBaseWin and no published property of its own.
[[maybe_unused]] const TClass* const CloudCustomLiveClass =
    RegisterClass<TCloudCustomLive, TCloudBaseWin>("CloudCustomLive.TCloudCustomLive");

// Registered with its parent TCloudCustomLive and no published property of its own.
[[maybe_unused]] const TClass* const CloudLiveWinClass =
    RegisterClass<TCloudLiveWin, TCloudCustomLive>("CloudLiveWin.TCloudLiveWin");

}  // namespace
}  // namespace nephora
