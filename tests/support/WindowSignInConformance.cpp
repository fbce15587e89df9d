// The window sign-in suite's fixture and test bodies, compiled once for every service that
// runs the suite.

#include "support/WindowSignInConformance.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/base/CloudBase.h"
#include "platform/net/HttpServer.h"
#include "platform/system/Threads.h"
#include "platform/ui/Forms.h"

namespace nephora::test {

void WindowSignInConformanceBase::SetUp() {
  SignInTestBase::SetUp();
  Configure();
  Tokens().RecordSaves = true;
  app_browser_ = MakeComponent<TWebBrowser>();
}

void WindowSignInConformanceBase::TearDown() {
  SetOAuth2ExchangeDeadline(std::chrono::seconds(30));
  FreeSubject();
  DrainMainQueue();
  app_browser_.reset();
  SignInTestBase::TearDown();
}

FakeService::Options WindowSignInConformanceBase::TokenHost() const {
  return FakeService::Options{{traits_.TokenHost}, true};
}

void WindowSignInConformanceBase::SignIn(WindowSignInMode Mode, NavigationScript Script) {
  SetAuthBrowser(Mode == wmAuthBrowser ? app_browser_.get() : nullptr);
  script_.OnNavigate = [this, Mode, Script](TWebBrowser&, const std::string& Url) {
    consent_ = Url;
    if (Mode == wmWindow && Script)
      TThread::Queue([this, Script] { Script(script_, QueryValue(consent_, "state")); });
  };
  {
    ModalWatchdog watchdog;
    Subject()->DoAuth();
  }
  if (Mode == wmAuthBrowser && Script) Script(script_, QueryValue(consent_, "state"));
  ModalWatchdog watchdog;
  DrainMainQueue();
}

std::vector<std::string> WindowSignInConformanceBase::Events(WindowSignInMode Mode, bool Granted) {
  return OutcomeEvents(Mode == wmWindow, {Granted});
}

FakeRoute& WindowSignInConformanceBase::Exchange(FakeService& Fake) const {
  return Fake.On(traits_.TokenMethod, traits_.TokenPath);
}

bool WindowSignInConformanceBase::ExchangeByGet() const {
  return std::string(traits_.TokenMethod) == "GET";
}

// A redirect with the state sent and a code exchanges exactly that code; an error, another
// state, or an exchange that brings no token end the sign-in as denied (or, for a service
// quiet on unreadable replies, without an event), once, with the window closed first.
// Secrets never reach the log.
void WindowSignInConformanceBase::RunTheRedirectDecidesTheSignInOnce() {
  FakeReply broken;
  broken.Raw = "not http\r\n\r\n";
  struct Case {
    const char* name;
    std::function<std::string(const std::string& State)> query;
    std::optional<FakeReply> exchange;
    bool granted;
    bool unreadable = false;  // a reply whose body is empty or no JSON
  } const cases[] = {
      {"code and a further parameter",
       [](const std::string& s) { return "?code=4%2Fab+c&state=" + s + "&lc=1033"; },
       FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT"})"), true},
      {"error with the state",
       [](const std::string& s) { return "?error=access_denied&state=" + s; }, std::nullopt, false},
      {"only an error", [](const std::string&) { return "?error=access_denied"; }, std::nullopt,
       false},
      {"another state", [](const std::string&) { return "?code=c&state=other"; }, std::nullopt,
       false},
      {"no state", [](const std::string&) { return "?code=c"; }, std::nullopt, false},
      {"empty code", [](const std::string& s) { return "?code=&state=" + s; }, std::nullopt, false},
      {"reply without access token", [](const std::string& s) { return "?code=c&state=" + s; },
       FakeReply::Json(200, R"({"refresh_token":"RT"})"), false},
      {"reply not JSON", [](const std::string& s) { return "?code=c&state=" + s; },
       FakeReply::Text(200, "<html>"), false, true},
      // A POST exchange reads no body of a 500 (no JSON then); a GET reads every reply, so a
      // 500 with a token would grant.
      {"status 500", [](const std::string& s) { return "?code=c&state=" + s; },
       FakeReply::Json(500, R"({"access_token":"AT"})"), false, true},
      {"transport failure", [](const std::string& s) { return "?code=c&state=" + s; }, broken,
       false},
  };
  TCloudBase* c = Subject();
  c->Logging = true;
  c->LogLevel = llDetail;
  c->LogFileName = config_ + "/signin.log";
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(WindowSignInModeName(mode)) + ": " + k.name);
      if (ExchangeByGet() && std::string(k.name) == "status 500") continue;
      FakeService fake(TokenHost());
      if (k.exchange) Exchange(fake).Reply(*k.exchange);
      events_.clear();
      Tokens().Saved.clear();
      const std::string target = Redirect();
      const std::string name = k.name;
      const bool ignored =
          traits_.ForeignStateIgnored &&
          (name == "another state" || name == "no state" || name == "only an error");
      SignIn(mode, [&](ScriptedBrowser& b, const std::string& State) {
        EXPECT_FALSE(b.FireNavigation(target + k.query(State)));  // never cancelled
        if (ignored) {
          // Nothing has happened; the sign-in still waits, and an error with the state ends it.
          EXPECT_TRUE(events_.empty());
          b.FireNavigation(target + "?error=access_denied&state=" + State);
        }
        b.FireNavigation(target + k.query(State));  // the sign-in has ended
      });
      if (k.unreadable && traits_.QuietOnUnreadableReply)
        EXPECT_EQ(events_, mode == wmWindow ? std::vector<std::string>{"closed"}
                                            : std::vector<std::string>{});
      else
        EXPECT_EQ(events_, Events(mode, k.granted));
      EXPECT_EQ(fake.RequestCount(), k.exchange ? 1u : 0u);
      EXPECT_EQ(SubjectBrowser(), nullptr);  // the window has closed
      if (k.granted) {
        const auto r = fake.Request(0);
        if (ExchangeByGet()) {
          EXPECT_EQ(r.Target, std::string(traits_.TokenPath) + "?" + ExchangeBody());
        } else {
          EXPECT_EQ(r.Body, ExchangeBody());
          EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
        }
        EXPECT_EQ(Tokens().Access(), "AT");
        EXPECT_EQ(Tokens().Refresh(), "RT");
        EXPECT_EQ(Tokens().Auth(), "4/ab c");
        if (traits_.ClearsTokens)  // cleared, then saved
          EXPECT_EQ(Tokens().Saved, (std::vector<std::string>{"|", "AT|RT"}));
        else
          EXPECT_EQ(Tokens().Saved, (std::vector<std::string>{"AT|RT"}));  // kept until replaced
      } else {
        EXPECT_EQ(Tokens().Access(), "");
      }
    }
  }
  ExpectNoSecretsLogged(c->LogFileName, traits_.TokenPath);
}

