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
#include <vector>

#include "core/CloudListener.h"
#include "platform/objects/Classes.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::test {

/// The listener's answer pages.
inline const std::string kSignInAnswerOK =
    "<BODY><HTML>Application successfully authorized. You can close this browser "
    "window</HTML></BODY>";
inline const std::string kSignInAnswerFailed = "<BODY><HTML>Authorization failed</HTML></BODY>";

/// A GET on the loopback; the reply's body ("" when nothing came back, "<no connection>"
/// when nobody listens). Waits at most 10 s.
inline std::string LoopbackGet(int Port, const std::string& Target) {
  using namespace std::chrono_literals;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(Port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return "<no connection>";
  }
  const std::string req = "GET " + Target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string all;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::size_t end = all.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : all.substr(end + 4);
}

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

template <class T>
class SignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    component_ = MakeComponent<T>();
    port_ = ClosedLoopbackPort();
    component_->App()->CallBackPort = port_;
    component_->OnAuthFormClose = [this](TObject*) { events_.push_back("closed"); };
    component_->OnReceivedAccessToken = [this](TObject*) { events_.push_back("token"); };
    component_->OnConnected = [this](TObject*) { events_.push_back("connected"); };
    component_->OnAccessDenied = [this](TObject*) { events_.push_back("denied"); };
    previous_ = SetSystemBrowserOpener([this](const std::string& Url) {
      opened_.push_back(Url);
      if (redirect_) page_ = LoopbackGet(port_, redirect_(QueryValue(Url, "state")));
      return true;
    });
  }
  void TearDown() override {
    JoinBrowser();
    SetSystemBrowserOpener(previous_);
    component_.reset();
    DrainMainQueue();
  }
  /// Runs main-thread steps until Count events arrived (at most 10 s).
  void Pump(std::size_t Count) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (events_.size() < Count && std::chrono::steady_clock::now() < deadline)
      CheckSynchronize(20);
    CheckSynchronize(50);  // nothing more may follow
  }
  /// Pump under a watchdog (an event may start a new sign-in with its window).
  void PumpEvents(std::size_t Count) {
    ModalWatchdog watchdog(nullptr, std::chrono::seconds(20));
    Pump(Count);
  }
  /// The browser sends Target from a thread of its own; JoinBrowser waits for its answer,
  /// which becomes page_.
  void RedirectLater(const std::string& Target) {
    JoinBrowser();
    browser_ = std::thread([this, Target] { later_page_ = LoopbackGet(port_, Target); });
  }
  void JoinBrowser() {
    if (!browser_.joinable()) return;
    browser_.join();
    page_ = later_page_;
  }
  /// Records the outcome events of the component in events_; the one named Freeing frees
  /// the component. OnAuthFormClose is cleared.
  void FreeFromEvent(const std::string& Freeing) {
    auto record = [this, Freeing](const char* Name) {
      return [this, Freeing, Name](TObject*) {
        events_.push_back(Name);
        if (Freeing == Name) component_.reset();
      };
    };
    component_->OnReceivedAccessToken = record("token");
    component_->OnConnected = record("connected");
    component_->OnAccessDenied = record("denied");
    component_->OnAuthFormClose = nullptr;
  }
  /// The events of sign-ins that end one after the other, granted or denied: each shown in the
  /// window reports the window's closing first.
  static std::vector<std::string> OutcomeEvents(bool InWindow, std::vector<bool> Granted) {
    std::vector<std::string> events;
    for (const bool granted : Granted) {
      if (InWindow) events.push_back("closed");
      if (granted) {
        events.push_back("token");
        events.push_back("connected");
      } else {
        events.push_back("denied");
      }
    }
    return events;
  }
  /// Runs main-thread steps until Expected's events arrived (and the browser has its answer),
  /// then checks them.
  void ExpectEvents(const std::vector<std::string>& Expected) {
    PumpEvents(Expected.size());
    JoinBrowser();
    EXPECT_EQ(events_, Expected);
  }
  /// The component's listener exists and runs.
  bool ListenerActive() {
    return component_ && component_->Listener() != nullptr && component_->Listener()->Active();
  }

  TempConfigFolder config_folder_{"nephora-signin"};
  const std::string config_ = config_folder_.Path();
  std::unique_ptr<T> component_;
  int port_ = 0;
  std::vector<std::string> events_, opened_;
  std::string page_;
  std::function<std::string(const std::string& state)> redirect_;
  TSystemBrowserOpener previous_;
  std::thread browser_;
  std::string later_page_;
};

}  // namespace nephora::test
