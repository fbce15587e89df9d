/*
 * Gives TWexGDrive its Google sign-in: the consent address with the locale parameter, and DoAuth,
 * which fills a loopback setup and hands it to FSignIn.
 */
#include "storage/gdrive/CloudGDrive.h"

#include "core/accounts/CloudGoogleWin.h"

namespace nephora::gdrive {

TWexGDrive::TWexGDrive(TComponent* AOwner) : TWexCustomGDrive(AOwner) {}

TWexGDrive::~TWexGDrive() = default;

std::string TWexGDrive::GetLocaleParam() const {
  return GoogleLocaleParam(Locale);
}

std::string TWexGDrive::AuthorizationURL() const {
  return GoogleConsentURL(*this, AccountsHost, FAuthState, GetLocaleParam());
}

void TWexGDrive::DoAuth() {
  TOAuth2LoopbackSetup setup;
  setup.Prepare = [this] {
    TWexCustomGDrive::DoAuth();
    SetIEEmulation();
  };
  setup.State = &FAuthState;
  // A lambda, so the address is built when the sign-in asks for it, with FAuthState as it then
  // stands.
  setup.ConsentURL = [this] { return AuthorizationURL(); };
  setup.ExternalBrowser = ExternalBrowser;
  setup.LoopbackCallBackOnly = true;
  setup.ExchangeOn = etListenerThread;
  setup.TokenEndpoint = {AccountsHost, "/o/oauth2/token"};
  setup.ExchangeForm = GoogleExchangeForm(*this);
  FSignIn.Start(setup);
}

}  // namespace nephora::gdrive
