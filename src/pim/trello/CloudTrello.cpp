#include "pim/trello/CloudTrello.h"

#include "platform/objects/StringList.h"

namespace nephora::trello {

TWexTrello::TWexTrello(TComponent* AOwner) : TWexCustomTrello(AOwner) {}

TWexTrello::~TWexTrello() = default;

std::string TWexTrello::AuthorizeURL() const {
  std::string scope;
  for (int i = 0; i < Scopes()->Count(); ++i) {
    const std::string entry = Scopes()->Strings(i);
    if (entry.empty()) continue;
    if (!scope.empty()) scope += ',';
    scope += URLEncode(entry);
  }
  return MainHost + "/1/OAuthAuthorizeToken?oauth_token=" + URLEncode(FToken_Auth) +
         "&scope=" + scope;
}

void TWexTrello::DoAuth() {
  TOAuth1LoopbackSpec spec;
  // No inherited DoAuth: Connect checks the key, and the stored tokens stay.
  spec.RequestTokenURL = MainHost + "/1/OAuthGetRequestToken";
  spec.CallbackState = true;
  spec.DenyWithoutRequestToken = true;
  spec.AnswerEveryBrowser = true;
  spec.DenialParams = {};
  spec.AuthorizeURL = [this] { return AuthorizeURL(); };
  spec.ExternalBrowser = ExternalBrowser;
  spec.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(spec);
}

}  // namespace nephora::trello