// Only a navigation to the redirect address itself is looked at: the consent pages, other
// hosts, ports, paths and schemes, and addresses that merely carry the redirect address in
// their query decide nothing; the real redirect then still signs in.
void WindowSignInConformanceBase::RunOtherAddressesDecideNothing() {
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    SCOPED_TRACE(WindowSignInModeName(mode));
    FakeService fake(TokenHost());
    Exchange(fake).Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
    events_.clear();
    const std::string redirect = Redirect();
    const std::size_t hostAt = redirect.find("://") + 3;
    const std::size_t pathAt = std::min(redirect.find('/', hostAt), redirect.size());
    const std::string scheme = redirect.substr(0, hostAt - 3);
    const std::string otherScheme = scheme == "https" ? "http" : "https";
    const std::string host = redirect.substr(hostAt, pathAt - hostAt);  // with its port
    const std::string hostName = host.substr(0, host.rfind(':'));
    const std::string path = pathAt < redirect.size() ? redirect.substr(pathAt) : "/";
    SignIn(mode, [&](ScriptedBrowser& b, const std::string& State) {
      const std::string answer = "?code=c&state=" + State;
      const std::string implicit = "#access_token=AT&authentication_token=AU&state=" + State;
      for (const std::string& url : {
               "https://evil.example/?next=" + redirect + answer,
               "https://evil.example" + path + answer,
               "https://evil.example/" + implicit + "&r=" + redirect,
               otherScheme + "://" + host + path + answer,
               scheme + "://" + hostName + ":8443" + path + answer,
               scheme + "://" + host + "@evil.example" + path + answer,
               scheme + "://" + host + path + "x" + answer,
               scheme + "://" + host + "/other" + implicit, consent_,
               redirect,  // the page on its own
           }) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(b.FireNavigation(url));
        EXPECT_TRUE(events_.empty());
      }
      EXPECT_EQ(fake.RequestCount(), 0u);
      b.FireNavigation(redirect + answer);
    });
    EXPECT_EQ(events_, Events(mode, true));
    EXPECT_EQ(fake.RequestCount(), 1u);
  }
}

