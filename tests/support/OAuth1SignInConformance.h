#pragma once
// The conformance suite of OAuth 1.0a loopback sign-ins (the kit's TOAuth1LoopbackSignIn),
// run against a fake service whose signature check is python3-oauthlib's, with the browser
// played by the test. A service instantiates it with a traits class:
//
//   struct MyOAuth1SignIn {
//     using Component = TMyService;               // the sign-in component
//     static FakeService::Options Hosts();          // the service's hosts
//     static constexpr const char* RequestTokenPath = "/oauth/request_token";
//     static constexpr const char* AccessTokenPath = "/oauth/access_token";
//     // App.Key, App.Secret as below, App.CallBackURL "http://127.0.0.1:<Port>"
//     static void Configure(Component& C, int Port);
//     static void SetExternalBrowser(Component& C, bool Value);
//     // Optional: the access-token reply that grants "AT" with the secret "AS", where the
//     // service reads its reply otherwise ("oauth_token=AT&oauth_token_secret=AS&user_id=7"
//     // by default), and false for a DoAuth that does not check App.Key (true by default).
//     static std::string GrantedReply();
//     static constexpr bool ChecksKey = false;
//     // Optional, for a sign-in made with the kit's switches of the same names: callbacks
//     // carry the state sent in "oauth_callback" (CallbackState), a request-token reply
//     // without tokens is a denial (DenyWithoutRequestToken), every browser gets the answer
//     // page (AnswerEveryBrowser); an access-token reply naming no "oauth_token" ends
//     // without an event (SilentWithoutAccessToken); the callback of a refusal ("/?denied="
//     // and the request token by default).
//     static constexpr bool CallbackState = true;
//     static constexpr bool DenyWithoutRequestToken = true;
//     static constexpr bool AnswerEveryBrowser = true;
//     static constexpr bool SilentWithoutAccessToken = true;
//     static std::string Refusal(const std::string& RequestToken);
//   };
//   NEPHORA_CONFORMANCE(MyService, OAuth1SignInConformance, MyOAuth1SignIn);
//
// The consent page's address must carry the request token as "oauth_token". Every wait is
// bounded: modal loops run under a ModalWatchdog, pumps end after 10 s.
//
// The test bodies live in OAuth1SignInConformance.cpp and are compiled once; the template
// below only ties them to the service's component class and traits.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Browser.h"
#include "support/Conformance.h"
#include "support/FakeService.h"
#include "support/OAuth1Oracle.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/WithTokens.h"

namespace nephora::test {

/// The application key and secret Configure sets: characters the encoding must get right.
inline const std::string kOAuth1AppKey = "ck ~key+1";
inline const std::string kOAuth1AppSecret = "s&cret=~ \xC3\xA9";

/// The form replies of the two token legs.
FakeReply OAuth1FormReply(int Status, std::string Body);

/// The callback made from the request token the consent page carries.
using OAuth1Callback = std::function<std::string(const std::string& RequestToken)>;

/// The consent: the request token back with the verifier.
OAuth1Callback OAuth1Consent(std::string Verifier = "v%7E1");

/// Where the consent page is shown.
enum OAuth1SignInMode { osSystemBrowser, osAuthBrowser, osWindow };

/// The suite's fixture and test bodies, for any component; OAuth1SignInConformance<Traits>
/// ties it to a service.
class OAuth1SignInConformanceBase : public ConformanceFixture<SignInTestBase> {
 public:
  using ConformanceBase = OAuth1SignInConformanceBase;
  /// Registers the suite's tests for one service (see Conformance.h).
  static void RegisterTests(const ConformanceSite& Site, OAuth1SignInConformanceBase* (*Make)());

 protected:
  void SetUp() override;
  void TearDown() override;

  // What needs the component's class or the service's traits.
  virtual FakeService::Options Hosts() const = 0;
  /// The traits' Configure on the component, for port_.
  virtual void Configure() = 0;
  virtual void SetExternalBrowser(bool Value) = 0;
  /// Makes the component with Owner as its owner, which frees it (none held before).
  virtual void MakeOwnedSubject(TComponent* Owner) = 0;
  /// Lets go of the component without freeing it (its owner does).
  virtual void ReleaseSubject() = 0;
  /// The callback by which the user refuses.
  virtual std::string Refusal(const std::string& RequestToken) const = 0;

