#pragma once
// The conformance suite of window sign-ins: what every service that catches its redirect in
// the browser control's navigation events through the kit's TOAuth2WindowSignIn must do, in
// the application's AuthBrowser and in the modal sign-in window, with the navigations played
// by a ScriptedBrowser and a fake token endpoint. A service instantiates it with a traits
// class, which starts from WindowSignInTraits (SignInTraits.h: the component, App.Key
// "client id" and App.Secret "s&cret" in Configure, the redirect from App.CallBackURL, no
// implicit tokens) and names what differs. AppCallBackWindowSignInTraits (the redirect on the
// application's own address) and PassiveListenerWindowSignInTraits (below) start two common
// variants.
//
//   struct MyWindowSignIn : WindowSignInTraits<TMyService> {
//     static constexpr const char* TokenHost = "login.example.com";
//     static constexpr const char* TokenPath = "/oauth2/token";
//     static std::string ExchangeBody();  // the exchange's body for the code "4/ab c"
//     // where they differ from the start:
//     static constexpr bool ImplicitTokens = true;  // the redirect may hand over tokens
//     static void Configure(Component& C);  // WindowSignInTraits::Configure(C) first
//     static std::string RedirectURL(const Component& C);  // without query
//     // optional: a redirect with another or no state (and no error) is ignored, the
//     // sign-in keeps waiting (TOAuth2WindowSetup::IgnoreForeignState)
//     static constexpr bool ForeignStateIgnored = true;
//     // optional: the exchange is a GET whose query is ExchangeBody()
//     // (TOAuth2WindowSetup::ExchangeByGet)
//     static constexpr const char* TokenMethod = "GET";
//     // optional: DoAuth leaves the key check to Connect and keeps the stored tokens
//     static constexpr bool ChecksKey = false;
//     static constexpr bool ClearsTokens = false;
//     // optional: an empty or unreadable exchange reply ends the sign-in without an event
//     // (TOAuth2WindowSetup::UnreadableReplyEndsQuietly)
//     static constexpr bool QuietOnUnreadableReply = true;
//     // optional: a listener without handler (TOAuth2PassiveListener) runs beside the
//     // browser control while the sign-in waits; the component answers it by HttpServer()
//     static constexpr bool PassiveListener = true;
//     // optional: a callback address on the loopback gets a listener on App.CallBackPort
//     // while the sign-in waits (TOAuth2WindowSetup::LoopbackListener)
//     static constexpr bool LoopbackListener = true;
//   };
//   NEPHORA_CONFORMANCE(MyService, WindowSignInConformance, MyWindowSignIn);
//
// Every wait is bounded: modal loops run under a ModalWatchdog, pumps end after 10 s.
//
// The test bodies live in WindowSignInConformanceBase (WindowSignInConformance.cpp, compiled
// once); WindowSignInConformance<Traits> only ties them to the component's class and the
// traits' values.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/signin/CloudOAuth2.h"
#include "support/Conformance.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/SignInTraits.h"
#include "support/WithTokens.h"

namespace nephora {
class TIdHTTPServer;
}

