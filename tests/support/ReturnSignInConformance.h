#pragma once
// The conformance suite of sign-ins and approvals decided by a return of the service's own
// form rather than an OAuth code exchange (a session in the address, a payment's payer, a
// token handed back): the component shows a page in AuthBrowser, in the modal sign-in window
// or, where it has one, in the system browser with its loopback listener, and only the
// return that names this start decides. A component instantiates it with a traits class:
//
//   struct MyReturnSignIn {
//     using Component = TMyComponent;
//     static FakeService::Options Hosts();
//     // the application settings; a callback on 127.0.0.1:Port where there is one
//     static void Configure(Component& C, int Port);
//     // answers every request a start makes, however many starts (Serve routes)
//     static void Serve(FakeService& Fake);
//     // the first request of a start, stalled after its headers
//     static void ServeStalled(FakeService& Fake);
//     static void Start(Component& C);                    // DoAuth, DoPayment
//     // records every outcome event by name, OnAuthFormClose as "closed"
//     static void Record(Component& C, std::function<void(const char*)> Event);
//     static std::vector<std::string> GrantedEvents();     // in order, without "closed"
//     // what a start whose first request stalls ends in (no window shown)
//     static std::vector<std::string> StalledEvents();
//     // the navigation that grants this start, and navigations that must decide nothing
//     static std::string Grant(const Component& C, const FakeService& Fake);
//     static std::vector<std::string> Foreign(const Component& C, const FakeService& Fake);
//     // optional, for a loopback listener in the system browser: the switch, and listener
//     // targets with the events each ends in
//     static void SetExternalBrowser(Component& C, bool Value);
//     static std::vector<std::pair<std::string, std::vector<std::string>>> ListenerOutcomes(
//         const Component& C, const FakeService& Fake);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyComponent, ReturnSignInConformance, MyReturnSignIn);
//
// Every wait is bounded: modal loops run under a ModalWatchdog, pumps end after 10 s.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CloudHttp.h"
#include "core/CloudOAuth2.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Forms.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/TempFolder.h"

namespace nephora::test {

/// The sign-in events of a component of the kit, for a Record of the traits: OnAuthFormClose
/// "closed", OnReceivedAccessToken "token", OnConnected "connected", OnAccessDenied "denied".
template <class C>
void RecordSignInEvents(C& Component, const std::function<void(const char*)>& Event) {
  Component.OnAuthFormClose = [Event](TObject*) { Event("closed"); };
  Component.OnReceivedAccessToken = [Event](TObject*) { Event("token"); };
  Component.OnConnected = [Event](TObject*) { Event("connected"); };
  Component.OnAccessDenied = [Event](TObject*) { Event("denied"); };
}

template <class Traits>
constexpr bool ReturnSignInHasListener() {
  return requires(typename Traits::Component& C) { Traits::SetExternalBrowser(C, true); };
}

template <class Traits>
class ReturnSignInConformance : public ::testing::Test {
 protected:
  using Component = typename Traits::Component;

  void SetUp() override {
    previous_ = SetSystemBrowserOpener([this](const std::string& Url) {
      opened_.push_back(Url);
      return true;
    });
    app_browser_ = MakeComponent<TWebBrowser>();
    Remake();
  }
  void TearDown() override {
    component_.reset();
    DrainMainQueue();
    app_browser_.reset();
    SetSystemBrowserOpener(previous_);
  }
  /// A new component, configured, its events recorded; Freeing names the event that frees it.
  void Remake(const std::string& Freeing = std::string()) {
    component_ = MakeComponent<Component>();
    component_->App()->CallBackPort = port_;
    Traits::Configure(*component_, port_);
    Traits::Record(*component_, [this, Freeing](const char* Name) {
      events_.push_back(Name);
      if (Freeing == Name) component_.reset();
    });
  }
  /// Starts in AuthBrowser or in the window and plays Play once the page is shown: at once
  /// after Start in AuthBrowser, inside the window's modal loop otherwise; then runs the
  /// main-thread steps that follow.
  void Run(bool InWindow, const std::function<void()>& Play) {
    component_->SetAuthBrowser(InWindow ? nullptr : app_browser_.get());
    script_.OnNavigate = [InWindow, Play](TWebBrowser&, const std::string&) {
      if (InWindow && Play) TThread::Queue(Play);
    };
    {
      ModalWatchdog watchdog;
      Traits::Start(*component_);
    }
    if (!InWindow && Play) Play();
    ModalWatchdog watchdog;
    DrainMainQueue();
    script_.OnNavigate = nullptr;
  }
  /// A navigation in AuthBrowser, or in the window's browser control when none is set.
  void Fire(const std::string& Url) {
    script_.FireNavigation(Url, component_ ? component_->AuthBrowser() : nullptr);
  }
  static std::vector<std::string> Outcome(bool InWindow, std::vector<std::string> Events) {
    if (InWindow) Events.insert(Events.begin(), "closed");
    return Events;
  }

