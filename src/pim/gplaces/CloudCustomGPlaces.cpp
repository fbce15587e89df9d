#include "pim/gplaces/CloudCustomGPlaces.h"

#include "core/CloudEncoders.h"
#include "core/CloudJSON.h"
#include "core/CloudRpc.h"
#include "platform/Cast.h"
#include "platform/Exceptions.h"
#include "platform/Json.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace nephora::gplaces {

namespace {

constexpr const char* kGoogleMapsAPIHost = "maps.googleapis.com";
constexpr const char* kNearbyPath = "/maps/api/place/nearbysearch/json";
constexpr const char* kTextPath = "/maps/api/place/textsearch/json";
constexpr const char* kDetailsPath = "/maps/api/place/details/json";
constexpr const char* kAutocompletePath = "/maps/api/place/queryautocomplete/json";

std::string GPlaceText(const TJSONObject* O, std::string_view Name) {
  return TCloudBase::GetJSONProp(O, Name);
}

}  // namespace

bool IsGPlacesError(const TRpcReply& Reply) {
  return !Reply.Success() || Reply.Object() == nullptr ||
         !GPlaceText(Reply.Object(), "error_message").empty();
}

// --- Records ----------------------------------------------------------------------------------

TGPlacesAddress::TGPlacesAddress() : FParts(std::make_unique<TStringList>()) {}

TGPlacesAddress::~TGPlacesAddress() = default;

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

TGPlacesItem::TGPlacesItem()
    : FPhotos(std::make_unique<TPhotoItems>(this)),
      FTypes(std::make_unique<TStringList>()),
      FAddress(std::make_unique<TGPlacesAddress>()) {}

TGPlacesItem::~TGPlacesItem() = default;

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

TWexCustomGPlaces* TGPlacesItem::GPlaces() const {
  return CollectionOwnerAs<TWexCustomGPlaces, TGPlacesItems>(this);
}

TGPlacesItem* TGPlacesItem::GetDetails(TGPlacesItem* PlaceItem) {
  TWexCustomGPlaces* places = GPlaces();
  const TRpcClient rpc = places->Rpc();
  const TRpcReply reply =
      rpc.Send("GET", kDetailsPath + ("?placeid=" + URLEncode(PlaceItem->PlaceId)) + "&key=" +
                          URLEncode(places->App()->Key()));
  const TJSONObject* result = rpc.IsError(reply) ? nullptr : GetJSONObjectMember(reply.Object(), "result");
  if (result == nullptr) return PlaceItem;
  PlaceItem->Address()->FormattedAddress = GPlaceText(result, "formatted_address");
  // A second call replaces the parts rather than repeating them.
  PlaceItem->Address()->Parts()->Clear();
  if (const TJSONArray* parts = GetJSONArrayMember(result, "address_components")) {
    for (int i = 0; i < parts->Count(); ++i)
      if (const auto* part = dynamic_cast<const TJSONObject*>(parts->Items(i)))
        PlaceItem->Address()->Parts()->Add(GPlaceText(part, "long_name"));
  }
  PlaceItem->Phone = GPlaceText(result, "international_phone_number");
  PlaceItem->Website = GPlaceText(result, "website");
  return PlaceItem;
}

// --- The component ----------------------------------------------------------------------------

