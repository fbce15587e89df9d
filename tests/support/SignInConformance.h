#pragma once
// The conformance suite of loopback sign-ins: what every service that signs in through the
// kit's TOAuth2LoopbackSignIn must do, run against a fake token endpoint and a browser
// played by the test. A service instantiates it with a traits class, which starts from
// LoopbackSignInTraits (SignInTraits.h: the component, App.Key "client id", App.Secret
// "s&cret" and App.CallBackURL on 127.0.0.1:Port in Configure, SetExternalBrowser, the code
// exchanged on the main thread) and names what differs:
//
//   struct MySignIn : LoopbackSignInTraits<TMyService> {
//     static constexpr const char* TokenHost = "auth.example.com";
//     static constexpr const char* TokenPath = "/oauth2/token";
//     static std::string ExchangeBody(int Port);  // the exchange's body for the code "4/ab c"
//     // Where it differs from the start: etListenerThread, another Configure.
//     static constexpr bool ExchangeOnListener = true;
//     static void Configure(Component& C, int Port);
//     // Optional: an exchange by GET carries ExchangeBody as its query instead.
//     static constexpr const char* TokenMethod = "GET";
//     // Optional: the browser gets the answer page in every mode (AnswerEveryBrowser)
//     static constexpr bool AnswerEveryBrowser = true;
//     // Optional: the service keeps no refresh token (AccessTokenOnly)
//     static constexpr bool KeepsRefreshToken = false;
//     // Optional: the hosts the component calls once signed in (a profile after
//     // OnConnected), faked through every test and served by ServeApi
//     static FakeService::Options ApiHosts();
//     static void ServeApi(FakeService& Fake);
//   };
//   NEPHORA_CONFORMANCE(MyService, SignInConformance, MySignIn);
//
// The test bodies are compiled once (SignInConformance.cpp, against SignInConformanceBase);
// what a service's class and traits decide reaches them through the hooks SignInConformance
// implements. Every wait is bounded: modal loops run under a ModalWatchdog, pumps end after
// 10 s.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Browser.h"
#include "support/Conformance.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/SignInTraits.h"
#include "support/WithTokens.h"

namespace nephora::test {

/// Where the consent page is shown.
enum SignInMode { smSystemBrowser, smAuthBrowser, smWindow };

/// A redirect target made from the state sent.
using RedirectTarget = std::function<std::string(const std::string& State)>;

/// The method of Traits' code exchange: its TokenMethod, "POST" without one.
template <class Traits>
constexpr const char* TokenMethod() {
  if constexpr (requires { Traits::TokenMethod; })
    return Traits::TokenMethod;
  else
    return "POST";
}

/// Traits::AnswerEveryBrowser, false when the traits do not name it.
template <class Traits>
constexpr bool AnswersEveryBrowser() {
  if constexpr (requires { Traits::AnswerEveryBrowser; })
    return Traits::AnswerEveryBrowser;
  else
    return false;
}

/// Traits::KeepsRefreshToken, true when the traits do not name it.
template <class Traits>
constexpr bool KeepsRefreshToken() {
  if constexpr (requires { Traits::KeepsRefreshToken; })
    return Traits::KeepsRefreshToken;
  else
    return true;
}

/// The suite's fixture and test bodies, apart from the service's class and traits.
class SignInConformanceBase : public ConformanceFixture<SignInTestBase> {
 public:
  using ConformanceBase = SignInConformanceBase;
  /// Registers the suite's tests for one service (see Conformance.h).
  static void RegisterTests(const ConformanceSite& Site, SignInConformanceBase* (*Make)());

 protected:
  /// What the traits name, as plain values.
  struct Settings {
    const char* TokenHost;
    const char* TokenPath;
    const char* TokenMethod;
    bool ExchangeOnListener;
    bool AnswerEveryBrowser;
    bool KeepsRefreshToken;
  };
  void SetUp() override;
  void TearDown() override;

  // ---- hooks: the traits and what lives on the component's class template ----
  /// Traits::Configure on the component, with port_.
  virtual void Configure() = 0;
  virtual void SetExternalBrowser(bool Value) = 0;
  /// The exchange's body for the code "4/ab c".
  virtual std::string ExchangeBody(int Port) const = 0;
  /// The fake of Traits::ApiHosts served by Traits::ServeApi; nullptr without them.
  virtual std::unique_ptr<FakeService> MakeApi() const = 0;

  /// A new component in place of a freed one, set up as SetUp sets up the first.
  void Remake();
  FakeService::Options TokenHost() const;
  /// The token endpoint of the fake answers Reply.
  void ServeToken(FakeService& Fake, const FakeReply& Reply) const;

  /// Starts a sign-in in Mode. The consent page redirects to Redirect's target (not at all
  /// when it is empty): at once in the system browser and AuthBrowser, from another thread
  /// while the window's modal loop runs. Returns when DoAuth does.
  void SignIn(SignInMode Mode, RedirectTarget Redirect);

  // ---- the tests, one each ----
  void RunARedirectWithTheRightStateEndsTheSignIn();
  void RunStrayRequestsAreAnsweredAndIgnored();
  void RunHalfSentAndTrickledRequestsHoldNothing();
  void RunANewSignInRestartsTheListenerOnTheCurrentPort();
  void RunDestructionFreesThePortAndDropsAPendingOutcome();
  void RunTheWindowClosesBeforeTheOutcomeEvents();
  void RunASystemBrowserThatCannotOpenEndsAsDenied();
  void RunAComponentFreedFromAnOutcomeEventIsNotTouchedAgain();
  void RunARetryFromOnAccessDeniedSignsIn();
  void RunASecondDoAuthWhileTheWindowIsShownChangesNothing();
  void RunASlowExchangeEndsAtItsDeadline();
  void RunDestructionDuringAnExchangeReturnsWithinASecond();
  void RunClosingTheWindowAbandonsTheSignIn();
  void RunAFreedBrowserControlStillLetsTheWindowClose();

  Settings traits_{};  // set by SignInConformance
  ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_;
  std::string consent_;
  std::unique_ptr<FakeService> api_;  // Traits::ApiHosts, when named
};

/// The suite for one service: the hooks from Traits and the typed component_.
template <class Traits>
class SignInConformance
    : public SignInTest<WithTokens<typename Traits::Component>, SignInConformanceBase> {
 protected:
  SignInConformance() {
    this->traits_ = {Traits::TokenHost,
                     Traits::TokenPath,
                     nephora::test::TokenMethod<Traits>(),
                     Traits::ExchangeOnListener,
                     nephora::test::AnswersEveryBrowser<Traits>(),
                     nephora::test::KeepsRefreshToken<Traits>()};
  }

  void Configure() override { Traits::Configure(*this->component_, this->port_); }
  void SetExternalBrowser(bool Value) override {
    Traits::SetExternalBrowser(*this->component_, Value);
  }
  std::string ExchangeBody(int Port) const override { return Traits::ExchangeBody(Port); }
  std::unique_ptr<FakeService> MakeApi() const override {
    if constexpr (requires { Traits::ApiHosts(); }) {
      auto api = std::make_unique<FakeService>(Traits::ApiHosts());
      Traits::ServeApi(*api);
      return api;
    } else {
      return nullptr;
    }
  }
};

}  // namespace nephora::test
