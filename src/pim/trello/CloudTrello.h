#pragma once
// The Trello component with its OAuth 1.0a sign-in through a loopback listener.
//
// The listener takes App.CallBackPort (80 by default, which a process that does not run as
// root cannot bind): set App.CallBackPort to 1024 or more and App.CallBackURL to match
// ("http://127.0.0.1:8888"); the component sets neither.

#include <string>

#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth1SignIn.h"
#include "pim/trello/CloudCustomTrello.h"

namespace nephora::trello {

/// TWexCustomTrello with DoAuth: the kit's OAuth 1.0a loopback sign-in (TOAuth1LoopbackSignIn)
/// with a fresh state in the callback address, the access-token leg (GetAuthToken) on the
/// main thread. The authorization page opens in AuthBrowser, the system browser or the
/// sign-in window; the browser always gets the answer page. A request to the listener that
/// does not decide the sign-in (an icon, a stray, another token) gets the failure page and
/// leaves the window open; the window closes once the sign-in has been decided. The
/// destructor stops the listener before anything else goes. Main thread only.
class TWexTrello : public TWexCustomTrello {
 public:
  explicit TWexTrello(TComponent* AOwner);
  ~TWexTrello() override;
  std::string ClassName() const override { return "TWexTrello"; }

  /// Show the authorization page in the system browser when no AuthBrowser is set.
  bool ExternalBrowser = true;

  /// Starts a sign-in: gets a request token (GET signed in the query) and shows the
  /// authorization page; returns at once with a browser, after the window closed without.
  /// Neither checks App.Key (Connect does) nor clears the stored tokens, which stay until a
  /// new access token replaces them. A request-token leg that brings no token ends the
  /// sign-in in OnAccessDenied, opening nothing. Raises the request routine's exception when
  /// the request-token leg fails, and the listener's when the callback port cannot be bound.
  void DoAuth() override;

  /// The authorization page's address for the request token held.
  std::string AuthorizeURL() const;
  /// The listener; nullptr before the first sign-in.
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

 private:
  TOAuth1LoopbackSignIn<TCloudBase> FSignIn{*this};
};

}  // namespace nephora::trello
