// The loopback sign-in suite's fixture and test bodies, compiled once for every service.

#include "support/SignInConformance.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/net/HttpServer.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Threads.h"
#include "platform/ui/Forms.h"
#include "support/ModalWatchdog.h"

namespace nephora::test {

namespace {

const char* SignInModeName(SignInMode Mode) {
  return Mode == smSystemBrowser ? "system browser"
         : Mode == smAuthBrowser ? "AuthBrowser"
                                 : "window";
}

/// A token reply that stalls after its headers, or trickles one byte every 300 ms.
FakeReply SlowTokenReply(bool Trickle) {
  return SlowedReply(FakeReply::Json(200, R"({"access_token":"AT","padding":"..........."})"),
                     Trickle);
}

/// A connection to the loopback listener that sends Text (and more with Send) and stays open
/// until destroyed.
class OpenLoopbackRequest {
 public:
  OpenLoopbackRequest(int Port, const std::string& Text) : FFd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    Send(Text);
  }
  ~OpenLoopbackRequest() { ::close(FFd); }
  OpenLoopbackRequest(const OpenLoopbackRequest&) = delete;
  OpenLoopbackRequest& operator=(const OpenLoopbackRequest&) = delete;
  void Send(const std::string& Text) const {
    if (!Text.empty()) ::send(FFd, Text.data(), Text.size(), MSG_NOSIGNAL);
  }

 private:
  int FFd;
};

RedirectTarget RedirectWithCode(std::string Code = "4%2Fab+c") {
  return [Code](const std::string& s) { return "/?state=" + s + "&code=" + Code; };
}

RedirectTarget RedirectWithDenial() {
  return [](const std::string& s) { return "/?state=" + s + "&error=access_denied"; };
}

}  // namespace

void SignInConformanceBase::SetUp() {
  api_ = MakeApi();
  SignInTestBase::SetUp();
  Configure();
  app_browser_ = MakeComponent<TWebBrowser>();
}

void SignInConformanceBase::TearDown() {
  JoinBrowser();
  SetOAuth2ExchangeDeadline(std::chrono::seconds(30));
  SignInTestBase::TearDown();
  app_browser_.reset();
  api_.reset();
}

void SignInConformanceBase::Remake() {
  MakeSubject();
  Subject()->App()->CallBackPort = port_;
  Configure();
}

FakeService::Options SignInConformanceBase::TokenHost() const {
  return FakeService::Options{{traits_.TokenHost}, true};
}

void SignInConformanceBase::ServeToken(FakeService& Fake, const FakeReply& Reply) const {
  Fake.On(traits_.TokenMethod, traits_.TokenPath).Reply(Reply);
}

void SignInConformanceBase::SignIn(SignInMode Mode, RedirectTarget Redirect) {
  SetExternalBrowser(Mode == smSystemBrowser);
  SetAuthBrowser(Mode == smAuthBrowser ? app_browser_.get() : nullptr);
  redirect_ = Mode == smSystemBrowser ? Redirect : nullptr;
  page_.clear();
  script_.OnNavigate = [this, Mode, Redirect](TWebBrowser&, const std::string& Url) {
    consent_ = Url;
    if (!Redirect) return;
    const std::string target = Redirect(QueryValue(Url, "state"));
    if (Mode == smAuthBrowser)
      page_ = LoopbackGet(port_, target);
    else
      RedirectLater(target);
  };
  ModalWatchdog watchdog;
  Subject()->DoAuth();
}

// The redirect with the right state decides the sign-in; the exchange and its reply decide
// the outcome; secrets never reach the log.
void SignInConformanceBase::RunARedirectWithTheRightStateEndsTheSignIn() {
  const bool pageTellsExchange = traits_.ExchangeOnListener;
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
  TCloudBase* c = Subject();
  c->Logging = true;
  c->LogLevel = llDetail;
  c->LogFileName = config_ + "/signin.log";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeService fake(TokenHost());
    if (k.exchange) ServeToken(fake, *k.exchange);
    events_.clear();
    SignIn(smSystemBrowser, k.redirect);
    Pump(k.events.size());
    EXPECT_EQ(events_, k.events);
    EXPECT_EQ(page_, k.page_ok ? kSignInAnswerOK : kSignInAnswerFailed);
    EXPECT_EQ(fake.Requests().size(), k.exchange ? 1u : 0u);
    EXPECT_FALSE(ListenerActive());  // the sign-in ended
    if (k.events[0] == "token") {
      const auto r = fake.Request(0);
      if (std::string(traits_.TokenMethod) == "GET") {
        EXPECT_EQ(r.Target, traits_.TokenPath + ("?" + ExchangeBody(port_)));
      } else {
        EXPECT_EQ(r.Body, ExchangeBody(port_));
        EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
      }
      EXPECT_EQ(Tokens().Access(), "AT");
      EXPECT_EQ(Tokens().Refresh(), traits_.KeepsRefreshToken ? "RT" : "");
      EXPECT_EQ(Tokens().Auth(), "4/ab c");
      EXPECT_NE(c->TokensAsString(), "");
    }
  }
  // Neither the secret, the code nor the tokens reach the log.
  ExpectNoSecretsLogged(c->LogFileName, traits_.TokenPath);
}

