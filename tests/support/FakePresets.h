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

/// Flickr: the API host (REST methods), the upload host and the web host (OAuth legs, logout).
struct FlickrPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.flickr.com", "up.flickr.com", "www.flickr.com"}, true};
  }
  static constexpr const char* Rest = "/services/rest";
  static constexpr const char* RequestToken = "/services/oauth/request_token";
  static constexpr const char* AccessToken = "/services/oauth/access_token";
  static constexpr const char* Authorize = "/services/oauth/authorize";
  static constexpr const char* Logout = "/logout.gne";
};

/// Facebook: the Graph API host (operations, the code exchange) and the web host (logout).
struct FacebookPreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"graph.facebook.com", "www.facebook.com"}, true};
  }
  static constexpr const char* Me = "/me";
  static constexpr const char* TokenExchange = "/oauth/access_token";
  static constexpr const char* Logout = "/logout.php";
  /// A conversation script of tests/data/facebook/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/facebook/" + Name;
  }
};

}  // namespace nephora::test
