#pragma once
// The FourSquare module: the records its client fills (CloudFourSquareRecords.h) and the
// logic component without the sign-in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/signin/CloudBaseWin.h"
#include "social/foursquare/CloudFourSquareRecords.h"

namespace nephora {
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::foursquare {

/// The service's error rule: a reply is an error when it is no JSON object, has no "meta"
/// object, or its "meta" "code" is other than "200".
bool IsFourSquareError(const TRpcReply& Reply);

/// The text of a "meta" object that reports an error: "Error " code " (" errorType "): ",
/// a lone carriage return, then errorDetail (each empty when absent; nullptr gives all
/// empty).
std::string MetaErrorText(const TJSONObject* Meta);

/// The FourSquare logic component (REST API version 2, every reply asked in the version of
/// 6 August 2014). Owns Venues, UserProfile, Categories and Location, which its queries
/// refill. A query that needs no user works without a sign-in: it then sends the
/// application's client id and secret instead of the access token (both in the query, as
/// the service defines it; the log masks them). Runs on the caller's thread.
class TWexCustomFourSquare : public TCloudBaseWin {
 public:
  explicit TWexCustomFourSquare(TComponent* AOwner);
  ~TWexCustomFourSquare() override;
  std::string ClassName() const override { return "TWexCustomFourSquare"; }

  /// The API host (the queries and the check-in).
  std::string APIHost = "api.foursquare.com";

  /// The venues of the last search or similar-venues query.
  TFourSquareVenues* Venues() const noexcept { return FVenues.get(); }
  /// The signed-in user's profile, with the check-ins of GetCheckIns.
  TFourSquareUserProfile* UserProfile() const noexcept { return FUserProfile.get(); }
  TFourSquareCategories* Categories() const noexcept { return FCategories.get(); }
  /// The place the last venue search was resolved to (kept when a search reports none).
  TFourSquareLocation* Location() const noexcept { return FLocation.get(); }

  // --- Queries: each answers empty text on success and when nothing was asked, else the
  // service's error text (MetaErrorText). A listing (categories, check-ins, venues, photos,
  // tips) refills its collection whole or not at all: a service error leaves it as it was,
  // and a reply refused without "meta", cut short, or that is not the listing (no "meta", a
  // "response" without the listing's array, an element that is no object) raises
  // (EListingError, the transport error, EConvertError) and leaves it as it was. Without an
  // access token and without App.Key, the queries that may run without a user send nothing,
  // clear nothing and answer empty text.

  /// The service's category tree into Categories.
  std::string GetCategories();
  /// The signed-in user's check-ins, newest first, into UserProfile's CheckIns.
  std::string GetCheckIns();
  /// Venues into Venues around the point, or near the named place ALocation when it is not
  /// empty; Keyword and CategoryID narrow the search; Radius -1 leaves the radius out;
  /// ResultCount below 0 asks for 10, above 50 for 50. The resolved place goes to Location.
  std::string GetNearbyVenues(double Latitude, double Longitude, const std::string& ALocation,
                              const std::string& Keyword, const std::string& CategoryID,
                              std::int32_t Radius, std::int32_t ResultCount);
  /// The details of Venue into it; its tips are emptied. Nothing for nullptr.
  std::string GetVenue(TFourSquareVenue* Venue);
  /// Venues like VenueID into Venues.
  std::string GetSimilarVenues(const std::string& VenueID);
  // GetPhotos and GetTips read one page of a venue's listing (the caller pages by
  // ResultOffset) and refill their collection only when the service answered the page: with
  // the service's error text the collection stays as it was, and a reply without the
  // service's answer (no JSON object with "meta", no "response"), or one cut short, raises
  // (EListingError, or the transport error) and leaves it as it was too.

  /// Venue's photos into its Photos, the pictures at Width by Height. ResultCount 1 to 200
  /// limits them; ResultOffset above 0 skips as many.
  std::string GetPhotos(TFourSquareVenue* Venue, std::int32_t ResultCount,
                        std::int32_t ResultOffset, TFourSquareSize Width, TFourSquareSize Height);
  /// Venue's tips into its Tips in the order Sort, the pictures at Width by Height.
  /// ResultCount 1 to 500 limits them; ResultOffset above 0 skips as many.
  std::string GetTips(TFourSquareVenue* Venue, TFourSquareSort Sort, std::int32_t ResultCount,
                      std::int32_t ResultOffset, TFourSquareSize Width, TFourSquareSize Height);
  /// The profile of Profile's ID into Profile, or, with nullptr or an empty ID, the signed-in
  /// user's ("self") into UserProfile. Sends nothing without an access token.
  std::string GetUserProfile(TFourSquareUserProfile* Profile);
  /// Checks the signed-in user in at VenueID with Comment; the reply is not looked at.
  /// Sends nothing without an access token or with an empty VenueID.
  void CheckIn(const std::string& VenueID, const std::string& Comment);
  /// True when "/v2/users/self" answers a "response" object with a "user" object.
  bool TestTokens() override;

 protected:
  void AfterConstruction() override;

  /// URL (ending in "?" or "&") with the access token, or without one the client id and
  /// secret, and the version appended; each value percent-encoded.
  std::string AuthURL(const std::string& URL) const;

 private:
  /// The request layer: the service's error rule and the API host.
  TRpcClient Rpc();
  /// GETs Url and applies the reply rule: Read gets the reply's "response" object when the
  /// service reports success; the answer is MetaErrorText for a service error, else empty.
  template <class F>
  std::string Query(const std::string& Url, F&& Read);
  /// Query for a listing of one request: GETs Url and refills Items, whole or not at all,
  /// with the objects of the array Array of the reply's "response" (or, when Holder is not
  /// empty, of its object Holder), Add reading each into a new item; then Listed (when
  /// given) reads the reply's "response". The answer is MetaErrorText for a service error,
  /// Items unchanged, else empty. A reply refused without "meta" or cut short, one that is
  /// not the listing (no "meta", or on success no such array) and an element that is no
  /// object (EConvertError naming What) raise, Items unchanged.
  std::string ListingQuery(const std::string& Url, TCollection& Items, std::string_view Holder,
                           std::string_view Array, std::string_view What,
                           const std::function<void(const TJSONObject*)>& Add,
                           const std::function<void(const TJSONObject*)>& Listed = nullptr);
  /// Neither an access token nor App.Key: the queries that may run without a user refuse.
  bool Unauthorised() const;

  std::unique_ptr<TFourSquareVenues> FVenues;
  std::unique_ptr<TFourSquareUserProfile> FUserProfile;
  std::unique_ptr<TFourSquareCategories> FCategories;
  std::unique_ptr<TFourSquareLocation> FLocation;
};

}  // namespace nephora::foursquare
