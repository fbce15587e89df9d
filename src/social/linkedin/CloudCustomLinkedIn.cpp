/*
 * The LinkedIn v1 client component. Each call builds its address with ApiUrl, which puts the
 * access token in the query. Reads go through Rpc with an error rule and are mapped into a record
 * the component owns and returns. Posts go through ApiPostXml and count only status 201 as
 * success. GetAuthToken is the separate OAuth 1.0a exchange that stores the access token the other
 * calls read.
 */
#include "social/linkedin/CloudCustomLinkedIn.h"

#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth1_p.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::linkedin {

namespace {

constexpr const char* kApiHost = "api.linkedin.com";
constexpr const char* kDevURL = "https://www.linkedin.com/developer/apps";
constexpr const char* kAccessTokenPath = "/uas/oauth/accessToken";

// These are the default profile selectors. The constructor copies them into FProfileFields in this
// order, and SelectorText sends them comma-joined inside ":(...)".
constexpr const char* kProfileFields[] = {"id",
                                          "first-name",
                                          "last-name",
                                          "maiden-name",
                                          "formatted-name",
                                          "picture-url",
                                          "summary",
                                          "industry",
                                          "specialties",
                                          "headline",
                                          "num-connections",
                                          "num-connections-capped",
                                          "positions",
                                          "location",
                                          "current-share",
                                          "site-standard-profile-request",
                                          "public-profile-url",
                                          "distance",
                                          "email-address",
                                          "last-modified-timestamp",
                                          "proposal-comments",
                                          "associations",
                                          "honors",
                                          "interests",
                                          "publications",
                                          "patents",
                                          "languages",
                                          "skills",
                                          "certifications",
                                          "educations",
                                          "courses",
                                          "volunteer",
                                          "num-recommenders",
                                          "recommendations-received",
                                          "following",
                                          "job-bookmarks",
                                          "date-of-birth",
                                          "member-url-resources",
                                          "phone-numbers",
                                          "im-accounts",
                                          "main-address",
                                          "group-memberships"};

}  // namespace

// A reply without a JSON object (empty or unparsable text) also counts as an error. Only the root
// object is asked for "errorCode".
bool IsLinkedInError(const TRpcReply& Reply) {
  return !Reply.Object() || Reply.Object()->GetValue("errorCode") != nullptr;
}

// This adds the transport status: a list reply with a failed status is an error even when its body
// is an object without "errorCode".
bool IsLinkedInListError(const TRpcReply& Reply) {
  return !Reply.Success() || IsLinkedInError(Reply);
}

// Every record is created here, so the getters never return nullptr. The same records are reused
// and overwritten by each call.
TWexCustomLinkedIn::TWexCustomLinkedIn(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      APIBase(std::string("https://") + kApiHost),
      FCompanyResults(std::make_unique<TCompanyResults>()),
      FCompany(std::make_unique<TLinkedInCompany>()),
      FProfile(std::make_unique<TLinkedInProfile>()),
      FJob(std::make_unique<TLinkedInJob>()),
      FPeopleResults(std::make_unique<TPeopleResults>()),
      FJobResults(std::make_unique<TJobResults>()),
      FDefaultProfile(std::make_unique<TLinkedInProfile>()),
      FConnections(std::make_unique<TLinkedInConnections>()),
      FProfileFields(std::make_unique<TStringList>()) {
  for (const char* field : kProfileFields) FProfileFields->Add(field);
}

TWexCustomLinkedIn::~TWexCustomLinkedIn() = default;

void TWexCustomLinkedIn::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  for (const char* scope : {"r_basicprofile", "r_emailaddress", "w_share"}) Scopes()->Add(scope);
  App()->Service = "LinkedIn";
  App()->DevURL = kDevURL;
  App()->SetCallBackURL("http://127.0.0.1:8888");
  App()->CallBackPort = 8888;
}

// Packs four byte values with MakeWord and MakeLong into the single 32-bit version number.
std::uint32_t TWexCustomLinkedIn::GetVersionNr() const {
  return MakeLong(MakeWord(4, 1), MakeWord(0, 1));
}

// Assign copies the items, so Value stays the caller's and the Connections object itself is never
// replaced.
void TWexCustomLinkedIn::SetConnections(const TLinkedInConnections* Value) {
  if (Value != nullptr) FConnections->Assign(Value);
}

// Example: fields "id" and "first-name" give "id,first-name". An empty ProfileFields gives an
// empty text.
std::string TWexCustomLinkedIn::SelectorText() const {
  std::string text;
  for (int i = 0; i < FProfileFields->Count(); ++i)
    text += (i == 0 ? "" : ",") + FProfileFields->Strings(i);
  return text;
}

std::string TWexCustomLinkedIn::ApiUrl(const std::string& PathAndQuery) const {
  std::string url = APIBase + "/v1/" + PathAndQuery;
  // Example: "people/~/connections" gets "?oauth2_access_token=...", while a path already holding
  // "?", such as "people?x=1", gets "&oauth2_access_token=..." instead. The token is
  // percent-encoded.
  url += PathAndQuery.find('?') == std::string::npos ? '?' : '&';
  return url + "oauth2_access_token=" + URLEncode(FToken_Access);
}

TRpcClient TWexCustomLinkedIn::Rpc(TRpcErrorRule IsError) {
  TRpcClient client(*this, IsError);
  client.Header("x-li-format", "json");
  return client;
}

