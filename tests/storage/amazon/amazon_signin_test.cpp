/*
 * Checks the Amazon component's browser sign-in. The shared window sign-in conformance suite runs
 * with Amazon's token host, path and exchange body, while the local tests drive a scripted browser
 * through the consent address, the callback and a blank page. Each run sets the app key, secret
 * and callback, records saved tokens and outcome events, then starts the sign-in and reads the
 * state value from the first navigation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Browser.h"
#include "platform/objects/TypInfo.h"
#include "storage/amazon/AmazonTest.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/WindowSignInConformance.h"

namespace nephora {

namespace test {

// Suite traits: the base configures the shared callback app, and the API host is moved to a closed
// local port.
struct AmazonWindowSignIn : AppCallBackWindowSignInTraits<amazon::TWexAmazonCloudDrive> {
  static constexpr const char* TokenHost = "api.amazon.com";
  static constexpr const char* TokenPath = "/auth/o2/token";
  static void Configure(Component& C) {
    AppCallBackWindowSignInTraits::Configure(C);
    // The suite's fake serves the token host only: the endpoint discovery after a granted
    // sign-in meets a closed port and leaves the endpoints empty.
    C.APIHost = "127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  }
  // The exchange form the suite expects: the granted code percent-encoded, the client id and
  // secret encoded, then the shared encoded callback.
  static std::string ExchangeBody() {
    return "grant_type=authorization_code&code=4%2Fab%20c&client_id=client%20id&client_secret=s%"
           "26cret&redirect_uri=" +
           kAppCallBackEncoded;
  }
};

NEPHORA_CONFORMANCE(Amazon, WindowSignInConformance, AmazonWindowSignIn);

}  // namespace test

namespace amazon {
namespace {

using nephora::test::AmazonPreset;
using nephora::test::FakeReply;
using nephora::test::FakeService;

// One sign-in: a scripted browser, the component under test and its event log.
struct SignInRun {
  nephora::test::ScriptedBrowser script;
  std::unique_ptr<TWebBrowser> browser = MakeComponent<TWebBrowser>();
  std::unique_ptr<test::AmazonUnderTest> drive = MakeComponent<test::AmazonUnderTest>();
  // Outcome events in the order they fire; the token event also records the metadata URL at that
  // moment, showing whether discovery had already finished.
  std::vector<std::string> events;

  std::string Start() {
    drive->App()->SetKey("client id");
    drive->App()->SetSecret("s&cret");
    drive->App()->SetCallBackURL("https://app.example/cb");
    drive->RecordSaves = true;
    drive->OnAccessDenied = [this](TObject*) { events.push_back("denied"); };
    drive->OnReceivedAccessToken = [this](TObject*) {
      events.push_back("token " + drive->MetadataUrl());
    };
    drive->OnConnected = [this](TObject*) { events.push_back("connected"); };
    drive->SetAuthBrowser(browser.get());
    // Starting the sign-in navigates the browser, so the first navigation holds the consent
    // address and its state.
    drive->DoAuth();
    return nephora::test::QueryValue(script.Navigations().at(0), "state");
  }
};

TEST(AmazonSignIn, TheConsentAddress) {
  SignInRun run;
  const std::string state = run.Start();
  // The state value is at least 16 characters long.
  EXPECT_GE(state.size(), 16u);
  EXPECT_EQ(run.script.Navigations()[0],
            "https://www.amazon.com/ap/oa?client_id=client%20id&scope=clouddrive%3Aread%"
            "20clouddrive%3Awrite&response_type=code&state=" +
                state + "&redirect_uri=https%3A%2F%2Fapp.example%2Fcb");
}

// The code is read by name, also when it ends the address; the endpoints are discovered
// before the outcome events, and the tokens saved.
TEST(AmazonSignIn, ACodeAtTheEndIsExchangedAndTheEndpointsDiscovered) {
  FakeService fake(AmazonPreset::Options());
  fake.On("POST", AmazonPreset::Token)
      .Reply(FakeReply::Json(200, "{\"access_token\": \"AT\", \"refresh_token\": \"RT\"}"));
  fake.On("GET", AmazonPreset::Endpoint)
      .Reply(FakeReply::Json(200,
                             "{\"metadataUrl\": \"https://cdws.amazon.test/\", "
                             "\"contentUrl\": \"https://content.amazon.test/\"}"));
  SignInRun run;
  const std::string state = run.Start();
  // The callback host differs in letter case from the configured one, and the code comes last with
  // %2F and + in it; the exchange body sends them as %2F and %20.
  run.script.FireNavigation("https://APP.example/cb?state=" + state + "&code=AN%2Fcode+x");
  EXPECT_EQ(run.events, (std::vector<std::string>{"token https://cdws.amazon.test", "connected"}));
  ASSERT_EQ(fake.RequestCount(), 2u);
  EXPECT_EQ(fake.Request(0).Body,
            "grant_type=authorization_code&code=AN%2Fcode%20x&client_id=client%20id&client_"
            "secret=s%26cret&redirect_uri=https%3A%2F%2Fapp.example%2Fcb");
  // Discovery uses the newly granted access token.
  EXPECT_EQ(fake.Request(1).Header("Authorization"), "Bearer AT");
  EXPECT_EQ(run.drive->Refresh(), "RT");
  // DoAuth clears and saves the tokens first.
  EXPECT_EQ(run.drive->Saved, (std::vector<std::string>{"|", "AT|RT"}));
}

// A page other than the callback ends nothing; a blank page, here written with capitals, fires
// only the denied event, and no request is sent.
TEST(AmazonSignIn, ABlankPageEndsTheSignInAsDenied) {
  FakeService fake(AmazonPreset::Options());
  SignInRun run;
  run.Start();
  run.script.FireNavigation("https://www.amazon.com/ap/signin");
  EXPECT_TRUE(run.events.empty());
  run.script.FireNavigation("About:Blank");
  EXPECT_EQ(run.events, (std::vector<std::string>{"denied"}));
  EXPECT_EQ(fake.RequestCount(), 0u);
}

// The version string is fixed.
TEST(AmazonComponent, Version) {
  EXPECT_EQ(MakeComponent<TWexAmazonCloudDrive>()->Version(), "1.1.0.0");
}

}  // namespace
}  // namespace amazon
}  // namespace nephora