namespace nephora::test {

/// Where a window sign-in shows the consent page.
enum WindowSignInMode { wmAuthBrowser, wmWindow };

inline const char* WindowSignInModeName(WindowSignInMode Mode) {
  return Mode == wmAuthBrowser ? "AuthBrowser" : "window";
}

/// The navigations a test plays once the consent page is shown, given the state sent.
using NavigationScript = std::function<void(ScriptedBrowser&, const std::string& State)>;

/// What a service's traits name, as plain values; the optional members take their defaults.
struct WindowSignInValues {
  const char* TokenHost = "";
  const char* TokenPath = "";
  const char* TokenMethod = "POST";
  bool ImplicitTokens = false;
  bool ForeignStateIgnored = false;
  bool ChecksKey = true;
  bool ClearsTokens = true;
  bool QuietOnUnreadableReply = false;
  bool PassiveListener = false;
  bool LoopbackListener = false;
};

template <class Traits>
constexpr WindowSignInValues WindowSignInValuesOf() {
  WindowSignInValues v;
  v.TokenHost = Traits::TokenHost;
  v.TokenPath = Traits::TokenPath;
  if constexpr (requires { Traits::TokenMethod; }) v.TokenMethod = Traits::TokenMethod;
  v.ImplicitTokens = Traits::ImplicitTokens;
  if constexpr (requires { Traits::ForeignStateIgnored; })
    v.ForeignStateIgnored = Traits::ForeignStateIgnored;
  if constexpr (requires { Traits::ChecksKey; }) v.ChecksKey = Traits::ChecksKey;
  if constexpr (requires { Traits::ClearsTokens; }) v.ClearsTokens = Traits::ClearsTokens;
  if constexpr (requires { Traits::QuietOnUnreadableReply; })
    v.QuietOnUnreadableReply = Traits::QuietOnUnreadableReply;
  if constexpr (requires { Traits::PassiveListener; }) v.PassiveListener = Traits::PassiveListener;
  if constexpr (requires { Traits::LoopbackListener; })
    v.LoopbackListener = Traits::LoopbackListener;
  return v;
}

/// The start of the traits of a sign-in with a passive listener on the fixed loopback redirect
/// (moved to a free port): a redirect with another or no state is ignored, and DoAuth leaves
/// the key check to Connect and keeps the stored tokens.
template <class T>
struct PassiveListenerWindowSignInTraits : WindowSignInTraits<T> {
  static constexpr bool ForeignStateIgnored = true;
  static constexpr bool ChecksKey = false;
  static constexpr bool ClearsTokens = false;
  static constexpr bool PassiveListener = true;
  static void Configure(T& C) {
    WindowSignInTraits<T>::Configure(C);
    internal::SetPassiveListenerPort(ClosedLoopbackPort());
  }
  static std::string RedirectURL(const T&) { return FixedLoopbackRedirect(); }
  /// The redirect address as it stands in an exchange body.
  static std::string EncodedRedirect() {
    return "http%3A%2F%2F127.0.0.1%3A" + std::to_string(internal::PassiveListenerPort());
  }
};

/// The suite's fixture and test bodies, whatever the component's class: the component is
/// reached as the kit's TCloudBase (Subject()) and, for what its class template or the test's
/// WithTokens adds, through the hooks below.
class WindowSignInConformanceBase : public ConformanceFixture<SignInTestBase> {
 public:
  using ConformanceBase = WindowSignInConformanceBase;
  /// Registers the suite's tests for one service (see Conformance.h).
  static void RegisterTests(const ConformanceSite& Site, WindowSignInConformanceBase* (*Make)());

 protected:
  void SetUp() override;
  void TearDown() override;

  // --- what the component's class or the traits supply -------------------------------------
  /// Traits::Configure on the component.
  virtual void Configure() = 0;
  /// Traits::RedirectURL of the component (without query).
  virtual std::string Redirect() = 0;
  /// Traits::ExchangeBody(): the exchange's body for the code "4/ab c".
  virtual std::string ExchangeBody() const = 0;
  /// The passive listener's server (only with PassiveListener).
  virtual TIdHTTPServer* SubjectHttpServer() const = 0;

  FakeService::Options TokenHost() const;
  /// Starts a sign-in in Mode and plays Script once the consent page is asked for: at once
  /// after DoAuth in AuthBrowser, inside the window's modal loop otherwise. Then runs the
  /// main-thread steps that follow (the outcome of a window sign-in among them).
  void SignIn(WindowSignInMode Mode, NavigationScript Script);
  /// The events a granted or denied sign-in gives in Mode.
  static std::vector<std::string> Events(WindowSignInMode Mode, bool Granted);
  /// Scripts the token endpoint's reply (by the service's exchange method).
  FakeRoute& Exchange(FakeService& Fake) const;
  bool ExchangeByGet() const;

  // --- the tests ----------------------------------------------------------------------------
  void RunTheRedirectDecidesTheSignInOnce();
  void RunOtherAddressesDecideNothing();
  void RunTokensInTheRedirectAreTakenWithTheState();
  void RunAuthBrowserKeepsTheHandlersUntilTheComponentGoes();
  void RunAComponentFreedFromAnOutcomeEventIsNotTouchedAgain();
  void RunClosingTheWindowAbandonsTheSignIn();
  void RunASecondDoAuthWhileTheWindowIsShownChangesNothing();
  void RunAMissingKeyIsRefusedBeforeAnythingIsShown();
  void RunAComponentFreedFromOnAuthFormCloseIsNotTouchedAgain();
  void RunARetryFromOnAccessDeniedSignsIn();
  void RunASlowExchangeEndsAtItsDeadline();
  void RunThePassiveListenerRunsOnlyWhileTheSignInWaits();
  void RunAListenerPortInUseRaisesBeforeAnythingIsShown();

  WindowSignInValues traits_;
  ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_;
  std::string consent_;
};

template <class Traits>
class WindowSignInConformance
    : public SignInTest<WithTokens<typename Traits::Component>, WindowSignInConformanceBase> {
 protected:
  WindowSignInConformance() { this->traits_ = WindowSignInValuesOf<Traits>(); }

  void Configure() override { Traits::Configure(*this->component_); }
  std::string Redirect() override { return Traits::RedirectURL(*this->component_); }
  std::string ExchangeBody() const override { return Traits::ExchangeBody(); }
  TIdHTTPServer* SubjectHttpServer() const override {
    if constexpr (WindowSignInValuesOf<Traits>().PassiveListener)
      return this->component_->HttpServer();
    else
      return nullptr;
  }
};

}  // namespace nephora::test
