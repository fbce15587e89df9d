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
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyService, OAuth1SignInConformance, MyOAuth1SignIn);
//
// The consent page's address must carry the request token as "oauth_token". Every wait is
// bounded: modal loops run under a ModalWatchdog, pumps end after 10 s.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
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
inline FakeReply OAuth1FormReply(int Status, std::string Body) {
  return FakeReply::Text(Status, std::move(Body), "application/x-www-form-urlencoded");
}

/// A token-leg reply that stalls after its headers, or trickles one byte every 300 ms.
inline FakeReply OAuth1SlowReply(bool Trickle) {
  return SlowedReply(
      OAuth1FormReply(200, "oauth_token=AT&oauth_token_secret=AS&padding=.............."), Trickle);
}

inline const char* OAuth1SignInModeName(int Mode) {
  return Mode == 0 ? "system browser" : Mode == 1 ? "AuthBrowser" : "window";
}

/// The callback made from the request token the consent page carries.
using OAuth1Callback = std::function<std::string(const std::string& RequestToken)>;

inline OAuth1Callback OAuth1Consent(std::string Verifier = "v%7E1") {
  return [Verifier](const std::string& t) {
    return "/?oauth_token=" + t + "&oauth_verifier=" + Verifier;
  };
}

/// Where the consent page is shown.
enum OAuth1SignInMode { osSystemBrowser, osAuthBrowser, osWindow };

template <class Traits>
class OAuth1SignInConformance : public SignInTest<WithTokens<typename Traits::Component>> {
  using Base = SignInTest<WithTokens<typename Traits::Component>>;

 protected:
  void SetUp() override {
    Base::SetUp();
    Traits::Configure(*this->component_, this->port_);
    this->component_->RecordSaves = true;
    app_browser_ = MakeComponent<TWebBrowser>();
  }
  void TearDown() override {
    this->JoinBrowser();
    SetOAuth2ExchangeDeadline(std::chrono::seconds(30));
    Base::TearDown();
    app_browser_.reset();
  }
  auto* Component() { return this->component_.get(); }
  /// A new component in place of a freed one, set up as SetUp sets up the first.
  void Remake() {
    this->component_ = MakeComponent<WithTokens<typename Traits::Component>>();
    this->component_->App()->CallBackPort = this->port_;
    Traits::Configure(*this->component_, this->port_);
  }

  /// Scripts the request-token leg: the token "RT" with the secret "RSec".
  static void ScriptRequestToken(FakeService& Fake) {
    Fake.On("GET", Traits::RequestTokenPath)
        .Reply(OAuth1FormReply(
            200, "oauth_token=RT&oauth_token_secret=RSec&oauth_callback_confirmed=true"));
  }
  static void ScriptAccessToken(FakeService& Fake, FakeReply Reply) {
    Fake.On("GET", Traits::AccessTokenPath).Reply(std::move(Reply));
  }
  static FakeReply Granted() {
    if constexpr (requires { Traits::GrantedReply(); })
      return OAuth1FormReply(200, Traits::GrantedReply());
    else
      return OAuth1FormReply(200, "oauth_token=AT&oauth_token_secret=AS&user_id=7");
  }
  static constexpr bool ChecksKey() {
    if constexpr (requires { Traits::ChecksKey; })
      return Traits::ChecksKey;
    else
      return true;
  }
  static constexpr bool CallbackState() {
    if constexpr (requires { Traits::CallbackState; }) return Traits::CallbackState;
    return false;
  }
  static constexpr bool DeniesWithoutRequestToken() {
    if constexpr (requires { Traits::DenyWithoutRequestToken; })
      return Traits::DenyWithoutRequestToken;
    return false;
  }
  static constexpr bool SilentWithoutAccessToken() {
    if constexpr (requires { Traits::SilentWithoutAccessToken; })
      return Traits::SilentWithoutAccessToken;
    return false;
  }
  /// Whether the browser gets the answer page when the consent page is shown in Mode.
  static constexpr bool Answers(int Mode) {
    if constexpr (requires { Traits::AnswerEveryBrowser; })
      if (Traits::AnswerEveryBrowser) return true;
    return Mode == 0;  // the system browser
  }
  /// The callback by which the user refuses.
  static std::string Refusal(const std::string& RequestToken) {
    if constexpr (requires { Traits::Refusal(RequestToken); })
      return Traits::Refusal(RequestToken);
    else
      return "/?denied=" + RequestToken;
  }
  /// Target with the state of the running sign-in (the one in the callback address sent),
  /// for a sign-in that sends one; Target itself otherwise.
  std::string WithState(const std::string& Target) const {
    if (!CallbackState()) return Target;
    const std::string callback = this->component_->RequestParams()->Values("oauth_callback");
    return Target + (Target.find('?') == std::string::npos ? "?" : "&") +
           "state=" + QueryValue(callback, "state");
  }

