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
  TOAuth2WindowSpec spec;
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return AuthorizeURL(); };
  spec.RedirectURL = redirect;
  // The service documents its token address as a GET with the client's secret in the query
  // (the log masks it).
  spec.TokenEndpoint = {SignInHost, "/oauth2/access_token"};
  spec.ExchangeByGet = true;
  spec.ExchangeForm = {{"client_id", App()->Key()},
                       {"client_secret", App()->Secret()},
                       {"grant_type", "authorization_code"},
                       {"redirect_uri", redirect},
                       {"code", ""}};
  spec.IgnoreForeignState = true;
  StartPassiveSignIn(spec);
}

}  // namespace nephora::foursquare
