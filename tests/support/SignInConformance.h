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
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyService, SignInConformance, MySignIn);
//
// Every wait is bounded: modal loops run under a ModalWatchdog, pumps end after 10 s.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/CloudListener.h"
#include "core/CloudOAuth2.h"
#include "platform/net/HttpServer.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Forms.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/SignInTraits.h"
#include "support/WithTokens.h"

namespace nephora::test {

/// Where the consent page is shown.
enum SignInMode { smSystemBrowser, smAuthBrowser, smWindow };

inline const char* SignInModeName(SignInMode Mode) {
  return Mode == smSystemBrowser ? "system browser"
         : Mode == smAuthBrowser ? "AuthBrowser"
                                 : "window";
}

/// A token reply that stalls after its headers, or trickles one byte every 300 ms.
inline FakeReply SlowTokenReply(bool Trickle) {
  return SlowedReply(FakeReply::Json(200, R"({"access_token":"AT","padding":"..........."})"),
                     Trickle);
}

/// A connection to the loopback listener that sends Text (and more with Send) and stays open
/// until destroyed.
class LoopbackClient {
 public:
  LoopbackClient(int Port, const std::string& Text) : FFd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    Send(Text);
  }
  ~LoopbackClient() { ::close(FFd); }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;
  void Send(const std::string& Text) const {
    if (!Text.empty()) ::send(FFd, Text.data(), Text.size(), MSG_NOSIGNAL);
  }

 private:
  int FFd;
};

/// A redirect target made from the state sent.
using RedirectTarget = std::function<std::string(const std::string& State)>;

inline RedirectTarget RedirectWithCode(std::string Code = "4%2Fab+c") {
  return [Code](const std::string& s) { return "/?state=" + s + "&code=" + Code; };
}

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

template <class Traits>
class SignInConformance : public SignInTest<WithTokens<typename Traits::Component>> {
  using Base = SignInTest<WithTokens<typename Traits::Component>>;

 protected:
  void SetUp() override {
    if constexpr (requires { Traits::ApiHosts(); }) {
      api_ = std::make_unique<FakeService>(Traits::ApiHosts());
      Traits::ServeApi(*api_);
    }
    Base::SetUp();
    Traits::Configure(*this->component_, this->port_);
    app_browser_ = MakeComponent<TWebBrowser>();
  }
  void TearDown() override {
    this->JoinBrowser();
    SetOAuth2ExchangeDeadline(std::chrono::seconds(30));
    Base::TearDown();
    app_browser_.reset();
    api_.reset();
  }

  /// A new component in place of a freed one, set up as SetUp sets up the first.
  void Remake() {
    this->component_ = MakeComponent<WithTokens<typename Traits::Component>>();
    this->component_->App()->CallBackPort = this->port_;
    Traits::Configure(*this->component_, this->port_);
  }
  FakeService::Options TokenHost() const { return FakeService::Options{{Traits::TokenHost}, true}; }
  auto* Component() { return this->component_.get(); }

  /// Starts a sign-in in Mode. The consent page redirects to Redirect's target (not at all
  /// when it is empty): at once in the system browser and AuthBrowser, from another thread
  /// while the window's modal loop runs. Returns when DoAuth does.
  void SignIn(SignInMode Mode, RedirectTarget Redirect) {
    auto& c = *this->component_;
    Traits::SetExternalBrowser(c, Mode == smSystemBrowser);
    c.SetAuthBrowser(Mode == smAuthBrowser ? app_browser_.get() : nullptr);
    this->redirect_ = Mode == smSystemBrowser ? Redirect : nullptr;
    this->page_.clear();
    script_.OnNavigate = [this, Mode, Redirect](TWebBrowser&, const std::string& Url) {
      consent_ = Url;
      if (!Redirect) return;
      const std::string target = Redirect(QueryValue(Url, "state"));
      if (Mode == smAuthBrowser)
        this->page_ = LoopbackGet(this->port_, target);
      else
        this->RedirectLater(target);
    };
    ModalWatchdog watchdog;
    c.DoAuth();
  }

  ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_;
  std::string consent_;
  std::unique_ptr<FakeService> api_;  // Traits::ApiHosts, when named
};

TYPED_TEST_SUITE_P(SignInConformance);

