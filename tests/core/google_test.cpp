#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/CloudGoogleWin.h"
#include "platform/HttpServer.h"
#include "platform/Json.h"
#include "platform/Threads.h"
#include "support/FakeService.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"

namespace nephora {
namespace {

using namespace std::chrono_literals;
using test::FakeReply;
using test::FakeService;

class Google : public test::SignInTest<TCloudGoogleWin> {
 protected:
  void SetUp() override {
    test::SignInTest<TCloudGoogleWin>::SetUp();
    google_->App()->SetKey("client id");
    google_->App()->SetSecret("s&cret");
    google_->App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(port_) + "/");
  }
  std::unique_ptr<TCloudGoogleWin>& google_ = component_;
};

const std::string& kOK = test::kSignInAnswerOK;
const std::string& kFailed = test::kSignInAnswerFailed;

TEST_F(Google, DefaultsAuthorizationAddressAndLocaleTable) {
  auto fresh = MakeComponent<TCloudGoogleWin>();
  EXPECT_EQ(fresh->Scopes()->Count(), 3);
  EXPECT_EQ(fresh->Scopes()->Strings(2), "https://www.googleapis.com/auth/gmail.send");
  EXPECT_EQ(fresh->App()->CallBackPort, 8888);
  EXPECT_EQ(fresh->App()->CallBackURL(), "http://127.0.0.1:8888/");
  EXPECT_TRUE(fresh->ExternalBrowser);
  EXPECT_EQ(fresh->Listener(), nullptr);
  EXPECT_EQ(fresh->Version(), "1.0.2.0");

  const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt",
                         "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    fresh->Locale = static_cast<TCloudLocale>(i);
    EXPECT_EQ(fresh->GetLocaleParam(), i == 0 ? std::string() : std::string("&hl=") + codes[i]);
  }
  fresh->Locale = lcGreek;
  const std::string url = fresh->AuthorizationURL();
  EXPECT_EQ(
      url,
      "https://accounts.google.com/o/oauth2/auth?scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%"
      "2Fuserinfo.profile+https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.email+https%3A%2F%"
      "2Fwww.googleapis.com%2Fauth%2Fgmail.send&state=&redirect_uri=http%3A%2F%2F127.0.0.1%"
      "3A8888%2F&response_type=code&client_id=&approval_prompt=force&access_type=offline&hl=el");
}

TEST_F(Google, SignInThroughTheSystemBrowserAndTheListener) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> redirect;
    std::optional<FakeReply> exchange;
    std::vector<std::string> events;
    bool success;
  } const cases[] = {
      {"right state and code",
       [](const std::string& s) { return "/?state=" + s + "&code=4%2Fab+c"; },
       FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT","expires_in":3600})"),
       {"token", "connected"},
       true},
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
      {"error with description",
       [](const std::string& s) {
         return "/?state=" + s + "&error=access_denied&error_description=no";
       },
       std::nullopt,
       {"denied"},
       false},
      {"error alone",
       [](const std::string&) { return "/?error=access_denied"; },
       std::nullopt,
       {"denied"},
       false},
      {"empty code",
       [](const std::string& s) { return "/?state=" + s + "&code="; },
       std::nullopt,
       {"denied"},
       false},
      {"reply without access token",
       [](const std::string& s) { return "/?state=" + s + "&code=c"; },
       FakeReply::Json(400, R"({"error":"invalid_grant"})"),
       {"denied"},
       false},
      {"transport failure",
       [](const std::string& s) { return "/?state=" + s + "&code=c"; },
       [] {
         FakeReply r;
         r.Raw = "not http\r\n\r\n";
         return r;
       }(),
       {"denied"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(FakeService::Options{{"accounts.google.com"}, true});
    if (c.exchange) fake.On("POST", "/o/oauth2/token").Reply(*c.exchange);
    events_.clear();
    redirect_ = c.redirect;
    google_->DoAuth();
    Pump(c.events.size());
    EXPECT_EQ(events_, c.events);
    EXPECT_EQ(page_, c.success ? kOK : kFailed);
    EXPECT_FALSE(google_->Listener()->Active());  // the sign-in ended
    if (c.exchange && c.success) {
      const auto r = fake.Request(0);
      EXPECT_EQ(r.Body,
                "code=4%2Fab%20c&client_id=client%20id&client_secret=s%26cret&redirect_uri=http%3A%"
                "2F%2F127.0.0.1%3A" +
                    std::to_string(port_) + "%2F&grant_type=authorization_code");
      EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
      EXPECT_EQ(google_->TokensAsString().empty(), false);
    }
  }
}

TEST_F(Google, ListenerIsReusedRestartedAndIgnoresOtherRequests) {
  redirect_ = nullptr;
  google_->DoAuth();
  TCloudListener* listener = google_->Listener();
  ASSERT_NE(listener, nullptr);
  EXPECT_TRUE(listener->Active());
  EXPECT_EQ(test::LoopbackGet(port_, "/favicon.ico"), "");   // not a redirect: nothing happens
  EXPECT_EQ(test::LoopbackGet(port_, "/other?code=x"), "");  // not the callback path
  CheckSynchronize(50);
  EXPECT_TRUE(events_.empty());

  const int second = test::ClosedLoopbackPort();
  google_->App()->CallBackPort = second;
  google_->DoAuth();  // abandons the first sign-in and restarts on the new port
  EXPECT_EQ(google_->Listener(), listener);
  EXPECT_EQ(listener->Server()->BoundPort(), second);
  EXPECT_EQ(test::LoopbackGet(port_, "/"), "<no connection>");
  EXPECT_EQ(test::LoopbackGet(second, "/?state=bad"), kFailed);
  Pump(1);
  EXPECT_EQ(events_, std::vector<std::string>{"denied"});
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_NE(test::QueryValue(opened_[0], "state"), test::QueryValue(opened_[1], "state"));
}

