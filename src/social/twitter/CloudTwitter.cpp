/*
 * Builds Twitter's authorization page address and starts TWexTwitter's loopback sign-in. DoAuth
 * fills a TOAuth1LoopbackSetup for FSignIn whose callbacks run the base DoAuth, show AuthorizeURL,
 * count a "denied" parameter as refusal and call GetAuthToken for the exchange.
 */
#include "social/twitter/CloudTwitter.h"

namespace nephora::twitter {

TWexTwitter::TWexTwitter(TComponent* AOwner) : TWexCustomTwitter(AOwner) {}

TWexTwitter::~TWexTwitter() = default;

std::string TWexTwitter::AuthorizeURL() const {
  std::string url = std::string(kTwitterAPIHost) +
                    "/oauth/authorize?oauth_token=" + URLEncode(FToken_Auth) +
                    "&oauth_callback=" + URLEncode(App()->CallBackURL());
  // force_login is appended only when ForceLogin is set, so the default address carries just the
  // token and the callback.
  if (ForceLogin) url += "&force_login=true";
  return url;
}

void TWexTwitter::DoAuth() {
  TOAuth1LoopbackSetup setup;
  setup.Prepare = [this] { TWexCustomTwitter::DoAuth(); };
  setup.RequestTokenURL = std::string(kTwitterAPIHost) + "/oauth/request_token";
  setup.AuthorizeURL = [this] { return AuthorizeURL(); };
  setup.ExternalBrowser = ExternalBrowser;
  setup.DenialParams = {"denied"};
  setup.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(setup);
}

}  // namespace nephora::twitter
