// Google Drive listings: paging, the filters, the drive tree and the search query texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "storage/StoragePaging.h"
#include "storage/gdrive/CloudCustomGDrive.h"
#include "storage/gdrive/GDriveTest.h"

namespace nephora::gdrive {
namespace {

using test::FakeReply;
using test::GDrivePreset;

// A null collection gives an empty list; the guard is checked on every pass.
std::vector<std::string> GDriveNames(const TCloudItems* Items) {
  std::vector<std::string> names;
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
    names.push_back(Items->Items(i)->FileName);
  return names;
}

// A well-formed listing page with no entries.
constexpr const char* kNoItems = "{\"kind\": \"drive#fileList\", \"items\": []}";

using GDriveListTest = GDriveTest;

TEST_F(GDriveListTest, FolderListFollowsNextLinkAndSkipsTrashedAndParentlessFiles) {
  FFake.Play(GDrivePreset::Script("listing-two-pages.txt"));
  // A null folder asks for the flat listing of the whole drive.
  TCloudItems* items = FDrive->GetFolderList(nullptr);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(GDriveNames(items),
            (std::vector<std::string>{"Docs", "Z\xC3\xBCrich \xE2\x82\xAC.txt"}));
  // The flat listing returns its own collection and does not fill the drive tree.
  EXPECT_EQ(FDrive->GDrive()->Count(), 0) << "the flat listing leaves the drive alone";

  const auto* docs = static_cast<const TGDriveItem*>(items->Items(0));
  EXPECT_EQ(docs->ItemType, ciFolder);
  // The owners' names are joined with a comma and no space.
  EXPECT_EQ(docs->Owners, "Ann,Bob");
  EXPECT_TRUE(docs->ParentRoot);
  EXPECT_EQ(docs->ParentID, "r0");
  EXPECT_TRUE(docs->Shared);
  EXPECT_EQ(docs->Size, 0);
  const auto* file = static_cast<const TGDriveItem*>(items->Items(1));
  EXPECT_EQ(file->ItemType, ciFile);
  EXPECT_EQ(file->Size, 12);
  // The ETag keeps its surrounding double quotes as the service sends them.
  EXPECT_EQ(file->ETag, "\"e5\"");
  EXPECT_EQ(file->DownloadURL, "https://doc-0s.googleusercontent.com/d/f5");
}

TEST_F(GDriveListTest, DriveInfoBuildsTheTreeWhateverTheListingOrder) {
  // The scripted pages list children before or after their parents; GetDriveInfo must still place
  // each under its folder.
  FFake.Play(GDrivePreset::Script("drive-tree.txt"));
  FDrive->GetDriveInfo();
  TGDriveItems* drive = FDrive->GDrive();
  ASSERT_EQ(GDriveNames(drive), (std::vector<std::string>{"A", "Z.txt"}));
  TGDriveItem* a = drive->Items(0);
  ASSERT_NE(a->Folder(), nullptr);
  EXPECT_EQ(GDriveNames(a->Folder()), (std::vector<std::string>{"a1.txt", "B"}));
  const TCloudItem* b = a->Folder()->Items(1);
  ASSERT_NE(b->Folder(), nullptr);
  EXPECT_EQ(GDriveNames(b->Folder()), (std::vector<std::string>{"c.txt"}));

  // The pre-order walk: into folders, on to the next sibling, and up past a last folder.
  std::vector<std::string> walked;
  // GetNext steps into a folder's first child, else to the next sibling, else up to the parent's
  // next sibling: A, a1.txt, B, c.txt, Z.txt.
  for (const TGDriveItem* i = a; i != nullptr; i = i->GetNext()) walked.push_back(i->FileName);
  EXPECT_EQ(walked, (std::vector<std::string>{"A", "a1.txt", "B", "c.txt", "Z.txt"}));
}

TEST_F(GDriveListTest, AnEmptyDriveGivesEmptyCollectionsOrNil) {
  // Repeat lets one empty page answer every listing call below.
  FFake.On("GET", GDrivePreset::Files).Reply(FakeReply::Json(200, kNoItems)).Repeat();
  FDrive->GetDriveInfo();
  EXPECT_EQ(FDrive->GDrive()->Count(), 0);
  // The listings that return a folder collection give nullptr for no entries, while SearchList
  // still answers an empty collection and SearchFile answers false.
  EXPECT_EQ(FDrive->GetFolderList(nullptr), nullptr);
  EXPECT_EQ(FDrive->GetFolderListHierarchical(nullptr, true), nullptr);
  TCloudItems* found = FDrive->SearchList("x", true, nullptr);
  ASSERT_NE(found, nullptr) << "a page came back, so the (empty) results are answered";
  EXPECT_EQ(found->Count(), 0);
  EXPECT_FALSE(FDrive->SearchFile("x", false));
}

TEST_F(GDriveListTest, HierarchicalListingAppendsToTheFolder) {
  // The folder sits in the drive, so the listing's query asks for its children by ID.
  TGDriveItem* folder = DriveItem("F1", ciFolder);
  const std::string page =
      "{\"items\": [" + Resource("k", "kid.txt", "\"parents\": [{\"id\": \"F1\"}]") + "]}";
  // The target must match exactly: the folder clause '%27F1%27 in parents' is appended to the base
  // listing query.
  FFake.On("GET", std::string(kListing) + "&q=%27F1%27%20in%20parents")
      .Reply(FakeReply::Json(200, page))
      .Repeat();
  TCloudItems* first = FDrive->GetFolderListHierarchical(folder, false);
  // Both calls append to the same folder collection, whichever the second argument, so kid.txt
  // appears twice.
  TCloudItems* second = FDrive->GetFolderListHierarchical(folder, true);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, folder->Folder());
  EXPECT_EQ(second, folder->Folder());
  EXPECT_EQ(GDriveNames(folder->Folder()), (std::vector<std::string>{"kid.txt", "kid.txt"}));
  // The children go under the folder, not at the top of the drive.
  EXPECT_EQ(FDrive->GDrive()->Count(), 1);
}

TEST_F(GDriveListTest, FailuresRaiseTheirTexts) {
  // A folder with an empty ID must fail before any request is sent.
  TGDriveItem* noID = DriveItem("", ciFolder);
  // The unary + turns each captureless lambda into a plain function pointer, so the two share one
  // type in the list.
  for (auto* call : {+[](TWexCustomGDrive&d, TCloudItem*f) { d.GetFolderList(f); },
                     +[](TWexCustomGDrive&d, TCloudItem*f) { d.SearchList("q", true, f); }}) {
    try {
      call(*FDrive, noID);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Missing Folder ID");
    }
  }
  // Both failures were raised before anything reached the fake.
  EXPECT_EQ(FFake.RequestCount(), 0u);

  // A page refused raises the service's error; an object without "items" tells that the
  // Drive API is not on. Either way the drive keeps what it held.
  FFake.On("GET", GDrivePreset::Files)
      .Reply(FakeReply::Json(403,
                             "{\"error\": {\"code\": 403, \"message\": \"Access Not "
                             "Configured\"}}"))
      .Reply(FakeReply::Json(200, "{\"kind\": \"drive#fileList\"}"));
  // An entry already in the drive, used to show that a failed GetDriveInfo keeps it.
  DriveItem("kept");
  const char* const texts[] = {
      "Listing refused (HTTP 403): {\"error\": {\"code\": 403, \"message\": \"Access Not "
      "Configured\"}}",
      "No drive info returned. Verify that the Drive API is turned on in the Google services "
      "panel (the reply is not a listing)"};
  // The two queued replies are used in order, one per GetDriveInfo call.
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    try {
      FDrive->GetDriveInfo();
      ADD_FAILURE() << "no exception";
    } catch (const EListingError& e) {
      EXPECT_EQ(e.Message(), text);
    }
    EXPECT_EQ(GDriveNames(FDrive->GDrive()), std::vector<std::string>{"kept.txt"});
  }
}

