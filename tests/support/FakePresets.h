#pragma once
// Fake-service presets per service: the host names a service's component talks to (routed to
// the fake and named in its test-CA certificate), the routes of its operations and the folder
// of its conversation scripts under tests/data.

#include <string>

#include "support/FakeService.h"

namespace nephora::test {

/// Dropbox: the API host (remote-procedure calls) and the content host (uploads, downloads).
struct DropBoxPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.dropboxapi.com", "content.dropboxapi.com"}, true};
  }
  static constexpr const char* ListFolder = "/2/files/list_folder";
  static constexpr const char* ListFolderContinue = "/2/files/list_folder/continue";
  static constexpr const char* CreateFolder = "/2/files/create_folder";
  static constexpr const char* Delete = "/2/files/delete";
  static constexpr const char* Upload = "/2/files/upload";
  static constexpr const char* Download = "/2/files/download";
  /// A conversation script of tests/data/dropbox/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/dropbox/" + Name;
  }
};

/// Twitter: the API host (operations and the OAuth 1.0a legs) and the media upload host.
struct TwitterPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.twitter.com", "upload.twitter.com"}, true};
  }
  static constexpr const char* RequestToken = "/oauth/request_token";
  static constexpr const char* AccessToken = "/oauth/access_token";
  static constexpr const char* VerifyCredentials = "/1.1/account/verify_credentials.json";
  static constexpr const char* RateLimitStatus = "/1.1/application/rate_limit_status.json";
  static constexpr const char* MediaUpload = "/1.1/media/upload.json";
  /// A conversation script of tests/data/twitter/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/twitter/" + Name;
  }
};

}  // namespace nephora::test
