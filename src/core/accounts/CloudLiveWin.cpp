#include "core/accounts/CloudLiveWin.h"

namespace nephora {

void TCloudLiveWin::DoAuth() {
  TOAuth2WindowSpec spec;
  spec.Prepare = [this] { TCloudCustomLive::DoAuth(); };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return GetAuthURL(); };
  spec.RedirectURL = CallBackURL;
  spec.TokenEndpoint = {AccountHost, "/oauth20_token.srf"};
  spec.ExchangeForm = {{"client_id", App()->Key()},
                       {"code", ""},
                       {"redirect_uri", CallBackURL},
                       {"grant_type", "authorization_code"}};
  spec.ImplicitTokens = true;
  StartWindowSignIn(spec);
}

}  // namespace nephora
