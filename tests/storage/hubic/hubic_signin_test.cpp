// The Hubic sign-in: the window sign-in conformance, the consent address, the client's Basic
// authentication on the exchange, and the local server that answers loopback callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "platform/net/HttpServer.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Browser.h"
#include "storage/hubic/CloudHubic.h"
#include "support/FakePresets.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/WindowSignInConformance.h"
#include "support/WithTokens.h"

namespace nephora {

namespace test {

// Traits for the shared window sign-in conformance suite: the token endpoint's host and path, that
// a loopback listener is expected, and the exact form body of the code exchange.
struct HubicWindowSignIn : AppCallBackWindowSignInTraits<hubic::TWexHubic> {
  static constexpr const char* TokenHost = "api.hubic.com";
  static constexpr const char* TokenPath = "/oauth/token";
  static constexpr bool LoopbackListener = true;
  // The body carries the code, redirect_uri and grant type but no client_id or client_secret; the
  // client credentials travel in the Basic Authorization header instead, as the redirect test
  // below checks.
  static std::string ExchangeBody() {
    return "code=4%2Fab%20c&redirect_uri=" + kAppCallBackEncoded + "&grant_type=authorization_code";
  }
};

// Instantiates the window sign-in conformance suite for Hubic with these traits.
NEPHORA_CONFORMANCE(Hubic, WindowSignInConformance, HubicWindowSignIn);

}  // namespace test

namespace hubic {
namespace {

using test::FakeReply;
using test::FakeService;
using test::HubicPreset;

// Fixture over a token-recording Hubic component whose callback is a loopback address on port_, so
// every DoAuth here is expected to start the local server; script_ records the browser's
// navigations and can fire redirects back.
class HubicSignInTest : public test::SignInTest<test::WithTokens<TWexHubic>> {
 protected:
  void SetUp() override {
    SignInTest::SetUp();
    // The key and secret hold non-ASCII bytes and a space, so the tests see their percent encoding
    // in the consent address and their Base64 form in the Basic header.
    component_->App()->SetKey("cl\xC3\xA9 id");
    component_->App()->SetSecret("s\xC3\xBC");
    component_->App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(port_) + "/");
    // With RecordSaves each token save is appended to Saved as "access|refresh", which the
    // redirect test compares.
    component_->RecordSaves = true;
    browser_control_ = MakeComponent<TWebBrowser>();
    component_->SetAuthBrowser(browser_control_.get());
  }
  void TearDown() override {
    // The component is destroyed first, while the browser it was handed still exists; its
    // destructor frees the loopback port before the base teardown.
    component_.reset();
    browser_control_.reset();
    SignInTest::TearDown();
  }
  /// Starts a sign-in in AuthBrowser; answers the state sent.
  std::string Start() {
    // DoAuth navigates the browser to the consent address; the state is read from the last
    // navigation's query, or left empty when nothing was navigated, so a failed expectation does
    // not also index an empty list.
    component_->DoAuth();
    EXPECT_FALSE(script_.Navigations().empty());
    return script_.Navigations().empty() ? std::string()
                                         : test::QueryValue(script_.Navigations().back(), "state");
  }
  std::string CallBack() const { return component_->App()->CallBackURL(); }
  // Probes the loopback port with a plain GET; LoopbackGet answers "<no connection>" when nothing
  // listens, so any other reply means the server is up.
  bool Listening() const { return test::LoopbackGet(port_, "/?probe=1") != "<no connection>"; }

