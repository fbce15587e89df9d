/*
 * Tests the Box drive component against a fake HTTP service: paged folder listings, name paths
 * resolved against a loaded tree, date parsing, folder creation, search with shared links, delete,
 * download, token refresh, and uploads. An upload is two requests: a placeholder made through a
 * temporary folder, then the content. The fixture gives the component fixed tokens, an app key and
 * secret, and a detailed log inside a temporary folder. After each test, TearDown scans the
 * requests recorded by the fixture's fake service and the log file for those secrets, so every
 * test also checks where the credentials went. Several tests build a local FakeService per case
 * and script its replies before calling the component.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "storage/StoragePaging.h"
#include "storage/box/CloudBoxNet.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/Multipart.h"
#include "support/PythonScript.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::box {
namespace {

using test::BoxPreset;
using test::FakeReply;
using test::FakeService;

// Collects file names in collection order. A null collection gives an empty vector, so a listing
// that returned nothing compares as a mismatch instead of crashing.
std::vector<std::string> BoxNames(const TCloudItems* Items) {
  std::vector<std::string> names;
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
    names.push_back(Items->Items(i)->FileName);
  return names;
}

// The count is fixed at 1, which matches the single entry the direct callers here pass.
std::string BoxEntries(const std::string& Entries) {
  return "{\"total_count\": 1, \"entries\": [" + Entries + "]}";
}

// Members are built in declaration order: dir_, tmp_, fake_, then drive_. They are destroyed in
// reverse, so the component goes before the fake service and the folders. The log in dir_ still
// exists when TearDown reads it.
class Box : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown searches request targets and the log for these exact access and refresh values.
    drive_->SetTokens("T+/=", "R1");
    drive_->App()->SetKey("key");
    // The "&" must be percent-encoded in form bodies; the refresh test expects it as "s%26cret".
    drive_->App()->SetSecret("s&cret");
    drive_->Logging = true;
    drive_->LogLevel = llDetail;
    // The detailed log goes into dir_, so TearDown can read it after the test.
    drive_->LogFileName = dir_.Path("box.log");
  }
  // Runs after each test and inspects only fake_'s requests. Per-case FakeService objects created
  // inside a test are not covered.
  void TearDown() override {
    // Every operation carries the token in its header, never in its address or the log.
    for (const auto& r : fake_.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      EXPECT_EQ(r.Target.find("T+"), std::string::npos);
      // The refresh request is skipped because it authenticates with the refresh token and client
      // credentials in its form body, not with a bearer header.
      if (r.Path() == BoxPreset::Refresh) continue;
      EXPECT_EQ(r.Header("Authorization"), "Bearer T+/=");
    }
    // A test that never logged leaves no file, which is read as an empty log.
    const std::string log =
        FileExists(drive_->LogFileName) ? ReadFileBytes(drive_->LogFileName) : std::string();
    // "cret" is searched instead of the whole secret, so both the raw "s&cret" and the encoded
    // "s%26cret" are caught.
    for (const char* secret : {"T+/=", "R1", "cret"})
      EXPECT_EQ(log.find(secret), std::string::npos);
  }
  /// An item of BoxNetDrive.
  TBoxNetItem* Item(const std::string& Id, TCloudItemType Type, const std::string& Name = "") {
    // The item is added to the drive's root collection, which owns it. Tests call Clear() on that
    // collection to drop items between cases.
    auto* item = static_cast<TBoxNetItem*>(drive_->BoxNetDrive()->Add());
    item->ID = Id;
    item->FileName = Name.empty() ? Id : Name;
    item->ItemType = Type;
    return item;
  }
  /// Upload with the temporary folder tmp_, which holds no placeholder afterwards.
  TCloudItem* Upload(TCloudItem* Folder, const std::string& FileName) {
    // The check runs in a destructor, so the placeholder folder is verified to be empty whether
    // Upload returns or throws.
    struct Check {
      const std::string& path;
      ~Check() { EXPECT_TRUE(std::filesystem::is_empty(path)) << "a placeholder is left"; }
    } check{tmp_.Path()};
    // Declared after check, so TMPDIR is restored before the emptiness check runs. While it is
    // set, the component makes its placeholder in tmp_.
    test::ScopedEnv tmpdir("TMPDIR", tmp_.Path().c_str());
    return drive_->Upload(Folder, FileName);
  }
  /// A local file of that name and content.
  std::string Local(const std::string& Name, const std::string& Content) {
    const std::string path = dir_.Path(Name);
    // Written in binary mode, so bytes such as "\r\n" and "\x01" reach the file unchanged.
    std::ofstream(path, std::ios::binary) << Content;
    return path;
  }

  test::TempFolder dir_{"nephora-box"};
  test::TempFolder tmp_{"nephora-box-tmp"};
  FakeService fake_{BoxPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexBoxNetDrive>> drive_ =
      MakeComponent<test::WithTokens<TWexBoxNetDrive>>();
};

TEST_F(Box, ListingsReadEveryPage) {
  fake_.Play(BoxPreset::Script("listing-two-pages.txt"));
  // A null folder lists the root. The script serves the listing in two pages, and the three names
  // must come back in page order.
  TCloudItems* items = drive_->GetFolderList(nullptr);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(BoxNames(items), (std::vector<std::string>{"Documents", "a.txt", "b.txt"}));
  const auto* file = static_cast<TBoxNetItem*>(items->Items(1));
  EXPECT_EQ(file->ID, "21");
  EXPECT_EQ(file->ETag(), "3");
  EXPECT_EQ(file->SHA1(), "ab");
  EXPECT_EQ(file->Size, 5);
  // The expected creation time is in UTC, as BoxNetDate gives it.
  EXPECT_EQ(file->CreationDate, EncodeDate(2012, 12, 12) + EncodeTime(18, 53, 43, 0));
  EXPECT_EQ(items->Items(0)->ItemType, ciFolder);
  EXPECT_EQ(file->ItemType, ciFile);
}

TEST_F(Box, AFolderWithoutIDRaisesBeforeAnyRequest) {
  TBoxNetItem* folder = Item("", ciFolder, "x");
  // Both listing forms must reject the empty ID. RequestCount below confirms neither sent
  // anything.
  for (const bool hierarchical : {false, true}) {
    try {
      hierarchical ? drive_->GetFolderListHierarchical(folder, false)
                   : drive_->GetFolderList(folder);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Missing Folder ID");
    }
  }
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

// The whole tree is read, every page of every folder; a name path is then resolved against
// it, and a path whose second name matches nothing is sent as it stands, encoded.
TEST_F(Box, NamePathsResolveAgainstTheLoadedTree) {
  fake_.Play(BoxPreset::Script("drive-tree.txt"));
  // Reads the whole tree into BoxNetDrive(), following every page of every folder.
  drive_->GetDriveInfo();
  ASSERT_EQ(BoxNames(drive_->BoxNetDrive()), (std::vector<std::string>{"Documents", "Projects"}));
  // "Projects" appears both at the root and inside "Documents". The cases below show that a bare
  // name matches the root one (12), while "Documents/Projects" reaches the nested one (111).
  EXPECT_EQ(BoxNames(drive_->BoxNetDrive()->Items(0)->Folder()),
            (std::vector<std::string>{"Projects"}));
  fake_.Verify();

  struct Case {
    const char* path;
    const char* target;
  } const cases[] = {
      {"Documents/Projects", "/2.0/folders/111"},
      {"/Documents", "/2.0/folders/11"},
      {"Projects", "/2.0/folders/12"},
      {"Documents/Nothing here", "/2.0/folders/Documents%2FNothing%20here"},
  };
  // A standalone collection outside the drive tree, holding one folder item whose ID is set to
  // each path in turn.
  auto folder = std::make_unique<TBoxNetItems>(drive_.get(), nullptr);
  auto* item = static_cast<TBoxNetItem*>(folder->Add());
  item->ItemType = ciFolder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh fake per case, so each case's replies and requests stay separate.
    FakeService fake(BoxPreset::Options());
    fake.On("GET", c.target)
        .Reply(FakeReply::Json(200, R"({"item_collection": {"total_count": 1, "entries": [
                                        {"type": "file", "id": "9", "name": "n"}]}})"));
    // The name path is placed in the item's ID; GetFolderList resolves it to a real ID before
    // building the target.
    item->ID = c.path;
    EXPECT_EQ(BoxNames(drive_->GetFolderList(item)), (std::vector<std::string>{"n"}));
  }
}

TEST_F(Box, BoxNetDateGivesUTC) {
  struct Case {
    const char* text;
    TDateTime expected;
  } const cases[] = {
      {"2012-12-12T10:53:43-08:00", EncodeDate(2012, 12, 12) + EncodeTime(18, 53, 43, 0)},
      {"2012-12-12T10:53:43+02:00", EncodeDate(2012, 12, 12) + EncodeTime(8, 53, 43, 0)},
      {"2012-12-12T23:30:00-01:00", EncodeDate(2012, 12, 13) + EncodeTime(0, 30, 0, 0)},
      {"2012-12-12", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Compared with a tolerance because date-time values are floating point.
    EXPECT_NEAR(BoxNetDate(c.text), c.expected, 1e-9);
  }
  for (const char* bad :
       {"2012-1x-12T10:53:43-08:00", "2012-12-12T10:5y:43+02:00", "2012-12-12T10:53:43+0z:00"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(BoxNetDate(bad), EConvertError);
  }
}

// The placeholder goes first, then the content as a version of the file it made, of the one
// that had the name already (409), or into the root for a file item.
TEST_F(Box, UploadSendsThePlaceholderThenTheContent) {
  const std::string entry = R"({"type": "file", "id": "77", "name": "up.txt", "etag": "0"})";
  // The 409 reply names the file that already holds the name, id 66. The content is then posted as
  // a new version of that file.
  const std::string conflict =
      R"({"type": "error", "status": 409, "code": "item_name_in_use",
          "context_info": {"conflicts": {"type": "file", "id": "66", "etag": "2"}}})";
  struct Case {
    const char* name;
    TCloudItemType folderType;  // of the Folder passed
    FakeReply first;
    const char* fileID;
    const char* parent;
  } const cases[] = {
      {"a new file in a folder", ciFolder, FakeReply::Json(201, BoxEntries(entry)), "77", "5"},
      {"a name that exists", ciFolder, FakeReply::Json(409, conflict), "66", "5"},
      {"into a file item", ciFile, FakeReply::Json(201, BoxEntries(entry)), "77", "0"},
  };
  const std::string local = Local("up.txt", "content\r\n\x01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(BoxPreset::Options());
    fake.On("POST", BoxPreset::Upload).Reply(c.first);
    fake.On("POST", std::string("/api/2.0/files/") + c.fileID + "/content")
        .Reply(FakeReply::Json(
            201,
            BoxEntries(std::string(R"({"type": "file", "name": "up.txt", "etag": "5", "id": ")") +
                       c.fileID + "\"}")));
    // Clears the root items so each case starts from an empty root.
    drive_->BoxNetDrive()->Clear();
    TBoxNetItem* folder = Item("5", c.folderType);
    TCloudItem* uploaded = Upload(folder, local);
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(static_cast<TBoxNetItem*>(uploaded)->ID, c.fileID);
    // ETag "5" comes from the content reply, not from the placeholder's "0", so the returned item
    // reflects the second request.
    EXPECT_EQ(static_cast<TBoxNetItem*>(uploaded)->ETag(), "5");
    ASSERT_EQ(fake.RequestCount(), 2u);
    // Written with the fixed boundary "AaB03x"; WithBoundary swaps in each request's real boundary
    // before comparing.
    const std::string part =
        std::string("--AaB03x\r\n") +
        "Content-Disposition: form-data; name=\"attributes\"\r\n\r\n"
        "{\"name\": \"up.txt\", \"parent\": {\"id\": \"" +
        c.parent +
        "\"}}\r\n--AaB03x\r\n"
        "Content-Disposition: form-data; name=\"file\"; "
        "filename=\"up.txt\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    const std::string b0 = test::MultipartBoundary(fake.Request(0));
    const std::string b1 = test::MultipartBoundary(fake.Request(1));
    // Each request has its own boundary, taken from the recorded request, and that boundary must
    // pass the helper's form check.
    EXPECT_TRUE(test::IsRequestBoundary(b0)) << b0;
    EXPECT_TRUE(test::IsRequestBoundary(b1)) << b1;
    // The placeholder carries the attributes and an empty file part.
    EXPECT_EQ(fake.Request(0).Body, test::WithBoundary(part + "\r\n--AaB03x--\r\n", b0));
    // The second request carries the same parts with the file's bytes in between, unchanged.
    EXPECT_EQ(fake.Request(1).Body, test::WithBoundary(part, b1) + "content\r\n\x01" +
                                        test::WithBoundary("\r\n--AaB03x--\r\n", b1));
    EXPECT_EQ(fake.Request(0).Header("Content-Type"), "multipart/form-data; boundary=" + b0);
    // Uploads go to the upload host, not to the API host.
    EXPECT_EQ(fake.Request(0).Header("Host"), "upload.box.com");
  }
}

TEST_F(Box, AFailedUploadLeavesNoPlaceholder) {
  fake_.On("POST", BoxPreset::Upload)
      .Reply(FakeReply::Json(400, R"({"type": "error", "status": 400})"));
  // A refused placeholder gives nullptr with no content request, and the Upload helper still
  // checks that no placeholder is left.
  EXPECT_EQ(Upload(nullptr, Local("f.txt", "x")), nullptr);
  EXPECT_EQ(fake_.RequestCount(), 1u);
}

TEST_F(Box, APlaceholderThatCannotBeMadeRaisesBeforeAnyRequest) {
  // TMPDIR points at a folder that does not exist, so the placeholder cannot be created. The
  // component must raise EInOutError before sending anything.
  test::ScopedEnv missing("TMPDIR", dir_.Path("no such folder").c_str());
  EXPECT_THROW(drive_->Upload(nullptr, Local("f.txt", "x")), EInOutError);
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

// Names that need escaping come out as JSON and as a quoted file name that independent
// parsers read back.
TEST_F(Box, UploadNamesAreEscapedInBothParts) {
  struct Case {
    const char* name;
    const char* fileName;  // as the multipart parser reads it
  } const cases[] = {
      {"say \"hi\".txt", "say \"hi\".txt"},
      {"line\r\nbreak.txt", "linebreak.txt"},
      {"Grüße ß 日本.txt", "Grüße ß 日本.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(BoxPreset::Options());
    fake.On("POST", BoxPreset::Upload).Reply(FakeReply::Json(201, BoxEntries(R"({"id": "8"})")));
    fake.On("POST", "/api/2.0/files/8/content")
        .Reply(FakeReply::Json(201, BoxEntries(R"({"id": "8"})")));
    // A null folder uploads into the root.
    ASSERT_NE(Upload(nullptr, Local(c.name, "x")), nullptr);
    for (std::size_t i = 0; i < 2; ++i) {
      const auto r = fake.Request(i);
      const std::string body = dir_.Path("body");
      // A Content-Type line and a blank line are put before the body, so the script can parse the
      // file as a MIME message.
      std::ofstream(body, std::ios::binary)
          << "Content-Type: " << r.Header("Content-Type") << "\r\n\r\n"
          << r.Body;
      int status = 0;
      const std::string read = test::RunPythonScript("box/multipart_names.py", body, status);
      EXPECT_EQ(status, 0) << read;
      // The script's output is compared as three NUL-separated fields: the name as the JSON part
      // gives it, "0", and the filename as the parser reads it.
      EXPECT_EQ(read, std::string(c.name) + '\0' + "0" + '\0' + c.fileName);
    }
  }
}

TEST_F(Box, DeleteSendsTheETagOfAFileAndIsTrueOnlyFor204) {
  struct Case {
    const char* name;
    TCloudItemType type;
    int status;
    const char* target;
    bool ifMatch;
  } const cases[] = {
      {"file", ciFile, 204, "/2.0/files/4", true},
      {"file with a wrong ETag", ciFile, 412, "/2.0/files/4", true},
      {"folder", ciFolder, 204, "/2.0/folders/4?recursive=true", false},
      {"folder not found", ciFolder, 404, "/2.0/folders/4?recursive=true", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(BoxPreset::Options());
    fake.On("DELETE", c.target).Reply(FakeReply::Text(c.status, ""));
    drive_->BoxNetDrive()->Clear();
    const std::unique_ptr<TJSONValue> json =
        ParseJSONValue(std::string(R"({"id": "4", "etag": "7", "type": ")") +
                       (c.type == ciFolder ? "folder" : "file") + "\"}");
    // LoadFileInfo overwrites the ID, the ETag and the type from the JSON, so the JSON "type"
    // decides whether a file or a folder is deleted.
    TBoxNetItem* item = Item("", ciFile);
    ASSERT_TRUE(item->LoadFileInfo(dynamic_cast<const TJSONObject*>(json.get())));
    // Only 204 counts as success; 412 and 404 both give false.
    EXPECT_EQ(drive_->Delete(item), c.status == 204);
    const auto r = fake.Request(0);
    // HasHeader tells an absent header apart from an empty one.
    EXPECT_EQ(r.HasHeader("If-Match"), c.ifMatch);
    EXPECT_EQ(r.Header("If-Match"), c.ifMatch ? "7" : "");
  }
}

TEST_F(Box, DownloadIsTrueOnlyForA2xxReply) {
  const std::string target = Local("target.txt", "kept");
  TBoxNetItem* item = Item("4", ciFile);
  fake_.On("GET", "/2.0/files/4/content")
      .Reply(FakeReply::Text(404, "{\"type\": \"error\"}"))
      .Reply(FakeReply::Text(200, "new content"));
  EXPECT_FALSE(drive_->Download(item, target));
  // A failed download leaves the existing target as it was and does not overwrite it with the
  // error body.
  EXPECT_EQ(ReadFileBytes(target), "kept");
  EXPECT_TRUE(drive_->Download(item, target));
  EXPECT_EQ(ReadFileBytes(target), "new content");
  // The path forms are the storage base's: false, nothing sent.
  EXPECT_FALSE(drive_->Download("/a.txt", target));
  EXPECT_FALSE(drive_->Delete("/a.txt"));
  // Only the two item downloads reached the service.
  EXPECT_EQ(fake_.RequestCount(), 2u);
}

TEST_F(Box, SearchSharedLinksAndAssign) {
  fake_.On("GET", "/2.0/search?query=a%20b")
      .Reply(FakeReply::Json(200, BoxEntries(R"({"id": "1", "name": "a b.txt"})")));
  fake_.On("GET", "/2.0/search?query=c")
      .Reply(FakeReply::Json(200, BoxEntries(R"({"id": "2", "name": "c.txt"})")));
  EXPECT_EQ(BoxNames(drive_->SearchList("a b", true, Item("9", ciFolder))),
            (std::vector<std::string>{"a b.txt"}));
  TCloudItems* results = drive_->SearchList("c", false, nullptr);
  EXPECT_EQ(BoxNames(results), (std::vector<std::string>{"c.txt"}));

  fake_.On("PUT", "/2.0/files/2")
      .Reply(FakeReply::Json(200, R"({"id": "2", "shared_link": {"url": "https://b/s/v",
                                       "download_url": "https://b/s/d"}})"))
      .Repeat();
  auto* found = static_cast<TBoxNetItem*>(results->Items(0));
  // The requests so far are two searches. Share() sends a PUT, and GetShare sends another, which
  // makes four. ShareView sends none and reads the link already stored.
  EXPECT_EQ(found->Share(), "https://b/s/d");
  EXPECT_EQ(found->ShareView(), "https://b/s/v");
  EXPECT_EQ(drive_->GetShare(found), "https://b/s/d");  // every read asks again
  EXPECT_EQ(fake_.RequestCount(), 4u);
  // Request 2 is the first PUT, which asks for an open shared link.
  EXPECT_EQ(fake_.Request(2).Body, R"({"shared_link": {"access": "open"}})");

  TBoxNetItem* copy = Item("x", ciFolder);
  // Assign copies the ID and the stored links without contacting the service.
  copy->Assign(found);
  EXPECT_EQ(copy->ID, "2");
  EXPECT_EQ(copy->ShareView(), "https://b/s/v");
  EXPECT_EQ(fake_.RequestCount(), 4u);  // a copy opens no link
}

// A search refused, or answered without "entries", raises and keeps the former results.
TEST_F(Box, AFailedSearchKeepsTheResults) {
  fake_.On("GET", "/2.0/search?query=c")
      .Reply(FakeReply::Json(200, BoxEntries(R"({"id": "2", "name": "c.txt"})")))
      .Reply(FakeReply::Json(404, R"({"type": "error", "code": "not_found"})"))
      .Reply(FakeReply::Json(200, R"({"total_count": 0})"));
  TCloudItems* results = drive_->SearchList("c", false, nullptr);
  for (const char* text : {"Listing refused (HTTP 404): ", "Listing reply is not a listing"}) {
    SCOPED_TRACE(text);
    try {
      drive_->SearchList("c", false, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const EListingError& e) {
      // rfind at position 0 checks the message only as a prefix, because the rest of the text
      // varies.
      EXPECT_EQ(e.Message().rfind(text, 0), 0u) << e.Message();
    }
    // The collection returned by the first search must still hold its result after each failure.
    EXPECT_EQ(BoxNames(results), (std::vector<std::string>{"c.txt"}));
  }
  // One successful search and two failed ones.
  EXPECT_EQ(fake_.RequestCount(), 3u);
}

// The search reads one reply, the folder listing each of its pages: a reply refused, cut,
// not a listing, an empty object, or one with an entry that is no object fails the listing,
// and the collection keeps what it held.
TEST_F(Box, AListingReplyThatIsNotWholeKeepsTheCollection) {
  TCloudItems* results = nullptr;
  TCloudItems* folder = nullptr;
  const std::string entry = R"({"type": "file", "id": "2", "name": "c.txt"})";
  // Bundles a name, the method and target, a reply builder, an entry, an action returning the
  // error text, and a reader of the held names.
  const test::ListingUnderTest search{
      "SearchList",
      "GET",
      "/2.0/search?query=c",
      [](const std::string& Entries) { return FakeReply::Json(200, BoxEntries(Entries)); },
      entry,
      [&] {
        return test::ListingError([&] { results = drive_->SearchList("c", false, nullptr); });
      },
      [&] { return test::HeldNames(results); }};
  const test::ListingUnderTest list{
      "GetFolderList",
      "GET",
      "/2.0/folders/0",
      [](const std::string& Entries) {
        return FakeReply::Json(200, R"({"type": "folder", "id": "0", "item_collection": )" +
                                        BoxEntries(Entries) + "}");
      },
      entry,
      [&] { return test::ListingError([&] { folder = drive_->GetFolderList(nullptr); }); },
      [&] { return test::HeldNames(folder); }};
  // Only the search is checked against bad replies here; both the search and the folder listing
  // are checked against wrong elements.
  test::ExpectListingRepliesFail(fake_, {search});
  test::ExpectWrongElementsFail(fake_, {search, list});
}

// A page is the listing's when it carries the count of the whole listing (a whole number, not
// below zero) and, when it was asked for by its offset, that offset; an empty page short of
// the count is not the listing it promised, on the folder's first page or a later one.
TEST_F(Box, APageWithoutTheCountOrEmptyShortOfItFailsTheListing) {
  // A folder reply that carries the collection as its "item_collection".
  const auto folder = [](const std::string& Collection) {
    return FakeReply::Json(
        200, R"({"type": "folder", "id": "0", "item_collection": )" + Collection + "}");
  };
  // A count of 3 with a limit of 1 makes the listing ask for the next page at offset=1&limit=1,
  // the target scripted below.
  const std::string one =
      R"({"total_count": 3, "offset": 0, "limit": 1, "entries": [{"id": "1", "name": "a"}]})";
  struct Case {
    const char* name;
    FakeReply first;
    const char* later;  // the page at offset 1, nullptr: none asked
  } const cases[] = {
      {"an empty first page", folder(R"({"total_count": 2, "offset": 0, "entries": []})"), nullptr},
      {"a first page without the count", folder(R"({"entries": [{"id": "1", "name": "a"}]})"),
       nullptr},
      {"an empty later page", folder(one), R"({"total_count": 3, "offset": 1, "entries": []})"},
      {"a later page without the count", folder(one),
       R"({"offset": 1, "entries": [{"id": "2", "name": "b"}]})"},
      {"a first page with a count below zero",
       folder(R"({"total_count": -1, "offset": 0, "entries": []})"), nullptr},
      {"a first page at another offset",
       folder(R"({"total_count": 1, "offset": 1, "entries": [{"id": "1", "name": "a"}]})"),
       nullptr},
      {"a later page with a count below zero", folder(one),
       R"({"total_count": -3, "offset": 1, "entries": [{"id": "2", "name": "b"}]})"},
      {"a later page without its offset, repeating the first", folder(one),
       R"({"total_count": 3, "limit": 1, "entries": [{"id": "1", "name": "a"}]})"},
      {"a later page whose offset is text", folder(one),
       R"({"total_count": 3, "offset": "1", "entries": [{"id": "2", "name": "b"}]})"},
  };
  // A root item that every failed listing must leave in place.
  Item("kept", ciFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // fake_ keeps its requests across cases, so each case counts from this baseline.
    const std::size_t sent = fake_.RequestCount();
    fake_.On("GET", "/2.0/folders/0").Reply(c.first);
    if (c.later != nullptr)
      fake_.On("GET", "/2.0/folders/0/items?offset=1&limit=1").Reply(FakeReply::Json(200, c.later));
    const std::string error = test::ListingError([&] { drive_->GetDriveInfo(); });
    EXPECT_NE(error.find("not a listing"), std::string::npos) << error;
    // One request when the first page fails, and two when the later page fails.
    EXPECT_EQ(fake_.RequestCount(), sent + (c.later != nullptr ? 2 : 1));
    EXPECT_EQ(BoxNames(drive_->BoxNetDrive()), std::vector<std::string>{"kept"});
  }
}

TEST_F(Box, CreateFolder) {
  fake_.On("POST", "/2.0/folders")
      .Reply(FakeReply::Json(201, R"({"type": "folder", "id": "31", "name": "Neu \"x\""})"))
      .Reply(FakeReply::Json(409, R"({"type": "error", "status": 409})"));
  TBoxNetItem* parent = Item("3", ciFolder);
  TCloudItem* made = drive_->CreateFolder(parent, "Neu \"x\"");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<TBoxNetItem*>(made)->ID, "31");
  EXPECT_EQ(made->ItemType, ciFolder);
  // The new folder is added to the parent's own collection.
  EXPECT_EQ(parent->Folder()->Count(), 1);
  // The quotes in the name are escaped in the JSON body.
  EXPECT_EQ(fake_.Request(0).Body, R"({"name": "Neu \"x\"", "parent": {"id": "3"}})");
  EXPECT_EQ(drive_->CreateFolder(nullptr, "exists"), nullptr);
  EXPECT_EQ(drive_->CreateFolder(Item("4", ciFile), "in a file"), nullptr);
  // The file parent gave nullptr without a request, so only the created folder and the 409 were
  // sent.
  EXPECT_EQ(fake_.RequestCount(), 2u);
}

// A stored but expired access token is refreshed, and the new refresh token is kept.
TEST_F(Box, ConnectRefreshesAndKeepsTheNewRefreshToken) {
  test::TempConfigFolder config;
  // Saved before RecordSaves is set, so only the save after the refresh is recorded.
  drive_->SaveTokens();  // the store holds the expired token
  drive_->RecordSaves = true;
  // The 401 starts the refresh, and the second reply answers the retry.
  fake_.On("GET", "/2.0/users/me")
      .Reply(FakeReply::Text(401, ""))
      .Reply(FakeReply::Json(200, R"({"type": "user", "id": "1"})"));
  fake_.On("POST", BoxPreset::Refresh)
      .Reply(FakeReply::Json(200, R"({"access_token": "T+/=", "refresh_token": "R2"})"));
  EXPECT_TRUE(drive_->Connect());
  // One save holds the access and refresh tokens joined by "|", with the new refresh token R2.
  EXPECT_EQ(drive_->Saved, (std::vector<std::string>{"T+/=|R2"}));
  EXPECT_EQ(fake_.Request(1).Body,
            "grant_type=refresh_token&refresh_token=R1&client_id=key&client_secret=s%26cret");
}

}  // namespace
}  // namespace nephora::box