TEST_F(Google, DestroyedWhileAnOutcomeIsPendingRunsNothing) {
  FakeService fake(FakeService::Options{{"accounts.google.com"}, true});
  fake.On("POST", "/o/oauth2/token").Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  redirect_ = [](const std::string& s) { return "/?state=" + s + "&code=c"; };
  google_->DoAuth();
  EXPECT_EQ(page_, kOK);
  EXPECT_GE(TThread::QueuedCount(), 1u);
  google_.reset();  // the step is pending
  while (CheckSynchronize(20)) {
  }
  EXPECT_TRUE(events_.empty());
}

TEST_F(Google, SignInWindowClosesBeforeTheEvents) {
  FakeService fake(FakeService::Options{{"accounts.google.com"}, true});
  fake.On("POST", "/o/oauth2/token").Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
  google_->ExternalBrowser = false;
  // The consent page redirects from another thread while the window's modal loop runs.
  std::thread browser;
  TThread::Queue([&] {
    const std::string target =
        "/?state=" + test::QueryValue(google_->AuthorizationURL(), "state") + "&code=c";
    browser = std::thread([this, target] { page_ = test::LoopbackGet(port_, target); });
  });
  google_->DoAuth();  // returns when the window has closed
  browser.join();
  Pump(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"closed", "token", "connected"}));
  EXPECT_EQ(page_, "");  // no answer page without ExternalBrowser
}

TEST_F(Google, TokenTestRefreshProfileAndLogout) {
  FakeService fake(FakeService::Options{{"accounts.google.com", "www.googleapis.com"}, true});
  fake.On("GET", "/calendar/v3/users/me/settings")
      .Reply(FakeReply::Json(200, R"({"kind":"calendar#settings"})"))
      .Reply(FakeReply::Json(401, R"({"error":{"code":401}})"));
  fake.On("POST", "/o/oauth2/token")
      .Reply(FakeReply::Json(200, R"({"access_token":"NEW"})"))
      .Reply(FakeReply::Json(400, R"({"error":"invalid_grant"})"));
  fake.On("GET", "/oauth2/v1/userinfo")
      .Reply(FakeReply::Json(
          200, R"({"id":"7","name":"A B","gender":"female","verified_email":true,"email":"a@b"})"))
      .Reply(FakeReply::Json(200, R"({"error":{"code":401}})"));
  fake.On("GET", "/logout").Reply(FakeReply::Text(200, "bye"));

  EXPECT_FALSE(google_->RefreshAccess());  // no refresh token: nothing sent
  EXPECT_TRUE(google_->TestTokens());
  EXPECT_FALSE(google_->TestTokens());

  // A refresh token, set as a service sets it.
  struct Holder : TCloudGoogleWin {
    static void SetRefresh(TCloudGoogleWin& g, const std::string& v) {
      g.*(&Holder::FToken_Refresh) = v;
    }
  };
  Holder::SetRefresh(*google_, "R/1");
  EXPECT_TRUE(google_->RefreshAccess());
  EXPECT_FALSE(google_->RefreshAccess());

  google_->GetUserInfo();
  EXPECT_EQ(google_->Profile()->ID, "7");
  EXPECT_EQ(google_->Profile()->Gender, ggFemale);
  EXPECT_TRUE(google_->Profile()->Verified);
  google_->GetUserInfo();  // an error reply leaves the profile alone
  EXPECT_EQ(google_->Profile()->FullName, "A B");
  google_->Logout();

  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 7u);
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer");  // an empty token
  EXPECT_EQ(
      requests[2].Body,
      "client_id=client%20id&client_secret=s%26cret&refresh_token=R%2F1&grant_type=refresh_token");
  EXPECT_EQ(requests[4].Header("Authorization"), "Bearer NEW");
  EXPECT_EQ(requests[4].Target, "/oauth2/v1/userinfo");
  EXPECT_EQ(requests[6].Target, "/logout");
}

TEST(GoogleProfile, FromJSON) {
  struct Case {
    const char* name;
    const char* json;
    bool verifiedBefore, verified;
    TGoogleGender gender;
  } const cases[] = {
      {"female verified", R"({"gender":"female","verified_email":true})", false, true, ggFemale},
      {"other gender", R"({"gender":"other","verified_email":false})", true, false, ggNone},
      {"verified absent", R"({"gender":"male"})", true, true, ggMale},
      {"verified as text", R"({"verified_email":"true"})", true, false, ggNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGoogleProfile p;
    p.Verified = c.verifiedBefore;
    auto v = ParseJSONValue(c.json);
    p.FromJSON(dynamic_cast<TJSONObject*>(v.get()));
    EXPECT_EQ(p.Verified, c.verified);
    EXPECT_EQ(p.Gender, c.gender);
  }
}

}  // namespace
}  // namespace nephora
