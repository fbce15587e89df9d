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
//     // sign-in keeps waiting (TOAuth2WindowSpec::IgnoreForeignState)
//     static constexpr bool ForeignStateIgnored = true;
//     // optional: the exchange is a GET whose query is ExchangeBody()
//     // (TOAuth2WindowSpec::ExchangeByGet)
//     static constexpr const char* TokenMethod = "GET";
//     // optional: DoAuth leaves the key check to Connect and keeps the stored tokens
//     static constexpr bool ChecksKey = false;
//     static constexpr bool ClearsTokens = false;
//     // optional: an empty or unreadable exchange reply ends the sign-in without an event
//     // (TOAuth2WindowSpec::UnreadableReplyEndsQuietly)
//     static constexpr bool QuietOnUnreadableReply = true;
//     // optional: a listener without handler (TOAuth2PassiveListener) runs beside the
//     // browser control while the sign-in waits; the component answers it by HttpServer()
//     static constexpr bool PassiveListener = true;
//     // optional: a callback address on the loopback gets a listener on App.CallBackPort
//     // while the sign-in waits (TOAuth2WindowSpec::LoopbackListener)
//     static constexpr bool LoopbackListener = true;
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyService, WindowSignInConformance, MyWindowSignIn);
//
// Every wait is bounded: modal loops run under a ModalWatchdog, pumps end after 10 s.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

/// Where a window sign-in shows the consent page.
enum WindowSignInMode { wmAuthBrowser, wmWindow };

inline const char* WindowSignInModeName(WindowSignInMode Mode) {
  return Mode == wmAuthBrowser ? "AuthBrowser" : "window";
}

/// The navigations a test plays once the consent page is shown, given the state sent.
using NavigationScript = std::function<void(ScriptedBrowser&, const std::string& State)>;

template <class Traits>
constexpr bool WindowForeignStateIgnored() {
  if constexpr (requires { Traits::ForeignStateIgnored; })
    return Traits::ForeignStateIgnored;
  else
    return false;
}

template <class Traits>
constexpr const char* WindowTokenMethod() {
  if constexpr (requires { Traits::TokenMethod; })
    return Traits::TokenMethod;
  else
    return "POST";
}

template <class Traits>
constexpr bool WindowChecksKey() {
  if constexpr (requires { Traits::ChecksKey; })
    return Traits::ChecksKey;
  else
    return true;
}

template <class Traits>
constexpr bool WindowClearsTokens() {
  if constexpr (requires { Traits::ClearsTokens; })
    return Traits::ClearsTokens;
  else
    return true;
}

template <class Traits>
constexpr bool WindowQuietOnUnreadableReply() {
  if constexpr (requires { Traits::QuietOnUnreadableReply; })
    return Traits::QuietOnUnreadableReply;
  else
    return false;
}

template <class Traits>
constexpr bool WindowPassiveListener() {
  if constexpr (requires { Traits::PassiveListener; })
    return Traits::PassiveListener;
  else
    return false;
}

