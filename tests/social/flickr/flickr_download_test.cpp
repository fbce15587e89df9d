/*
 * Tests downloading Flickr photos: choosing a size by label, largest or smallest, the before and
 * after download events, and the file names built from titles when a set or gallery is saved to a
 * folder. The FlickrDownload fixture gives the component a key, secret, token and token secret. On
 * TearDown it checks every signed request the fake recorded against the OAuth oracle with the app
 * and token secrets. Tests either play a recorded script or call ServeImages. Photo adds a photo
 * with a chosen ID and title through the internal record access.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/system/Files.h"
#include "platform/objects/SysUtils.h"
#include "social/flickr/CloudFlickr.h"
#include "social/flickr/CloudFlickrRecords_p.h"
#include "social/flickr/FlickrSignatures.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::flickr {
namespace {

using test::FakeReply;
using test::FlickrPreset;
using Access = internal::TFlickrRecordAccess;

/// Photos whose sizes and images the fake serves, from a script or, for tests that download
/// many photos, from ServeImages; the signed requests are checked by the OAuth oracle.
class FlickrDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    flickr_ = MakeComponent<test::WithTokens<TWexFlickr>>();
    flickr_->App()->SetKey("k");
    flickr_->App()->SetSecret("s");
    flickr_->SetTokens("t");
    flickr_->SetAccessSecret("ts");
  }
  // The check runs after every test, so each download test also proves its REST calls were signed
  // correctly.
  void TearDown() override { test::ExpectFlickrSignatures(fake_, {"s", "ts"}); }
  /// Every photo has a small and a large size, whose images are "small" and "large".
  void ServeImages() {
    // Every sizes call gets Small and Large. Their images are the bodies small and large, so a
    // file's content shows which size was fetched.
    fake_.On("GET", FlickrPreset::Rest).Serve([](const test::RecordedRequest&) {
      return FakeReply::Json(
          200, R"({"sizes":{"size":[{"label":"Small","source":"https://www.flickr.com/i/s"},)"
               R"({"label":"Large","source":"https://www.flickr.com/i/l"}]},"stat":"ok"})");
    });
    fake_.On("GET", "/i/s").Serve([](const auto&) { return FakeReply::Text(200, "small"); });
    fake_.On("GET", "/i/l").Serve([](const auto&) { return FakeReply::Text(200, "large"); });
  }
  TFlickrPhoto* Photo(const std::string& ID, const std::string& Title,
                      TFlickrPhotos* To = nullptr) {
    // Adds to the photo stream unless another list, such as a set's or gallery's photos, is given.
    TFlickrPhoto* p = (To != nullptr ? To : flickr_->PhotoStream())->Add();
    Access::ID(*p) = ID;
    p->Title = Title;
    return p;
  }
  // Counts only image fetches, the paths under /i/, so REST calls for sizes do not skew a
  // before-and-after comparison.
  std::size_t ImageRequests() const {
    std::size_t n = 0;
    for (const auto& r : fake_.Requests()) n += r.Path().starts_with("/i/") ? 1 : 0;
    return n;
  }

  test::FakeService fake_{FlickrPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexFlickr>> flickr_;
  test::TempFolder dir_;
};

TEST_F(FlickrDownload, LargestSmallestAndByLabel) {
  fake_.Play(FlickrPreset::Script("download-sizes.txt"));
  TFlickrPhoto* p = Photo("p1", "Sun");
  // Download never loads the sizes.
  EXPECT_FALSE(p->Download("Large", dir_.Path("x.jpg")));
  EXPECT_EQ(fake_.RequestCount(), 0u);

  ASSERT_TRUE(p->DownloadLargest(dir_.Path("l.jpg")));
  EXPECT_EQ(ReadFileBytes(dir_.Path("l.jpg")), "large");
  ASSERT_TRUE(p->DownloadSmallest(dir_.Path("s.jpg")));
  EXPECT_EQ(ReadFileBytes(dir_.Path("s.jpg")), "small");
  // Labels match regardless of case: sMALL finds Small.
  ASSERT_TRUE(p->Download("sMALL", dir_.Path("b.jpg")));
  EXPECT_EQ(ReadFileBytes(dir_.Path("b.jpg")), "small");
  // An unknown label fails and creates no file.
  EXPECT_FALSE(p->Download("Medium", dir_.Path("m.jpg")));
  EXPECT_FALSE(FileExists(dir_.Path("m.jpg")));

  // A 404 answers false and writes nothing.
  Access::DownloadURL(*p->Sizes()->Items(1)) = "https://www.flickr.com/i/gone";
  EXPECT_FALSE(p->DownloadLargest(dir_.Path("gone.jpg")));
  EXPECT_FALSE(FileExists(dir_.Path("gone.jpg")));
  EXPECT_FALSE(flickr_->DownloadPhoto(dir_.Path("gone2.jpg"), "https://www.flickr.com/i/gone"));
  EXPECT_FALSE(FileExists(dir_.Path("gone2.jpg")));
}

// OnBeforeDownloadPhoto can change the target Name and can refuse through Allow.
// OnAfterDownloadPhoto gets the final name.
TEST_F(FlickrDownload, TheEventsMayRenameOrRefuse) {
  fake_.Play(FlickrPreset::Script("download-events.txt"));
  TFlickrPhoto* p = Photo("p1", "Sun");
  std::vector<std::string> after;
  std::string renameTo;
  bool allow = true;
  flickr_->OnBeforeDownloadPhoto = [&](TObject* Sender, TFlickrPhoto* Photo, std::string& Name,
                                       bool& Allow) {
    EXPECT_EQ(Sender, flickr_.get());
    EXPECT_EQ(Photo, p);
    if (!renameTo.empty()) Name = renameTo;
    Allow = allow;
  };
  flickr_->OnAfterDownloadPhoto = [&](TObject*, TFlickrPhoto*, const std::string& Name) {
    after.push_back(Name);
  };
  renameTo = dir_.Path("renamed.jpg");
  ASSERT_TRUE(p->DownloadSmallest(dir_.Path("first.jpg")));
  // The renamed path receives the image, and the name first given is never created.
  EXPECT_EQ(ReadFileBytes(renameTo), "small");
  EXPECT_FALSE(FileExists(dir_.Path("first.jpg")));
  EXPECT_EQ(after, std::vector<std::string>{renameTo});

  allow = false;
  const std::size_t before = ImageRequests();
  EXPECT_FALSE(p->DownloadSmallest(dir_.Path("refused.jpg")));
  // A refusal stops before any image request.
  EXPECT_EQ(ImageRequests(), before);
  EXPECT_EQ(after.size(), 1u);  // no after-event for a refusal

  // A failed download still fires the after-event.
  allow = true;
  renameTo.clear();
  // The first size is the one DownloadSmallest uses here, so it now points at a missing image.
  Access::DownloadURL(*p->Sizes()->Items(0)) = "https://www.flickr.com/i/gone";
  EXPECT_FALSE(p->DownloadSmallest(dir_.Path("gone.jpg")));
  // The after-event fires even when the download fails.
  EXPECT_EQ(after.size(), 2u);
}

TEST_F(FlickrDownload, FileNamesFromTitlesStayInsideTheFolder) {
  ServeImages();
  // Titles are cleaned so every file stays in the target folder. Slashes, backslashes and control
  // characters become _. Empty, . and .. fall back to the photo ID, as id5, id6 and id7 show.
  const char* const titles[] = {"Sunset", "../../x", "/etc/x", "a/b",       "a\\b",
                                "",       "..",      ".",      "a\r\nb\x7f"};
  TFlickrSet* set = flickr_->Sets()->Add();
  int n = 0;
  // The IDs are id0 to id8 in title order, so each ID matches the photo's index in the set.
  for (const char* t : titles) Photo("id" + std::to_string(n++), t, set->Photos());
  // "a/b" and "a\b" clean to the same name: the duplicate rule sees the cleaned names.
  const std::string folder = dir_.Path("sub/deeper");
  // The target folder sub/deeper does not exist yet, so DownloadToFolder must create it.
  set->DownloadToFolder(folder);
  std::set<std::string> written;
  // Every file under dir_ is listed relative to the target. A file that escaped the target would
  // show up with a ../ prefix and break the comparison.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.Path()))
    if (e.is_regular_file()) written.insert(e.path().lexically_relative(folder).string());
  // a/b at index 3 is written as a_b.jpg. a\b at index 4 cleans to the same name, so it gets its
  // index: a_b(4).jpg. In a__b_.jpg, CR, LF and the final control character each became _.
  EXPECT_EQ(written,
            (std::set<std::string>{"Sunset.jpg", ".._.._x.jpg", "_etc_x.jpg", "a_b.jpg",
                                   "a_b(4).jpg", "id5.jpg", "id6.jpg", "id7.jpg", "a__b_.jpg"}));

  // An empty target uses the cleaned title in the current folder.
  const auto cwd = std::filesystem::current_path();
  // The working directory is restored before any check, so later tests never run in the temporary
  // folder.
  std::filesystem::current_path(dir_.Path());
  TFlickrPhoto* p = Photo("p9", "../up");
  // With an empty path, ../up becomes .._up.jpg in the current folder, not one level above it.
  const bool ok = p->DownloadLargest("");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ReadFileBytes(dir_.Path(".._up.jpg")), "large");
}

// Titles are compared regardless of case: sunset clashes with Sunset and gets its index (1), and
// the second Sunset gets (2). The first keeps the plain name.
TEST_F(FlickrDownload, DuplicateTitlesGetTheirIndex) {
  ServeImages();
  TFlickrGallery* g = flickr_->Galleries()->Add();
  for (const char* t : {"Sunset", "sunset", "Sunset"}) Photo(t, t, g->Photos());
  g->DownloadToFolder(dir_.Path());
  std::set<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
    written.insert(e.path().filename().string());
  EXPECT_EQ(written, (std::set<std::string>{"Sunset.jpg", "sunset(1).jpg", "Sunset(2).jpg"}));
}

}  // namespace
}  // namespace nephora::flickr
