#pragma once
// The Hubic component with its sign-in, caught in the navigation events of a browser control
// (AuthBrowser or the sign-in window's).

#include <memory>
#include <string>

#include "core/signin/CloudOAuth2.h"
#include "storage/hubic/CloudCustomHubic.h"

namespace nephora {
class TIdHTTPServer;
}

namespace nephora::hubic {

/// TWexCustomHubic with DoAuth. The consent page opens in AuthBrowser (whose two navigation
/// handlers become this component's, and stay so) or in the modal sign-in window; a
/// navigation to App.CallBackURL with this sign-in's state decides it: the code is exchanged
/// (client authenticated with HTTP Basic), "error" or another state denies it. The window
/// closes before OnReceivedAccessToken and OnConnected, or OnAccessDenied, fire.
///
/// For a callback on "localhost" or "127.0.0.1" a local HTTP server without handler listens
/// on App.CallBackPort while the sign-in waits, so that the browser's request to the callback
/// gets an answer; the code is read from the navigation, never from that server. It is
/// stopped once a redirect has decided the sign-in and kept for the next DoAuth; the
/// destructor frees it. Main thread only.
class TWexHubic : public TOAuth2NavigationSignIn<TWexCustomHubic> {
 public:
  explicit TWexHubic(TComponent* AOwner);
  ~TWexHubic() override;
  std::string ClassName() const override { return "TWexHubic"; }

  /// The consent page's address with the current sign-in's state.
  std::string GetAuthURL() const;
  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  /// Raises "Missing application key" without App.Key and EIdCouldNotBindSocket when the
  /// callback port cannot be bound.
  void DoAuth() override;

  /// The local server of loopback callbacks; nullptr before the first such sign-in.
  TIdHTTPServer* HttpServer() const noexcept;

 protected:
  /// The state value sent with the current sign-in.
  std::string FAuthState;
};

}  // namespace nephora::hubic
