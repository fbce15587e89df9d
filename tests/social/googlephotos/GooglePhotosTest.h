#pragma once
// The fixture of the Google Photos tests: a signed-in component against the Photos Library
// fake. Every request to the service carries the token as a bearer token first and never in
// its address; the photo downloads carry no authorization at all.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pim/PimRequests.h"
#include "social/googlephotos/CloudGooglePhotos.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::googlephotos {

using TTestGooglePhotos = test::WithTokens<TWexGooglePhotos>;

class GooglePhotosTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  static constexpr const char* kContentHost = "lh3.googleusercontent.com";
  inline static const std::vector<std::string_view> kServiceHeaders = {
      "Authorization", "Content-Type", "X-Goog-Upload-File-Name", "X-Goog-Upload-Protocol"};

  void SetUp() override { FPhotos->SetTokens(kToken, "ref"); }

  void TearDown() override {
    test::ExpectBearerFirst(FFake, kToken, kServiceHeaders, kContentHost);
  }

  static std::vector<std::string> ServiceHeaders(const test::RecordedRequest& R) {
    return test::ServiceHeaderLines(R, kServiceHeaders);
  }

  /// An album of the component's Albums with identifier ID.
  TGooglePhotosAlbum* Album(const std::string& ID) {
    TGooglePhotosAlbum* album = FPhotos->Albums()->Add();
    album->ID = ID;
    return album;
  }

  test::FakeService FFake{test::GooglePhotosPreset::Options()};
  std::unique_ptr<TTestGooglePhotos> FPhotos = MakeComponent<TTestGooglePhotos>();
};

}  // namespace nephora::googlephotos
