/*
 * Implements the FourSquare logic component's requests. Each query builds a relative API path,
 * adds credentials through AuthURL and sends it through a client from Rpc, which carries the API
 * host and the IsFourSquareError rule. Replies are read in one of two ways. Query hands a single
 * "response" object to a reader. ListingQuery finds an array inside "response" and refills a
 * collection through FillWhole. A "meta" code other than "200" becomes MetaErrorText passed to
 * ErrorTextOf, and that text is the query's answer; success answers empty text. The owned Venues,
 * UserProfile, Categories and Location objects are the shared state that the queries overwrite.
 */
#include "social/foursquare/CloudCustomFourSquare.h"

#include <vector>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora::foursquare {

namespace {

// Set as App's developer page in AfterConstruction.
constexpr const char* kFourSquareDevURL = "https://developer.foursquare.com/";
// The API version every reply is asked in.
constexpr const char* kFourSquareVersion = "v=20140806";

}  // namespace

// Any "code" text other than exactly "200", such as "400" or "500", makes the reply an error, as
// does a reply object without a "meta" object.
bool IsFourSquareError(const TRpcReply& Reply) {
  const TJSONObject* meta = GetJSONObjectMember(Reply.Object(), "meta");
  return meta == nullptr || GetJSONText(meta, "code") != "200";
}

// Example: code 401, errorType "invalid_auth" and detail "token invalid" give "Error 401
// (invalid_auth): ", then a carriage return, then "token invalid".
std::string MetaErrorText(const TJSONObject* Meta) {
  return "Error " + GetJSONText(Meta, "code") + " (" + GetJSONText(Meta, "errorType") + "): \r" +
         GetJSONText(Meta, "errorDetail");
}

// The venue and category collections get this component as their owner, while the profile and the
// location are created without one; all four live as long as the component.
TWexCustomFourSquare::TWexCustomFourSquare(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FVenues(std::make_unique<TFourSquareVenues>(this)),
      FUserProfile(std::make_unique<TFourSquareUserProfile>()),
      FCategories(std::make_unique<TFourSquareCategories>(this)),
      FLocation(std::make_unique<TFourSquareLocation>()) {}

TWexCustomFourSquare::~TWexCustomFourSquare() = default;

// Runs the base step first, then names the service and its developer page on App.
void TWexCustomFourSquare::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  App()->DevURL = kFourSquareDevURL;
  App()->Service = "FourSquare";
}

TRpcClient TWexCustomFourSquare::Rpc() {
  TRpcClient client(*this, IsFourSquareError);
  client.Base("https://" + APIHost);
  return client;
}

// URL must already end in "?" or "&". With token abc, "/v2/venues/categories?" becomes
// "/v2/venues/categories?oauth_token=abc&" followed by the version parameter. Without a token, the
// application's key and secret are sent instead.
std::string TWexCustomFourSquare::AuthURL(const std::string& URL) const {
  if (!FToken_Access.empty())
    return URL + "oauth_token=" + URLEncode(FToken_Access) + "&" + kFourSquareVersion;
  return URL + "client_id=" + URLEncode(App()->Key()) +
         "&client_secret=" + URLEncode(App()->Secret()) + "&" + kFourSquareVersion;
}

// True only when both the token and App's key are empty; a key alone is enough for the queries
// that accept the application credentials.
bool TWexCustomFourSquare::Unauthorised() const {
  return FToken_Access.empty() && App()->Key().empty();
}

// Reads a single-object reply. No JSON value, or no "meta" object, answers empty text without
// calling Read. JSON that is not an object raises from As. A service error answers ErrorTextOf's
// text. Read is called only on success and only when a "response" object exists.
template <class F>
std::string TWexCustomFourSquare::Query(const std::string& Url, F&& Read) {
  const TRpcReply reply = Rpc().Send("GET", Url);
  if (!reply.Value) return std::string();                      // no JSON: nothing to read
  const TJSONObject& object = reply.Value->As<TJSONObject>();  // other JSON raises
  const TJSONObject* meta = GetJSONObjectMember(&object, "meta");
  if (meta == nullptr) return std::string();
  // "meta" is known to be present here, so only its code decides.
  if (IsFourSquareError(reply)) return ErrorTextOf(*this, MetaErrorText(meta));
  if (const TJSONObject* response = GetJSONObjectMember(&object, "response")) Read(response);
  return std::string();
}

