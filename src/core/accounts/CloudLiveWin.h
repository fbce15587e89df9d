#pragma once
// The Microsoft Live account base with its sign-in, caught in the navigation events of a
// browser control; the Live services derive from TCloudLiveWin.

#include <string>

#include "core/accounts/CloudCustomLive.h"
#include "core/signin/CloudOAuth2.h"

namespace nephora {

/// TCloudCustomLive with DoAuth: the consent page opens in AuthBrowser (whose two navigation
/// handlers become this component's, and stay so) or in the modal sign-in window. A
/// navigation to CallBackURL with this sign-in's state decides it: a code is exchanged
/// (without the client secret), tokens handed over in the redirect (access token and
/// authentication token) are taken as they stand, an error or another state denies it.
/// The window closes before OnReceivedAccessToken and OnConnected, or OnAccessDenied, fire.
/// Main thread only.
class TCloudLiveWin : public TOAuth2NavigationSignIn<TCloudCustomLive> {
 public:
  using TOAuth2NavigationSignIn<TCloudCustomLive>::TOAuth2NavigationSignIn;
  std::string ClassName() const override { return "TCloudLiveWin"; }

  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  void DoAuth() override;
};

}  // namespace nephora
