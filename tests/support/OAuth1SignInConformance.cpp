// The OAuth 1.0a loopback sign-in suite's fixture and test bodies, compiled once for every
// service that instantiates the suite.

#include "support/OAuth1SignInConformance.h"

#include <chrono>
#include <optional>
#include <thread>

#include "core/base/CloudBase.h"
#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/system/Threads.h"
#include "platform/ui/Forms.h"
#include "support/ModalWatchdog.h"

namespace nephora::test {

FakeReply OAuth1FormReply(int Status, std::string Body) {
  return FakeReply::Text(Status, std::move(Body), "application/x-www-form-urlencoded");
}

OAuth1Callback OAuth1Consent(std::string Verifier) {
  return [Verifier](const std::string& t) {
    return "/?oauth_token=" + t + "&oauth_verifier=" + Verifier;
  };
}

/// A token-leg reply that stalls after its headers, or trickles one byte every 300 ms.
static FakeReply OAuth1SlowReply(bool Trickle) {
  return SlowedReply(
      OAuth1FormReply(200, "oauth_token=AT&oauth_token_secret=AS&padding=.............."), Trickle);
}

static const char* OAuth1SignInModeName(int Mode) {
  return Mode == 0 ? "system browser" : Mode == 1 ? "AuthBrowser" : "window";
}

void OAuth1SignInConformanceBase::SetUp() {
  SignInTestBase::SetUp();
  Configure();
  Tokens().RecordSaves = true;
  app_browser_ = MakeComponent<TWebBrowser>();
}

void OAuth1SignInConformanceBase::TearDown() {
  JoinBrowser();
  SetOAuth2ExchangeDeadline(std::chrono::seconds(30));
  SignInTestBase::TearDown();
  app_browser_.reset();
}

void OAuth1SignInConformanceBase::Remake() {
  MakeSubject();
  Subject()->App()->CallBackPort = port_;
  Configure();
}

void OAuth1SignInConformanceBase::ScriptRequestToken(FakeService& Fake) const {
  Fake.On("GET", request_token_path_)
      .Reply(OAuth1FormReply(
          200, "oauth_token=RT&oauth_token_secret=RSec&oauth_callback_confirmed=true"));
}

void OAuth1SignInConformanceBase::ScriptAccessToken(FakeService& Fake, FakeReply Reply) const {
  Fake.On("GET", access_token_path_).Reply(std::move(Reply));
}

FakeReply OAuth1SignInConformanceBase::Granted() const {
  return OAuth1FormReply(200, granted_reply_);
}

bool OAuth1SignInConformanceBase::Answers(int Mode) const {
  return answers_every_browser_ || Mode == 0;  // else the system browser only
}

std::string OAuth1SignInConformanceBase::WithState(const std::string& Target) const {
  if (!callback_state_) return Target;
  const std::string callback = Subject()->RequestParams()->Values("oauth_callback");
  return Target + (Target.find('?') == std::string::npos ? "?" : "&") +
         "state=" + QueryValue(callback, "state");
}

void OAuth1SignInConformanceBase::SignIn(OAuth1SignInMode Mode, OAuth1Callback Callback) {
  TCloudBase* c = Subject();
  SetExternalBrowser(Mode == osSystemBrowser);
  SetAuthBrowser(Mode == osAuthBrowser ? app_browser_.get() : nullptr);
  page_.clear();
  consent_.clear();
  auto visit = [this, Mode, Callback](const std::string& Url) {
    consent_ = Url;
    if (on_page_) on_page_();
    if (!Callback) return;
    const std::string target = WithState(Callback(QueryValue(Url, "oauth_token")));
    if (Mode == osWindow)
      RedirectLater(target);
    else
      page_ = LoopbackGet(port_, target);
  };
  redirect_ = nullptr;
  const TSystemBrowserOpener previous =
      SetSystemBrowserOpener([this, visit](const std::string& Url) {
        opened_.push_back(Url);
        visit(Url);
        return true;
      });
  script_.OnNavigate = [visit](TWebBrowser&, const std::string& Url) { visit(Url); };
  ModalWatchdog watchdog;
  try {
    c->DoAuth();
  } catch (...) {
    SetSystemBrowserOpener(previous);
    throw;
  }
  SetSystemBrowserOpener(previous);
}

// Both legs are GETs signed in the query that oauthlib accepts; the callback with the
// request token and a verifier signs in, in each of the three ways of showing the page;
// nothing secret reaches the log.
void OAuth1SignInConformanceBase::RunBothLegsPassTheOracleAndTheCallbackSignsIn() {
  struct Case {
    OAuth1SignInMode mode;
    const char* name;
    std::vector<std::string> events;
    std::string page;
  } const cases[] = {
      {osSystemBrowser, "system browser", {"token", "connected"}, kSignInAnswerOK},
      {osAuthBrowser, "AuthBrowser", {"token", "connected"}, ""},
      {osWindow, "window", {"closed", "token", "connected"}, ""},
  };
  TCloudBase* c = Subject();
  c->Logging = true;
  c->LogLevel = llDetail;
  c->LogFileName = config_ + "/signin.log";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeService fake(Hosts());
    ScriptRequestToken(fake);
    ScriptAccessToken(fake, Granted());
    events_.clear();
    Tokens().Saved.clear();
    SignIn(k.mode, OAuth1Consent());
    JoinBrowser();
    PumpEvents(k.events.size());
    EXPECT_EQ(events_, k.events);
    EXPECT_EQ(page_, Answers(k.mode) ? kSignInAnswerOK : k.page);
    EXPECT_FALSE(ListenerActive());
    EXPECT_EQ(QueryValue(consent_, "oauth_token"), "RT");
    EXPECT_EQ(Tokens().Access(), "AT");
    EXPECT_EQ(Tokens().AccessSecret(), "AS");
    EXPECT_EQ(Tokens().Verifier(), "");          // cleared once used
    EXPECT_EQ(Tokens().Saved.back(), "AT|");  // after the emptied tokens of the start

    const auto requests = fake.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
      EXPECT_FALSE(r.HasHeader("Authorization")) << "signed in the query";
      EXPECT_EQ(r.Target.find("%25"), std::string::npos) << "encoded once: " << r.Target;
    }
    const auto verdicts =
        OAuthLibVerify(requests, {{kOAuth1AppSecret, ""}, {kOAuth1AppSecret, "RSec"}});
    ASSERT_EQ(verdicts.size(), 2u) << "python3-oauthlib did not answer";
    for (const auto& v : verdicts) {
      EXPECT_TRUE(v.Ok) << v.Base;
      EXPECT_EQ(v.Param("oauth_consumer_key"), kOAuth1AppKey);
      EXPECT_EQ(v.Param("oauth_signature_method"), "HMAC-SHA1");
      EXPECT_EQ(v.Param("oauth_nonce").size(), 32u);
    }
    EXPECT_EQ(verdicts[0].OAuth.count("oauth_token"), 0u);
    EXPECT_EQ(verdicts[0].OAuth.count("oauth_verifier"), 0u);
    EXPECT_EQ(verdicts[1].Param("oauth_token"), "RT");
    EXPECT_EQ(verdicts[1].Param("oauth_verifier"), "v~1");
  }
  const auto lines = LogLinesWithoutStamps(c->LogFileName);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    for (const char* secret : {"RT", "RSec", "AT&", "AS", "v%7E1", "v~1", "cret"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
    }
    for (std::size_t at = line.find("oauth_signature="); at != std::string::npos;
         at = line.find("oauth_signature=", at + 1)) {
      EXPECT_EQ(line.substr(at + 16, 3), "***") << line;
    }
  }
}