TWexCustomGPlaces::TWexCustomGPlaces(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FAPIBase(std::string("https://") + kGoogleMapsAPIHost),
      FItems(std::make_unique<TGPlacesItems>(this)),
      FTrail(std::make_unique<TPageTrail>()) {}

TWexCustomGPlaces::~TWexCustomGPlaces() = default;

void TWexCustomGPlaces::SetItems(const TGPlacesItems* Value) {
  FItems->Assign(Value);
}

TRpcClient TWexCustomGPlaces::Rpc() {
  // The key alone addresses the service: no bearer token goes with a request.
  TRpcClient client(*this, IsGPlacesError);
  client.Base(FAPIBase).Header("Content-Type", "application/json");
  return client;
}

void TWexCustomGPlaces::GetPlacesFromJson(const TJSONObject* Object) {
  FNextPageToken = GPlaceText(Object, "next_page_token");
  std::string why;
  if (!FNextPageToken.empty() && !FTrail->Accept(FNextPageToken, why)) FNextPageToken.clear();
  const TJSONArray* results = GetJSONArrayMember(Object, "results");
  if (results == nullptr) return;
  for (int i = 0; i < results->Count(); ++i) {
    const auto* result = dynamic_cast<const TJSONObject*>(results->Items(i));
    if (result == nullptr) continue;
    TGPlacesItem* place = FItems->Add();
    place->Title = GPlaceText(result, "name");
    place->Icon = GPlaceText(result, "icon");
    place->PlaceId = GPlaceText(result, "place_id");
    place->Vicinity = GPlaceText(result, "vicinity");
    place->Rating = GPlaceText(result, "rating");
    if (place->Rating.empty()) place->Rating = "/";
    if (const TJSONObject* location = GetJSONObjectMember(GetJSONObjectMember(result, "geometry"), "location")) {
      place->Lat = StrToFloat(GPlaceText(location, "lat"));
      place->Long = StrToFloat(GPlaceText(location, "lng"));
    }
    // Opening hours without "open_now" say nothing about now.
    if (const TJSONObject* hours = GetJSONObjectMember(result, "opening_hours"))
      place->Open = dynamic_cast<const TJSONTrue*>(hours->GetValue("open_now")) != nullptr;
    if (const TJSONArray* photos = GetJSONArrayMember(result, "photos")) {
      for (int p = 0; p < photos->Count(); ++p)
        if (const auto* photo = dynamic_cast<const TJSONObject*>(photos->Items(p)))
          place->Photos()->Add()->Reference = GPlaceText(photo, "photo_reference");
    }
    if (const TJSONArray* types = GetJSONArrayMember(result, "types")) {
      for (int t = 0; t < types->Count(); ++t) place->Types()->Add(types->Items(t)->Value());
    }
  }
}

bool TWexCustomGPlaces::Search(const std::string& Path, const std::string& Query,
                               const std::string& Tail) {
  FItems->Clear();
  // A refused search must not leave the former search's token behind.
  FNextPageToken.clear();
  FNextPagePath = Path;
  FTrail->Restart();
  const TRpcClient rpc = Rpc();
  const TRpcReply reply =
      rpc.Send("GET", Path + Query + "&key=" + URLEncode(App()->Key()) + Tail);
  if (reply.Object() == nullptr) return false;
  LastError = GPlaceText(reply.Object(), "error_message");
  if (rpc.IsError(reply)) return false;
  GetPlacesFromJson(reply.Object());
  return true;
}

bool TWexCustomGPlaces::SearchNearby(double ALong, double ALat, const std::string& AType) {
  // The latitude goes first; numbers are written with "." whatever the format settings.
  return Search(kNearbyPath, "?location=" + FloatToStr(ALat) + "," + FloatToStr(ALong) +
                                 "&radius=500&types=" + URLEncode(AType),
                std::string());
}

bool TWexCustomGPlaces::SearchByText(const std::string& ADescription, const std::string& AType) {
  return Search(kTextPath, "?query=" + URLEncode(ADescription),
                AType.empty() ? std::string() : "&type=" + URLEncode(AType));
}

void TWexCustomGPlaces::GetNextPlacesPage() {
  if (FNextPageToken.empty()) return;
  const std::string token = FNextPageToken;
  FNextPageToken.clear();
  const TRpcClient rpc = Rpc();
  const TRpcReply reply = rpc.Send("GET", FNextPagePath + "?pagetoken=" + URLEncode(token) +
                                              "&key=" + URLEncode(App()->Key()));
  if (!rpc.IsError(reply)) GetPlacesFromJson(reply.Object());
}

std::string TWexCustomGPlaces::Autocomplete(const std::string& Search) {
  const TRpcClient rpc = Rpc();
  const TRpcReply reply = rpc.Send("GET", kAutocompletePath + ("?input=" + URLEncode(Search)) +
                                              "&key=" + URLEncode(App()->Key()));
  const TJSONArray* predictions = GetJSONArrayMember(reply.Object(), "predictions");
  if (predictions == nullptr || predictions->Count() == 0) return std::string();
  const auto* first = dynamic_cast<const TJSONObject*>(predictions->Items(0));
  return first != nullptr ? GPlaceText(first, "description") : std::string();
}

}  // namespace nephora::gplaces
