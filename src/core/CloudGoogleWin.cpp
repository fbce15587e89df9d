/*
 * Gives TCloudCustomGoogle a sign-in through FSignIn. DoAuth fills a loopback spec with the base
 * preparation, the consent address, the token endpoint and the exchange form, then starts it. The
 * spec keeps a pointer to FAuthState, the same member AuthorizationURL puts into the address.
 */
#include "core/CloudGoogleWin.h"

namespace nephora {

TCloudGoogleWin::TCloudGoogleWin(TComponent* AOwner) : TCloudCustomGoogle(AOwner) {}

TCloudGoogleWin::~TCloudGoogleWin() = default;

std::string TCloudGoogleWin::AuthorizationURL() const {
  return std::string("https://") + kGoogleAccountsHost + "/o/oauth2/auth" +
         "?scope=" + ScopeParamText("+", true) + "&state=" + FAuthState +
         "&redirect_uri=" + URLEncode(App()->CallBackURL()) + "&response_type=code" +
         "&client_id=" + URLEncode(App()->Key()) + "&approval_prompt=force" +
         "&access_type=offline" + GetLocaleParam();
}

void TCloudGoogleWin::DoAuth() {
  TOAuth2LoopbackSpec spec;
  // Prepare and ConsentURL capture this, so the component must outlive the sign-in it starts.
  spec.Prepare = [this] {
    TCloudCustomGoogle::DoAuth();
    SetIEEmulation();
  };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return AuthorizationURL(); };
  spec.ExternalBrowser = ExternalBrowser;
  // The code exchange happens on the listener's thread, not on the main thread.
  spec.ExchangeOn = etListenerThread;
  spec.TokenEndpoint = {kGoogleAccountsHost, kGoogleTokenResource};
  spec.ExchangeForm = {{"code", ""},
                       {"client_id", App()->Key()},
                       {"client_secret", App()->Secret()},
                       {"redirect_uri", App()->CallBackURL()},
                       {"grant_type", "authorization_code"}};
  FSignIn.Start(spec);
}

void TCloudGoogleWin::Logout() {
  TCloudCustomGoogle::Logout();
  HttpsGet(std::string("https://") + kGoogleAccountsHost + "/logout");
}

}  // namespace nephora
