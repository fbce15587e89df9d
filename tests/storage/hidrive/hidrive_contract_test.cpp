// HiDrive against the storage contract that every storage service passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/hidrive/CloudCustomHiDrive.h"
#include "storage/hidrive/HiDriveTestSupport.h"
#include "support/FakePresets.h"
#include "support/StorageContract.h"

namespace nephora::hidrive {
namespace {

using test::FakeReply;
using test::FakeService;
using test::HiDrivePreset;

struct HiDriveTraits {
  using Component = testing::TTestHiDrive;
  static FakeService::Options Fake() { return HiDrivePreset::Options(); }
  static void SignIn(Component& Drive) { Drive.SetTokens("tok"); }

  static void ScriptListing(FakeService& Fake) {
    Fake.Play(HiDrivePreset::Script("listing-root.txt"));
  }
  static std::vector<std::string> ListedNames() {
    return {"Docs", "a.txt", "Z\xC3\xBCrich \xE2\x82\xAC.txt", "Fotos \xF0\x9F\x98\x80.jpg"};
  }
  // A folder is always made inside a folder item: here the root's.
  static TCloudItem* CreateFolderParent(Component& Drive) {
    return testing::AddFolderItem(Drive.Drive(), "b1", "/");
  }
  static void ScriptCreateFolder(FakeService& Fake, const std::string& Name) {
    Fake.On("POST", HiDrivePreset::Dir)
        .Reply(FakeReply::Json(201, testing::HiDriveEntry("dir", Name, "b9")));
  }
  static void ScriptUpload(FakeService& Fake, const std::string& Name, std::size_t) {
    Fake.On("PUT", HiDrivePreset::File)
        .Reply(FakeReply::Json(201, testing::HiDriveEntry("file", Name, "b8")));
  }
  static void ScriptDownload(FakeService& Fake, FakeReply Reply) {
    Fake.On("GET", HiDrivePreset::File).Reply(std::move(Reply));
  }
  static void ScriptDelete(FakeService& Fake, const std::string&, bool Confirmed) {
    Fake.On("DELETE", HiDrivePreset::File)
        .Reply(Confirmed ? FakeReply::Text(204, "")
                         : FakeReply::Json(404, R"({"code": "404", "msg": "Not Found"})"));
  }
  // Uploads name their file in "name", folder creation, downloads and deletions in "path"
  // (with a leading "/" for a path from the root).
  static std::string SentName(const test::RecordedRequest& Request) {
    const std::string name = testing::QueryParam(Request.Target, "name");
    if (!name.empty()) return name;
    const std::string path = testing::QueryParam(Request.Target, "path");
    return !path.empty() && path.front() == '/' ? path.substr(1) : path;
  }
};

}  // namespace
}  // namespace nephora::hidrive

namespace nephora::test {
NEPHORA_CONFORMANCE(HiDrive, StorageContract, nephora::hidrive::HiDriveTraits);
}  // namespace nephora::test
