#pragma once
// The CloudKit component: the client with the CloudKit web sign-in. The service names its
// sign-in page; the component shows it in a browser control (AuthBrowser or the sign-in
// window's) and reads the session token from the navigation to its return address
// (App.CallBackURL, the address the service is set up to send the user back to).
// There is no listener and no token refresh.

#include <optional>
#include <string>
#include <string_view>

#include "core/signin/CloudOAuth2.h"
#include "datastores/cloudkit/CloudCustomCloudKit.h"

namespace nephora::cloudkit {

/// The session token a navigation address hands over: when URL is ReturnURL (scheme, host,
/// port and path, as MatchOAuth2Redirect compares them), the value of its first "ckSession"
/// parameter (query, then fragment) up to the next "&" or "#" (or the end), as it stands in
/// the address (possibly empty). std::nullopt for any other address, and for the return
/// address without that parameter: they decide nothing.
std::optional<std::string> CloudKitSessionToken(std::string_view URL, std::string_view ReturnURL);

/// TWexCustomCloudKit with DoAuth. Main thread only.
///
/// DoAuth checks App.Key and clears the stored tokens, asks "users/current" without a
/// session token for the sign-in page ("redirectURL"; a reply without one ends the sign-in
/// as denied) and shows it in AuthBrowser (whose navigation handlers become this
/// component's, and stay so until it is freed; DoAuth returns at once) or in the modal
/// sign-in window (DoAuth returns once it has closed). The first navigation to App.CallBackURL
/// (an empty one recognises nothing) with a "ckSession" parameter decides: a token is stored as the access token and
/// OnReceivedAccessToken and OnConnected fire, an empty one fires OnAccessDenied; the window
/// closes before the events.
class TWexCloudKit : public TOAuth2NavigationSignIn<TWexCustomCloudKit> {
 public:
  using TOAuth2NavigationSignIn<TWexCustomCloudKit>::TOAuth2NavigationSignIn;
  std::string ClassName() const override { return "TWexCloudKit"; }

  /// The sign-in page that "users/current" names when asked without a session token;
  /// empty when the reply names none.
  std::string GetSignInURL();
  void DoAuth() override;
};

}  // namespace nephora::cloudkit