// A page whose "items" hold an element that is no object fails the listing whole, whichever
// collection it fills; the collection keeps what it held.
TEST_F(GDriveListTest, AnItemThatIsNoObjectFailsTheListing) {
  // Captured by reference, so the Held check reads whatever GetFolderList last returned.
  TCloudItems* listed = nullptr;
  const auto listing = [&](const char* Name, std::function<std::string()> List,
                           std::function<std::string()> Held) {
    // Each entry names the listing, its method and route, builds a page around the given items
    // text, supplies one valid item, and says how to run the listing and how to read what it
    // holds.
    return test::ListingUnderTest{
        Name,
        "GET",
        GDrivePreset::Files,
        [](const std::string& Items) {
          return FakeReply::Json(200, "{\"kind\": \"drive#fileList\", \"items\": [" + Items + "]}");
        },
        Resource("f1", "one", R"("parents": [{"id": "r0", "isRoot": true}])"),
        std::move(List),
        std::move(Held)};
  };
  std::vector<test::ListingUnderTest> listings = {
      listing(
          "GetFolderList",
          [&] { return test::ListingError([&] { listed = FDrive->GetFolderList(nullptr); }); },
          [&] { return test::HeldNames(listed); }),
      listing(
          "GetDriveInfo", [&] { return test::ListingError([&] { FDrive->GetDriveInfo(); }); },
          [&] { return test::HeldNames(FDrive->GDrive()); }),
      listing(
          "SearchFile",
          [&] { return test::FalseListingError(*FDrive, FDrive->SearchFile("o", false)); },
          [&] { return test::HeldNames(FDrive->GDrive()); }),
  };
  // Only the SearchFile listing also reports the component's LastError, since it answers false and
  // does not throw.
  listings.back().LastError = [&] { return static_cast<int>(FDrive->LastError()); };
  // Runs every listing against the pages whose items hold a wrong element.
  test::ExpectWrongElementsFail(FFake, listings);
}

