/*
 * Starts the Outlook sign-in by filling a window spec and handing it to FSignIn, which then drives
 * the consent page, the redirect and the code exchange. The browser control's two navigation
 * events are forwarded to the same FSignIn, so the sign-in sees every address the browser visits.
 * The code is exchanged at IdentityHost's token endpoint with the client secret, and tokens handed
 * over directly in the redirect are also accepted.
 */
#include "core/CloudOutlookWin.h"

namespace nephora {

TCloudOutlookWin::~TCloudOutlookWin() = default;

void TCloudOutlookWin::DoAuth() {
  TOAuth2WindowSpec spec;
  // The qualified call is non-virtual, so Prepare runs the base class's DoAuth and not this
  // override again.
  spec.Prepare = [this] { TCloudCustomOutlook::DoAuth(); };
  spec.State = &FAuthState;
  // Held as a function, so the consent address is built when the sign-in asks for it rather than
  // when the spec is filled.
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
  spec.OnBeforeNavigate = TWebBrowserBeforeNavigate2(this, &TCloudOutlookWin::BeforeNavigate2);
  spec.OnNavigateComplete =
      TWebBrowserNavigateComplete2(this, &TCloudOutlookWin::NavigateComplete2);
  FSignIn.Start(spec);
}

void TCloudOutlookWin::BeforeNavigate2(TObject* /*ASender*/, TObject* /*pDisp*/,
                                       const std::string& URL, int /*Flags*/,
                                       const std::string& /*TargetFrameName*/,
                                       const std::string& /*PostData*/,
                                       const std::string& /*Headers*/, bool& /*Cancel*/) {
  // Only the address is passed on; Cancel is left untouched, so the navigation itself goes ahead.
  FSignIn.BeforeNavigate(URL);
}

void TCloudOutlookWin::NavigateComplete2(TObject* /*ASender*/, TObject* /*pDisp*/,
                                         const std::string& URL) {
  FSignIn.NavigateComplete(URL);
}

}  // namespace nephora
