#pragma once
// The OneDrive component with its sign-in, caught in the navigation events of a browser
// control (AuthBrowser or the sign-in window's).

#include <string>

#include "core/signin/CloudOAuth2.h"
#include "storage/onedrive/CloudCustomWinLive.h"

namespace nephora::onedrive {

/// TWexCustomSkyDrive with DoAuth: the consent page opens in AuthBrowser (whose two
/// navigation handlers become this component's, and stay so) or in the modal sign-in
/// window. A navigation to App.CallBackURL (or the fallback address when that is empty)
/// with this sign-in's state decides it: a code is exchanged, tokens handed over in the
/// redirect are taken, an error or another state denies it. The window closes before
/// OnReceivedAccessToken and OnConnected, or OnAccessDenied, fire. Main thread only.
class TWexSkyDrive : public TOAuth2NavigationSignIn<TWexCustomSkyDrive> {
 public:
  using TOAuth2NavigationSignIn<TWexCustomSkyDrive>::TOAuth2NavigationSignIn;
  std::string ClassName() const override { return "TWexSkyDrive"; }

  /// The consent page's address with the current sign-in's state after the redirect
  /// address.
  std::string GetAuthURL() const;
  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  void DoAuth() override;

 protected:
  /// The state value sent with the current sign-in.
  std::string FAuthState;

 private:
  std::string RedirectURL() const;
};

/// The OneDrive component under its current name; adds nothing.
class TWexOneDrive : public TWexSkyDrive {
 public:
  using TWexSkyDrive::TWexSkyDrive;
  std::string ClassName() const override { return "TWexOneDrive"; }
};

}  // namespace nephora::onedrive