// Tokens handed over in the redirect's fragment are taken by name (the last one in full)
// when the state is the one sent, without a token request.
void WindowSignInConformanceBase::RunTokensInTheRedirectAreTakenWithTheState() {
  if (!traits_.ImplicitTokens) GTEST_SKIP() << "the service takes codes only";
  struct Case {
    const char* name;
    std::function<std::string(const std::string& State)> fragment;
    bool granted;
    const char* access;
    const char* auth;
  } const cases[] = {
      {"access token, then authentication token",
       [](const std::string& s) {
         return "#access_token=EwA%2Bx%3D&authentication_token=eyJ.a-b&state=" + s;
       },
       true, "EwA+x=", "eyJ.a-b"},
      {"access token last",
       [](const std::string& s) {
         return "#state=" + s + "&authentication_token=AU&token_type=bearer&access_token=A.B-C";
       },
       true, "A.B-C", "AU"},
      {"another state",
       [](const std::string&) { return "#access_token=AT&authentication_token=AU&state=x"; }, false,
       "", ""},
      {"no access token",
       [](const std::string& s) { return "#authentication_token=AU&state=" + s; }, false, "", "AU"},
  };
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(WindowSignInModeName(mode)) + ": " + k.name);
      FakeService fake(TokenHost());  // no request expected
      events_.clear();
      const std::string target = Redirect();
      SignIn(mode, [&](ScriptedBrowser& b, const std::string& State) {
        EXPECT_FALSE(b.FireNavigation(target + k.fragment(State)));
      });
      EXPECT_EQ(events_, Events(mode, k.granted));
      EXPECT_EQ(Tokens().Access(), k.access);
      if (k.granted) {
        EXPECT_EQ(Tokens().Auth(), k.auth);
      }
    }
  }
}

// AuthBrowser's navigation handlers become the component's and stay after the sign-in;
// freeing the component takes them off, so the application's browser never calls into it.
void WindowSignInConformanceBase::RunAuthBrowserKeepsTheHandlersUntilTheComponentGoes() {
  bool appBefore = false, appComplete = false;
  app_browser_->OnBeforeNavigate2 = [&](TObject*, TObject*, const std::string&, int,
                                        const std::string&, const std::string&, const std::string&,
                                        bool&) { appBefore = true; };
  app_browser_->OnNavigateComplete2 = [&](TObject*, TObject*, const std::string&) {
    appComplete = true;
  };
  const auto before = app_browser_->OnBeforeNavigate2;
  SignIn(wmAuthBrowser, [](ScriptedBrowser& b, const std::string&) {
    b.FireNavigation("https://evil.example/?error=x");
  });
  EXPECT_FALSE(appBefore);
  EXPECT_FALSE(appComplete);
  EXPECT_FALSE(app_browser_->OnBeforeNavigate2 == before);
  EXPECT_TRUE(app_browser_->OnBeforeNavigate2.Assigned());
  EXPECT_TRUE(app_browser_->OnNavigateComplete2.Assigned());
  EXPECT_EQ(script_.Navigations(), std::vector<std::string>{consent_});

  FreeSubject();
  EXPECT_FALSE(app_browser_->OnBeforeNavigate2.Assigned());
  EXPECT_FALSE(app_browser_->OnNavigateComplete2.Assigned());
  script_.FireNavigation(consent_);  // nothing left to call
}

// An application may free the component from any outcome event, a denial after a failed
// exchange included.
void WindowSignInConformanceBase::RunAComponentFreedFromAnOutcomeEventIsNotTouchedAgain() {
  struct Case {
    const char* event;
    bool granted;
    bool failedExchange = false;
  } const cases[] = {
      {"token", true}, {"connected", true}, {"denied", false}, {"denied", false, true}};
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(WindowSignInModeName(mode)) + ", freed from " + k.event +
                   (k.failedExchange ? " after a failed exchange" : ""));
      if (Subject() == nullptr) {
        MakeSubject();
        Configure();
      }
      events_.clear();
      const std::string freeing = k.event;
      FreeFromEvent(freeing);
      FakeService fake(TokenHost());
      if (k.granted || k.failedExchange)
        Exchange(fake).Reply(k.granted ? FakeReply::Json(200, R"({"access_token":"AT"})")
                                       : FakeReply::Json(400, R"({"error":"invalid_grant"})"));
      const std::string target = Redirect();
      const bool code = k.granted || k.failedExchange;
      SignIn(mode, [target, code](ScriptedBrowser& b, const std::string& State) {
        b.FireNavigation(target + (code ? "?code=c&state=" : "?error=x&state=") + State);
      });
      EXPECT_TRUE(Subject() == nullptr);
      std::vector<std::string> expected;
      for (const std::string& e : Events(wmAuthBrowser, k.granted)) {
        expected.push_back(e);
        if (e == freeing) break;
      }
      EXPECT_EQ(events_, expected);
    }
  }
}

