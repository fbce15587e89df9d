/*
 * Implements TWexFlickr's sign-in and logout. DoAuth fills a TOAuth1LoopbackSetup with the
 * request-token URL, an authorize-URL builder and an exchange step, then hands it to FSignIn.
 * FSignIn later calls GetAuthToken, which runs the access-token leg and passes the resulting pair
 * to AcceptOAuth1Tokens. Logout opens a browser window on the logout page and keeps that window in
 * FLogoutForms.
 */
#include "social/flickr/CloudFlickr.h"

#include <algorithm>

#include "core/convert/CloudEncoders.h"
#include "platform/net/Http.h"
#include "platform/objects/StringList.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Forms.h"
#include "social/flickr/CloudFlickrMethods_p.h"

namespace nephora::flickr {

TWexFlickr::TWexFlickr(TComponent* AOwner) : TWexCustomFlickr(AOwner) {}

TWexFlickr::~TWexFlickr() = default;

namespace {

// Path is appended directly after the host, so it must begin with '/'.
std::string FlickrWebURL(const char* Path) {
  return std::string("https://") + internal::kFlickrWebHost + Path;
}

}  // namespace

// FToken_Auth must already hold the request token when this runs.
std::string TWexFlickr::AuthorizeURL() const {
  return FlickrWebURL("/services/oauth/authorize") + "?oauth_token=" + URLEncode(FToken_Auth) +
         "&perms=delete";
}

void TWexFlickr::DoAuth() {
  TOAuth1LoopbackSetup setup;
  // No inherited DoAuth: the key was checked by Connect, and the stored tokens stay.
  setup.Prepare = [] { EndHttpBrowserSession(); };
  setup.RequestTokenURL = FlickrWebURL("/services/oauth/request_token");
  setup.SendCallback = true;
  // The lambda is called later, after the request-token leg has filled FToken_Auth, so the URL
  // carries the current token.
  setup.AuthorizeURL = [this] { return AuthorizeURL(); };
  setup.ExternalBrowser = ExternalBrowser;
  // The sign-in calls this once the callback has arrived; GetAuthToken signs with the request
  // token and its secret.
  setup.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(setup);
}

void TWexFlickr::GetAuthToken() {
  const std::string reply = OAuth1TokenLeg(*this, FlickrWebURL("/services/oauth/access_token"),
                                           FToken_Auth, FToken_Auth_Secret);
  std::string token, secret;
  if (reply.find("oauth_token") != std::string::npos) {
    TStringList fields;
    Split('&', reply, &fields);
    if (fields.Count() > 4) {
      const std::string first = fields.Strings(1);
      const std::string second = fields.Strings(2);
      // Positions are fixed: "oauth_token=" is 12 characters, so a second field "oauth_token=abc"
      // yields "abc". "oauth_token_secret=" is 19 characters and is stripped from the third field
      // the same way. std::min keeps substr in range for short fields.
      token = first.substr(std::min<std::size_t>(12, first.size()));
      secret = second.substr(std::min<std::size_t>(19, second.size()));
    }
  }
  // The kit stores the pair and fires the events, or OnAccessDenied when either is missing.
  AcceptOAuth1Tokens(token.empty() || secret.empty()
                         ? std::string()
                         : "oauth_token=" + token + "&oauth_token_secret=" + secret);
}

void TWexFlickr::Logout() {
  // The unique_ptr is moved into FLogoutForms below, so the window lives as long as the component.
  // FLogoutForm and FLogoutBrowser only point into it.
  std::unique_ptr<TForm> form = MakeComponent<TForm>();
  TWebBrowser* browser = CreateComponent<TWebBrowser>(form.get());
  browser->Align = alClient;
  browser->SetParent(form.get());
  browser->Navigate(FlickrWebURL("/logout.gne"));
  form->Width = AuthFormSettings()->Width;
  form->Height = AuthFormSettings()->Height;
  form->Position = poScreenCenter;
  form->Show();
  FLogoutForm = form.get();
  FLogoutBrowser = browser;
  FLogoutForms.push_back(std::move(form));
}

}  // namespace nephora::flickr
