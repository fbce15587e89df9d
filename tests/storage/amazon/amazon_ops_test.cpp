/*
 * Drives the Amazon cloud drive component against a fake HTTP service that records each request
 * and answers from scripted replies. Each fixture test signs in first, scripts replies by method
 * and path, calls one operation, then asserts on the recorded requests and on the item collections
 * the component fills. TearDown then checks that every request except the token call carried the
 * bearer access token. The cases cover endpoint discovery before the account check, flat,
 * hierarchical and whole-tree listings with their paging bound, folder creation, multipart uploads
 * and updates, downloads through a temporary file, and token refresh.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "storage/StoragePaging.h"
#include "storage/amazon/AmazonTest.h"
#include "support/Multipart.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::amazon {
namespace {

using nephora::test::AmazonPreset;
using nephora::test::FakeReply;
using nephora::test::FakeService;
using test::AmazonUnderTest;

// Builds one listing node as JSON text; Id, Name and Kind are spliced in without escaping, so
// callers pass only plain values, and Kind defaults to a file.
std::string Node(const std::string& Id, const std::string& Name, const std::string& Kind = "FILE") {
  return "{\"id\": \"" + Id + "\", \"name\": \"" + Name + "\", \"kind\": \"" + Kind + "\"}";
}

// Wraps nodes in a listing page: two nodes A, B with Next "n1" give {"data": [A, B], "nextToken":
// "n1"}; an empty Next leaves the token out, which marks the last page.
std::string Page(const std::vector<std::string>& Nodes, const std::string& Next = "") {
  std::string body = "{\"data\": [";
  for (std::size_t i = 0; i < Nodes.size(); ++i) body += (i ? ", " : "") + Nodes[i];
  body += "]";
  if (!Next.empty()) body += ", \"nextToken\": \"" + Next + "\"";
  return body + "}";
}

// Discovery reply whose URLs end in a slash; the token tests expect the stored URLs without it.
const char* const kEndpoints =
    "{\"customerExists\": true, \"contentUrl\": \"https://content.amazon.test/\", "
    "\"metadataUrl\": \"https://cdws.amazon.test/\"}";

// Collects file names in collection order; a null collection gives an empty list, so a call that
// returned nothing compares equal to {}.
std::vector<std::string> Names(const TCloudItems* Items) {
  std::vector<std::string> names;
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
    names.push_back(Items->Items(i)->FileName);
  return names;
}

// Fixture whose drive is signed in before each test and whose fake records every request the test
// makes.
class Amazon : public ::testing::Test {
 protected:
  // The later assertions show this leaves the access token "acc" and the refresh token "ref".
  void SetUp() override { drive_->SignIn(); }
  void TearDown() override {
    // Runs after each test body, so every recorded request outside the token path must have sent
    // the access token; the trace names the request that did not.
    for (const auto& r : fake_.Requests()) {
      SCOPED_TRACE(r.Method + " " + r.Target);
      if (r.Path() != AmazonPreset::Token) {
        EXPECT_EQ(r.Header("Authorization"), "Bearer acc");
      }
    }
  }
  // Adds a folder straight to Drive without any request; its name is "F" plus the id, so
  // Folder("kept") shows as "Fkept".
  TAmazonCloudDriveItem* Folder(const std::string& Id) {
    auto* item = As<TAmazonCloudDriveItem>(drive_->Drive()->Add());
    item->ID = Id;
    item->FileName = "F" + Id;
    item->ItemType = ciFolder;
    return item;
  }

  // Scratch directory for local files, captured request bodies and the private temporary folder.
  nephora::test::TempFolder dir_{"nephora-amazon"};
  // Members are destroyed in reverse order, so drive_ goes before fake_.
  FakeService fake_{AmazonPreset::Options()};
  std::unique_ptr<AmazonUnderTest> drive_ = MakeComponent<AmazonUnderTest>();
};

// Each case makes its own fake and component so request counts start at zero. Discovery always
// goes first to the fixed API host; the account-info request on the metadata host follows only
// when discovery yields endpoints or some were set before.
TEST_F(Amazon, TokenTestDiscoversTheEndpointsFirst) {
  struct Case {
    const char* name;
    FakeReply endpoint;
    bool known;  // endpoints set before
    const char* info;
    bool result;
  } const cases[] = {
      {"discovered", FakeReply::Json(200, kEndpoints), false, "{\"status\": \"ACTIVE\"}", true},
      {"no status", FakeReply::Json(200, kEndpoints), false, "{\"termsOfUse\": \"x\"}", false},
      {"not JSON, none known", FakeReply::Text(200, "<html/>"), false, nullptr, false},
      {"refused, none known", FakeReply::Json(401, "{\"message\": \"x\"}"), false, nullptr, false},
      {"not JSON, known kept", FakeReply::Text(503, "busy"), true, "{\"status\": \"ACTIVE\"}",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(AmazonPreset::Options());
    auto drive = MakeComponent<AmazonUnderTest>();
    drive->SetTokens("acc");
    // Preset endpoints carry no trailing slash, so the "known kept" case can show they survive a
    // failed discovery unchanged.
    if (c.known) drive->SetEndpoints("https://cdws.amazon.test", "https://content.amazon.test");
    fake.On("GET", AmazonPreset::Endpoint).Reply(c.endpoint);
    if (c.info != nullptr) fake.On("GET", "/account/info").Reply(FakeReply::Json(200, c.info));
    EXPECT_EQ(drive->TestTokens(), c.result);
    // One request when discovery leaves no endpoints, two when the account check is made.
    EXPECT_EQ(fake.RequestCount(), c.info != nullptr ? 2u : 1u);
    EXPECT_EQ(fake.Request(0).Header("Host"), "drive.amazonaws.com");
    if (c.info != nullptr) {
      EXPECT_EQ(fake.Request(1).Header("Host"), "cdws.amazon.test");
      // The stored URLs drop the trailing slash of the discovery reply.
      EXPECT_EQ(drive->MetadataUrl(), "https://cdws.amazon.test");
      EXPECT_EQ(drive->ContentUrl(), "https://content.amazon.test");
    }
  }
}

// The access token goes to the discovered endpoints: one that is not https is not taken.
TEST_F(Amazon, AnEndpointOutsideHttpsIsNotTaken) {
  fake_.On("GET", AmazonPreset::Endpoint)
      .Reply(FakeReply::Json(200,
                             "{\"contentUrl\": \"http://content.amazon.test/\", "
                             "\"metadataUrl\": \"http://cdws.amazon.test/\"}"));
  // The token test fails after the single discovery request: nothing is sent to an http endpoint.
  EXPECT_FALSE(drive_->TestTokens());
  EXPECT_EQ(fake_.RequestCount(), 1u);
}

// When the flat root listing holds a node flagged isRoot, the component lists that node's
// children, following nextToken, and refills Drive with them.
TEST_F(Amazon, RootListingThatNamesTheRootNodeRefillsDrive) {
  // This item must be gone afterwards, so Drive is cleared before the refill.
  Folder("stale");
  fake_.On("GET", "/nodes")
      .Reply(FakeReply::Json(200, Page({Node("1", "one"), Node("2", "two", "FOLDER"),
                                        "{\"id\": \"R\", \"kind\": \"FOLDER\", \"isRoot\": true}",
                                        Node("3", "skipped")})));
  fake_.On("GET", "/nodes/R/children")
      .Reply(FakeReply::Json(200, Page({Node("4", "four", "FOLDER")}, "n1")));
  // Second page of the children, asked for with the first page's nextToken as startToken.
  fake_.On("GET", "/nodes/R/children?startToken=n1")
      .Reply(FakeReply::Json(200, Page({Node("5", "five")})));
  TCloudItems* items = drive_->GetFolderList(nullptr);
  // The root listing returns Drive itself, not a separate collection.
  EXPECT_EQ(items, drive_->Drive());
  EXPECT_EQ(Names(drive_->Drive()), (std::vector<std::string>{"four", "five"}));
  auto* four = As<TAmazonCloudDriveItem>(drive_->Drive()->Items(0));
  EXPECT_EQ(four->ID, "4");
  EXPECT_EQ(four->ItemType, ciFolder);
  // Each child's Path is the path of its children request, without the query.
  EXPECT_EQ(four->Path, "/R/children");
  for (const auto& r : fake_.Requests()) EXPECT_EQ(r.Header("Host"), "cdws.amazon.test");
  // The two named nodes before the root stay in the folder-list collection.
  fake_.On("GET", "/nodes").Reply(FakeReply::Json(200, Page({Node("6", "six")})));
  // Without a root node the listing returns a distinct collection holding just that page's nodes.
  TCloudItems* plain = drive_->GetFolderList(nullptr);
  EXPECT_NE(plain, drive_->Drive());
  EXPECT_EQ(Names(plain), (std::vector<std::string>{"six"}));
}

// A hierarchical listing appends to the folder's own collection instead of replacing it: two calls
// against a repeating reply leave the same node twice.
TEST_F(Amazon, HierarchicalListingAppendsToTheFolder) {
  TAmazonCloudDriveItem* folder = Folder("F 1");
  // The folder id is percent-encoded in the path, the space becoming %20.
  fake_.On("GET", "/nodes/F%201/children")
      .Reply(FakeReply::Json(
          200, Page({"{\"id\": \"7\", \"name\": \"seven\", \"kind\": \"FILE\", \"createdDate\": "
                     "\"2016-03-01T10:20:30.000Z\", \"contentProperties\": {\"size\": "
                     "5000000000}}"})))
      .Repeat();
  for (int i = 0; i < 2; ++i) {
    TCloudItems* listed = drive_->GetFolderListHierarchical(folder, false);
    EXPECT_EQ(listed, folder->Folder());
  }
  EXPECT_EQ(Names(folder->Folder()), (std::vector<std::string>{"seven", "seven"}));
  const TCloudItem* seven = folder->Folder()->Items(0);
  // A size beyond the 32-bit range is read intact.
  EXPECT_EQ(seven->Size, 5000000000);
  // The ISO timestamp is decoded to a date-time value and compared within a small tolerance.
  EXPECT_NEAR(seven->CreationDate, EncodeDateTime(2016, 3, 1, 10, 20, 30, 0), 1e-8);
  EXPECT_EQ(As<const TAmazonCloudDriveItem>(seven)->Path, "/F%201/children");  // as requested
}

// Both listing calls check the folder id before sending, so an empty id raises and the fake
// records no request.
TEST_F(Amazon, AFolderWithoutIdIsRefusedBeforeAnyRequest) {
  TAmazonCloudDriveItem* folder = Folder("");
  for (bool hierarchical : {false, true}) {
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

// A listing that would go on past the bound fails there, the flat list as it was.
TEST_F(Amazon, ListingsFailAtThePageBound) {
  // With a bound of three pages, and each served page naming a next token, only the bound can stop
  // the listing.
  drive_->MaxListingPages = 3;
  int served = 0;
  fake_.On("GET", "/nodes").Serve([&](const nephora::test::RecordedRequest&) {
    // The token differs on every page ("more1", "more2", ...), so no check for a repeated token
    // can end the loop.
    return FakeReply::Json(200, Page({Node("1", "again")}, "more" + std::to_string(++served)));
  });
  EXPECT_THROW(drive_->GetFolderList(nullptr), EListingError);
  // Exactly three pages are fetched before the error; no fourth request is sent.
  EXPECT_EQ(fake_.RequestCount(), 3u);
}

// A listing whose page holds a node that is no object fails whole; the collection keeps what
// it held.
TEST_F(Amazon, ANodeThatIsNoObjectFailsTheListing) {
  // Holds what the flat listing returned, so the Held callback can read it after the failure.
  TCloudItems* listed = nullptr;
  // Wraps a listing call and a reader of the collection it fills into a case of the shared helper,
  // with a page builder that puts the given node text into "data".
  const auto listing = [&](const char* Name, std::function<void()> List,
                           std::function<std::string()> Held) {
    return nephora::test::ListingUnderTest{
        Name,
        "GET",
        "/nodes",
        [](const std::string& Nodes) {
          return FakeReply::Json(200, "{\"data\": [" + Nodes + "]}");
        },
        Node("1", "one"),
        [List = std::move(List)] { return nephora::test::ListingError(List); },
        std::move(Held)};
  };
  // Runs the same check for the flat listing and for the whole-drive load, reading back the
  // returned collection and Drive respectively.
  nephora::test::ExpectWrongElementsFail(
      fake_, {listing(
                  "GetFolderList", [&] { listed = drive_->GetFolderList(nullptr); },
                  [&] { return nephora::test::HeldNames(listed); }),
              listing(
                  "GetDriveInfo", [&] { drive_->GetDriveInfo(); },
                  [&] { return nephora::test::HeldNames(drive_->Drive()); })});
}

// A root listing that names the account's root node refills Drive with the root's children
// once they came whole: when a page of them fails, Drive keeps what it held, whichever
// collection the listing filled.
TEST_F(Amazon, AFailingListingOfTheRootsChildrenKeepsDrive) {
  // Drive holds a single item, "Fkept", which must survive both failing runs.
  Folder("kept");
  // Both the flat and the hierarchical root listing are tried, and each scripts its replies afresh
  // because each scripted reply answers only once unless repeated.
  for (const bool hierarchical : {false, true}) {
    SCOPED_TRACE(hierarchical);
    fake_.On("GET", "/nodes")
        .Reply(FakeReply::Json(200,
                               Page({Node("1", "one"), "{\"id\": \"R\", \"kind\": \"FOLDER\"}"})));
    fake_.On("GET", "/nodes/R/children")
        .Reply(FakeReply::Json(200, Page({Node("4", "four")}, "n1")));
    // The second page of the root's children fails after the first page has arrived, so a partial
    // refill would show in Drive.
    fake_.On("GET", "/nodes/R/children?startToken=n1").Reply(FakeReply::Json(500, "{}"));
    EXPECT_THROW(hierarchical ? drive_->GetFolderListHierarchical(nullptr, false)
                              : drive_->GetFolderList(nullptr),
                 EListingError);
    EXPECT_EQ(Names(drive_->Drive()), std::vector<std::string>{"Fkept"});
  }
}

// Loads the whole tree from a recorded script and checks that subfolders two levels down are
// listed into their own collections.
TEST_F(Amazon, TreeLoadReadsEveryFolderToItsEnd) {
  fake_.Play(AmazonPreset::Script("tree.txt"));
  drive_->GetDriveInfo();
  ASSERT_EQ(Names(drive_->Drive()), (std::vector<std::string>{"Docs", "top.txt"}));
  const TCloudItem* docs = drive_->Drive()->Items(0);
  ASSERT_NE(docs->Folder(), nullptr);
  EXPECT_EQ(Names(docs->Folder()), (std::vector<std::string>{"a", "b", "Sub"}));
  ASSERT_NE(docs->Folder()->Items(2)->Folder(), nullptr);
  EXPECT_EQ(Names(docs->Folder()->Items(2)->Folder()), (std::vector<std::string>{"deep"}));
}

// Creating a folder posts a hand-built JSON body to the metadata host. The new item joins the
// parent's collection, which is Drive for a null parent, and gets an empty subfolder collection
// linked back to it.
TEST_F(Amazon, CreateFolderSendsTheQuotedBody) {
  fake_.On("POST", "/nodes").Reply(FakeReply::Json(201, "{\"id\": \"N1\"}"));
  TCloudItem* docs = drive_->CreateFolder(nullptr, "Docs");
  EXPECT_EQ(fake_.Request(0).Body,
            "{ \"name\" : \"Docs\", \"labels\" : [\" Docs\"], \"kind\" : \"FOLDER\" }");
  EXPECT_EQ(fake_.Request(0).Header("Host"), "cdws.amazon.test");
  EXPECT_EQ(docs->Collection(), drive_->Drive());
  EXPECT_EQ(As<TAmazonCloudDriveItem>(docs)->ID, "N1");
  ASSERT_NE(docs->Folder(), nullptr);
  EXPECT_EQ(docs->Folder()->Count(), 0);
  EXPECT_EQ(docs->Folder()->Folder(), docs);

  // The further cases have the sent body parsed by an external JSON reader, so quotes, backslashes
  // and non-ASCII names must be escaped well enough to read back as given.
  struct Case {
    const char* name;
    std::string folder;
    const char* parent;
  } const cases[] = {
      {"quotes", "say \"hi\"", ""},
      {"backslash", "a\\b\\", "P\"1"},
      {"letters",
       "\xC3\x9C"
       "ber \xE6\x97\xA5\xE6\x9C\xAC",
       "P2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.On("POST", "/nodes").Reply(FakeReply::Json(201, "{\"id\": \"N\"}"));
    // An empty parent id means no parent; a parent id containing a quote must be escaped in the
    // body too.
    TCloudItem* parent = *c.parent ? Folder(c.parent) : nullptr;
    drive_->CreateFolder(parent, c.folder);
    const std::string body = dir_.Path("body.json");
    // The last recorded request is this case's POST.
    std::ofstream(body, std::ios::binary) << fake_.Request(fake_.RequestCount() - 1).Body;
    int status = 0;
    const std::string read = nephora::test::RunPythonScript("amazon/folder_body.py", body, status);
    EXPECT_EQ(status, 0) << read;
    // The script prints the name, the label and, when present, the parent id on separate lines, so
    // "Docs" with no parent reads back as "Docs", then " Docs".
    EXPECT_EQ(read, c.folder + "\n " + c.folder + (*c.parent ? "\n" + std::string(c.parent) : ""));
  }
}

// A 409 reply that has an id and a 201 reply without one both count as failure, and neither leaves
// an item in Drive.
TEST_F(Amazon, CreateFolderWithoutIdRaises) {
  // The two replies answer the two calls in the order they were scripted.
  fake_.On("POST", "/nodes").Reply(FakeReply::Json(409, "{\"id\": \"N\", \"message\": \"dup\"}"));
  fake_.On("POST", "/nodes").Reply(FakeReply::Json(201, "{}"));
  for (int i = 0; i < 2; ++i) {
    try {
      drive_->CreateFolder(nullptr, "Docs");
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unable to create folder");
    }
  }
  EXPECT_EQ(drive_->Drive()->Count(), 0);
}

// Checks the upload body byte for byte, after the boundary actually used is swapped back to the
// fixed base so the expected text can spell it out.
TEST_F(Amazon, UploadBodyIsByteExact) {
  const std::string local = dir_.Path("report.txt");
  // The CR LF in the content must pass unchanged; the file is five bytes long.
  std::ofstream(local, std::ios::binary) << "12\r\n3";
  TAmazonCloudDriveItem* folder = Folder("P1");
  fake_.On("POST", AmazonPreset::Upload).Reply(FakeReply::Json(201, "{\"id\": \"U1\"}"));
  TCloudItem* item = drive_->Upload(folder, local);
  const auto r = fake_.Request(0);
  EXPECT_EQ(r.Header("Host"), "content.amazon.test");
  // The documented boundary starts the request's own.
  const std::string base = "b7463f78-28ee-4120-a94d-838c79635e9f";
  const std::string b = nephora::test::MultipartBoundary(r);
  // The boundary used must be built on that base, or the swap below would not apply.
  EXPECT_TRUE(nephora::test::IsRequestBoundary(b, base)) << b;
  EXPECT_EQ(r.Header("Content-Type"), "multipart/form-data; boundary=\"" + b + "\"");
  EXPECT_EQ(
      r.Body,
      nephora::test::WithBoundary(
          "--b7463f78-28ee-4120-a94d-838c79635e9f\r\n"
          "Content-Type: text/plain; charset=utf-8\r\n"
          "Content-Disposition: form-data; name=metadata\r\n\r\n"
          "{\"name\":\"report.txt\",\"kind\":\"FILE\",\"contentProperties\":{\"name\":"
          "\"report.txt\",\"contentType\":\"application/octet-stream\",\"extension\":\".jpg\"},"
          "\"parents\":[\"P1\"]}\r\n"
          "--b7463f78-28ee-4120-a94d-838c79635e9f\r\n"
          "Content-Disposition: form-data; name=\"content\";filename=\"report.txt\"\r\n"
          "Content-Type: image/jpeg\r\n\r\n"
          "12\r\n3\r\n"
          "--b7463f78-28ee-4120-a94d-838c79635e9f--",
          b, base));
  // The item joins the parent folder's collection, with its size taken from the local file, since
  // the reply carries none.
  EXPECT_EQ(item->Collection(), folder->Folder());
  EXPECT_EQ(item->FileName, "report.txt");
  EXPECT_EQ(item->Size, 5);
  EXPECT_EQ(As<TAmazonCloudDriveItem>(item)->ID, "U1");
}

// An empty body, a body without an id, and an error status that has an id all raise the same
// message, and none adds to Drive.
TEST_F(Amazon, UploadWithoutIdRaises) {
  const std::string local = dir_.Path("x.bin");
  std::ofstream(local, std::ios::binary) << "x";
  for (FakeReply reply : {FakeReply::Text(201, ""), FakeReply::Json(201, "{\"name\": \"x\"}"),
                          FakeReply::Json(400, "{\"id\": \"x\"}")}) {
    fake_.On("POST", AmazonPreset::Upload).Reply(reply);
    try {
      // The cast picks the item-taking overload of Upload.
      drive_->Upload(static_cast<TCloudItem*>(nullptr), local);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unable to upload the file");
    }
  }
  EXPECT_EQ(drive_->Drive()->Count(), 0);
}

// An update sends content and metadata as an upload does, but as a PUT to the node's content path
// on the content host; the metadata name is the file name without its directory.
TEST_F(Amazon, UpdatePutsTheSameBodyToTheNodesContent) {
  TStringStream data("new bytes");
  fake_.On("PUT", "/nodes/N%201/content").Reply(FakeReply::Json(200, "{\"id\": \"N 1\"}"));
  fake_.On("PUT", "/nodes/N%201/content").Reply(FakeReply::Json(200, "{}"));
  EXPECT_EQ(drive_->UpdateAFile("", "N 1", "/somewhere/report.txt", data), "N 1");
  const auto r = fake_.Request(0);
  EXPECT_EQ(r.Header("Host"), "content.amazon.test");
  EXPECT_EQ(test::SplitUpload(r.Body).Content, "new bytes");
  EXPECT_EQ(test::JsonMember(test::SplitUpload(r.Body).Metadata, "name"), "report.txt");
  // A reply without an id raises, as it does for uploads.
  TStringStream again("x");
  EXPECT_THROW(drive_->UpdateAFile("", "N 1", "report.txt", again), Exception);
}

// Content that holds the fixed boundary gets another one.
TEST_F(Amazon, ContentHoldingTheBoundaryGetsAnother) {
  TStringStream data("--b7463f78-28ee-4120-a94d-838c79635e9f--");
  fake_.On("POST", AmazonPreset::Upload).Reply(FakeReply::Json(201, "{\"id\": \"U\"}"));
  drive_->UploadAFile("", "a.txt", data);
  const std::string type = fake_.Request(0).Header("Content-Type");
  // Adding 10 skips past boundary=" itself; the rest keeps the closing quote, which is why the
  // compared value ends in one.
  const std::string boundary = type.substr(type.find("boundary=\"") + 10);
  EXPECT_NE(boundary, "b7463f78-28ee-4120-a94d-838c79635e9f\"");
  // The content still arrives whole, so the new boundary does not occur inside it.
  EXPECT_EQ(test::SplitUpload(fake_.Request(0).Body).Content, data.DataString());
}

// The download goes through a temporary file that only the user can read while the transfer
// runs, and that is gone afterwards, whatever the outcome.
TEST_F(Amazon, StreamDownloadWritesOnlyA2xxReplyThroughAPrivateFile) {
  FakeReply pieces = FakeReply::Text(200, std::string(3000, 'p'));
  // The reply is served in 1000-byte pieces.
  pieces.PieceSize = 1000;
  FakeReply cut = FakeReply::Text(200, std::string(3000, 'c'));
  // The connection closes after 1000 of the 3000 bytes.
  cut.CloseAfter = 1000;
  struct Case {
    const char* name;
    FakeReply reply;
    bool ok;
    std::string content;
  } const cases[] = {
      {"found", FakeReply::Text(200, "bytes\r\n\x01"), true, "bytes\r\n\x01"},
      {"in pieces", pieces, true, std::string(3000, 'p')},
      {"missing", FakeReply::Json(404, "{\"message\": \"no\"}"), false, ""},
      {"cut short", cut, false, ""},
  };
  // A private folder set as TMPDIR, so any file in it comes from the component.
  const std::string tmp = dir_.Path("tmp");
  ASSERT_TRUE(ForceDirectories(tmp, 0700));
  const nephora::test::ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  // Name and mode of each file there, at each progress event.
  std::vector<std::pair<std::string, unsigned>> seen;
  // At each progress event, records the name and permission bits of every file in the folder,
  // catching the temporary file while the transfer runs.
  drive_->OnDownloadProgress = [&](TObject*, const std::string&, std::int64_t, std::int64_t) {
    for (const std::string& name : FindMaskedFiles(tmp + "/*"))
      seen.emplace_back(name, nephora::test::FileMode(tmp + "/" + name));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    fake_.On("GET", "/nodes/D/content").Reply(c.reply);
    TMemoryStream stream;
    // A reply cut short raises the transport error; it never counts as a download.
    if (c.reply.CloseAfter)
      EXPECT_THROW(drive_->DownloadAFile("D", stream), Exception);
    else
      EXPECT_EQ(drive_->DownloadAFile("D", stream), c.ok);
    // Missing and cut-short replies leave the target stream empty: only a whole 2xx body is copied
    // in.
    stream.SetPosition(0);
    EXPECT_EQ(ReadAll(stream), c.content);
    // At least one progress event must have found the temporary file.
    ASSERT_FALSE(seen.empty());
    for (const auto& [name, mode] : seen) {
      EXPECT_TRUE(name.starts_with("nephora-amazon-")) << name;
      // Owner read and write only.
      EXPECT_EQ(mode, 0600u) << name;
    }
    EXPECT_TRUE(FindMaskedFiles(tmp + "/*").empty()) << "the temporary file is removed";
  }
}

// Null items return false before any request and search raises, so the fake records nothing and no
// local file appears.
TEST_F(Amazon, NilItemsAndSearchSendNothing) {
  EXPECT_FALSE(drive_->Delete(static_cast<TCloudItem*>(nullptr)));
  EXPECT_FALSE(drive_->Download(static_cast<TCloudItem*>(nullptr), dir_.Path("t")));
  try {
    drive_->SearchList("q", true, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Search is not supported by the Amazon Cloud Drive service.");
  }
  EXPECT_EQ(fake_.RequestCount(), 0u);
  EXPECT_FALSE(FileExists(dir_.Path("t")));
}

// A refresh posts the refresh token to the token host with the app settings form-encoded, stores
// both new tokens, runs discovery again because the endpoints were cleared, and saves once without
// firing any event.
TEST_F(Amazon, RefreshReplacesBothTokensRediscoversAndSavesWithoutEvents) {
  drive_->App()->SetKey("client id");
  drive_->App()->SetSecret("s&cret");
  drive_->App()->SetCallBackURL("https://app.example/cb");
  drive_->RecordSaves = true;
  // Empty endpoints force a fresh discovery after the refresh.
  drive_->SetEndpoints("", "");
  std::vector<std::string> events;
  drive_->OnConnected = [&](TObject*) { events.push_back("connected"); };
  drive_->OnAccessDenied = [&](TObject*) { events.push_back("denied"); };
  drive_->OnReceivedAccessToken = [&](TObject*) { events.push_back("token"); };
  fake_.On("POST", AmazonPreset::Token)
      .Reply(FakeReply::Json(200, "{\"access_token\": \"acc\", \"refresh_token\": \"R2\"}"));
  // Discovery may be asked for more than once, so this reply repeats.
  fake_.On("GET", AmazonPreset::Endpoint).Reply(FakeReply::Json(200, kEndpoints)).Repeat();
  fake_.On("GET", "/account/info").Reply(FakeReply::Json(200, "{\"status\": \"ACTIVE\"}"));
  EXPECT_TRUE(drive_->RefreshAccess());
  EXPECT_EQ(fake_.Request(0).Header("Host"), "api.amazon.com");
  // The body sends an empty code, and the space, ampersand, colon and slashes are percent-encoded.
  EXPECT_EQ(fake_.Request(0).Body,
            "grant_type=refresh_token&code=&client_id=client%20id&refresh_token=ref&client_"
            "secret=s%26cret&redirect_uri=https%3A%2F%2Fapp.example%2Fcb");
  EXPECT_EQ(drive_->Refresh(), "R2");
  // One save, holding the access and refresh tokens joined by a bar.
  EXPECT_EQ(drive_->Saved, (std::vector<std::string>{"acc|R2"}));
  EXPECT_EQ(drive_->MetadataUrl(), "https://cdws.amazon.test");
  EXPECT_TRUE(events.empty());
}

// A reply without a new access token leaves the stored tokens alone.
TEST_F(Amazon, RefreshThatGrantsNothingKeepsTheTokens) {
  drive_->RecordSaves = true;
  fake_.On("POST", AmazonPreset::Token)
      .Reply(FakeReply::Json(400, "{\"error\": \"invalid_grant\"}"));
  EXPECT_FALSE(drive_->RefreshAccess());
  EXPECT_EQ(drive_->Access(), "acc");
  EXPECT_EQ(drive_->Refresh(), "ref");
  EXPECT_TRUE(drive_->Saved.empty());
}

}  // namespace
}  // namespace nephora::amazon
