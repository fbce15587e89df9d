/*
 * Drives the Dropbox component against a fake HTTP service that answers scripted JSON replies per
 * method and path, then checks the items a folder listing builds and the requests it sent. Each
 * fixture test sets a bearer token in SetUp before any call. The fake records every request in
 * order, so tests read bodies and headers back by index. Listings start at /2/files/list_folder
 * and follow /2/files/list_folder/continue while has_more is true, and a failed reply raises
 * EListingError while the collection already returned keeps its items. The last tests cover
 * hierarchical listing into an item's own sub-collection and what Assign copies between records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::dropbox {
namespace {

using test::FakeReply;
using test::FakeService;

using TTestDropBox = test::WithTokens<TWexCustomDropBox>;

// Builds one listing entry as raw JSON text with no escaping, so tag, name and path go in
// verbatim. The id is always "id:" plus the name, and extra is pasted before the closing brace, so
// it must begin with a comma. For example, Entry("file", "b", "b") gives {".tag": "file", "name":
// "b", "path_display": "b", "id": "id:b"}.
std::string Entry(const std::string& tag, const std::string& name, const std::string& path,
                  const std::string& extra = "") {
  return "{\".tag\": \"" + tag + "\", \"name\": \"" + name + "\", \"path_display\": \"" + path +
         "\", \"id\": \"id:" + name + "\"" + extra + "}";
}

// Collects each item's FileName in collection order. A null collection gives an empty vector, so a
// listing that answered nullptr can still be compared.
std::vector<std::string> Names(const TCloudItems* items) {
  std::vector<std::string> names;
  if (items != nullptr)
    for (const TCloudItem* item : *items) names.push_back(item->FileName);
  return names;
}

class DropBoxListTest : public ::testing::Test {
 protected:
  // Sets only the access token, which every request in these tests must carry as "Bearer tok".
  void SetUp() override { FBox->SetTokens("tok"); }

  // Declared before FBox, so by C++ member order the fake is constructed before the component and
  // destroyed after it.
  FakeService FFake{test::DropBoxPreset::Options()};
  std::unique_ptr<TTestDropBox> FBox = MakeComponent<TTestDropBox>();
};

TEST_F(DropBoxListTest, DefaultsAndSettings) {
  EXPECT_EQ(FBox->Version(), "2.1.1.0");
  EXPECT_EQ(FBox->App()->Service, "Dropbox");
  EXPECT_EQ(FBox->App()->CallBackPort, 8888);
  EXPECT_NE(FBox->DDrive(), nullptr);
  EXPECT_EQ(FBox->FileLimit(), 10000);
  // FileLimit clamps as these pairs show: 0 and values above the top fall back to the default
  // 10000, values from 1 up pass unchanged, and negatives become 1. Since 25000 is kept and 30000
  // is not, the cap lies between them.
  struct Case {
    int value;
    int expected;
  } const cases[] = {{0, 10000}, {30000, 10000}, {25000, 25000}, {1, 1}, {-5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    FBox->SetFileLimit(c.value);
    EXPECT_EQ(FBox->FileLimit(), c.expected);
  }
}

// Two pages: the first has has_more true and cursor c1, so the component must post c1 to the
// continue route and stop at the second page's has_more false. The second entry's name uses
// non-ASCII UTF-8 bytes, to check that they reach FileName unchanged.
TEST_F(DropBoxListTest, ListingFollowsContinuationPagesAndEscapesTheBody) {
  FFake.On("POST", "/2/files/list_folder")
      .Reply(FakeReply::Json(
          200, "{\"entries\": [" + Entry("folder", "Docs", "/Docs") + ", " +
                   Entry("file", "r\xC3\xA9sum\xC3\xA9.txt", "/r\xC3\xA9sum\xC3\xA9.txt",
                         ", \"size\": 1234, \"rev\": \"r1\", "
                         "\"server_modified\": \"2024-05-06T07:08:09Z\"") +
                   "], \"cursor\": \"c1\", \"has_more\": true}"));
  FFake.On("POST", "/2/files/list_folder/continue")
      .Reply(FakeReply::Json(200, "{\"entries\": [" + Entry("file", "b", "b") +
                                      "], \"cursor\": \"c2\", \"has_more\": false}"));

  // Passing nullptr lists the root, and the request then carries an empty path, checked below.
  TCloudItems* items = FBox->GetFolderList(nullptr);
  ASSERT_NE(items, nullptr);
  // Entries from both pages join into one collection in reply order.
  EXPECT_EQ(Names(items), (std::vector<std::string>{"Docs", "r\xC3\xA9sum\xC3\xA9.txt", "b"}));

  auto* folder = static_cast<TDropBoxItem*>(items->Items(0));
  EXPECT_EQ(folder->ItemType, ciFolder);
  // A folder entry has no size field, so Size stays 0.
  EXPECT_EQ(folder->Size, 0);
  auto* file = static_cast<TDropBoxItem*>(items->Items(1));
  EXPECT_EQ(file->ItemType, ciFile);
  EXPECT_EQ(file->Size, 1234);
  EXPECT_EQ(file->Revision, "r1");
  EXPECT_EQ(file->ID, "id:r\xC3\xA9sum\xC3\xA9.txt");
  // server_modified is parsed into ModifiedDate; only that the result is nonzero is checked.
  EXPECT_NE(file->ModifiedDate, 0);
  EXPECT_EQ(static_cast<TDropBoxItem*>(items->Items(2))->Path, "/b");  // slash put in front

  // Exactly two requests, one list_folder and one continue; a third would mean has_more false was
  // not honoured.
  ASSERT_EQ(FFake.RequestCount(), 2u);
  const auto first = FFake.Request(0);
  EXPECT_EQ(first.Header("Authorization"), "Bearer tok");
  EXPECT_EQ(first.Header("Content-Type"), "application/json");
  // The first body is parsed rather than compared as text, so key order and spacing are free and
  // only the empty root path is pinned.
  auto body = ParseJSONValue(first.Body);
  ASSERT_NE(dynamic_cast<TJSONObject*>(body.get()), nullptr) << first.Body;
  EXPECT_EQ(static_cast<TJSONObject*>(body.get())->GetValue("path")->Value(), "");
  // The continue body is compared byte for byte: it holds only the cursor from the page before.
  EXPECT_EQ(FFake.Request(1).Body, "{\"cursor\": \"c1\"}");
}

// The service may answer empty pages that say more are coming: they are followed, and the
// entries behind them are the listing.
TEST_F(DropBoxListTest, EmptyPagesThatNameMoreAreFollowed) {
  FFake.On("POST", "/2/files/list_folder")
      .Reply(FakeReply::Json(200, R"({"entries": [], "cursor": "c1", "has_more": true})"));
  // The two continue replies are consumed in order: the first is empty with has_more true, and the
  // second brings b and ends the walk, making three requests in all.
  FFake.On("POST", "/2/files/list_folder/continue")
      .Reply(FakeReply::Json(200, R"({"entries": [], "cursor": "c2", "has_more": true})"))
      .Reply(FakeReply::Json(200, "{\"entries\": [" + Entry("file", "b", "/b") +
                                      "], \"cursor\": \"c3\", \"has_more\": false}"));
  TCloudItems* items = FBox->GetFolderList(nullptr);
  ASSERT_NE(items, nullptr) << "a listing with entries answered as empty";
  EXPECT_EQ(Names(items), std::vector<std::string>{"b"});
  // Request(2) is the second continue call, and it must carry c2, the cursor of the empty page,
  // not c1.
  EXPECT_EQ(FFake.Request(2).Body, "{\"cursor\": \"c2\"}");
}

TEST_F(DropBoxListTest, FolderPathIsSentAsProperJson) {
  // The folder path below contains a double quote, which must be JSON-escaped in the request body
  // so that parsing gives the quote back.
  FFake.On("POST", "/2/files/list_folder")
      .Reply(FakeReply::Json(200, "{\"entries\": [" + Entry("file", "x", "/a\\\"b/x") + "]}"));
  // DDrive()->Add() makes a root item in the drive collection; its Path is what the listing sends.
  TDropBoxItem* folder = FBox->DDrive()->Add();
  folder->FileName = "a\"b";
  folder->Path = "/a\"b";
  folder->ItemType = ciFolder;
  ASSERT_NE(FBox->GetFolderList(folder), nullptr);
  auto body = ParseJSONValue(FFake.Request(0).Body);
  auto* o = dynamic_cast<TJSONObject*>(body.get());
  ASSERT_NE(o, nullptr) << FFake.Request(0).Body;
  EXPECT_EQ(o->GetValue("path")->Value(), "/a\"b");
}

// A listing refused or answered with something other than a listing raises and keeps what
// the folder list held; an empty folder is found empty (nil).
TEST_F(DropBoxListTest, EmptyErrorAndMissingPath) {
  // Five queued replies, one per call: a good listing, a 409 refusal, plain text, an object
  // without entries, and an empty entries array.
  FFake.On("POST", "/2/files/list_folder")
      .Reply(FakeReply::Json(200, "{\"entries\": [" + Entry("file", "kept", "/kept") + "]}"))
      .Reply(FakeReply::Json(409, "{\"error_summary\": \"path/not_found/\", \"error\": {}}"))
      .Reply(FakeReply::Text(200, "not json"))
      .Reply(FakeReply::Json(200, "{\"has_more\": false}"))
      .Reply(FakeReply::Json(200, "{\"entries\": [], \"has_more\": false}"));
  // list is the drive collection filled by the first reply. Later calls reuse that same
  // collection, as the checks after each failure and after the empty folder show.
  const TCloudItems* list = FBox->GetFolderList(nullptr);
  ASSERT_NE(list, nullptr);
  // Each message is matched as a prefix. The refusal and not-a-listing texts end at the colon, so
  // whatever follows from the reply is free, while the plain-text case includes the body itself.
  const struct Case {
    const char* Name;
    const char* Text;
  } cases[] = {
      {"refused", "Listing refused (HTTP 409): "},
      {"no JSON", "Listing refused (HTTP 200): not json"},
      {"no entries", "Listing reply is not a listing (HTTP 200): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      FBox->GetFolderList(nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const EListingError& e) {
      // rfind(c.Text, 0) returns 0 only when Message begins with Text.
      EXPECT_EQ(e.Message().rfind(c.Text, 0), 0u) << e.Message();
    }
    EXPECT_EQ(Names(list), std::vector<std::string>{"kept"});
  }
  // An empty entries array with has_more false answers nullptr, and the drive collection is
  // emptied, as the next check shows.
  EXPECT_EQ(FBox->GetFolderList(nullptr), nullptr);
  EXPECT_EQ(list->Count(), 0);

  // An item without a Path fails before any request, so the count stays at five, one per queued
  // reply.
  TDropBoxItem* noPath = FBox->DDrive()->Add();
  noPath->FileName = "x";
  try {
    FBox->GetFolderList(noPath);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Missing Folder Path");
  }
  EXPECT_EQ(FFake.RequestCount(), 5u);
}

TEST_F(DropBoxListTest, HierarchicalListingClearsDriveButAppendsToASubFolder) {
  const std::string page =
      "{\"entries\": [" + Entry("file", "f1", "/A/f1") + ", " + Entry("folder", "B", "/A/B") + "]}";
  // Repeat() keeps answering the same page, so every listing call gets f1 and B whatever path it
  // sends.
  FFake.On("POST", "/2/files/list_folder").Reply(FakeReply::Json(200, page)).Repeat();

  TDropBoxItem* a = FBox->DDrive()->Add();
  a->FileName = "A";
  a->Path = "/A";
  a->ItemType = ciFolder;

  // With false, the listing goes into a's own sub-collection, and that collection is what the call
  // returns.
  TCloudItems* sub = FBox->GetFolderListHierarchical(a, false);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub, a->Folder());
  FBox->GetFolderListHierarchical(a, false);
  // A second call appends rather than replaces, so the names appear twice.
  EXPECT_EQ(Names(a->Folder()), (std::vector<std::string>{"f1", "B", "f1", "B"}));

  // The walk up through the folder items gives the path the operations send.
  auto* b = static_cast<TDropBoxItem*>(a->Folder()->Items(1));
  // b is the folder entry B listed under A.
  FBox->GetFolderListHierarchical(b, false);
  // FullPath of a nested item joins the FileNames of its ancestors and its own, giving A/B/f1 with
  // no leading slash.
  EXPECT_EQ(static_cast<TDropBoxItem*>(b->Folder()->Items(0))->FullPath(), "A/B/f1");
  EXPECT_EQ(a->FullPath(), "/A");  // a root item answers its Path

  // With true, the drive itself is cleared and refilled, so it holds a single f1, B pair, and the
  // call returns Drive().
  EXPECT_EQ(FBox->GetFolderListHierarchical(a, true), FBox->Drive());
  EXPECT_EQ(Names(FBox->Drive()), (std::vector<std::string>{"f1", "B"}));
}

// Assign copies FileName and Revision but leaves ID and Path empty on the copy. TDropBoxInfo's
// Assign carries UserName and Quota.
TEST(DropBoxRecords, AssignCopiesCachedValuesOnly) {
  TDropBoxItem src;
  src.FileName = "n";
  src.Revision = "r";
  src.ID = "id";
  src.Path = "/n";
  TDropBoxItem dst;
  dst.Assign(&src);  // no collection, no storage: nothing to fetch from
  EXPECT_EQ(dst.FileName, "n");
  EXPECT_EQ(dst.Revision, "r");
  EXPECT_EQ(dst.ID, "");
  EXPECT_EQ(dst.Path, "");

  TDropBoxInfo info;
  info.UserName = "u";
  info.Quota = 5;
  TDropBoxInfo copy;
  copy.Assign(&info);
  EXPECT_EQ(copy.UserName, "u");
  EXPECT_EQ(copy.Quota, 5);
}

}  // namespace
}  // namespace nephora::dropbox
