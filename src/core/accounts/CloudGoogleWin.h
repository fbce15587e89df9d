#pragma once
// The Google account base with the sign-in through the loopback listener; the Google
// services derive from TCloudGoogleWin.

#include <memory>
#include <string>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"

namespace nephora {

/// Google's consent address for Component's scopes and callback address, with State and,
/// at its end, LocaleParam; the values are URL-encoded.
std::string GoogleConsentURL(const TCloudBase& Component, std::string_view AccountsHost,
                             std::string_view State, std::string_view LocaleParam);
/// The form of Google's code exchange for Component; the kit fills its "code" field.
TOAuth2Form GoogleExchangeForm(const TCloudBase& Component);

/// TCloudCustomGoogle with DoAuth: the loopback sign-in of the kit (TOAuth2LoopbackSignIn),
/// with the code exchanged on the listener's thread. The consent page opens in AuthBrowser,
/// the system browser or the sign-in window; the window closes before OnReceivedAccessToken
/// and OnConnected, or OnAccessDenied, fire. The destructor stops the listener before
/// anything else goes. Main thread only.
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
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

 private:
  TOAuth2LoopbackSignIn<TCloudBase> FSignIn{*this};
  std::string FAuthState;
};

}  // namespace nephora