// The redirect with the right state decides the sign-in; the exchange and its reply decide
// the outcome; secrets never reach the log.
TYPED_TEST_P(SignInConformance, ARedirectWithTheRightStateEndsTheSignIn) {
  const bool pageTellsExchange = TypeParam::ExchangeOnListener;
  struct Case {
    const char* name;
    RedirectTarget redirect;
    std::optional<FakeReply> exchange;
    std::vector<std::string> events;
    bool page_ok;
  } const cases[] = {
      {"right state and code",
       RedirectWithCode(),
       FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT","expires_in":3600})"),
       {"token", "connected"},
       true},
      {"error with description",
       [](const std::string& s) {
         return "/?state=" + s + "&error=access_denied&error_description=no";
       },
       std::nullopt,
       {"denied"},
       false},
      {"empty code",
       [](const std::string& s) { return "/?state=" + s + "&code="; },
       std::nullopt,
       {"denied"},
       false},
      {"reply without access token",
       RedirectWithCode("c"),
       FakeReply::Json(400, R"({"error":"invalid_grant"})"),
       {"denied"},
       !pageTellsExchange},
      {"reply not JSON",
       RedirectWithCode("c"),
       FakeReply::Text(500, "oops"),
       {"denied"},
       !pageTellsExchange},
      {"transport failure",
       RedirectWithCode("c"),
       [] {
         FakeReply r;
         r.Raw = "not http\r\n\r\n";
         return r;
       }(),
       {"denied"},
       !pageTellsExchange},
  };
  auto* c = this->Component();
  c->Logging = true;
  c->LogLevel = llDetail;
  c->LogFileName = this->config_ + "/signin.log";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeService fake(this->TokenHost());
    if (k.exchange) fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath).Reply(*k.exchange);
    this->events_.clear();
    this->SignIn(smSystemBrowser, k.redirect);
    this->Pump(k.events.size());
    EXPECT_EQ(this->events_, k.events);
    EXPECT_EQ(this->page_, k.page_ok ? kSignInAnswerOK : kSignInAnswerFailed);
    EXPECT_EQ(fake.Requests().size(), k.exchange ? 1u : 0u);
    EXPECT_FALSE(this->ListenerActive());  // the sign-in ended
    if (k.events[0] == "token") {
      const auto r = fake.Request(0);
      if (std::string(TokenMethod<TypeParam>()) == "GET") {
        EXPECT_EQ(r.Target, TypeParam::TokenPath + ("?" + TypeParam::ExchangeBody(this->port_)));
      } else {
        EXPECT_EQ(r.Body, TypeParam::ExchangeBody(this->port_));
        EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
      }
      EXPECT_EQ(c->Access(), "AT");
      EXPECT_EQ(c->Refresh(), KeepsRefreshToken<TypeParam>() ? "RT" : "");
      EXPECT_EQ(c->Auth(), "4/ab c");
      EXPECT_NE(c->TokensAsString(), "");
    }
  }
  // Neither the secret, the code nor the tokens reach the log.
  std::stringstream log;
  log << std::ifstream(c->LogFileName).rdbuf();
  EXPECT_NE(log.str().find(TypeParam::TokenPath), std::string::npos);
  // (A GET exchange logs its address, masked: the parameter name itself holds "cret".)
  std::string text = log.str();
  for (std::size_t at; (at = text.find("client_secret=")) != std::string::npos;) text.erase(at, 14);
  for (const char* secret : {"cret", "4%2Fab", "4/ab", "\"AT\"", "RT"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(text.find(secret), std::string::npos) << log.str();
  }
}

