#pragma once
// The Flickr component with its sign-in (three-legged OAuth 1.0a through the loopback
// listener) and the logout window.

#include <memory>
#include <string>
#include <vector>

#include "core/signin/CloudOAuth1SignIn.h"
#include "social/flickr/CloudCustomFlickr.h"

namespace nephora {
class TCloudListener;
class TForm;
class TWebBrowser;
}  // namespace nephora

namespace nephora::flickr {

/// TWexCustomFlickr with the sign-in and Logout. DoAuth runs the kit's OAuth 1.0a loopback
/// sign-in (TOAuth1LoopbackSignIn) on App.CallBackPort: the request-token leg names the
/// callback, the authorize page asks for "delete" permission and opens in AuthBrowser, the
/// system browser or the sign-in window; only a callback that carries this sign-in's request
/// token is acted on, and the access-token leg runs on the main thread once the window has
/// closed. Owns the logout windows it made (freed with the component); the destructor stops
/// the listener first. Main thread only.
class TWexFlickr : public TWexCustomFlickr {
 public:
  explicit TWexFlickr(TComponent* AOwner);
  ~TWexFlickr() override;
  std::string ClassName() const override { return "TWexFlickr"; }

  /// Show the authorize page in the system browser when no AuthBrowser is set, and answer
  /// the browser with a short page.
  bool ExternalBrowser = false;

  /// Starts a sign-in; returns at once with a browser, after the window closed without. Ends
  /// the HTTP client's browser session first; neither checks App.Key nor clears the stored
  /// tokens (Connect has checked the key). Raises the listener's exception when the callback
  /// port cannot be bound, and the request routine's when the request-token leg fails.
  void DoAuth() override;
  /// The listener; nullptr before the first sign-in.
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

  /// Shows a new non-modal window, sized by AuthFormSettings and centred, on the service's
  /// logout page. The tokens stay as they are.
  void Logout() override;
  /// The newest logout window and its browser; nullptr before the first Logout.
  TForm* LogoutForm() const noexcept { return FLogoutForm; }
  TWebBrowser* LogoutBrowser() const noexcept { return FLogoutBrowser; }

 protected:
  /// The access-token leg (main thread): a GET signed with the request token and its secret
  /// and the verifier. The reply is read by field position whatever the names: with more
  /// than four fields, the second less its first 12 characters is the access token and the
  /// third less its first 19 its secret; they are stored and saved, and OnReceivedAccessToken
  /// and OnConnected fire. Any other reply fires OnAccessDenied.
  void GetAuthToken();

 private:
  std::string AuthorizeURL() const;

  std::vector<std::unique_ptr<TForm>> FLogoutForms;
  TForm* FLogoutForm = nullptr;
  TWebBrowser* FLogoutBrowser = nullptr;
  // Last, so that it is destroyed first: no listener thread outlives the component's state.
  TOAuth1LoopbackSignIn<TCloudBase> FSignIn{*this};
};

}  // namespace nephora::flickr
