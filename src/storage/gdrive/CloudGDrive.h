#pragma once
// The Google Drive component with its sign-in: Google's consent page and, for a callback
// address on the loopback host, a listener that catches the redirect and exchanges the code.

#include <string>

#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "storage/gdrive/CloudCustomGDrive.h"

namespace nephora::gdrive {

/// TWexCustomGDrive with DoAuth: the loopback sign-in of the kit (TOAuth2LoopbackSignIn),
/// the code exchanged on the listener's thread. The listener starts only for a callback
/// address on the loopback host; with another one the application catches the redirect. The
/// consent page opens in AuthBrowser, the system browser or the sign-in window; the window
/// closes before OnReceivedAccessToken and OnConnected, or OnAccessDenied, fire. The
/// destructor stops the listener before anything else goes. Main thread only.
class TWexGDrive : public TWexCustomGDrive {
 public:
  explicit TWexGDrive(TComponent* AOwner);
  ~TWexGDrive() override;
  std::string ClassName() const override { return "TWexGDrive"; }

  /// Show the consent page in the system browser when no AuthBrowser is set, and answer the
  /// browser with a short page.
  bool ExternalBrowser = true;

  /// Starts a sign-in; returns at once with a browser, after the window closed without.
  /// Raises "Missing application key" without App.Key, and the listener's exception when
  /// the callback port cannot be bound.
  void DoAuth() override;

  /// The consent page's address for the current sign-in (its state included).
  std::string AuthorizationURL() const;
  /// "&hl=" and the consent page's language code of Locale; empty for lcDefault.
  std::string GetLocaleParam() const;
  /// The listener; nullptr before the first sign-in that started one.
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

 private:
  TOAuth2LoopbackSignIn<TCloudStorage> FSignIn{*this};
  std::string FAuthState;
};

}  // namespace nephora::gdrive
