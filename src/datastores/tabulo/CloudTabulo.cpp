#include "datastores/tabulo/CloudTabulo.h"

#include "core/base/CloudApp.h"
#include "core/convert/CloudEncoders.h"

namespace nephora::tabulo {

TWexTabulo::TWexTabulo(TComponent* AOwner) : TWexCustomTabulo(AOwner) {}

TWexTabulo::~TWexTabulo() = default;

void TWexTabulo::AfterConstruction() {
  TWexCustomTabulo::AfterConstruction();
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
  TOAuth2LoopbackSpec spec;
  spec.Prepare = [this] {
    TWexCustomTabulo::DoAuth();
    SetIEEmulation();
  };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return AuthorizationURL(); };
  spec.ExternalBrowser = ExternalBrowser;
  spec.LoopbackCallBackOnly = true;
  spec.ExchangeOn = etListenerThread;
  spec.AccessTokenOnly = true;
  spec.TokenEndpoint = {ExtractServer(BaseURL), "/oauth/token"};
  spec.ExchangeForm = {{"code", ""},
                       {"client_id", App()->Key()},
                       {"client_secret", App()->Secret()},
                       {"grant_type", "authorization_code"}};
  FSignIn.Start(spec);
}

}  // namespace nephora::tabulo