// Requests without the state sent (another process, a web page) cannot end the sign-in,
// however the consent page is shown: they get the failure page where the browser gets
// answers, and the real redirect that follows signs in.
TYPED_TEST_P(SignInConformance, StrayRequestsAreAnsweredAndIgnored) {
  struct Case {
    const char* target;
    bool failurePage;
  } const cases[] = {
      {"/?code=c", true},
      {"/?state=nope&code=c", true},
      {"/?state=&code=c", true},
      {"/?error=access_denied", true},
      {"/?state=nope&error=access_denied", true},
      {"/favicon.ico", false},   // not a redirect: the default reply
      {"/other?code=x", false},  // not the callback path
  };
  for (const SignInMode mode : {smSystemBrowser, smAuthBrowser, smWindow}) {
    SCOPED_TRACE(SignInModeName(mode));
    const bool answers = mode == smSystemBrowser || AnswersEveryBrowser<TypeParam>();
    FakeService fake(this->TokenHost());
    fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
        .Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
    this->events_.clear();
    this->opened_.clear();
    // Plays the strays, then the real redirect; inside the modal loop for the window.
    auto strays = [this, &fake, &cases, mode, answers] {
      const std::string state =
          QueryValue(mode == smSystemBrowser ? this->opened_.at(0) : this->consent_, "state");
      ASSERT_EQ(state.size(), 32u);
      for (const Case& k : cases) {
        SCOPED_TRACE(k.target);
        EXPECT_EQ(LoopbackGet(this->port_, k.target),
                  k.failurePage && answers ? kSignInAnswerFailed : "");
        if (mode != smWindow) CheckSynchronize(20);
        EXPECT_TRUE(this->events_.empty());
        EXPECT_TRUE(this->ListenerActive());
      }
      EXPECT_EQ(fake.RequestCount(), 0u);
      if (mode == smWindow)
        this->RedirectLater("/?state=" + state + "&code=c");
      else
        this->page_ = LoopbackGet(this->port_, "/?state=" + state + "&code=c");
    };
    if (mode == smWindow) TThread::Queue(strays);
    this->SignIn(mode, nullptr);
    if (mode != smWindow) strays();
    this->JoinBrowser();
    this->ExpectEvents(this->OutcomeEvents(mode == smWindow, {true}));
    EXPECT_EQ(this->page_, answers ? kSignInAnswerOK : "");
  }
}