  TempConfigFolder config_{"nephora-return-signin"};
  const int port_ = ClosedLoopbackPort();
  std::unique_ptr<Component> component_;
  std::vector<std::string> events_, opened_;
  ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_;
  TSystemBrowserOpener previous_;
};

TYPED_TEST_SUITE_P(ReturnSignInConformance);

// Navigations that do not name this start (other hosts, other paths, look-alike parameters,
// another start's values) decide nothing and close nothing; the real return then decides.
TYPED_TEST_P(ReturnSignInConformance, ForeignReturnsDecideNothing) {
  for (const bool inWindow : {false, true}) {
    SCOPED_TRACE(inWindow ? "window" : "AuthBrowser");
    FakeService fake(TypeParam::Hosts());
    TypeParam::Serve(fake);
    this->events_.clear();
    this->Run(inWindow, [&] {
      for (const std::string& url : TypeParam::Foreign(*this->component_, fake)) {
        SCOPED_TRACE(url);
        this->Fire(url);
        CheckSynchronize(0);
        EXPECT_TRUE(this->events_.empty());
        EXPECT_EQ(Screen->ActiveModalForm() != nullptr, inWindow);
      }
      this->Fire(TypeParam::Grant(*this->component_, fake));
    });
    EXPECT_EQ(this->events_, this->Outcome(inWindow, TypeParam::GrantedEvents()));
  }
}

// An application may free the component from any event of the outcome, the window's closing
// included: nothing touches it afterwards.
TYPED_TEST_P(ReturnSignInConformance, AComponentFreedFromAnyEventIsNotTouchedAgain) {
  std::vector<std::string> names = this->Outcome(true, TypeParam::GrantedEvents());
  for (const std::string& freeing : names) {
    SCOPED_TRACE("freed from " + freeing);
    FakeService fake(TypeParam::Hosts());
    TypeParam::Serve(fake);
    this->events_.clear();
    this->Remake(freeing);
    this->Run(true, [&] {
      this->Fire(TypeParam::Grant(*this->component_, fake));
    });
    EXPECT_EQ(this->component_, nullptr);
    std::vector<std::string> expected;
    for (const std::string& e : names) {
      expected.push_back(e);
      if (e == freeing) break;
    }
    EXPECT_EQ(this->events_, expected);
  }
}

// A second start while the window is shown is refused before anything is requested or
// changed: the page on screen still decides.
TYPED_TEST_P(ReturnSignInConformance, ASecondStartWhileTheWindowIsShownIsRefused) {
  FakeService fake(TypeParam::Hosts());
  TypeParam::Serve(fake);
  std::string refusal;
  this->Run(true, [&] {
    const std::size_t requests = fake.RequestCount();
    try {
      TypeParam::Start(*this->component_);
    } catch (const EInvalidOperation& e) {
      refusal = e.Message();
    }
    EXPECT_EQ(fake.RequestCount(), requests);
    this->Fire(TypeParam::Grant(*this->component_, fake));
  });
  EXPECT_EQ(refusal, "A sign-in window is already shown");
  EXPECT_EQ(this->events_, this->Outcome(true, TypeParam::GrantedEvents()));
}

// A start whose first request stalls ends at the request deadline (with the events the
// component gives for it, or a transport error), without a window.
TYPED_TEST_P(ReturnSignInConformance, AStalledStartEnds) {
  const auto deadline = ApiCallDeadline();
  const auto exchangeDeadline = OAuth2ExchangeDeadline();
  SetApiCallDeadline(std::chrono::seconds(1));
  SetOAuth2ExchangeDeadline(std::chrono::seconds(1));
  FakeService fake(TypeParam::Hosts());
  TypeParam::ServeStalled(fake);
  const auto start = std::chrono::steady_clock::now();
  bool raised = false;  // a transport error out of the start ends it too
  try {
    this->Run(true, nullptr);
  } catch (const Exception&) {
    raised = true;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  if (!raised) {
    EXPECT_EQ(this->events_, TypeParam::StalledEvents());
  }
  EXPECT_EQ(Screen->ActiveModalForm(), nullptr);
  fake.Stop();
  SetApiCallDeadline(deadline);
  SetOAuth2ExchangeDeadline(exchangeDeadline);
}

// In the system browser the loopback listener decides; after every outcome the port is free.
TYPED_TEST_P(ReturnSignInConformance, TheListenerFreesThePortAfterEveryOutcome) {
  if constexpr (!ReturnSignInHasListener<TypeParam>()) {
    GTEST_SKIP() << "no loopback listener";
  } else {
    FakeService fake(TypeParam::Hosts());
    TypeParam::Serve(fake);
    TypeParam::SetExternalBrowser(*this->component_, true);
    this->component_->SetAuthBrowser(nullptr);
    const std::size_t count = [&] {
      TypeParam::Start(*this->component_);
      return TypeParam::ListenerOutcomes(*this->component_, fake).size();
    }();
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) TypeParam::Start(*this->component_);
      const auto outcome = TypeParam::ListenerOutcomes(*this->component_, fake)[i];
      SCOPED_TRACE(outcome.first);
      this->events_.clear();
      EXPECT_NE(LoopbackGet(this->port_, "/favicon.ico"), "<no connection>");
      LoopbackGet(this->port_, outcome.first);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (this->events_.size() < outcome.second.size() &&
             std::chrono::steady_clock::now() < until)
        CheckSynchronize(20);
      CheckSynchronize(50);
      EXPECT_EQ(this->events_, outcome.second);
      EXPECT_EQ(LoopbackGet(this->port_, "/"), "<no connection>");
    }
  }
}

REGISTER_TYPED_TEST_SUITE_P(ReturnSignInConformance, ForeignReturnsDecideNothing,
                            AComponentFreedFromAnyEventIsNotTouchedAgain,
                            ASecondStartWhileTheWindowIsShownIsRefused, AStalledStartEnds,
                            TheListenerFreesThePortAfterEveryOutcome);

}  // namespace nephora::test
