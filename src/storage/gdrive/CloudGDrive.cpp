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
  TOAuth2LoopbackSpec spec;
  spec.Prepare = [this] {
    TWexCustomGDrive::DoAuth();
    SetIEEmulation();
  };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return AuthorizationURL(); };
  spec.ExternalBrowser = ExternalBrowser;
  spec.LoopbackCallBackOnly = true;
  spec.ExchangeOn = etListenerThread;
  spec.TokenEndpoint = {AccountsHost, "/o/oauth2/token"};
  spec.ExchangeForm = GoogleExchangeForm(*this);
  FSignIn.Start(spec);
}

}  // namespace nephora::gdrive
