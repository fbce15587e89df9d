// Google Photos and local files: downloads to a file and into a folder (the names made of
// what the service sent, failures that leave the target alone) and the upload of a folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GooglePhotosTest.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/system/Files.h"
#include "support/TempFolder.h"

namespace nephora::googlephotos {
namespace {

using test::FakeReply;
using test::GooglePhotosPreset;

// The names in Folder and below it, relative to it ("sub/x.jpg").
std::set<std::string> FilesBelow(const std::string& Folder) {
  // The recursive iterator yields folders as well as files, so the set holds both.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
    names.insert(std::filesystem::relative(entry.path(), Folder).string());
  return names;
}

class GooglePhotosFilesTest : public GooglePhotosTest {
 protected:
  void SetUp() override {
    GooglePhotosTest::SetUp();
    // A photo's bytes are its address path.
    FFake.OnPrefix("GET", "/p").Serve([](const test::RecordedRequest& r) {
      if (r.Target.starts_with("/p404")) return FakeReply::Text(404, "<html>Not Found</html>");
      return FakeReply::Text(200, "bytes of " + r.Target, "image/jpeg");
    });
    FPhotos->OnAfterDownloadPhoto = [this](TObject*, TGooglePhotosPhoto* p,
                                           const std::string& name) {
      // The after event is logged with the photo's ID and the name it reports.
      FAfter.push_back(p->ID + " " + name);
    };
  }

  TGooglePhotosPhoto* Photo(const std::string& ID, const std::string& FileName) {
    TGooglePhotosPhoto* photo = FList.Add();
    photo->ID = ID;
    photo->FileName = FileName;
    // The image address is the content host plus /ID; the downloaded bytes "bytes of /p0=d" show
    // that the download adds =d to this address.
    photo->ImageURL = std::string("https://") + kContentHost + "/" + ID;
    return photo;
  }

