#pragma once
// A fixture for loopback sign-in tests: the component under test in a private configuration
// folder, a free callback port, its outcome events recorded in order, and a system-browser
// opener that plays the browser: it records the address and, when the test set `redirect_`,
// sends the redirect GET to the component's listener and keeps the answer page.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/signin/CloudListener.h"
#include "platform/objects/Classes.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora {
class TCloudBase;
}

namespace nephora::test {

/// The listener's answer pages.
inline const std::string kSignInAnswerOK =
    "<BODY><HTML>Application successfully authorized. You can close this browser "
    "window</HTML></BODY>";
inline const std::string kSignInAnswerFailed = "<BODY><HTML>Authorization failed</HTML></BODY>";

/// A GET on the loopback; the reply's body ("" when nothing came back, "<no connection>"
/// when nobody listens). Waits at most 10 s.
std::string LoopbackGet(int Port, const std::string& Target);

/// A loopback port held by a listening socket of its own while it lives, as another program
/// holding the port would: a listener of the library cannot bind it then. Connections the
/// port served a moment ago (TIME_WAIT) do not keep it from being taken.
class HeldPort {
 public:
  explicit HeldPort(int Port) : FFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    if (FFd >= 0) ::setsockopt(FFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    FHeld = FFd >= 0 && ::bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(FFd, 1) == 0;
  }
  ~HeldPort() {
    if (FFd >= 0) ::close(FFd);
  }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  /// The port could be taken (a test asserts it before relying on it).
  bool Held() const { return FHeld; }

 private:
  int FFd;
  bool FHeld = false;
};

/// Reply sent slowly: stalled after its headers, or trickling one byte every 300 ms.
inline FakeReply SlowedReply(FakeReply Reply, bool Trickle) {
  if (Trickle) {
    Reply.PieceSize = 1;
    Reply.PieceDelay = std::chrono::milliseconds(300);
  } else {
    Reply.StallAfter = 0;
  }
  return Reply;
}

/// The raw value of a query parameter of an address ("" when absent).
inline std::string QueryValue(const std::string& Url, const std::string& Name) {
  for (const char lead : {'?', '&'}) {
    const std::size_t at = Url.find(lead + Name + "=");
    if (at == std::string::npos) continue;
    const std::size_t from = at + Name.size() + 2;
    return Url.substr(from, Url.find('&', from) - from);
  }
  return std::string();
}

/// The part of the sign-in fixture that does not depend on the component's class, compiled
/// once (SignInTest.cpp); SignInTest<T> below ties it to a component class. Conformance suites
/// write their test bodies against this class and reach the component through the hooks.
class SignInTestBase : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// The component under test as the kit sees it; nullptr once freed.
  virtual TCloudBase* Subject() const = 0;
  /// Makes the component (SetUp, and suites that replace a freed one).
  virtual void MakeSubject() = 0;
  virtual void FreeSubject() = 0;
  /// The component's OnAuthFormClose (the window layer's event, of its own class template).
  virtual TNotifyEvent& SubjectFormClose() = 0;
  /// The component's loopback listener; nullptr when it has none (or none now).
  virtual TCloudListener* SubjectListener() const = 0;
  /// The window layer's browser (the sign-in window's, while it is shown) and AuthBrowser.
  virtual TWebBrowser* SubjectBrowser() const = 0;
  virtual void SetAuthBrowser(TWebBrowser* Browser) = 0;
  /// The component's tokens when its class is a WithTokens<...>; nullptr otherwise.
  virtual TokenHolder* SubjectTokens() const = 0;
  /// SubjectTokens(), which the test needs (raises std::logic_error without).
  TokenHolder& Tokens() const;

  /// Runs main-thread steps until Count events arrived (at most 10 s).
  void Pump(std::size_t Count);
  /// Pump under a watchdog (an event may start a new sign-in with its window).
  void PumpEvents(std::size_t Count);
  /// The browser sends Target from a thread of its own; JoinBrowser waits for its answer,
  /// which becomes page_.
  void RedirectLater(const std::string& Target);
  void JoinBrowser();
  /// Records the outcome events of the component in events_; the one named Freeing frees
  /// the component. OnAuthFormClose is cleared.
  void FreeFromEvent(const std::string& Freeing);
  /// The events of sign-ins that end one after the other, granted or denied: each shown in the
  /// window reports the window's closing first.
  static std::vector<std::string> OutcomeEvents(bool InWindow, std::vector<bool> Granted);
  /// Runs main-thread steps until Expected's events arrived (and the browser has its answer),
  /// then checks them.
  void ExpectEvents(const std::vector<std::string>& Expected);
  /// The component's listener exists and runs.
  bool ListenerActive();
  /// After a sign-in whose handler of an outcome event freed the component: once the browser
  /// has its answer, Expected's events came and the component is gone; once the main-thread
  /// steps ran, nothing listens for the redirect Target any more.
  void ExpectFreedAfter(const std::vector<std::string>& Expected, const std::string& Target);
  /// The sign-in's log (LogFile) names the token endpoint's path but holds neither the secret
  /// (nor the base64 of "client id:s&cret"), the code "4/ab c" nor the tokens "AT" and "RT".
  static void ExpectNoSecretsLogged(const std::string& LogFile, const std::string& TokenPath);

  TempConfigFolder config_folder_{"nephora-signin"};
  const std::string config_ = config_folder_.Path();
  int port_ = 0;
  std::vector<std::string> events_, opened_;
  std::string page_;
  std::function<std::string(const std::string& state)> redirect_;
  TSystemBrowserOpener previous_;
  std::thread browser_;
  std::string later_page_;
};

/// The sign-in fixture for the component class T (a window-layer component): the component
/// in a private configuration folder, a free callback port, its outcome events recorded in
/// order, and a system-browser opener that plays the browser. Fixture is SignInTestBase or a
/// conformance suite's non-template fixture derived from it.
template <class T, class Fixture = SignInTestBase>
class SignInTest : public Fixture {
  static_assert(std::is_base_of_v<SignInTestBase, Fixture>);

 protected:
  TCloudBase* Subject() const override { return component_.get(); }
  void MakeSubject() override { component_ = MakeComponent<T>(); }
  void FreeSubject() override { component_.reset(); }
  TNotifyEvent& SubjectFormClose() override { return component_->OnAuthFormClose; }
  TCloudListener* SubjectListener() const override {
    if constexpr (requires { component_->Listener(); })
      return component_ ? component_->Listener() : nullptr;
    else
      return nullptr;
  }
  TWebBrowser* SubjectBrowser() const override { return component_->Browser(); }
  void SetAuthBrowser(TWebBrowser* Browser) override { component_->SetAuthBrowser(Browser); }
  TokenHolder* SubjectTokens() const override {
    if constexpr (std::is_base_of_v<TokenHolder, T>)
      return component_.get();
    else
      return nullptr;
  }

  std::unique_ptr<T> component_;
};

}  // namespace nephora::test
