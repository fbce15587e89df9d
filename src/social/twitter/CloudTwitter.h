#pragma once
// The Twitter component with its OAuth 1.0a sign-in through a loopback listener.
//
// App.CallBackURL is "http://127.0.0.1" and App.CallBackPort 80 by default. A process that
// does not run as root cannot bind a port below 1024: set App.CallBackPort to 1024 or more,
// App.CallBackURL to match ("http://127.0.0.1:8888"), and register that callback address
// with the application at the service.

#include <string>

#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth1SignIn.h"
#include "social/twitter/CloudCustomTwitter.h"

namespace nephora::twitter {

/// TWexCustomTwitter with DoAuth: the kit's OAuth 1.0a loopback sign-in
/// (TOAuth1LoopbackSignIn), with the access-token leg (GetAuthToken) on the main thread. The
/// authorization page opens in AuthBrowser, the system browser or the sign-in window; the
/// window closes before OnReceivedAccessToken and OnConnected, or OnAccessDenied, fire. The
/// destructor stops the listener before anything else goes. Main thread only.
class TWexTwitter : public TWexCustomTwitter {
 public:
  explicit TWexTwitter(TComponent* AOwner);
  ~TWexTwitter() override;
  std::string ClassName() const override { return "TWexTwitter"; }

  /// Show the authorization page in the system browser when no AuthBrowser is set, and
  /// answer the browser with a short page.
  bool ExternalBrowser = false;

  /// Starts a sign-in: raises "Missing application key" without App.Key, clears the tokens,
  /// gets a request token (GET signed in the query) and shows the authorization page;
  /// returns at once with a browser, after the window closed without. Raises the request
  /// routine's exception when the request-token leg fails, and the listener's when the
  /// callback port cannot be bound.
  void DoAuth() override;

  /// The authorization page's address for the request token held.
  std::string AuthorizeURL() const;
  /// The listener; nullptr before the first sign-in.
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

 private:
  TOAuth1LoopbackSignIn<TCloudBase> FSignIn{*this};
};

}  // namespace nephora::twitter
