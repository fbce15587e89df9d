#pragma once
// The Dropbox Datastore component with its sign-in: the token flow, whose access token comes
// back in the fragment of the redirect, caught in the navigation events of a browser control
// (AuthBrowser or the sign-in window's).

#include <string>

#include "core/signin/CloudOAuth2.h"
#include "datastores/dropboxdatastore/CloudCustomDropBoxDataStore.h"

namespace nephora::dropboxdatastore {

/// TWexCustomDropBoxDataStore with DoAuth: the authorize page opens in AuthBrowser (whose
/// navigation handlers become this component's, and stay so) or in the modal sign-in
/// window. A navigation to App.CallBackURL (scheme, host, port and path) with this sign-in's
/// state decides it: an "access_token" of its fragment signs in, a "code" is exchanged, an
/// error or no token denies it, as does a navigation to "about:blank"; the window closes
/// before OnReceivedAccessToken and OnConnected, or OnAccessDenied, fire. Main thread only.
class TWexDropBoxDataStore : public TOAuth2NavigationSignIn<TWexCustomDropBoxDataStore> {
 public:
  using TOAuth2NavigationSignIn<TWexCustomDropBoxDataStore>::TOAuth2NavigationSignIn;
  std::string ClassName() const override { return "TWexDropBoxDataStore"; }

  /// The authorize page.
  std::string AuthorizeURL = "https://www.dropbox.com/1/oauth2/authorize";
  /// The host of the token endpoint ("/1/oauth2/token") that exchanges a code.
  std::string TokenHost = "api.dropbox.com";
  /// Ask for the system browser. The token comes back in the fragment of the redirect,
  /// which no listener can see, so DoAuth refuses to start such a sign-in.
  bool ExternalBrowser = false;

  /// The authorize page's address with the current sign-in's state.
  std::string GetAuthURL() const;
  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  /// Raises an Exception, before anything is opened, when ExternalBrowser is set.
  void DoAuth() override;

 protected:
  /// The state value sent with the current sign-in.
  std::string FAuthState;
};

}  // namespace nephora::dropboxdatastore