  /// Starts a sign-in in Mode. The consent page calls back with Callback's target (not at
  /// all when it is empty): at once in the system browser and AuthBrowser, from another
  /// thread while the window's modal loop runs. Returns when DoAuth does.
  void SignIn(OAuth1SignInMode Mode, OAuth1Callback Callback) {
    auto& c = *this->component_;
    Traits::SetExternalBrowser(c, Mode == osSystemBrowser);
    c.SetAuthBrowser(Mode == osAuthBrowser ? app_browser_.get() : nullptr);
    this->page_.clear();
    consent_.clear();
    auto visit = [this, Mode, Callback](const std::string& Url) {
      consent_ = Url;
      if (on_page_) on_page_();
      if (!Callback) return;
      const std::string target = WithState(Callback(QueryValue(Url, "oauth_token")));
      if (Mode == osWindow)
        this->RedirectLater(target);
      else
        this->page_ = LoopbackGet(this->port_, target);
    };
    this->redirect_ = nullptr;
    const TSystemBrowserOpener previous =
        SetSystemBrowserOpener([this, visit](const std::string& Url) {
          this->opened_.push_back(Url);
          visit(Url);
          return true;
        });
    script_.OnNavigate = [visit](TWebBrowser&, const std::string& Url) { visit(Url); };
    ModalWatchdog watchdog;
    try {
      c.DoAuth();
    } catch (...) {
      SetSystemBrowserOpener(previous);
      throw;
    }
    SetSystemBrowserOpener(previous);
  }

  ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_;
  std::string consent_;
  /// Runs when the consent page is shown.
  std::function<void()> on_page_;
};

TYPED_TEST_SUITE_P(OAuth1SignInConformance);

// Both legs are GETs signed in the query that oauthlib accepts; the callback with the
// request token and a verifier signs in, in each of the three ways of showing the page;
// nothing secret reaches the log.
TYPED_TEST_P(OAuth1SignInConformance, BothLegsPassTheOracleAndTheCallbackSignsIn) {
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
  auto* c = this->Component();
  c->Logging = true;
  c->LogLevel = llDetail;
  c->LogFileName = this->config_ + "/signin.log";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeService fake(TypeParam::Hosts());
    this->ScriptRequestToken(fake);
    this->ScriptAccessToken(fake, this->Granted());
    this->events_.clear();
    c->Saved.clear();
    this->SignIn(k.mode, OAuth1Consent());
    this->JoinBrowser();
    this->PumpEvents(k.events.size());
    EXPECT_EQ(this->events_, k.events);
    EXPECT_EQ(this->page_, this->Answers(k.mode) ? kSignInAnswerOK : k.page);
    EXPECT_FALSE(this->ListenerActive());
    EXPECT_EQ(QueryValue(this->consent_, "oauth_token"), "RT");
    EXPECT_EQ(c->Access(), "AT");
    EXPECT_EQ(c->AccessSecret(), "AS");
    EXPECT_EQ(c->Verifier(), "");       // cleared once used
    EXPECT_EQ(c->Saved.back(), "AT|");  // after the emptied tokens of the start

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
TYPED_TEST_P(OAuth1SignInConformance, CallbacksWithoutTheRequestTokenChangeNothing) {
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
    FakeService fake(TypeParam::Hosts());
    this->ScriptRequestToken(fake);
    this->events_.clear();
    // Plays the strays, then the real callback; inside the modal loop for the window.
    auto strays = [this, &fake, &cases, mode] {
      std::vector<Case> all(std::begin(cases), std::end(cases));
      // With a state in the callback address, a redirect without it is refused, and so is
      // one with it but with another token or without a verifier.
      std::vector<std::string> targets;
      if (this->CallbackState()) {
        for (Case& k : all) {
          const std::string t = k.target;
          k.failurePage = t.rfind("/?", 0) == 0 && (t.find("oauth_") != std::string::npos ||
                                                    t.find("error") != std::string::npos);
        }
        targets = {this->WithState("/?oauth_token=RX&oauth_verifier=v"),
                   this->WithState("/?oauth_verifier=v"), this->WithState("/?oauth_token=RT")};
        for (const std::string& t : targets) all.push_back({t.c_str(), true});
      }
      for (const Case& k : all) {
        SCOPED_TRACE(k.target);
        EXPECT_EQ(LoopbackGet(this->port_, k.target),
                  k.failurePage && this->Answers(mode) ? kSignInAnswerFailed : "");
        if (mode != osWindow) CheckSynchronize(20);
        EXPECT_TRUE(this->events_.empty());
        EXPECT_TRUE(this->ListenerActive());
      }
      EXPECT_EQ(fake.RequestCount(), 1u);  // the request-token leg only
      this->ScriptAccessToken(fake, this->Granted());
      const std::string callback = this->WithState("/?oauth_token=RT&oauth_verifier=v");
      if (mode == osWindow)
        this->RedirectLater(callback);
      else
        this->page_ = LoopbackGet(this->port_, callback);
    };
    this->on_page_ = [strays, mode] {
      if (mode == osWindow) TThread::Queue(strays);
    };
    this->SignIn(mode, nullptr);
    if (mode != osWindow) strays();
    this->JoinBrowser();
    this->ExpectEvents(this->OutcomeEvents(mode == osWindow, {true}));
    EXPECT_EQ(this->page_, this->Answers(mode) ? kSignInAnswerOK : "");
    this->on_page_ = nullptr;
  }
}

