#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/CloudUpload.h"
#include "platform/system/Files.h"
#include "social/flickr/CloudFlickr.h"
#include "social/flickr/FlickrSignatures.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/Multipart.h"
#include "support/MultipartConformance.h"
#include "support/PythonScript.h"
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

/// The component against the fake with two local files; the replies come from the scripts
/// of tests/data/flickr/, and every signature is checked by the OAuth oracle at the end.
class FlickrUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_pause_ = UploadPauseHook;
    UploadPauseHook = nullptr;
    flickr_ = MakeComponent<test::WithTokens<TWexFlickr>>();
    flickr_->App()->SetKey("app key");
    flickr_->App()->SetSecret("app&secret");
    flickr_->SetTokens("72157-token");
    flickr_->SetAccessSecret("token~secret");
    WriteFileAtomic(dir_.Path("a.b.jpg"), "JPEGDATA", 0600);
    WriteFileAtomic(dir_.Path("x.jpg.jpg"), "X", 0600);
  }
  void TearDown() override {
    UploadPauseHook = saved_pause_;
    test::ExpectFlickrSignatures(fake_, {"app&secret", "token~secret"});
  }
  test::RecordedRequest Last() const { return fake_.Request(fake_.RequestCount() - 1); }

  TUploadPauseProc saved_pause_ = nullptr;
  test::FakeService fake_{FlickrPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexFlickr>> flickr_;
  test::TempFolder dir_;
};

TEST_F(FlickrUpload, BodiesAreByteExact) {
  fake_.Play(FlickrPreset::Script("upload-and-replace.txt"));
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
    const std::string b = test::MultipartBoundary(r);
    EXPECT_TRUE(test::IsRequestBoundary(b)) << b;
    EXPECT_EQ(r.Body, test::WithBoundary(c.body, b));
    EXPECT_EQ(r.Header("Content-Type"), "multipart/form-data; boundary=" + b);
    EXPECT_TRUE(r.Header("Authorization").starts_with("OAuth ")) << r.Header("Authorization");
    EXPECT_EQ(r.Target.find("oauth_"), std::string::npos);  // only in the header
  }

  // The photoid element of a granted replace carries attributes.
  ASSERT_TRUE(flickr_->ReplacePhoto(dir_.Path("a.b.jpg"), "9 9"));
  EXPECT_EQ(Last().Path(), "/services/replace/");
  EXPECT_EQ(Last().Body,
            test::WithBoundary(
                sep + "Content-Disposition: form-data; name=\"photo_id\"\r\n\r\n9%209\r\n" + sep +
                    kPhotoPart + end,
                test::MultipartBoundary(Last())));
  EXPECT_FALSE(flickr_->ReplacePhoto(dir_.Path("a.b.jpg"), "99"));
  // TearDown: each signature covers the text parts as they travel ("Sea%20%26%20sun", "9%209").
}

TEST_F(FlickrUpload, TheRecordAndTheEvents) {
  fake_.Play(FlickrPreset::Script("upload-records.txt"));
  std::vector<std::pair<std::string, TFlickrPhoto*>> after;
  bool allow = true;
  flickr_->OnBeforeAddPhoto = [&](TObject*, std::string&, bool& Allow) { Allow = allow; };
  flickr_->OnAfterAddPhoto = [&](TObject*, const std::string& Name, TFlickrPhoto* P) {
    after.emplace_back(Name, P);
  };
  struct Case {
    const char* file;
    const char* title;
    const char* id;
  } const cases[] = {{"a.b.jpg", "a.b", "123"}, {"x.jpg.jpg", "x.jpg", "124"}};
  for (const Case& c : cases) {
    TFlickrPhoto* p = flickr_->UploadPhotoToStream(dir_.Path(c.file), "", "d");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ID(), c.id);
    EXPECT_EQ(p->Title, c.title);
    EXPECT_EQ(p->Description, "d");
    EXPECT_EQ(after.back(), std::make_pair(dir_.Path(c.file), p));
  }
  EXPECT_EQ(flickr_->PhotoStream()->Count(), 2);

  // An empty photo id and none at all: no record, the after-event with nullptr.
  for (int i = 0; i < 2; ++i) {
    after.clear();
    EXPECT_EQ(flickr_->UploadPhotoToStream(dir_.Path("a.b.jpg"), "T", ""), nullptr);
    EXPECT_EQ(
        after,
        (std::vector<std::pair<std::string, TFlickrPhoto*>>{{dir_.Path("a.b.jpg"), nullptr}}));
  }
  EXPECT_EQ(flickr_->PhotoStream()->Count(), 2);

  // A refusal sends nothing and fires no after-event.
  allow = false;
  const std::size_t requests = fake_.RequestCount(), events = after.size();
  EXPECT_EQ(flickr_->UploadPhotoToStream(dir_.Path("a.b.jpg"), "T", ""), nullptr);
  EXPECT_EQ(fake_.RequestCount(), requests);
  EXPECT_EQ(after.size(), events);
}

