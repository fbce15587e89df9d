/*
 * Tests Box sign-in through a browser window. It runs the shared window sign-in conformance suite
 * with Box traits, then checks the component's defaults and the consent address it opens. It then
 * checks the loopback callback listener: the listener starts when a sign-in begins, ignores a
 * redirect with a foreign state, and stops once a matching redirect grants or denies access. A
 * later sign-in starts it again, and destroying the component releases the port.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Browser.h"
#include "platform/net/HttpServer.h"
#include "platform/objects/TypInfo.h"
#include "storage/box/CloudBoxNet.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/WindowSignInConformance.h"
#include "support/WithTokens.h"

namespace nephora {

namespace test {

// Traits for the conformance suite: where the code is exchanged, and that a foreign state is
// ignored while a loopback listener serves the callback.
struct BoxWindowSignIn : AppCallBackWindowSignInTraits<box::TWexBoxNetDrive> {
  static constexpr const char* TokenHost = "api.box.com";
  static constexpr const char* TokenPath = "/oauth2/token";
  static constexpr bool ForeignStateIgnored = true;
  static constexpr bool LoopbackListener = true;
  // The form body expected for the code exchange, with every value percent-encoded, for example
  // "&" in the secret as %26.
  static std::string ExchangeBody() {
    return "code=4%2Fab%20c&client_id=client%20id&client_secret=s%26cret&redirect_uri=" +
           kAppCallBackEncoded + "&grant_type=authorization_code";
  }
};

NEPHORA_CONFORMANCE(Box, WindowSignInConformance, BoxWindowSignIn);

}  // namespace test

namespace box {
namespace {

TEST(BoxSignIn, DefaultsAndTheConsentAddress) {
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  auto drive = MakeComponent<TWexBoxNetDrive>();
  EXPECT_EQ(drive->App()->Service, "Box");
  EXPECT_EQ(drive->App()->CallBackURL(), "http://127.0.0.1:8888");
  EXPECT_EQ(drive->App()->CallBackPort, 8888);
  EXPECT_EQ(drive->APIBase(), "https://api.box.com/2.0/");
  // Configure sets a callback that is not on the loopback address, the encoded redirect_uri below,
  // so no listener is started.
  test::BoxWindowSignIn::Configure(*drive);
  drive->SetAuthBrowser(browser.get());
  drive->DoAuth();
  ASSERT_EQ(script.Navigations().size(), 1u);
  const std::string url = script.Navigations()[0];
  const std::string state = test::QueryValue(url, "state");
  // The state is generated for each sign-in, so the test reads it from the address and only checks
  // its length.
  EXPECT_EQ(state.size(), 32u);
  EXPECT_EQ(url, "https://api.box.com/oauth2/authorize?state=" + state +
                     "&redirect_uri=https%3A%2F%2Fapp.example%2Fcb&response_type=code&client_id="
                     "client%20id");
  EXPECT_EQ(drive->HttpServer(), nullptr);  // no listener for a callback elsewhere
}

// For a loopback callback address the listener runs while the sign-in waits (a foreign state
// changes nothing) and stops once the redirect has ended it; a new sign-in starts it again,
// and freeing the component frees the port.
TEST(BoxSignIn, TheListenerRunsOnlyWhileTheSignInWaits) {
  test::ScriptedBrowser script;
  test::FakeService fake(test::BoxPreset::Options());
  fake.On("POST", test::BoxPreset::Token)
      .Reply(test::FakeReply::Json(200, R"({"access_token": "AT", "refresh_token": "RT"})"));
  auto browser = MakeComponent<TWebBrowser>();
  auto drive = MakeComponent<test::WithTokens<TWexBoxNetDrive>>();
  drive->RecordSaves = true;
  std::vector<std::string> events;
  drive->OnAccessDenied = [&](TObject*) { events.push_back("denied"); };
  drive->OnConnected = [&](TObject*) { events.push_back("connected"); };
  // A loopback port that is free when chosen, used as both the callback address and the listener
  // port.
  const int port = test::ClosedLoopbackPort();
  const std::string callback = "http://127.0.0.1:" + std::to_string(port);
  drive->App()->SetKey("k");
  drive->App()->SetCallBackURL(callback);
  drive->App()->CallBackPort = port;
  drive->SetAuthBrowser(browser.get());

  // The first pass is denied and the second granted. Both must start and then stop the same
  // listener.
  for (const bool granted : {false, true}) {
    SCOPED_TRACE(granted ? "granted" : "denied");
    events.clear();
    drive->DoAuth();
    ASSERT_NE(drive->HttpServer(), nullptr);
    EXPECT_TRUE(drive->HttpServer()->Active());
    EXPECT_EQ(drive->HttpServer()->BoundPort(), port);
    const std::string state = test::QueryValue(script.Navigations().back(), "state");
    // A redirect whose state does not match raises no event and leaves the listener running.
    script.FireNavigation(callback + "/?code=c&state=foreign");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(drive->HttpServer()->Active());
    script.FireNavigation(callback +
                          (granted ? "/?code=c&state=" : "/?error=access_denied&state=") + state);
    EXPECT_EQ(events, std::vector<std::string>{granted ? "connected" : "denied"});
    EXPECT_FALSE(drive->HttpServer()->Active());
  }
  EXPECT_EQ(drive->Saved.back(), "AT|RT");
  // Only the key was set, so client_secret goes out empty.
  EXPECT_EQ(fake.Request(0).Body,
            "code=c&client_id=k&client_secret=&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                std::to_string(port) + "&grant_type=authorization_code");
  // A new sign-in after a completed one starts the listener again.
  drive->DoAuth();
  EXPECT_TRUE(drive->HttpServer()->Active());
  drive.reset();
  auto server = MakeComponent<TIdHTTPServer>();
  server->DefaultPort = port;
  // Binding a new server to the same port succeeds only once destroying the component has released
  // it.
  EXPECT_NO_THROW(server->SetActive(true));  // the port is free again
}

}  // namespace
}  // namespace box
}  // namespace nephora
