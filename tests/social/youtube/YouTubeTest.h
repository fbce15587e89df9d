#pragma once
// The fixture of the YouTube tests: a signed-in component with an application key against
// the Google API fake, whose every request must carry the token as a bearer token first and
// never in its address. File uploads do not pause before they end.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/CloudUpload.h"
#include "pim/PimRequests.h"
#include "social/youtube/CloudYouTube.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::youtube {

class YouTubeTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  inline static const std::vector<std::string_view> kServiceHeaders = {"Authorization",
                                                                       "Content-Type"};
  /// The bearer and JSON headers every call but the upload sends.
  inline static const std::vector<std::string> kJsonHeaders = {"Authorization: Bearer T0K3N",
                                                               "Content-Type: application/json"};

  void SetUp() override {
    FSavedPause = UploadPauseHook;
    UploadPauseHook = nullptr;
    FTube->SetTokens(kToken, "ref");
    FTube->App()->SetKey("k&y");
  }

  void TearDown() override {
    UploadPauseHook = FSavedPause;
    test::ExpectBearerFirst(FFake, kToken, kServiceHeaders);
  }

  static std::vector<std::string> ServiceHeaders(const test::RecordedRequest& R) {
    return test::ServiceHeaderLines(R, kServiceHeaders);
  }

  /// A record of the component's Videos with identifier Id.
  TYouTubeVideo* Video(const std::string& Id) {
    TYouTubeVideo* video = FTube->Videos()->Add();
    video->ID = Id;
    return video;
  }

  TUploadPauseProc FSavedPause = nullptr;
  test::TempFolder FFolder{"nephora-youtube"};
  test::FakeService FFake{test::YouTubePreset::Options()};
  std::unique_ptr<test::WithTokens<TWexYouTube>> FTube =
      MakeComponent<test::WithTokens<TWexYouTube>>();
};

}  // namespace nephora::youtube