TEST_F(FlickrUpload, ARenamingBeforeEventChangesTheFileUsed) {
  fake_.On("POST", "/services/upload/")
      .Reply(FakeReply::Text(200, "<rsp stat=\"ok\"><photoid>7</photoid></rsp>", "text/xml"));
  const std::string renamed = dir_.Path("x.jpg.jpg");
  std::string after;
  flickr_->OnBeforeAddPhoto = [&](TObject*, std::string& Name, bool&) {
    EXPECT_EQ(Name, dir_.Path("a.b.jpg"));
    Name = renamed;
  };
  flickr_->OnAfterAddPhoto = [&](TObject*, const std::string& Name, TFlickrPhoto*) {
    after = Name;
  };
  const TFlickrPhoto* p = flickr_->UploadPhotoToStream(dir_.Path("a.b.jpg"), "", "");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(
      Last().Body,
      test::WithBoundary(
          "--AaB03x\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"x.jpg.jpg\"\r\n"
          "Content-Type: application/octet-stream\r\n\r\nX\r\n--AaB03x--\r\n",
          test::MultipartBoundary(Last())));
  EXPECT_EQ(p->Title, "x.jpg");  // from the file uploaded
  EXPECT_EQ(after, renamed);
}

// Python's email package reads the upload back: the file name keeps its quotes and loses its
// line break; the title part and the file's bytes are intact, although those hold the usual
// boundary, so that the body (the title's separator line included) takes another one.
TEST_F(FlickrUpload, AnIndependentParserReadsAnOddFileNameBack) {
  fake_.On("POST", "/services/upload/")
      .Reply(FakeReply::Text(200, "<rsp stat=\"ok\"><photoid>8</photoid></rsp>", "text/xml"));
  const std::string odd = dir_.Path("say \"cheese\"\r\n.jpg");
  WriteFileAtomic(odd, "JPEG\n--AaB03x\ntail", 0600);
  ASSERT_NE(flickr_->UploadPhotoToStream(odd, "Sun \"x\"", ""), nullptr);
  const test::RecordedRequest r = Last();
  EXPECT_NE(r.Header("Content-Type"), "multipart/form-data; boundary=AaB03x");
  const test::TempFolder folder("flickr-multipart");
  std::ofstream(folder.Path("body"), std::ios::binary)
      << "Content-Type: " << r.Header("Content-Type") << "\r\n\r\n"
      << r.Body;
  int status = 0;
  std::string parsed =
      test::RunPythonScript("twitter/multipart_parts.py", folder.Path("body"), status);
  ASSERT_EQ(status, 0) << parsed;
  while (!parsed.empty() && parsed.back() == '\n') parsed.pop_back();
  EXPECT_EQ(parsed, R"([["title", null, "Sun%20%22x%22"], )"
                    R"(["photo", "say \"cheese\".jpg", "JPEG\n--AaB03x\ntail"]])");
}

