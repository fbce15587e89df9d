#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/HttpServer.h"
#include "platform/Threads.h"
#include "platform/TypInfo.h"
#include "storage/dropbox/CloudDropBox.h"
#include "support/FakeService.h"

namespace nephora::dropbox {
namespace {

using namespace std::chrono_literals;
using test::FakeReply;
using test::FakeService;

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

/// True when Port can be bound on the loopback.
bool PortFree(int Port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(Port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

/// A GET on the loopback; the reply's body ("" when nothing came back).
std::string LoopbackGet(int Port, const std::string& Target) {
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

std::string QueryValue(const std::string& Url, const std::string& Name) {
  const std::size_t at = Url.find("&" + Name + "=");
  if (at == std::string::npos) return "<absent>";
  const std::size_t from = at + Name.size() + 2;
  return Url.substr(from, Url.find('&', from) - from);
}

const std::string kOK =
    "<BODY><HTML>Application successfully authorized. You can close this browser "
    "window</HTML></BODY>";
const std::string kFailed = "<BODY><HTML>Authorization failed</HTML></BODY>";

class DropBoxSignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = ::testing::TempDir() + "dropbox_cfg_" + std::to_string(::getpid());
    std::filesystem::create_directories(config_);
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    box_ = MakeComponent<TWexDropBox>();
    box_->App()->SetKey("app key");
    box_->App()->SetSecret("s&cret");
    port_ = FreePort();
    box_->App()->CallBackPort = port_;
    box_->App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(port_));
    box_->OnAuthFormClose = [this](TObject*) { events_.push_back("closed"); };
    box_->OnReceivedAccessToken = [this](TObject*) { events_.push_back("token"); };
    box_->OnConnected = [this](TObject*) { events_.push_back("connected"); };
    box_->OnAccessDenied = [this](TObject*) { events_.push_back("denied"); };
    previous_ = SetSystemBrowserOpener([this](const std::string& Url) {
      opened_.push_back(Url);
      if (redirect_) page_ = LoopbackGet(port_, redirect_(QueryValue(Url, "state")));
      return true;
    });
  }
  void TearDown() override {
    SetSystemBrowserOpener(previous_);
    box_.reset();
    while (CheckSynchronize(0)) {
    }
    std::filesystem::remove_all(config_);
  }
  /// Runs main-thread steps until Count events arrived (at most 10 s).
  void Pump(std::size_t Count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (events_.size() < Count && std::chrono::steady_clock::now() < deadline)
      CheckSynchronize(20);
    CheckSynchronize(50);  // nothing more may follow
  }

  std::string config_;
  std::unique_ptr<TWexDropBox> box_;
  int port_ = 0;
  std::vector<std::string> events_, opened_;
  std::string page_;
  std::function<std::string(const std::string& state)> redirect_;
  TSystemBrowserOpener previous_;
};

TEST_F(DropBoxSignIn, DefaultsAndAuthorizationAddress) {
  auto fresh = MakeComponent<TWexDropBox>();
  EXPECT_FALSE(fresh->ExternalBrowser);
  EXPECT_EQ(fresh->Listener(), nullptr);
  EXPECT_EQ(fresh->App()->CallBackPort, 8888);
  EXPECT_EQ(GetEnumProp(fresh.get(), GetPropInfo(fresh.get(), "Mode")), "dmRoot");
  ASSERT_NE(GetPropInfo(fresh.get(), "ExternalBrowser"), nullptr);
  fresh->App()->SetKey("k");
  EXPECT_EQ(fresh->GetAuthURL(),
            "https://www.dropbox.com/oauth2/authorize?client_id=k&response_type=code"
            "&token_access_type=offline&redirect_uri=http%3A%2F%2F127.0.0.1%3A8888&state=");

  fresh->App()->SetKey("");
  EXPECT_ANY_THROW(fresh->DoAuth());  // "Missing application key", before any listener
  EXPECT_EQ(fresh->Listener(), nullptr);
}

TEST_F(DropBoxSignIn, LanguageSuffixTable) {
  struct Case {
    TDropBoxLanguage language;
    const char* suffix;
  } const cases[] = {
      {dlDefault, ""},           {dlEnglish, "&locale=en"},    {dlGerman, "&locale=de"},
      {dlFrench, "&locale=fr"},  {dlIndonesian, "&locale="},   {dlChinese, "&locale=zh"},
      {dlItalian, "&locale=it"}, {dlJapanese, "&locale=ja"},   {dlPolish, "&locale=pl"},
      {dlRussian, "&locale=ru"}, {dlPortuguese, "&locale=pt"}, {dlSpanish, "&locale=es"},
      {dlKorean, "&locale=ko"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    EXPECT_EQ(internal::LanguageSuffix(c.language), c.suffix);
  }
  // The suffix ends the address the browser opens.
  box_->ExternalBrowser = true;
  box_->Language = dlGerman;
  box_->DoAuth();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].substr(opened_[0].size() - 10), "&locale=de");
  EXPECT_EQ(QueryValue(opened_[0], "state").size(), 32u);
}

TEST_F(DropBoxSignIn, SignInThroughTheSystemBrowserAndTheListener) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> redirect;
    std::optional<FakeReply> exchange;
    std::vector<std::string> events;
    bool page_ok;
  } const cases[] = {
      {"right state and code",
       [](const std::string& s) { return "/?state=" + s + "&code=ab%2Bc+d"; },
       FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT","token_type":"bearer"})"),
       {"token", "connected"},
       true},
      {"error alone",
       [](const std::string&) { return "/?error=access_denied"; },
       std::nullopt,
       {"denied"},
       false},
      {"error with description and state",
       [](const std::string& s) {
         return "/?state=" + s + "&error=access_denied&error_description=no";
       },
       std::nullopt,
       {"denied"},
       false},
      {"empty code",
       [](const std::string& s) { return "/?state=" + s + "&code="; },
       std::nullopt,
       {"denied"},
       false},
      {"wrong state",
       [](const std::string&) { return "/?state=nope&code=c"; },
       std::nullopt,
       {"denied"},
       false},
      {"missing state",
       [](const std::string&) { return "/?code=c"; },
       std::nullopt,
       {"denied"},
       false},
      {"reply without access token",
       [](const std::string& s) { return "/?state=" + s + "&code=c"; },
       FakeReply::Json(400, R"({"error":"invalid_grant"})"),
       {"denied"},
       true},
      {"reply not JSON",
       [](const std::string& s) { return "/?state=" + s + "&code=c"; },
       FakeReply::Text(500, "oops"),
       {"denied"},
       true},
      {"transport failure",
       [](const std::string& s) { return "/?state=" + s + "&code=c"; },
       [] {
         FakeReply r;
         r.Raw = "not http\r\n\r\n";
         return r;
       }(),
       {"denied"},
       true},
  };
  box_->ExternalBrowser = true;
  box_->Logging = true;
  box_->LogLevel = llDetail;
  box_->LogFileName = config_ + "/signin.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(FakeService::Options{{"api.dropboxapi.com"}, true});
    if (c.exchange) fake.On("POST", "/oauth2/token").Reply(*c.exchange);
    events_.clear();
    redirect_ = c.redirect;
    box_->DoAuth();
    Pump(c.events.size());
    EXPECT_EQ(events_, c.events);
    EXPECT_EQ(page_, c.page_ok ? kOK : kFailed);
    EXPECT_EQ(fake.Requests().size(), c.exchange ? 1u : 0u);
    if (c.exchange && c.events[0] == "token") {
      const auto r = fake.Request(0);
      EXPECT_EQ(r.Target, "/oauth2/token");
      EXPECT_EQ(r.Body,
                "client_id=app%20key&client_secret=s%26cret&redirect_uri=http%3A%2F%2F"
                "127.0.0.1%3A" +
                    std::to_string(port_) + "&code=ab%2Bc%20d&grant_type=authorization_code");
      EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
      EXPECT_NE(box_->TokensAsString(), "");
    }
  }
  // Neither the secret, the code nor the tokens reach the log.
  std::stringstream log;
  log << std::ifstream(box_->LogFileName).rdbuf();
  EXPECT_NE(log.str().find("/oauth2/token"), std::string::npos);
  for (const char* secret : {"cret", "ab%2B", "ab+c", "\"AT\"", "RT"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(log.str().find(secret), std::string::npos);
  }
}