// Every value placed in a Drive query gets "\" and "'" escaped with a backslash and is then
// URL-encoded: both searches and the folder clause.
TEST_F(GDriveListTest, QueryValuesAreEscapedThenEncoded) {
  // Each value is escaped and then URL-encoded. For example, "it's" becomes it\'s and then
  // it%5C%27s; "x\'" becomes x\\\' and then x%5C%5C%5C%27.
  struct Case {
    const char* name;
    std::string value;
    std::string encoded;
  } const cases[] = {
      {"plain", "report", "report"},
      {"quote", "it's", "it%5C%27s"},
      {"backslash", "a\\b", "a%5C%5Cb"},
      {"quote after backslash", "x\\'", "x%5C%5C%5C%27"},
      {"non-ASCII", "Z\xC3\xBCrich", "Z%C3%BCrich"},
  };
  FFake.On("GET", GDrivePreset::Files).Reply(FakeReply::Json(200, kNoItems)).Repeat();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests accumulate across cases, so this case's requests are counted from here.
    const std::size_t first = FFake.RequestCount();
    FDrive->SearchFile(c.value, true);
    FDrive->SearchFolder(c.value, false);
    FDrive->SearchList(c.value, true, nullptr);
    // A folder that is not in the drive, whose ID is the value itself, so the folder clause
    // carries the value too.
    TGDriveItem* folder = DriveItem(c.value, ciFolder, false);
    FDrive->SearchList("t", false, folder);
    FDrive->GetFolderList(folder);
    const std::string base = std::string(kListing) + "&q=";
    const std::string clause = "%27" + c.encoded + "%27%20in%20parents";
    // In call order: a true second argument queries "title =", a false one "title contains". The
    // folder clause comes before " and " and the title test. Spaces appear as "+" inside the title
    // test and as %20 elsewhere.
    const std::string expected[] = {
        base + "title+%3D+%27" + c.encoded + "%27",
        base + "title+%20+contains+%20+%27" + c.encoded + "%27",
        base + "title+%3D+%27" + c.encoded + "%27",
        base + clause + "%20and%20title+%20+contains+%20+%27t%27",
        base + clause,
    };
    // The index is streamed on failure so the mismatched call can be identified.
    for (std::size_t i = 0; i < std::size(expected); ++i)
      EXPECT_EQ(FFake.Request(first + i).Target, expected[i]) << i;
  }
}

}  // namespace
}  // namespace nephora::gdrive
