/*
 * Reads the Google account's replies as JSON objects and sends the access token as a bearer header
 * for the token test, the user profile and the RPC clients. RefreshAccess trades the refresh token
 * at the accounts host's token endpoint. GooglePageRequest and GoogleListingObjects work as a pair
 * over a paged listing: each page's "nextPageToken" becomes the Next of the following request, and
 * each page must name the listing's kind before its items are read. GoogleAccessTokenLifeTime asks
 * the tokeninfo service, and the locale helpers map TCloudLocale to the consent page's "hl" code.
 */
#include "core/accounts/CloudCustomGoogle.h"

#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"

namespace nephora {

namespace {

/// The reply parsed as a JSON object (byte-order mark skipped, TAB, LF and CR removed);
/// nullptr when it does not parse. Other JSON raises EInvalidCast when RaiseOnOther is set
/// and gives nullptr otherwise.
std::unique_ptr<TJSONObject> ReplyObject(std::string_view Reply, bool RaiseOnOther) {
  // Drops a UTF-8 byte-order mark first, so the parser starts at the JSON text itself.
  if (Reply.substr(0, 3) == "\xEF\xBB\xBF") Reply.remove_prefix(3);
  std::unique_ptr<TJSONValue> value = ParseJSONValue(TCloudBase::FixupJSON(Reply));
  if (!value) return nullptr;
  // Called only for its raise on JSON that is not an object; its result is dropped, and the
  // dynamic_cast below decides.
  if (RaiseOnOther) As<TJSONObject>(value.get());
  if (dynamic_cast<TJSONObject*>(value.get()) == nullptr) return nullptr;
  // The dynamic_cast above has checked the type, so the static_cast is valid; release hands
  // ownership from value to the returned pointer.
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release()));
}

TCoreCloudHeaders BearerHeader(const std::string& AccessToken) {
  TCoreCloudHeaders headers;
  AddHeader(headers, "Authorization", "Bearer " + AccessToken);
  return headers;
}

}  // namespace

void TGoogleProfile::FromJSON(const TJSONObject* jo) {
  ID = GetJSONPropCheck(jo, "id");
  FullName = GetJSONPropCheck(jo, "name");
  FirstName = GetJSONPropCheck(jo, "given_name");
  LastName = GetJSONPropCheck(jo, "family_name");
  Link = GetJSONPropCheck(jo, "link");
  const std::string gender = GetJSONPropCheck(jo, "gender");
  // The comparison is case-sensitive: "Male", a missing key or any other text gives ggNone.
  Gender = gender == "male" ? ggMale : gender == "female" ? ggFemale : ggNone;
  ImageURL = GetJSONPropCheck(jo, "picture");
  Email = GetJSONPropCheck(jo, "email");
  Locale = GetJSONPropCheck(jo, "locale");
  // Only a JSON true sets Verified; false, a string "true" or any other value clears it.
  if (const TJSONValue* v = TCloudBase::GetJSONValue(jo, "verified_email"))
    Verified = dynamic_cast<const TJSONTrue*>(v) != nullptr;
}

TCloudCustomGoogle::TCloudCustomGoogle(TComponent* AOwner)
    : TCloudBaseWin(AOwner), FProfile(std::make_unique<TGoogleProfile>()) {}

TCloudCustomGoogle::~TCloudCustomGoogle() {
  FProfile.reset();
}

void TCloudCustomGoogle::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  // Clears the inherited scopes first, so the consent asks for exactly these three.
  Scopes()->Clear();
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/userinfo.profile");
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/userinfo.email");
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/gmail.send");
  // The loopback callback and CallBackPort must name the same port (8888), or the redirect reaches
  // no listener.
  App()->SetCallBackURL("http://127.0.0.1:8888/");
  App()->CallBackPort = 8888;
}

std::uint32_t TCloudCustomGoogle::GetVersionNr() const {
  return MakeLong(MakeWord(0, 2), MakeWord(0, 1));
}

bool TCloudCustomGoogle::TestTokens() {
  const std::string reply =
      HttpsGet(std::string("https://") + kGoogleAPIHost + "/calendar/v3/users/me/settings",
               BearerHeader(FToken_Access));
  // RaiseOnOther is false, so a non-object reply answers false instead of raising; an object with
  // an empty "kind" is also false.
  const auto o = ReplyObject(reply, false);
  return o != nullptr && !GetJSONText(o.get(), "kind").empty();
}

