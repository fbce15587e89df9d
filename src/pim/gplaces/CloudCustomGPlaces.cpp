/*
 * Google Places client. It searches near a point or by text, reads result pages into the
 * component's items, fills in one place's details and returns the first autocomplete prediction.
 * Every request is a GET on the Maps host through a client built by Rpc, with the application key
 * in the query. IsGPlacesError judges each reply. Search carries the shared flow: a first page
 * refills the items and its endpoint is remembered. GetNextPlacesPage later appends further pages
 * using the next_page_token that ReadPlacesPage returns for each page.
 */
#include "pim/gplaces/CloudCustomGPlaces.h"

#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::gplaces {

namespace {

constexpr const char* kGoogleMapsAPIHost = "maps.googleapis.com";
constexpr const char* kNearbyPath = "/maps/api/place/nearbysearch/json";
constexpr const char* kTextPath = "/maps/api/place/textsearch/json";
constexpr const char* kDetailsPath = "/maps/api/place/details/json";
constexpr const char* kAutocompletePath = "/maps/api/place/queryautocomplete/json";

}  // namespace

// A reply fails when it is unsuccessful, has no JSON object, or carries a non-empty error_message;
// any other body counts as success whatever else it holds.
bool IsGPlacesError(const TRpcReply& Reply) {
  return !Reply.Success() || Reply.Object() == nullptr ||
         !GetJSONText(Reply.Object(), "error_message").empty();
}

// --- Records ----------------------------------------------------------------------------------

TGPlacesAddress::TGPlacesAddress() : FParts(std::make_unique<TStringList>()) {}

TGPlacesAddress::~TGPlacesAddress() = default;

// A source of another class goes to the base Assign, unlike the other records here, which ignore
// it. Self-assignment returns before the parts list is copied onto itself.
void TGPlacesAddress::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGPlacesAddress*>(Source);
  if (src == nullptr) return TPersistent::Assign(Source);
  if (src == this) return;
  FormattedAddress = src->FormattedAddress;
  FParts->Assign(src->FParts.get());
}

void TPhotoItem::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TPhotoItem*>(Source)) Reference = src->Reference;
}

// The photo collection gets this item as its owner; the types and address are plain owned objects.
TGPlacesItem::TGPlacesItem()
    : FPhotos(std::make_unique<TPhotoItems>(this)),
      FTypes(std::make_unique<TStringList>()),
      FAddress(std::make_unique<TGPlacesAddress>()) {}

TGPlacesItem::~TGPlacesItem() = default;

// Photos, types and address are copied through their own Assign, so the two items share no lists
// afterwards.
void TGPlacesItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGPlacesItem*>(Source);
  if (src == nullptr || src == this) return;
  PlaceId = src->PlaceId;
  Title = src->Title;
  Lat = src->Lat;
  Long = src->Long;
  Icon = src->Icon;
  Open = src->Open;
  Vicinity = src->Vicinity;
  Rating = src->Rating;
  Phone = src->Phone;
  Website = src->Website;
  FPhotos->Assign(src->FPhotos.get());
  FTypes->Assign(src->FTypes.get());
  FAddress->Assign(src->FAddress.get());
}

// Walks from this item to its owning TGPlacesItems collection and on to that collection's owner.
TWexCustomGPlaces* TGPlacesItem::GPlaces() const {
  return CollectionOwnerAs<TWexCustomGPlaces, TGPlacesItems>(this);
}

// Fills PlaceItem, which need not be this item, using this item's component for the request and
// key, and returns it. On an error reply or a reply without "result", PlaceItem comes back
// untouched.
TGPlacesItem* TGPlacesItem::GetDetails(TGPlacesItem* PlaceItem) {
  TWexCustomGPlaces* places = GPlaces();
  const TRpcClient rpc = places->Rpc();
  const TRpcReply reply =
      rpc.Send("GET", kDetailsPath + ("?placeid=" + URLEncode(PlaceItem->PlaceId)) +
                          "&key=" + URLEncode(places->App()->Key()));
  const TJSONObject* result =
      rpc.IsError(reply) ? nullptr : GetJSONObjectMember(reply.Object(), "result");
  if (result == nullptr) return PlaceItem;
  PlaceItem->Address()->FormattedAddress = GetJSONText(result, "formatted_address");
  // A second call replaces the parts rather than repeating them.
  PlaceItem->Address()->Parts()->Clear();
  // Each address component adds its long_name, in the service's order.
  for (const TJSONObject* part : EachJSONObject(result, "address_components"))
    PlaceItem->Address()->Parts()->Add(GetJSONText(part, "long_name"));
  PlaceItem->Phone = GetJSONText(result, "international_phone_number");
  PlaceItem->Website = GetJSONText(result, "website");
  return PlaceItem;
}

// --- The component ----------------------------------------------------------------------------

