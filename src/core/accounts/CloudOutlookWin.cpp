/*
 * Starts the Outlook sign-in through StartWindowSignIn. The TOAuth2WindowSetup's callbacks run the
 * inherited DoAuth and build the consent address.
 */
#include "core/accounts/CloudOutlookWin.h"

namespace nephora {

void TCloudOutlookWin::DoAuth() {
  TOAuth2WindowSetup setup;
  setup.Prepare = [this] { TCloudCustomOutlook::DoAuth(); };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return GetAuthURL(); };
  setup.RedirectURL = App()->CallBackURL();
  // The code goes to the identity host's v2.0 token path. This form sends the client secret, which
  // Live's form leaves out.
  setup.TokenEndpoint = {IdentityHost, "/common/oauth2/v2.0/token"};
  setup.ExchangeForm = {{"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"code", ""},
                        {"redirect_uri", App()->CallBackURL()},
                        {"access_type", "offline"},
                        {"approval_prompt", "force"},
                        {"grant_type", "authorization_code"}};
  setup.ImplicitTokens = true;
  StartWindowSignIn(setup);
}

}  // namespace nephora