TEST_F(DropBoxSignIn, SignInWindowClosesAfterTheEvents) {
  FakeService fake(FakeService::Options{{"api.dropboxapi.com"}, true});
  fake.On("POST", "/oauth2/token").Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  // The consent page redirects from another thread while the window's modal loop runs.
  std::thread browser;
  TThread::Queue([&] {
    const std::string target = "/?state=" + QueryValue(box_->GetAuthURL(), "state") + "&code=c";
    browser = std::thread([this, target] { page_ = LoopbackGet(port_, target); });
  });
  box_->DoAuth();  // returns when the window has closed
  browser.join();
  Pump(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected", "closed"}));
  EXPECT_EQ(page_, "");  // no answer page without ExternalBrowser
}

TEST_F(DropBoxSignIn, DestructorFreesThePort) {
  box_->ExternalBrowser = true;
  box_->DoAuth();
  ASSERT_NE(box_->Listener(), nullptr);
  EXPECT_TRUE(box_->Listener()->Active());
  EXPECT_FALSE(PortFree(port_));
  box_.reset();
  EXPECT_TRUE(PortFree(port_));
  EXPECT_EQ(LoopbackGet(port_, "/?code=c"), "<no connection>");
}

TEST_F(DropBoxSignIn, LogoutKeepsTheTokens) {
  FakeService fake(FakeService::Options{{"www.dropbox.com"}, true});
  fake.On("GET", "/logout").Reply(FakeReply::Text(200, "bye"));
  // Tokens as a finished sign-in leaves them.
  FakeService api(FakeService::Options{{"api.dropboxapi.com"}, true});
  api.On("POST", "/oauth2/token")
      .Reply(FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT"})"));
  box_->ExternalBrowser = true;
  redirect_ = [](const std::string& s) { return "/?state=" + s + "&code=c"; };
  box_->DoAuth();
  Pump(2);
  const std::string before = box_->TokensAsString();
  ASSERT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  box_->Logout();
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(fake.Request(0).Target, "/logout");
  EXPECT_EQ(box_->TokensAsString(), before);
}

}  // namespace
}  // namespace nephora::dropbox
