#pragma once
// The fixture of the Gmail tests: a component holding tokens against the Google API fake, and
// the check every conversation must pass (the access token travels only in the header).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "pim/gmail/CloudGMail.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::gmail {

/// TWexGMail with the protected operations the tests call.
class TTestGMail : public test::WithTokens<TWexGMail> {
 public:
  using TWexCustomGMail::BuildRawUpload;
  using TWexCustomGMail::DoReceivedAccessToken;
  using TWexCustomGMail::GetMessage;
  using WithTokens::WithTokens;
};

class GMailTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  static constexpr const char* kKey = "?key=app%20key";

  void SetUp() override {
    FMail->RecordSaves = true;
    FMail->SetTokens(kToken, "ref");
    FMail->App()->SetKey("app key");
  }

  // Every request carries the bearer token in its header, before its Content-Type, and
  // never in its address.
  void TearDown() override {
    for (const test::RecordedRequest& r : FFake.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      EXPECT_EQ(r.Target.find(kToken), std::string::npos);
      EXPECT_EQ(r.Header("Authorization"), std::string("Bearer ") + kToken);
      const auto names = r.HeaderNames();
      const auto at = [&](const char* Name) {
        return std::find(names.begin(), names.end(), Name) - names.begin();
      };
      if (r.HasHeader("Content-Type")) {
        EXPECT_LT(at("Authorization"), at("Content-Type"));
      }
    }
  }

  test::FakeService FFake{test::GMailPreset::Options()};
  std::unique_ptr<TTestGMail> FMail = MakeComponent<TTestGMail>();
};

}  // namespace nephora::gmail
