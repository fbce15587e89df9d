#pragma once
// The sign-in conformance traits of Google's sign-ins (tests/support/SignInConformance.h):
// the accounts host's token endpoint, the code exchanged on the listener's thread.

#include <string>

#include "support/SignInTraits.h"

namespace nephora::test {

template <class T>
struct GoogleSignInTraits : LoopbackSignInTraits<T> {
  static constexpr const char* TokenHost = "accounts.google.com";
  static constexpr const char* TokenPath = "/o/oauth2/token";
  static constexpr bool ExchangeOnListener = true;
  static void Configure(T& C, int Port) {
    LoopbackSignInTraits<T>::Configure(C, Port);
    C.App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(Port) + "/");
  }
  static std::string ExchangeBody(int Port) {
    return "code=4%2Fab%20c&client_id=client%20id&client_secret=s%26cret&redirect_uri=http%3A%"
           "2F%2F127.0.0.1%3A" +
           std::to_string(Port) + "%2F&grant_type=authorization_code";
  }
};

}  // namespace nephora::test