  /// A new component in place of a freed one, set up as SetUp sets up the first.
  void Remake();
  /// Scripts the request-token leg: the token "RT" with the secret "RSec".
  void ScriptRequestToken(FakeService& Fake) const;
  void ScriptAccessToken(FakeService& Fake, FakeReply Reply) const;
  /// The access-token reply that grants "AT" with the secret "AS".
  FakeReply Granted() const;
  /// Whether the browser gets the answer page when the consent page is shown in Mode.
  bool Answers(int Mode) const;
  /// Target with the state of the running sign-in (the one in the callback address sent),
  /// for a sign-in that sends one; Target itself otherwise.
  std::string WithState(const std::string& Target) const;
  /// Starts a sign-in in Mode. The consent page calls back with Callback's target (not at
  /// all when it is empty): at once in the system browser and AuthBrowser, from another
  /// thread while the window's modal loop runs. Returns when DoAuth does.
  void SignIn(OAuth1SignInMode Mode, OAuth1Callback Callback);

  // The test bodies.
  void RunBothLegsPassTheOracleAndTheCallbackSignsIn();
  void RunCallbacksWithoutTheRequestTokenChangeNothing();
  void RunRefusalsAndFailedExchangesEndAsDenied();
  void RunARequestTokenReplyWithoutTokensStillShowsThePage();
  void RunASecondSignInReusesTheListener();
  void RunAMissingKeyRaisesBeforeAnyRequest();
  void RunDestructionFreesThePortAndDropsAPendingOutcome();
  void RunAComponentFreedFromAnOutcomeEventIsNotTouchedAgain();
  void RunClosingTheWindowAbandonsTheSignIn();
  void RunASecondDoAuthWhileTheWindowIsShownChangesNothing();
  void RunARetryFromOnAccessDeniedSignsIn();
  void RunASlowLegEndsAsDeniedAtTheDeadline();
  void RunAComponentFreedFromOnAuthFormCloseIsNotTouchedAgain();

  // The traits' values (OAuth1SignInConformance<Traits> sets them).
  const char* request_token_path_ = "";
  const char* access_token_path_ = "";
  std::string granted_reply_ = "oauth_token=AT&oauth_token_secret=AS&user_id=7";
  bool checks_key_ = true;
  bool callback_state_ = false;
  bool denies_without_request_token_ = false;
  bool answers_every_browser_ = false;
  bool silent_without_access_token_ = false;

  ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_;
  std::string consent_;
  /// Runs when the consent page is shown.
  std::function<void()> on_page_;
};

template <class Traits>
class OAuth1SignInConformance
    : public SignInTest<WithTokens<typename Traits::Component>, OAuth1SignInConformanceBase> {
  using TokensComponent = WithTokens<typename Traits::Component>;

 public:
  OAuth1SignInConformance() {
    this->request_token_path_ = Traits::RequestTokenPath;
    this->access_token_path_ = Traits::AccessTokenPath;
    if constexpr (requires { Traits::GrantedReply(); })
      this->granted_reply_ = Traits::GrantedReply();
    if constexpr (requires { Traits::ChecksKey; }) this->checks_key_ = Traits::ChecksKey;
    if constexpr (requires { Traits::CallbackState; })
      this->callback_state_ = Traits::CallbackState;
    if constexpr (requires { Traits::DenyWithoutRequestToken; })
      this->denies_without_request_token_ = Traits::DenyWithoutRequestToken;
    if constexpr (requires { Traits::AnswerEveryBrowser; })
      this->answers_every_browser_ = Traits::AnswerEveryBrowser;
    if constexpr (requires { Traits::SilentWithoutAccessToken; })
      this->silent_without_access_token_ = Traits::SilentWithoutAccessToken;
  }

 protected:
  TokensComponent* Component() { return this->component_.get(); }

  FakeService::Options Hosts() const override { return Traits::Hosts(); }
  void Configure() override { Traits::Configure(*this->component_, this->port_); }
  void SetExternalBrowser(bool Value) override {
    Traits::SetExternalBrowser(*this->component_, Value);
  }
  void MakeOwnedSubject(TComponent* Owner) override {
    this->component_.reset(CreateComponent<TokensComponent>(Owner));
  }
  void ReleaseSubject() override { (void)this->component_.release(); }
  std::string Refusal(const std::string& RequestToken) const override {
    if constexpr (requires { Traits::Refusal(RequestToken); })
      return Traits::Refusal(RequestToken);
    else
      return "/?denied=" + RequestToken;
  }
};

}  // namespace nephora::test