// The items are collected before Items is touched: ListingItems and ListingObjects run on the
// parsed reply first. A missing array or an element that is no object therefore raises while Items
// is still intact. Only after that does FillWhole replace the contents by calling Add for each
// item.
std::string TWexCustomFourSquare::ListingQuery(
    const std::string& Url, TCollection& Items, std::string_view Holder, std::string_view Array,
    std::string_view What, const std::function<void(const TJSONObject*)>& Add,
    const std::function<void(const TJSONObject*)>& Listed) {
  const TRpcReply reply = Rpc().Send("GET", Url);
  const TJSONObject* meta = GetJSONObjectMember(reply.Object(), "meta");
  // Unlike Query, a reply without "meta" raises instead of answering empty. RaiseListingRefused is
  // used when the transport reported a failure, RaiseNotAListing otherwise.
  if (meta == nullptr) {
    if (!reply.Success()) RaiseListingRefused(reply);
    RaiseNotAListing(reply);
  }
  if (IsFourSquareError(reply)) return ErrorTextOf(*this, MetaErrorText(meta));
  const TJSONObject* response = GetJSONObjectMember(reply.Object(), "response");
  // An empty Holder reads the array straight from "response" (categories, venues); otherwise the
  // array is read from the named object inside it, for example "checkins" and then "items".
  const TJSONObject* holder = Holder.empty() ? response : GetJSONObjectMember(response, Holder);
  const std::vector<const TJSONObject*> items =
      ListingObjects(*this, ListingItems(reply, holder, Array), What);
  FillWhole(*this, Items, [&] {
    for (const TJSONObject* item : items) Add(item);
  });
  // Listed runs after the collection is filled and receives the whole "response"; the venue search
  // uses it to read "geocode".
  if (Listed) Listed(response);
  return std::string();
}

// --- Queries ---------------------------------------------------------------------------------

std::string TWexCustomFourSquare::GetCategories() {
  // Without any credentials, nothing is sent and the current categories stay.
  if (Unauthorised()) return std::string();
  return ListingQuery(AuthURL("/v2/venues/categories?"), *FCategories, "", "categories",
                      "FourSquare category list",
                      [this](const TJSONObject* Item) { FCategories->Add()->FromJSON(Item); });
}

// The token is built into the path here rather than added through AuthURL, so no application-key
// fallback applies; sort=newestfirst orders the list.
std::string TWexCustomFourSquare::GetCheckIns() {
  TFourSquareCheckIns* checkIns = FUserProfile->CheckIns();
  const std::string url = std::string("/v2/users/self/checkins?") + kFourSquareVersion +
                          "&sort=newestfirst&oauth_token=" + URLEncode(FToken_Access);
  return ListingQuery(url, *checkIns, "checkins", "items", "FourSquare check-in list",
                      [checkIns](const TJSONObject* Item) { checkIns->Add()->FromJSON(Item); });
}

std::string TWexCustomFourSquare::GetNearbyVenues(double Latitude, double Longitude,
                                                  const std::string& ALocation,
                                                  const std::string& Keyword,
                                                  const std::string& CategoryID,
                                                  std::int32_t Radius, std::int32_t ResultCount) {
  if (Unauthorised()) return std::string();
  // Clamps the count: -5 sends limit=10, 80 sends limit=50, and 0 sends limit=0.
  const std::int32_t count = ResultCount < 0 ? 10 : ResultCount > 50 ? 50 : ResultCount;
  std::string url = "/v2/venues/search?limit=" + IntToStr(count);
  // A named place takes precedence; when ALocation is set, the coordinates are not sent at all.
  if (!ALocation.empty())
    url += "&near=" + URLEncode(ALocation);
  else  // FloatToStr writes "." whatever the format settings
    url += "&ll=" + FloatToStr(Latitude) + "," + FloatToStr(Longitude);
  if (!Keyword.empty()) url += "&query=" + URLEncode(Keyword);
  // Only exactly -1 leaves out the radius; any other negative value is sent as given.
  if (Radius != -1) url += "&radius=" + IntToStr(Radius);
  if (!CategoryID.empty()) url += "&categoryId=" + URLEncode(CategoryID);
  // intent=browse is added only when a user token exists.
  if (!FToken_Access.empty()) url += "&intent=browse";
  // The trailing "&" lets AuthURL append its parameters after the filters.
  return ListingQuery(
      AuthURL(url + "&"), *FVenues, "", "venues", "FourSquare venue list",
      [this](const TJSONObject* Item) { FVenues->Add()->FromJSON(Item); },
      [this](const TJSONObject* Response) {
        // Location is overwritten only when the reply carries "geocode"; a search without one
        // leaves the previous place in place.
        if (const TJSONObject* geocode = GetJSONObjectMember(Response, "geocode"))
          FLocation->FromJSON(geocode);
      });
}

std::string TWexCustomFourSquare::GetVenue(TFourSquareVenue* Venue) {
  if (Unauthorised() || Venue == nullptr) return std::string();
  // The tips are cleared before the request, so they stay empty even when the request then fails
  // or raises.
  Venue->Tips()->Clear();
  return Query(AuthURL("/v2/venues/" + URLEncode(Venue->ID) + "?sort=recent&"),
               [Venue](const TJSONObject* response) {
                 if (const TJSONObject* venue = GetJSONObjectMember(response, "venue"))
                   Venue->FromJSON(venue);
               });
}

