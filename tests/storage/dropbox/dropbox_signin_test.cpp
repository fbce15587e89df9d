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

#include "platform/Browser.h"
#include "platform/HttpServer.h"
#include "platform/Threads.h"
#include "platform/TypInfo.h"
#include "storage/dropbox/CloudDropBox.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"

namespace nephora::dropbox {
namespace {

using namespace std::chrono_literals;
using test::FakeReply;
using test::FakeService;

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

const std::string& kOK = test::kSignInAnswerOK;
const std::string& kFailed = test::kSignInAnswerFailed;

class DropBoxSignIn : public test::SignInTest<TWexDropBox> {
 protected:
  void SetUp() override {
    test::SignInTest<TWexDropBox>::SetUp();
    box_->App()->SetKey("app key");
    box_->App()->SetSecret("s&cret");
    box_->App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(port_));
  }
  std::unique_ptr<TWexDropBox>& box_ = component_;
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
  EXPECT_EQ(test::QueryValue(opened_[0], "state").size(), 32u);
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
    const std::string target =
        "/?state=" + test::QueryValue(box_->GetAuthURL(), "state") + "&code=c";
    browser = std::thread([this, target] { page_ = test::LoopbackGet(port_, target); });
  });
  box_->DoAuth();  // returns when the window has closed
  browser.join();
  Pump(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected", "closed"}));
  EXPECT_EQ(page_, "");  // no answer page without ExternalBrowser
}

TEST_F(DropBoxSignIn, AuthBrowserShowsTheConsentPage) {
  struct Case {
    const char* name;
    bool external;
    std::string page;
  } const cases[] = {
      {"AuthBrowser alone", false, ""},
      {"AuthBrowser before ExternalBrowser", true, kOK},
  };
  FakeService fake(FakeService::Options{{"api.dropboxapi.com"}, true});
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  box_->SetAuthBrowser(browser.get());
  box_->Language = dlFrench;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_->ExternalBrowser = c.external;
    fake.On("POST", "/oauth2/token")
        .Reply(FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT"})"));
    events_.clear();
    const std::size_t before = script.Navigations().size();
    box_->DoAuth();  // returns at once: nothing modal runs
    ASSERT_EQ(script.Navigations().size(), before + 1);
    const std::string url = script.Navigations().back();
    const std::string state = test::QueryValue(url, "state");
    EXPECT_EQ(state.size(), 32u);
    EXPECT_EQ(url,
              "https://www.dropbox.com/oauth2/authorize?client_id=app%20key&response_type=code"
              "&token_access_type=offline&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                  std::to_string(port_) + "&state=" + state + "&locale=fr");
    EXPECT_TRUE(opened_.empty());            // no system browser
    EXPECT_EQ(script.BrowsersCreated(), 1);  // no window with a browser of its own
    EXPECT_EQ(box_->Browser(), nullptr);
    EXPECT_TRUE(events_.empty());

    // The consent page redirects to the listener.
    page_ = test::LoopbackGet(port_, "/?state=" + state + "&code=c");
    Pump(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));  // no window closed
    EXPECT_EQ(page_, c.page);
  }
  EXPECT_EQ(fake.Requests().size(), 2u);
}

TEST_F(DropBoxSignIn, SystemBrowserThatCannotOpenEndsAsDenied) {
  FakeService fake(FakeService::Options{{"api.dropboxapi.com"}, true});
  fake.On("POST", "/oauth2/token").Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  std::vector<std::string> tried;
  const TSystemBrowserOpener playing = SetSystemBrowserOpener([&tried](const std::string& Url) {
    tried.push_back(Url);
    return false;
  });
  box_->ExternalBrowser = true;
  box_->DoAuth();
  EXPECT_EQ(tried.size(), 1u);
  Pump(1);
  EXPECT_EQ(events_, (std::vector<std::string>{"denied"}));
  EXPECT_TRUE(PortFree(port_));  // the listener was stopped
  EXPECT_EQ(test::LoopbackGet(port_, "/?code=c"), "<no connection>");
  EXPECT_TRUE(fake.Requests().empty());

  // The next sign-in binds the same port again and completes.
  SetSystemBrowserOpener(playing);
  redirect_ = [](const std::string& s) { return "/?state=" + s + "&code=c"; };
  box_->DoAuth();
  Pump(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"denied", "token", "connected"}));
  EXPECT_EQ(page_, kOK);
}

TEST_F(DropBoxSignIn, DestructorFreesThePort) {
  box_->ExternalBrowser = true;
  box_->DoAuth();
  ASSERT_NE(box_->Listener(), nullptr);
  EXPECT_TRUE(box_->Listener()->Active());
  EXPECT_FALSE(PortFree(port_));
  box_.reset();
  EXPECT_TRUE(PortFree(port_));
  EXPECT_EQ(test::LoopbackGet(port_, "/?code=c"), "<no connection>");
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