// Closing the window abandons the sign-in: only the close event fires.
void WindowSignInConformanceBase::RunClosingTheWindowAbandonsTheSignIn() {
  FakeService fake(TokenHost());
  SignIn(wmWindow, [](ScriptedBrowser&, const std::string&) {
    if (TForm* window = Screen->ActiveModalForm()) window->Close();  // the close box
  });
  EXPECT_EQ(events_, std::vector<std::string>{"closed"});
  EXPECT_EQ(SubjectBrowser(), nullptr);
}

// A second DoAuth while the window is shown is refused before it changes anything: the
// consent on screen still signs in.
void WindowSignInConformanceBase::RunASecondDoAuthWhileTheWindowIsShownChangesNothing() {
  FakeService fake(TokenHost());
  Exchange(fake).Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  std::string refusal;
  const std::string target = Redirect();
  const int browsers = script_.BrowsersCreated() + 1;  // the window's
  SignIn(wmWindow, [&](ScriptedBrowser& b, const std::string& State) {
    Tokens().SetTokens("kept", "kept too");
    try {
      Subject()->DoAuth();
    } catch (const EInvalidOperation& e) {
      refusal = e.Message();
    }
    EXPECT_EQ(Tokens().Access(), "kept");
    EXPECT_EQ(script_.BrowsersCreated(), browsers);
    b.FireNavigation(target + "?code=c&state=" + State);
  });
  EXPECT_EQ(refusal, "A sign-in window is already shown");
  EXPECT_EQ(events_, Events(wmWindow, true));
}

// A sign-in needs the application key; nothing is shown without it.
void WindowSignInConformanceBase::RunAMissingKeyIsRefusedBeforeAnythingIsShown() {
  if (!traits_.ChecksKey) GTEST_SKIP() << "this DoAuth leaves the key check to Connect";
  Subject()->App()->SetKey("");
  const int browsers = script_.BrowsersCreated();
  try {
    Subject()->DoAuth();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Missing application key");
  }
  EXPECT_EQ(script_.BrowsersCreated(), browsers);
  EXPECT_TRUE(script_.Navigations().empty());
}

// An application may free the component when the window closes, whatever closed it: no
// exchange and no outcome event follow.
void WindowSignInConformanceBase::RunAComponentFreedFromOnAuthFormCloseIsNotTouchedAgain() {
  struct Case {
    const char* name;
    const char* query;  // nullptr: the user closes the window
  } const cases[] = {
      {"code", "?code=c&state="},
      {"error", "?error=access_denied&state="},
      {"close box", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (Subject() == nullptr) {
      MakeSubject();
      Configure();
    }
    TCloudBase* c = Subject();
    events_.clear();
    c->OnReceivedAccessToken = [this](TObject*) { events_.push_back("token"); };
    c->OnConnected = [this](TObject*) { events_.push_back("connected"); };
    c->OnAccessDenied = [this](TObject*) { events_.push_back("denied"); };
    SubjectFormClose() = [this](TObject*) {
      events_.push_back("closed");
      FreeSubject();
    };
    FakeService fake(TokenHost());  // no request expected
    const std::string target = Redirect();
    SignIn(wmWindow, [target, &k](ScriptedBrowser& b, const std::string& State) {
      if (k.query != nullptr)
        b.FireNavigation(target + k.query + State);
      else if (TForm* window = Screen->ActiveModalForm())
        window->Close();  // the close box
    });
    EXPECT_TRUE(Subject() == nullptr);
    EXPECT_EQ(events_, std::vector<std::string>{"closed"});
    EXPECT_EQ(fake.RequestCount(), 0u);
  }
}

// A handler of OnAccessDenied may start the next sign-in at once, after a refusal or after an
// exchange that failed.
void WindowSignInConformanceBase::RunARetryFromOnAccessDeniedSignsIn() {
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    for (const bool failedExchange : {false, true}) {
      SCOPED_TRACE(std::string(WindowSignInModeName(mode)) +
                   (failedExchange ? ", failed exchange" : ", refused"));
      FakeService fake(TokenHost());
      if (failedExchange)
        Exchange(fake).Reply(FakeReply::Json(400, R"({"error":"invalid_grant"})"));
      Exchange(fake).Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
      events_.clear();
      const std::string target = Redirect();
      auto answer = [target](const char* query) {
        return [target, query](ScriptedBrowser& b, const std::string& State) {
          b.FireNavigation(target + query + State);
        };
      };
      bool retried = false;
      Subject()->OnAccessDenied = [this, mode, &retried, answer](TObject*) {
        events_.push_back("denied");
        if (retried) return;
        retried = true;
        SignIn(mode, answer("?code=c&state="));
      };
      SignIn(mode, answer(failedExchange ? "?code=c&state=" : "?error=access_denied&state="));
      EXPECT_EQ(events_, OutcomeEvents(mode == wmWindow, {false, true}));
      EXPECT_EQ(Tokens().Access(), "AT");
      EXPECT_EQ(fake.RequestCount(), failedExchange ? 2u : 1u);
    }
  }
}