bool TCloudCustomGoogle::RefreshAccess() {
  // Without a refresh token no request is sent.
  if (FToken_Refresh.empty()) return false;
  const TOAuth2Tokens reply =
      RequestOAuth2Tokens(*this, {kGoogleAccountsHost, kGoogleTokenResource},
                          {{"client_id", App()->Key()},
                           {"client_secret", App()->Secret()},
                           {"refresh_token", FToken_Refresh},
                           {"grant_type", "refresh_token"}});
  // JSON that is not the token object raises, as ReplyObject does with RaiseOnOther; every other
  // failure only returns false.
  if (reply.Reply == TOAuth2Tokens::rsOtherJSON) internal::RaiseInvalidCast();
  if (!reply.Granted()) return false;
  FToken_Access = reply.Access;
  return true;
}

void TCloudCustomGoogle::GetUserInfo() {
  const std::string reply =
      HttpsGet(std::string("https://") + kGoogleAPIHost + "/oauth2/v1/userinfo",
               BearerHeader(FToken_Access));
  // An empty reply leaves Profile unchanged; a non-empty reply that is JSON but not an object
  // raises.
  if (reply.empty()) return;
  const auto o = ReplyObject(reply, true);
  if (o && GetJSONValue(o.get(), "error") == nullptr) FProfile->FromJSON(o.get());
}

TRpcClient TCloudCustomGoogle::GoogleRpc(bool (*IsError)(const TRpcReply&), std::string Base,
                                         bool JsonType) {
  TRpcClient client(*this, IsError);
  client.Base(std::move(Base)).Bearer(FToken_Access);
  if (JsonType) client.Header("Content-Type", "application/json");
  return client;
}

bool IsGoogleError(const TRpcReply& Reply) {
  // Unlike the Live and Outlook rules, a reply without a JSON object body, such as an empty 204,
  // counts as an error here.
  return !Reply.Success() || Reply.Object() == nullptr ||
         Reply.Object()->GetValue("error") != nullptr;
}

TRpcRequest GooglePageRequest(const std::string& Url, const std::string& Next) {
  // Example: Url ".../events?maxResults=50" with Next "abc" gives
  // ".../events?maxResults=50&pageToken=abc"; without a '?' the separator is "?".
  if (Next.empty()) return TRpcRequest("GET", Url);
  return TRpcRequest("GET", Url + (Url.find('?') == std::string::npos ? "?" : "&") +
                                "pageToken=" + URLEncode(Next));
}

std::vector<const TJSONObject*> GoogleListingObjects(const TRpcReply& Page, std::string_view Kind,
                                                     std::string_view What,
                                                     std::string_view Member) {
  // The kind is checked before any item, so a page of another listing raises instead of yielding
  // foreign items; laNoItems lets a missing member count as an empty page.
  if (GetJSONString(Page.Object(), "kind") != Kind) RaiseNotAListing(Page);
  return ListingObjects(Page.Masker(), ListingItems(Page, Member, laNoItems), What);
}

std::int32_t GoogleAccessTokenLifeTime(TCloudBase& Component, std::string_view APIHost,
                                       const std::string& AccessToken) {
  // The token goes in a form body, so it never appears in an address or a log line.
  TRpcRequest request;
  request.Url = "https://" + std::string(APIHost) + "/oauth2/v1/tokeninfo";
  AddHeader(request.Headers, "Authorization", "Bearer " + AccessToken);
  AddHeader(request.Headers, "Content-Type", "application/x-www-form-urlencoded");
  request.Body = "access_token=" + URLEncode(AccessToken);
  const auto reply = TRpcClient(Component, IsGoogleError).Call(std::move(request));
  // A refused reply gives 0, which the caller cannot tell apart from an expired token.
  return reply ? TCloudBase::GetJSONInt(reply.get(), "expires_in") : 0;
}

std::string GoogleLocaleParam(TCloudLocale Locale) {
  static constexpr const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt",
                                          "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  const int i = static_cast<int>(Locale);
  // Index 0 (lcDefault) and any value past the table give an empty string; the table's order must
  // follow TCloudLocale's, so index 2 gives "&hl=nl".
  if (i <= 0 || i >= static_cast<int>(std::size(codes))) return std::string();
  return std::string("&hl=") + codes[i];
}

std::string TCloudCustomGoogle::GetLocaleParam() const {
  return GoogleLocaleParam(Locale);
}

}  // namespace nephora
