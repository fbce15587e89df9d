#include "social/linkedin/CloudLinkedIn.h"

#include "core/convert/CloudEncoders.h"
#include "platform/ui/Browser.h"

namespace nephora::linkedin {

namespace {

// The height of the sign-in window, which the consent page needs (kept in the settings).
constexpr int kLinkedInWindowHeight = 780;

}  // namespace

TWexLinkedIn::TWexLinkedIn(TComponent* AOwner) : TOAuth2PassiveSignIn<TWexCustomLinkedIn>(AOwner) {}

TWexLinkedIn::~TWexLinkedIn() = default;

std::string TWexLinkedIn::AuthorizeURL() const {
  return "https://" + AccountHost +
         "/uas/oauth2/authorization?response_type=code&client_id=" + URLEncode(App()->Key()) +
         "&scope=" + URLEncode(ScopeParamText(" ", false)) + "&state=" + URLEncode(FAuthState) +
         "&redirect_uri=" + URLEncode(App()->CallBackURL());
}

void TWexLinkedIn::DoAuth() {
  // Neither the key check nor the emptied tokens of the inherited DoAuth: the stored tokens
  // stay until a new access token replaces them.
  const std::string callback = App()->CallBackURL();
  TOAuth2WindowSetup setup;
  setup.Prepare = [this] {
    if (AuthBrowser() == nullptr) AuthFormSettings()->Height = kLinkedInWindowHeight;
  };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return AuthorizeURL(); };
  setup.RedirectURL = callback;
  setup.TokenEndpoint = {AccountHost, "/uas/oauth2/accessToken"};
  setup.ExchangeForm = {{"grant_type", "authorization_code"},
                        {"code", ""},
                        {"redirect_uri", callback},
                        {"client_id", App()->Key()},
                        {"client_secret", App()->Secret()}};
  setup.IgnoreForeignState = true;
  setup.UnreadableReplyEndsQuietly = true;
  StartPassiveSignIn(setup);
}

}  // namespace nephora::linkedin
