#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/signin/CloudOAuth2.h"
#include "platform/net/HttpServer.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Forms.h"
#include "social/linkedin/CloudLinkedIn.h"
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

struct LinkedInWindowSignIn : PassiveListenerWindowSignInTraits<linkedin::TWexLinkedIn> {
  static constexpr const char* TokenHost = "www.linkedin.com";
  static constexpr const char* TokenPath = "/uas/oauth2/accessToken";
  static constexpr bool QuietOnUnreadableReply = true;
  static void Configure(Component& C) {
    PassiveListenerWindowSignInTraits::Configure(C);
    C.App()->SetCallBackURL(FixedLoopbackRedirect());
  }
  static std::string ExchangeBody() {
    return "grant_type=authorization_code&code=4%2Fab%20c&redirect_uri=" + EncodedRedirect() +
           "&client_id=client%20id&client_secret=s%26cret";
  }
};

NEPHORA_CONFORMANCE(LinkedIn, WindowSignInConformance, LinkedInWindowSignIn);

}  // namespace test

namespace linkedin {
namespace {

class LinkedInSignIn : public test::SignInTest<test::WithTokens<TWexLinkedIn>> {
 protected:
  void SetUp() override {
    SignInTest::SetUp();
    test::LinkedInWindowSignIn::Configure(*component_);
    component_->RecordSaves = true;
  }
  std::string Callback() const { return component_->App()->CallBackURL(); }

  test::ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_ = MakeComponent<TWebBrowser>();
};

// With AuthBrowser, DoAuth returns at once with the consent page asked for (scopes joined by
// a blank, encoded; the state; the callback), the window settings untouched and the stored
// tokens kept. A redirect whose code is the last query value exchanges that code.
TEST_F(LinkedInSignIn, TheConsentAddressAndACodeLast) {
  test::FakeService fake(test::FakeService::Options{{test::LinkedInPreset::AccountHost}, true});
  fake.On("POST", test::LinkedInPreset::OAuth2Token)
      .Reply(test::FakeReply::Json(200, R"({"access_token":"AT","expires_in":5184000})"));
  component_->SetTokens("stored");
  component_->SetAuthBrowser(app_browser_.get());
  component_->DoAuth();
  EXPECT_EQ(component_->Access(), "stored");
  EXPECT_EQ(component_->AuthFormSettings()->Height, 600);
  ASSERT_EQ(script_.Navigations().size(), 1u);
  const std::string url = script_.Navigations()[0];
  const std::string state = test::QueryValue(url, "state");
  EXPECT_EQ(state.size(), 32u);
  const std::string port = std::to_string(internal::PassiveListenerPort());
  EXPECT_EQ(url,
            "https://www.linkedin.com/uas/oauth2/authorization?response_type=code"
            "&client_id=client%20id&scope=r_basicprofile%20r_emailaddress%20w_share"
            "&state=" +
                state + "&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + port);
  script_.FireNavigation(Callback() + "/?state=" + state + "&code=AQ%2Fx");
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(component_->Access(), "AT");
  EXPECT_EQ(component_->Auth(), "AQ/x");
  EXPECT_EQ(component_->Saved, std::vector<std::string>{"AT|"});
  EXPECT_EQ(test::QueryValue("?" + fake.Request(0).Body, "code"), "AQ%2Fx");
  EXPECT_EQ(fake.Request(0).Target, "/uas/oauth2/accessToken");
}

// Only the callback address itself with this sign-in's state is an answer: another port
// that starts with the callback's, user information before another host, the callback in
// the query, and the state of an earlier sign-in are ignored, and the window stays.
TEST_F(LinkedInSignIn, OnlyTheCallbackWithThisStateAnswers) {
  test::FakeService fake(test::FakeService::Options{{test::LinkedInPreset::AccountHost}, true});
  fake.On("POST", test::LinkedInPreset::OAuth2Token)
      .Reply(test::FakeReply::Json(200, R"({"access_token":"AT"})"));
  component_->SetAuthBrowser(app_browser_.get());
  component_->DoAuth();
  const std::string earlier = test::QueryValue(script_.Navigations().back(), "state");
  component_->DoAuth();
  const std::string state = test::QueryValue(script_.Navigations().back(), "state");
  ASSERT_NE(earlier, state);
  const std::string port = std::to_string(internal::PassiveListenerPort());
  for (const std::string& address : {
           "http://127.0.0.1:" + port + "9/?code=c&state=" + state,
           "http://127.0.0.1:" + port + "@other.example/?code=c&state=" + state,
           "https://other.example/?r=" + Callback() + "&code=c&state=" + state,
           Callback() + "/?code=c&state=" + earlier,
       }) {
    SCOPED_TRACE(address);
    script_.FireNavigation(address);
    EXPECT_TRUE(events_.empty());
  }
  EXPECT_EQ(fake.RequestCount(), 0u);
  EXPECT_TRUE(component_->HttpServer()->Active());
  script_.FireNavigation(Callback() + "?code=c&state=" + state);
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_FALSE(component_->HttpServer()->Active());
}

// With the sign-in window the settings' height becomes 780 and stays so for later
// sign-ins; a denied consent closes the window and ends in OnAccessDenied.
TEST_F(LinkedInSignIn, TheWindowIs780HighAndADenialEndsTheSignIn) {
  component_->AuthFormSettings()->Width = 500;
  std::string state;
  script_.OnNavigate = [&](TWebBrowser&, const std::string& Url) {
    if (Url.find("/uas/oauth2/authorization") == std::string::npos) return;
    state = test::QueryValue(Url, "state");
    TThread::Queue([this, &state] {
      EXPECT_EQ(Screen->ActiveModalForm()->Height, 780);
      script_.FireNavigation(Callback() + "/?error=user_cancelled_login&state=" + state);
    });
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    events_.clear();
    {
      test::ModalWatchdog watchdog;
      component_->DoAuth();
    }
    test::DrainMainQueue();
    EXPECT_EQ(events_, (std::vector<std::string>{"closed", "denied"}));
    EXPECT_EQ(component_->AuthFormSettings()->Height, 780);
    EXPECT_EQ(component_->AuthFormSettings()->Width, 500);
    EXPECT_FALSE(component_->HttpServer()->Active());
  }
}

// The listener takes port 8888's place whatever App.CallBackPort says.
TEST_F(LinkedInSignIn, TheListenerPortIsFixed) {
  component_->App()->CallBackPort = test::ClosedLoopbackPort();
  component_->SetAuthBrowser(app_browser_.get());
  component_->DoAuth();
  EXPECT_EQ(component_->HttpServer()->BoundPort(), internal::PassiveListenerPort());
}

}  // namespace
}  // namespace linkedin
}  // namespace nephora