  test::TempFolder FFolder;
  TGooglePhotosPhotos FList;
  std::vector<std::string> FAfter;
};

TEST_F(GooglePhotosFilesTest, DownloadToFolderGivesEveryPhotoANameOfItsOwnInsideTheFolder) {
  // A name taken earlier, compared without case, gets the photo's index in brackets, so p1 becomes
  // A(1).JPG and p3 becomes a(2)(3).jpg. Path parts, including backslash ones, are dropped, ..
  // becomes __, and empty names or names ending in a separator are skipped: 11 photos give 9
  // files.
  const struct {
    const char* id;
    const char* fileName;
    const char* written;  // nullptr: not downloaded
  } photos[] = {
      {"p0", "a.jpg", "a.jpg"},
      {"p1", "A.JPG", "A(1).JPG"},
      {"p2", "a.jpg", "a(2).jpg"},
      {"p3", "a(2).jpg", "a(2)(3).jpg"},  // its own name was made for another photo
      {"p4", "a.jpg.bak.jpg", "a.jpg.bak.jpg"},
      {"p5", "../../x.jpg", "x.jpg"},
      {"p6", "/etc/passwd", "passwd"},
      {"p7", "..", "__"},
      {"p8", "dir\\..\\y.png", "y.png"},
      {"p9", "", nullptr},
      {"p10", "sub/", nullptr},
  };
  for (const auto& p : photos) Photo(p.id, p.fileName);
  // The target folder out/new does not exist yet and is created with its parent.
  const std::string folder = FFolder.Path("out/new");

  EXPECT_EQ(FPhotos->DownloadToFolder(folder, &FList), 9);

  std::set<std::string> expected;
  std::vector<std::string> after;
  for (const auto& p : photos) {
    if (p.written == nullptr) continue;
    SCOPED_TRACE(p.written);
    expected.insert(p.written);
    EXPECT_EQ(ReadFileBytes(folder + "/" + p.written), std::string("bytes of /") + p.id + "=d");
    after.push_back(std::string(p.id) + " " + p.fileName);
  }
  EXPECT_EQ(FilesBelow(folder), expected);
  // The two extra entries are the out and out/new folders; nothing else was written beside them.
  EXPECT_EQ(FilesBelow(FFolder.Path()).size(), expected.size() + 2) << "nothing beside the folder";
  // The after event names the photo's FileName as sent, not the name that was written.
  EXPECT_EQ(FAfter, after) << "the after event names the photo's own FileName";
  // Skipped names send no request, so there are 9 requests for 9 files.
  EXPECT_EQ(FFake.RequestCount(), 9u);
}

TEST_F(GooglePhotosFilesTest, AFailedDownloadLeavesTheTargetAlone) {
  const std::string target = FFolder.Path("kept.jpg");
  WriteFileAtomic(target, "old");
  TGooglePhotosPhoto* missing = Photo("p404", "kept.jpg");
  // A 404 answers false, leaves the old bytes in place and fires no after event.
  EXPECT_FALSE(FPhotos->DownloadPhoto(target, missing));
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_TRUE(FAfter.empty());

  // The same missing photo downloaded into the folder gives 0 files, and kept.jpg keeps its old
  // content even though its name matches.
  EXPECT_EQ(FPhotos->DownloadToFolder(FFolder.Path(), &FList), 0);
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(FilesBelow(FFolder.Path()), (std::set<std::string>{"kept.jpg"})) << "no part file";
}

TEST_F(GooglePhotosFilesTest, TheBeforeEventRenamesOrRefuses) {
  TGooglePhotosPhoto* photo = Photo("p1", "own.jpg");
  std::string seen;
  bool allow = true;
  // The handler records the name it was asked for, replaces it with renamed.jpg and answers allow.
  FPhotos->OnBeforeDownloadPhoto = [&](TObject*, TGooglePhotosPhoto*, std::string& name, bool& ok) {
    seen = name;
    name = FFolder.Path("renamed.jpg");
    ok = allow;
  };
  EXPECT_TRUE(FPhotos->DownloadPhoto(FFolder.Path("asked.jpg"), photo));
  EXPECT_EQ(seen, FFolder.Path("asked.jpg"));
  // Only renamed.jpg exists, so the name the handler set is the one written and asked.jpg never
  // is.
  EXPECT_EQ(FilesBelow(FFolder.Path()), (std::set<std::string>{"renamed.jpg"}));
  EXPECT_EQ(FAfter, (std::vector<std::string>{"p1 own.jpg"}));

  allow = false;
  // When the handler refuses, no request is sent (the count stays 1) and no after event fires.
  EXPECT_FALSE(FPhotos->DownloadPhoto(FFolder.Path("asked.jpg"), photo));
  EXPECT_EQ(FFake.RequestCount(), 1u);
  EXPECT_EQ(FAfter.size(), 1u);
}

TEST_F(GooglePhotosFilesTest, WithoutATargetThePhotosOwnNameIsWrittenInTheCurrentFolder) {
  const test::ScopedCurrentDir here(FFolder.Path());
  // With an empty target, the last part of FileName is written in the current folder, so
  // ../../up.jpg lands as up.jpg inside the temporary folder.
  EXPECT_TRUE(FPhotos->DownloadPhoto("", Photo("p1", "../../up.jpg")));
  EXPECT_EQ(ReadFileBytes(FFolder.Path("up.jpg")), "bytes of /p1=d");
  // An empty FileName or one ending in / answers false without a request.
  EXPECT_FALSE(FPhotos->DownloadPhoto("", Photo("p2", "")));
  EXPECT_FALSE(FPhotos->DownloadPhoto("", Photo("p3", "dir/")));
  EXPECT_EQ(FFake.RequestCount(), 1u);
  EXPECT_EQ(FilesBelow(FFolder.Path()), (std::set<std::string>{"up.jpg"}));
}

class GooglePhotosFolderTest : public GooglePhotosTest {
 protected:
  void SetUp() override {
    GooglePhotosTest::SetUp();
    // The upload token names the file; the new item is named after its token.
    FFake.OnPrefix("POST", GooglePhotosPreset::Uploads).Serve([](const test::RecordedRequest& r) {
      return FakeReply::Text(200, "token " + r.Header("X-Goog-Upload-File-Name"));
    });
    FFake.OnPrefix("POST", GooglePhotosPreset::BatchCreate)
        .Serve([](const test::RecordedRequest& r) {
          // Each dynamic_cast guards one step, so a body missing any member gives an empty token
          // instead of a crash.
          const auto body = ParseJSONValue(r.Body);
          const auto* o = dynamic_cast<const TJSONObject*>(body.get());
          const auto* items =
              o ? dynamic_cast<const TJSONArray*>(o->GetValue("newMediaItems")) : nullptr;
          const auto* item = items ? dynamic_cast<const TJSONObject*>(items->Items(0)) : nullptr;
          const auto* simple =
              item ? dynamic_cast<const TJSONObject*>(item->GetValue("simpleMediaItem")) : nullptr;
          const std::string token = simple ? TCloudBase::GetJSONProp(simple, "uploadToken") : "";
          return FakeReply::Json(
              200, TJSONBody()
                       .Add("newMediaItemResults",
                            std::vector<TJSONBody>{TJSONBody().Add(
                                "mediaItem",
                                TJSONBody()
                                    .Add("id", token)
                                    .Add("description", TCloudBase::GetJSONProp(o, "albumId")))})
                       .Text());
        });
  }