// Requests without the state sent (another process, a web page) cannot end the sign-in,
// however the consent page is shown: they get the failure page where the browser gets
// answers, and the real redirect that follows signs in.
void SignInConformanceBase::RunStrayRequestsAreAnsweredAndIgnored() {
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
    const bool answers = mode == smSystemBrowser || traits_.AnswerEveryBrowser;
    FakeService fake(TokenHost());
    ServeToken(fake, FakeReply::Json(200, R"({"access_token":"AT"})"));
    events_.clear();
    opened_.clear();
    // Plays the strays, then the real redirect; inside the modal loop for the window.
    auto strays = [this, &fake, &cases, mode, answers] {
      const std::string state =
          QueryValue(mode == smSystemBrowser ? opened_.at(0) : consent_, "state");
      ASSERT_EQ(state.size(), 32u);
      for (const Case& k : cases) {
        SCOPED_TRACE(k.target);
        EXPECT_EQ(LoopbackGet(port_, k.target),
                  k.failurePage && answers ? kSignInAnswerFailed : "");
        if (mode != smWindow) CheckSynchronize(20);
        EXPECT_TRUE(events_.empty());
        EXPECT_TRUE(ListenerActive());
      }
      EXPECT_EQ(fake.RequestCount(), 0u);
      if (mode == smWindow)
        RedirectLater("/?state=" + state + "&code=c");
      else
        page_ = LoopbackGet(port_, "/?state=" + state + "&code=c");
    };
    if (mode == smWindow) TThread::Queue(strays);
    SignIn(mode, nullptr);
    if (mode != smWindow) strays();
    JoinBrowser();
    ExpectEvents(OutcomeEvents(mode == smWindow, {true}));
    EXPECT_EQ(page_, answers ? kSignInAnswerOK : "");
  }
}

