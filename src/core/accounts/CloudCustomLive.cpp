/*
 * Runs the Microsoft Live account's OAuth 2.0 operations. The access token usually travels in the
 * address: SignURL appends it to "me" and listing addresses, while LiveBearerRpc also sends it as
 * a bearer header. RefreshAccess trades the refresh token at AccountHost. GetUserInfo fills the
 * owned profile from "me", and ReadLiveListing hands each item of a one-reply listing to a
 * callback. IsLiveError is the shared error rule of the RPC clients.
 */
#include "core/accounts/CloudCustomLive.h"

#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace live {

bool IsLiveError(const TRpcReply& Reply) {
  // A missing JSON body is not an error, so a 204 passes; only a failed status or an "error"
  // member fails.
  return !Reply.Success() ||
         (Reply.Object() != nullptr && Reply.Object()->GetValue("error") != nullptr);
}

void TLiveProfile::FromJSON(const TJSONObject* jo) {
  ID = GetJSONPropCheck(jo, "id");
  FirstName = GetJSONPropCheck(jo, "first_name");
  LastName = GetJSONPropCheck(jo, "last_name");
  FullName = GetJSONPropCheck(jo, "name");
  Link = GetJSONPropCheck(jo, "link");
  Locale = GetJSONPropCheck(jo, "locale");
  const std::string updated = GetJSONText(jo, "updated_time");
  // Updated keeps its old value when the text is empty or absent.
  if (!updated.empty()) Updated = IsoToDateTime(updated);
  const std::string gender = GetJSONText(jo, "gender");
  Gender = gender == "female" ? geFemale : gender == "male" ? geMale : geNotSpecified;
  // StrToIntDef turns a missing or non-numeric part into 0.
  BirthDay = StrToIntDef(GetJSONText(jo, "birth_day"), 0);
  BirthMonth = StrToIntDef(GetJSONText(jo, "birth_month"), 0);
  BirthYear = StrToIntDef(GetJSONText(jo, "birth_year"), 0);
  // Email changes only when "emails" is an object holding "account"; otherwise it keeps its old
  // value.
  if (const auto* emails = dynamic_cast<const TJSONObject*>(TCloudBase::GetJSONValue(jo, "emails")))
    if (TCloudBase::GetJSONValue(emails, "account") != nullptr)
      Email = GetJSONText(emails, "account");
}

}  // namespace live

TCloudCustomLive::TCloudCustomLive(TComponent* AOwner)
    : TCloudBaseWin(AOwner), FProfile(std::make_unique<live::TLiveProfile>()) {}

TCloudCustomLive::~TCloudCustomLive() {
  FProfile.reset();
}

std::uint32_t TCloudCustomLive::GetVersionNr() const {
  return MakeLong(MakeWord(0, 3), MakeWord(0, 1));
}

TRpcClient TCloudCustomLive::LiveRpc() {
  TRpcClient client(*this, live::IsLiveError);
  client.Base(APIBase);
  return client;
}

TRpcClient TCloudCustomLive::LiveBearerRpc(bool JsonBody) {
  TRpcClient client = LiveRpc();
  client.Bearer(FToken_Access);
  if (JsonBody) client.Header("Content-Type", "application/json");
  return client;
}

void TCloudCustomLive::ReadLiveListing(const std::string& Url,
                                       const std::function<void(const TJSONObject& Item)>& Read) {
  // The listing is one reply with no paging. ListingObjects checks every element before the loop
  // starts, so a bad element raises before Read runs even once.
  const TRpcReply reply = SendListingItem(LiveRpc(), TRpcRequest("GET", Url));
  for (const TJSONObject* item : ListingObjects(*this, ListingItems(reply, "data"), "Live listing"))
    Read(*item);
}

std::string TCloudCustomLive::SignURL(const std::string& URL) const {
  // URL must already end in "?" or "&": APIBase + "me?" gives ".../v5.0/me?access_token=<encoded
  // token>".
  return URL + "access_token=" + URLEncode(FToken_Access);
}

std::string TCloudCustomLive::GetAuthURL() {
  // Scopes are joined by commas here, and the redirect is this class's CallBackURL, not App's.
  std::string url = "https://" + AccountHost +
                    "/oauth20_authorize.srf?client_id=" + URLEncode(App()->Key()) +
                    "&response_type=code" + "&scope=" + URLEncode(ScopeParamText(",", false)) +
                    "&redirect_uri=" + URLEncode(CallBackURL);
  if (!FAuthState.empty()) url += "&state=" + URLEncode(FAuthState);
  return url;
}

bool TCloudCustomLive::TestTokens() {
  const std::unique_ptr<TJSONObject> me = GetJSONObject(SignURL(APIBase + "me?"));
  return me != nullptr && !GetJSONText(me.get(), "id").empty() &&
         !GetJSONText(me.get(), "name").empty();
}

bool TCloudCustomLive::RefreshAccess() {
  if (FToken_Refresh.empty()) return false;
  // The request also sends the authorization code and a redirect on OlderAccountHost; only
  // reply.Access is kept, so FToken_Refresh keeps its value.
  const TOAuth2Tokens reply =
      RequestOAuth2Tokens(*this, {AccountHost, "/oauth20_token.srf"},
                          {{"client_id", App()->Key()},
                           {"client_secret", App()->Secret()},
                           {"code", FToken_Auth},
                           {"redirect_uri", "https://" + OlderAccountHost + "/desktop"},
                           {"grant_type", "refresh_token"},
                           {"refresh_token", FToken_Refresh}});
  if (!reply.Granted()) return false;
  FToken_Access = reply.Access;
  return true;
}

void TCloudCustomLive::Logout() {
  TCloudBaseWin::Logout();
  // The base logout runs first; the reply of the logout page is ignored.
  HttpsGet("https://" + AccountHost + "/oauth20_logout.srf");
}

void TCloudCustomLive::GetUserInfo() {
  const std::unique_ptr<TJSONObject> me = GetJSONObject(SignURL(APIBase + "me?"));
  if (me) FProfile->FromJSON(me.get());
}

std::string TCloudCustomLive::GetLocaleParam() const {
  static constexpr const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt-pt",
                                          "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  // Same range rule as Google, but index 7 is "pt-pt" and the key is "locale".
  const int i = static_cast<int>(Locale);
  if (i <= 0 || i >= static_cast<int>(std::size(codes))) return std::string();
  return std::string("&locale=") + codes[i];
}

}  // namespace nephora
