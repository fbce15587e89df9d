// The sign-in fixture's part that does not depend on the component's class.

#include "support/SignInTest.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/base/CloudBase.h"
#include "core/convert/CloudEncoders.h"

namespace nephora::test {

std::string LoopbackGet(int Port, const std::string& Target) {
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
    // The 100 ms poll makes the loop check the deadline at least that often, even while nothing
    // arrives.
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


void SignInTestBase::SetUp() {
  MakeSubject();
  port_ = ClosedLoopbackPort();
  TCloudBase* c = Subject();
  // The port goes into App()->CallBackPort here, before any Configure hook reads it.
  c->App()->CallBackPort = port_;
  SubjectFormClose() = [this](TObject*) { events_.push_back("closed"); };
  c->OnReceivedAccessToken = [this](TObject*) { events_.push_back("token"); };
  c->OnConnected = [this](TObject*) { events_.push_back("connected"); };
  c->OnAccessDenied = [this](TObject*) { events_.push_back("denied"); };
  // The opener plays the browser inside the sign-in call. When redirect_ is set, it passes the
  // state of the consent address to redirect_ and sends that redirect at once, so page_ holds the
  // answer before the opener returns true. The previous opener is kept for TearDown.
  previous_ = SetSystemBrowserOpener([this](const std::string& Url) {
    opened_.push_back(Url);
    if (redirect_) page_ = LoopbackGet(port_, redirect_(QueryValue(Url, "state")));
    return true;
  });
}

void SignInTestBase::TearDown() {
  // The browser thread is joined first so that nothing still uses port_ or later_page_ once the
  // opener and component are gone.
  JoinBrowser();
  SetSystemBrowserOpener(previous_);
  FreeSubject();
  DrainMainQueue();
}

void SignInTestBase::Pump(std::size_t Count) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (events_.size() < Count && std::chrono::steady_clock::now() < deadline)
    CheckSynchronize(20);
  // After Count events, one more step gives surplus events time to arrive, so the comparison with
  // the expected list catches them.
  CheckSynchronize(50);  // nothing more may follow
}

void SignInTestBase::PumpEvents(std::size_t Count) {
  // The watchdog's 20 s outlasts Pump's 10 s bound.
  ModalWatchdog watchdog(nullptr, std::chrono::seconds(20));
  Pump(Count);
}

void SignInTestBase::RedirectLater(const std::string& Target) {
  // Assigning to a thread that is still joinable calls std::terminate, so any earlier browser
  // thread is joined first.
  JoinBrowser();
  browser_ = std::thread([this, Target] { later_page_ = LoopbackGet(port_, Target); });
}

void SignInTestBase::JoinBrowser() {
  if (!browser_.joinable()) return;
  browser_.join();
  page_ = later_page_;
}

void SignInTestBase::FreeFromEvent(const std::string& Freeing) {
  auto record = [this, Freeing](const char* Name) {
    return [this, Freeing, Name](TObject*) {
      events_.push_back(Name);
      // The component is freed from inside its own event, and the handler touches nothing of it
      // afterwards.
      if (Freeing == Name) FreeSubject();
    };
  };
  TCloudBase* c = Subject();
  c->OnReceivedAccessToken = record("token");
  c->OnConnected = record("connected");
  c->OnAccessDenied = record("denied");
  // The form-close handler is cleared, so "closed" is never recorded in these tests.
  SubjectFormClose() = nullptr;
}

// For example, (true, {true, false}) gives closed, token, connected, closed, denied.
std::vector<std::string> SignInTestBase::OutcomeEvents(bool InWindow, std::vector<bool> Granted) {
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

void SignInTestBase::ExpectEvents(const std::vector<std::string>& Expected) {
  PumpEvents(Expected.size());
  JoinBrowser();
  EXPECT_EQ(events_, Expected);
}

void SignInTestBase::ExpectFreedAfter(const std::vector<std::string>& Expected,
                                      const std::string& Target) {
  // Unlike ExpectEvents, this waits for the browser's answer before pumping events.
  JoinBrowser();
  PumpEvents(Expected.size());
  EXPECT_EQ(events_, Expected);
  EXPECT_TRUE(Subject() == nullptr);
  DrainMainQueue();
  EXPECT_EQ(LoopbackGet(port_, Target), "<no connection>");
}

void SignInTestBase::ExpectNoSecretsLogged(const std::string& LogFile,
                                           const std::string& TokenPath) {
  std::stringstream log;
  log << std::ifstream(LogFile).rdbuf();
  EXPECT_NE(log.str().find(TokenPath), std::string::npos);
  // (A GET exchange logs its address, masked: the parameter name itself holds "cret".)
  std::string text = log.str();
  // Every "client_secret=" (14 characters) is removed, so the parameter's own name does not match
  // "cret".
  for (std::size_t at; (at = text.find("client_secret=")) != std::string::npos;) text.erase(at, 14);
  // The key and secret as a Basic credential would carry them, outside an Authorization line.
  std::string basic = Base64Encode("client id:s&cret");
  // The padding is removed, so the encoded credential is also found where it sits inside longer
  // text.
  basic.erase(basic.find('='));
  // "AT" is searched with its quotes, so other words that contain those letters do not match.
  const std::string secrets[] = {"cret", "4%2Fab", "4/ab", "\"AT\"", "RT", basic};
  for (const std::string& secret : secrets) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(text.find(secret), std::string::npos) << log.str();
  }
}

TokenHolder& SignInTestBase::Tokens() const {
  TokenHolder* tokens = SubjectTokens();
  if (tokens == nullptr) throw std::logic_error("the component under test is no WithTokens<...>");
  return *tokens;
}

bool SignInTestBase::ListenerActive() {
  // Subject() is checked first, so a freed component counts as having no active listener.
  TCloudListener* listener = Subject() ? SubjectListener() : nullptr;
  return listener != nullptr && listener->Active();
}

}  // namespace nephora::test