template <class Traits>
constexpr bool WindowLoopbackListener() {
  if constexpr (requires { Traits::LoopbackListener; })
    return Traits::LoopbackListener;
  else
    return false;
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

template <class Traits>
class WindowSignInConformance : public SignInTest<WithTokens<typename Traits::Component>> {
  using Base = SignInTest<WithTokens<typename Traits::Component>>;

 protected:
  void SetUp() override {
    Base::SetUp();
    Traits::Configure(*this->component_);
    this->component_->RecordSaves = true;
    app_browser_ = MakeComponent<TWebBrowser>();
  }
  void TearDown() override {
    SetOAuth2ExchangeDeadline(std::chrono::seconds(30));
    this->component_.reset();
    DrainMainQueue();
    app_browser_.reset();
    Base::TearDown();
  }

  auto* Component() { return this->component_.get(); }
  FakeService::Options TokenHost() const { return FakeService::Options{{Traits::TokenHost}, true}; }
  std::string Redirect() { return Traits::RedirectURL(*Component()); }

  /// Starts a sign-in in Mode and plays Script once the consent page is asked for: at once
  /// after DoAuth in AuthBrowser, inside the window's modal loop otherwise. Then runs the
  /// main-thread steps that follow (the outcome of a window sign-in among them).
  void SignIn(WindowSignInMode Mode, NavigationScript Script) {
    auto& c = *this->component_;
    c.SetAuthBrowser(Mode == wmAuthBrowser ? app_browser_.get() : nullptr);
    script_.OnNavigate = [this, Mode, Script](TWebBrowser&, const std::string& Url) {
      consent_ = Url;
      if (Mode == wmWindow && Script)
        TThread::Queue([this, Script] { Script(script_, QueryValue(consent_, "state")); });
    };
    {
      ModalWatchdog watchdog;
      c.DoAuth();
    }
    if (Mode == wmAuthBrowser && Script) Script(script_, QueryValue(consent_, "state"));
    ModalWatchdog watchdog;
    DrainMainQueue();
  }
  /// The events a granted or denied sign-in gives in Mode.
  static std::vector<std::string> Events(WindowSignInMode Mode, bool Granted) {
    return Base::OutcomeEvents(Mode == wmWindow, {Granted});
  }

  /// Scripts the token endpoint's reply (by the service's exchange method).
  static FakeRoute& Exchange(FakeService& Fake) {
    return Fake.On(WindowTokenMethod<Traits>(), Traits::TokenPath);
  }
  static bool ExchangeByGet() { return std::string(WindowTokenMethod<Traits>()) == "GET"; }

  ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_;
  std::string consent_;
};

TYPED_TEST_SUITE_P(WindowSignInConformance);

// A redirect with the state sent and a code exchanges exactly that code; an error, another
// state, or an exchange that brings no token end the sign-in as denied (or, for a service
// quiet on unreadable replies, without an event), once, with the window closed first.
// Secrets never reach the log.
TYPED_TEST_P(WindowSignInConformance, TheRedirectDecidesTheSignInOnce) {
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
  auto* c = this->Component();
  c->Logging = true;
  c->LogLevel = llDetail;
  c->LogFileName = this->config_ + "/signin.log";
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(WindowSignInModeName(mode)) + ": " + k.name);
      if (this->ExchangeByGet() && std::string(k.name) == "status 500") continue;
      FakeService fake(this->TokenHost());
      if (k.exchange) this->Exchange(fake).Reply(*k.exchange);
      this->events_.clear();
      c->Saved.clear();
      const std::string target = this->Redirect();
      const std::string name = k.name;
      const bool ignored =
          WindowForeignStateIgnored<TypeParam>() &&
          (name == "another state" || name == "no state" || name == "only an error");
      this->SignIn(mode, [&](ScriptedBrowser& b, const std::string& State) {
        EXPECT_FALSE(b.FireNavigation(target + k.query(State)));  // never cancelled
        if (ignored) {
          // Nothing has happened; the sign-in still waits, and an error with the state ends it.
          EXPECT_TRUE(this->events_.empty());
          b.FireNavigation(target + "?error=access_denied&state=" + State);
        }
        b.FireNavigation(target + k.query(State));  // the sign-in has ended
      });
      if (k.unreadable && WindowQuietOnUnreadableReply<TypeParam>())
        EXPECT_EQ(this->events_, mode == wmWindow ? std::vector<std::string>{"closed"}
                                                  : std::vector<std::string>{});
      else
        EXPECT_EQ(this->events_, this->Events(mode, k.granted));
      EXPECT_EQ(fake.RequestCount(), k.exchange ? 1u : 0u);
      EXPECT_EQ(c->Browser(), nullptr);  // the window has closed
      if (k.granted) {
        const auto r = fake.Request(0);
        if (this->ExchangeByGet()) {
          EXPECT_EQ(r.Target, std::string(TypeParam::TokenPath) + "?" + TypeParam::ExchangeBody());
        } else {
          EXPECT_EQ(r.Body, TypeParam::ExchangeBody());
          EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
        }
        EXPECT_EQ(c->Access(), "AT");
        EXPECT_EQ(c->Refresh(), "RT");
        EXPECT_EQ(c->Auth(), "4/ab c");
        if (WindowClearsTokens<TypeParam>())
          EXPECT_EQ(c->Saved, (std::vector<std::string>{"|", "AT|RT"}));  // cleared, then saved
        else
          EXPECT_EQ(c->Saved, (std::vector<std::string>{"AT|RT"}));  // kept until replaced
      } else {
        EXPECT_EQ(c->Access(), "");
      }
    }
  }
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

