#include "datastores/gdatastore/CloudGDataStore.h"

#include "core/accounts/CloudGoogleWin.h"

namespace nephora::gdatastore {

TWexGDataStore::TWexGDataStore(TComponent* AOwner) : TWexCustomGDataStore(AOwner) {}

TWexGDataStore::~TWexGDataStore() = default;

std::string TWexGDataStore::AuthorizationURL() const {
  return GoogleConsentURL(*this, AccountsHost, FAuthState, GetLocaleParam());
}

void TWexGDataStore::DoAuth() {
  TOAuth2LoopbackSetup setup;
  setup.Prepare = [this] { TWexCustomGDataStore::DoAuth(); };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return AuthorizationURL(); };
  setup.ExternalBrowser = ExternalBrowser;
  setup.ExchangeOn = etListenerThread;
  setup.TokenEndpoint = {AccountsHost, kGoogleTokenResource};
  setup.ExchangeForm = GoogleExchangeForm(*this);
  FSignIn.Start(setup);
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
