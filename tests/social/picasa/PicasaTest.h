#pragma once
// The fixture of the Picasa tests: a signed-in component with an application key against the
// web-albums fake. Every request to the service carries the token as a bearer token first
// and never in its address; the photo downloads carry no authorization at all.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pim/PimRequests.h"
#include "social/picasa/CloudPicasa.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::picasa {

using TTestPicasa = test::WithTokens<TWexPicasa>;

class PicasaTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  static constexpr const char* kContentHost = "lh3.googleusercontent.com";
  inline static const std::vector<std::string_view> kServiceHeaders = {
      "Authorization", "Content-Type", "If-Match", "MIME-version"};

  void SetUp() override {
    FPicasa->SetTokens(kToken, "ref");
    FPicasa->App()->SetKey("k&y");
  }

  void TearDown() override {
    test::ExpectBearerFirst(FFake, kToken, kServiceHeaders, kContentHost);
  }

  static std::vector<std::string> ServiceHeaders(const test::RecordedRequest& R) {
    return test::ServiceHeaderLines(R, kServiceHeaders);
  }

  /// An album of the component's Albums with identifier ID.
  TPicasaAlbum* Album(const std::string& ID) {
    TPicasaAlbum* album = FPicasa->Albums()->Add();
    album->ID = ID;
    return album;
  }

  test::FakeService FFake{test::PicasaPreset::Options()};
  std::unique_ptr<TTestPicasa> FPicasa = MakeComponent<TTestPicasa>();
};

}  // namespace nephora::picasa