// Only a navigation to the redirect address itself is looked at: the consent pages, other
// hosts, ports, paths and schemes, and addresses that merely carry the redirect address in
// their query decide nothing; the real redirect then still signs in.
TYPED_TEST_P(WindowSignInConformance, OtherAddressesDecideNothing) {
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    SCOPED_TRACE(WindowSignInModeName(mode));
    FakeService fake(this->TokenHost());
    this->Exchange(fake).Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
    this->events_.clear();
    const std::string redirect = this->Redirect();
    const std::size_t hostAt = redirect.find("://") + 3;
    const std::size_t pathAt = std::min(redirect.find('/', hostAt), redirect.size());
    const std::string scheme = redirect.substr(0, hostAt - 3);
    const std::string otherScheme = scheme == "https" ? "http" : "https";
    const std::string host = redirect.substr(hostAt, pathAt - hostAt);  // with its port
    const std::string hostName = host.substr(0, host.rfind(':'));
    const std::string path = pathAt < redirect.size() ? redirect.substr(pathAt) : "/";
    this->SignIn(mode, [&](ScriptedBrowser& b, const std::string& State) {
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
               scheme + "://" + host + "/other" + implicit, this->consent_,
               redirect,  // the page on its own
           }) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(b.FireNavigation(url));
        EXPECT_TRUE(this->events_.empty());
      }
      EXPECT_EQ(fake.RequestCount(), 0u);
      b.FireNavigation(redirect + answer);
    });
    EXPECT_EQ(this->events_, this->Events(mode, true));
    EXPECT_EQ(fake.RequestCount(), 1u);
  }
}

// Tokens handed over in the redirect's fragment are taken by name (the last one in full)
// when the state is the one sent, without a token request.
TYPED_TEST_P(WindowSignInConformance, TokensInTheRedirectAreTakenWithTheState) {
  if (!TypeParam::ImplicitTokens) GTEST_SKIP() << "the service takes codes only";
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
      FakeService fake(this->TokenHost());  // no request expected
      this->events_.clear();
      const std::string target = this->Redirect();
      this->SignIn(mode, [&](ScriptedBrowser& b, const std::string& State) {
        EXPECT_FALSE(b.FireNavigation(target + k.fragment(State)));
      });
      EXPECT_EQ(this->events_, this->Events(mode, k.granted));
      EXPECT_EQ(this->Component()->Access(), k.access);
      if (k.granted) {
        EXPECT_EQ(this->Component()->Auth(), k.auth);
      }
    }
  }
}

// AuthBrowser's navigation handlers become the component's and stay after the sign-in;
// freeing the component takes them off, so the application's browser never calls into it.
TYPED_TEST_P(WindowSignInConformance, AuthBrowserKeepsTheHandlersUntilTheComponentGoes) {
  bool appBefore = false, appComplete = false;
  this->app_browser_->OnBeforeNavigate2 = [&](TObject*, TObject*, const std::string&, int,
                                              const std::string&, const std::string&,
                                              const std::string&, bool&) { appBefore = true; };
  this->app_browser_->OnNavigateComplete2 = [&](TObject*, TObject*, const std::string&) {
    appComplete = true;
  };
  const auto before = this->app_browser_->OnBeforeNavigate2;
  this->SignIn(wmAuthBrowser, [](ScriptedBrowser& b, const std::string&) {
    b.FireNavigation("https://evil.example/?error=x");
  });
  EXPECT_FALSE(appBefore);
  EXPECT_FALSE(appComplete);
  EXPECT_FALSE(this->app_browser_->OnBeforeNavigate2 == before);
  EXPECT_TRUE(this->app_browser_->OnBeforeNavigate2.Assigned());
  EXPECT_TRUE(this->app_browser_->OnNavigateComplete2.Assigned());
  EXPECT_EQ(this->script_.Navigations(), std::vector<std::string>{this->consent_});

  this->component_.reset();
  EXPECT_FALSE(this->app_browser_->OnBeforeNavigate2.Assigned());
  EXPECT_FALSE(this->app_browser_->OnNavigateComplete2.Assigned());
  this->script_.FireNavigation(this->consent_);  // nothing left to call
}

