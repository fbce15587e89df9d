/*
 * Adds the browser sign-in to the Yandex Disk storage. GetAuthURL builds the consent address with
 * the current state, and DoAuth describes the whole exchange to StartWindowSignIn, which reaches
 * FAuthState through setup.State.
 */
#include "storage/yandex/CloudYandexDisk.h"

#include "core/convert/CloudEncoders.h"

namespace nephora::yandex {

std::string TWexYandexDisk::GetAuthURL() const {
  // No redirect address: the service shows its verification page, App.CallBackURL.
  std::string url =
      "https://" + OAuthHost + "/authorize?response_type=code&client_id=" + URLEncode(App()->Key());
  // An empty state leaves the parameter out of the address.
  if (!FAuthState.empty()) url += "&state=" + URLEncode(FAuthState);
  return url;
}

void TWexYandexDisk::DoAuth() {
  TOAuth2WindowSetup setup;
  // Prepare runs the base class's DoAuth, so its preparation still happens before the window
  // sign-in.
  setup.Prepare = [this] { TWexCustomYandexDisk::DoAuth(); };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return GetAuthURL(); };
  setup.RedirectURL = App()->CallBackURL();
  setup.TokenEndpoint = {OAuthHost, "/token"};
  setup.ExchangeForm = {{"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"code", ""},
                        {"redirect_uri", App()->CallBackURL()},
                        {"grant_type", "authorization_code"}};
  StartWindowSignIn(setup);
}

}  // namespace nephora::yandex
