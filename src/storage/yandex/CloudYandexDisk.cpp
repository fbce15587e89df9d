#include "storage/yandex/CloudYandexDisk.h"

#include "core/convert/CloudEncoders.h"

namespace nephora::yandex {

std::string TWexYandexDisk::GetAuthURL() const {
  // No redirect address: the service shows its verification page, App.CallBackURL.
  std::string url =
      "https://" + OAuthHost + "/authorize?response_type=code&client_id=" + URLEncode(App()->Key());
  if (!FAuthState.empty()) url += "&state=" + URLEncode(FAuthState);
  return url;
}

void TWexYandexDisk::DoAuth() {
  TOAuth2WindowSpec spec;
  spec.Prepare = [this] { TWexCustomYandexDisk::DoAuth(); };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return GetAuthURL(); };
  spec.RedirectURL = App()->CallBackURL();
  spec.TokenEndpoint = {OAuthHost, "/token"};
  spec.ExchangeForm = {{"client_id", App()->Key()},
                       {"client_secret", App()->Secret()},
                       {"code", ""},
                       {"redirect_uri", App()->CallBackURL()},
                       {"grant_type", "authorization_code"}};
  StartWindowSignIn(spec);
}

}  // namespace nephora::yandex