// Only a callback that carries this sign-in's request token is acted on, however the consent
// page is shown; a callback with the right token but neither verifier nor refusal changes
// nothing either. The browser gets the failure page only where it gets answers at all.
void OAuth1SignInConformanceBase::RunCallbacksWithoutTheRequestTokenChangeNothing() {
  struct Case {
    const char* target;
    bool failurePage;
  } const cases[] = {
      {"/?oauth_token=RX&oauth_verifier=v", true},
      {"/?oauth_verifier=v", true},
      {"/?oauth_token=&oauth_verifier=v", true},
      {"/?error=access_denied", true},
      {"/?oauth_token=RX&error=access_denied", true},
      {"/?denied=RX", true},
      {"/?oauth_token=RT", false},
      {"/?oauth_token=RT&oauth_verifier=", false},
      {"/favicon.ico", false},
      {"/other?oauth_token=RT&oauth_verifier=v", false},
  };
  for (const OAuth1SignInMode mode : {osSystemBrowser, osAuthBrowser, osWindow}) {
    SCOPED_TRACE(OAuth1SignInModeName(mode));
    FakeService fake(Hosts());
    ScriptRequestToken(fake);
    events_.clear();
    // Plays the strays, then the real callback; inside the modal loop for the window.
    auto strays = [this, &fake, &cases, mode] {
      std::vector<Case> all(std::begin(cases), std::end(cases));
      // With a state in the callback address, a redirect without it is refused, and so is
      // one with it but with another token or without a verifier.
      std::vector<std::string> targets;
      if (callback_state_) {
        for (Case& k : all) {
          const std::string t = k.target;
          k.failurePage = t.rfind("/?", 0) == 0 && (t.find("oauth_") != std::string::npos ||
                                                    t.find("error") != std::string::npos);
        }
        targets = {WithState("/?oauth_token=RX&oauth_verifier=v"),
                   WithState("/?oauth_verifier=v"), WithState("/?oauth_token=RT")};
        for (const std::string& t : targets) all.push_back({t.c_str(), true});
      }
      for (const Case& k : all) {
        SCOPED_TRACE(k.target);
        EXPECT_EQ(LoopbackGet(port_, k.target),
                  k.failurePage && Answers(mode) ? kSignInAnswerFailed : "");
        if (mode != osWindow) CheckSynchronize(20);
        EXPECT_TRUE(events_.empty());
        EXPECT_TRUE(ListenerActive());
      }
      EXPECT_EQ(fake.RequestCount(), 1u);  // the request-token leg only
      ScriptAccessToken(fake, Granted());
      const std::string callback = WithState("/?oauth_token=RT&oauth_verifier=v");
      if (mode == osWindow)
        RedirectLater(callback);
      else
        page_ = LoopbackGet(port_, callback);
    };
    on_page_ = [strays, mode] {
      if (mode == osWindow) TThread::Queue(strays);
    };
    SignIn(mode, nullptr);
    if (mode != osWindow) strays();
    JoinBrowser();
    ExpectEvents(OutcomeEvents(mode == osWindow, {true}));
    EXPECT_EQ(page_, Answers(mode) ? kSignInAnswerOK : "");
    on_page_ = nullptr;
  }
}