// A request that a local process leaves half-sent, or sends a byte at a time, holds neither
// the sign-in nor the component: the real redirect still signs in meanwhile, and freeing the
// component does not wait for them.
TYPED_TEST_P(SignInConformance, HalfSentAndTrickledRequestsHoldNothing) {
  FakeService fake(this->TokenHost());
  fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
      .Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  this->SignIn(smSystemBrowser, nullptr);
  const std::string state = QueryValue(this->opened_.at(0), "state");
  // Half of a request that carries the right state and a code, never finished.
  const LoopbackClient half(this->port_, "GET /?state=" + state + "&code=c HTTP/1.1\r\nHo");
  // A request that never ends, a byte every 100 ms.
  std::atomic<bool> stop{false};
  std::thread trickle([this, &stop] {
    const LoopbackClient client(this->port_, "");
    const std::string text = "GET /?code=x&padding=" + std::string(200, 'p');
    for (std::size_t i = 0; i < text.size() && !stop.load(); ++i) {
      client.Send(text.substr(i, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(LoopbackGet(this->port_, "/?state=" + state + "&code=4%2Fab+c"), kSignInAnswerOK);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2))
      << "the redirect waited for the other requests";
  this->Pump(2);
  EXPECT_EQ(this->events_, (std::vector<std::string>{"token", "connected"}));

  // Both still open: a new sign-in waits, and freeing the component returns at once.
  this->SignIn(smSystemBrowser, nullptr);
  const auto start = std::chrono::steady_clock::now();
  this->component_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  stop.store(true);
  trickle.join();
  EXPECT_EQ(this->events_, (std::vector<std::string>{"token", "connected"}));
}

// The listener is kept: a new sign-in abandons the old one and restarts it on the port
// App.CallBackPort names now, with a new state.
TYPED_TEST_P(SignInConformance, ANewSignInRestartsTheListenerOnTheCurrentPort) {
  this->SignIn(smSystemBrowser, nullptr);
  TCloudListener* listener = this->Component()->Listener();
  ASSERT_NE(listener, nullptr);
  EXPECT_TRUE(listener->Active());

  const int second = ClosedLoopbackPort();
  this->Component()->App()->CallBackPort = second;
  this->SignIn(smSystemBrowser, nullptr);
  EXPECT_EQ(this->Component()->Listener(), listener);
  EXPECT_EQ(listener->Server()->BoundPort(), second);
  EXPECT_EQ(LoopbackGet(this->port_, "/"), "<no connection>");
  EXPECT_EQ(LoopbackGet(second, "/?state=bad"), kSignInAnswerFailed);
  CheckSynchronize(50);
  EXPECT_TRUE(this->events_.empty());
  ASSERT_EQ(this->opened_.size(), 2u);
  EXPECT_NE(QueryValue(this->opened_[0], "state"), QueryValue(this->opened_[1], "state"));
}

TYPED_TEST_P(SignInConformance, DestructionFreesThePortAndDropsAPendingOutcome) {
  {
    SCOPED_TRACE("waiting");
    this->SignIn(smSystemBrowser, nullptr);
    EXPECT_TRUE(this->ListenerActive());
    this->component_.reset();
    EXPECT_EQ(LoopbackGet(this->port_, "/?code=c"), "<no connection>");
  }
  {
    SCOPED_TRACE("outcome pending");
    this->Remake();
    FakeService fake(this->TokenHost());
    if (TypeParam::ExchangeOnListener)
      fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
          .Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
    this->component_->OnConnected = [this](TObject*) { this->events_.push_back("connected"); };
    this->component_->OnAccessDenied = [this](TObject*) { this->events_.push_back("denied"); };
    this->SignIn(smSystemBrowser, RedirectWithCode());
    EXPECT_EQ(this->page_, kSignInAnswerOK);
    EXPECT_GE(TThread::QueuedCount(), 1u);
    this->component_.reset();  // the step is pending
    DrainMainQueue();
    EXPECT_TRUE(this->events_.empty());
    EXPECT_EQ(LoopbackGet(this->port_, "/?code=c"), "<no connection>");
  }
}

// The outcome events fire after the window has closed, in one order for every service.
TYPED_TEST_P(SignInConformance, TheWindowClosesBeforeTheOutcomeEvents) {
  struct Case {
    const char* name;
    RedirectTarget redirect;
    std::vector<std::string> events;
  } const cases[] = {
      {"granted", RedirectWithCode(), {"closed", "token", "connected"}},
      {"denied",
       [](const std::string& s) { return "/?state=" + s + "&error=access_denied"; },
       {"closed", "denied"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeService fake(this->TokenHost());
    if (k.events.size() == 3)
      fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
          .Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
    this->events_.clear();
    this->SignIn(smWindow, k.redirect);  // returns when the window has closed
    this->JoinBrowser();
    EXPECT_EQ(this->events_, std::vector<std::string>{"closed"});
    this->PumpEvents(k.events.size());
    EXPECT_EQ(this->events_, k.events);
    // No answer page without ExternalBrowser, unless the service answers every browser.
    const bool granted = k.events.size() == 3;
    EXPECT_EQ(this->page_, !AnswersEveryBrowser<TypeParam>() ? ""
                           : granted                         ? kSignInAnswerOK
                                                             : kSignInAnswerFailed);
    EXPECT_EQ(this->Component()->Browser(), nullptr);
  }
}

TYPED_TEST_P(SignInConformance, ASystemBrowserThatCannotOpenEndsAsDenied) {
  FakeService fake(this->TokenHost());
  fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
      .Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  std::vector<std::string> tried;
  const TSystemBrowserOpener playing = SetSystemBrowserOpener([&tried](const std::string& Url) {
    tried.push_back(Url);
    return false;
  });
  TypeParam::SetExternalBrowser(*this->component_, true);
  this->component_->DoAuth();
  EXPECT_EQ(tried.size(), 1u);
  this->Pump(1);
  EXPECT_EQ(this->events_, (std::vector<std::string>{"denied"}));
  EXPECT_FALSE(this->ListenerActive());
  EXPECT_EQ(LoopbackGet(this->port_, "/?code=c"), "<no connection>");
  EXPECT_TRUE(fake.Requests().empty());

  // The next sign-in binds the same port again and completes.
  SetSystemBrowserOpener(playing);
  this->SignIn(smSystemBrowser, RedirectWithCode());
  this->Pump(3);
  EXPECT_EQ(this->events_, (std::vector<std::string>{"denied", "token", "connected"}));
  EXPECT_EQ(this->page_, kSignInAnswerOK);
}

// An application may free the component from any outcome event, in any mode.
TYPED_TEST_P(SignInConformance, AComponentFreedFromAnOutcomeEventIsNotTouchedAgain) {
  struct Case {
    const char* event;
    const char* reply;  // nullptr: the redirect carries an error
    std::vector<std::string> events;
  } const cases[] = {
      {"token", R"({"access_token":"AT"})", {"token"}},
      {"connected", R"({"access_token":"AT"})", {"token", "connected"}},
      {"denied", nullptr, {"denied"}},
      {"denied", R"({"error":"invalid_grant"})", {"denied"}},
  };
  for (const SignInMode mode : {smSystemBrowser, smAuthBrowser, smWindow}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(SignInModeName(mode)) + ", freed from " + k.event +
                   (k.reply ? ", reply " + std::string(k.reply) : ""));
      if (!this->component_) this->Remake();
      this->events_.clear();
      this->FreeFromEvent(k.event);
      FakeService fake(this->TokenHost());
      if (k.reply)
        fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
            .Reply(FakeReply::Json(200, k.reply));
      this->SignIn(
          mode, k.reply ? RedirectWithCode() : [](const std::string& s) {
            return "/?state=" + s + "&error=access_denied";
          });
      this->JoinBrowser();
      this->PumpEvents(k.events.size());
      EXPECT_EQ(this->events_, k.events);
      EXPECT_TRUE(this->component_ == nullptr);
      DrainMainQueue();
      EXPECT_EQ(LoopbackGet(this->port_, "/?code=c"), "<no connection>");
    }
  }
}

// A handler of OnAccessDenied may start the next sign-in at once, after a refusal at the
// redirect or after an exchange that failed.
TYPED_TEST_P(SignInConformance, ARetryFromOnAccessDeniedSignsIn) {
  for (const SignInMode mode : {smSystemBrowser, smWindow}) {
    for (const bool failedExchange : {false, true}) {
      SCOPED_TRACE(std::string(SignInModeName(mode)) +
                   (failedExchange ? ", failed exchange" : ", refused"));
      FakeService fake(this->TokenHost());
      if (failedExchange)
        fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
            .Reply(FakeReply::Json(400, R"({"error":"invalid_grant"})"));
      fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
          .Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
      this->events_.clear();
      bool retried = false;
      this->component_->OnAccessDenied = [this, mode, &retried](TObject*) {
        this->events_.push_back("denied");
        if (retried) return;
        retried = true;
        this->JoinBrowser();
        this->SignIn(mode, RedirectWithCode());
      };
      this->SignIn(
          mode, failedExchange ? RedirectWithCode() : [](const std::string& s) {
            return "/?state=" + s + "&error=access_denied";
          });
      this->JoinBrowser();
      this->ExpectEvents(this->OutcomeEvents(mode == smWindow, {false, true}));
      EXPECT_EQ(this->Component()->Access(), "AT");
      EXPECT_EQ(fake.RequestCount(), failedExchange ? 2u : 1u);
    }
  }
}

// A second DoAuth while the window is shown is refused before it changes anything: the
// consent on screen still signs in.
TYPED_TEST_P(SignInConformance, ASecondDoAuthWhileTheWindowIsShownChangesNothing) {
  FakeService fake(this->TokenHost());
  fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
      .Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  std::string refusal;
  bool active = false;
  std::string consentBefore, consentAfter;
  TThread::Queue([&] {
    auto* c = this->Component();
    c->SetTokens("kept", "kept too");
    consentBefore = this->consent_;
    try {
      c->DoAuth();
    } catch (const EInvalidOperation& e) {
      refusal = e.Message();
    }
    consentAfter = this->consent_;
    active = this->ListenerActive();
    EXPECT_EQ(c->Access(), "kept");
    EXPECT_EQ(c->Refresh(), "kept too");
    this->RedirectLater("/?state=" + QueryValue(consentBefore, "state") + "&code=4%2Fab+c");
  });
  this->SignIn(smWindow, nullptr);
  this->JoinBrowser();
  EXPECT_EQ(refusal, "A sign-in window is already shown");
  EXPECT_TRUE(active);
  EXPECT_EQ(consentAfter, consentBefore);
  this->PumpEvents(3);
  EXPECT_EQ(this->events_, (std::vector<std::string>{"closed", "token", "connected"}));
}

// An exchange against a stalled or trickling endpoint ends as denied at the deadline.
TYPED_TEST_P(SignInConformance, ASlowExchangeEndsAtItsDeadline) {
  SetOAuth2ExchangeDeadline(std::chrono::seconds(1));
  for (const bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "trickling" : "stalled");
    FakeService fake(this->TokenHost());
    fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath).Reply(SlowTokenReply(trickle));
    this->events_.clear();
    const auto start = std::chrono::steady_clock::now();
    this->SignIn(smAuthBrowser, nullptr);
    this->RedirectLater("/?state=" + QueryValue(this->consent_, "state") + "&code=c");
    this->Pump(1);
    this->JoinBrowser();
    EXPECT_EQ(this->events_, std::vector<std::string>{"denied"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    fake.Stop();
  }
}

// Freeing the component while its listener exchanges a code returns at once: the exchange
// is abandoned, not waited for.
TYPED_TEST_P(SignInConformance, DestructionDuringAnExchangeReturnsWithinASecond) {
  if (!TypeParam::ExchangeOnListener) GTEST_SKIP() << "the exchange runs on the main thread";
  for (const bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "trickling" : "stalled");
    if (!this->component_) this->Remake();
    FakeService fake(this->TokenHost());
    fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath).Reply(SlowTokenReply(trickle));
    this->SignIn(smAuthBrowser, nullptr);
    this->RedirectLater("/?state=" + QueryValue(this->consent_, "state") + "&code=c");
    ASSERT_TRUE(fake.WaitForRequests(1, std::chrono::seconds(5)));
    const auto start = std::chrono::steady_clock::now();
    this->component_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    this->JoinBrowser();
    DrainMainQueue();
    EXPECT_TRUE(this->events_.empty());
    fake.Stop();
  }
}

// Closing the window abandons the sign-in: the listener stops, only the close event fires.
TYPED_TEST_P(SignInConformance, ClosingTheWindowAbandonsTheSignIn) {
  FakeService fake(this->TokenHost());
  TThread::Queue([] {
    if (TForm* window = Screen->ActiveModalForm()) window->Close();  // the close box
  });
  this->SignIn(smWindow, nullptr);
  EXPECT_EQ(this->events_, std::vector<std::string>{"closed"});
  EXPECT_FALSE(this->ListenerActive());
  EXPECT_EQ(LoopbackGet(this->port_, "/?state=" + QueryValue(this->consent_, "state") + "&code=c"),
            "<no connection>");
  DrainMainQueue();
  EXPECT_EQ(this->events_, std::vector<std::string>{"closed"});
}

// The window closes and the outcome arrives, whatever became of its browser control.
TYPED_TEST_P(SignInConformance, AFreedBrowserControlStillLetsTheWindowClose) {
  FakeService fake(this->TokenHost());
  fake.On(TokenMethod<TypeParam>(), TypeParam::TokenPath)
      .Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  TThread::Queue([this] {
    delete this->Component()->Browser();
    this->RedirectLater("/?state=" + QueryValue(this->consent_, "state") + "&code=4%2Fab+c");
  });
  this->SignIn(smWindow, nullptr);  // returns: the window closed
  this->JoinBrowser();
  this->PumpEvents(3);
  EXPECT_EQ(this->events_, (std::vector<std::string>{"closed", "token", "connected"}));
}

REGISTER_TYPED_TEST_SUITE_P(
    SignInConformance, ARedirectWithTheRightStateEndsTheSignIn, StrayRequestsAreAnsweredAndIgnored,
    ANewSignInRestartsTheListenerOnTheCurrentPort, DestructionFreesThePortAndDropsAPendingOutcome,
    HalfSentAndTrickledRequestsHoldNothing, TheWindowClosesBeforeTheOutcomeEvents,
    ASystemBrowserThatCannotOpenEndsAsDenied, AComponentFreedFromAnOutcomeEventIsNotTouchedAgain,
    ARetryFromOnAccessDeniedSignsIn, ASecondDoAuthWhileTheWindowIsShownChangesNothing,
    ASlowExchangeEndsAtItsDeadline, DestructionDuringAnExchangeReturnsWithinASecond,
    ClosingTheWindowAbandonsTheSignIn, AFreedBrowserControlStillLetsTheWindowClose);

}  // namespace nephora::test
