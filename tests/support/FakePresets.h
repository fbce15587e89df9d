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

/// Google Drive: the Google API host (Drive, user info, token info), the accounts host (token
/// refresh, logout) and a content host that download addresses redirect to.
struct GDrivePreset {
  static FakeService::Options Options() {
    return FakeService::Options{
        {"www.googleapis.com", "accounts.google.com", "doc-0s.googleusercontent.com"}, true};
  }
  static constexpr const char* Files = "/drive/v2/files";
  static constexpr const char* About = "/drive/v2/about";
  static constexpr const char* Token = "/o/oauth2/token";
  /// A conversation script of tests/data/gdrive/, for FakeService::Play.
  static std::string Script(const std::string& Name) {
    return std::string(NEPHORA_TEST_DATA) + "/gdrive/" + Name;
  }
};

}  // namespace nephora::test