// A refusal with the request token, or an access-token leg that does not give both tokens,
// ends the sign-in as denied and leaves the tokens empty.
void OAuth1SignInConformanceBase::RunRefusalsAndFailedExchangesEndAsDenied() {
  FakeReply broken;
  broken.Raw = "not http\r\n\r\n";
  struct Case {
    const char* name;
    OAuth1Callback callback;
    std::optional<FakeReply> exchange;
    std::string page;
  } const cases[] = {
      {"denied parameter", [this](const std::string& t) { return Refusal(t); }, std::nullopt,
       kSignInAnswerFailed},
      {"error with other parameters",
       [](const std::string& t) {
         return "/?oauth_token=" + t + "&error=access_denied&error_description=no";
       },
       std::nullopt, kSignInAnswerFailed},
      {"token without secret", OAuth1Consent(), OAuth1FormReply(200, "oauth_token=AT"),
       kSignInAnswerOK},
      {"refused verifier", OAuth1Consent(), OAuth1FormReply(401, "Invalid request token."),
       kSignInAnswerOK},
      {"transport failure", OAuth1Consent(), broken, kSignInAnswerOK},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeService fake(Hosts());
    ScriptRequestToken(fake);
    if (k.exchange) ScriptAccessToken(fake, *k.exchange);
    events_.clear();
    SignIn(osSystemBrowser, k.callback);
    // A reply that names no access token may end the sign-in without an event.
    const bool silent = silent_without_access_token_ && k.exchange && !k.exchange->Body.empty() &&
                        k.exchange->Body.find("oauth_token") == std::string::npos;
    if (silent) {
      DrainMainQueue();
      EXPECT_TRUE(events_.empty());
    } else {
      Pump(1);
      EXPECT_EQ(events_, std::vector<std::string>{"denied"});
    }
    EXPECT_EQ(page_, k.page);
    EXPECT_FALSE(ListenerActive());
    EXPECT_EQ(fake.RequestCount(), k.exchange ? 2u : 1u);
    EXPECT_EQ(Tokens().Access(), "");
    EXPECT_EQ(Tokens().AccessSecret(), "");
    EXPECT_EQ(Tokens().Verifier(), "");
  }
}

