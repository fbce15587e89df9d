/*
 * Tests the OAuth 2.0 helpers: MatchOAuth2Redirect accepts a browser address only when it lands on
 * the configured redirect and then exposes its parameters, and DecodeOAuth2TokenReply classifies a
 * token reply and extracts the tokens or the error text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/signin/CloudOAuth2.h"

namespace nephora {
namespace {

// Scheme and host compare without case and an explicit default port equals none, while the path
// must match exactly; lookalike hosts, user info, a redirect hidden in a query or fragment, and
// addresses without a scheme are refused.
TEST(OAuth2Redirect, MatchesSchemeHostPortAndPathExactly) {
  const char* redirect = "https://app.example.com/done";
  struct Case {
    const char* url;
    bool match;
  } const cases[] = {
      {"https://app.example.com/done?code=1", true},
      {"HTTPS://App.Example.COM/done#access_token=1", true},
      {"https://app.example.com:443/done", true},
      {"http://app.example.com/done?code=1", false},        // another scheme
      {"https://app.example.com:8443/done?code=1", false},  // another port
      {"https://app.example.com/done/more?code=1", false},  // a longer path
      {"https://app.example.com/Done?code=1", false},       // paths keep their case
      {"https://app.example.com.evil.test/done?code=1", false},
      {"https://evil.test/?u=https://app.example.com/done", false},
      {"https://app.example.com@evil.test/done", false},  // user info
      {"https://evil.test/done#https://app.example.com/done", false},
      {"app.example.com/done", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(MatchOAuth2Redirect(c.url, redirect).has_value(), c.match);
  }
  // An address without a path is the root.
  EXPECT_TRUE(MatchOAuth2Redirect("http://127.0.0.1:8888/?code=x", "http://127.0.0.1:8888"));
  // The port still counts when the redirect has no path.
  EXPECT_FALSE(MatchOAuth2Redirect("http://127.0.0.1:8889/?code=x", "http://127.0.0.1:8888"));
}

TEST(OAuth2Redirect, ReadsParametersByNameFromTheQueryThenTheFragment) {
  // The name state appears in both parts, one value uses + and %2F, and flag has no '=' at all.
  const auto r = MatchOAuth2Redirect(
      "https://app.example.com/done?code=4%2Fab+c&state=s1&empty=&flag"
      "#access_token=A%26B&state=s2&token_type=bearer",
      "https://app.example.com/done");
  ASSERT_TRUE(r.has_value());
  struct Case {
    const char* name;
    bool has;
    const char* value;
  } const cases[] = {
      {"code", true, "4/ab c"},      {"state", true, "s1"},  // the query comes first
      {"access_token", true, "A&B"}, {"token_type", true, "bearer"},
      {"empty", true, ""},           {"flag", true, ""},
      {"error", false, ""},          {"Code", false, ""},  // names keep their case
  };
  // Values are percent-decoded with + as a blank, a name without '=' is present with an empty
  // value, and an absent name reads as empty while Has reports false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r->Has(c.name), c.has);
    EXPECT_EQ(r->Value(c.name), c.value);
  }
}

TEST(OAuth2TokenReply, IsDecodedOnce) {
  struct Case {
    const char* name;
    std::string reply;
    TOAuth2Tokens::TReplyShape shape;
    const char* access;
    const char* refresh;
    const char* error = "";
    const char* description = "";
  } const cases[] = {
      {"tokens", R"({"access_token":"A","refresh_token":"R","expires_in":3600})",
       TOAuth2Tokens::rsObject, "A", "R"},
      {"byte-order mark", "\xEF\xBB\xBF{\"access_token\":\"A\"}", TOAuth2Tokens::rsObject, "A", ""},
      {"text around the object", "junk {\"access_token\":\"A\"} junk", TOAuth2Tokens::rsObject, "A",
       ""},
      {"error object", R"({"error":"invalid_grant"})", TOAuth2Tokens::rsObject, "", "",
       "invalid_grant"},
      {"error with description",
       R"({"error":"invalid_client","error_description":"Client authentication failed"})",
       TOAuth2Tokens::rsObject, "", "", "invalid_client", "Client authentication failed"},
      {"array", "[1,2]", TOAuth2Tokens::rsOtherJSON, "", ""},
      {"not JSON", "oops", TOAuth2Tokens::rsNotJSON, "", ""},
      {"empty", "", TOAuth2Tokens::rsNotJSON, "", ""},
  };
  // A leading byte-order mark and text around the object are tolerated; Granted depends only on a
  // non-empty access token, and error replies leave both tokens empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TOAuth2Tokens t = DecodeOAuth2TokenReply(c.reply);
    EXPECT_EQ(t.Reply, c.shape);
    EXPECT_EQ(t.Access, c.access);
    EXPECT_EQ(t.Refresh, c.refresh);
    EXPECT_EQ(t.Error, c.error);
    EXPECT_EQ(t.ErrorDescription, c.description);
    EXPECT_EQ(t.Granted(), std::string(c.access) != "");
  }
}

}  // namespace
}  // namespace nephora
