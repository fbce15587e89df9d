#include "social/foursquare/CloudFourSquare.h"

#include "core/convert/CloudEncoders.h"

namespace nephora::foursquare {

TWexFourSquare::TWexFourSquare(TComponent* AOwner)
    : TOAuth2PassiveSignIn<TWexCustomFourSquare>(AOwner) {}

TWexFourSquare::~TWexFourSquare() = default;

std::string TWexFourSquare::AuthorizeURL() const {
  return "https://" + SignInHost + "/oauth2/authorize?client_id=" + URLEncode(App()->Key()) +
         "&response_type=code&redirect_uri=" + URLEncode(FixedLoopbackRedirect()) +
         "&state=" + URLEncode(FAuthState);
}

void TWexFourSquare::DoAuth() {
  // Neither the key check nor the emptied tokens of the inherited DoAuth: the stored tokens
  // stay until a new access token replaces them.
  const std::string redirect = FixedLoopbackRedirect();
  TOAuth2WindowSetup setup;
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return AuthorizeURL(); };
  setup.RedirectURL = redirect;
  // The service documents its token address as a GET with the client's secret in the query
  // (the log masks it).
  setup.TokenEndpoint = {SignInHost, "/oauth2/access_token"};
  setup.ExchangeByGet = true;
  setup.ExchangeForm = {{"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"grant_type", "authorization_code"},
                        {"redirect_uri", redirect},
                        {"code", ""}};
  setup.IgnoreForeignState = true;
  StartPassiveSignIn(setup);
}

}  // namespace nephora::foursquare
