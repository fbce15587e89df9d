// Picasa and local files: downloads into a folder (names made of what the service sent,
// failures that leave files alone), the upload of a folder, and the Atom entries that carry
// any text to an independent XML parser.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PicasaTest.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/FormatScope.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::picasa {
namespace {

using test::FakeReply;
using test::PicasaPreset;

// Collects every path under Folder, relative to it and recursing into subfolders. A leftover
// partial file or a file written outside the expected names would show up as an extra entry.
std::set<std::string> PicasaFilesBelow(const std::string& Folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
    names.insert(std::filesystem::relative(entry.path(), Folder).string());
  return names;
}

TEST_F(PicasaTest, DownloadToFolderWritesWholeRepliesUnderNamesOfTheirOwn) {
  // Every GET under "/p" is served with the request target as its body, so each file's content
  // tells which photo it came from. The only exception is "/p404", which fails.
  FFake.OnPrefix("GET", "/p").Serve([](const test::RecordedRequest& r) {
    if (r.Target == "/p404") return FakeReply::Text(404, "<html>gone</html>", "text/html");
    return FakeReply::Text(200, "bytes of " + r.Target, "image/jpeg");
  });
  // A name that matches an earlier file regardless of case gets a counter before its extension:
  // after "a.jpg", "A.JPG" becomes "A(1).JPG" and the next "a.jpg" becomes "a(2).jpg".
  // "../../x.jpg" is written as "x.jpg" inside the folder.
  const struct {
    const char* id;
    const char* fileName;
    const char* written;  // nullptr: nothing written
  } photos[] = {
      {"p0", "a.jpg", "a.jpg"},   {"p1", "A.JPG", "A(1).JPG"},    {"p2", "a.jpg", "a(2).jpg"},
      {"p404", "b.jpg", nullptr}, {"p4", "../../x.jpg", "x.jpg"}, {"p5", "", nullptr},
  };
  TPicasaAlbum* album = Album("A1");
  for (const auto& p : photos) {
    TPicasaPhoto* photo = album->Photos()->Add();
    photo->ID = p.id;
    photo->FileName = p.fileName;
    photo->ImageURL = std::string("https://") + kContentHost + "/" + p.id;
  }
  std::vector<std::string> after;
  FPicasa->OnAfterDownloadPhoto = [&](TObject*, TPicasaPhoto* p, const std::string& name) {
    after.push_back(p->ID + " " + name);
  };
  test::TempFolder folder;
  const std::string out = folder.Path("out");

  // Four of the six photos are written. The 404 reply and the empty file name produce no file.
  EXPECT_EQ(FPicasa->DownloadToFolder(out, album), 4);
  std::set<std::string> expected;
  for (const auto& p : photos) {
    if (p.written == nullptr) continue;
    expected.insert(p.written);
    EXPECT_EQ(ReadFileBytes(out + "/" + p.written), std::string("bytes of /") + p.id);
  }
  EXPECT_EQ(PicasaFilesBelow(out), expected) << "no part file, nothing for the 404";
  // The after-download event fires only for the written photos. It receives the name the service
  // sent, not the name on disk, so p1 reports "A.JPG" and p4 reports "../../x.jpg".
  EXPECT_EQ(after,
            (std::vector<std::string>{"p0 a.jpg", "p1 A.JPG", "p2 a.jpg", "p4 ../../x.jpg"}));
  // Five requests for six photos: the photo with the empty file name is never fetched.
  EXPECT_EQ(FFake.RequestCount(), 5u);
}

TEST_F(PicasaTest, AddFolderToAlbumUploadsTheFolderInNameOrder) {
  test::TempFolder folder;
  ForceDirectories(folder.Path("sub"));
  // One file sits in a subfolder and one name starts with a dot. Each file holds its own name as
  // its content.
  for (const char* name : {"b.jpg", ".hidden.png", "sub/deeper.jpg"})
    WriteFileAtomic(folder.Path(name), name);
  const std::string feed = std::string(PicasaPreset::UserFeed) + "default?alt=json&key=k%26y";
  // The album is created by a POST to this exact feed address, key query included. The id in the
  // reply, "NEW", becomes the album's ID.
  FFake.On("POST", feed).Reply(FakeReply::Json(201, R"({"entry": {"gphoto$id": {"$t": "NEW"}}})"));
  // Each photo upload goes under the new album's id, and each reply names the photo "P".
  FFake.OnPrefix("POST", std::string(PicasaPreset::UserFeed) + "default/albumid/NEW")
      .Serve([](const test::RecordedRequest&) {
        return FakeReply::Json(201, R"({"entry": {"gphoto$id": {"$t": "P"}}})");
      });

  TPicasaAlbum* album = FPicasa->AddFolderToAlbum(folder.Path() + "/", "Trip", "Summer & sun");
  ASSERT_NE(album, nullptr);
  EXPECT_EQ(album->ID, "NEW");
  EXPECT_EQ(album->Title, "Trip");
  // The album summary is XML-escaped inside the album entry, so "&" travels as "&amp;".
  EXPECT_NE(FFake.Request(0).Body.find("<summary type='text'>Summer &amp; sun</summary>"),
            std::string::npos);
  // One album POST plus two photo uploads: the file in "sub" is not uploaded, so only the folder's
  // own files are sent.
  ASSERT_EQ(FFake.RequestCount(), 3u);
  // Uploads follow name order, so ".hidden.png" goes before "b.jpg". Dot-files are not skipped,
  // and the content type follows the extension.
  EXPECT_NE(FFake.Request(1).Body.find("<title>.hidden.png</title>"), std::string::npos);
  EXPECT_NE(FFake.Request(1).Body.find("Content-Type: image/png"), std::string::npos);
  EXPECT_NE(FFake.Request(2).Body.find("<title>b.jpg</title>"), std::string::npos);
  // A photo made from a file has no position, so its entry carries no georss element.
  EXPECT_EQ(FFake.Request(2).Body.find("<georss:where>"), std::string::npos) << "no position";
  EXPECT_EQ(album->Photos()->Count(), 2);

  // A folder that does not exist yields nullptr and adds no album, so the list keeps only the
  // album made above.
  EXPECT_EQ(FPicasa->AddFolderToAlbum(folder.Path("sub/none/"), "Other", ""), nullptr);
  EXPECT_EQ(FPicasa->Albums()->Count(), 1);
}

// The entries for a table of texts XML must escape or cannot hold: Python's parser reads
// every entry and gives back each text, less the characters XML 1.0 does not allow.
TEST(PicasaEntries, CarryAnyTextToAnIndependentParser) {
  // Each text serves as title, summary and the only tag. Both entry kinds are built for every
  // text, so entries holds two per row: the album entry, then the photo entry.
  const struct {
    std::string text;
    std::string read;  // what a parser gives back
  } texts[] = {
      {"Tom & Jerry", "Tom & Jerry"},
      {"<b>bold</b> ]]>", "<b>bold</b> ]]>"},
      {"it's \"quoted\"", "it's \"quoted\""},
      {std::string("ctl\x01\x0b\x1f end\0", 11), "ctl end"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"line\r\nbreak\ttab", "line\r\nbreak\ttab"},
  };
  std::vector<std::string> entries;
  {
    // The entries are built under a comma-decimal setting, yet the expected position is "-33.8688
    // 151.2093", so coordinates are always written with a point.
    const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
    for (const auto& t : texts) {
      TStringList tags;
      tags.Add(t.text);
      entries.push_back(internal::PicasaAlbumEntry(t.text, t.text));
      entries.push_back(internal::PicasaPhotoEntry(t.text, t.text, tags, -33.8688, 151.2093));
    }
  }

  test::TempFolder folder;
  {
    std::ofstream out(folder.Path("entries"));
    // Each entry is hex-encoded onto its own line so that line breaks and control bytes inside an
    // entry survive the file.
    for (const std::string& entry : entries) out << HexEncode(entry) << '\n';
  }
  int status = -1;
  const std::string read =
      test::RunPythonScript("picasa/atom_texts.py", folder.Path("entries"), status);
  ASSERT_EQ(status, 0) << read;
  std::istringstream lines(read);
  const std::string atom = "{http://www.w3.org/2005/Atom}";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // There are two entries per text, so i / 2 picks the row and odd i marks a photo entry.
    const auto& t = texts[i / 2];
    SCOPED_TRACE(entries[i]);
    std::multimap<std::string, std::string> found;
    // For each entry the script prints tag and hex text pairs separated by a tab, ending with an
    // empty line. A line starting with "invalid" means the parser refused that entry.
    for (std::string line; std::getline(lines, line) && !line.empty();) {
      ASSERT_NE(line.rfind("invalid", 0), 0u) << line;
      const auto tab = line.find('\t');
      found.emplace(line.substr(0, tab), line.substr(tab + 1));
    }
    const std::string hex = HexEncode(t.read, true);
    std::multimap<std::string, std::string> expected = {{atom + "title", hex},
                                                        {atom + "summary", hex}};
    if (i % 2 == 1) {
      // The tag goes as comma text: quoted when it holds a blank, a comma or a quote.
      TStringList tags;
      tags.Add(t.read);
      // For example, "Tom & Jerry" holds blanks, so its keyword comes back quoted.
      expected.emplace("{http://search.yahoo.com/mrss/}keywords",
                       HexEncode(tags.CommaText(), true));
      expected.emplace("{http://www.opengis.net/gml}pos", HexEncode("-33.8688 151.2093", true));
    }
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
}  // namespace nephora::picasa