// An exchange against a stalled or trickling endpoint ends as denied at its deadline.
void WindowSignInConformanceBase::RunASlowExchangeEndsAtItsDeadline() {
  SetOAuth2ExchangeDeadline(std::chrono::seconds(1));
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    for (const bool trickle : {false, true}) {
      SCOPED_TRACE(std::string(WindowSignInModeName(mode)) +
                   (trickle ? ", trickling" : ", stalled"));
      FakeService fake(TokenHost());
      Exchange(fake).Reply(SlowedReply(
          FakeReply::Json(200, R"({"access_token":"AT","padding":"..........."})"), trickle));
      events_.clear();
      const std::string target = Redirect();
      const auto start = std::chrono::steady_clock::now();
      SignIn(mode, [target](ScriptedBrowser& b, const std::string& State) {
        b.FireNavigation(target + "?code=c&state=" + State);
      });
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
      EXPECT_EQ(events_, Events(mode, false));
      EXPECT_EQ(Tokens().Access(), "");
      fake.Stop();
    }
  }
}

// A listener without handler beside the browser control answers the browser's request to the
// redirect address (an empty page that decides nothing) while the sign-in waits, and stops
// once the sign-in has ended, by a redirect or by the user closing the window; the next
// sign-in starts the same server again.
void WindowSignInConformanceBase::RunThePassiveListenerRunsOnlyWhileTheSignInWaits() {
  if (!traits_.PassiveListener) GTEST_SKIP() << "no listener beside the browser control";
  FakeService fake(TokenHost());
  Exchange(fake).Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  const int port = internal::PassiveListenerPort();
  const std::string target = Redirect();
  TIdHTTPServer* first = nullptr;
  struct Case {
    WindowSignInMode mode;
    const char* query;  // nullptr: the user closes the window
    std::vector<std::string> events;
  } const cases[] = {
      {wmAuthBrowser, "?error=access_denied&state=", {"denied"}},
      {wmWindow, nullptr, {"closed"}},
      {wmWindow, "?code=c&state=", {"closed", "token", "connected"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(WindowSignInModeName(k.mode)) + (k.query ? k.query : " closed"));
    events_.clear();
    SignIn(k.mode, [&](ScriptedBrowser& b, const std::string& State) {
      TIdHTTPServer* server = SubjectHttpServer();
      ASSERT_NE(server, nullptr);
      if (first == nullptr) first = server;
      EXPECT_EQ(server, first);
      EXPECT_TRUE(server->Active());
      EXPECT_EQ(server->BoundPort(), port);
      EXPECT_EQ(LoopbackGet(port, "/?code=c&state=" + State), "");
      EXPECT_TRUE(events_.empty());
      if (k.query != nullptr)
        b.FireNavigation(target + k.query + State);
      else if (TForm* window = Screen->ActiveModalForm())
        window->Close();
    });
    EXPECT_EQ(events_, k.events);
    ASSERT_NE(SubjectHttpServer(), nullptr);
    EXPECT_FALSE(SubjectHttpServer()->Active());
  }
  EXPECT_EQ(fake.RequestCount(), 1u);
}

// A listener port that another program holds ends DoAuth with the listener's exception before
// anything is shown, in either place; once the port is free the sign-in starts and its
// listener answers, and after that sign-in ended a port taken again is refused the same way.
void WindowSignInConformanceBase::RunAListenerPortInUseRaisesBeforeAnythingIsShown() {
  if (!traits_.PassiveListener && !traits_.LoopbackListener)
    GTEST_SKIP() << "no listener on the loopback";
  TCloudBase* c = Subject();
  int port = port_;
  if (traits_.PassiveListener)
    port = internal::PassiveListenerPort();
  else
    c->App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(port) + "/");
  auto refused = [&](const char* When) {
    for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
      SCOPED_TRACE(std::string(When) + ", " + WindowSignInModeName(mode));
      HeldPort held(port);
      ASSERT_TRUE(held.Held());
      SetAuthBrowser(mode == wmAuthBrowser ? app_browser_.get() : nullptr);
      const int browsers = script_.BrowsersCreated();
      const std::size_t shown = script_.Navigations().size();
      {
        ModalWatchdog watchdog;
        EXPECT_THROW(c->DoAuth(), EIdCouldNotBindSocket);
      }
      DrainMainQueue();
      EXPECT_EQ(script_.BrowsersCreated(), browsers);
      EXPECT_EQ(script_.Navigations().size(), shown);
      EXPECT_TRUE(events_.empty());
    }
  };
  refused("fresh component");
  const std::string target = Redirect();
  SignIn(wmAuthBrowser, [&](ScriptedBrowser& b, const std::string& State) {
    EXPECT_NE(LoopbackGet(port, "/"), "<no connection>");
    b.FireNavigation(target + "?error=access_denied&state=" + State);
  });
  EXPECT_EQ(events_, std::vector<std::string>{"denied"});
  events_.clear();
  refused("after a sign-in");
}

