#pragma once
// What the sign-in conformance traits of the services share: the shape every window sign-in's
// traits start from.

#include <string>

namespace nephora::test {

/// The application's own redirect address the window sign-in suites use, and as it stands
/// in an exchange body.
inline const std::string kAppCallBack = "https://app.example/cb";
inline const std::string kAppCallBackEncoded = "https%3A%2F%2Fapp.example%2Fcb";

/// The start of a window sign-in's traits (tests/support/WindowSignInConformance.h): the
/// component, the application settings every suite uses (App.Key "client id", App.Secret
/// "s&cret"), the redirect read from App.CallBackURL and no tokens in the redirect. A
/// service's traits derive from it and name what differs: the token host and path, the
/// exchange body, the optional flags, and Configure or RedirectURL where they differ.
template <class T>
struct WindowSignInTraits {
  using Component = T;
  static constexpr bool ImplicitTokens = false;
  static void Configure(Component& C) {
    C.App()->SetKey("client id");
    C.App()->SetSecret("s&cret");
  }
  static std::string RedirectURL(const Component& C) { return C.App()->CallBackURL(); }
};

/// The same with the redirect on the application's own address, kAppCallBack.
template <class T>
struct AppCallBackWindowSignInTraits : WindowSignInTraits<T> {
  static void Configure(T& C) {
    WindowSignInTraits<T>::Configure(C);
    C.App()->SetCallBackURL(kAppCallBack);
  }
};

/// The start of a loopback sign-in's traits (tests/support/SignInConformance.h): the
/// component, App.Key "client id" and App.Secret "s&cret", the callback
/// "http://127.0.0.1:<Port>" the listener serves, the code exchanged after the listener
/// answered, and the component's ExternalBrowser switch. A service's traits derive from it
/// and name the token host and path, the exchange body and what differs.
template <class T>
struct LoopbackSignInTraits {
  using Component = T;
  static constexpr bool ExchangeOnListener = false;
  static void Configure(Component& C, int Port) {
    C.App()->SetKey("client id");
    C.App()->SetSecret("s&cret");
    C.App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(Port));
  }
  static void SetExternalBrowser(Component& C, bool Value) { C.ExternalBrowser = Value; }
};

}  // namespace nephora::test