// A request that a local process leaves half-sent, or sends a byte at a time, holds neither
// the sign-in nor the component: the real redirect still signs in meanwhile, and freeing the
// component does not wait for them.
void SignInConformanceBase::RunHalfSentAndTrickledRequestsHoldNothing() {
  FakeService fake(TokenHost());
  ServeToken(fake, FakeReply::Json(200, R"({"access_token":"AT"})"));
  SignIn(smSystemBrowser, nullptr);
  const std::string state = QueryValue(opened_.at(0), "state");
  // Half of a request that carries the right state and a code, never finished.
  const OpenLoopbackRequest half(port_, "GET /?state=" + state + "&code=c HTTP/1.1\r\nHo");
  // A request that never ends, a byte every 100 ms.
  std::atomic<bool> stop{false};
  std::thread trickle([this, &stop] {
    const OpenLoopbackRequest client(port_, "");
    const std::string text = "GET /?code=x&padding=" + std::string(200, 'p');
    for (std::size_t i = 0; i < text.size() && !stop.load(); ++i) {
      client.Send(text.substr(i, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(LoopbackGet(port_, "/?state=" + state + "&code=4%2Fab+c"), kSignInAnswerOK);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2))
      << "the redirect waited for the other requests";
  Pump(2);
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));

  // Both still open: a new sign-in waits, and freeing the component returns at once.
  SignIn(smSystemBrowser, nullptr);
  const auto start = std::chrono::steady_clock::now();
  FreeSubject();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  stop.store(true);
  trickle.join();
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
}

// The listener is kept: a new sign-in abandons the old one and restarts it on the port
// App.CallBackPort names now, with a new state.
void SignInConformanceBase::RunANewSignInRestartsTheListenerOnTheCurrentPort() {
  SignIn(smSystemBrowser, nullptr);
  TCloudListener* listener = SubjectListener();
  ASSERT_NE(listener, nullptr);
  EXPECT_TRUE(listener->Active());

  const int second = ClosedLoopbackPort();
  Subject()->App()->CallBackPort = second;
  SignIn(smSystemBrowser, nullptr);
  EXPECT_EQ(SubjectListener(), listener);
  EXPECT_EQ(listener->Server()->BoundPort(), second);
  EXPECT_EQ(LoopbackGet(port_, "/"), "<no connection>");
  EXPECT_EQ(LoopbackGet(second, "/?state=bad"), kSignInAnswerFailed);
  CheckSynchronize(50);
  EXPECT_TRUE(events_.empty());
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_NE(QueryValue(opened_[0], "state"), QueryValue(opened_[1], "state"));
}

void SignInConformanceBase::RunDestructionFreesThePortAndDropsAPendingOutcome() {
  {
    SCOPED_TRACE("waiting");
    SignIn(smSystemBrowser, nullptr);
    EXPECT_TRUE(ListenerActive());
    FreeSubject();
    EXPECT_EQ(LoopbackGet(port_, "/?code=c"), "<no connection>");
  }
  {
    SCOPED_TRACE("outcome pending");
    Remake();
    FakeService fake(TokenHost());
    if (traits_.ExchangeOnListener)
      ServeToken(fake, FakeReply::Json(200, R"({"access_token":"AT"})"));
    Subject()->OnConnected = [this](TObject*) { events_.push_back("connected"); };
    Subject()->OnAccessDenied = [this](TObject*) { events_.push_back("denied"); };
    SignIn(smSystemBrowser, RedirectWithCode());
    EXPECT_EQ(page_, kSignInAnswerOK);
    EXPECT_GE(TThread::QueuedCount(), 1u);
    FreeSubject();  // the step is pending
    DrainMainQueue();
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(LoopbackGet(port_, "/?code=c"), "<no connection>");
  }
}

// The outcome events fire after the window has closed, in one order for every service.
void SignInConformanceBase::RunTheWindowClosesBeforeTheOutcomeEvents() {
  struct Case {
    const char* name;
    RedirectTarget redirect;
    std::vector<std::string> events;
  } const cases[] = {
      {"granted", RedirectWithCode(), {"closed", "token", "connected"}},
      {"denied", RedirectWithDenial(), {"closed", "denied"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeService fake(TokenHost());
    if (k.events.size() == 3) ServeToken(fake, FakeReply::Json(200, R"({"access_token":"AT"})"));
    events_.clear();
    SignIn(smWindow, k.redirect);  // returns when the window has closed
    JoinBrowser();
    EXPECT_EQ(events_, std::vector<std::string>{"closed"});
    PumpEvents(k.events.size());
    EXPECT_EQ(events_, k.events);
    // No answer page without ExternalBrowser, unless the service answers every browser.
    const bool granted = k.events.size() == 3;
    EXPECT_EQ(page_, !traits_.AnswerEveryBrowser ? ""
                     : granted                   ? kSignInAnswerOK
                                                 : kSignInAnswerFailed);
    EXPECT_EQ(SubjectBrowser(), nullptr);
  }
}

void SignInConformanceBase::RunASystemBrowserThatCannotOpenEndsAsDenied() {
  FakeService fake(TokenHost());
  ServeToken(fake, FakeReply::Json(200, R"({"access_token":"AT"})"));
  std::vector<std::string> tried;
  const TSystemBrowserOpener playing = SetSystemBrowserOpener([&tried](const std::string& Url) {
    tried.push_back(Url);
    return false;
  });
  SetExternalBrowser(true);
  Subject()->DoAuth();
  EXPECT_EQ(tried.size(), 1u);
  Pump(1);
  EXPECT_EQ(events_, (std::vector<std::string>{"denied"}));
  EXPECT_FALSE(ListenerActive());
  EXPECT_EQ(LoopbackGet(port_, "/?code=c"), "<no connection>");
  EXPECT_TRUE(fake.Requests().empty());

  // The next sign-in binds the same port again and completes.
  SetSystemBrowserOpener(playing);
  SignIn(smSystemBrowser, RedirectWithCode());
  Pump(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"denied", "token", "connected"}));
  EXPECT_EQ(page_, kSignInAnswerOK);
}

// An application may free the component from any outcome event, in any mode.
void SignInConformanceBase::RunAComponentFreedFromAnOutcomeEventIsNotTouchedAgain() {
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
      if (!Subject()) Remake();
      events_.clear();
      FreeFromEvent(k.event);
      FakeService fake(TokenHost());
      if (k.reply) ServeToken(fake, FakeReply::Json(200, k.reply));
      SignIn(mode, k.reply ? RedirectWithCode() : RedirectWithDenial());
      ExpectFreedAfter(k.events, "/?code=c");
    }
  }
}

