/*
 * Asks the IP geolocation service where an address is and fills the component's TIPInfo.
 * GetIPLocation builds the path from the address (or "check") and the access key, TRpcClient sends
 * the GET and parses the reply, and FromJSON copies the pairs. The component owns IPInfo and
 * clears it at the start of every lookup and on every failure, so after a false result it reads as
 * an empty place.
 */
#include "services/iploc/CloudIPLoc.h"

#include <exception>
#include <utility>

#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/net/NameResolution.h"

namespace nephora::iploc {

// Clear copies from a new default TIPInfo, so the member initializers define the cleared state; a
// field missing from Assign is not cleared.
void TIPInfo::Clear() {
  Assign(std::make_unique<TIPInfo>().get());
}

void TIPInfo::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TIPInfo*>(Source);
  // A null source, a source of another class and self-assignment all leave the values as they are.
  if (src == nullptr || src == this) return;
  IP = src->IP;
  ContinentCode = src->ContinentCode;
  ContinentName = src->ContinentName;
  CountryCode = src->CountryCode;
  CountryName = src->CountryName;
  RegionCode = src->RegionCode;
  RegionName = src->RegionName;
  City = src->City;
  ZIPCode = src->ZIPCode;
  Latitude = src->Latitude;
  Longitude = src->Longitude;
  MetroCode = src->MetroCode;
  AreaCode = src->AreaCode;
}

// Every field is overwritten, so nothing from an earlier lookup survives. The service's "zip" goes
// to ZIPCode.
void TIPInfo::FromJSON(const TJSONObject* jo) {
  IP = GetJSONText(jo, "ip");
  ContinentCode = GetJSONText(jo, "continent_code");
  ContinentName = GetJSONText(jo, "continent_name");
  CountryCode = GetJSONText(jo, "country_code");
  CountryName = GetJSONText(jo, "country_name");
  RegionCode = GetJSONText(jo, "region_code");
  RegionName = GetJSONText(jo, "region_name");
  City = GetJSONText(jo, "city");
  ZIPCode = GetJSONText(jo, "zip");
  Latitude = TCloudBase::GetJSONDouble(jo, "latitude");
  Longitude = TCloudBase::GetJSONDouble(jo, "longitude");
  MetroCode = GetJSONText(jo, "metro_code");
  AreaCode = GetJSONText(jo, "area_code");
}

bool IsIPLocationError(const TRpcReply& Reply) {
  return Reply.Object() == nullptr;
}

TWexIPLocation::TWexIPLocation(TComponent* AOwner)
    : TCloudBase(AOwner), FIPInfo(std::make_unique<TIPInfo>()) {}

TWexIPLocation::~TWexIPLocation() = default;

std::uint32_t TWexIPLocation::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(0, 1));
}

// The empty text makes the overload use the "check" path.
bool TWexIPLocation::GetIPLocation() {
  return GetIPLocation(std::string());
}

bool TWexIPLocation::GetIPLocation(const std::string& IP) {
  FIPInfo->Clear();
  // Without a key no request is sent; IPInfo is already empty.
  if (App()->Key().empty()) return false;
  // The address text is one path segment: "/", "?" and "#" in it are encoded.
  const std::string path = (IP.empty() ? std::string("check") : URLEncode(IP)) +
                           "?access_key=" + URLEncode(App()->Key());
  // Transport and parsing exceptions are turned into false, so callers never see a raise.
  try {
    const std::unique_ptr<TJSONObject> reply = TRpcClient(*this, IsIPLocationError)
                                                   .Base(BaseURL)
                                                   .Call(TRpcRequest("GET", path));
    // No object was obtained; IPInfo keeps the cleared state from above.
    if (reply == nullptr) return false;
    FIPInfo->FromJSON(reply.get());
    return true;
  } catch (const std::exception&) {
    FIPInfo->Clear();
    return false;
  }
}

bool TWexIPLocation::GetIPLocationFromServer(const std::string& Server) {
  // An empty result means the name did not resolve to an IPv4 address.
  const std::string address = ResolveHostIPv4(Server);
  if (address.empty()) {
    FIPInfo->Clear();
    return false;
  }
  // The overload clears IPInfo again and checks the key before sending.
  return GetIPLocation(address);
}

}  // namespace nephora::iploc
