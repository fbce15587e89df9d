#pragma once
// The Box component with its sign-in, caught in the navigation events of a browser control
// (AuthBrowser or the sign-in window's), and the placeholder file of its uploads.

#include <memory>
#include <string>

#include "core/signin/CloudOAuth2.h"
#include "storage/box/CloudCustomBoxNet.h"

namespace nephora {
class TIdHTTPServer;
}

namespace nephora::box {

/// TWexCustomBoxNetDrive with DoAuth: the consent page opens in AuthBrowser (whose navigation
/// handlers become this component's, and stay so) or in the modal sign-in window. A
/// navigation to App.CallBackURL with this sign-in's state and a code is exchanged; an error
/// denies the sign-in; a redirect with another state is ignored. For a loopback callback
/// address a listener without handler answers the browser's request while the sign-in runs;
/// it stops once the sign-in has ended. Main thread only.
class TWexBoxNetDrive : public TOAuth2NavigationSignIn<TWexCustomBoxNetDrive> {
 public:
  explicit TWexBoxNetDrive(TComponent* AOwner);
  ~TWexBoxNetDrive() override;
  std::string ClassName() const override { return "TWexBoxNetDrive"; }

  /// The consent page's address for the current sign-in's state.
  std::string GetAuthURL() const;
  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  void DoAuth() override;
  /// The sign-in's listener; nullptr before the first sign-in with a loopback callback.
  TIdHTTPServer* HttpServer() const noexcept;

 protected:
  /// A new empty file (mode 0600) of a unique name in the user's temporary folder; raises
  /// EInOutError when it cannot be made.
  std::string GetPath() override;
  /// Deletes Path when it exists.
  void RemovePath(const std::string& Path) override;

  /// The state value sent with the current sign-in.
  std::string FAuthState;
};

}  // namespace nephora::box