// A handler of OnAccessDenied may start the next sign-in at once, after a refusal at the
// redirect or after an exchange that failed.
void SignInConformanceBase::RunARetryFromOnAccessDeniedSignsIn() {
  for (const SignInMode mode : {smSystemBrowser, smWindow}) {
    for (const bool failedExchange : {false, true}) {
      SCOPED_TRACE(std::string(SignInModeName(mode)) +
                   (failedExchange ? ", failed exchange" : ", refused"));
      FakeService fake(TokenHost());
      if (failedExchange) ServeToken(fake, FakeReply::Json(400, R"({"error":"invalid_grant"})"));
      ServeToken(fake, FakeReply::Json(200, R"({"access_token":"AT"})"));
      events_.clear();
      bool retried = false;
      Subject()->OnAccessDenied = [this, mode, &retried](TObject*) {
        events_.push_back("denied");
        if (retried) return;
        retried = true;
        JoinBrowser();
        SignIn(mode, RedirectWithCode());
      };
      SignIn(mode, failedExchange ? RedirectWithCode() : RedirectWithDenial());
      JoinBrowser();
      ExpectEvents(OutcomeEvents(mode == smWindow, {false, true}));
      EXPECT_EQ(Tokens().Access(), "AT");
      EXPECT_EQ(fake.RequestCount(), failedExchange ? 2u : 1u);
    }
  }
}

// A second DoAuth while the window is shown is refused before it changes anything: the
// consent on screen still signs in.
void SignInConformanceBase::RunASecondDoAuthWhileTheWindowIsShownChangesNothing() {
  FakeService fake(TokenHost());
  ServeToken(fake, FakeReply::Json(200, R"({"access_token":"AT"})"));
  std::string refusal;
  bool active = false;
  std::string consentBefore, consentAfter;
  TThread::Queue([&] {
    Tokens().SetTokens("kept", "kept too");
    consentBefore = consent_;
    try {
      Subject()->DoAuth();
    } catch (const EInvalidOperation& e) {
      refusal = e.Message();
    }
    consentAfter = consent_;
    active = ListenerActive();
    EXPECT_EQ(Tokens().Access(), "kept");
    EXPECT_EQ(Tokens().Refresh(), "kept too");
    RedirectLater("/?state=" + QueryValue(consentBefore, "state") + "&code=4%2Fab+c");
  });
  SignIn(smWindow, nullptr);
  JoinBrowser();
  EXPECT_EQ(refusal, "A sign-in window is already shown");
  EXPECT_TRUE(active);
  EXPECT_EQ(consentAfter, consentBefore);
  PumpEvents(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"closed", "token", "connected"}));
}

// An exchange against a stalled or trickling endpoint ends as denied at the deadline.
void SignInConformanceBase::RunASlowExchangeEndsAtItsDeadline() {
  SetOAuth2ExchangeDeadline(std::chrono::seconds(1));
  for (const bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "trickling" : "stalled");
    FakeService fake(TokenHost());
    ServeToken(fake, SlowTokenReply(trickle));
    events_.clear();
    const auto start = std::chrono::steady_clock::now();
    SignIn(smAuthBrowser, nullptr);
    RedirectLater("/?state=" + QueryValue(consent_, "state") + "&code=c");
    Pump(1);
    JoinBrowser();
    EXPECT_EQ(events_, std::vector<std::string>{"denied"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    fake.Stop();
  }
}

// Freeing the component while its listener exchanges a code returns at once: the exchange
// is abandoned, not waited for.
void SignInConformanceBase::RunDestructionDuringAnExchangeReturnsWithinASecond() {
  if (!traits_.ExchangeOnListener) GTEST_SKIP() << "the exchange runs on the main thread";
  for (const bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "trickling" : "stalled");
    if (!Subject()) Remake();
    FakeService fake(TokenHost());
    ServeToken(fake, SlowTokenReply(trickle));
    SignIn(smAuthBrowser, nullptr);
    RedirectLater("/?state=" + QueryValue(consent_, "state") + "&code=c");
    ASSERT_TRUE(fake.WaitForRequests(1, std::chrono::seconds(5)));
    const auto start = std::chrono::steady_clock::now();
    FreeSubject();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    JoinBrowser();
    DrainMainQueue();
    EXPECT_TRUE(events_.empty());
    fake.Stop();
  }
}

