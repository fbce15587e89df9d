#include "core/accounts/CloudOutlookWin.h"

namespace nephora {

void TCloudOutlookWin::DoAuth() {
  TOAuth2WindowSpec spec;
  spec.Prepare = [this] { TCloudCustomOutlook::DoAuth(); };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return GetAuthURL(); };
  spec.RedirectURL = App()->CallBackURL();
  spec.TokenEndpoint = {IdentityHost, "/common/oauth2/v2.0/token"};
  spec.ExchangeForm = {{"client_id", App()->Key()},
                       {"client_secret", App()->Secret()},
                       {"code", ""},
                       {"redirect_uri", App()->CallBackURL()},
                       {"access_type", "offline"},
                       {"approval_prompt", "force"},
                       {"grant_type", "authorization_code"}};
  spec.ImplicitTokens = true;
  StartWindowSignIn(spec);
}

}  // namespace nephora
