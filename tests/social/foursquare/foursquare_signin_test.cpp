/*
 * Tests Foursquare sign-in through the OAuth2 authorization-code flow, using a local listener that
 * receives the redirect and a scripted browser that plays the user. The shared window sign-in
 * conformance suite runs with traits that give the token endpoint, its GET method and the exact
 * form it must receive. The fixture attaches an application browser, so DoAuth shows the consent
 * page there and returns without blocking. The redirect then completes the exchange.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/signin/CloudOAuth2.h"
#include "platform/net/HttpServer.h"
#include "platform/ui/Browser.h"
#include "social/foursquare/CloudFourSquare.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/TempFolder.h"
#include "support/WindowSignInConformance.h"
#include "support/WithTokens.h"

namespace nephora {

namespace test {

struct FourSquareWindowSignIn : PassiveListenerWindowSignInTraits<foursquare::TWexFourSquare> {
  static constexpr const char* TokenHost = "foursquare.com";
  static constexpr const char* TokenPath = "/oauth2/access_token";
  static constexpr const char* TokenMethod = "GET";
  // The configured values are percent-encoded, so a space is sent as %20, "&" as %26 and "/" as
  // %2F.
  static std::string ExchangeBody() {
    return "client_id=client%20id&client_secret=s%26cret&grant_type=authorization_code"
           "&redirect_uri=" +
           EncodedRedirect() + "&code=4%2Fab%20c";
  }
};

// Runs the shared window sign-in conformance suite for Foursquare with these traits.
NEPHORA_CONFORMANCE(FourSquare, WindowSignInConformance, FourSquareWindowSignIn);

}  // namespace test

namespace foursquare {
namespace {

class FourSquareSignIn : public test::SignInTest<test::WithTokens<TWexFourSquare>> {
 protected:
  // The base SetUp must run first to create component_. Saves are recorded so a test can check
  // what was stored after the exchange.
  void SetUp() override {
    SignInTest::SetUp();
    test::FourSquareWindowSignIn::Configure(*component_);
    component_->RecordSaves = true;
    component_->SetAuthBrowser(app_browser_.get());
  }
  test::ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_ = MakeComponent<TWebBrowser>();
};

// With AuthBrowser, DoAuth returns at once with the consent page asked for (the key, the
// fixed redirect, a fresh state) and the stored tokens kept. A redirect with the state first
// and more parameters after the code exchanges just the code, by a GET.
TEST_F(FourSquareSignIn, TheConsentAddressAndTheExchange) {
  // The fake service answers the token GET with the access token "AT".
  test::FakeService fake(test::FourSquarePreset::Options());
  fake.On("GET", test::FourSquarePreset::Token)
      .Reply(test::FakeReply::Json(200, R"({"access_token":"AT"})"));
  component_->SetTokens("stored");
  component_->DoAuth();
  // DoAuth has not exchanged anything yet, so the stored token is still in use.
  EXPECT_EQ(component_->Access(), "stored");
  EXPECT_TRUE(component_->HttpServer()->Active());
  ASSERT_EQ(script_.Navigations().size(), 1u);
  const std::string url = script_.Navigations()[0];
  const std::string state = test::QueryValue(url, "state");
  // Each sign-in gets a fresh 32-character state, which the redirect must carry back.
  EXPECT_EQ(state.size(), 32u);
  const std::string port = std::to_string(internal::PassiveListenerPort());
  EXPECT_EQ(url,
            "https://foursquare.com/oauth2/authorize?client_id=client%20id"
            "&response_type=code&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                port + "&state=" + state);
  // The state comes first and an unknown parameter follows the code; only the code is used.
  script_.FireNavigation("http://127.0.0.1:" + port + "/?state=" + state + "&code=C%2B1&x=y");
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(component_->Access(), "AT");
  // Auth holds the decoded code, while the exchange request below sends it still encoded.
  EXPECT_EQ(component_->Auth(), "C+1");
  EXPECT_EQ(component_->Saved, std::vector<std::string>{"AT|"});
  EXPECT_EQ(test::QueryValue(fake.Request(0).Target, "code"), "C%2B1");
  // The listener stops once the exchange is done.
  EXPECT_FALSE(component_->HttpServer()->Active());
}

// A redirect with neither code nor error nor state still waits.
TEST_F(FourSquareSignIn, ARedirectWithoutCodeErrorOrStateWaits) {
  component_->DoAuth();
  const std::string port = std::to_string(internal::PassiveListenerPort());
  // Only an unrelated parameter arrives, so no event fires and the listener keeps waiting.
  script_.FireNavigation("http://127.0.0.1:" + port + "/?lang=en");
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(component_->HttpServer()->Active());
}

}  // namespace
}  // namespace foursquare
}  // namespace nephora
