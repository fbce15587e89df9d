#pragma once
// The FourSquare component with its sign-in, caught in the navigation events of a browser
// control (AuthBrowser or the sign-in window's), beside a loopback listener without handler.

#include <string>

#include "core/signin/CloudOAuth2.h"
#include "social/foursquare/CloudCustomFourSquare.h"

namespace nephora::foursquare {

/// TWexCustomFourSquare with DoAuth: the consent page opens in AuthBrowser (whose navigation
/// handlers become this component's, and stay so) or in the modal sign-in window. Only a
/// navigation to the fixed redirect address "http://127.0.0.1:8888" with this sign-in's
/// state is acted on: a code is exchanged by a GET of the sign-in host's token address, an
/// error denies; another or no state is ignored. A listener without handler (owned by the
/// component's owner) answers the browser's request to the redirect address while the
/// sign-in waits. Stored tokens stay until a new access token replaces them. Main thread only.
class TWexFourSquare : public TOAuth2PassiveSignIn<TWexCustomFourSquare> {
 public:
  explicit TWexFourSquare(TComponent* AOwner);
  ~TWexFourSquare() override;
  std::string ClassName() const override { return "TWexFourSquare"; }

  /// The host of the consent page and of the code exchange.
  std::string SignInHost = "foursquare.com";

  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  /// Raises EIdCouldNotBindSocket when the listener's port cannot be bound, before anything
  /// is shown.
  void DoAuth() override;

 protected:
  /// The consent page's address for the current sign-in's state.
  std::string AuthorizeURL() const;

  /// The state value sent with the current sign-in.
  std::string FAuthState;
};

}  // namespace nephora::foursquare
