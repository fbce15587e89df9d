/*
 * Exercises the Yandex Disk component against a FakeService that records each request: listings,
 * folder creation, delete, upload, download, sharing, account info, the token test, refresh and
 * logout. Each test queues replies with On(...).Reply(...), which are handed out in order, then
 * calls the component and checks both its result and the recorded requests. The YandexDisk fixture
 * gives every test a signed-in component that logs in detail to a temporary file. Its TearDown
 * checks every request against the OAuth header rule and checks the log for the token.
 * YandexUpload adds a local file to send.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "platform/system/Files.h"
#include "storage/StoragePaging.h"
#include "storage/yandex/CloudYandexDisk.h"
#include "support/AccountBaseTest.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/SignInTest.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::yandex {
namespace {

using test::FakeReply;
using test::FakeService;
using test::YandexPreset;

// Host of the upload and download links; TearDown uses it to tell transfer requests from API
// requests.
constexpr const char* kTransfer = "transfer.yandex.test";

// A null collection gives an empty vector, so a listing that returns nullptr compares equal to {}.
std::vector<std::string> Names(const TCloudItems* Items) {
  std::vector<std::string> names;
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
    names.push_back(Items->Items(i)->FileName);
  return names;
}

// The decoded "path" parameter of a request.
std::string PathOf(const test::RecordedRequest& Request) {
  // The query value is percent-encoded, so "disk%3A%2FD" comes back as "disk:/D".
  return URLDecode(test::QueryValue(Request.Target, "path"));
}

// A link reply like the contract's Href, but without the "templated" field.
std::string LinkReply(const std::string& Url) {
  return "{\"href\": \"" + Url + "\", \"method\": \"GET\"}";
}

class YandexDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The token holds '+', '/' and '='. TearDown expects it verbatim in "OAuth T+/=" and nowhere
    // in the log.
    disk_->SetTokens("T+/=");
    disk_->Logging = true;
    disk_->LogLevel = llDetail;
    disk_->LogFileName = dir_.Path("yandex.log");
  }
  void TearDown() override {
    // API requests carry the token in the OAuth header; transfer addresses get none.
    for (const auto& r : fake_.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      // Requests to the token route are exempt from the header rule.
      if (r.Path() == YandexPreset::Token) continue;
      if (r.Header("Host") == kTransfer)
        EXPECT_FALSE(r.HasHeader("Authorization"));
      else
        EXPECT_EQ(r.Header("Authorization"), "OAuth T+/=");
    }
    // The whole log is read after the test: even at llDetail the token must not appear.
    EXPECT_EQ(ReadFileBytes(disk_->LogFileName).find("T+/="), std::string::npos);
  }
  /// An item of YandexDisk at this path.
  TYandexDiskItem* Item(const std::string& Path, TCloudItemType Type = ciFolder) {
    // FileName is the part after the last '/'. "disk:/R&D/a b.txt" gives "a b.txt", and Item("")
    // gives an empty path and name.
    auto* item = static_cast<TYandexDiskItem*>(disk_->YandexDisk()->Add());
    item->Path = Path;
    item->FileName = Path.substr(Path.rfind('/') + 1);
    item->ItemType = Type;
    return item;
  }

  // Declared first, so it is destroyed after disk_, which logs into it.
  test::TempFolder dir_{"nephora-yandex"};
  // Loops that build their own FakeService read requests from that one; TearDown checks only the
  // requests recorded here.
  FakeService fake_{YandexPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexYandexDisk>> disk_ =
      MakeComponent<test::WithTokens<TWexYandexDisk>>();
};

// Three requests means one listing per folder: root, Docs and the empty Sub. The file a.txt is not
// listed.
TEST_F(YandexDisk, GetDriveInfoLoadsEveryFolderOneRequestEach) {
  fake_.Play(YandexPreset::Script("drive-tree.txt"));
  disk_->GetDriveInfo();
  EXPECT_EQ(disk_->FolderID(), "disk:/");
  const TCloudItems* root = disk_->YandexDisk();
  ASSERT_EQ(Names(root), (std::vector<std::string>{"Docs", "a.txt"}));
  const auto* docs = static_cast<const TYandexDiskItem*>(root->Items(0));
  EXPECT_EQ(docs->ItemType, ciFolder);
  EXPECT_EQ(docs->Path, "disk:/Docs");
  EXPECT_EQ(docs->ID, "r1");
  EXPECT_DOUBLE_EQ(docs->CreationDate, EncodeDateTime(2024, 3, 1, 10, 20, 30, 0));
  EXPECT_DOUBLE_EQ(docs->ModifiedDate, EncodeDateTime(2024, 3, 2, 11, 0, 0, 0));
  ASSERT_EQ(Names(docs->Folder()),
            (std::vector<std::string>{"Sub", "Z\xC3\xBCrich \xE2\x82\xAC.txt"}));
  EXPECT_EQ(Names(docs->Folder()->Items(0)->Folder()), std::vector<std::string>{});
  auto* file = static_cast<TYandexDiskItem*>(root->Items(1));
  EXPECT_EQ(file->ItemType, ciFile);
  // 12345678901 exceeds 2^32, so the size must be read as a 64-bit value.
  EXPECT_EQ(file->Size, 12345678901);
  EXPECT_EQ(file->Folder(), nullptr);
  EXPECT_EQ(file->Share(), "https://yadi.sk/d/a");  // read from the listing: nothing sent
  EXPECT_EQ(fake_.RequestCount(), 3u);
}

// A folder listing reads its resources; a reply refused or without "_embedded"."items"
// raises, and the folder list keeps what it held.
TEST_F(YandexDisk, FolderListings) {
  // All cases list the same folder item in order, so names is cumulative: after "two resources"
  // fills x and y, each failing case must leave them there.
  struct Case {
    const char* name;
    FakeReply reply;
    std::vector<std::string> names;  // what the folder list holds afterwards
    const char* error;               // the start of the error raised
  } const cases[] = {
      {"empty folder", FakeReply::Json(200, R"({"_embedded":{"items":[]}})"), {}, nullptr},
      {"two resources",
       FakeReply::Json(200, R"({"_embedded":{"items":[{"name":"x","type":"file","path":"disk:/D/x"},
                                                     {"name":"y","type":"dir","path":"disk:/D/y"}]}})"),
       {"x", "y"},
       nullptr},
      {"not JSON", FakeReply::Text(200, "<html>"), {"x", "y"}, "Listing refused (HTTP 200)"},
      {"an error",
       FakeReply::Json(404, R"({"error":"DiskNotFoundError"})"),
       {"x", "y"},
       "Listing refused (HTTP 404)"},
      {"a file's resource",
       FakeReply::Json(200, R"({"name":"D","type":"file"})"),
       {"x", "y"},
       "Listing reply is not a listing (HTTP 200)"},
  };
  // The root is asked for as "disk:/"; a folder without a path raises before any request.
  fake_.Play(YandexPreset::Script("listing-root.txt"));
  // GetFolderList fills one flat collection and returns it; list keeps pointing at it, so later
  // cases observe what each call leaves behind.
  const TCloudItems* list = disk_->GetFolderList(nullptr);
  EXPECT_EQ(Names(list).size(), 2u);
  try {
    // An item with an empty path raises before any request, so the count stays at the one root
    // listing.
    disk_->GetFolderList(Item(""));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Missing Folder Path");
  }
  EXPECT_EQ(fake_.RequestCount(), 1u);
  TYandexDiskItem* folder = Item("disk:/D");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fake per case, so Request(0) is that case's own listing request.
    FakeService fake(YandexPreset::Options());
    fake.On("GET", YandexPreset::Resources).Reply(c.reply);
    if (c.error != nullptr) {
      try {
        disk_->GetFolderList(folder);
        ADD_FAILURE() << "no exception";
      } catch (const EListingError& e) {
        // rfind(prefix, 0) == 0 tests that the message starts with the expected text.
        EXPECT_EQ(e.Message().rfind(c.error, 0), 0u) << e.Message();
      }
    } else {
      const TCloudItems* items = disk_->GetFolderList(folder);
      // An empty listing returns nullptr, while a filled one returns the same collection as the
      // root listing.
      EXPECT_EQ(items, c.names.empty() ? nullptr : list);
    }
    EXPECT_EQ(Names(list), c.names);
    // ':' and '/' in the path are percent-encoded, and limit=10000 asks for the folder in one
    // request.
    EXPECT_EQ(fake.Request(0).Target, "/v1/disk/resources?path=disk%3A%2FD&limit=10000");
  }
}

// Every listing reads a folder in one request: a reply refused, cut, not a listing, an empty
// object, or one with a resource that is no object fails it, and its collection keeps what it
// held.
TEST_F(YandexDisk, AListingReplyThatIsNotWholeKeepsTheCollection) {
  // flat receives GetFolderList's result so Held can read the collection after a failed call.
  TCloudItems* flat = nullptr;
  // A standalone collection for GetYandexDiskFolder to fill.
  TYandexDiskItems tree(disk_.get(), nullptr);
  const auto listing = [&](const char* Name, std::function<void()> List,
                           std::function<std::string()> Held) {
    // Each entry names the call, its method and route, a builder wrapping resource objects into a
    // root reply, one valid resource, the call returning its error, and a reader of what the
    // collection then holds.
    return test::ListingUnderTest{
        Name,
        "GET",
        YandexPreset::Resources,
        [](const std::string& Items) {
          return FakeReply::Json(
              200, R"({"path": "disk:/", "type": "dir", "_embedded": {"items": [)" + Items + "]}}");
        },
        R"({"name": "a.txt", "path": "disk:/a.txt", "type": "file"})",
        [List = std::move(List)] { return test::ListingError(List); },
        std::move(Held)};
  };
  const std::vector<test::ListingUnderTest> listings = {
      listing(
          "GetFolderList", [&] { flat = disk_->GetFolderList(nullptr); },
          [&] { return test::HeldNames(flat); }),
      listing(
          "GetFolderListHierarchical", [&] { disk_->GetFolderListHierarchical(nullptr, false); },
          [&] { return test::HeldNames(disk_->YandexDisk()); }),
      listing(
          "GetDriveInfo", [&] { disk_->GetDriveInfo(); },
          [&] { return test::HeldNames(disk_->YandexDisk()); }),
      listing(
          "GetYandexDiskFolder", [&] { disk_->GetYandexDiskFolder("disk:/", &tree); },
          [&] { return test::HeldNames(&tree); }),
  };
  test::ExpectListingRepliesFail(fake_, listings);
  test::ExpectWrongElementsFail(fake_, listings);
}

TEST_F(YandexDisk, HierarchicalListingsAppendToTheFolder) {
  const char* page = R"({"_embedded":{"items":[{"name":"x","type":"file","path":"disk:/x"}]}})";
  // Three identical replies, one for each hierarchical call below.
  fake_.On("GET", YandexPreset::Resources)
      .Reply(FakeReply::Json(200, page))
      .Reply(FakeReply::Json(200, page))
      .Reply(FakeReply::Json(200, page));
  TYandexDiskItem* folder = Item("disk:/D");
  // A folder's hierarchical listing appends to its sub-collection, so the second call yields x
  // twice.
  EXPECT_EQ(Names(disk_->GetFolderListHierarchical(folder, false)), std::vector<std::string>{"x"});
  EXPECT_EQ(Names(disk_->GetFolderListHierarchical(folder, false)),
            (std::vector<std::string>{"x", "x"}));
  EXPECT_EQ(folder->Folder()->Count(), 2);
  // Without a folder: YandexDisk, cleared first.
  EXPECT_EQ(Names(disk_->GetFolderListHierarchical(nullptr, true)), std::vector<std::string>{"x"});
  EXPECT_EQ(disk_->YandexDisk()->Count(), 1);
}

TEST_F(YandexDisk, CreateFolderEncodesThePathAndItRoundTrips) {
  // A space, '&', '#' and non-ASCII bytes, each of which must be percent-encoded in the path
  // parameter.
  const std::string names[] = {"Docs", "a b", "R&D #1", "Z\xC3\xBCrich \xE2\x82\xAC"};
  // Under a folder: its path and sub-collection. A file as parent: nothing sent. No "href"
  // in the reply: no item.
  fake_.On("PUT", YandexPreset::Resources)
      .Reply(FakeReply::Json(201, LinkReply("https://cloud-api.yandex.net/x")))
      .Reply(FakeReply::Json(409, R"({"error":"DiskPathPointsToExistentDirectoryError"})"));
  TYandexDiskItem* parent = Item("disk:/P");
  TCloudItem* sub = disk_->CreateFolder(parent, "sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Collection(), parent->Folder());
  EXPECT_EQ(PathOf(fake_.Request(0)), "disk:/P/sub");
  // A file as parent yields nullptr without a request: the two recorded requests are the 201 and
  // the 409.
  EXPECT_EQ(disk_->CreateFolder(Item("disk:/f", ciFile), "x"), nullptr);
  // The 409 gives nullptr and adds nothing, so the parent still holds one item.
  EXPECT_EQ(disk_->CreateFolder(parent, "sub"), nullptr);
  EXPECT_EQ(parent->Folder()->Count(), 1);
  EXPECT_EQ(fake_.RequestCount(), 2u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    FakeService fake(YandexPreset::Options());
    fake.On("PUT", YandexPreset::Resources)
        .Reply(FakeReply::Json(201, LinkReply("https://cloud-api.yandex.net/v1/disk/resources?x")));
    TCloudItem* item = disk_->CreateFolder(nullptr, name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FileName, name);
    EXPECT_EQ(item->ItemType, ciFolder);
    EXPECT_NE(item->Folder(), nullptr);
    EXPECT_EQ(static_cast<TYandexDiskItem*>(item)->Path, "disk:/" + name);
    EXPECT_EQ(item->Collection(), disk_->YandexDisk());
    const auto r = fake.Request(0);
    EXPECT_EQ(PathOf(r), "disk:/" + name);
    // Neither a raw space nor '#' may reach the target; '#' would cut the query off as a fragment.
    EXPECT_EQ(r.Target.find_first_of(" #"), std::string::npos);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    // The folder is named only in the query; the PUT body is empty, with a JSON content type.
    EXPECT_EQ(r.Body, "");
  }
}

// Only 202 (accepted, per HTTP) and 204 count as deleted; 200 and 404 give false.
TEST_F(YandexDisk, DeleteCountsOnly202And204) {
  struct Case {
    int status;
    bool ok;
  } const cases[] = {{202, true}, {204, true}, {200, false}, {404, false}};
  TYandexDiskItem* item = Item("disk:/R&D/a b.txt", ciFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    FakeService fake(YandexPreset::Options());
    fake.On("DELETE", YandexPreset::Resources).Reply(FakeReply::Text(c.status, ""));
    EXPECT_EQ(disk_->Delete(item), c.ok);
    // '&' and the space survive encoding, so '&' does not split the query.
    EXPECT_EQ(PathOf(fake.Request(0)), "disk:/R&D/a b.txt");
  }
  // A plain TCloudItem, not a Yandex item, is refused.
  TCloudItem other;
  EXPECT_FALSE(disk_->Delete(&other));
}

class YandexUpload : public YandexDisk {
 protected:
  void SetUp() override {
    YandexDisk::SetUp();
    // Seven bytes, matching the "size":7 in the metadata replies.
    std::ofstream(local_, std::ios::binary) << "content";
  }
  void ScriptHref() {
    fake_.On("GET", YandexPreset::Upload)
        .Reply(FakeReply::Json(200, LinkReply("https://transfer.yandex.test/up/1")));
  }
  // A nullptr parent uploads to the root.
  TCloudItem* Upload() { return disk_->Upload(static_cast<TCloudItem*>(nullptr), local_); }
  // A name with non-ASCII bytes and a space; it becomes the remote name.
  std::string local_ = dir_.Path("r\xC3\xA9sum\xC3\xA9 1.txt");
};

TEST_F(YandexUpload, AnEmptyTransferReplyReadsTheResourceAndReusesAListedItem) {
  const std::string meta = R"({"name":"résumé 1.txt","path":"disk:/résumé 1.txt","type":"file",
                               "size":7,"created":"2024-03-01T10:20:30+00:00"})";
  // Two upload links, one for each Upload call.
  for (int i = 0; i < 2; ++i) ScriptHref();
  fake_.On("PUT", "/up/1").Reply(FakeReply::Text(201, "")).Reply(FakeReply::Text(201, ""));
  fake_.On("GET", YandexPreset::Resources)
      .Reply(FakeReply::Json(200, meta))
      .Reply(FakeReply::Json(200, meta));
  TCloudItem* first = Upload();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->FileName, "r\xC3\xA9sum\xC3\xA9 1.txt");
  EXPECT_EQ(first->Size, 7);
  EXPECT_EQ(first->ItemType, ciFile);
  EXPECT_EQ(static_cast<TYandexDiskItem*>(first)->Path, "disk:/r\xC3\xA9sum\xC3\xA9 1.txt");
  const auto requests = fake_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(PathOf(requests[0]), "disk:/r\xC3\xA9sum\xC3\xA9 1.txt");
  // overwrite=true lets the second upload of the same name replace the file.
  EXPECT_NE(requests[0].Target.find("&overwrite=true"), std::string::npos);
  // The PUT to the transfer address carries the file's bytes.
  EXPECT_EQ(requests[1].Body, "content");
  // The 201 PUT has an empty body, so the component reads the resource's metadata in a third
  // request.
  EXPECT_EQ(PathOf(requests[2]), "disk:/r\xC3\xA9sum\xC3\xA9 1.txt");
  // The same name again: the listed item is updated, not a second one added.
  EXPECT_EQ(Upload(), first);
  EXPECT_EQ(disk_->YandexDisk()->Count(), 1);
}

TEST_F(YandexUpload, FailuresGiveNilOrTheServiceMessage) {
  struct Case {
    const char* name;
    FakeReply transfer;
    std::string error;  // the exception's text, empty for nil
  } const cases[] = {
      {"error object", FakeReply::Json(507, R"({"error":{"message":"Too large","code":"x"}})"),
       "Error uploading file: Too large"},
      {"plain error value", FakeReply::Json(400, R"({"error":"InsufficientStorage"})"),
       "Error uploading file: InsufficientStorage"},
      {"other reply", FakeReply::Json(200, R"({"status":"odd"})"), ""},
      {"empty reply with a failure status", FakeReply::Text(500, ""), ""},
  };
  // No transfer address: nothing more is sent.
  fake_.On("GET", YandexPreset::Upload).Reply(FakeReply::Json(409, R"({"error":"Locked"})"));
  // The refused link request yields nullptr, with nothing sent after it and nothing added.
  EXPECT_EQ(Upload(), nullptr);
  EXPECT_EQ(fake_.RequestCount(), 1u);
  EXPECT_EQ(disk_->YandexDisk()->Count(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(YandexPreset::Options());
    fake.On("GET", YandexPreset::Upload)
        .Reply(FakeReply::Json(200, LinkReply("https://transfer.yandex.test/up/1")));
    fake.On("PUT", "/up/1").Reply(c.transfer);
    try {
      // A case passes either by returning nullptr with an empty expected error, or by raising an
      // exception whose text matches exactly.
      EXPECT_EQ(Upload(), nullptr);
      EXPECT_EQ(c.error, "");
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
    EXPECT_EQ(fake.RequestCount(), 2u);  // no metadata request
  }
}

TEST_F(YandexDisk, DownloadWithoutATransferAddressCreatesNoFile) {
  TYandexDiskItem* item = Item("disk:/a b.txt", ciFile);
  // The first link request fails with 404; the second yields a link.
  fake_.On("GET", YandexPreset::Download)
      .Reply(FakeReply::Json(404, R"({"error":"DiskNotFoundError"})"))
      .Reply(FakeReply::Json(200, LinkReply("https://transfer.yandex.test/dl/1")));
  fake_.On("GET", "/dl/1").Reply(FakeReply::Text(200, "hello", "application/octet-stream"));
  const std::string target = dir_.Path("t.bin");
  EXPECT_FALSE(disk_->Download(item, target));
  // A failed link request leaves no target file, not even an empty one.
  EXPECT_FALSE(FileExists(target));
  EXPECT_TRUE(disk_->Download(item, target));
  EXPECT_EQ(ReadFileBytes(target), "hello");
  const auto requests = fake_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The space is encoded as %20, and "fields" limits the reply to the name and the items' paths.
  EXPECT_EQ(
      requests[0].Target,
      "/v1/disk/resources/download?path=disk%3A%2Fa%20b.txt&fields=name,_embedded.items.path");
  TCloudItem other;
  // A plain TCloudItem gives false.
  EXPECT_FALSE(disk_->Download(&other, target));
}

TEST_F(YandexDisk, ShareIsPublishedOnceAndCopiedWithoutARequest) {
  // Publish answers with an API link to the resource; its metadata then supplies public_url.
  fake_.On("PUT", YandexPreset::Publish)
      .Reply(FakeReply::Json(
          200, LinkReply("https://cloud-api.yandex.net/v1/disk/resources?path=disk%3A%2Fs")));
  fake_.On("GET", YandexPreset::Resources)
      .Reply(FakeReply::Json(200, R"({"name":"s","public_url":"https://yadi.sk/d/s"})"));
  TYandexDiskItem* item = Item("disk:/s", ciFile);
  // Assign before any Share copies the path and sends nothing.
  TYandexDiskItem copy;
  copy.Assign(item);
  EXPECT_EQ(copy.Path, "disk:/s");
  EXPECT_EQ(fake_.RequestCount(), 0u);

  EXPECT_EQ(item->Share(), "https://yadi.sk/d/s");
  EXPECT_EQ(item->Share(), "https://yadi.sk/d/s");  // kept
  copy.Assign(item);
  // The copy takes the link already read, so no third request is made.
  EXPECT_EQ(copy.Share(), "https://yadi.sk/d/s");
  // One publish and one metadata read, for two Share calls and a copy.
  ASSERT_EQ(fake_.RequestCount(), 2u);
  EXPECT_EQ(PathOf(fake_.Request(0)), "disk:/s");
  EXPECT_EQ(fake_.Request(0).Header("Content-Type"), "application/json");
}

// The metadata address comes from the reply and the token would go with it: one outside
// the API is not read.
TEST_F(YandexDisk, ShareReadsNoMetadataAddressOutsideTheAPI) {
  fake_.On("PUT", YandexPreset::Publish)
      .Reply(FakeReply::Json(200, LinkReply("https://transfer.yandex.test/meta")));
  // The href points to the transfer host, so it is not read: the empty link and the single request
  // show the token is not sent there.
  EXPECT_EQ(disk_->GetShare(Item("disk:/s", ciFile)), "");
  // A nullptr item gives "" without a request.
  EXPECT_EQ(disk_->GetShare(nullptr), "");
  EXPECT_EQ(fake_.RequestCount(), 1u);
}

TEST_F(YandexDisk, AccountTokenTestRefreshAndLogout) {
  // Four replies: one for GetAccountInfo, then one for each TestTokens call. The test passes on
  // total_space alone and fails on used_space alone and on the 401.
  fake_.On("GET", YandexPreset::Disk)
      .Reply(FakeReply::Json(200, R"({"total_space":10737418240,"used_space":1024})"))
      .Reply(FakeReply::Json(200, R"({"total_space":10737418240})"))
      .Reply(FakeReply::Json(200, R"({"used_space":1})"))
      .Reply(FakeReply::Json(401, R"({"error":"UnauthorizedError"})"));
  disk_->GetAccountInfo();
  // 10737418240 bytes is 10 GiB, read as a double.
  EXPECT_DOUBLE_EQ(disk_->Info()->Quota, 10737418240.0);
  EXPECT_DOUBLE_EQ(disk_->Info()->QuotaUsed, 1024.0);
  EXPECT_TRUE(disk_->TestTokens());
  EXPECT_FALSE(disk_->TestTokens());
  EXPECT_FALSE(disk_->TestTokens());
  EXPECT_EQ(fake_.Request(0).Target, "/v1/disk");

  // The space in the key and the '&' in the secret show up encoded in the expected form body.
  disk_->App()->SetKey("client id");
  disk_->App()->SetSecret("s&cret");
  test::ExpectRefreshKeepsTheRefreshToken(
      *disk_, YandexPreset::Options(), YandexPreset::Token,
      "client_id=client%20id&client_secret=s%26cret&grant_type=refresh_token&refresh_token=R%2F1",
      disk_->LogFileName);

  FakeService fake(YandexPreset::Options());
  // Logout with both tokens set sends nothing.
  disk_->SetTokens("T+/=", "R/1");
  disk_->Logout();
  EXPECT_EQ(fake.RequestCount(), 0u);
}

}  // namespace
}  // namespace nephora::yandex