  test::ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> browser_control_;
};

TEST_F(HubicSignInTest, TheConsentAddressCarriesTheEncodedClientAndTheState) {
  const std::string state = Start();
  EXPECT_EQ(state.size(), 32u);
  // The scopes are joined by commas, each encoded as %2C, and the redirect_uri is the encoded
  // loopback callback.
  EXPECT_EQ(script_.Navigations().back(),
            "https://api.hubic.com/oauth/auth/?client_id=cl%C3%A9%20id&redirect_uri=" +
                URLEncode(CallBack()) +
                "&response_type=code&scope=usage.r%2Caccount.r%2CgetAllLinks.r%2Ccredentials.r%"
                "2CsponsorCode.r%2Cactivate.w%2Csponsored.r%2Clinks.drw&state=" +
                state);
  EXPECT_NE(Start(), state);  // new each time
}

// The code is read by name, whatever the order of the parameters, and the exchange carries
// the client's Basic authentication; then the events, the save, and the server stops.
TEST_F(HubicSignInTest, ARedirectExchangesTheCodeAndStopsTheServer) {
  // The fake answers the single token POST with both tokens; any other request would show up in
  // RequestCount.
  FakeService fake{HubicPreset::Options()};
  fake.On("POST", HubicPreset::Token)
      .Reply(FakeReply::Json(200, R"({"access_token": "AT", "refresh_token": "RT"})"));
  const std::string state = Start();
  // A loopback callback makes DoAuth create the server and start accepting connections.
  ASSERT_NE(component_->HttpServer(), nullptr);
  EXPECT_TRUE(Listening());

  // State comes before code and an unknown parameter x follows, so the code must be found by name;
  // c%2B1%3D decodes to c+1=, which Auth holds, and the exchange sends it encoded again.
  script_.FireNavigation(CallBack() + "?state=" + state + "&code=c%2B1%3D&x=y");
  // The events are delivered through the main queue, so it is drained before they are checked.
  test::DrainMainQueue();
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(component_->Auth(), "c+1=");
  EXPECT_EQ(component_->Access(), "AT");
  EXPECT_EQ(component_->Refresh(), "RT");
  // DoAuth saves the cleared tokens, the outcome the new ones.
  EXPECT_EQ(component_->Saved, (std::vector<std::string>{"|", "AT|RT"}));
  ASSERT_EQ(fake.RequestCount(), 1u);
  EXPECT_EQ(fake.Request(0).Body, "code=c%2B1%3D&redirect_uri=" + URLEncode(CallBack()) +
                                      "&grant_type=authorization_code");
  EXPECT_EQ(fake.Request(0).Header("Authorization"),
            "Basic " + Base64Encode("cl\xC3\xA9 id:s\xC3\xBC"));

  ASSERT_NE(component_->HttpServer(), nullptr);  // kept for the next sign-in
  EXPECT_FALSE(component_->HttpServer()->Active());
  EXPECT_FALSE(Listening());
  fake.Verify();
}

TEST_F(HubicSignInTest, ADenialAlsoStopsTheServerAndTheNextSignInStartsItAgain) {
  const std::string state = Start();
  // The same denial arrives twice; only one "denied" event results, and the server is already down
  // after it.
  script_.FireNavigation(CallBack() + "?error=access_denied&state=" + state);
  script_.FireNavigation(CallBack() + "?error=access_denied&state=" + state);
  test::DrainMainQueue();
  EXPECT_EQ(events_, (std::vector<std::string>{"denied"}));
  EXPECT_FALSE(Listening());

  // A fresh sign-in on the same component starts listening on the port again.
  Start();
  EXPECT_TRUE(Listening());
}

TEST_F(HubicSignInTest, OnlyALoopbackCallBackStartsTheServer) {
  struct Case {
    const char* name;
    std::string callback;
    bool listens;
  } const cases[] = {
      {"127.0.0.1", "http://127.0.0.1:" + std::to_string(port_) + "/", true},
      {"localhost", "http://localhost:" + std::to_string(port_) + "/", true},
      {"another host", "https://app.example/cb", false},
      {"loopback only in the path", "https://app.example/127.0.0.1/localhost", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hubic = MakeComponent<TWexHubic>();
    hubic->App()->SetKey("k");
    hubic->App()->SetCallBackURL(c.callback);
    // CallBackPort is set to port_ in every case, so the Listening probe targets the same port
    // even when the callback address names none.
    hubic->App()->CallBackPort = port_;
    hubic->SetAuthBrowser(browser_control_.get());
    hubic->DoAuth();
    // A non-loopback callback creates no server object at all, not merely an inactive one.
    EXPECT_EQ(hubic->HttpServer() != nullptr, c.listens);
    EXPECT_EQ(Listening(), c.listens);
    hubic.reset();
    EXPECT_FALSE(Listening());  // the destructor frees the port
  }
}

// The component reports its class name and version string.
TEST(HubicComponent, ClassAndVersion) {
  auto hubic = MakeComponent<TWexHubic>();
  EXPECT_EQ(hubic->ClassName(), "TWexHubic");
  EXPECT_EQ(hubic->Version(), "1.0.1.0");
}

}  // namespace
}  // namespace hubic
}  // namespace nephora