// Closing the window abandons the sign-in: the listener stops, only the close event fires.
void SignInConformanceBase::RunClosingTheWindowAbandonsTheSignIn() {
  FakeService fake(TokenHost());
  TThread::Queue([] {
    if (TForm* window = Screen->ActiveModalForm()) window->Close();  // the close box
  });
  SignIn(smWindow, nullptr);
  EXPECT_EQ(events_, std::vector<std::string>{"closed"});
  EXPECT_FALSE(ListenerActive());
  EXPECT_EQ(LoopbackGet(port_, "/?state=" + QueryValue(consent_, "state") + "&code=c"),
            "<no connection>");
  DrainMainQueue();
  EXPECT_EQ(events_, std::vector<std::string>{"closed"});
}

// The window closes and the outcome arrives, whatever became of its browser control.
void SignInConformanceBase::RunAFreedBrowserControlStillLetsTheWindowClose() {
  FakeService fake(TokenHost());
  ServeToken(fake, FakeReply::Json(200, R"({"access_token":"AT"})"));
  TThread::Queue([this] {
    delete SubjectBrowser();
    RedirectLater("/?state=" + QueryValue(consent_, "state") + "&code=4%2Fab+c");
  });
  SignIn(smWindow, nullptr);  // returns: the window closed
  JoinBrowser();
  PumpEvents(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"closed", "token", "connected"}));
}

void SignInConformanceBase::RegisterTests(const ConformanceSite& Site,
                                          SignInConformanceBase* (*Make)()) {
  RegisterConformanceCases<SignInConformanceBase>(
      Site, Make,
      {
          {"ARedirectWithTheRightStateEndsTheSignIn",
           &SignInConformanceBase::RunARedirectWithTheRightStateEndsTheSignIn},
          {"StrayRequestsAreAnsweredAndIgnored",
           &SignInConformanceBase::RunStrayRequestsAreAnsweredAndIgnored},
          {"ANewSignInRestartsTheListenerOnTheCurrentPort",
           &SignInConformanceBase::RunANewSignInRestartsTheListenerOnTheCurrentPort},
          {"DestructionFreesThePortAndDropsAPendingOutcome",
           &SignInConformanceBase::RunDestructionFreesThePortAndDropsAPendingOutcome},
          {"HalfSentAndTrickledRequestsHoldNothing",
           &SignInConformanceBase::RunHalfSentAndTrickledRequestsHoldNothing},
          {"TheWindowClosesBeforeTheOutcomeEvents",
           &SignInConformanceBase::RunTheWindowClosesBeforeTheOutcomeEvents},
          {"ASystemBrowserThatCannotOpenEndsAsDenied",
           &SignInConformanceBase::RunASystemBrowserThatCannotOpenEndsAsDenied},
          {"AComponentFreedFromAnOutcomeEventIsNotTouchedAgain",
           &SignInConformanceBase::RunAComponentFreedFromAnOutcomeEventIsNotTouchedAgain},
          {"ARetryFromOnAccessDeniedSignsIn",
           &SignInConformanceBase::RunARetryFromOnAccessDeniedSignsIn},
          {"ASecondDoAuthWhileTheWindowIsShownChangesNothing",
           &SignInConformanceBase::RunASecondDoAuthWhileTheWindowIsShownChangesNothing},
          {"ASlowExchangeEndsAtItsDeadline",
           &SignInConformanceBase::RunASlowExchangeEndsAtItsDeadline},
          {"DestructionDuringAnExchangeReturnsWithinASecond",
           &SignInConformanceBase::RunDestructionDuringAnExchangeReturnsWithinASecond},
          {"ClosingTheWindowAbandonsTheSignIn",
           &SignInConformanceBase::RunClosingTheWindowAbandonsTheSignIn},
          {"AFreedBrowserControlStillLetsTheWindowClose",
           &SignInConformanceBase::RunAFreedBrowserControlStillLetsTheWindowClose},
      });
}

}  // namespace nephora::test
