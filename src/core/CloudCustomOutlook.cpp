/*
 * Builds the Outlook account's requests on top of TCloudBaseWin. The consent address and the token
 * refresh both go to IdentityHost and use the application key and the callback address. Me sends a
 * bearer GET to APIBase plus "me" and answers the parsed object. TestTokens and GetUserInfo both
 * go through Me: the first checks the object for "Id" and "EmailAddress", the second fills the
 * owned profile. AfterConstruction sets the callback address after the base's own setup, so the
 * consent and refresh requests use that address.
 */
#include "core/CloudCustomOutlook.h"

#include "core/CloudOAuth2.h"
#include "platform/Json.h"
#include "platform/SysUtils.h"

namespace nephora {

namespace outlook {

void TOutlookProfile::FromJSON(const TJSONObject* jo) {
  ID = GetJSONPropCheck(jo, "Id");
  Email = TCloudBase::GetJSONProp(jo, "EmailAddress");
  DisplayName = TCloudBase::GetJSONProp(jo, "DisplayName");
}

}  // namespace outlook

TCloudCustomOutlook::TCloudCustomOutlook(TComponent* AOwner)
    : TCloudBaseWin(AOwner), FProfile(std::make_unique<outlook::TOutlookProfile>()) {}

TCloudCustomOutlook::~TCloudCustomOutlook() {
  FProfile.reset();
}

void TCloudCustomOutlook::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  // The page for native clients: the code stays in the address, which the browser control
  // reads, and no web server receives it.
  App()->SetCallBackURL("https://" + IdentityHost + "/common/oauth2/nativeclient");
}

std::uint32_t TCloudCustomOutlook::GetVersionNr() const {
  return MakeLong(MakeWord(0, 1), MakeWord(0, 1));
}

std::string TCloudCustomOutlook::GetAuthURL() {
  std::string url = "https://" + IdentityHost +
                    "/common/oauth2/v2.0/authorize?client_id=" + URLEncode(App()->Key()) +
                    "&response_type=code" + "&scope=" + URLEncode(ScopeParamText(" ", false)) +
                    "&redirect_uri=" + URLEncode(App()->CallBackURL());
  // With no sign-in state set, the state parameter is left out of the address rather than sent
  // empty.
  if (!FAuthState.empty()) url += "&state=" + URLEncode(FAuthState);
  return url + "&access_type=offline&approval_prompt=force" + GetLocaleParam();
}

std::unique_ptr<TJSONObject> TCloudCustomOutlook::Me() {
  TCoreCloudHeaders headers;
  AddHeader(headers, "Authorization", "Bearer " + FToken_Access);
  const std::string reply = HttpsGet(APIBase + "me", headers);
  std::string_view text = reply;
  // A leading three-byte marker, when the reply starts with it, is skipped so that the parser
  // starts at the object's first character.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::unique_ptr<TJSONValue> value = ParseJSONValue(SanitizeUTF8(text));
  // Anything but an object, a null value included, answers nullptr. Ownership moves over only
  // after the type check, so the parsed value is freed on every other path.
  if (dynamic_cast<TJSONObject*>(value.get()) == nullptr) return nullptr;
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release()));
}

bool TCloudCustomOutlook::TestTokens() {
  const std::unique_ptr<TJSONObject> me = Me();
  // The checks short-circuit: a null reply never reaches GetJSONProp, and an empty "Id" skips the
  // email lookup.
  return me != nullptr && !GetJSONProp(me.get(), "Id").empty() &&
         !GetJSONProp(me.get(), "EmailAddress").empty();
}

bool TCloudCustomOutlook::RefreshAccess() {
  // Without a refresh token, no request is sent and false comes back.
  if (FToken_Refresh.empty()) return false;
  const TOAuth2Tokens reply =
      RequestOAuth2Tokens(*this, {IdentityHost, "/common/oauth2/v2.0/token"},
                          {{"client_id", App()->Key()},
                           {"client_secret", App()->Secret()},
                           {"code", FToken_Auth},
                           {"redirect_uri", App()->CallBackURL()},
                           {"grant_type", "refresh_token"},
                           {"refresh_token", FToken_Refresh}});
  // Only the access token is taken from a granted reply; FToken_Refresh keeps its value whatever
  // else the reply holds.
  if (!reply.Granted()) return false;
  FToken_Access = reply.Access;
  return true;
}

void TCloudCustomOutlook::Logout() {
  TCloudBaseWin::Logout();
  // The base logout runs first; the reply of the logout page is not looked at.
  HttpsGet("https://" + AccountHost + "/oauth20_logout.srf");
}

void TCloudCustomOutlook::GetUserInfo() {
  // When Me yields no object, the profile keeps its previous values.
  if (const std::unique_ptr<TJSONObject> me = Me()) FProfile->FromJSON(me.get());
}

std::string TCloudCustomOutlook::GetLocaleParam() const {
  static constexpr const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt",
                                          "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  const int i = static_cast<int>(Locale);
  // Locale's value is an index into codes. 0 and any value outside 0..15 give an empty string, so
  // no market is sent. For example, value 3 gives "&mkt=de".
  if (i <= 0 || i >= static_cast<int>(std::size(codes))) return std::string();
  return std::string("&mkt=") + codes[i];
}

}  // namespace nephora
