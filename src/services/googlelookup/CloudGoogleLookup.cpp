#include "services/googlelookup/CloudGoogleLookup.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/markup/Xml.h"
#include "platform/objects/StringList.h"

namespace nephora::googlelookup {

namespace {

// The module's one rule: anything but a 2xx reply is a service error, which yields nothing.
bool IsGoogleLookupError(const TRpcReply& Reply) {
  return !Reply.Success();
}

// A GET of Path on one of the provider's base addresses; a base set to plain http (the
// keyless suggestion and geocoding services) keeps the request in the clear.
TRpcReply GoogleLookupGet(TCloudBase& Component, const std::string& Base, std::string Path,
                          bool Xml) {
  TRpcRequest request("GET", std::move(Path));
  request.ParseXml = Xml;
  return TRpcClient(Component, IsGoogleLookupError).Base(Base).Send(std::move(request));
}

// The reply's JSON object, taken from its first "{" to its last "}"; nullptr when there is
// none or the reply is a service error.
std::unique_ptr<TJSONValue> GoogleLookupJSON(const TRpcReply& Reply) {
  if (IsGoogleLookupError(Reply)) return nullptr;
  const std::string text = TCloudBase::CleanUpJSON(Reply.Text);
  if (text.empty()) return nullptr;
  return ParseJSONValue(text);
}

double GoogleLookupNumber(const TJSONObject* O, std::string_view Name) {
  const auto* number = dynamic_cast<const TJSONNumber*>(O->GetValue(Name));
  return number != nullptr ? number->AsDouble() : 0;
}

}  // namespace

void TWexGoogleLookupProvider::Lookup(const std::string& AText, TStrings* Values) {
  TRpcReply reply = GoogleLookupGet(*this, SuggestBase,
                                    "/complete/search?output=toolbar&q=" + URLEncode(AText), true);
  if (Values == nullptr) return;
  if (reply.Success() && reply.Text.empty()) return;  // nothing suggested
  // The parser's error may quote the reply (the encoding its declaration names).
  if (reply.Success() && reply.Xml == nullptr && reply.XmlError)
    MaskingErrors(*this, [&] { std::rethrow_exception(reply.XmlError); });
  // Read aside: Values gets the suggestions of a reply read whole only; a refused or
  // unreadable one adds nothing and is left in LastError.
  std::vector<std::string> found;
  if (!ListedWhole([&] {
        if (IsGoogleLookupError(reply)) RaiseListingRefused(reply);
        const TXmlNode root = reply.Xml != nullptr ? reply.Xml->DocumentElement() : TXmlNode();
        if (root.IsNull()) RaiseNotAListing(reply);
        for (const TXmlNode& child : root.ChildNodes()) {
          const TXmlNodeList grandChildren = child.ChildNodes();
          if (grandChildren.Count() == 0) continue;
          found.push_back(grandChildren[0].GetAttribute("data"));
        }
      }))
    return;
  for (const std::string& value : found) Values->Add(value);
}

void TWexGoogleLocationLookupProvider::Lookup(const std::string& AText, TStrings* Values) {
  const std::string path = "/maps/api/place/autocomplete/json?input=" + URLEncode(AText) +
                           "&types=geocode&language=" + URLEncode(Language) +
                           "&sensor=true&key=" + URLEncode(App()->Key());
  TRpcReply reply = GoogleLookupGet(*this, PlacesBase, path, false);
  if (Values == nullptr) return;
  // As the suggestions: read aside, a failure adds nothing and is left in LastError.
  std::vector<std::string> found;
  if (!ListedWhole([&] {
        if (IsGoogleLookupError(reply)) RaiseListingRefused(reply);
        const TJSONArray* predictions = ListingItems(reply, reply.CutObject(), "predictions");
        for (const TJSONObject* prediction : ListingObjects(*this, predictions, "Place lookup"))
          found.push_back(GetJSONString(prediction, "description"));
      }))
    return;
  for (const std::string& value : found) Values->Add(value);
}

TGeoLocation TWexGoogleLocationLookupProvider::GetGeoLocation(const std::string& AText) {
  TGeoLocation result;
  const std::string path = "/maps/api/geocode/json?address=" + URLEncode(AText) + "&sensor=true";
  const std::unique_ptr<TJSONValue> json =
      GoogleLookupJSON(GoogleLookupGet(*this, GeocodeBase, path, false));
  const auto* object = dynamic_cast<const TJSONObject*>(json.get());
  const TJSONArray* results = GetJSONArrayMember(object, "results");
  if (GetArraySize(results) == 0) return result;
  const auto* first = dynamic_cast<const TJSONObject*>(GetArrayItem(results, 0));
  const TJSONObject* location =
      GetJSONObjectMember(GetJSONObjectMember(first, "geometry"), "location");
  if (location == nullptr) return result;
  result.Latitude = GoogleLookupNumber(location, "lat");
  result.Longitude = GoogleLookupNumber(location, "lng");
  return result;
}

}  // namespace nephora::googlelookup