void WindowSignInConformanceBase::RegisterTests(const ConformanceSite& Site,
                                                WindowSignInConformanceBase* (*Make)()) {
  RegisterConformanceCases<WindowSignInConformanceBase>(
      Site, Make,
      {
          {"TheRedirectDecidesTheSignInOnce",
           &WindowSignInConformanceBase::RunTheRedirectDecidesTheSignInOnce},
          {"OtherAddressesDecideNothing",
           &WindowSignInConformanceBase::RunOtherAddressesDecideNothing},
          {"TokensInTheRedirectAreTakenWithTheState",
           &WindowSignInConformanceBase::RunTokensInTheRedirectAreTakenWithTheState},
          {"AuthBrowserKeepsTheHandlersUntilTheComponentGoes",
           &WindowSignInConformanceBase::RunAuthBrowserKeepsTheHandlersUntilTheComponentGoes},
          {"AComponentFreedFromAnOutcomeEventIsNotTouchedAgain",
           &WindowSignInConformanceBase::RunAComponentFreedFromAnOutcomeEventIsNotTouchedAgain},
          {"ClosingTheWindowAbandonsTheSignIn",
           &WindowSignInConformanceBase::RunClosingTheWindowAbandonsTheSignIn},
          {"ASecondDoAuthWhileTheWindowIsShownChangesNothing",
           &WindowSignInConformanceBase::RunASecondDoAuthWhileTheWindowIsShownChangesNothing},
          {"AMissingKeyIsRefusedBeforeAnythingIsShown",
           &WindowSignInConformanceBase::RunAMissingKeyIsRefusedBeforeAnythingIsShown},
          {"AComponentFreedFromOnAuthFormCloseIsNotTouchedAgain",
           &WindowSignInConformanceBase::RunAComponentFreedFromOnAuthFormCloseIsNotTouchedAgain},
          {"ARetryFromOnAccessDeniedSignsIn",
           &WindowSignInConformanceBase::RunARetryFromOnAccessDeniedSignsIn},
          {"ASlowExchangeEndsAtItsDeadline",
           &WindowSignInConformanceBase::RunASlowExchangeEndsAtItsDeadline},
          {"ThePassiveListenerRunsOnlyWhileTheSignInWaits",
           &WindowSignInConformanceBase::RunThePassiveListenerRunsOnlyWhileTheSignInWaits},
          {"AListenerPortInUseRaisesBeforeAnythingIsShown",
           &WindowSignInConformanceBase::RunAListenerPortInUseRaisesBeforeAnythingIsShown},
      });
}

}  // namespace nephora::test
