/*
 * Builds Google's OAuth 2.0 consent address and code-exchange form, and feeds them into the kit's
 * loopback sign-in. DoAuth fills a TOAuth2LoopbackSetup and hands it to FSignIn. ConsentURL is a
 * callback, so the address is built only when the kit asks for it. It then carries whatever
 * FAuthState holds, which the kit reaches through the State pointer. Logout runs the inherited
 * logout and then ends the browser session at the accounts host.
 */
#include "core/accounts/CloudGoogleWin.h"

namespace nephora {

TCloudGoogleWin::TCloudGoogleWin(TComponent* AOwner) : TCloudCustomGoogle(AOwner) {}

TCloudGoogleWin::~TCloudGoogleWin() = default;

std::string GoogleConsentURL(const TCloudBase& Component, std::string_view AccountsHost,
                             std::string_view State, std::string_view LocaleParam) {
  // LocaleParam is appended exactly as given, so it must be empty or start with "&". Scopes "a"
  // and "b" give "scope=a+b", while the state goes in unencoded.
  return "https://" + std::string(AccountsHost) + "/o/oauth2/auth" +
         "?scope=" + Component.ScopeParamText("+", true) + "&state=" + std::string(State) +
         "&redirect_uri=" + URLEncode(Component.App()->CallBackURL()) + "&response_type=code" +
         "&client_id=" + URLEncode(Component.App()->Key()) + "&approval_prompt=force" +
         "&access_type=offline" + std::string(LocaleParam);
}

TOAuth2Form GoogleExchangeForm(const TCloudBase& Component) {
  return {{"code", ""},
          {"client_id", Component.App()->Key()},
          {"client_secret", Component.App()->Secret()},
          {"redirect_uri", Component.App()->CallBackURL()},
          {"grant_type", "authorization_code"}};
}

std::string TCloudGoogleWin::AuthorizationURL() const {
  return GoogleConsentURL(*this, kGoogleAccountsHost, FAuthState, GetLocaleParam());
}

void TCloudGoogleWin::DoAuth() {
  TOAuth2LoopbackSetup setup;
  // Prepare wraps the inherited DoAuth, which raises without App.Key and clears the stored tokens.
  setup.Prepare = [this] {
    TCloudCustomGoogle::DoAuth();
    SetIEEmulation();
  };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return AuthorizationURL(); };
  setup.ExternalBrowser = ExternalBrowser;
  setup.ExchangeOn = etListenerThread;
  setup.TokenEndpoint = {kGoogleAccountsHost, kGoogleTokenResource};
  // Key, secret and callback address are read when DoAuth runs, not when the code arrives.
  setup.ExchangeForm = GoogleExchangeForm(*this);
  FSignIn.Start(setup);
}

void TCloudGoogleWin::Logout() {
  TCloudCustomGoogle::Logout();
  HttpsGet(std::string("https://") + kGoogleAccountsHost + "/logout");
}

}  // namespace nephora
