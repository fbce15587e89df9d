#pragma once
// The fixture of the Twitter client tests: a signed-in client against the Twitter fake, whose
// requests the python3-oauthlib oracle checks, and a log to search for secrets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "social/twitter/CloudCustomTwitter.h"
#include "support/FakePresets.h"
#include "support/OAuth1Oracle.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::test {

/// The client with its frame opened for the tests.
class TwitterFrameProbe : public WithTokens<twitter::TWexCustomTwitter> {
 public:
  using TWexCustomTwitter::APIBase;
  using TWexCustomTwitter::SendSigned;
  using TWexCustomTwitter::TSignedCall;
  using WithTokens::WithTokens;
};

inline const std::string kFrameKey = "frame key~";
inline const std::string kFrameSecret = "frame&secret";
inline const std::string kFrameToken = "12-tok+en";
inline const std::string kFrameTokenSecret = "tok=sec ret";

class TwitterClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client_->App()->SetKey(kFrameKey);
    client_->App()->SetSecret(kFrameSecret);
    client_->SetTokens(kFrameToken);
    client_->SetAccessSecret(kFrameTokenSecret);
    client_->Logging = true;
    client_->LogLevel = llDetail;
    client_->LogFileName = folder_.Path("twitter.log");
  }
  /// Every request the fake got passes the oracle, signed with the access token.
  void ExpectAllSigned() {
    const auto requests = fake_.Requests();
    const auto verdicts = OAuthLibVerify(
        requests, std::vector<OAuth1Secrets>(requests.size(), {kFrameSecret, kFrameTokenSecret}));
    ASSERT_EQ(verdicts.size(), requests.size()) << "python3-oauthlib did not answer";
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
      SCOPED_TRACE(requests[i].RequestLine);
      EXPECT_TRUE(verdicts[i].Ok) << verdicts[i].Base;
      EXPECT_EQ(verdicts[i].Param("oauth_token"), kFrameToken);
      EXPECT_EQ(verdicts[i].Param("oauth_consumer_key"), kFrameKey);
      EXPECT_EQ(verdicts[i].OAuth.count("oauth_verifier"), 0u);
    }
  }
  /// Neither the token, the secrets nor a signature reach the log.
  void ExpectCleanLog() {
    const auto lines = LogLinesWithoutStamps(client_->LogFileName);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
      for (const char* secret : {"tok+en", "tok%2Ben", "frame&secret", "sec ret", "sec%20ret",
                                 "oauth_signature", "OAuth "}) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
      }
  }

  TempFolder folder_{"twitter-frame"};
  FakeService fake_{TwitterPreset::Options()};
  std::unique_ptr<TwitterFrameProbe> client_ = MakeComponent<TwitterFrameProbe>();
};

}  // namespace nephora::test
