#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/signin/CloudOAuth2.h"
#include "platform/net/HttpServer.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Forms.h"
#include "social/instagram/CloudInstagram.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/TempFolder.h"
#include "support/WindowSignInConformance.h"
#include "support/WithTokens.h"

namespace nephora {

namespace test {

struct InstagramWindowSignIn : PassiveListenerWindowSignInTraits<instagram::TWexInstagram> {
  static constexpr const char* TokenHost = "api.instagram.com";
  static constexpr const char* TokenPath = "/oauth/access_token";
  static std::string ExchangeBody() {
    return "code=4%2Fab%20c&client_id=client%20id&client_secret=s%26cret&redirect_uri=" +
           EncodedRedirect() + "&grant_type=authorization_code";
  }
};

NEPHORA_CONFORMANCE(Instagram, WindowSignInConformance, InstagramWindowSignIn);

}  // namespace test

namespace instagram {
namespace {

class InstagramSignIn : public test::SignInTest<test::WithTokens<TWexInstagram>> {
 protected:
  void SetUp() override {
    SignInTest::SetUp();
    test::InstagramWindowSignIn::Configure(*component_);
    component_->RecordSaves = true;
  }
  test::ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_ = MakeComponent<TWebBrowser>();
};

// With AuthBrowser, DoAuth returns at once with the consent page asked for: the key, the
// fixed redirect address, the scopes joined by "+" and a fresh state. Stored tokens stay, and
// a redirect with the state first and more parameters after the code signs in.
TEST_F(InstagramSignIn, TheConsentAddressAndARedirectWithTheStateFirst) {
  test::FakeService fake(test::InstagramPreset::Options());
  fake.On("POST", test::InstagramPreset::Token)
      .Reply(test::FakeReply::Json(200, R"({"access_token":"AT","user":{"id":"1"}})"));
  component_->SetTokens("stored");
  component_->SetAuthBrowser(app_browser_.get());
  component_->DoAuth();
  EXPECT_EQ(component_->Access(), "stored");
  ASSERT_EQ(script_.Navigations().size(), 1u);
  const std::string url = script_.Navigations()[0];
  const std::string state = test::QueryValue(url, "state");
  EXPECT_EQ(state.size(), 32u);
  const std::string port = std::to_string(internal::PassiveListenerPort());
  EXPECT_EQ(url,
            "https://api.instagram.com/oauth/authorize?client_id=client%20id&response_type="
            "code&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                port +
                "&scope=likes+comments+relationships+basic+public_content+follower_list"
                "&state=" +
                state);
  script_.FireNavigation("http://127.0.0.1:" + port + "?state=" + state + "&code=C%2B1&x=y");
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(component_->Access(), "AT");
  EXPECT_EQ(component_->Auth(), "C+1");
  EXPECT_EQ(component_->Saved, std::vector<std::string>{"AT|"});
  EXPECT_EQ(test::QueryValue("?" + fake.Request(0).Body, "code"), "C%2B1");
}

// Logout opens the logout page in the sign-in window's browser while it is open, else by a
// GET; the tokens stay either way.
TEST_F(InstagramSignIn, LogoutUsesTheOpenWindowOrAGet) {
  test::FakeService fake(test::InstagramPreset::Options());
  fake.On("GET", test::InstagramPreset::Logout).Reply(test::FakeReply::Text(200, "bye"));
  component_->SetTokens("AT");
  component_->Logout();
  EXPECT_EQ(fake.RequestCount(), 1u);
  EXPECT_EQ(component_->Access(), "AT");

  script_.OnNavigate = [this](TWebBrowser&, const std::string& Url) {
    if (Url.find("/oauth/authorize") == std::string::npos) return;
    TThread::Queue([this] {
      component_->Logout();
      if (TForm* window = Screen->ActiveModalForm()) window->Close();
    });
  };
  {
    test::ModalWatchdog watchdog;
    component_->DoAuth();
  }
  ASSERT_EQ(script_.Navigations().size(), 2u);
  EXPECT_EQ(script_.Navigations()[1], "https://www.instagram.com/accounts/logout/");
  EXPECT_EQ(fake.RequestCount(), 1u);
  EXPECT_EQ(component_->Access(), "AT");
  EXPECT_FALSE(component_->HttpServer()->Active());  // the window closed without an outcome
}

}  // namespace
}  // namespace instagram
}  // namespace nephora
