#pragma once
// The Yandex Disk component with its sign-in, caught in the navigation events of a browser
// control (AuthBrowser or the sign-in window's) on the service's verification page.

#include <string>

#include "core/signin/CloudOAuth2.h"
#include "storage/yandex/CloudCustomYandexDisk.h"

namespace nephora::yandex {

/// TWexCustomYandexDisk with DoAuth: the consent page opens in AuthBrowser (whose two
/// navigation handlers become this component's, and stay so) or in the modal sign-in
/// window. A navigation to App.CallBackURL itself (the verification page by default) with
/// this sign-in's state decides it: its "code" is exchanged, an error or another state denies
/// it. The window closes before OnReceivedAccessToken and OnConnected, or OnAccessDenied,
/// fire. Main thread only.
class TWexYandexDisk : public TOAuth2NavigationSignIn<TWexCustomYandexDisk> {
 public:
  using TOAuth2NavigationSignIn<TWexCustomYandexDisk>::TOAuth2NavigationSignIn;
  std::string ClassName() const override { return "TWexYandexDisk"; }

  /// The consent page's address with the current sign-in's state.
  std::string GetAuthURL() const;
  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  void DoAuth() override;

 protected:
  /// The state value sent with the current sign-in.
  std::string FAuthState;
};

}  // namespace nephora::yandex
