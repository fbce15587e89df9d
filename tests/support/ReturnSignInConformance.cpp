// The return sign-in suite's fixture and test bodies, compiled once for every component.

#include "support/ReturnSignInConformance.h"

#include <chrono>

#include "core/base/CloudBase.h"
#include "core/base/CloudHttp.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/objects/Exceptions.h"
#include "platform/ui/Forms.h"
#include "support/ModalWatchdog.h"
#include "support/SignInTest.h"

namespace nephora::test {

void ReturnSignInConformanceBase::SetUp() {
  previous_ = SetSystemBrowserOpener([this](const std::string& Url) {
    opened_.push_back(Url);
    return true;
  });
  app_browser_ = MakeComponent<TWebBrowser>();
  Remake();
}

void ReturnSignInConformanceBase::TearDown() {
  FreeSubject();
  DrainMainQueue();
  app_browser_.reset();
  SetSystemBrowserOpener(previous_);
}

void ReturnSignInConformanceBase::Remake(const std::string& Freeing) {
  MakeSubject();
  Subject()->App()->CallBackPort = port_;
  Configure();
  Record([this, Freeing](const char* Name) {
    events_.push_back(Name);
    if (Freeing == Name) FreeSubject();
  });
}

void ReturnSignInConformanceBase::Run(bool InWindow, const std::function<void()>& Play) {
  SetAuthBrowser(InWindow ? nullptr : app_browser_.get());
  script_.OnNavigate = [InWindow, Play](TWebBrowser&, const std::string&) {
    if (InWindow && Play) TThread::Queue(Play);
  };
  {
    ModalWatchdog watchdog;
    Start();
  }
  if (!InWindow && Play) Play();
  ModalWatchdog watchdog;
  DrainMainQueue();
  script_.OnNavigate = nullptr;
}

void ReturnSignInConformanceBase::Fire(const std::string& Url) {
  script_.FireNavigation(Url, Subject() ? AuthBrowser() : nullptr);
}

std::vector<std::string> ReturnSignInConformanceBase::Outcome(bool InWindow,
                                                              std::vector<std::string> Events) {
  if (InWindow) Events.insert(Events.begin(), "closed");
  return Events;
}

// Navigations that do not name this start (other hosts, other paths, look-alike parameters,
// another start's values) decide nothing and close nothing; the real return then decides.
void ReturnSignInConformanceBase::RunForeignReturnsDecideNothing() {
  for (const bool inWindow : {false, true}) {
    SCOPED_TRACE(inWindow ? "window" : "AuthBrowser");
    FakeService fake(Hosts());
    Serve(fake);
    events_.clear();
    Run(inWindow, [&] {
      for (const std::string& url : Foreign(fake)) {
        SCOPED_TRACE(url);
        Fire(url);
        CheckSynchronize(0);
        EXPECT_TRUE(events_.empty());
        EXPECT_EQ(Screen->ActiveModalForm() != nullptr, inWindow);
      }
      Fire(Grant(fake));
    });
    EXPECT_EQ(events_, Outcome(inWindow, GrantedEvents()));
  }
}

// An application may free the component from any event of the outcome, the window's closing
// included: nothing touches it afterwards.
void ReturnSignInConformanceBase::RunAComponentFreedFromAnyEventIsNotTouchedAgain() {
  std::vector<std::string> names = Outcome(true, GrantedEvents());
  for (const std::string& freeing : names) {
    SCOPED_TRACE("freed from " + freeing);
    FakeService fake(Hosts());
    Serve(fake);
    events_.clear();
    Remake(freeing);
    Run(true, [&] { Fire(Grant(fake)); });
    EXPECT_EQ(Subject(), nullptr);
    std::vector<std::string> expected;
    for (const std::string& e : names) {
      expected.push_back(e);
      if (e == freeing) break;
    }
    EXPECT_EQ(events_, expected);
  }
}

// A second start while the window is shown is refused before anything is requested or
// changed: the page on screen still decides.
void ReturnSignInConformanceBase::RunASecondStartWhileTheWindowIsShownIsRefused() {
  FakeService fake(Hosts());
  Serve(fake);
  std::string refusal;
  Run(true, [&] {
    const std::size_t requests = fake.RequestCount();
    try {
      Start();
    } catch (const EInvalidOperation& e) {
      refusal = e.Message();
    }
    EXPECT_EQ(fake.RequestCount(), requests);
    Fire(Grant(fake));
  });
  EXPECT_EQ(refusal, "A sign-in window is already shown");
  EXPECT_EQ(events_, Outcome(true, GrantedEvents()));
}

// A start whose first request stalls ends at the request deadline (with the events the
// component gives for it, or a transport error), without a window.
void ReturnSignInConformanceBase::RunAStalledStartEnds() {
  const auto deadline = ApiCallDeadline();
  const auto exchangeDeadline = OAuth2ExchangeDeadline();
  SetApiCallDeadline(std::chrono::seconds(1));
  SetOAuth2ExchangeDeadline(std::chrono::seconds(1));
  FakeService fake(Hosts());
  ServeStalled(fake);
  const auto start = std::chrono::steady_clock::now();
  bool raised = false;  // a transport error out of the start ends it too
  try {
    Run(true, nullptr);
  } catch (const Exception&) {
    raised = true;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  if (!raised) {
    EXPECT_EQ(events_, StalledEvents());
  }
  EXPECT_EQ(Screen->ActiveModalForm(), nullptr);
  fake.Stop();
  SetApiCallDeadline(deadline);
  SetOAuth2ExchangeDeadline(exchangeDeadline);
}

// In the system browser the loopback listener decides; after every outcome the port is free.
void ReturnSignInConformanceBase::RunTheListenerFreesThePortAfterEveryOutcome() {
  if (!has_listener_) GTEST_SKIP() << "no loopback listener";
  FakeService fake(Hosts());
  Serve(fake);
  SetExternalBrowser(true);
  SetAuthBrowser(nullptr);
  const std::size_t count = [&] {
    Start();
    return ListenerOutcomes(fake).size();
  }();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) Start();
    const auto outcome = ListenerOutcomes(fake)[i];
    SCOPED_TRACE(outcome.first);
    events_.clear();
    EXPECT_NE(LoopbackGet(port_, "/favicon.ico"), "<no connection>");
    LoopbackGet(port_, outcome.first);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events_.size() < outcome.second.size() && std::chrono::steady_clock::now() < until)
      CheckSynchronize(20);
    CheckSynchronize(50);
    EXPECT_EQ(events_, outcome.second);
    EXPECT_EQ(LoopbackGet(port_, "/"), "<no connection>");
  }
}

void ReturnSignInConformanceBase::RegisterTests(const ConformanceSite& Site,
                                                ReturnSignInConformanceBase* (*Make)()) {
  RegisterConformanceCases<ReturnSignInConformanceBase>(
      Site, Make,
      {
          {"ForeignReturnsDecideNothing",
           &ReturnSignInConformanceBase::RunForeignReturnsDecideNothing},
          {"AComponentFreedFromAnyEventIsNotTouchedAgain",
           &ReturnSignInConformanceBase::RunAComponentFreedFromAnyEventIsNotTouchedAgain},
          {"ASecondStartWhileTheWindowIsShownIsRefused",
           &ReturnSignInConformanceBase::RunASecondStartWhileTheWindowIsShownIsRefused},
          {"AStalledStartEnds", &ReturnSignInConformanceBase::RunAStalledStartEnds},
          {"TheListenerFreesThePortAfterEveryOutcome",
           &ReturnSignInConformanceBase::RunTheListenerFreesThePortAfterEveryOutcome},
      });
}

}  // namespace nephora::test
