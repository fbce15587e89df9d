#pragma once
// The Imgur component with its sign-in, caught in the navigation events of a browser control
// (AuthBrowser or the sign-in window's).

#include <string>

#include "core/signin/CloudOAuth2.h"
#include "social/imgur/CloudCustomImgur.h"

namespace nephora::imgur {

/// TWexCustomImgur with DoAuth: the consent page of the API host opens in AuthBrowser (whose
/// navigation handlers become this component's, and stay so) or in the modal sign-in window.
/// Only a navigation to App.CallBackURL (by default "http://127.0.0.1") with this sign-in's
/// state is acted on: a code is exchanged by a form POST to the API host's token endpoint,
/// an error denies, an exchange reply that is empty or no JSON ends the sign-in without an
/// event; another or no state is ignored. Landing on the site's own authorize page starts the
/// sign-in over with a fresh state, once per DoAuth; after that the page is left to the
/// user. DoAuth checks no key and keeps the stored tokens until a new access token replaces
/// them. Main thread only.
class TWexImgur : public TOAuth2NavigationSignIn<TWexCustomImgur> {
 public:
  explicit TWexImgur(TComponent* AOwner);
  ~TWexImgur() override;
  std::string ClassName() const override { return "TWexImgur"; }

  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  void DoAuth() override;

 protected:
  /// The consent page's address for the current sign-in's state.
  std::string AuthorizeURL() const;

  /// The state value sent with the current sign-in.
  std::string FAuthState;
};

}  // namespace nephora::imgur