// A request-token reply without tokens still shows the consent page (where the service
// tells its error); no callback can then end the sign-in.
void OAuth1SignInConformanceBase::RunARequestTokenReplyWithoutTokensStillShowsThePage() {
  FakeService fake(Hosts());
  fake.On("GET", request_token_path_).Reply(OAuth1FormReply(401, "Callback URL not approved"));
  if (denies_without_request_token_) {
    // Then it ends as denied at once, with nothing opened and no listener started.
    SignIn(osSystemBrowser, nullptr);
    EXPECT_EQ(events_, std::vector<std::string>{"denied"});
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(ListenerActive());
    return;
  }
  SignIn(osSystemBrowser, nullptr);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_NE(opened_[0].find("oauth_token=&"), std::string::npos) << opened_[0];
  EXPECT_EQ(LoopbackGet(port_, "/?oauth_token=&oauth_verifier=v"), kSignInAnswerFailed);
  CheckSynchronize(20);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(ListenerActive());
}

// Two sign-ins share one listener; the first one's request token no longer counts.
void OAuth1SignInConformanceBase::RunASecondSignInReusesTheListener() {
  FakeService fake(Hosts());
  fake.On("GET", request_token_path_)
      .Reply(OAuth1FormReply(200, "oauth_token=R1&oauth_token_secret=S1"))
      .Reply(OAuth1FormReply(200, "oauth_token=R2&oauth_token_secret=S2"));
  SignIn(osSystemBrowser, nullptr);
  TCloudListener* listener = SubjectListener();
  ASSERT_NE(listener, nullptr);
  SignIn(osSystemBrowser, nullptr);
  EXPECT_EQ(SubjectListener(), listener);
  EXPECT_TRUE(listener->Active());
  EXPECT_EQ(LoopbackGet(port_, WithState("/?oauth_token=R1&oauth_verifier=v")),
            kSignInAnswerFailed);
  CheckSynchronize(20);
  EXPECT_TRUE(events_.empty());
  ScriptAccessToken(fake, Granted());
  EXPECT_EQ(LoopbackGet(port_, WithState("/?oauth_token=R2&oauth_verifier=v")), kSignInAnswerOK);
  Pump(2);
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  const auto verdicts = OAuthLibVerify(
      fake.Requests(), {{kOAuth1AppSecret, ""}, {kOAuth1AppSecret, ""}, {kOAuth1AppSecret, "S2"}});
  ASSERT_EQ(verdicts.size(), 3u);
  EXPECT_TRUE(verdicts[2].Ok);
  EXPECT_EQ(verdicts[2].Param("oauth_token"), "R2");
}

// Without App.Key nothing is sent.
void OAuth1SignInConformanceBase::RunAMissingKeyRaisesBeforeAnyRequest() {
  if (!checks_key_) GTEST_SKIP() << "this DoAuth leaves the key check to Connect";
  FakeService fake(Hosts());
  Subject()->App()->SetKey("");
  EXPECT_THROW(SignIn(osSystemBrowser, nullptr), Exception);
  EXPECT_EQ(fake.RequestCount(), 0u);
  EXPECT_EQ(SubjectListener(), nullptr);
}

