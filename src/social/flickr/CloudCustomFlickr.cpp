#include "social/flickr/CloudCustomFlickr.h"

#include "core/CloudRpc.h"
#include "platform/Json.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "social/flickr/CloudFlickrMethods_p.h"

namespace nephora::flickr {

namespace {

constexpr const char* kFlickrDevURL = "https://www.flickr.com/services/api/";

}  // namespace

bool FlickrStatOK(const TJSONValue* Value) {
  const auto* object = dynamic_cast<const TJSONObject*>(Value);
  if (object == nullptr) return false;
  const std::string stat = TCloudBase::GetJSONProp(object, "stat");
  return !stat.empty() && UpperCase(stat) == "OK";
}

bool IsFlickrError(const TRpcReply& Reply) {
  return !FlickrStatOK(Reply.Object.get());
}

TWexCustomFlickr::TWexCustomFlickr(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FGalleries(std::make_unique<TFlickrGalleries>(this)),
      FSets(std::make_unique<TFlickrSets>(this)),
      FPhotoStream(std::make_unique<TFlickrPhotos>(this)) {}

TWexCustomFlickr::~TWexCustomFlickr() = default;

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

void TWexCustomFlickr::SetGalleries(const TFlickrGalleries* Value) {
  FGalleries->Assign(Value);
}
void TWexCustomFlickr::SetSets(const TFlickrSets* Value) {
  FSets->Assign(Value);
}
void TWexCustomFlickr::SetPhotoStream(const TFlickrPhotos* Value) {
  FPhotoStream->Assign(Value);
}

std::unique_ptr<TJSONObject> TWexCustomFlickr::SignedCall(const std::string& AMethod,
                                                          const TStrings* AParameters, bool Post) {
  const std::string url =
      std::string("https://") + internal::kFlickrAPIHost + internal::kFlickrRestPath;
  const std::string& key = App()->Key();
  // Whole Unix seconds: the daylight-bias variant is off by the part of an hour that some
  // zones shift.
  const std::string ts = GenerateTimeStamp();
  const std::string nonce = GenerateNonce();

  TStrings& params = *RequestParams();
  params.Clear();
  // An empty value leaves its parameter out (and drops an earlier one of the same name).
  if (AParameters != nullptr)
    for (int i = 0; i < AParameters->Count(); ++i)
      params.SetValues(AParameters->Names(i), AParameters->ValueFromIndex(i));
  const std::pair<const char*, std::string> fixed[] = {{"nojsoncallback", "1"},
                                                       {"format", "json"},
                                                       {"oauth_consumer_key", key},
                                                       {"oauth_nonce", nonce},
                                                       {"oauth_signature_method", "HMAC-SHA1"},
                                                       {"oauth_timestamp", ts},
                                                       {"oauth_token", FToken_Access},
                                                       {"oauth_version", "1.0"},
                                                       {"method", AMethod}};
  for (const auto& [name, value] : fixed) params.SetValues(name, value);

  const std::string signature = GetSignature(GetOAuthSigBase(url, key, Post ? "POST" : "GET"),
                                             App()->Secret(), FToken_Access_Secret);
  // Kept unencoded, so that SignURL encodes it exactly once like every other value.
  params.Add("oauth_signature=" + signature);

  TRpcRequest request;
  request.Verb = Post ? "POST" : "GET";
  request.Url = SignURL(url);
  if (Post) {
    AddHeader(request.Headers, "Authorization", OAuthHeaderLine(ts, nonce, signature));
  }

  const TRpcClient client(*this, IsFlickrError);
  TRpcReply reply = client.Send(request);
  FLastRequestData = reply.Text;
  if (client.IsError(reply)) return nullptr;
  return std::move(reply.Object);
}

std::string TWexCustomFlickr::OAuthHeaderLine(const std::string& ATS, const std::string& ANonce,
                                              const std::string& ASignature) const {
  std::string header = GetOAuthHeader(App()->Key(), FToken_Access, ATS, ANonce, ASignature);
  header.erase(header.find_last_not_of("\r\n") + 1);  // the header line ends it
  // Without an access token nothing was signed with one: send none in the header either.
  if (FToken_Access.empty()) {
    const std::string emptyToken = ",oauth_token=\"\"";
    if (const std::size_t at = header.rfind(emptyToken); at != std::string::npos)
      header.erase(at, emptyToken.size());
  }
  return header;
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
  const std::unique_ptr<TJSONObject> reply = Perform(internal::kTestLogin, nullptr);
  const auto* user = dynamic_cast<const TJSONObject*>(GetJSONValue(reply.get(), "user"));
  if (user == nullptr || GetJSONValue(user, "id") == nullptr) return false;
  UserID = GetJSONProp(user, "id");
  if (const auto* name = dynamic_cast<const TJSONObject*>(GetJSONValue(user, "username")))
    UserName = GetJSONProp(name, "_content");
  return !UserID.empty();
}

bool TWexCustomFlickr::TestTokens() {
  return GetAccountInfo();
}

void TWexCustomFlickr::DoBeforeAddPhoto(std::string& AFileName, bool& Allow) {
  OnBeforeAddPhoto(this, AFileName, Allow);
}

void TWexCustomFlickr::DoAfterAddPhoto(const std::string& AFileName, TFlickrPhoto* APhoto) {
  OnAfterAddPhoto(this, AFileName, APhoto);
}

void TWexCustomFlickr::DoBeforeDownloadPhoto(TFlickrPhoto* APhoto, std::string& AFileName,
                                             bool& Allow) {
  OnBeforeDownloadPhoto(this, APhoto, AFileName, Allow);
}

void TWexCustomFlickr::DoAfterDownloadPhoto(TFlickrPhoto* APhoto, const std::string& AFileName) {
  OnAfterDownloadPhoto(this, APhoto, AFileName);
}

}  // namespace nephora::flickr