TWexCustomGPlaces::TWexCustomGPlaces(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FAPIBase(std::string("https://") + kGoogleMapsAPIHost),
      FItems(std::make_unique<TGPlacesItems>(this)),
      FPosition(std::make_unique<TPagePosition>()) {}

TWexCustomGPlaces::~TWexCustomGPlaces() = default;

void TWexCustomGPlaces::SetItems(const TGPlacesItems* Value) {
  FItems->Assign(Value);
}

TRpcClient TWexCustomGPlaces::Rpc() {
  // The key alone addresses the service: no bearer token goes with a request.
  TRpcClient client(*this, IsGPlacesError);
  // A new client is built for each call, with IsGPlacesError as its error test, so every
  // rpc.IsError below applies that rule.
  client.Base(FAPIBase).Header("Content-Type", "application/json");
  return client;
}

// GetNextPlacesPage sends nothing while this is false.
bool TWexCustomGPlaces::HasNextPage() const noexcept {
  return !FPosition->Next.empty();
}

// Appends one item per result object to FItems and returns the page's next_page_token for the
// paging code.
std::string TWexCustomGPlaces::ReadPlacesPage(const TRpcReply& Page) {
  for (const TJSONObject* result :
       ListingObjects(*this, ListingItems(Page, "results"), "Places results")) {
    TGPlacesItem* place = FItems->Add();
    place->Title = GetJSONText(result, "name");
    place->Icon = GetJSONText(result, "icon");
    place->PlaceId = GetJSONText(result, "place_id");
    place->Vicinity = GetJSONText(result, "vicinity");
    place->Rating = GetJSONText(result, "rating");
    // An unrated place shows "/" rather than an empty rating.
    if (place->Rating.empty()) place->Rating = "/";
    // Coordinates are set only when geometry.location exists; otherwise Lat and Long keep the new
    // item's starting values.
    if (const TJSONObject* location =
            GetJSONObjectMember(GetJSONObjectMember(result, "geometry"), "location")) {
      place->Lat = StrToFloat(GetJSONText(location, "lat"));
      place->Long = StrToFloat(GetJSONText(location, "lng"));
    }
    // Opening hours without "open_now" say nothing about now.
    if (const TJSONObject* hours = GetJSONObjectMember(result, "opening_hours"))
      place->Open = dynamic_cast<const TJSONTrue*>(hours->GetValue("open_now")) != nullptr;
    for (const TJSONObject* photo : EachJSONObject(result, "photos"))
      place->Photos()->Add()->Reference = GetJSONText(photo, "photo_reference");
    // Null entries of "types" are skipped; the others are added as their value text.
    if (const TJSONArray* types = GetJSONArrayMember(result, "types")) {
      for (int t = 0; t < types->Count(); ++t)
        if (!types->Items(t)->Null()) place->Types()->Add(types->Items(t)->Value());
    }
  }
  return GetJSONText(Page.Object(), "next_page_token");
}

// Path is the endpoint and Query its own parameters starting with "?". Tail holds parameters
// placed after the key, so the key always sits between them.
bool TWexCustomGPlaces::Search(const std::string& Path, const std::string& Query,
                               const std::string& Tail) {
  // A search that fails leaves the places, the next page and its path of the search before.
  if (!ListedWhole([&] {
        ReadPageWhole(
            *this, *FItems, lfRefill, *FPosition, TPagePosition(), [&](const std::string&) {
              const TRpcClient rpc = Rpc();
              const TRpcReply reply =
                  rpc.Send("GET", Path + Query + "&key=" + URLEncode(App()->Key()) + Tail);
              // LastError is set from error_message before the error test, so a refused search
              // still reports the service's text.
              if (reply.Object() != nullptr)
                LastError = ErrorTextOf(*this, GetJSONText(reply.Object(), "error_message"));
              // The refusal is raised rather than returned, so the page read stops and Search
              // returns false.
              if (rpc.IsError(reply)) RaiseListingRefused(reply);
              return ReadPlacesPage(reply);
            });
      }))
    return false;
  // The path is kept only after success, so a later page is asked of the endpoint whose token is
  // held.
  FNextPagePath = Path;
  return true;
}

// For example, SearchNearby(2.35, 48.85, "cafe") asks
// "?location=48.85,2.35&radius=500&types=cafe"; the radius is always 500.
bool TWexCustomGPlaces::SearchNearby(double ALong, double ALat, const std::string& AType) {
  // The latitude goes first; numbers are written with "." whatever the format settings.
  return Search(kNearbyPath,
                "?location=" + FloatToStr(ALat) + "," + FloatToStr(ALong) +
                    "&radius=500&types=" + URLEncode(AType),
                std::string());
}

// "&type=" follows the key only when AType is given, so an empty type leaves the text search
// unfiltered.
bool TWexCustomGPlaces::SearchByText(const std::string& ADescription, const std::string& AType) {
  return Search(kTextPath, "?query=" + URLEncode(ADescription),
                AType.empty() ? std::string() : "&type=" + URLEncode(AType));
}

void TWexCustomGPlaces::GetNextPlacesPage() {
  if (!HasNextPage()) return;
  // The held position is both the start and the target, so the callback receives the stored token
  // and the new page is appended to the items already read.
  ReadPageWhole(*this, *FItems, lfAppend, *FPosition, *FPosition, [&](const std::string& Next) {
    return ReadPlacesPage(
        SendListingItem(Rpc(), TRpcRequest("GET", FNextPagePath + "?pagetoken=" + URLEncode(Next) +
                                                      "&key=" + URLEncode(App()->Key()))));
  });
}

// Sends one query-autocomplete request and returns only the first prediction's description, or an
// empty string when there is none.
std::string TWexCustomGPlaces::Autocomplete(const std::string& Search) {
  const TRpcReply reply = SendListingItem(
      Rpc(), TRpcRequest("GET", kAutocompletePath + ("?input=" + URLEncode(Search)) +
                                    "&key=" + URLEncode(App()->Key())));
  const std::vector<const TJSONObject*> predictions =
      ListingObjects(*this, ListingItems(reply, "predictions"), "Places predictions");
  return predictions.empty() ? std::string() : GetJSONText(predictions.front(), "description");
}

}  // namespace nephora::gplaces
