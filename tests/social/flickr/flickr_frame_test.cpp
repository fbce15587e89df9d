/*
 * Tests the Flickr request frame: how REST calls are built, encoded, signed and judged, plus
 * component defaults, logout and published properties. The FlickrFrame fixture uses an app key
 * with a space, an app secret with & and a token secret with ~, so that any slip in encoding or
 * signing shows. ReplyAlways makes the fake answer every GET and POST to the REST path with one
 * body. Query values are read decoded through FlickrQueryValue. Signatures are judged by
 * python3-oauthlib through OAuthLibVerify. The logging test scans the log file for the token, the
 * token secret and the signatures.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/signin/CloudOAuth1_p.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Forms.h"
#include "social/flickr/CloudFlickr.h"
#include "social/flickr/CloudFlickrMethods_p.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/OAuth1Oracle.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::flickr {
namespace {

using test::FakeReply;
using test::FlickrPreset;

/// The component with its access token and secret settable.
using FlickrFrameProbe = test::WithTokens<TWexFlickr>;

/// The value of the first query parameter Name of a request target, decoded; "<none>" when
/// it is absent.
std::string FlickrQueryValue(const std::string& Target, const std::string& Name) {
  for (const auto& [name, value] : nephora::internal::OAuthQueryParams(Target))
    if (name == Name) return value;
  // Reached only when no parameter has that name.
  return "<none>";
}

class FlickrFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    flickr_ = MakeComponent<FlickrFrameProbe>();
    flickr_->App()->SetKey("app key");
    flickr_->App()->SetSecret("app&secret");
    flickr_->SetTokens("72157-token");
    flickr_->SetAccessSecret("token~secret");
  }
  /// One REST reply for every call of the test.
  void ReplyAlways(const std::string& Body) {
    // Serve answers every call, so one setup covers all the GET and POST calls of a test.
    for (const char* verb : {"GET", "POST"})
      fake_.On(verb, FlickrPreset::Rest).Serve([Body](const test::RecordedRequest&) {
        return FakeReply::Json(200, Body);
      });
  }

  test::FakeService fake_{FlickrPreset::Options()};
  std::unique_ptr<FlickrFrameProbe> flickr_;
};

// A reply is returned only when it is a JSON object whose stat is ok in any case: OK passes, okay,
// empty or missing fails. An array, HTML or an empty body gives null. LastRequestData holds the
// raw body whether the reply passed or not.
TEST_F(FlickrFrame, TheReplyTestAndLastRequestData) {
  struct Case {
    const char* name;
    std::string body;
    bool passes;
  } const cases[] = {
      {"ok", R"({"stat":"ok"})", true},
      {"OK with data", R"({"user":{"id":"1"},"stat":"OK"})", true},
      {"fail", R"({"stat":"fail","code":98,"message":"Invalid auth token"})", false},
      {"no stat, with data", R"({"user":{"id":"1"}})", false},
      {"empty stat", R"({"stat":""})", false},
      {"stat not ok", R"({"stat":"okay"})", false},
      {"array", R"([{"stat":"ok"}])", false},
      {"not JSON", "<html>busy</html>", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool post : {false, true}) {
      // Reply scripts one answer for the next call of that verb, so each case sets one up before
      // its call.
      fake_.On(post ? "POST" : "GET", FlickrPreset::Rest).Reply(FakeReply::Json(200, c.body));
      const std::unique_ptr<TJSONObject> reply =
          post ? flickr_->PerformPostURL("flickr.test.echo", nullptr)
               : flickr_->PerformGetURL("flickr.test.echo", nullptr);
      EXPECT_EQ(reply != nullptr, c.passes);
      EXPECT_EQ(flickr_->LastRequestData(), c.body);
    }
  }
}

TEST_F(FlickrFrame, GetAndPostCarryEveryValueEncodedOnce) {
  ReplyAlways(R"({"stat":"ok"})");
  // The values cover the unreserved ~, + and space, the reserved & and =, a literal %41 that must
  // not be decoded, and UTF-8 text. Each must come back decoded exactly once.
  const std::string values[] = {"~", "+",     "a b",  "&",
                                "=", "a=b&c", "x%41", "caf\xC3\xA9 \xE2\x82\xAC"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    TStringList params;
    params.Add("title=" + value);
    // Sending description= lets the next checks see that an empty value is left out.
    params.Add("description=");  // an empty value is neither sent nor signed
    for (const bool post : {false, true}) {
      const std::size_t before = fake_.RequestCount();
      const auto reply = post ? flickr_->PerformPostURL("flickr.photos.setMeta", &params)
                              : flickr_->PerformGetURL("flickr.photos.setMeta", &params);
      ASSERT_NE(reply, nullptr);
      const test::RecordedRequest r = fake_.Request(before);
      EXPECT_EQ(r.Method, post ? "POST" : "GET");
      EXPECT_EQ(r.Path(), FlickrPreset::Rest);
      EXPECT_EQ(FlickrQueryValue(r.Target, "title"), value);
      EXPECT_EQ(FlickrQueryValue(r.Target, "description"), "<none>");
      EXPECT_EQ(FlickrQueryValue(r.Target, "method"), "flickr.photos.setMeta");
      EXPECT_EQ(FlickrQueryValue(r.Target, "format"), "json");
      EXPECT_EQ(FlickrQueryValue(r.Target, "nojsoncallback"), "1");
      EXPECT_EQ(FlickrQueryValue(r.Target, "oauth_token"), "72157-token");
      EXPECT_EQ(FlickrQueryValue(r.Target, "oauth_consumer_key"), "app key");
      // The query holds only what the RFC 3986 encoding writes: no value went in raw.
      const std::string query = r.Target.substr(r.Target.find('?') + 1);
      EXPECT_TRUE(nephora::internal::IsOAuthEncodedText(query)) << query;
      if (post) {
        EXPECT_EQ(r.Body, "");
        const std::string header = r.Header("Authorization");
        // rfind at position 0 is a starts-with check.
        EXPECT_EQ(header.rfind("OAuth ", 0), 0u) << header;
        EXPECT_NE(header.find("oauth_token=\"72157-token\""), std::string::npos);
        // Inside the header the signature is percent-encoded again, so the decoded query value is
        // re-encoded before searching for it.
        EXPECT_NE(header.find("oauth_signature=\"" +
                              nephora::internal::OAuthPercentEncode(
                                  FlickrQueryValue(r.Target, "oauth_signature")) +
                              "\""),
                  std::string::npos)
            << header;
      } else {
        // A GET carries its OAuth fields in the query alone.
        EXPECT_FALSE(r.HasHeader("Authorization"));
      }
    }
  }
}

// Checks every request with python3-oauthlib, once signed with a token and once without one.
// tokenSecrets runs parallel to the recorded requests, one entry per GET and one per POST.
TEST_F(FlickrFrame, SignedCallsPassTheOracle) {
  ReplyAlways(R"({"stat":"ok"})");
  const std::string values[] = {"~", "+",     "a b",  "&",
                                "=", "a=b&c", "x%41", "caf\xC3\xA9 \xE2\x82\xAC"};
  std::vector<std::string> tokenSecrets;
  for (const bool withToken : {true, false}) {
    if (!withToken) {
      // Clearing the token and its secret makes the second pass sign with the app secret alone.
      flickr_->SetTokens("");
      flickr_->SetAccessSecret("");
    }
    for (const std::string& value : values) {
      TStringList params;
      params.Add("title=" + value);
      params.Add("description=");
      ASSERT_NE(flickr_->PerformGetURL("flickr.photos.setMeta", &params), nullptr);
      ASSERT_NE(flickr_->PerformPostURL("flickr.photos.setMeta", &params), nullptr);
      // Two entries per value, for the GET and then the POST, in the order the fake records them.
      tokenSecrets.insert(tokenSecrets.end(), 2, withToken ? "token~secret" : "");
    }
  }
  std::vector<test::RecordedRequest> requests = fake_.Requests();
  std::vector<test::OAuth1Secrets> secrets;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    secrets.push_back({"app&secret", tokenSecrets[i]});
    // A POST's header repeats the fields of its query, which a server reads either way; the
    // oracle reads the query (the header is compared with it in the test above).
    std::erase_if(requests[i].Headers,
                  [](const auto& h) { return SameText(h.first, "Authorization"); });
  }
  const std::vector<test::OAuth1Verdict> verdicts = test::OAuthLibVerify(requests, secrets);
  ASSERT_EQ(verdicts.size(), requests.size()) << "python3-oauthlib did not answer";
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(requests[i].RequestLine);
    EXPECT_TRUE(verdicts[i].Ok) << verdicts[i].Base;
    // oauth_token must be present exactly when a token was set.
    EXPECT_EQ(verdicts[i].OAuth.count("oauth_token"), tokenSecrets[i].empty() ? 0u : 1u);
  }
}

TEST_F(FlickrFrame, WithoutAnAccessTokenNoTokenIsSent) {
  ReplyAlways(R"({"stat":"ok"})");
  {
    // With no token, neither the query nor a POST's header may name oauth_token.
    flickr_->SetTokens("");
    flickr_->SetAccessSecret("");
  }
  ASSERT_NE(flickr_->PerformGetURL("flickr.test.echo", nullptr), nullptr);
  ASSERT_NE(flickr_->PerformPostURL("flickr.test.echo", nullptr), nullptr);
  for (const test::RecordedRequest& r : fake_.Requests()) {
    EXPECT_EQ(FlickrQueryValue(r.Target, "oauth_token"), "<none>");
    EXPECT_EQ(r.Header("Authorization").find("oauth_token"), std::string::npos);
  }
}

TEST_F(FlickrFrame, EveryMethodOfTheTableGoesWithItsVerbAndName) {
  ReplyAlways(R"({"stat":"ok"})");
  // Each method in the table goes out with the verb its Post flag chooses and its own name in the
  // method field.
  for (const TFlickrMethod* method : internal::kFlickrMethods) {
    SCOPED_TRACE(method->Name);
    const std::size_t before = fake_.RequestCount();
    ASSERT_NE(flickr_->Perform(*method, nullptr), nullptr);
    const test::RecordedRequest r = fake_.Request(before);
    EXPECT_EQ(r.Method, method->Post ? "POST" : "GET");
    EXPECT_EQ(FlickrQueryValue(r.Target, "method"), method->Name);
  }
  // These two names are all in lowercase.
  EXPECT_STREQ(internal::kPhotosetsGetList.Name, "flickr.photosets.getlist");
  EXPECT_STREQ(internal::kGalleriesGetList.Name, "flickr.galleries.getlist");
}

// The timestamp must be the fixed clock's Unix seconds, whatever the local zone. A zone with a
// half-hour daylight shift catches any local-time offset added to it.
TEST_F(FlickrFrame, TheTimestampIsTheClocksUnixSecondsInAHalfHourDaylightZone) {
  // Lord Howe Island shifts by 30 minutes; on 2015-01-15 it keeps daylight time.
  const test::ScopedTimeZone zone("Australia/Lord_Howe");
  test::FixedClock clock(UnixToDateTime(1421305200));
  ReplyAlways(R"({"stat":"ok"})");
  ASSERT_NE(flickr_->PerformGetURL("flickr.test.echo", nullptr), nullptr);
  ASSERT_NE(flickr_->PerformPostURL("flickr.test.echo", nullptr), nullptr);
  for (const test::RecordedRequest& r : fake_.Requests())
    EXPECT_EQ(FlickrQueryValue(r.Target, "oauth_timestamp"), "1421305200");
}

// TestTokens calls flickr.test.login. Only an ok reply whose user has an id updates UserID.
// Otherwise both fields keep their earlier values. The cases share one component and run in order:
// the numeric id 42 becomes the text 42, and with no username the name Ann B from the case before
// stays.
TEST_F(FlickrFrame, GetAccountInfoFillsTheUser) {
  flickr_->UserID = "before";
  flickr_->UserName = "Before";
  struct Case {
    const char* name;
    const char* body;
    bool result;
    const char* id;
    const char* userName;
  } const cases[] = {
      {"no user", R"({"stat":"ok"})", false, "before", "Before"},
      {"user without id", R"({"user":{"username":{"_content":"x"}},"stat":"ok"})", false, "before",
       "Before"},
      {"failed", R"({"user":{"id":"1@N1"},"stat":"fail"})", false, "before", "Before"},
      {"user", R"({"user":{"id":"12@N07","username":{"_content":"Ann B"}},"stat":"ok"})", true,
       "12@N07", "Ann B"},
      {"numeric id, no name", R"({"user":{"id":42},"stat":"ok"})", true, "42", "Ann B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.On("GET", FlickrPreset::Rest).Reply(FakeReply::Json(200, c.body));
    EXPECT_EQ(flickr_->TestTokens(), c.result);
    EXPECT_EQ(flickr_->UserID, c.id);
    EXPECT_EQ(flickr_->UserName, c.userName);
    EXPECT_EQ(FlickrQueryValue(fake_.Requests().back().Target, "method"), "flickr.test.login");
  }
}

// The log is non-empty, which proves logging ran. Even so, it must hold neither the token, the
// token secret nor any signature in its encoded form.
TEST_F(FlickrFrame, NoTokenSecretOrSignatureReachesTheLog) {
  const test::TempFolder folder("flickr-log");
  flickr_->Logging = true;
  flickr_->LogLevel = llDetail;
  flickr_->LogFileName = folder.Path("flickr.log");
  ReplyAlways(R"({"stat":"ok"})");
  ASSERT_NE(flickr_->PerformGetURL("flickr.test.echo", nullptr), nullptr);
  ASSERT_NE(flickr_->PerformPostURL("flickr.test.echo", nullptr), nullptr);
  std::stringstream log;
  log << std::ifstream(flickr_->LogFileName).rdbuf();
  ASSERT_FALSE(log.str().empty());
  EXPECT_EQ(log.str().find("72157-token"), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("token~secret"), std::string::npos);
  for (const test::RecordedRequest& r : fake_.Requests()) {
    const std::string signature =
        nephora::internal::OAuthPercentEncode(FlickrQueryValue(r.Target, "oauth_signature"));
    EXPECT_EQ(log.str().find(signature), std::string::npos) << log.str();
  }
}

// Logout opens a new, visible, screen-centered window sized from AuthFormSettings on each call.
// After messages are processed its browser is at the Flickr logout page. The stored token stays.
TEST(FlickrComponent, DefaultsAndLogout) {
  auto flickr = MakeComponent<test::WithTokens<TWexFlickr>>();
  EXPECT_EQ(flickr->Version(), "1.0.4.0");
  EXPECT_EQ(flickr->App()->Service, "Flickr");
  EXPECT_EQ(flickr->App()->CallBackURL(), "http://127.0.0.1:8888");
  EXPECT_EQ(flickr->App()->CallBackPort, 8888);
  EXPECT_FALSE(flickr->ExternalBrowser);
  EXPECT_EQ(flickr->UserID, "");
  EXPECT_EQ(flickr->LogoutForm(), nullptr);

  flickr->AuthFormSettings()->Width = 640;
  flickr->AuthFormSettings()->Height = 480;
  flickr->SetTokens("access");
  flickr->Logout();
  TForm* first = flickr->LogoutForm();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Visible());
  EXPECT_EQ(first->Width, 640);
  EXPECT_EQ(first->Height, 480);
  EXPECT_EQ(first->Position, poScreenCenter);
  flickr->Logout();
  EXPECT_NE(flickr->LogoutForm(), first);  // a new window each time
  // Processing pending messages lets the browser reach its location before it is read.
  Application->ProcessMessages();
  EXPECT_EQ(flickr->LogoutBrowser()->LocationURL(), "https://www.flickr.com/logout.gne");
  EXPECT_EQ(flickr->Access(), "access");
}

// The class can be created by its registered name, and the browser choice and the four photo
// events are published properties.
TEST(FlickrComponent, PublishesItsBrowserChoiceAndPhotoEvents) {
  std::unique_ptr<TObject> made = FindClass("TWexFlickr")->Create();
  ASSERT_NE(dynamic_cast<TWexFlickr*>(made.get()), nullptr);
  for (const char* name : {"ExternalBrowser", "OnBeforeAddPhoto", "OnAfterAddPhoto",
                           "OnBeforeDownloadPhoto", "OnAfterDownloadPhoto"})
    EXPECT_NE(GetPropInfo(made.get(), name), nullptr) << name;
}

}  // namespace
}  // namespace nephora::flickr
