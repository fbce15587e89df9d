/*
 * Implements the sign-in half of TWexInstagram: it builds the consent page address and hands a
 * passive OAuth 2 window setup to StartPassiveSignIn, which carries out the wait, the state check
 * and the code exchange. Logout signs out in the component first and then opens the service's
 * logout page on the web host.
 */
#include "social/instagram/CloudInstagram.h"

#include "core/convert/CloudEncoders.h"
#include "platform/ui/Browser.h"

namespace nephora::instagram {

TWexInstagram::TWexInstagram(TComponent* AOwner)
    : TOAuth2PassiveSignIn<TWexCustomInstagram>(AOwner) {}

TWexInstagram::~TWexInstagram() = default;

std::string TWexInstagram::AuthURL() const {
  // The client key, the fixed loopback redirect and the state are percent-encoded, and
  // ScopeParamText joins the scopes with "+".
  return "https://" + APIHost + "/oauth/authorize?client_id=" + URLEncode(App()->Key()) +
         "&response_type=code&redirect_uri=" + URLEncode(FixedLoopbackRedirect()) +
         "&scope=" + ScopeParamText("+", true) + "&state=" + URLEncode(FAuthState);
}

void TWexInstagram::DoAuth() {
  // Neither the key check nor the emptied tokens of the inherited DoAuth: the stored tokens
  // stay until a new access token replaces them.
  const std::string redirect = FixedLoopbackRedirect();
  TOAuth2WindowSetup setup;
  // Prepare sets the browser emulation before the consent page is shown.
  setup.Prepare = [this] { SetIEEmulation(); };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return AuthURL(); };
  setup.RedirectURL = redirect;
  setup.TokenEndpoint = {APIHost, "/oauth/access_token"};
  // The redirect sent in the exchange is the same string as the one in the consent address, read
  // once above.
  setup.ExchangeForm = {{"code", ""},
                        {"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"redirect_uri", redirect},
                        {"grant_type", "authorization_code"}};
  // A navigation carrying another state or none is ignored rather than treated as a denial.
  setup.IgnoreForeignState = true;
  StartPassiveSignIn(setup);
}

void TWexInstagram::Logout() {
  // The base Logout runs first, so its work is done even if opening the page below raises.
  TWexCustomInstagram::Logout();
  const std::string page = "https://" + WebHost + "/accounts/logout/";
  // FUsedBrowser is set only while the sign-in window is open; otherwise the page is fetched by a
  // GET and its reply is dropped.
  if (FUsedBrowser != nullptr)
    FUsedBrowser->Navigate(page);
  else
    HttpsGet(page);
}

}  // namespace nephora::instagram
