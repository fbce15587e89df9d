/*
 * Signs in to the Live account in a browser window. DoAuth fills a sign-in spec with the consent
 * page, redirect address, token endpoint and exchange form, then hands it to FSignIn. The two
 * browser events pass each address the window reaches on to FSignIn.
 */
#include "core/CloudLiveWin.h"

namespace nephora {

TCloudLiveWin::~TCloudLiveWin() = default;

void TCloudLiveWin::DoAuth() {
  TOAuth2WindowSpec spec;
  // The inherited DoAuth is handed over as Prepare instead of being called here, so FSignIn
  // decides when it runs.
  spec.Prepare = [this] { TCloudCustomLive::DoAuth(); };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return GetAuthURL(); };
  spec.RedirectURL = CallBackURL;
  spec.TokenEndpoint = {AccountHost, "/oauth20_token.srf"};
  // The "code" field is left empty here, and the form goes to FSignIn as a whole.
  spec.ExchangeForm = {{"client_id", App()->Key()},
                       {"code", ""},
                       {"redirect_uri", CallBackURL},
                       {"grant_type", "authorization_code"}};
  spec.ImplicitTokens = true;
  spec.OnBeforeNavigate = TWebBrowserBeforeNavigate2(this, &TCloudLiveWin::BeforeNavigate2);
  spec.OnNavigateComplete = TWebBrowserNavigateComplete2(this, &TCloudLiveWin::NavigateComplete2);
  FSignIn.Start(spec);
}

void TCloudLiveWin::BeforeNavigate2(TObject* /*ASender*/, TObject* /*pDisp*/,
                                    const std::string& URL, int /*Flags*/,
                                    const std::string& /*TargetFrameName*/,
                                    const std::string& /*PostData*/, const std::string& /*Headers*/,
                                    bool& /*Cancel*/) {
  // Only the address is forwarded. Cancel is left as it came, so this handler never stops a
  // navigation.
  FSignIn.BeforeNavigate(URL);
}

void TCloudLiveWin::NavigateComplete2(TObject* /*ASender*/, TObject* /*pDisp*/,
                                      const std::string& URL) {
  FSignIn.NavigateComplete(URL);
}

}  // namespace nephora
