#include "social/imgur/CloudImgur.h"

#include "core/convert/CloudEncoders.h"

namespace nephora::imgur {

TWexImgur::TWexImgur(TComponent* AOwner) : TOAuth2NavigationSignIn<TWexCustomImgur>(AOwner) {}

TWexImgur::~TWexImgur() = default;

std::string TWexImgur::AuthorizeURL() const {
  return "https://" + APIHost + "/oauth2/authorize?client_id=" + URLEncode(App()->Key()) +
         "&response_type=code&state=" + URLEncode(FAuthState);
}

void TWexImgur::DoAuth() {
  // Neither the key check nor the emptied tokens of the inherited DoAuth: the stored tokens
  // stay until a new access token replaces them.
  TOAuth2WindowSetup setup;
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return AuthorizeURL(); };
  setup.RedirectURL = App()->CallBackURL();
  setup.TokenEndpoint = {APIHost, "/oauth2/token"};
  setup.ExchangeForm = {{"code", ""},
                        {"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"grant_type", "authorization_code"}};
  setup.IgnoreForeignState = true;
  setup.UnreadableReplyEndsQuietly = true;
  // The site shows its own authorize page to a visitor it does not know yet.
  setup.RestartURLs = {"https://" + SiteHost + "/oauth2/authorize"};
  StartWindowSignIn(setup);
}

}  // namespace nephora::imgur