// Destroying a component waiting for its callback, or with its outcome still queued, with
// or without owner, frees the port and runs nothing more.
void OAuth1SignInConformanceBase::RunDestructionFreesThePortAndDropsAPendingOutcome() {
  for (const bool owned : {false, true}) {
    for (const bool pending : {false, true}) {
      SCOPED_TRACE(std::string(owned ? "owned" : "no owner") +
                   (pending ? ", outcome queued" : ", waiting"));
      FakeService fake(Hosts());
      ScriptRequestToken(fake);
      std::unique_ptr<TComponent> owner = MakeComponent<TComponent>();
      if (owned) {
        FreeSubject();
        MakeOwnedSubject(owner.get());  // released again below: the owner frees it
        Subject()->App()->CallBackPort = port_;
        Configure();
      } else if (Subject() == nullptr) {
        Remake();
      }
      Subject()->OnConnected = [this](TObject*) { events_.push_back("connected"); };
      Subject()->OnAccessDenied = [this](TObject*) { events_.push_back("denied"); };
      events_.clear();
      SignIn(osSystemBrowser, pending ? OAuth1Consent() : nullptr);
      if (pending) {
        EXPECT_EQ(page_, kSignInAnswerOK);
        EXPECT_GE(TThread::QueuedCount(), 1u);
      }
      if (owned) {
        ReleaseSubject();
        owner.reset();
      } else {
        FreeSubject();
      }
      DrainMainQueue();
      EXPECT_TRUE(events_.empty());
      EXPECT_EQ(LoopbackGet(port_, "/?oauth_token=RT&oauth_verifier=v"), "<no connection>");
      EXPECT_EQ(fake.RequestCount(), 1u);
    }
  }
}

// An application may free the component from an outcome event.
void OAuth1SignInConformanceBase::RunAComponentFreedFromAnOutcomeEventIsNotTouchedAgain() {
  struct Case {
    const char* event;
    bool granted;
    std::vector<std::string> events;
  } const cases[] = {
      {"token", true, {"token"}},
      {"connected", true, {"token", "connected"}},
      {"denied", false, {"denied"}},
  };
  for (const OAuth1SignInMode mode : {osSystemBrowser, osWindow}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(mode == osWindow ? "window" : "system browser") + ", freed from " +
                   k.event);
      if (Subject() == nullptr) Remake();
      events_.clear();
      FreeFromEvent(k.event);
      FakeService fake(Hosts());
      ScriptRequestToken(fake);
      if (k.granted) ScriptAccessToken(fake, Granted());
      SignIn(mode, k.granted ? OAuth1Consent()
                             : [this](const std::string& t) { return Refusal(t); });
      ExpectFreedAfter(k.events, "/?oauth_token=RT&oauth_verifier=v");
    }
  }
}

// Closing the window abandons the sign-in: the listener stops, only the close event fires.
void OAuth1SignInConformanceBase::RunClosingTheWindowAbandonsTheSignIn() {
  FakeService fake(Hosts());
  ScriptRequestToken(fake);
  on_page_ = [] {
    TThread::Queue([] {
      if (TForm* window = Screen->ActiveModalForm()) window->Close();  // the close box
    });
  };
  SignIn(osWindow, nullptr);
  EXPECT_EQ(events_, std::vector<std::string>{"closed"});
  EXPECT_FALSE(ListenerActive());
  DrainMainQueue();
  EXPECT_EQ(events_, std::vector<std::string>{"closed"});
}

