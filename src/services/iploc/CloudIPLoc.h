#pragma once
// IP location: where an IP address is (continent, country, region, city, coordinates), asked
// of an IP geolocation web service with an access key and no sign-in.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/CloudBase.h"

namespace nephora {
struct TRpcReply;
}  // namespace nephora

namespace nephora::iploc {

/// Where an address is, as the service describes it.
class TIPInfo : public TPersistent {
 public:
  std::string ClassName() const override { return "TIPInfo"; }

  std::string IP;
  std::string ContinentCode;
  std::string ContinentName;
  std::string CountryCode;
  std::string CountryName;
  std::string RegionCode;
  std::string RegionName;
  std::string City;
  /// The postal code ("zip").
  std::string ZIPCode;
  double Latitude = 0;
  double Longitude = 0;
  std::string MetroCode;
  std::string AreaCode;

  /// Empties every text and sets both coordinates to 0.
  void Clear();
  /// Copies the thirteen values from another TIPInfo; other sources: nothing.
  void Assign(const TPersistent* Source) override;
  /// Reads the pairs of a location object; a missing text is empty, a missing coordinate 0.
  void FromJSON(const TJSONObject* jo);
};

/// The service's rule: a reply is an error unless it is one JSON object (whatever its
/// status: the service answers its refusals with an object, which reads as an empty place).
bool IsIPLocationError(const TRpcReply& Reply);

/// The address the service is reached at, BaseURL's default.
inline constexpr const char* kIPLocationBaseURL = "https://api.ipstack.com/";

/// The IP location component. The access key is App.Key, sent as "access_key" in the query
/// (the log masks it). No operation raises: a missing key, a name that does not resolve, a
/// transport failure or an unreadable reply all give false, with IPInfo empty. Runs and
/// blocks on the caller's thread.
class TWexIPLocation : public TCloudBase {
 public:
  explicit TWexIPLocation(TComponent* AOwner);
  ~TWexIPLocation() override;
  std::string ClassName() const override { return "TWexIPLocation"; }

  /// The service's address, ending in "/"; an application may set a plain-HTTP one.
  std::string BaseURL = kIPLocationBaseURL;
  /// The place of the last lookup.
  TIPInfo* IPInfo() const noexcept { return FIPInfo.get(); }

  /// Looks up the caller's own public address ("check").
  bool GetIPLocation();
  /// Looks up the address IP (percent-encoded into the path); an empty text looks up the
  /// caller's own. IPInfo is emptied first.
  bool GetIPLocation(const std::string& IP);
  /// Resolves the host name Server and looks up its address; false without a request when
  /// it does not resolve (IPInfo emptied).
  bool GetIPLocationFromServer(const std::string& Server);

 protected:
  /// 1.0.0.0.
  std::uint32_t GetVersionNr() const override;

 private:
  std::unique_ptr<TIPInfo> FIPInfo;
};

}  // namespace nephora::iploc
