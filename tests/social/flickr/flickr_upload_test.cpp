#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
      fake_.On("POST", path).Serve([this](const test::RecordedRequest& r) {
        return on_upload_ ? on_upload_(r) : FakeReply::Text(200, reply_, "text/xml");
      });
  }
  void TearDown() override { UploadPauseHook = saved_pause_; }
  test::RecordedRequest Last() const { return fake_.Request(fake_.RequestCount() - 1); }

  TUploadPauseProc saved_pause_ = nullptr;
  test::FakeService fake_{FlickrPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexFlickr>> flickr_;
  test::TempFolder dir_;
  std::function<FakeReply(const test::RecordedRequest&)> on_upload_;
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

/// Uploads into sets over a folder holding two matching files, a non-matching file and a
/// matching sub-folder; every upload answers a new photo id.
class FlickrUploadToSet : public FlickrUpload {
 protected:
  void SetUp() override {
    FlickrUpload::SetUp();
    ForceDirectories(dir_.Path("p"));
    WriteFileAtomic(dir_.Path("p/one.jpg"), "1", 0600);
    WriteFileAtomic(dir_.Path("p/two.jpg"), "2", 0600);
    WriteFileAtomic(dir_.Path("p/note.txt"), "t", 0600);
    ForceDirectories(dir_.Path("p/sub.jpg"));
    on_upload_ = [this](const test::RecordedRequest& r) {
      uploaded_.push_back(r.Body.substr(r.Body.size() - 15, 1));  // the file's one byte
      return FakeReply::Text(200, "<photoid>n" + std::to_string(uploaded_.size()) + "</photoid>");
    };
    for (const char* verb : {"GET", "POST"})
      fake_.On(verb, FlickrPreset::Rest).Serve([this](const test::RecordedRequest& r) {
        if (r.Target.find("photosets.getlist") != std::string::npos)
          return FakeReply::Json(200, sets_);
        if (r.Target.find("photosets.create") != std::string::npos)
          return FakeReply::Json(200, R"({"photoset":{"id":"new"},"stat":"ok"})");
        return FakeReply::Json(200, R"({"stat":"ok"})");
      });
  }
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (const auto& r : fake_.Requests()) {
      const std::size_t at = r.Target.find("method=flickr.");
      out.push_back(at == std::string::npos
                        ? r.Path()
                        : r.Target.substr(at + 7, r.Target.find('&', at) - at - 7));
    }
    return out;
  }
  std::vector<std::string> uploaded_;
  std::string sets_ = R"({"photosets":{"photoset":[]},"stat":"ok"})";
};

TEST_F(FlickrUploadToSet, AFolderGoesIntoANewSetWithTheFirstPhotoAsCover) {
  TFlickrSet* set = flickr_->AddFolderToSet(dir_.Path("p/*.jpg"), "Trip", "Sea");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->ID(), "new");
  EXPECT_EQ(set->Primary, "n1");
  std::vector<std::string> sorted = uploaded_;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"1", "2"}));  // the matching files only
  ASSERT_EQ(set->Photos()->Count(), 1);
  EXPECT_EQ(set->Photos()->Items(0)->ID(), "n2");
  EXPECT_EQ(flickr_->PhotoStream()->Count(), 2);

  // AddFolder on that set uploads the same two files again.
  set->AddFolder(dir_.Path("p/*.jpg"));
  EXPECT_EQ(uploaded_.size(), 4u);
  EXPECT_EQ(set->Photos()->Count(), 3);
  EXPECT_EQ(flickr_->AddFolderToSet(dir_.Path("p/*.png"), "Trip", ""), nullptr);
}

TEST_F(FlickrUploadToSet, AnExistingSetIsUsedAndAFailedUploadAddsNothing) {
  sets_ = R"({"photosets":{"photoset":[{"id":"S","title":{"_content":"Trip"}}]},"stat":"ok"})";
  TFlickrSet* set = flickr_->AddPhotoToSet(dir_.Path("p/one.jpg"), "Trip", "");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->ID(), "S");
  EXPECT_EQ(Methods(), (std::vector<std::string>{"/services/upload/", "flickr.photosets.getlist",
                                                 "flickr.photosets.addPhoto"}));

  // The upload is refused: the existing set comes back, nothing is added.
  flickr_->OnBeforeAddPhoto = [](TObject*, const std::string&, bool& Allow) { Allow = false; };
  const std::size_t before = fake_.RequestCount();
  set = flickr_->AddPhotoToSet(dir_.Path("p/one.jpg"), "Trip", "");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->ID(), "S");
  EXPECT_EQ(fake_.RequestCount(), before + 1);  // only the listing
  // With no set of that title and no upload there is nothing to return.
  EXPECT_EQ(flickr_->AddPhotoToSet(dir_.Path("p/one.jpg"), "Other", ""), nullptr);
}

}  // namespace
}  // namespace nephora::flickr