// An application may free the component from any outcome event, a denial after a failed
// exchange included.
TYPED_TEST_P(WindowSignInConformance, AComponentFreedFromAnOutcomeEventIsNotTouchedAgain) {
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
      if (!this->component_) {
        this->component_ = MakeComponent<WithTokens<typename TypeParam::Component>>();
        TypeParam::Configure(*this->component_);
      }
      auto* c = this->component_.get();
      this->events_.clear();
      const std::string freeing = k.event;
      auto record = [this, freeing](const char* name) {
        return [this, freeing, name](TObject*) {
          this->events_.push_back(name);
          if (freeing == name) this->component_.reset();
        };
      };
      c->OnReceivedAccessToken = record("token");
      c->OnConnected = record("connected");
      c->OnAccessDenied = record("denied");
      c->OnAuthFormClose = nullptr;
      FakeService fake(this->TokenHost());
      if (k.granted || k.failedExchange)
        this->Exchange(fake).Reply(k.granted
                                       ? FakeReply::Json(200, R"({"access_token":"AT"})")
                                       : FakeReply::Json(400, R"({"error":"invalid_grant"})"));
      const std::string target = this->Redirect();
      const bool code = k.granted || k.failedExchange;
      this->SignIn(mode, [target, code](ScriptedBrowser& b, const std::string& State) {
        b.FireNavigation(target + (code ? "?code=c&state=" : "?error=x&state=") + State);
      });
      EXPECT_TRUE(this->component_ == nullptr);
      std::vector<std::string> expected;
      for (const std::string& e : this->Events(wmAuthBrowser, k.granted)) {
        expected.push_back(e);
        if (e == freeing) break;
      }
      EXPECT_EQ(this->events_, expected);
    }
  }
}

// Closing the window abandons the sign-in: only the close event fires.
TYPED_TEST_P(WindowSignInConformance, ClosingTheWindowAbandonsTheSignIn) {
  FakeService fake(this->TokenHost());
  this->SignIn(wmWindow, [](ScriptedBrowser&, const std::string&) {
    if (TForm* window = Screen->ActiveModalForm()) window->Close();  // the close box
  });
  EXPECT_EQ(this->events_, std::vector<std::string>{"closed"});
  EXPECT_EQ(this->Component()->Browser(), nullptr);
}

// A second DoAuth while the window is shown is refused before it changes anything: the
// consent on screen still signs in.
TYPED_TEST_P(WindowSignInConformance, ASecondDoAuthWhileTheWindowIsShownChangesNothing) {
  FakeService fake(this->TokenHost());
  this->Exchange(fake).Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  std::string refusal;
  const std::string target = this->Redirect();
  const int browsers = this->script_.BrowsersCreated() + 1;  // the window's
  this->SignIn(wmWindow, [&](ScriptedBrowser& b, const std::string& State) {
    auto* c = this->Component();
    c->SetTokens("kept", "kept too");
    try {
      c->DoAuth();
    } catch (const EInvalidOperation& e) {
      refusal = e.Message();
    }
    EXPECT_EQ(c->Access(), "kept");
    EXPECT_EQ(this->script_.BrowsersCreated(), browsers);
    b.FireNavigation(target + "?code=c&state=" + State);
  });
  EXPECT_EQ(refusal, "A sign-in window is already shown");
  EXPECT_EQ(this->events_, this->Events(wmWindow, true));
}

// A sign-in needs the application key; nothing is shown without it.
TYPED_TEST_P(WindowSignInConformance, AMissingKeyIsRefusedBeforeAnythingIsShown) {
  if (!WindowChecksKey<TypeParam>()) GTEST_SKIP() << "this DoAuth leaves the key check to Connect";
  this->Component()->App()->SetKey("");
  const int browsers = this->script_.BrowsersCreated();
  try {
    this->Component()->DoAuth();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Missing application key");
  }
  EXPECT_EQ(this->script_.BrowsersCreated(), browsers);
  EXPECT_TRUE(this->script_.Navigations().empty());
}

