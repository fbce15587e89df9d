#pragma once
// Lookup providers over Google's web services: search suggestions, place descriptions, and
// the coordinates of an address. None signs in; every call is one synchronous GET.

#include <string>

#include "core/storage/CloudStorage.h"

namespace nephora::googlelookup {

/// Coordinates in degrees.
struct TGeoLocation {
  double Latitude = 0;
  double Longitude = 0;
};

/// Fills the values with the search suggestions for the typed text, read from the
/// suggestion service's XML reply (plain HTTP; nothing secret travels).
class TWexGoogleLookupProvider : public TCloudLookupProvider {
 public:
  using TCloudLookupProvider::TCloudLookupProvider;
  std::string ClassName() const override { return "TWexGoogleLookupProvider"; }

  /// Adds one value per child of the reply's root that has children: the "data" attribute
  /// of its first child. Adds nothing for an empty reply or a service error; a reply that is
  /// not well-formed XML (a DTD included: nothing is expanded) raises EXmlParseError.
  void Lookup(const std::string& AText, TStrings* Values) override;

  /// The suggestion service's address (scheme and host).
  std::string SuggestBase = "http://www.google.com";
};

/// Fills the values with place descriptions from the place autocomplete service (HTTPS, with
/// App.Key as the API key), and gives the coordinates of an address (geocoding, plain HTTP,
/// no key).
class TWexGoogleLocationLookupProvider : public TCloudLookupProvider {
 public:
  using TCloudLookupProvider::TCloudLookupProvider;
  std::string ClassName() const override { return "TWexGoogleLocationLookupProvider"; }

  /// The language the descriptions are asked in.
  std::string Language = "en";

  /// Adds the "description" of every prediction, in the reply's order; nothing for a reply
  /// without "predictions" or a service error.
  void Lookup(const std::string& AText, TStrings* Values) override;
  /// The coordinates of the first geocoding result for the address; (0, 0) when there is
  /// none.
  TGeoLocation GetGeoLocation(const std::string& AText);

  /// The place service's address and the geocoding service's (scheme and host).
  std::string PlacesBase = "https://maps.googleapis.com";
  std::string GeocodeBase = "http://maps.googleapis.com";
};

}  // namespace nephora::googlelookup
