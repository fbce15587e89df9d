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
//   NEPHORA_CONFORMANCE(MyComponent, ReturnSignInConformance, MyReturnSignIn);
//
// The test bodies are compiled once (ReturnSignInConformance.cpp, against
// ReturnSignInConformanceBase); the component's class and the traits reach them through the
// hooks ReturnSignInConformance implements. Every wait is bounded: modal loops run under a
// ModalWatchdog, pumps end after 10 s.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "support/Conformance.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora {
class TCloudBase;
}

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

/// Listener targets with the events each ends in.
using ListenerOutcomeList = std::vector<std::pair<std::string, std::vector<std::string>>>;

/// The suite's fixture and test bodies, apart from the component's class and the traits.
class ReturnSignInConformanceBase : public ConformanceFixture<::testing::Test> {
 public:
  using ConformanceBase = ReturnSignInConformanceBase;
  /// Registers the suite's tests for one service (see Conformance.h).
  static void RegisterTests(const ConformanceSite& Site, ReturnSignInConformanceBase* (*Make)());

 protected:
  void SetUp() override;
  void TearDown() override;

  // ---- hooks: the component's class and the traits ----
  /// The component under test as the kit sees it; nullptr once freed.
  virtual TCloudBase* Subject() const = 0;
  virtual void MakeSubject() = 0;
  virtual void FreeSubject() = 0;
  /// Traits::Configure on the component, with port_.
  virtual void Configure() = 0;
  virtual void Record(std::function<void(const char*)> Event) = 0;
  virtual void Start() = 0;
  virtual FakeService::Options Hosts() const = 0;
  virtual void Serve(FakeService& Fake) const = 0;
  virtual void ServeStalled(FakeService& Fake) const = 0;
  virtual std::vector<std::string> GrantedEvents() const = 0;
  virtual std::vector<std::string> StalledEvents() const = 0;
  virtual std::string Grant(const FakeService& Fake) const = 0;
  virtual std::vector<std::string> Foreign(const FakeService& Fake) const = 0;
  virtual void SetAuthBrowser(TWebBrowser* Browser) = 0;
  virtual TWebBrowser* AuthBrowser() const = 0;
  /// The loopback listener's switch and outcomes, where the component has one (has_listener_).
  virtual void SetExternalBrowser(bool Value) = 0;
  virtual ListenerOutcomeList ListenerOutcomes(const FakeService& Fake) const = 0;

  /// A new component, configured, its events recorded; Freeing names the event that frees it.
  void Remake(const std::string& Freeing = std::string());
  /// Starts in AuthBrowser or in the window and plays Play once the page is shown: at once
  /// after Start in AuthBrowser, inside the window's modal loop otherwise; then runs the
  /// main-thread steps that follow.
  void Run(bool InWindow, const std::function<void()>& Play);
  /// A navigation in AuthBrowser, or in the window's browser control when none is set.
  void Fire(const std::string& Url);
  static std::vector<std::string> Outcome(bool InWindow, std::vector<std::string> Events);

  // ---- the tests, one each ----
  void RunForeignReturnsDecideNothing();
  void RunAComponentFreedFromAnyEventIsNotTouchedAgain();
  void RunASecondStartWhileTheWindowIsShownIsRefused();
  void RunAStalledStartEnds();
  void RunTheListenerFreesThePortAfterEveryOutcome();

  bool has_listener_ = false;  // set by ReturnSignInConformance
  TempConfigFolder config_{"nephora-return-signin"};
  const int port_ = ClosedLoopbackPort();
  std::vector<std::string> events_, opened_;
  ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_;
  TSystemBrowserOpener previous_;
};

/// The suite for one component: the hooks from Traits and the typed component_.
template <class Traits>
class ReturnSignInConformance : public ReturnSignInConformanceBase {
 protected:
  using Component = typename Traits::Component;

  ReturnSignInConformance() { this->has_listener_ = ReturnSignInHasListener<Traits>(); }

  TCloudBase* Subject() const override { return component_.get(); }
  void MakeSubject() override { component_ = MakeComponent<Component>(); }
  void FreeSubject() override { component_.reset(); }
  void Configure() override { Traits::Configure(*component_, port_); }
  void Record(std::function<void(const char*)> Event) override {
    Traits::Record(*component_, std::move(Event));
  }
  void Start() override { Traits::Start(*component_); }
  FakeService::Options Hosts() const override { return Traits::Hosts(); }
  void Serve(FakeService& Fake) const override { Traits::Serve(Fake); }
  void ServeStalled(FakeService& Fake) const override { Traits::ServeStalled(Fake); }
  std::vector<std::string> GrantedEvents() const override { return Traits::GrantedEvents(); }
  std::vector<std::string> StalledEvents() const override { return Traits::StalledEvents(); }
  std::string Grant(const FakeService& Fake) const override {
    return Traits::Grant(*component_, Fake);
  }
  std::vector<std::string> Foreign(const FakeService& Fake) const override {
    return Traits::Foreign(*component_, Fake);
  }
  void SetAuthBrowser(TWebBrowser* Browser) override { component_->SetAuthBrowser(Browser); }
  TWebBrowser* AuthBrowser() const override { return component_->AuthBrowser(); }
  void SetExternalBrowser(bool Value) override {
    if constexpr (ReturnSignInHasListener<Traits>()) Traits::SetExternalBrowser(*component_, Value);
  }
  ListenerOutcomeList ListenerOutcomes(const FakeService& Fake) const override {
    if constexpr (ReturnSignInHasListener<Traits>())
      return Traits::ListenerOutcomes(*component_, Fake);
    else
      return {};
  }

  std::unique_ptr<Component> component_;
};

}  // namespace nephora::test
