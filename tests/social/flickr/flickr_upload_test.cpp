#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CloudUpload.h"
#include "platform/Files.h"
#include "social/flickr/CloudFlickr.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::flickr {
namespace {

using test::FakeReply;
using test::FlickrPreset;

constexpr const char* kTitlePart = "Content-Disposition: form-data; name=\"title\"\r\n\r\n";
constexpr const char* kPhotoPart =
    "Content-Disposition: form-data; name=\"photo\"; filename=\"a.b.jpg\"\r\n"
    "Content-Type: application/octet-stream\r\n\r\n";

class FlickrUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_pause_ = UploadPauseHook;
    UploadPauseHook = nullptr;
    flickr_ = MakeComponent<test::WithTokens<TWexFlickr>>();
    flickr_->App()->SetKey("k");
    flickr_->App()->SetSecret("s");
    flickr_->SetTokens("t");
    flickr_->SetAccessSecret("ts");
    WriteFileAtomic(dir_.Path("a.b.jpg"), "JPEGDATA", 0600);
    WriteFileAtomic(dir_.Path("x.jpg.jpg"), "X", 0600);
    for (const char* path : {"/services/upload/", "/services/replace/"})
      fake_.On("POST", path).Serve([this](const test::RecordedRequest&) {
        return FakeReply::Text(200, reply_, "text/xml");
      });
  }
  void TearDown() override { UploadPauseHook = saved_pause_; }
  test::RecordedRequest Last() const { return fake_.Request(fake_.RequestCount() - 1); }

  TUploadPauseProc saved_pause_ = nullptr;
  test::FakeService fake_{FlickrPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexFlickr>> flickr_;
  test::TempFolder dir_;
  std::string reply_ = "<rsp stat=\"ok\"><photoid>123</photoid></rsp>";
};

TEST_F(FlickrUpload, BodiesAreByteExact) {
  const std::string sep = "--AaB03x\r\n";
  const std::string end = "JPEGDATA\r\n--AaB03x--\r\n";
  struct Case {
    const char* title;
    const char* description;
    std::string body;
  } const cases[] = {
      {"Sea & sun", "blue",
       sep + kTitlePart + "Sea%20%26%20sun\r\n" + sep +
           "Content-Disposition: form-data; name=\"description\"\r\n\r\nblue\r\n" + sep +
           kPhotoPart + end},
      {"T", "", sep + kTitlePart + "T\r\n" + sep + kPhotoPart + end},
      {"", "", sep + kPhotoPart + end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_NE(flickr_->UploadPhotoToStream(dir_.Path("a.b.jpg"), c.title, c.description), nullptr);
    const test::RecordedRequest r = Last();
    EXPECT_EQ(r.Path(), "/services/upload/");
    EXPECT_EQ(r.Body, c.body);
    EXPECT_EQ(r.Header("Content-Type"), "multipart/form-data; boundary=AaB03x");
    EXPECT_TRUE(r.Header("Authorization").starts_with("OAuth ")) << r.Header("Authorization");
    EXPECT_EQ(r.Target.find("oauth_"), std::string::npos);  // only in the header
  }

  ASSERT_TRUE(flickr_->ReplacePhoto(dir_.Path("a.b.jpg"), "9 9"));
  EXPECT_EQ(Last().Path(), "/services/replace/");
  EXPECT_EQ(Last().Body, sep +
                             "Content-Disposition: form-data; name=\"photo_id\"\r\n\r\n9%209\r\n" +
                             sep + kPhotoPart + end);
  reply_ = "<rsp stat=\"fail\"><err code=\"1\"/></rsp>";
  EXPECT_FALSE(flickr_->ReplacePhoto(dir_.Path("a.b.jpg"), "9"));
}

TEST_F(FlickrUpload, TheRecordAndTheEvents) {
  std::vector<std::pair<std::string, TFlickrPhoto*>> after;
  bool allow = true;
  flickr_->OnBeforeAddPhoto = [&](TObject*, const std::string&, bool& Allow) { Allow = allow; };
  flickr_->OnAfterAddPhoto = [&](TObject*, const std::string& Name, TFlickrPhoto* P) {
    after.emplace_back(Name, P);
  };
  struct Case {
    const char* file;
    const char* title;
  } const cases[] = {{"a.b.jpg", "a.b"}, {"x.jpg.jpg", "x.jpg"}};
  for (const Case& c : cases) {
    TFlickrPhoto* p = flickr_->UploadPhotoToStream(dir_.Path(c.file), "", "d");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ID(), "123");
    EXPECT_EQ(p->Title, c.title);
    EXPECT_EQ(p->Description, "d");
    EXPECT_EQ(after.back(), std::make_pair(dir_.Path(c.file), p));
  }
  EXPECT_EQ(flickr_->PhotoStream()->Count(), 2);

  // An empty photo id: no record, the after-event with nullptr.
  reply_ = "<rsp stat=\"ok\"><photoid></photoid></rsp>";
  EXPECT_EQ(flickr_->UploadPhotoToStream(dir_.Path("a.b.jpg"), "T", ""), nullptr);
  EXPECT_EQ(after.back().second, nullptr);
  EXPECT_EQ(flickr_->PhotoStream()->Count(), 2);

  // A refusal sends nothing and fires no after-event.
  allow = false;
  const std::size_t requests = fake_.RequestCount(), events = after.size();
  EXPECT_EQ(flickr_->UploadPhotoToStream(dir_.Path("a.b.jpg"), "T", ""), nullptr);
  EXPECT_EQ(fake_.RequestCount(), requests);
  EXPECT_EQ(after.size(), events);
}

}  // namespace
}  // namespace nephora::flickr
