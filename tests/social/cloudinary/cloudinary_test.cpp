#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/base/CloudApp.h"
#include "core/base/CloudUpload.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Files.h"
#include "social/cloudinary/CloudCloudInary.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/Multipart.h"
#include "support/MultipartConformance.h"
#include "support/TempFolder.h"

namespace nephora::cloudinary {
namespace {

using test::FakeReply;

class CloudinaryUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_pause_ = UploadPauseHook;
    UploadPauseHook = nullptr;
  }
  void TearDown() override { UploadPauseHook = saved_pause_; }

  TUploadPauseProc saved_pause_ = nullptr;
  test::TempFolder folder_{"nephora-cloudinary"};
  std::unique_ptr<TWexCloudinary> cloud_ = MakeComponent<TWexCloudinary>();
};

// Without Connect: the cloud name is a path segment (percent-encoded, empty kept empty), the
// preset part comes first, then the file part and the file's bytes, all in UTF-8 and framed
// by the request's own boundary; "url" is the result.
TEST_F(CloudinaryUpload, TheAddressAndTheBodyByteForByte) {
  struct Case {
    const char* name;
    std::string cloud, preset, file;
    std::string path, quotedFile;
  } const cases[] = {
      {"plain", "demo", "unsigned1", "cat.png", "/v1_1/demo/image/upload", "\"cat.png\""},
      {"empty cloud name", "", "p", "cat.png", "/v1_1//image/upload", "\"cat.png\""},
      {"letters beyond ASCII", "my cloud/é", "préréglage", "Bücher.jpg",
       "/v1_1/my%20cloud%2F%C3%A9/image/upload", "\"Bücher.jpg\""},
  };
  const std::string bytes("JPG\0\r\n--AaB03x", 14);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cloud_->App()->CloudName = c.cloud;
    cloud_->App()->PresetUpload = c.preset;
    const std::string path = folder_.Path(c.file);
    WriteFileAtomic(path, bytes, 0600);
    test::FakeService fake(test::CloudinaryPreset::Options());
    fake.On("POST", c.path)
        .Reply(FakeReply::Json(200, R"({"public_id":"x","url":"http://res.example/x.png"})"));
    EXPECT_EQ(cloud_->UploadImage(path), "http://res.example/x.png");
    ASSERT_EQ(fake.RequestCount(), 1u);
    const test::RecordedRequest r = fake.Request(0);
    EXPECT_FALSE(r.HasHeader("Authorization"));
    const std::string boundary = test::MultipartBoundary(r);
    EXPECT_TRUE(test::IsRequestBoundary(boundary)) << boundary;
    EXPECT_EQ(r.Header("Content-Type"), "multipart/form-data; boundary=" + boundary);
    // The file's own "--AaB03x" stays as it is: only the framing carries the boundary.
    EXPECT_EQ(r.Body, test::WithBoundary("--AaB03x\r\nContent-Disposition: form-data; "
                                         "name=\"upload_preset\"\r\n\r\n" +
                                             c.preset +
                                             "\r\n--AaB03x\r\nContent-Disposition: form-data; "
                                             "name=\"file\"; filename=" +
                                             c.quotedFile +
                                             "\r\nContent-Type: application/octet-stream\r\n\r\n",
                                         boundary) +
                          bytes + "\r\n--" + boundary + "--\r\n");
  }
}

// An empty name and a missing file send nothing; a refusal (no "url"), an empty reply and
// a reply that is no object answer empty text, without the service's error text.
TEST_F(CloudinaryUpload, NothingSentOrNoURLGivesEmptyText) {
  test::FakeService fake(test::CloudinaryPreset::Options());
  EXPECT_EQ(cloud_->UploadImage(""), "");
  EXPECT_EQ(cloud_->UploadImage(folder_.Path("missing.png")), "");
  EXPECT_EQ(fake.RequestCount(), 0u);
  const std::string path = folder_.Path("a.png");
  WriteFileAtomic(path, "PNG", 0600);
  for (const FakeReply& reply : {
           FakeReply::Json(400, R"({"error":{"message":"Upload preset not found"}})"),
           FakeReply::Text(200, ""),
           FakeReply::Json(200, R"(["http://res.example/x.png"])"),
       }) {
    SCOPED_TRACE(reply.Body);
    fake.On("POST", "/v1_1//image/upload").Reply(reply);
    EXPECT_EQ(cloud_->UploadImage(path), "");
  }
}

// App is the component's own settings object; a plain TCloudApp assigned to it brings the
// core's fields and leaves the preset and the cloud name; another component's settings
// bring both.
TEST(CloudinarySettings, AssigningApp) {
  auto cloud = MakeComponent<TWexCloudinary>();
  TCloudinaryCloudApp* app = cloud->App();
  app->PresetUpload = "preset";
  app->CloudName = "cloud";
  TCloudApp plain;
  plain.SetKey("k");
  plain.SetSecret("s");
  plain.CallBackPort = 9;
  cloud->SetApp(&plain);
  EXPECT_EQ(cloud->App(), app);
  EXPECT_EQ(app->Key(), "k");
  EXPECT_EQ(app->Secret(), "s");
  EXPECT_EQ(app->CallBackPort, 9);
  EXPECT_EQ(app->PresetUpload, "preset");
  EXPECT_EQ(app->CloudName, "cloud");
  EXPECT_EQ(app->Service, "Cloudinary");

  auto other = MakeComponent<TWexCloudinary>();
  other->App()->PresetUpload = "p2";
  other->App()->CloudName = "c2";
  cloud->SetApp(other->App());
  EXPECT_EQ(app->PresetUpload, "p2");
  EXPECT_EQ(app->CloudName, "c2");
  EXPECT_EQ(app->Key(), "");
  // The published property is the same object, under its own class.
  const TPropInfo* prop = GetPropInfo(cloud.get(), "App");
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(GetObjectProp(cloud.get(), prop), app);
  EXPECT_EQ(app->ClassName(), "TCloudinaryCloudApp");
}

TEST(CloudinaryComponent, Version) {
  auto cloud = MakeComponent<TWexCloudinary>();
  EXPECT_EQ(cloud->Version(), "1.0.0.1");
}

// The preset is the caption of this service: text in it cannot start a part of its own.
struct CloudinaryUploadTraits {
  using Component = TWexCloudinary;
  static test::FakeService::Options Fake() { return test::CloudinaryPreset::Options(); }
  static void SignIn(Component& C) { C.App()->CloudName = "demo"; }
  static void ScriptUpload(test::FakeService& Fake) {
    Fake.On("POST", "/v1_1/demo/image/upload").Reply(FakeReply::Json(200, R"({"url":"U"})"));
  }
  static void Upload(Component& C, const std::string& File, const std::string& Caption) {
    C.App()->PresetUpload = Caption;
    EXPECT_EQ(C.UploadImage(File), "U");
  }
  static std::string FilePart() { return "file"; }
  static std::string CaptionPart() { return "upload_preset"; }
};

}  // namespace
}  // namespace nephora::cloudinary

namespace nephora::test {
NEPHORA_CONFORMANCE(Cloudinary, MultipartConformance,
                               nephora::cloudinary::CloudinaryUploadTraits);
}  // namespace nephora::test
