#pragma once
// The fixture of the Google Analytics tests: a signed-in component with a view identifier
// against the Google API fake, whose every request must carry the token as a bearer token
// first and never in its address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pim/PimRequests.h"
#include "pim/ganalytics/CloudGAnalytics.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::ganalytics {

class GAnalyticsTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  inline static const std::vector<std::string_view> kServiceHeaders = {"Authorization",
                                                                       "Content-Type"};
  inline static const std::vector<std::string> kJsonHeaders = {"Authorization: Bearer T0K3N",
                                                               "Content-Type: application/json"};

  void SetUp() override {
    FGA->SetTokens(kToken, "ref");
    FGA->App()->ViewID = "42";
  }

  void TearDown() override {
    test::ExpectBearerFirst(FFake, kToken, kServiceHeaders);
    for (const test::RecordedRequest& r : FFake.Requests())
      EXPECT_EQ(test::ServiceHeaderLines(r, kServiceHeaders), kJsonHeaders) << r.Target;
  }

  test::FakeService FFake{test::GAnalyticsPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexGAnalytics>> FGA =
      MakeComponent<test::WithTokens<TWexGAnalytics>>();
};

}  // namespace nephora::ganalytics
