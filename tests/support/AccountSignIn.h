#pragma once
// The conformance traits of the Live and Outlook account bases, for the base itself and for
// every service built on it: the window sign-in of the base with the application settings
// every suite uses. Google's are in GoogleSignIn.h.

#include <string>

#include "support/SignInTraits.h"

namespace nephora::test {

/// Live: the desktop redirect on login.live.com, tokens in the redirect too; the code
/// exchange carries no client secret.
template <class T>
struct LiveWindowSignInTraits : WindowSignInTraits<T> {
  static constexpr const char* TokenHost = "login.live.com";
  static constexpr const char* TokenPath = "/oauth20_token.srf";
  static constexpr bool ImplicitTokens = true;
  static std::string RedirectURL(const T& C) { return C.CallBackURL; }
  static std::string ExchangeBody() {
    return "client_id=client%20id&code=4%2Fab%20c&redirect_uri=https%3A%2F%2Flogin.live.com%"
           "2Foauth20_desktop.srf&grant_type=authorization_code";
  }
};

/// Outlook: the native-client redirect on login.microsoftonline.com.
template <class T>
struct OutlookWindowSignInTraits : WindowSignInTraits<T> {
  static constexpr const char* TokenHost = "login.microsoftonline.com";
  static constexpr const char* TokenPath = "/common/oauth2/v2.0/token";
  static constexpr bool ImplicitTokens = true;
  static std::string ExchangeBody() {
    return "client_id=client%20id&client_secret=s%26cret&code=4%2Fab%20c&redirect_uri=https%3A%"
           "2F%2Flogin.microsoftonline.com%2Fcommon%2Foauth2%2Fnativeclient&access_type=offline&"
           "approval_prompt=force&grant_type=authorization_code";
  }
};

}  // namespace nephora::test
