#pragma once
// The Google account base with the sign-in through the loopback listener; the Google
// services derive from TCloudGoogleWin.

#include <memory>
#include <string>

#include "core/CloudCustomGoogle.h"
#include "core/CloudListener.h"

namespace nephora {

class TIdContext;
class TIdHTTPRequestInfo;
class TIdHTTPResponseInfo;

/// TCloudCustomGoogle with DoAuth: the consent page in AuthBrowser, the system browser or the
/// sign-in window, the redirect caught by a listener the component keeps, the code exchanged
/// on the listener's thread and the outcome delivered on the main thread (window closed,
/// then OnReceivedAccessToken and OnConnected, or OnAccessDenied). The destructor stops the
/// listener before anything else goes. Main thread only.
class TCloudGoogleWin : public TCloudCustomGoogle {
 public:
  explicit TCloudGoogleWin(TComponent* AOwner);
  ~TCloudGoogleWin() override;
  std::string ClassName() const override { return "TCloudGoogleWin"; }

  /// Show the consent page in the system browser when no AuthBrowser is set.
  bool ExternalBrowser = true;

  /// Starts a sign-in; returns at once with a browser, after the window closed without.
  void DoAuth() override;
  /// Ends the Google session (GET of the accounts host's "/logout"); tokens stay.
  void Logout() override;

  /// The authorization address of the current sign-in (its state included).
  std::string AuthorizationURL() const;
  /// The listener; nullptr before the first sign-in.
  TCloudListener* Listener() const noexcept { return FListener.get(); }

 private:
  std::unique_ptr<TCloudListener> FListener;
  std::string FState;
};

}  // namespace nephora
