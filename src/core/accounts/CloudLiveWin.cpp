/*
 * Starts the Live sign-in by filling a TOAuth2WindowSetup and passing it to StartWindowSignIn,
 * whose navigation handlers catch the redirect.
 */
#include "core/accounts/CloudLiveWin.h"

namespace nephora {

void TCloudLiveWin::DoAuth() {
  TOAuth2WindowSetup setup;
  setup.Prepare = [this] { TCloudCustomLive::DoAuth(); };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return GetAuthURL(); };
  // This uses the component's CallBackURL, not App.CallBackURL as the Outlook sign-in does.
  setup.RedirectURL = CallBackURL;
  setup.TokenEndpoint = {AccountHost, "/oauth20_token.srf"};
  setup.ExchangeForm = {{"client_id", App()->Key()},
                        {"code", ""},
                        {"redirect_uri", CallBackURL},
                        {"grant_type", "authorization_code"}};
  setup.ImplicitTokens = true;
  StartWindowSignIn(setup);
}

}  // namespace nephora
