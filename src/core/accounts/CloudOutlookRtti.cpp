// Class registrations and published properties of the Outlook account base.

#include "core/accounts/CloudOutlookWin.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

using outlook::TOutlookProfile;

// Registered under the plain name "TGender", the same name CloudLiveRtti.cpp gives live::TGender.
[[maybe_unused]] const TTypeInfo* const OutlookGenderType =
    RegisterEnum<outlook::TGender>("TGender", {"geNotSpecified", "geFemale", "geMale"});

// Only ID, DisplayName and Email are published, and the class name carries the
// "CloudCustomOutlook." prefix.
[[maybe_unused]] const TClass* const OutlookProfileClass =
    RegisterClass<TOutlookProfile, TPersistent>("CloudCustomOutlook.TOutlookProfile")
        .Property("ID", &TOutlookProfile::ID)
        .Property("DisplayName", &TOutlookProfile::DisplayName)
        .Property("Email", &TOutlookProfile::Email);

// Registered with its parent TCloudBaseWin and no published property of its own.
[[maybe_unused]] const TClass* const CloudCustomOutlookClass =
    RegisterClass<TCloudCustomOutlook, TCloudBaseWin>("CloudCustomOutlook.TCloudCustomOutlook");

[[maybe_unused]] const TClass* const CloudOutlookWinClass =
    RegisterClass<TCloudOutlookWin, TCloudCustomOutlook>("CloudOutlookWin.TCloudOutlookWin");

}  // namespace
}  // namespace nephora
