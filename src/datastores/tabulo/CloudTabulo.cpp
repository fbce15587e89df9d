/*
 * Sets the Tabulo component's loopback callback defaults, builds the login page address and hands
 * DoAuth's sign-in setup to FSignIn. The setup's callbacks call back into this component. The
 * sign-in reaches FAuthState through setup.State, and AuthorizationURL appends that same state to
 * the address.
 */
#include "datastores/tabulo/CloudTabulo.h"

#include "core/base/CloudApp.h"
#include "core/convert/CloudEncoders.h"

namespace nephora::tabulo {

TWexTabulo::TWexTabulo(TComponent* AOwner) : TWexCustomTabulo(AOwner) {}

TWexTabulo::~TWexTabulo() = default;

void TWexTabulo::AfterConstruction() {
  TWexCustomTabulo::AfterConstruction();
  // The base class runs first. The callback address and CallBackPort must name the same port on
  // the loopback host, or the listener would not catch the redirect.
  App()->SetCallBackURL("http://127.0.0.1:8888");
  App()->CallBackPort = 8888;
}

std::string TWexTabulo::AuthorizationURL() const {
  // The key is encoded as well, so that no character of it can add a parameter.
  return BaseURL + "/login.html#?client_id=" + URLEncode(App()->Key()) +
         "&redirect_uri=" + URLEncode(App()->CallBackURL()) +
         "&response_type=code&scope=&state=" + FAuthState;
}

void TWexTabulo::DoAuth() {
  TOAuth2LoopbackSetup setup;
  setup.Prepare = [this] {
    TWexCustomTabulo::DoAuth();
    SetIEEmulation();
  };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return AuthorizationURL(); };
  setup.ExternalBrowser = ExternalBrowser;
  setup.LoopbackCallBackOnly = true;
  setup.ExchangeOn = etListenerThread;
  setup.AccessTokenOnly = true;
  setup.TokenEndpoint = {ExtractServer(BaseURL), "/oauth/token"};
  setup.ExchangeForm = {{"code", ""},
                        {"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"grant_type", "authorization_code"}};
  FSignIn.Start(setup);
}

}  // namespace nephora::tabulo