// A refusal with the request token, or an access-token leg that does not give both tokens,
// ends the sign-in as denied and leaves the tokens empty.
TYPED_TEST_P(OAuth1SignInConformance, RefusalsAndFailedExchangesEndAsDenied) {
  FakeReply broken;
  broken.Raw = "not http\r\n\r\n";
  struct Case {
    const char* name;
    OAuth1Callback callback;
    std::optional<FakeReply> exchange;
    std::string page;
  } const cases[] = {
      {"denied parameter", [this](const std::string& t) { return this->Refusal(t); },
       std::nullopt, kSignInAnswerFailed},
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
    FakeService fake(TypeParam::Hosts());
    this->ScriptRequestToken(fake);
    if (k.exchange) this->ScriptAccessToken(fake, *k.exchange);
    this->events_.clear();
    this->SignIn(osSystemBrowser, k.callback);
    // A reply that names no access token may end the sign-in without an event.
    const bool silent = this->SilentWithoutAccessToken() && k.exchange && !k.exchange->Body.empty() &&
                        k.exchange->Body.find("oauth_token") == std::string::npos;
    if (silent) {
      DrainMainQueue();
      EXPECT_TRUE(this->events_.empty());
    } else {
      this->Pump(1);
      EXPECT_EQ(this->events_, std::vector<std::string>{"denied"});
    }
    EXPECT_EQ(this->page_, k.page);
    EXPECT_FALSE(this->ListenerActive());
    EXPECT_EQ(fake.RequestCount(), k.exchange ? 2u : 1u);
    EXPECT_EQ(this->Component()->Access(), "");
    EXPECT_EQ(this->Component()->AccessSecret(), "");
    EXPECT_EQ(this->Component()->Verifier(), "");
  }
}

// A request-token reply without tokens still shows the consent page (where the service
// tells its error); no callback can then end the sign-in.
TYPED_TEST_P(OAuth1SignInConformance, ARequestTokenReplyWithoutTokensStillShowsThePage) {
  FakeService fake(TypeParam::Hosts());
  fake.On("GET", TypeParam::RequestTokenPath)
      .Reply(OAuth1FormReply(401, "Callback URL not approved"));
  if (this->DeniesWithoutRequestToken()) {
    // Then it ends as denied at once, with nothing opened and no listener started.
    this->SignIn(osSystemBrowser, nullptr);
    EXPECT_EQ(this->events_, std::vector<std::string>{"denied"});
    EXPECT_TRUE(this->opened_.empty());
    EXPECT_FALSE(this->ListenerActive());
    return;
  }
  this->SignIn(osSystemBrowser, nullptr);
  ASSERT_EQ(this->opened_.size(), 1u);
  EXPECT_NE(this->opened_[0].find("oauth_token=&"), std::string::npos) << this->opened_[0];
  EXPECT_EQ(LoopbackGet(this->port_, "/?oauth_token=&oauth_verifier=v"), kSignInAnswerFailed);
  CheckSynchronize(20);
  EXPECT_TRUE(this->events_.empty());
  EXPECT_TRUE(this->ListenerActive());
}

