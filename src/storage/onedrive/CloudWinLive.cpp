/*
 * Builds the OneDrive consent address and hands the sign-in window or browser its redirect
 * address, token endpoint and code-exchange form.
 */
#include "storage/onedrive/CloudWinLive.h"

#include "core/convert/CloudEncoders.h"

namespace nephora::onedrive {

std::string TWexSkyDrive::RedirectURL() const {
  return App()->CallBackURL().empty() ? FCallBackURL : App()->CallBackURL();
}

std::string TWexSkyDrive::GetAuthURL() const {
  // The scopes are sent joined by commas.
  std::string url = "https://" + AccountHost +
                    "/oauth20_authorize.srf?client_id=" + URLEncode(App()->Key()) +
                    "&response_type=code" + "&scope=" + URLEncode(ScopeParamText(",", false)) +
                    "&redirect_uri=" + URLEncode(App()->CallBackURL());
  // The state goes in only when one is set, so an empty FAuthState adds no parameter.
  if (!FAuthState.empty()) url += "&state=" + URLEncode(FAuthState);
  return url;
}

void TWexSkyDrive::DoAuth() {
  TOAuth2WindowSetup setup;
  setup.Prepare = [this] { TWexCustomSkyDrive::DoAuth(); };
  setup.State = &FAuthState;
  // ConsentURL is a callable, so the address is built when the window asks for it and carries the
  // state FAuthState holds at that moment.
  setup.ConsentURL = [this] { return GetAuthURL(); };
  setup.RedirectURL = RedirectURL();
  setup.TokenEndpoint = {AccountHost, "/oauth20_token.srf"};
  setup.ExchangeForm = {{"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"code", ""},
                        {"redirect_uri", RedirectURL()},
                        {"grant_type", "authorization_code"}};
  setup.ImplicitTokens = true;
  StartWindowSignIn(setup);
}

}  // namespace nephora::onedrive
