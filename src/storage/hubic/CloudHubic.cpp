/*
 * Builds the Hubic consent address and starts the window or browser sign-in. It hands the sign-in
 * the token endpoint, the code-exchange form with HTTP Basic client authentication, and a loopback
 * listener for the callback port.
 */
#include "storage/hubic/CloudHubic.h"

#include "core/convert/CloudEncoders.h"
#include "platform/objects/SysUtils.h"

namespace nephora::hubic {
namespace {

// The permissions asked on the consent page, sent as one URL-encoded scope value.
constexpr const char* kHubicScope =
    "usage.r,account.r,getAllLinks.r,credentials.r,sponsorCode.r,activate.w,sponsored.r,"
    "links.drw";

}  // namespace

TWexHubic::TWexHubic(TComponent* AOwner) : TOAuth2NavigationSignIn<TWexCustomHubic>(AOwner) {}

TWexHubic::~TWexHubic() = default;

std::string TWexHubic::GetAuthURL() const {
  // Every parameter value is URL-encoded; FAuthState must hold the current sign-in's state, since
  // the redirect is checked against it.
  return std::string("https://") + kHubicApiHost +
         "/oauth/auth/?client_id=" + URLEncode(App()->Key()) +
         "&redirect_uri=" + URLEncode(App()->CallBackURL()) +
         "&response_type=code&scope=" + URLEncode(kHubicScope) + "&state=" + URLEncode(FAuthState);
}

TIdHTTPServer* TWexHubic::HttpServer() const noexcept {
  return FSignIn.ListenerServer();
}

void TWexHubic::DoAuth() {
  TOAuth2WindowSetup setup;
  // Prepare chains the inherited DoAuth and then SetIEEmulation.
  setup.Prepare = [this] {
    TWexCustomHubic::DoAuth();
    SetIEEmulation();
  };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return GetAuthURL(); };
  // RedirectURL and the form's redirect_uri must be the same App.CallBackURL that GetAuthURL
  // sends.
  setup.RedirectURL = App()->CallBackURL();
  setup.TokenEndpoint = {kHubicApiHost, "/oauth/token"};
  setup.ExchangeForm = {
      {"code", ""}, {"redirect_uri", App()->CallBackURL()}, {"grant_type", "authorization_code"}};
  setup.ExchangeHeaders = {{"Authorization", BasicAuthorization(App()->Key(), App()->Secret())}};
  setup.LoopbackListener = true;
  StartWindowSignIn(setup);
}

}  // namespace nephora::hubic
