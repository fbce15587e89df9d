#include "social/facebook/CloudFacebook.h"

#include "core/convert/CloudEncoders.h"

namespace nephora::facebook {

TWexFacebook::TWexFacebook(TComponent* AOwner) : TWexCustomFacebook(AOwner) {}

TWexFacebook::~TWexFacebook() = default;

std::string TWexFacebook::ConsentURL() const {
  // The state goes after the scope list, which keeps its documented form.
  return "https://www.facebook.com/dialog/oauth?client_id=" + URLEncode(App()->Key()) +
         "&redirect_uri=" + URLEncode(App()->CallBackURL()) +
         "&response_type=code&scope=" + ScopeParamText(",", true) + "&state=" + FAuthState;
}

void TWexFacebook::DoAuth() {
  TOAuth2LoopbackSpec spec;
  spec.Prepare = [this] { TWexCustomFacebook::DoAuth(); };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return ConsentURL(); };
  spec.ExternalBrowser = ExternalBrowser;
  spec.ExchangeOn = etMainThread;
  spec.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(spec);
}

}  // namespace nephora::facebook