  // The file names the uploads carried, in order.
  std::vector<std::string> UploadedNames() const {
    std::vector<std::string> names;
    for (const test::RecordedRequest& r : FFake.Requests())
      if (r.Path() == GooglePhotosPreset::Uploads)
        names.push_back(r.Header("X-Goog-Upload-File-Name"));
    return names;
  }

  test::TempFolder FFolder;
};

TEST_F(GooglePhotosFolderTest, UploadsEveryFileOfTheFolderInNameOrderIntoANewAlbum) {
  const std::string pics = FFolder.Path("pics");
  ForceDirectories(pics + "/sub");
  for (const char* name : {"b.jpg", ".hidden.jpg", "a.png", "sub/deeper.jpg"})
    WriteFileAtomic(pics + "/" + name, name);
  FFake.On("POST", GooglePhotosPreset::Albums)
      .Reply(FakeReply::Json(200, R"({"id": "NEW", "title": "Trip"})"));

  // The trailing delimiter makes pics itself the folder; the subfolder's file is not uploaded, dot
  // files are, and the order is by name.
  TGooglePhotosAlbum* album = FPhotos->AddFolderToAlbum(pics + "/", "Trip");
  ASSERT_NE(album, nullptr);
  ASSERT_EQ(FPhotos->Albums()->Count(), 1);
  EXPECT_EQ(FPhotos->Albums()->Items(0), album);
  EXPECT_EQ(album->ID, "NEW");
  // In byte order, .hidden.jpg sorts before a.png, and a.png before b.jpg.
  EXPECT_EQ(UploadedNames(), (std::vector<std::string>{".hidden.jpg", "a.png", "b.jpg"}));
  ASSERT_EQ(album->Photos()->Count(), 3);
  EXPECT_EQ(album->Photos()->Items(2)->ID, "token b.jpg");
  EXPECT_EQ(album->Photos()->Items(2)->Summary, "NEW") << "uploaded into the new album";
  // Request 0 creates the album, and request 1 is the first upload, carrying that file's bytes.
  EXPECT_EQ(FFake.Request(1).Body, ".hidden.jpg") << "the file's bytes";

  // An album of that title is found, not created again.
  EXPECT_EQ(FPhotos->AddFolderToAlbum(pics + "/", "Trip"), album);
  // The second call adds three more photos to the same album, making 6, and creates no second
  // album.
  EXPECT_EQ(album->Photos()->Count(), 6);
  EXPECT_EQ(FPhotos->Albums()->Count(), 1);
}

TEST_F(GooglePhotosFolderTest, AFolderWithoutItsDelimiterStandsForItsParent) {
  ForceDirectories(FFolder.Path("pics"));
  WriteFileAtomic(FFolder.Path("pics/inside.jpg"), "x");
  WriteFileAtomic(FFolder.Path("top.jpg"), "x");
  Album("A1")->Title = "Trip";
  // Without a trailing delimiter, pics is taken as a file name, so its parent folder is uploaded:
  // only top.jpg goes up, and pics/inside.jpg does not. The held album titled Trip is used.
  ASSERT_NE(FPhotos->AddFolderToAlbum(FFolder.Path("pics"), "Trip"), nullptr);
  EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"top.jpg"}));
}

TEST_F(GooglePhotosFolderTest, AnEmptyFolderMakesNoAlbum) {
  ForceDirectories(FFolder.Path("empty/sub"));
  // A folder holding only a subfolder, and a folder that does not exist, both answer null.
  EXPECT_EQ(FPhotos->AddFolderToAlbum(FFolder.Path("empty/"), "Trip"), nullptr);
  EXPECT_EQ(FPhotos->AddFolderToAlbum(FFolder.Path("missing/"), "Trip"), nullptr);
  EXPECT_EQ(FPhotos->Albums()->Count(), 0);
  // No request at all shows that the album is not created before files are found.
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

}  // namespace
}  // namespace nephora::googlephotos
