// The Flickr sign-in: the kit's OAuth 1.0a conformance suite, the request-token leg with its
// callback, the authorize address, and the access-token reply read by field position.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/values/DateUtils.h"
#include "platform/net/Http.h"
#include "social/flickr/CloudFlickr.h"
#include "support/FakePresets.h"
#include "support/FixedClock.h"
#include "support/OAuth1SignInConformance.h"

namespace nephora::test {

struct FlickrOAuth1SignIn {
  using Component = flickr::TWexFlickr;
  static FakeService::Options Hosts() { return FlickrPreset::Options(); }
  static constexpr const char* RequestTokenPath = FlickrPreset::RequestToken;
  static constexpr const char* AccessTokenPath = FlickrPreset::AccessToken;
  static void Configure(Component& C, int Port) {
    C.App()->SetKey(kOAuth1AppKey);
    C.App()->SetSecret(kOAuth1AppSecret);
    C.App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(Port));
  }
  static void SetExternalBrowser(Component& C, bool Value) { C.ExternalBrowser = Value; }
  // The service's field order: the tokens are the second and third of five.
  static std::string GrantedReply() {
    return "fullname=Ann%20B&oauth_token=AT&oauth_token_secret=AS&user_nsid=12%40N07&username=ann";
  }
  static constexpr bool ChecksKey = false;
};

NEPHORA_CONFORMANCE(Flickr, OAuth1SignInConformance, FlickrOAuth1SignIn);

namespace {

using FlickrSignIn = OAuth1SignInConformance<FlickrOAuth1SignIn>;

// DoAuth ends the browser session, names the callback in the first leg (signed, with the
// clock's Unix seconds even where daylight time shifts by half an hour), asks for "delete"
// permission, and keeps the stored tokens.
TEST_F(FlickrSignIn, TheRequestTokenLegAndTheAuthorizeAddress) {
  const ScopedTimeZone zone("Australia/Lord_Howe");
  const FixedClock clock(UnixToDateTime(1421305200));  // 2015-01-15, daylight time there
  FakeService fake(FlickrPreset::Options());
  ScriptRequestToken(fake);
  Component()->SetTokens("stored");
  const std::uint64_t ended = HttpBrowserSessionsEnded();
  SignIn(osSystemBrowser, nullptr);
  EXPECT_EQ(HttpBrowserSessionsEnded(), ended + 1);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0],
            "https://www.flickr.com/services/oauth/authorize?oauth_token=RT&perms=delete");
  EXPECT_EQ(Component()->Access(), "stored");
  const auto verdicts = OAuthLibVerify(fake.Requests(), {{kOAuth1AppSecret, ""}});
  ASSERT_EQ(verdicts.size(), 1u) << "python3-oauthlib did not answer";
  EXPECT_TRUE(verdicts[0].Ok) << verdicts[0].Base;
  EXPECT_EQ(verdicts[0].Param("oauth_callback"), "http://127.0.0.1:" + std::to_string(port_));
  EXPECT_EQ(verdicts[0].Param("oauth_timestamp"), "1421305200");
  EXPECT_EQ(verdicts[0].OAuth.count("oauth_token"), 0u);
}

// The access-token reply is read by field position, whatever the names: five fields or more
// sign in, fewer end as denied with nothing stored.
TEST_F(FlickrSignIn, TheAccessTokenReplyIsReadByFieldPosition) {
  struct Case {
    const char* name;
    std::string reply;
    std::vector<std::string> events;
    std::string access;
    std::string secret;
  } const cases[] = {
      {"the service's order",
       FlickrOAuth1SignIn::GrantedReply(),
       {"token", "connected"},
       "AT",
       "AS"},
      {"other names, same places",
       "fullname=A&xauth_token=AT&xauth_token_secret=AS&user_nsid=oauth_token&username=u",
       {"token", "connected"},
       "AT",
       "AS"},
      {"four fields",
       "fullname=A&oauth_token=AT&oauth_token_secret=AS&user_nsid=1",
       {"denied"},
       "",
       ""},
      {"no oauth_token",
       "fullname=A&token=AT&token_secret=AS&user_nsid=1&username=u",
       {"denied"},
       "",
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeService fake(FlickrPreset::Options());
    ScriptRequestToken(fake);
    ScriptAccessToken(fake, OAuth1FormReply(200, k.reply));
    events_.clear();
    Component()->SetTokens("");
    Component()->SetAccessSecret("");
    SignIn(osSystemBrowser, OAuth1Consent());
    PumpEvents(k.events.size());
    EXPECT_EQ(events_, k.events);
    EXPECT_EQ(Component()->Access(), k.access);
    EXPECT_EQ(Component()->AccessSecret(), k.secret);
    EXPECT_FALSE(ListenerActive());
  }
}

}  // namespace
}  // namespace nephora::test
