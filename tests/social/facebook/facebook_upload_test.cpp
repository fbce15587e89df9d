/*
 * Tests how the Facebook component uploads a photo: which Graph path it posts to, which token it
 * sends, and the multipart body as an independent parser reads it. FacebookParsedParts writes the
 * request's Content-Type and body to a file and runs a Python script. The script prints one line
 * per part as name|filename|content, with - for no file name. The FacebookPhotoUpload fixture
 * clears the upload pause hook for each test and restores it in TearDown, and gives the component
 * the user token UT. FacebookPhotoTraits hands the same upload to the shared multipart conformance
 * suite.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FacebookGraphFake.h"
#include "core/base/CloudUpload.h"
#include "platform/markup/Json.h"
#include "social/facebook/CloudFacebook.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/Multipart.h"
#include "support/MultipartConformance.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::facebook {
namespace {

using test::FakeReply;

// The multipart body as a server's independent parser reads it (tests/data/facebook).
std::string FacebookParsedParts(const test::RecordedRequest& Request, const std::string& Folder) {
  // The Content-Type goes on the first line so the parser learns the boundary. Binary mode keeps
  // the body's CR LF bytes unchanged.
  const std::string file = Folder + "/body.txt";
  std::ofstream(file, std::ios::binary) << Request.Header("Content-Type") << "\n" << Request.Body;
  int status = 0;
  const std::string out = test::RunPythonScript("facebook/parse_multipart.py", file, status);
  // A failing script shows its output in the message, and the caller's comparison fails too.
  EXPECT_EQ(status, 0) << out;
  return out;
}

class FacebookPhotoUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    // The global hook is saved and cleared so uploads run without pausing. TearDown puts it back
    // for later tests.
    saved_pause_ = UploadPauseHook;
    UploadPauseHook = nullptr;
    fb_->SetTokens("UT");
  }
  void TearDown() override { UploadPauseHook = saved_pause_; }
  std::string LocalFile(const std::string& Name) {
    const std::string path = folder_.Path() + "/" + Name;
    // The fixed content JPEGBYTES is what the source part must carry.
    std::ofstream(path, std::ios::binary) << "JPEGBYTES";
    return path;
  }

  TUploadPauseProc saved_pause_ = nullptr;
  test::TempFolder folder_{"nephora-facebook"};
  std::unique_ptr<test::WithTokens<TWexFacebook>> fb_ =
      MakeComponent<test::WithTokens<TWexFacebook>>();
};

TEST_F(FacebookPhotoUpload, TargetTokenAndParts) {
  auto page = std::make_unique<TFacebookPage>();
  // The page gets its own access token, PT, through FromJSON, as it would from a Graph reply.
  page->FromJSON(
      dynamic_cast<const TJSONObject*>(ParseJSONValue(R"({"id":"p1","access_token":"PT"})").get()));
  TFacebookAlbum album;
  album.ID = "a1";
  struct Case {
    const char* name;
    TFacebookAlbum* album;
    TFacebookPage* page;
    std::string msg;
    std::string path;
    std::string bearer;
    std::string parts;
  } const cases[] = {
      {"empty message as a page", nullptr, page.get(), "", "/me/photos", "PT",
       "message|-|\nsource|photo.jpg|JPEGBYTES\n"},
      {"into an album", &album, nullptr, "a \"quoted\"\r\nline", "/a1/photos", "UT",
       "message|-|a \"quoted\"\\r\\nline\nsource|photo.jpg|JPEGBYTES\n"},
  };
  const std::string file = LocalFile("photo.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FacebookGraphFake graph;
    graph.On("POST", c.path, FakeReply::Json(200, R"({"id":"ph1","post_id":"x"})"));
    // PostImage returns the id field of the reply, not post_id.
    EXPECT_EQ(fb_->PostImage(c.msg, file, c.album, c.page), "ph1");
    ASSERT_EQ(graph.RequestCount(), 1u);
    const test::RecordedRequest r = graph.Request(0);
    EXPECT_EQ(r.Target, c.path);
    EXPECT_EQ(r.Header("Authorization"), "Bearer " + c.bearer);
    const std::string b = test::MultipartBoundary(r);
    // The boundary must be one the request code would make, and it must match the Content-Type
    // header exactly.
    EXPECT_TRUE(test::IsRequestBoundary(b)) << b;
    EXPECT_EQ(r.Header("Content-Type"), "multipart/form-data; boundary=" + b);
    EXPECT_EQ(FacebookParsedParts(r, folder_.Path()), c.parts);
  }
}

// The file name sent is the last path element: quote, CR and LF are percent-encoded, letters
// beyond ASCII stay as UTF-8, and a backslash counts as a folder separator.
TEST_F(FacebookPhotoUpload, FileNamesAreEscapedAndSentInUTF8) {
  std::filesystem::create_directory(folder_.Path() + "/sub");
  struct Case {
    const char* name;
    std::string local;  // the file made in the folder
    std::string given;  // the name PostImage gets, after the folder
    std::string parts;
  } const cases[] = {
      {"quote, CR LF and letters beyond ASCII", "we\"ird\r\nnäme é.jpg", "/we\"ird\r\nnäme é.jpg",
       "message|-|hé\nsource|we%22ird%0D%0Anäme é.jpg|JPEGBYTES\n"},
      {"a folder written with a backslash", "sub/pic.jpg", "/sub\\pic.jpg",
       "message|-|hé\nsource|pic.jpg|JPEGBYTES\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Creates the file on disk so PostImage can read it. The name given to PostImage differs only
    // in its separator.
    LocalFile(c.local);
    FacebookGraphFake graph;
    graph.On("POST", "/me/photos", FakeReply::Json(200, R"({"id":"ph2"})"));
    EXPECT_EQ(fb_->PostImage("hé", folder_.Path() + c.given), "ph2");
    ASSERT_EQ(graph.RequestCount(), 1u);
    EXPECT_EQ(FacebookParsedParts(graph.Request(0), folder_.Path()), c.parts);
  }
}

// A photo goes in a multipart POST after its message.
struct FacebookPhotoTraits {
  using Component = test::WithTokens<TWexFacebook>;
  // Options for the shared fake preconfigured for Facebook.
  static test::FakeService::Options Fake() { return test::FacebookPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("UT"); }
  static void ScriptUpload(test::FakeService& Fake) {
    // The suite uploads once, so one scripted reply to /me/photos is enough.
    Fake.On("POST", "/me/photos").Reply(FakeReply::Json(200, R"({"id":"ph1"})"));
  }
  static void Upload(Component& C, const std::string& File, const std::string& Caption) {
    EXPECT_EQ(C.PostImage(Caption, File), "ph1");
  }
  // The part names the suite looks for: the photo in source, the caption in message.
  static std::string FilePart() { return "source"; }
  static std::string CaptionPart() { return "message"; }
};

}  // namespace
}  // namespace nephora::facebook

namespace nephora::test {
// Runs the shared multipart conformance tests for Facebook photo uploads.
NEPHORA_CONFORMANCE(Facebook, MultipartConformance,
                               nephora::facebook::FacebookPhotoTraits);
}  // namespace nephora::test
