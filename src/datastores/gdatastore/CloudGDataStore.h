#pragma once
// The Google Cloud Datastore component with its sign-in: Google's consent page and a
// loopback listener that catches the redirect and exchanges the code on its own thread.

#include <string>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "datastores/gdatastore/CloudCustomGDataStore.h"

namespace nephora::gdatastore {

/// TWexCustomGDataStore with DoAuth and Logout. The sign-in is the kit's loopback sign-in
/// (TOAuth2LoopbackSignIn): the consent page opens in AuthBrowser, else in the modal
/// sign-in window (or, with ExternalBrowser, the system browser); the listener on
/// App.CallBackPort acts only on the redirect with this sign-in's state, exchanges the code
/// on its thread and stops; the window closes before OnReceivedAccessToken and OnConnected,
/// or OnAccessDenied, fire on the main thread.
///
/// Connect tests the tokens with a metadata request (TestTokens), which needs Project and
/// Database: without them every Connect starts a sign-in. There is no token refresh, so an
/// access token that no longer passes the test leads to a new sign-in too. The destructor
/// stops the listener before anything else goes. Main thread only.
class TWexGDataStore : public TWexCustomGDataStore {
 public:
  explicit TWexGDataStore(TComponent* AOwner);
  ~TWexGDataStore() override;
  std::string ClassName() const override { return "TWexGDataStore"; }

  /// The host of Google's consent page ("/o/oauth2/auth"), token endpoint
  /// ("/o/oauth2/token") and sign-out address ("/logout").
  std::string AccountsHost = kGoogleAccountsHost;
  /// Show the consent page in the system browser when no AuthBrowser is set, and answer the
  /// browser with a short page. Off by default: the page opens in the sign-in window, and
  /// the browser gets no page.
  bool ExternalBrowser = false;

  /// Starts a sign-in; returns at once with AuthBrowser (or the system browser), after the
  /// window closed without. Raises "Missing application key" without App.Key, and the
  /// listener's exception when the callback port cannot be bound.
  void DoAuth() override;
  /// Ends the Google session (a GET of the accounts host's "/logout", whose reply is not
  /// read) and clears the tokens, also when the request fails.
  void Logout() override;

  /// The consent page's address for the current sign-in (its state included).
  std::string AuthorizationURL() const;
  /// The listener; nullptr before the first sign-in.
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

 private:
  TOAuth2LoopbackSignIn<TCloudBase> FSignIn{*this};
  std::string FAuthState;
};

}  // namespace nephora::gdatastore
