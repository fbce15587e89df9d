// Class registrations and published properties of the IP location module.

#include "platform/objects/Rtti.h"
#include "services/iploc/CloudIPLoc.h"

namespace nephora::iploc {
namespace {

// Registered under "CloudIPLoc.TIPInfo", not the bare ClassName(). The thirteen properties match
// the fields Assign copies, so a new field needs a line here as well.
[[maybe_unused]] const TClass* const IPInfoClass =
    RegisterClass<TIPInfo, TPersistent>("CloudIPLoc.TIPInfo")
        .Property("IP", &TIPInfo::IP)
        .Property("ContinentCode", &TIPInfo::ContinentCode)
        .Property("ContinentName", &TIPInfo::ContinentName)
        .Property("CountryCode", &TIPInfo::CountryCode)
        .Property("CountryName", &TIPInfo::CountryName)
        .Property("RegionCode", &TIPInfo::RegionCode)
        .Property("RegionName", &TIPInfo::RegionName)
        .Property("City", &TIPInfo::City)
        .Property("ZIPCode", &TIPInfo::ZIPCode)
        .Property("Latitude", &TIPInfo::Latitude)
        .Property("Longitude", &TIPInfo::Longitude)
        .Property("MetroCode", &TIPInfo::MetroCode)
        .Property("AreaCode", &TIPInfo::AreaCode);

// Only BaseURL is published. The key comes from App, and the place is reached through IPInfo().
[[maybe_unused]] const TClass* const WexIPLocationClass =
    RegisterClass<TWexIPLocation, TCloudBase>("CloudIPLoc.TWexIPLocation")
        .Property("BaseURL", &TWexIPLocation::BaseURL);

}  // namespace
}  // namespace nephora::iploc
