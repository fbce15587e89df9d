#pragma once
// The Instagram component with its sign-in, caught in the navigation events of a browser
// control (AuthBrowser or the sign-in window's), beside a loopback listener without handler.

#include <string>

#include "core/signin/CloudOAuth2.h"
#include "social/instagram/CloudCustomInstagram.h"

namespace nephora::instagram {

/// TWexCustomInstagram with DoAuth: the consent page opens in AuthBrowser (whose navigation
/// handlers become this component's, and stay so) or in the modal sign-in window. Only a
/// navigation to the fixed redirect address "http://127.0.0.1:8888" with this sign-in's
/// state is acted on: a code is exchanged, an error denies; another or no state is ignored.
/// A listener without handler (owned by the component's owner) answers the browser's request
/// to the redirect address while the sign-in waits. Stored tokens stay until a new access
/// token replaces them; no refresh token is asked for. Main thread only.
class TWexInstagram : public TOAuth2PassiveSignIn<TWexCustomInstagram> {
 public:
  explicit TWexInstagram(TComponent* AOwner);
  ~TWexInstagram() override;
  std::string ClassName() const override { return "TWexInstagram"; }

  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  /// Raises EIdCouldNotBindSocket when the listener's port cannot be bound, before anything
  /// is shown.
  void DoAuth() override;
  /// Opens the service's logout page: in the sign-in window's browser while it is open,
  /// else by a GET whose reply is dropped. The tokens stay.
  void Logout() override;

 protected:
  /// The consent page's address for the current sign-in's state.
  std::string AuthURL() const;

  /// The state value sent with the current sign-in.
  std::string FAuthState;
};

}  // namespace nephora::instagram