// A second DoAuth while the window is shown is refused before it changes anything: no
// request-token leg, the tokens stay, and the consent on screen still signs in.
void OAuth1SignInConformanceBase::RunASecondDoAuthWhileTheWindowIsShownChangesNothing() {
  FakeService fake(Hosts());
  ScriptRequestToken(fake);
  ScriptAccessToken(fake, Granted());
  std::string refusal;
  bool active = false;
  std::string consentBefore, consentAfter;
  on_page_ = [&] {
    TThread::Queue([&] {
      Tokens().SetTokens("kept");
      Tokens().SetAccessSecret("kept too");
      consentBefore = consent_;
      try {
        Subject()->DoAuth();
      } catch (const EInvalidOperation& e) {
        refusal = e.Message();
      }
      consentAfter = consent_;
      active = ListenerActive();
      EXPECT_EQ(Tokens().Access(), "kept");
      EXPECT_EQ(Tokens().AccessSecret(), "kept too");
      EXPECT_EQ(fake.RequestCount(), 1u);
      RedirectLater(WithState("/?oauth_token=RT&oauth_verifier=v"));
    });
  };
  SignIn(osWindow, nullptr);
  JoinBrowser();
  EXPECT_EQ(refusal, "A sign-in window is already shown");
  EXPECT_TRUE(active);
  EXPECT_EQ(consentAfter, consentBefore);
  PumpEvents(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"closed", "token", "connected"}));
  EXPECT_EQ(Tokens().Access(), "AT");
}

// A handler of OnAccessDenied may start the next sign-in at once, after a refusal or after an
// access-token leg that failed.
void OAuth1SignInConformanceBase::RunARetryFromOnAccessDeniedSignsIn() {
  for (const OAuth1SignInMode mode : {osSystemBrowser, osWindow}) {
    for (const bool failedLeg : {false, true}) {
      if (failedLeg && silent_without_access_token_) continue;  // no event to retry from
      SCOPED_TRACE(std::string(OAuth1SignInModeName(mode)) +
                   (failedLeg ? ", failed access-token leg" : ", refused"));
      FakeService fake(Hosts());
      fake.On("GET", request_token_path_)
          .Reply(OAuth1FormReply(200, "oauth_token=R1&oauth_token_secret=S1"))
          .Reply(OAuth1FormReply(200, "oauth_token=R2&oauth_token_secret=S2"));
      if (failedLeg) fake.On("GET", access_token_path_).Reply(OAuth1FormReply(401, "no"));
      fake.On("GET", access_token_path_).Reply(Granted());
      events_.clear();
      bool retried = false;
      Subject()->OnAccessDenied = [this, mode, &retried](TObject*) {
        events_.push_back("denied");
        if (retried) return;
        retried = true;
        JoinBrowser();
        SignIn(mode, OAuth1Consent());
      };
      SignIn(mode, failedLeg ? OAuth1Consent()
                             : [this](const std::string& t) { return Refusal(t); });
      JoinBrowser();
      ExpectEvents(OutcomeEvents(mode == osWindow, {false, true}));
      EXPECT_EQ(Tokens().Access(), "AT");
      EXPECT_EQ(QueryValue(consent_, "oauth_token"), "R2");
    }
  }
}

// Either leg against a stalled or trickling endpoint ends the sign-in as denied within the
// deadline of its exchanges; a request-token leg that does so shows no consent page.
void OAuth1SignInConformanceBase::RunASlowLegEndsAsDeniedAtTheDeadline() {
  SetOAuth2ExchangeDeadline(std::chrono::seconds(1));
  for (const bool requestLeg : {true, false}) {
    for (const bool trickle : {false, true}) {
      SCOPED_TRACE(std::string(requestLeg ? "request-token leg " : "access-token leg ") +
                   (trickle ? "trickling" : "stalled"));
      FakeService fake(Hosts());
      if (requestLeg) {
        fake.On("GET", request_token_path_).Reply(OAuth1SlowReply(trickle));
      } else {
        ScriptRequestToken(fake);
        ScriptAccessToken(fake, OAuth1SlowReply(trickle));
      }
      events_.clear();
      opened_.clear();
      const auto start = std::chrono::steady_clock::now();
      SignIn(osSystemBrowser, OAuth1Consent());
      Pump(1);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
      EXPECT_EQ(events_, std::vector<std::string>{"denied"});
      EXPECT_EQ(opened_.size(), requestLeg ? 0u : 1u);
      EXPECT_FALSE(ListenerActive());
      EXPECT_EQ(Tokens().Access(), "");
      fake.Stop();
    }
  }
}

