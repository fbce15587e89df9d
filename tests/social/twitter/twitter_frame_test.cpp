// The header-signed request frame against the Twitter fake, whose signature check is
// python3-oauthlib's, and the calls of the frame: the token test and the rate limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "social/twitter/TwitterClientTest.h"
#include "support/FakePresets.h"

namespace nephora::test {
namespace {

using TwitterFrame = TwitterClientTest;

TEST_F(TwitterFrame, SignedCallsPassTheOracleForAwkwardValues) {
  // Each awkward value is sent in a GET query and in a POST query and form. The oracle must accept
  // every signature, and the wire must use OAuth percent-encoding: blanks become %20 rather than
  // "+", "~" stays as it is, and "+" becomes %2B.
  struct Case {
    const char* name;
    std::string value;
    std::string onWire;
  } const cases[] = {
      {"tilde", "~", "~"},
      {"plus", "+", "%2B"},
      {"blanks", " a  b ", "%20a%20%20b%20"},
      {"ampersand", "&", "%26"},
      {"equals", "a=b", "a%3Db"},
      {"percent", "100%", "100%25"},
      {"utf-8", "\xC3\xA9t\xC3\xA9 \xF0\x9D\x84\x9E", "%C3%A9t%C3%A9%20%F0%9D%84%9E"},
  };
  fake_.On("GET", "/1.1/echo.json").Serve([](const RecordedRequest&) {
    return FakeReply::Json(200, R"({"id_str":"1"})");
  });
  fake_.On("POST", "/1.1/post.json").Serve([](const RecordedRequest&) {
    return FakeReply::Json(200, R"({"id_str":"2"})");
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwitterFrameProbe::TSignedCall get;
    get.Url = client_->APIBase + "echo.json";
    // Query pairs keep the order given, as the target check below shows.
    get.Query = {{"q", c.value}, {"count", "5"}};
    EXPECT_EQ(client_->SendSigned(get).Status, 200);

    TwitterFrameProbe::TSignedCall post;
    post.Verb = "POST";
    post.Url = client_->APIBase + "post.json";
    post.Query = {{"id", c.value}};
    // "z" precedes "status" and stays first on the wire, so the form body is not sorted.
    post.Form = {{"z", "1"}, {"status", c.value}};
    EXPECT_EQ(client_->SendSigned(post).Status, 200);

    const auto requests = fake_.Requests();
    ASSERT_GE(requests.size(), 2u);
    // The last two recorded requests belong to this round: the GET first, then the POST.
    const RecordedRequest& g = requests[requests.size() - 2];
    const RecordedRequest& p = requests.back();
    EXPECT_EQ(g.Target, "/1.1/echo.json?q=" + c.onWire + "&count=5");
    EXPECT_EQ(p.Target, "/1.1/post.json?id=" + c.onWire);
    EXPECT_EQ(p.Body, "z=1&status=" + c.onWire);  // in the order given
    EXPECT_EQ(p.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The Authorization header starts with the consumer key, whose blank is encoded as %20 while
    // its "~" stays literal.
    EXPECT_EQ(g.Header("Authorization").rfind("OAuth oauth_consumer_key=\"frame%20key~\",", 0), 0u)
        << g.Header("Authorization");
  }
  ExpectAllSigned();
  ExpectCleanLog();
}

TEST_F(TwitterFrame, GetAccountInfoFillsProfileOnlyFromAGoodReply) {
  // Any reply with an errors member, even an empty one under 200, or a reply that is not JSON,
  // leaves Profile untouched. A 200 without errors is read into Profile, and the call is true only
  // if a screen name came back, so the last case clears ScreenName and still fails.
  struct Case {
    const char* name;
    FakeReply reply;
    bool result;
    std::string screenName;  // Profile's afterwards
  } const cases[] = {
      {"profile", FakeReply::Json(200, R"({"id_str":"77","screen_name":"ann","name":"Ann"})"), true,
       "ann"},
      {"errors",
       FakeReply::Json(401, R"({"errors":[{"code":89,"message":"Invalid or expired token."}]})"),
       false, "kept"},
      {"errors with 200", FakeReply::Json(200, R"({"errors":[],"screen_name":"x"})"), false,
       "kept"},
      {"not JSON", FakeReply::Text(503, "Over capacity"), false, "kept"},
      {"no screen name", FakeReply::Json(200, R"({"id_str":"5"})"), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_->Profile()->ScreenName = "kept";
    // Two replies are queued because GetAccountInfo and TestTokens each make one request.
    fake_.On("GET", TwitterPreset::VerifyCredentials).Reply(c.reply).Reply(c.reply);
    EXPECT_EQ(client_->GetAccountInfo(), c.result);
    EXPECT_EQ(client_->TestTokens(), c.result) << "TestTokens is GetAccountInfo";
    EXPECT_EQ(client_->Profile()->ScreenName, c.screenName);
    if (c.result) {
      // The numeric ID is read from the id_str string "77".
      EXPECT_EQ(client_->Profile()->ID, 77u);
      EXPECT_EQ(client_->Profile()->Name, "Ann");
    }
  }
  // Every request in every case went to verify-credentials with GET.
  for (const auto& r : fake_.Requests()) {
    EXPECT_EQ(r.Target, TwitterPreset::VerifyCredentials);
    EXPECT_EQ(r.Method, "GET");
  }
  ExpectAllSigned();
  ExpectCleanLog();
}

// The pre-set values test what a reply overwrites. Statuses-show has no row in the reply, so it
// keeps 77 and 66, while the banner limit is replaced by 180.
TEST_F(TwitterFrame, GetAppRateLimitReadsTheTableAndKeepsMissingResources) {
  auto& limits = *client_->AppRateLimit();
  limits.StatusesShowLimit = 77;
  limits.StatusesShowRemaining = 66;
  limits.UserProfileBannerLimit = 55;
  fake_.On("GET", TwitterPreset::RateLimitStatus)
      .Reply(FakeReply::Json(200, R"({"resources":{
        "users":{"/users/lookup":{"limit":900,"remaining":899},
                 "/users/search":{"limit":"x","remaining":3},
                 "/users/profile_banner":{"limit":180,"remaining":170}},
        "statuses":{"/statuses/home_timeline":{"limit":15,"remaining":14},
                    "/statuses/user_timeline":{"limit":900,"remaining":1},
                    "/statuses/lookup":{"limit":300,"remaining":2},
                    "/statuses/retweets/:id":{"limit":75,"remaining":74}},
        "search":{"/search/tweets":{"limit":180,"remaining":179}}}})"))
      .Reply(FakeReply::Json(200, R"({"resources":{"users":{}}})"));
  client_->GetAppRateLimit();
  const struct {
    const char* name;
    // The users/search limit "x" is not a number and reads as 0, while its remaining count of 3 is
    // still taken.
    std::int32_t value, expected;
  } rows[] = {
      {"UserProfileLookupLimit", limits.UserProfileLookupLimit, 900},
      {"UserProfileLookupRemaining", limits.UserProfileLookupRemaining, 899},
      {"UserProfileSearchLimit", limits.UserProfileSearchLimit, 0},
      {"UserProfileSearchRemaining", limits.UserProfileSearchRemaining, 3},
      {"UserProfileBannerLimit", limits.UserProfileBannerLimit, 180},
      {"UserProfileBannerRemaining", limits.UserProfileBannerRemaining, 170},
      {"StatusesHomeTimeLineLimit", limits.StatusesHomeTimeLineLimit, 15},
      {"StatusesHomeTimeLineRemaining", limits.StatusesHomeTimeLineRemaining, 14},
      {"StatusesUserTimeLineLimit", limits.StatusesUserTimeLineLimit, 900},
      {"StatusesUserTimeLineRemaining", limits.StatusesUserTimeLineRemaining, 1},
      {"StatusesLookupLimit", limits.StatusesLookupLimit, 300},
      {"StatusesLookupRemaining", limits.StatusesLookupRemaining, 2},
      {"StatusesRetweetsLimit", limits.StatusesRetweetsLimit, 75},
      {"StatusesRetweetsRemaining", limits.StatusesRetweetsRemaining, 74},
      {"StatusesShowLimit", limits.StatusesShowLimit, 77},
      {"StatusesShowRemaining", limits.StatusesShowRemaining, 66},
      {"UserSearchLimit", limits.UserSearchLimit, 180},
      {"UserSearchRemaining", limits.UserSearchRemaining, 179},
  };
  for (const auto& row : rows) EXPECT_EQ(row.value, row.expected) << row.name;

  client_->GetAppRateLimit();  // every resource missing: nothing changes
  EXPECT_EQ(limits.UserProfileLookupLimit, 900);
  EXPECT_EQ(limits.UserSearchRemaining, 179);
  // The first request asks for the three resource families, with the commas sent as %2C.
  EXPECT_EQ(fake_.Request(0).Target,
            std::string(TwitterPreset::RateLimitStatus) + "?resources=users%2Csearch%2Cstatuses");
  ExpectAllSigned();
}

}  // namespace
}  // namespace nephora::test
