#pragma once
// The Facebook component with its sign-in: the consent page and a loopback listener that
// catches the redirect and hands the code exchange to the main thread.

#include <string>

#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "social/facebook/CloudCustomFacebook.h"

namespace nephora::facebook {

/// TWexCustomFacebook with DoAuth: the loopback sign-in of the kit (TOAuth2LoopbackSignIn),
/// started on App.CallBackPort on every DoAuth, with the code exchanged on the main thread
/// by GetAuthToken. The consent page opens in AuthBrowser, the system browser or the
/// sign-in window; the window closes before OnReceivedAccessToken and OnConnected, or
/// OnAccessDenied, fire. The destructor stops the listener first. Main thread only.
class TWexFacebook : public TWexCustomFacebook {
 public:
  explicit TWexFacebook(TComponent* AOwner);
  ~TWexFacebook() override;
  std::string ClassName() const override { return "TWexFacebook"; }

  /// Show the consent page in the system browser when no AuthBrowser is set, and answer
  /// the browser with a short page.
  bool ExternalBrowser = false;

  /// Starts a sign-in; returns at once with a browser, after the window closed without.
  /// Raises "Missing application key" without App.Key, and the listener's exception when
  /// the callback port cannot be bound.
  void DoAuth() override;

  /// The listener; nullptr before the first sign-in.
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

 private:
  /// The authorization dialog's address with the scopes and the current state.
  std::string ConsentURL() const;

  std::string FAuthState;
  TOAuth2LoopbackSignIn<TCloudBase> FSignIn{*this};
};

}  // namespace nephora::facebook