// An application may free the component when the window closes, whatever closed it: nothing
// runs for it afterwards, no access-token leg included, and the port is free.
void OAuth1SignInConformanceBase::RunAComponentFreedFromOnAuthFormCloseIsNotTouchedAgain() {
  struct Case {
    const char* name;
    OAuth1Callback callback;  // nullptr: the user closes the window
  } const cases[] = {
      {"consent", OAuth1Consent()},
      {"refusal", [this](const std::string& t) { return Refusal(t); }},
      {"close box", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (Subject() == nullptr) Remake();
    FakeService fake(Hosts());
    ScriptRequestToken(fake);
    events_.clear();
    FreeFromEvent("none");
    SubjectFormClose() = [this](TObject*) {
      events_.push_back("closed");
      FreeSubject();
    };
    on_page_ = [&k] {
      if (!k.callback)
        TThread::Queue([] {
          if (TForm* window = Screen->ActiveModalForm()) window->Close();  // the close box
        });
    };
    SignIn(osWindow, k.callback);
    ExpectFreedAfter({"closed"}, "/?oauth_token=RT&oauth_verifier=v");  // and no event after it
    EXPECT_EQ(fake.RequestCount(), 1u);
    on_page_ = nullptr;
  }
}

void OAuth1SignInConformanceBase::RegisterTests(const ConformanceSite& Site,
                                                OAuth1SignInConformanceBase* (*Make)()) {
  RegisterConformanceCases<OAuth1SignInConformanceBase>(
      Site, Make,
      {
          {"BothLegsPassTheOracleAndTheCallbackSignsIn",
           &OAuth1SignInConformanceBase::RunBothLegsPassTheOracleAndTheCallbackSignsIn},
          {"CallbacksWithoutTheRequestTokenChangeNothing",
           &OAuth1SignInConformanceBase::RunCallbacksWithoutTheRequestTokenChangeNothing},
          {"RefusalsAndFailedExchangesEndAsDenied",
           &OAuth1SignInConformanceBase::RunRefusalsAndFailedExchangesEndAsDenied},
          {"ARequestTokenReplyWithoutTokensStillShowsThePage",
           &OAuth1SignInConformanceBase::RunARequestTokenReplyWithoutTokensStillShowsThePage},
          {"ASecondSignInReusesTheListener",
           &OAuth1SignInConformanceBase::RunASecondSignInReusesTheListener},
          {"AMissingKeyRaisesBeforeAnyRequest",
           &OAuth1SignInConformanceBase::RunAMissingKeyRaisesBeforeAnyRequest},
          {"DestructionFreesThePortAndDropsAPendingOutcome",
           &OAuth1SignInConformanceBase::RunDestructionFreesThePortAndDropsAPendingOutcome},
          {"AComponentFreedFromAnOutcomeEventIsNotTouchedAgain",
           &OAuth1SignInConformanceBase::RunAComponentFreedFromAnOutcomeEventIsNotTouchedAgain},
          {"ClosingTheWindowAbandonsTheSignIn",
           &OAuth1SignInConformanceBase::RunClosingTheWindowAbandonsTheSignIn},
          {"ASecondDoAuthWhileTheWindowIsShownChangesNothing",
           &OAuth1SignInConformanceBase::RunASecondDoAuthWhileTheWindowIsShownChangesNothing},
          {"ARetryFromOnAccessDeniedSignsIn",
           &OAuth1SignInConformanceBase::RunARetryFromOnAccessDeniedSignsIn},
          {"ASlowLegEndsAsDeniedAtTheDeadline",
           &OAuth1SignInConformanceBase::RunASlowLegEndsAsDeniedAtTheDeadline},
          {"AComponentFreedFromOnAuthFormCloseIsNotTouchedAgain",
           &OAuth1SignInConformanceBase::RunAComponentFreedFromOnAuthFormCloseIsNotTouchedAgain},
      });
}

}  // namespace nephora::test
