#pragma once
// The Amazon Cloud Drive component with its sign-in, caught in the navigation events of a
// browser control (AuthBrowser or the sign-in window's).

#include <string>

#include "core/signin/CloudOAuth2.h"
#include "storage/amazon/CloudCustomAmazonCloudDrive.h"

namespace nephora::amazon {

/// TWexCustomAmazonCloudDrive with DoAuth: the consent page opens in AuthBrowser (whose
/// navigation handlers become this component's, and stay so) or in the modal sign-in
/// window. A navigation to App.CallBackURL with this sign-in's state decides it: its "code"
/// is exchanged, the endpoints are discovered with the new token, and the window closes
/// before OnReceivedAccessToken and OnConnected fire. Another state, an "error" or a
/// navigation to "about:blank" ends it in OnAccessDenied without a token request. Main
/// thread only.
class TWexAmazonCloudDrive : public TOAuth2NavigationSignIn<TWexCustomAmazonCloudDrive> {
 public:
  using TOAuth2NavigationSignIn<TWexCustomAmazonCloudDrive>::TOAuth2NavigationSignIn;
  std::string ClassName() const override { return "TWexAmazonCloudDrive"; }

  /// The consent page's address with the current sign-in's state.
  std::string GetAuthURL() const;
  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  void DoAuth() override;

 protected:
  /// The state value sent with the current sign-in.
  std::string FAuthState;
};

}  // namespace nephora::amazon
