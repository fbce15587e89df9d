#include "social/instagram/CloudInstagram.h"

#include "core/convert/CloudEncoders.h"
#include "platform/ui/Browser.h"

namespace nephora::instagram {

TWexInstagram::TWexInstagram(TComponent* AOwner)
    : TOAuth2PassiveSignIn<TWexCustomInstagram>(AOwner) {}

TWexInstagram::~TWexInstagram() = default;

std::string TWexInstagram::AuthURL() const {
  return "https://" + APIHost + "/oauth/authorize?client_id=" + URLEncode(App()->Key()) +
         "&response_type=code&redirect_uri=" + URLEncode(FixedLoopbackRedirect()) +
         "&scope=" + ScopeParamText("+", true) + "&state=" + URLEncode(FAuthState);
}

void TWexInstagram::DoAuth() {
  // Neither the key check nor the emptied tokens of the inherited DoAuth: the stored tokens
  // stay until a new access token replaces them.
  const std::string redirect = FixedLoopbackRedirect();
  TOAuth2WindowSpec spec;
  spec.Prepare = [this] { SetIEEmulation(); };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return AuthURL(); };
  spec.RedirectURL = redirect;
  spec.TokenEndpoint = {APIHost, "/oauth/access_token"};
  spec.ExchangeForm = {{"code", ""},
                       {"client_id", App()->Key()},
                       {"client_secret", App()->Secret()},
                       {"redirect_uri", redirect},
                       {"grant_type", "authorization_code"}};
  spec.IgnoreForeignState = true;
  StartPassiveSignIn(spec);
}

void TWexInstagram::Logout() {
  TWexCustomInstagram::Logout();
  const std::string page = "https://" + WebHost + "/accounts/logout/";
  if (FUsedBrowser != nullptr)
    FUsedBrowser->Navigate(page);
  else
    HttpsGet(page);
}

}  // namespace nephora::instagram
