#include "social/twitter/CloudTwitter.h"

namespace nephora::twitter {

TWexTwitter::TWexTwitter(TComponent* AOwner) : TWexCustomTwitter(AOwner) {}

TWexTwitter::~TWexTwitter() = default;

std::string TWexTwitter::AuthorizeURL() const {
  std::string url = std::string(kTwitterAPIHost) +
                    "/oauth/authorize?oauth_token=" + URLEncode(FToken_Auth) +
                    "&oauth_callback=" + URLEncode(App()->CallBackURL());
  if (ForceLogin) url += "&force_login=true";
  return url;
}

void TWexTwitter::DoAuth() {
  TOAuth1LoopbackSpec spec;
  spec.Prepare = [this] { TWexCustomTwitter::DoAuth(); };
  spec.RequestTokenURL = std::string(kTwitterAPIHost) + "/oauth/request_token";
  spec.AuthorizeURL = [this] { return AuthorizeURL(); };
  spec.ExternalBrowser = ExternalBrowser;
  spec.DenialParams = {"denied"};
  spec.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(spec);
}

}  // namespace nephora::twitter
