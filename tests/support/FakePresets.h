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

/// The Microsoft Live account base: the account host (consent, tokens, logout) and the REST
/// API host.
struct LivePreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"login.live.com", "apis.live.net"}, true};
  }
  static constexpr const char* Token = "/oauth20_token.srf";
  static constexpr const char* Logout = "/oauth20_logout.srf";
  static constexpr const char* Me = "/v5.0/me";
};

/// The Outlook account base: the identity host (tokens), the REST API host and the
/// Microsoft account host (logout).
struct OutlookPreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"login.microsoftonline.com", "outlook.office.com", "login.live.com"}, true};
  }
  static constexpr const char* Token = "/common/oauth2/v2.0/token";
  static constexpr const char* Logout = "/oauth20_logout.srf";
  static constexpr const char* Me = "/api/v2.0/me";
};

/// OneDrive: the API host, the Microsoft account host (tokens, logout) and a content host
/// that downloads are redirected to.
struct OneDrivePreset {
  static FakeService::Options Options() {
    return FakeService::Options{{"api.onedrive.com", "login.live.com", "files.onedrive.test"},
                                true};
  }
  static constexpr const char* Items = "/v1.0/drive/items/";
  static constexpr const char* Token = "/oauth20_token.srf";
  /// A conversation script of tests/data/onedrive/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/onedrive/" + Name;
  }
};

}  // namespace nephora::test