// Two sign-ins share one listener; the first one's request token no longer counts.
TYPED_TEST_P(OAuth1SignInConformance, ASecondSignInReusesTheListener) {
  FakeService fake(TypeParam::Hosts());
  fake.On("GET", TypeParam::RequestTokenPath)
      .Reply(OAuth1FormReply(200, "oauth_token=R1&oauth_token_secret=S1"))
      .Reply(OAuth1FormReply(200, "oauth_token=R2&oauth_token_secret=S2"));
  this->SignIn(osSystemBrowser, nullptr);
  TCloudListener* listener = this->Component()->Listener();
  ASSERT_NE(listener, nullptr);
  this->SignIn(osSystemBrowser, nullptr);
  EXPECT_EQ(this->Component()->Listener(), listener);
  EXPECT_TRUE(listener->Active());
  EXPECT_EQ(LoopbackGet(this->port_, this->WithState("/?oauth_token=R1&oauth_verifier=v")),
            kSignInAnswerFailed);
  CheckSynchronize(20);
  EXPECT_TRUE(this->events_.empty());
  this->ScriptAccessToken(fake, this->Granted());
  EXPECT_EQ(LoopbackGet(this->port_, this->WithState("/?oauth_token=R2&oauth_verifier=v")),
            kSignInAnswerOK);
  this->Pump(2);
  EXPECT_EQ(this->events_, (std::vector<std::string>{"token", "connected"}));
  const auto verdicts = OAuthLibVerify(
      fake.Requests(), {{kOAuth1AppSecret, ""}, {kOAuth1AppSecret, ""}, {kOAuth1AppSecret, "S2"}});
  ASSERT_EQ(verdicts.size(), 3u);
  EXPECT_TRUE(verdicts[2].Ok);
  EXPECT_EQ(verdicts[2].Param("oauth_token"), "R2");
}

// Without App.Key nothing is sent.
TYPED_TEST_P(OAuth1SignInConformance, AMissingKeyRaisesBeforeAnyRequest) {
  if (!this->ChecksKey()) GTEST_SKIP() << "this DoAuth leaves the key check to Connect";
  FakeService fake(TypeParam::Hosts());
  this->Component()->App()->SetKey("");
  EXPECT_THROW(this->SignIn(osSystemBrowser, nullptr), Exception);
  EXPECT_EQ(fake.RequestCount(), 0u);
  EXPECT_EQ(this->Component()->Listener(), nullptr);
}

// Destroying a component waiting for its callback, or with its outcome still queued, with
// or without owner, frees the port and runs nothing more.
TYPED_TEST_P(OAuth1SignInConformance, DestructionFreesThePortAndDropsAPendingOutcome) {
  for (const bool owned : {false, true}) {
    for (const bool pending : {false, true}) {
      SCOPED_TRACE(std::string(owned ? "owned" : "no owner") +
                   (pending ? ", outcome queued" : ", waiting"));
      FakeService fake(TypeParam::Hosts());
      this->ScriptRequestToken(fake);
      std::unique_ptr<TComponent> owner = MakeComponent<TComponent>();
      if (owned) {
        this->component_.reset();
        auto* c = CreateComponent<WithTokens<typename TypeParam::Component>>(owner.get());
        c->App()->CallBackPort = this->port_;
        TypeParam::Configure(*c, this->port_);
        this->component_.reset(c);  // released again below: the owner frees it
      } else if (!this->component_) {
        this->Remake();
      }
      this->component_->OnConnected = [this](TObject*) { this->events_.push_back("connected"); };
      this->component_->OnAccessDenied = [this](TObject*) { this->events_.push_back("denied"); };
      this->events_.clear();
      this->SignIn(osSystemBrowser, pending ? OAuth1Consent() : nullptr);
      if (pending) {
        EXPECT_EQ(this->page_, kSignInAnswerOK);
        EXPECT_GE(TThread::QueuedCount(), 1u);
      }
      if (owned) {
        (void)this->component_.release();
        owner.reset();
      } else {
        this->component_.reset();
      }
      DrainMainQueue();
      EXPECT_TRUE(this->events_.empty());
      EXPECT_EQ(LoopbackGet(this->port_, "/?oauth_token=RT&oauth_verifier=v"), "<no connection>");
      EXPECT_EQ(fake.RequestCount(), 1u);
    }
  }
}