// An application may free the component when the window closes, whatever closed it: no
// exchange and no outcome event follow.
TYPED_TEST_P(WindowSignInConformance, AComponentFreedFromOnAuthFormCloseIsNotTouchedAgain) {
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
    if (!this->component_) {
      this->component_ = MakeComponent<WithTokens<typename TypeParam::Component>>();
      TypeParam::Configure(*this->component_);
    }
    auto* c = this->component_.get();
    this->events_.clear();
    c->OnReceivedAccessToken = [this](TObject*) { this->events_.push_back("token"); };
    c->OnConnected = [this](TObject*) { this->events_.push_back("connected"); };
    c->OnAccessDenied = [this](TObject*) { this->events_.push_back("denied"); };
    c->OnAuthFormClose = [this](TObject*) {
      this->events_.push_back("closed");
      this->component_.reset();
    };
    FakeService fake(this->TokenHost());  // no request expected
    const std::string target = this->Redirect();
    this->SignIn(wmWindow, [target, &k](ScriptedBrowser& b, const std::string& State) {
      if (k.query != nullptr)
        b.FireNavigation(target + k.query + State);
      else if (TForm* window = Screen->ActiveModalForm())
        window->Close();  // the close box
    });
    EXPECT_TRUE(this->component_ == nullptr);
    EXPECT_EQ(this->events_, std::vector<std::string>{"closed"});
    EXPECT_EQ(fake.RequestCount(), 0u);
  }
}

// A handler of OnAccessDenied may start the next sign-in at once, after a refusal or after an
// exchange that failed.
TYPED_TEST_P(WindowSignInConformance, ARetryFromOnAccessDeniedSignsIn) {
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    for (const bool failedExchange : {false, true}) {
      SCOPED_TRACE(std::string(WindowSignInModeName(mode)) +
                   (failedExchange ? ", failed exchange" : ", refused"));
      FakeService fake(this->TokenHost());
      if (failedExchange)
        this->Exchange(fake).Reply(FakeReply::Json(400, R"({"error":"invalid_grant"})"));
      this->Exchange(fake).Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
      this->events_.clear();
      const std::string target = this->Redirect();
      auto answer = [target](const char* query) {
        return [target, query](ScriptedBrowser& b, const std::string& State) {
          b.FireNavigation(target + query + State);
        };
      };
      bool retried = false;
      this->Component()->OnAccessDenied = [this, mode, &retried, answer](TObject*) {
        this->events_.push_back("denied");
        if (retried) return;
        retried = true;
        this->SignIn(mode, answer("?code=c&state="));
      };
      this->SignIn(mode, answer(failedExchange ? "?code=c&state=" : "?error=access_denied&state="));
      EXPECT_EQ(this->events_, this->OutcomeEvents(mode == wmWindow, {false, true}));
      EXPECT_EQ(this->Component()->Access(), "AT");
      EXPECT_EQ(fake.RequestCount(), failedExchange ? 2u : 1u);
    }
  }
}

// An exchange against a stalled or trickling endpoint ends as denied at its deadline.
TYPED_TEST_P(WindowSignInConformance, ASlowExchangeEndsAtItsDeadline) {
  SetOAuth2ExchangeDeadline(std::chrono::seconds(1));
  for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
    for (const bool trickle : {false, true}) {
      SCOPED_TRACE(std::string(WindowSignInModeName(mode)) +
                   (trickle ? ", trickling" : ", stalled"));
      FakeService fake(this->TokenHost());
      this->Exchange(fake).Reply(SlowedReply(
          FakeReply::Json(200, R"({"access_token":"AT","padding":"..........."})"), trickle));
      this->events_.clear();
      const std::string target = this->Redirect();
      const auto start = std::chrono::steady_clock::now();
      this->SignIn(mode, [target](ScriptedBrowser& b, const std::string& State) {
        b.FireNavigation(target + "?code=c&state=" + State);
      });
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
      EXPECT_EQ(this->events_, this->Events(mode, false));
      EXPECT_EQ(this->Component()->Access(), "");
      fake.Stop();
    }
  }
}

