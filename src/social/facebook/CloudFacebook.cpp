/*
 * Builds the OAuth consent address and starts the loopback sign-in. DoAuth hands FSignIn a setup
 * of callbacks: the base class's DoAuth, the address from ConsentURL and GetAuthToken for the code
 * exchange, marked to run on the main thread. FAuthState is shared by pointer, so the address
 * carries the state the sign-in holds.
 */
#include "social/facebook/CloudFacebook.h"

#include "core/convert/CloudEncoders.h"

namespace nephora::facebook {

TWexFacebook::TWexFacebook(TComponent* AOwner) : TWexCustomFacebook(AOwner) {}

TWexFacebook::~TWexFacebook() = default;

std::string TWexFacebook::ConsentURL() const {
  // The state goes after the scope list, which keeps its documented form.
  return "https://www.facebook.com/dialog/oauth?client_id=" + URLEncode(App()->Key()) +
         "&redirect_uri=" + URLEncode(App()->CallBackURL()) +
         "&response_type=code&scope=" + ScopeParamText(",", true) + "&state=" + FAuthState;
}

void TWexFacebook::DoAuth() {
  TOAuth2LoopbackSetup setup;
  setup.Prepare = [this] { TWexCustomFacebook::DoAuth(); };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return ConsentURL(); };
  setup.ExternalBrowser = ExternalBrowser;
  setup.ExchangeOn = etMainThread;
  setup.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(setup);
}

}  // namespace nephora::facebook