std::string TWexCustomFourSquare::GetSimilarVenues(const std::string& VenueID) {
  if (Unauthorised()) return std::string();
  // The results go into the same Venues as a search and replace it; the array sits under
  // "similarVenues".
  return ListingQuery(AuthURL("/v2/venues/" + URLEncode(VenueID) + "/similar?"), *FVenues,
                      "similarVenues", "items", "FourSquare venue list",
                      [this](const TJSONObject* Item) { FVenues->Add()->FromJSON(Item); });
}

std::string TWexCustomFourSquare::GetPhotos(TFourSquareVenue* Venue, std::int32_t ResultCount,
                                            std::int32_t ResultOffset, TFourSquareSize Width,
                                            TFourSquareSize Height) {
  if (Unauthorised() || Venue == nullptr) return std::string();
  TFourSquarePhotos* photos = Venue->Photos();
  std::string url = AuthURL("/v2/venues/" + URLEncode(Venue->ID) + "/photos?group=venue&");
  // AuthURL already ends with the version parameter, so the filters are appended with "&". A count
  // outside 1 to 200 sends no limit parameter.
  if (ResultCount >= 1 && ResultCount <= 200) url += "&limit=" + IntToStr(ResultCount);
  if (ResultOffset > 0) url += "&offset=" + IntToStr(ResultOffset);
  return ListingQuery(
      url, *photos, "photos", "items", "FourSquare photo list",
      [&](const TJSONObject* Item) { photos->Add()->FromJSON(Item, Width, Height); });
}

std::string TWexCustomFourSquare::GetTips(TFourSquareVenue* Venue, TFourSquareSort Sort,
                                          std::int32_t ResultCount, std::int32_t ResultOffset,
                                          TFourSquareSize Width, TFourSquareSize Height) {
  if (Unauthorised() || Venue == nullptr) return std::string();
  TFourSquareTips* tips = Venue->Tips();
  std::string url = AuthURL("/v2/venues/" + URLEncode(Venue->ID) + "/tips?");
  if (ResultCount >= 1 && ResultCount <= 500) url += "&limit=" + IntToStr(ResultCount);
  if (ResultOffset > 0) url += "&offset=" + IntToStr(ResultOffset);
  // Any Sort other than ftPopular or ftFriends, including ftRecent, sends sort=recent.
  url += Sort == ftPopular ? "&sort=popular" : Sort == ftFriends ? "&sort=friends" : "&sort=recent";
  return ListingQuery(url, *tips, "tips", "items", "FourSquare tip list",
                      [&](const TJSONObject* Item) { tips->Add()->FromJSON(Item, Width, Height); });
}

std::string TWexCustomFourSquare::GetUserProfile(TFourSquareUserProfile* Profile) {
  if (FToken_Access.empty()) return std::string();
  const bool self = Profile == nullptr || Profile->ID.empty();
  const std::string id = self ? std::string("self") : Profile->ID;
  // An explicit ID of "self" also goes to the component's UserProfile rather than into Profile.
  TFourSquareUserProfile* target = id == "self" ? FUserProfile.get() : Profile;
  return Query("/v2/users/" + URLEncode(id) + "?oauth_token=" + URLEncode(FToken_Access) + "&" +
                   kFourSquareVersion,
               [target](const TJSONObject* response) {
                 if (const TJSONObject* user = GetJSONObjectMember(response, "user"))
                   target->FromJSON(user);
               });
}

// The token is sent both as the bearer and in the query. The reply is dropped, so a failure never
// reaches the caller.
void TWexCustomFourSquare::CheckIn(const std::string& VenueID, const std::string& Comment) {
  if (FToken_Access.empty() || VenueID.empty()) return;
  TRpcClient client = Rpc();
  client.Bearer(FToken_Access);
  client.Send("POST", "/v2/checkins/add?oauth_token=" + URLEncode(FToken_Access) + "&" +
                          kFourSquareVersion + "&venueId=" + URLEncode(VenueID) +
                          "&shout=" + URLEncode(Comment));
}

// Uses the stored token as it is, even when empty. The result depends only on a "user" object
// inside "response", not on the meta code.
bool TWexCustomFourSquare::TestTokens() {
  const TRpcReply reply = Rpc().Send(
      "GET", "/v2/users/self?oauth_token=" + URLEncode(FToken_Access) + "&" + kFourSquareVersion);
  return GetJSONObjectMember(GetJSONObjectMember(reply.Object(), "response"), "user") != nullptr;
}

}  // namespace nephora::foursquare