// A listener without handler beside the browser control answers the browser's request to the
// redirect address (an empty page that decides nothing) while the sign-in waits, and stops
// once the sign-in has ended, by a redirect or by the user closing the window; the next
// sign-in starts the same server again.
TYPED_TEST_P(WindowSignInConformance, ThePassiveListenerRunsOnlyWhileTheSignInWaits) {
  if constexpr (!WindowPassiveListener<TypeParam>()) {
    GTEST_SKIP() << "no listener beside the browser control";
  } else {
    FakeService fake(this->TokenHost());
    this->Exchange(fake).Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
    auto* c = this->Component();
    const int port = internal::PassiveListenerPort();
    const std::string target = this->Redirect();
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
      this->events_.clear();
      this->SignIn(k.mode, [&](ScriptedBrowser& b, const std::string& State) {
        TIdHTTPServer* server = c->HttpServer();
        ASSERT_NE(server, nullptr);
        if (first == nullptr) first = server;
        EXPECT_EQ(server, first);
        EXPECT_TRUE(server->Active());
        EXPECT_EQ(server->BoundPort(), port);
        EXPECT_EQ(LoopbackGet(port, "/?code=c&state=" + State), "");
        EXPECT_TRUE(this->events_.empty());
        if (k.query != nullptr)
          b.FireNavigation(target + k.query + State);
        else if (TForm* window = Screen->ActiveModalForm())
          window->Close();
      });
      EXPECT_EQ(this->events_, k.events);
      ASSERT_NE(c->HttpServer(), nullptr);
      EXPECT_FALSE(c->HttpServer()->Active());
    }
    EXPECT_EQ(fake.RequestCount(), 1u);
  }
}

// A listener port that another program holds ends DoAuth with the listener's exception before
// anything is shown, in either place; once the port is free the sign-in starts and its
// listener answers, and after that sign-in ended a port taken again is refused the same way.
TYPED_TEST_P(WindowSignInConformance, AListenerPortInUseRaisesBeforeAnythingIsShown) {
  if constexpr (!WindowPassiveListener<TypeParam>() && !WindowLoopbackListener<TypeParam>()) {
    GTEST_SKIP() << "no listener on the loopback";
  } else {
    auto* c = this->Component();
    int port = this->port_;
    if constexpr (WindowPassiveListener<TypeParam>())
      port = internal::PassiveListenerPort();
    else
      c->App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(port) + "/");
    auto refused = [&](const char* When) {
      for (const WindowSignInMode mode : {wmAuthBrowser, wmWindow}) {
        SCOPED_TRACE(std::string(When) + ", " + WindowSignInModeName(mode));
        HeldPort held(port);
        ASSERT_TRUE(held.Held());
        c->SetAuthBrowser(mode == wmAuthBrowser ? this->app_browser_.get() : nullptr);
        const int browsers = this->script_.BrowsersCreated();
        const std::size_t shown = this->script_.Navigations().size();
        {
          ModalWatchdog watchdog;
          EXPECT_THROW(c->DoAuth(), EIdCouldNotBindSocket);
        }
        DrainMainQueue();
        EXPECT_EQ(this->script_.BrowsersCreated(), browsers);
        EXPECT_EQ(this->script_.Navigations().size(), shown);
        EXPECT_TRUE(this->events_.empty());
      }
    };
    refused("fresh component");
    const std::string target = this->Redirect();
    this->SignIn(wmAuthBrowser, [&](ScriptedBrowser& b, const std::string& State) {
      EXPECT_NE(LoopbackGet(port, "/"), "<no connection>");
      b.FireNavigation(target + "?error=access_denied&state=" + State);
    });
    EXPECT_EQ(this->events_, std::vector<std::string>{"denied"});
    this->events_.clear();
    refused("after a sign-in");
  }
}

REGISTER_TYPED_TEST_SUITE_P(
    WindowSignInConformance, TheRedirectDecidesTheSignInOnce, OtherAddressesDecideNothing,
    TokensInTheRedirectAreTakenWithTheState, AuthBrowserKeepsTheHandlersUntilTheComponentGoes,
    AComponentFreedFromAnOutcomeEventIsNotTouchedAgain, ClosingTheWindowAbandonsTheSignIn,
    ASecondDoAuthWhileTheWindowIsShownChangesNothing, AMissingKeyIsRefusedBeforeAnythingIsShown,
    AComponentFreedFromOnAuthFormCloseIsNotTouchedAgain, ARetryFromOnAccessDeniedSignsIn,
    ASlowExchangeEndsAtItsDeadline, ThePassiveListenerRunsOnlyWhileTheSignInWaits,
    AListenerPortInUseRaisesBeforeAnythingIsShown);

}  // namespace nephora::test
