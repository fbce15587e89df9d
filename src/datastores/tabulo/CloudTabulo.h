#pragma once
// The Tabulo component: the Tabulo client with the service's sign-in. The login page opens
// in AuthBrowser, the system browser or the sign-in window; for a callback address on the
// loopback host a listener catches the redirect and exchanges the code.

#include <string>

#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "datastores/tabulo/CloudCustomTabulo.h"

namespace nephora::tabulo {

/// TWexCustomTabulo with DoAuth: the loopback sign-in of the kit (TOAuth2LoopbackSignIn),
/// the code exchanged on the listener's thread at BaseURL's "/oauth/token". The listener
/// starts only for a callback address on the loopback host and stops once the sign-in has
/// ended, whatever the outcome; the window closes before OnReceivedAccessToken and
/// OnConnected, or OnAccessDenied, fire. The service gives no refresh token. The destructor
/// stops the listener before anything else goes. Main thread only.
class TWexTabulo : public TWexCustomTabulo {
 public:
  explicit TWexTabulo(TComponent* AOwner);
  ~TWexTabulo() override;
  std::string ClassName() const override { return "TWexTabulo"; }

  /// Show the login page in the system browser when no AuthBrowser is set, and answer the
  /// browser with a short page.
  bool ExternalBrowser = false;

  /// Starts a sign-in; returns at once with a browser, after the window closed without.
  /// Raises "Missing application key" without App.Key, and the listener's exception when
  /// the callback port cannot be bound.
  void DoAuth() override;

  /// The login page's address for the current sign-in: BaseURL's "/login.html" with its
  /// parameters (state included) after "#?", where the page reads them.
  std::string AuthorizationURL() const;
  /// The listener; nullptr before the first sign-in that started one.
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

 protected:
  /// App.CallBackPort 8888 and App.CallBackURL "http://127.0.0.1:8888".
  void AfterConstruction() override;

 private:
  TOAuth2LoopbackSignIn<TCloudBase> FSignIn{*this};
  std::string FAuthState;
};

}  // namespace nephora::tabulo
