#pragma once
// The LinkedIn component with its sign-in, caught in the navigation events of a browser
// control (AuthBrowser or the sign-in window's), beside a loopback listener without handler.

#include <string>

#include "core/signin/CloudOAuth2.h"
#include "social/linkedin/CloudCustomLinkedIn.h"

namespace nephora::linkedin {

/// TWexCustomLinkedIn with DoAuth: the consent page opens in AuthBrowser (whose navigation
/// handlers become this component's, and stay so) or in the modal sign-in window, made 780
/// high. Only a navigation to App.CallBackURL (by default "http://127.0.0.1:8888") with this
/// sign-in's state is acted on: a code is exchanged by a form POST to the account host, an
/// error denies, an exchange reply that is empty or no JSON ends the sign-in without an
/// event; another or no state is ignored. A listener without handler on port 8888 (owned by
/// the component's owner) answers the browser's request to the callback address while the
/// sign-in waits. Stored tokens stay until a new access token replaces them. Main thread only.
class TWexLinkedIn : public TOAuth2PassiveSignIn<TWexCustomLinkedIn> {
 public:
  explicit TWexLinkedIn(TComponent* AOwner);
  ~TWexLinkedIn() override;
  std::string ClassName() const override { return "TWexLinkedIn"; }

  /// The host of the consent page and of the code exchange.
  std::string AccountHost = "www.linkedin.com";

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

}  // namespace nephora::linkedin
