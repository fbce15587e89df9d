/*
 * Implements the Flickr component's signed REST frame. The constructor creates the three owned
 * collections, and AfterConstruction then points the app at the service and at a local callback.
 * Each REST call builds its parameters in SignedReply, gets a client from Rpc that signs with the
 * access token and judges replies with IsFlickrError, sends GET or POST, and keeps the reply text.
 * SignedCall, the Perform methods, FillListing and GetAccountInfo all sit on top of that path, and
 * the Do methods pass their arguments on to the event members.
 */
#include "social/flickr/CloudCustomFlickr.h"

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "social/flickr/CloudFlickrMethods_p.h"

namespace nephora::flickr {

namespace {

constexpr const char* kFlickrDevURL = "https://www.flickr.com/services/api/";

}  // namespace

// The cast fails for nullptr and for any value that is not an object. {"stat":"ok"} passes after
// upper-casing, and {"stat":"fail"} does not.
bool FlickrStatOK(const TJSONValue* Value) {
  const auto* object = dynamic_cast<const TJSONObject*>(Value);
  if (object == nullptr) return false;
  const std::string stat = GetJSONText(object, "stat");
  return !stat.empty() && UpperCase(stat) == "OK";
}

// Object() gives no JSON object for a reply that is empty or not JSON, so such a reply counts as
// an error.
bool IsFlickrError(const TRpcReply& Reply) {
  return !FlickrStatOK(Reply.Object());
}

// Each collection is owned here with this component as its owner, so the getters and setters never
// see a null collection.
TWexCustomFlickr::TWexCustomFlickr(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FGalleries(std::make_unique<TFlickrGalleries>(this)),
      FSets(std::make_unique<TFlickrSets>(this)),
      FPhotoStream(std::make_unique<TFlickrPhotos>(this)) {}

TWexCustomFlickr::~TWexCustomFlickr() = default;

// Runs the base setup first, then sets the app fields. CallBackPort repeats the port in the
// callback URL, and the two must agree.
void TWexCustomFlickr::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  App()->DevURL = kFlickrDevURL;
  App()->Service = "Flickr";
  App()->SetCallBackURL("http://127.0.0.1:8888");
  App()->CallBackPort = 8888;
}

std::uint32_t TWexCustomFlickr::GetVersionNr() const {
  return MakeLong(MakeWord(0, 4), MakeWord(0, 1));
}

// Assign copies Value's records into the existing collection, so pointers to the collection object
// stay valid.
void TWexCustomFlickr::SetGalleries(const TFlickrGalleries* Value) {
  FGalleries->Assign(Value);
}
void TWexCustomFlickr::SetSets(const TFlickrSets* Value) {
  FSets->Assign(Value);
}
void TWexCustomFlickr::SetPhotoStream(const TFlickrPhotos* Value) {
  FPhotoStream->Assign(Value);
}

// A fresh client is built for each call, so it signs with whatever access token and secret are
// current at that moment.
TRpcClient TWexCustomFlickr::Rpc(unsigned Where) {
  TRpcClient client(*this, IsFlickrError);
  client.OAuth1({App()->Key(), App()->Secret(), FToken_Access, FToken_Access_Secret}, Where);
  return client;
}

TRpcReply TWexCustomFlickr::SignedReply(const std::string& AMethod, const TStrings* AParameters,
                                        bool Post) {
  // An empty value leaves its parameter out (and drops an earlier one of the same name); a
  // name set again keeps its place.
  TOAuthParams params;
  const auto set = [&params](const std::string& Name, const std::string& Value) {
    // A linear search by name, so a parameter keeps the place of its first appearance. The
    // function returns right after the erase, so the iterator is never used once it is invalid.
    for (auto it = params.begin(); it != params.end(); ++it)
      if (it->first == Name) {
        if (Value.empty())
          params.erase(it);
        else
          it->second = Value;
        return;
      }
    if (!Value.empty()) params.emplace_back(Name, Value);
  };
  // Caller parameters go in first, so the fixed names set afterwards override them in place. A
  // caller line "format=xml" keeps its position but is sent as "json".
  if (AParameters != nullptr)
    for (int i = 0; i < AParameters->Count(); ++i)
      set(AParameters->Names(i), AParameters->ValueFromIndex(i));
  set("nojsoncallback", "1");
  set("format", "json");
  set("method", AMethod);

  // Signed in the query; a POST carries the same signature in its header too.
  const TRpcClient client = Rpc(Post ? o1Query | o1Header : o1Query);
  // Only the call's own parameters go into the URL. The OAuth fields are added by the client,
  // whose placement Rpc chose.
  TRpcReply reply = client.Send(Post ? "POST" : "GET",
                                std::string("https://") + internal::kFlickrAPIHost +
                                    internal::kFlickrRestPath + "?" + OAuth1FormText(params));
  // Stored before any error test, so refused or non-JSON replies also stay readable in
  // LastRequestData.
  FLastRequestData = reply.Text;
  return reply;
}

std::unique_ptr<TJSONObject> TWexCustomFlickr::SignedCall(const std::string& AMethod,
                                                          const TStrings* AParameters, bool Post) {
  TRpcReply reply = SignedReply(AMethod, AParameters, Post);
  // A reply that fails the stat test gives nullptr, and its parsed object is dropped.
  if (IsFlickrError(reply)) return nullptr;
  return reply.TakeObject();
}

bool TWexCustomFlickr::FillListing(TCollection& Items, const TFlickrMethod& AMethod,
                                   const TStrings* AParameters, TListingHolder Holder,
                                   std::string_view Array,
                                   const std::function<void(const TJSONObject*)>& Read) {
  return FilledWhole(Items, [&] {
    const TRpcReply reply = SignedReply(AMethod.Name, AParameters, AMethod.Post);
    // Raising rather than returning lets FilledWhole see the failure and leave Items as they were.
    if (IsFlickrError(reply)) RaiseListingRefused(reply);
    // The listing's array must be there before Read reads it.
    ListingItems(reply, Holder(reply.Object()), Array);
    // Read gets the whole reply object, not just the array that ListingItems checked.
    Read(reply.Object());
  });
}

std::unique_ptr<TJSONObject> TWexCustomFlickr::PerformGetURL(const std::string& AMethod,
                                                             const TStrings* AParameters) {
  return SignedCall(AMethod, AParameters, false);
}

std::unique_ptr<TJSONObject> TWexCustomFlickr::PerformPostURL(const std::string& AMethod,
                                                              const TStrings* AParameters) {
  return SignedCall(AMethod, AParameters, true);
}

std::unique_ptr<TJSONObject> TWexCustomFlickr::Perform(const TFlickrMethod& AMethod,
                                                       const TStrings* AParameters) {
  return SignedCall(AMethod.Name, AParameters, AMethod.Post);
}

bool TWexCustomFlickr::GetAccountInfo() {
  // Validates the tokens by a signed test login. A refused call gives no "user" and so returns
  // false.
  const std::unique_ptr<TJSONObject> reply = Perform(internal::kTestLogin, nullptr);
  const auto* user = dynamic_cast<const TJSONObject*>(GetJSONValue(reply.get(), "user"));
  // Returning before any assignment keeps UserID and UserName unchanged when no id came back.
  if (user == nullptr || GetJSONValue(user, "id") == nullptr) return false;
  UserID = GetJSONText(user, "id");
  // "username" is optional; when it is absent, UserName keeps its earlier value. An "id" that is
  // present but empty is still copied, and the result is then false.
  if (const auto* name = dynamic_cast<const TJSONObject*>(GetJSONValue(user, "username")))
    UserName = GetJSONText(name, "_content");
  return !UserID.empty();
}

bool TWexCustomFlickr::TestTokens() {
  return GetAccountInfo();
}

// Both arguments are passed by reference, so a handler can refuse the add or substitute another
// file name.
void TWexCustomFlickr::DoBeforeAddPhoto(std::string& AFileName, bool& Allow) {
  OnBeforeAddPhoto(this, AFileName, Allow);
}

void TWexCustomFlickr::DoAfterAddPhoto(const std::string& AFileName, TFlickrPhoto* APhoto) {
  OnAfterAddPhoto(this, AFileName, APhoto);
}

// As with adding, the handler may change AFileName or clear Allow before the download.
void TWexCustomFlickr::DoBeforeDownloadPhoto(TFlickrPhoto* APhoto, std::string& AFileName,
                                             bool& Allow) {
  OnBeforeDownloadPhoto(this, APhoto, AFileName, Allow);
}

void TWexCustomFlickr::DoAfterDownloadPhoto(TFlickrPhoto* APhoto, const std::string& AFileName) {
  OnAfterDownloadPhoto(this, APhoto, AFileName);
}

}  // namespace nephora::flickr