/// Uploads into sets over a folder holding two matching files, a non-matching file and a
/// matching sub-folder; the scripts answer a new photo id for every upload.
class FlickrUploadToSet : public FlickrUpload {
 protected:
  void SetUp() override {
    FlickrUpload::SetUp();
    ForceDirectories(dir_.Path("p"));
    WriteFileAtomic(dir_.Path("p/one.jpg"), "1", 0600);
    WriteFileAtomic(dir_.Path("p/two.jpg"), "2", 0600);
    WriteFileAtomic(dir_.Path("p/note.txt"), "t", 0600);
    ForceDirectories(dir_.Path("p/sub.jpg"));
  }
  /// The one-byte contents of the files uploaded, in order.
  std::vector<std::string> Uploaded() const {
    std::vector<std::string> out;
    for (const auto& r : fake_.Requests())
      if (r.Path() == "/services/upload/")
        out.push_back(r.Body.substr(r.Body.rfind("\r\n--") - 1, 1));
    return out;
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
};

TEST_F(FlickrUploadToSet, AFolderGoesIntoANewSetWithTheFirstPhotoAsCover) {
  fake_.Play(FlickrPreset::Script("folder-to-new-set.txt"));
  TFlickrSet* set = flickr_->AddFolderToSet(dir_.Path("p/*.jpg"), "Trip", "Sea");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->ID(), "new");
  EXPECT_EQ(set->Primary, "n1");
  EXPECT_EQ(Methods(), (std::vector<std::string>{"/services/upload/", "flickr.photosets.getlist",
                                                 "flickr.photosets.create", "/services/upload/",
                                                 "flickr.photosets.addPhoto"}));
  std::vector<std::string> sorted = Uploaded();
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"1", "2"}));  // the matching files only
  ASSERT_EQ(set->Photos()->Count(), 1);
  EXPECT_EQ(set->Photos()->Items(0)->ID(), "n2");
  EXPECT_EQ(flickr_->PhotoStream()->Count(), 2);

  // AddFolder on that set uploads the same two files again.
  set->AddFolder(dir_.Path("p/*.jpg"));
  EXPECT_EQ(Uploaded().size(), 4u);
  EXPECT_EQ(set->Photos()->Count(), 3);
  const std::size_t before = fake_.RequestCount();
  EXPECT_EQ(flickr_->AddFolderToSet(dir_.Path("p/*.png"), "Trip", ""), nullptr);
  EXPECT_EQ(fake_.RequestCount(), before);
}

TEST_F(FlickrUploadToSet, AnExistingSetIsUsedAndAFailedUploadAddsNothing) {
  fake_.Play(FlickrPreset::Script("photo-to-existing-set.txt"));
  TFlickrSet* set = flickr_->AddPhotoToSet(dir_.Path("p/one.jpg"), "Trip", "");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->ID(), "S");
  EXPECT_EQ(Methods(), (std::vector<std::string>{"/services/upload/", "flickr.photosets.getlist",
                                                 "flickr.photosets.addPhoto"}));

  // The upload is refused: the existing set comes back, nothing is added.
  flickr_->OnBeforeAddPhoto = [](TObject*, std::string&, bool& Allow) { Allow = false; };
  const std::size_t before = fake_.RequestCount();
  set = flickr_->AddPhotoToSet(dir_.Path("p/one.jpg"), "Trip", "");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->ID(), "S");
  EXPECT_EQ(fake_.RequestCount(), before + 1);  // only the listing
  // With no set of that title and no upload there is nothing to return.
  EXPECT_EQ(flickr_->AddPhotoToSet(dir_.Path("p/one.jpg"), "Other", ""), nullptr);
}

// A photo goes in a multipart POST after its title, which travels URL-encoded.
struct FlickrPhotoTraits {
  using Component = test::WithTokens<TWexFlickr>;
  static test::FakeService::Options Fake() { return FlickrPreset::Options(); }
  static void SignIn(Component& C) {
    C.App()->SetKey("app key");
    C.App()->SetSecret("app&secret");
    C.SetTokens("72157-token");
    C.SetAccessSecret("token~secret");
  }
  static void ScriptUpload(test::FakeService& Fake) {
    Fake.On("POST", "/services/upload/")
        .Reply(FakeReply::Text(200, "<rsp stat=\"ok\"><photoid>8</photoid></rsp>", "text/xml"));
  }
  static void Upload(Component& C, const std::string& File, const std::string& Caption) {
    EXPECT_NE(C.UploadPhotoToStream(File, Caption, ""), nullptr);
  }
  static std::string FilePart() { return "photo"; }
  static std::string CaptionPart() { return "title"; }
  static std::string SentCaption(const std::string& Caption) { return URLEncode(Caption); }
};

}  // namespace
}  // namespace nephora::flickr

namespace nephora::test {
NEPHORA_CONFORMANCE(Flickr, MultipartConformance, nephora::flickr::FlickrPhotoTraits);
}  // namespace nephora::test
