/*
 * Builds the authorization page's address from the held request token and the non-empty scopes,
 * then configures and starts the loopback OAuth 1.0a sign-in, whose callbacks call back into
 * AuthorizeURL and GetAuthToken.
 */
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
    // Empty scope entries are skipped before this, so no stray commas appear: scopes {"read", "",
    // "write"} give "read,write". Each entry is URL-encoded, but the joining commas are not.
    if (!scope.empty()) scope += ',';
    scope += URLEncode(entry);
  }
  return MainHost + "/1/OAuthAuthorizeToken?oauth_token=" + URLEncode(FToken_Auth) +
         "&scope=" + scope;
}

void TWexTrello::DoAuth() {
  TOAuth1LoopbackSetup setup;
  // No inherited DoAuth: Connect checks the key, and the stored tokens stay.
  setup.RequestTokenURL = MainHost + "/1/OAuthGetRequestToken";
  setup.CallbackState = true;
  setup.DenyWithoutRequestToken = true;
  setup.AnswerEveryBrowser = true;
  setup.DenialParams = {};
  setup.AuthorizeURL = [this] { return AuthorizeURL(); };
  setup.ExternalBrowser = ExternalBrowser;
  setup.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(setup);
}

}  // namespace nephora::trello