// An application may free the component from an outcome event.
TYPED_TEST_P(OAuth1SignInConformance, AComponentFreedFromAnOutcomeEventIsNotTouchedAgain) {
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
      if (!this->component_) this->Remake();
      this->events_.clear();
      this->FreeFromEvent(k.event);
      FakeService fake(TypeParam::Hosts());
      this->ScriptRequestToken(fake);
      if (k.granted) this->ScriptAccessToken(fake, this->Granted());
      this->SignIn(mode, k.granted ? OAuth1Consent()
                                   : [this](const std::string& t) { return this->Refusal(t); });
      this->JoinBrowser();
      this->PumpEvents(k.events.size());
      EXPECT_EQ(this->events_, k.events);
      EXPECT_TRUE(this->component_ == nullptr);
      DrainMainQueue();
      EXPECT_EQ(LoopbackGet(this->port_, "/?oauth_token=RT&oauth_verifier=v"), "<no connection>");
    }
  }
}

// Closing the window abandons the sign-in: the listener stops, only the close event fires.
TYPED_TEST_P(OAuth1SignInConformance, ClosingTheWindowAbandonsTheSignIn) {
  FakeService fake(TypeParam::Hosts());
  this->ScriptRequestToken(fake);
  this->on_page_ = [] {
    TThread::Queue([] {
      if (TForm* window = Screen->ActiveModalForm()) window->Close();  // the close box
    });
  };
  this->SignIn(osWindow, nullptr);
  EXPECT_EQ(this->events_, std::vector<std::string>{"closed"});
  EXPECT_FALSE(this->ListenerActive());
  DrainMainQueue();
  EXPECT_EQ(this->events_, std::vector<std::string>{"closed"});
}

// A second DoAuth while the window is shown is refused before it changes anything: no
// request-token leg, the tokens stay, and the consent on screen still signs in.
TYPED_TEST_P(OAuth1SignInConformance, ASecondDoAuthWhileTheWindowIsShownChangesNothing) {
  FakeService fake(TypeParam::Hosts());
  this->ScriptRequestToken(fake);
  this->ScriptAccessToken(fake, this->Granted());
  std::string refusal;
  bool active = false;
  std::string consentBefore, consentAfter;
  this->on_page_ = [&] {
    TThread::Queue([&] {
      auto* c = this->Component();
      c->SetTokens("kept");
      c->SetAccessSecret("kept too");
      consentBefore = this->consent_;
      try {
        c->DoAuth();
      } catch (const EInvalidOperation& e) {
        refusal = e.Message();
      }
      consentAfter = this->consent_;
      active = this->ListenerActive();
      EXPECT_EQ(c->Access(), "kept");
      EXPECT_EQ(c->AccessSecret(), "kept too");
      EXPECT_EQ(fake.RequestCount(), 1u);
      this->RedirectLater(this->WithState("/?oauth_token=RT&oauth_verifier=v"));
    });
  };
  this->SignIn(osWindow, nullptr);
  this->JoinBrowser();
  EXPECT_EQ(refusal, "A sign-in window is already shown");
  EXPECT_TRUE(active);
  EXPECT_EQ(consentAfter, consentBefore);
  this->PumpEvents(3);
  EXPECT_EQ(this->events_, (std::vector<std::string>{"closed", "token", "connected"}));
  EXPECT_EQ(this->Component()->Access(), "AT");
}

// A handler of OnAccessDenied may start the next sign-in at once, after a refusal or after an
// access-token leg that failed.
TYPED_TEST_P(OAuth1SignInConformance, ARetryFromOnAccessDeniedSignsIn) {
  for (const OAuth1SignInMode mode : {osSystemBrowser, osWindow}) {
    for (const bool failedLeg : {false, true}) {
      if (failedLeg && this->SilentWithoutAccessToken()) continue;  // no event to retry from
      SCOPED_TRACE(std::string(OAuth1SignInModeName(mode)) +
                   (failedLeg ? ", failed access-token leg" : ", refused"));
      FakeService fake(TypeParam::Hosts());
      fake.On("GET", TypeParam::RequestTokenPath)
          .Reply(OAuth1FormReply(200, "oauth_token=R1&oauth_token_secret=S1"))
          .Reply(OAuth1FormReply(200, "oauth_token=R2&oauth_token_secret=S2"));
      if (failedLeg) fake.On("GET", TypeParam::AccessTokenPath).Reply(OAuth1FormReply(401, "no"));
      fake.On("GET", TypeParam::AccessTokenPath).Reply(this->Granted());
      this->events_.clear();
      bool retried = false;
      this->Component()->OnAccessDenied = [this, mode, &retried](TObject*) {
        this->events_.push_back("denied");
        if (retried) return;
        retried = true;
        this->JoinBrowser();
        this->SignIn(mode, OAuth1Consent());
      };
      this->SignIn(mode, failedLeg ? OAuth1Consent()
                                   : [this](const std::string& t) { return this->Refusal(t); });
      this->JoinBrowser();
      this->ExpectEvents(this->OutcomeEvents(mode == osWindow, {false, true}));
      EXPECT_EQ(this->Component()->Access(), "AT");
      EXPECT_EQ(QueryValue(this->consent_, "oauth_token"), "R2");
    }
  }
}

