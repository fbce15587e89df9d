#include "datastores/gdatastore/CloudGDataStore.h"

#include "core/accounts/CloudGoogleWin.h"

namespace nephora::gdatastore {

TWexGDataStore::TWexGDataStore(TComponent* AOwner) : TWexCustomGDataStore(AOwner) {}

TWexGDataStore::~TWexGDataStore() = default;

std::string TWexGDataStore::AuthorizationURL() const {
  return GoogleConsentURL(*this, AccountsHost, FAuthState, GetLocaleParam());
}

void TWexGDataStore::DoAuth() {
  TOAuth2LoopbackSpec spec;
  spec.Prepare = [this] { TWexCustomGDataStore::DoAuth(); };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return AuthorizationURL(); };
  spec.ExternalBrowser = ExternalBrowser;
  spec.ExchangeOn = etListenerThread;
  spec.TokenEndpoint = {AccountsHost, kGoogleTokenResource};
  spec.ExchangeForm = GoogleExchangeForm(*this);
  FSignIn.Start(spec);
}

void TWexGDataStore::Logout() {
  TWexCustomGDataStore::Logout();
  // The stored tokens go whatever the sign-out request does, so that the next Connect
  // cannot sign in silently with them.
  try {
    HttpsGet("https://" + AccountsHost + "/logout");
  } catch (...) {
    ClearTokens();
    throw;
  }
  ClearTokens();
}

}  // namespace nephora::gdatastore
