// The Twitter sign-in: the kit's OAuth 1.0a conformance suite, the authorization address and
// the defaults.

#include <gtest/gtest.h>

#include <string>

#include "social/twitter/CloudTwitter.h"
#include "support/FakePresets.h"
#include "support/OAuth1SignInConformance.h"

namespace nephora::test {

// Traits the OAuth1 sign-in suite reads: the fake's hosts, the token paths, how to give the
// component a key, a secret and a callback on the suite's port, and how to switch ExternalBrowser.
struct TwitterOAuth1SignIn {
  using Component = twitter::TWexTwitter;
  static FakeService::Options Hosts() { return TwitterPreset::Options(); }
  static constexpr const char* RequestTokenPath = TwitterPreset::RequestToken;
  static constexpr const char* AccessTokenPath = TwitterPreset::AccessToken;
  static void Configure(Component& C, int Port) {
    C.App()->SetKey(kOAuth1AppKey);
    C.App()->SetSecret(kOAuth1AppSecret);
    // The callback URL carries the port the suite passes in.
    C.App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(Port));
  }
  static void SetExternalBrowser(Component& C, bool Value) { C.ExternalBrowser = Value; }
};

// Instantiates the shared OAuth1 sign-in suite for the Twitter component with these traits.
NEPHORA_CONFORMANCE(Twitter, OAuth1SignInConformance, TwitterOAuth1SignIn);

namespace {

using TwitterSignIn = OAuth1SignInConformance<TwitterOAuth1SignIn>;

TEST_F(TwitterSignIn, TheAuthorizationAddressCarriesTokenCallbackAndForceLogin) {
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "ForceLogin" : "no ForceLogin");
    FakeService fake(TwitterPreset::Options());
    ScriptRequestToken(fake);
    Component()->ForceLogin = force;
    // Signing in with the system browser opens the authorization address, and the test reads the
    // last address opened.
    SignIn(osSystemBrowser, nullptr);
    // The callback is percent-encoded into the query, and force_login=true is appended only when
    // ForceLogin is set.
    const std::string expected =
        "https://api.twitter.com/oauth/authorize?oauth_token=RT"
        "&oauth_callback=http%3A%2F%2F127.0.0.1%3A" +
        std::to_string(port_) + (force ? "&force_login=true" : "");
    EXPECT_EQ(opened_.back(), expected);
    EXPECT_EQ(Component()->AuthorizeURL(), expected);
  }
}

TEST(TwitterComponent, Defaults) {
  const auto twitter = MakeComponent<twitter::TWexTwitter>();
  EXPECT_EQ(twitter->App()->CallBackURL(), "http://127.0.0.1");
  EXPECT_EQ(twitter->App()->CallBackPort, 80);
  EXPECT_EQ(twitter->App()->Service, "Twitter");
  EXPECT_FALSE(twitter->App()->DevURL.empty());
  EXPECT_EQ(twitter->Version(), "1.5.1.0");
  EXPECT_FALSE(twitter->ExternalBrowser);
  EXPECT_FALSE(twitter->ForceLogin);
  EXPECT_EQ(twitter->Listener(), nullptr);
  EXPECT_FALSE(twitter->RefreshAccess());
  // Logout raises nothing here, and the checks after it still see the defaults.
  twitter->Logout();  // does nothing
  // Each configuration length is -1 until the configuration is read from the service.
  EXPECT_EQ(twitter->Configuration()->ShortURLLengthHTTPS(), -1);
  EXPECT_EQ(twitter->Configuration()->DMMaxLength(), -1);
  EXPECT_NE(twitter->Profile()->Status(), nullptr);
  EXPECT_EQ(twitter->ClassName(), "TWexTwitter");
}

}  // namespace
}  // namespace nephora::test