// Either leg against a stalled or trickling endpoint ends the sign-in as denied within the
// deadline of its exchanges; a request-token leg that does so shows no consent page.
TYPED_TEST_P(OAuth1SignInConformance, ASlowLegEndsAsDeniedAtTheDeadline) {
  SetOAuth2ExchangeDeadline(std::chrono::seconds(1));
  for (const bool requestLeg : {true, false}) {
    for (const bool trickle : {false, true}) {
      SCOPED_TRACE(std::string(requestLeg ? "request-token leg " : "access-token leg ") +
                   (trickle ? "trickling" : "stalled"));
      FakeService fake(TypeParam::Hosts());
      if (requestLeg) {
        fake.On("GET", TypeParam::RequestTokenPath).Reply(OAuth1SlowReply(trickle));
      } else {
        this->ScriptRequestToken(fake);
        this->ScriptAccessToken(fake, OAuth1SlowReply(trickle));
      }
      this->events_.clear();
      this->opened_.clear();
      const auto start = std::chrono::steady_clock::now();
      this->SignIn(osSystemBrowser, OAuth1Consent());
      this->Pump(1);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
      EXPECT_EQ(this->events_, std::vector<std::string>{"denied"});
      EXPECT_EQ(this->opened_.size(), requestLeg ? 0u : 1u);
      EXPECT_FALSE(this->ListenerActive());
      EXPECT_EQ(this->Component()->Access(), "");
      fake.Stop();
    }
  }
}

// An application may free the component when the window closes, whatever closed it: nothing
// runs for it afterwards, no access-token leg included, and the port is free.
TYPED_TEST_P(OAuth1SignInConformance, AComponentFreedFromOnAuthFormCloseIsNotTouchedAgain) {
  struct Case {
    const char* name;
    OAuth1Callback callback;  // nullptr: the user closes the window
  } const cases[] = {
      {"consent", OAuth1Consent()},
      {"refusal", [this](const std::string& t) { return this->Refusal(t); }},
      {"close box", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (!this->component_) this->Remake();
    FakeService fake(TypeParam::Hosts());
    this->ScriptRequestToken(fake);
    this->events_.clear();
    this->FreeFromEvent("none");
    this->component_->OnAuthFormClose = [this](TObject*) {
      this->events_.push_back("closed");
      this->component_.reset();
    };
    this->on_page_ = [&k] {
      if (!k.callback)
        TThread::Queue([] {
          if (TForm* window = Screen->ActiveModalForm()) window->Close();  // the close box
        });
    };
    this->SignIn(osWindow, k.callback);
    this->JoinBrowser();
    this->PumpEvents(1);  // and whatever would follow
    EXPECT_EQ(this->events_, std::vector<std::string>{"closed"});
    EXPECT_TRUE(this->component_ == nullptr);
    DrainMainQueue();
    EXPECT_EQ(LoopbackGet(this->port_, "/?oauth_token=RT&oauth_verifier=v"), "<no connection>");
    EXPECT_EQ(fake.RequestCount(), 1u);
    this->on_page_ = nullptr;
  }
}

REGISTER_TYPED_TEST_SUITE_P(
    OAuth1SignInConformance, BothLegsPassTheOracleAndTheCallbackSignsIn,
    CallbacksWithoutTheRequestTokenChangeNothing, RefusalsAndFailedExchangesEndAsDenied,
    ARequestTokenReplyWithoutTokensStillShowsThePage, ASecondSignInReusesTheListener,
    AMissingKeyRaisesBeforeAnyRequest, DestructionFreesThePortAndDropsAPendingOutcome,
    AComponentFreedFromAnOutcomeEventIsNotTouchedAgain, ClosingTheWindowAbandonsTheSignIn,
    ASecondDoAuthWhileTheWindowIsShownChangesNothing, ARetryFromOnAccessDeniedSignsIn,
    ASlowLegEndsAsDeniedAtTheDeadline, AComponentFreedFromOnAuthFormCloseIsNotTouchedAgain);

}  // namespace nephora::test