bool TWexCustomLinkedIn::ApiPostXml(const std::string& Path, const std::string& Body) {
  // Content-Length is the body's byte count. Any status but 201, including 200, gives false.
  return TRpcClient(*this, IsLinkedInError)
             .Header("Content-type", "text/xml")
             .Header("Content-Length", IntToStr(Body.size()))
             .Send("POST", ApiUrl(Path), Body)
             .Status == 201;
}

bool TWexCustomLinkedIn::TestTokens() {
  // The base result is dropped. The answer is whether the signed-in member's profile could be
  // read.
  TCloudBaseWin::TestTokens();
  return GetDefaultProfile();
}

bool TWexCustomLinkedIn::GetDefaultProfile() {
  const TRpcReply reply = Rpc().Send("GET", ApiUrl("people/~:(" + SelectorText() + ")"));
  // Only a top-level "errorCode" is an error: a member may use the word in a profile text.
  if (IsLinkedInError(reply)) return false;
  ParseJSONProfile(FDefaultProfile.get(), reply.Object());
  return true;
}

TLinkedInProfile* TWexCustomLinkedIn::GetProfile(const std::string& ID) {
  const TRpcReply reply =
      Rpc().Send("GET", ApiUrl("people/id=" + URLEncode(ID) + ":(" + SelectorText() + ")"));
  // Only the presence of an object is checked, not "errorCode", so an error object is parsed into
  // the profile too. The same FProfile is returned every time and is overwritten by the next call.
  if (reply.Object()) ParseJSONProfile(FProfile.get(), reply.Object());
  return FProfile.get();
}

bool TWexCustomLinkedIn::GetConnections() {
  // FilledWhole runs the lambda, which appends to Connections. When the lambda raises,
  // GetConnections answers false with Connections as it was.
  return FilledWhole(*FConnections, [&] {
    const TRpcReply reply = SendListingItem(Rpc(IsLinkedInListError),
                                            TRpcRequest("GET", ApiUrl("people/~/connections")));
    // The list carries its "_total" and leaves "values" out when it is empty.
    const auto* total = dynamic_cast<const TJSONNumber*>(GetJSONMember(reply.Object(), "_total"));
    const TJSONArray* values = ListingItems(reply, "values", laNoItems);
    // Example: "_total": 0 without "values" is an empty list and passes. "_total": 3 without
    // "values", or no number "_total" at all, raises.
    if (total == nullptr || (values == nullptr && total->AsInt64() != 0)) RaiseNotAListing(reply);
    for (const TJSONObject* item : EachJSONObject(values)) {
      // Each object element gets a new appended item, and only these six fields are read from the
      // short connection record.
      TLinkedInProfile* profile = FConnections->Add()->Profile();
      profile->FirstName = GetJSONText(item, "firstName");
      profile->LastName = GetJSONText(item, "lastName");
      profile->Industry = GetJSONText(item, "industry");
      profile->ID = GetJSONText(item, "id");
      profile->Headline = GetJSONText(item, "headline");
      profile->PictureURL = GetJSONText(item, "pictureUrl");
    }
  });
}

// Builds the seven OAuth 1.0a parameters and signs them with the app secret and
// FToken_Auth_Secret. It sends them in the Authorization header and as the encoded body, then
// stores the returned token pair.
void TWexCustomLinkedIn::GetAuthToken() {
  const std::string url = APIBase + kAccessTokenPath;
  TOAuthParams params = {{"oauth_consumer_key", App()->Key()},
                         {"oauth_nonce", GenerateNonce()},
                         {"oauth_signature_method", "HMAC-SHA1"},
                         {"oauth_timestamp", GenerateTimeStamp()},
                         {"oauth_token", FToken_Auth},
                         {"oauth_verifier", Verifier},
                         {"oauth_version", "1.0"}};
  // Cleared first so RequestParams holds exactly this request's parameters, as name=value lines.
  RequestParams()->Clear();
  for (const auto& [name, value] : params) RequestParams()->Add(name + "=" + value);
  // Normalized before the signature is appended, so the body carries the seven parameters without
  // oauth_signature.
  const std::string paramText = internal::OAuthNormalizeParams(params);
  const std::string signature =
      OAuth1Signature("POST", url, params, App()->Secret(), FToken_Auth_Secret);
  // The header lists the parameters in this order, the signature last.
  params.emplace_back("oauth_signature", signature);

  TRpcRequest request;
  request.Verb = "POST";
  request.Url = url;
  AddHeader(request.Headers, "Authorization", OAuth1HeaderValue(params));
  request.Body = HTTPEncode(paramText);

  request.CarriesTokens = true;
  const TRpcReply reply = SendRpc(*this, request);
  // A reply lacking "oauth_token" anywhere in its text leaves both tokens as they were and fires
  // no event.
  if (reply.Text.find("oauth_token") == std::string::npos) return;
  std::string token, secret;
  for (const auto& [name, value] : internal::OAuthParseParamText(reply.Text)) {
    // The first occurrence of each name wins over duplicates. A missing "oauth_token_secret"
    // stores an empty secret.
    if (name == "oauth_token" && token.empty()) token = value;
    if (name == "oauth_token_secret" && secret.empty()) secret = value;
  }
  FToken_Access = token;
  FToken_Access_Secret = secret;
  DoReceivedAccessToken();
}

}  // namespace nephora::linkedin
