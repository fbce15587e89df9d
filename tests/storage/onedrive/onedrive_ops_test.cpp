/*
 * Exercises the OneDrive component against a FakeService that answers the drive API's routes:
 * listings that follow "@odata.nextLink" pages, the item reader, folder creation, upload, delete,
 * download, share links, account info, token tests and logout. The helpers Children, Entry and
 * Page build the routes and JSON bodies the fake serves. The fixture gives the component a token
 * with characters that URL encoding changes and logs in detail to a temporary file. Its TearDown
 * then checks every recorded request, and the log, for that token. The file ends by running the
 * shared paging conformance over folder listings, the drive load and search through the
 * OneDrivePages traits.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"
#include "storage/StoragePaging.h"
#include "storage/onedrive/CloudWinLive.h"
#include "support/AccountBaseTest.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PagingConformance.h"
#include "support/PythonScript.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::onedrive {
namespace {

using test::FakeReply;
using test::FakeService;
using test::OneDrivePreset;

// Route of an item's children listing, for example Children("A1") gives the items route followed
// by "A1/children".
std::string Children(const std::string& Id) {
  return std::string(OneDrivePreset::Items) + Id + "/children";
}

// One listing element as JSON; Kind names the facet, "folder" or "file", given as an empty object
// that the item reader uses to tell the type.
std::string Entry(const std::string& Kind, const std::string& Name, const std::string& Id) {
  return "{\"id\": \"" + Id + "\", \"name\": \"" + Name + "\", \"" + Kind + "\": {}}";
}

/// A page of a listing: the entries and, when Next is given, the link to the next page.
std::string Page(const std::vector<std::string>& Entries, const std::string& Next = "") {
  std::string body = "{\"value\": [";
  // Joins the entries with ", ", so two entries give {"value": [e1, e2]}; a non-empty Next adds
  // the link after the array.
  for (std::size_t i = 0; i < Entries.size(); ++i) body += (i ? ", " : "") + Entries[i];
  body += "]";
  if (!Next.empty()) body += ", \"@odata.nextLink\": \"" + Next + "\"";
  return body + "}";
}

// File names of a collection in order; a null collection gives an empty list.
std::vector<std::string> Names(const TCloudItems* Items) {
  std::vector<std::string> names;
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
    names.push_back(Items->Items(i)->FileName);
  return names;
}

class OneDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown searches the log for exactly this text and expects it only in the Bearer header.
    drive_->SetTokens("T+/=");
    drive_->Logging = true;
    drive_->LogLevel = llDetail;
    drive_->LogFileName = dir_.Path("onedrive.log");
  }
  void TearDown() override {
    // Every request carries the token in its header, never in its address or the log.
    for (const auto& r : fake_.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      // Skipped are the token endpoint and the files.onedrive.test host, which the download test
      // expects to be reached without any Authorization header.
      if (r.Path() == OneDrivePreset::Token || r.Header("Host") == "files.onedrive.test") continue;
      EXPECT_EQ(r.Target.find("access_token"), std::string::npos);
      EXPECT_EQ(r.Header("Authorization"), "Bearer T+/=");
    }
    EXPECT_EQ(ReadFileBytes(drive_->LogFileName).find("T+/="), std::string::npos);
  }
  /// A folder item of SkyDrive with this ID.
  TSkyDriveItem* Folder(const std::string& Id, TCloudItemType Type = ciFolder) {
    auto* item = static_cast<TSkyDriveItem*>(drive_->SkyDrive()->Add());
    item->ID = Id;
    item->FileName = Id;
    item->ItemType = Type;
    return item;
  }

  test::TempFolder dir_{"nephora-onedrive"};
  FakeService fake_{OneDrivePreset::Options()};
  std::unique_ptr<test::WithTokens<TWexOneDrive>> drive_ =
      MakeComponent<test::WithTokens<TWexOneDrive>>();
};

TEST_F(OneDrive, GetDriveInfoLoadsEveryFolderOverAllPages) {
  // Root comes in two pages, and folders A1, B1 and C1 are each listed once: five requests in all,
  // the second of them root's next page.
  fake_.On("GET", Children("root"))
      .Reply(FakeReply::Json(200, Page({Entry("folder", "A", "A1"), Entry("file", "f.txt", "F1")},
                                       "https://api.onedrive.com/v1.0/drive/items/root/"
                                       "children?$skiptoken=2")))
      .Reply(FakeReply::Json(200, Page({Entry("folder", "B", "B1")})));
  fake_.On("GET", Children("A1"))
      .Reply(
          FakeReply::Json(200, Page({Entry("folder", "C", "C1"), Entry("file", "a.txt", "F2")})));
  fake_.On("GET", Children("C1")).Reply(FakeReply::Json(200, Page({})));
  fake_.On("GET", Children("B1")).Reply(FakeReply::Json(200, Page({Entry("file", "b", "F3")})));
  drive_->GetDriveInfo();
  // After the drive load the current folder is the root.
  EXPECT_EQ(drive_->FolderID(), "root");
  const TCloudItems* root = drive_->SkyDrive();
  ASSERT_EQ(Names(root), (std::vector<std::string>{"A", "f.txt", "B"}));
  EXPECT_EQ(Names(root->Items(0)->Folder()), (std::vector<std::string>{"C", "a.txt"}));
  EXPECT_EQ(Names(root->Items(0)->Folder()->Items(0)->Folder()), std::vector<std::string>{});
  EXPECT_EQ(Names(root->Items(2)->Folder()), std::vector<std::string>{"b"});
  // A file item gets no sub-collection.
  EXPECT_EQ(root->Items(1)->Folder(), nullptr);
  EXPECT_EQ(fake_.RequestCount(), 5u);  // one per folder, one more page
  // The absolute next link is followed as its path and query on the API host.
  EXPECT_EQ(fake_.Request(1).Target, "/v1.0/drive/items/root/children?$skiptoken=2");
}

// A page whose "value" holds an element that is no object fails the listing whole; the
// collection keeps what it held.
TEST_F(OneDrive, AnElementThatIsNoObjectFailsTheListing) {
  // listed and found keep the collections the calls return, so Held can report what each still
  // holds after a failure.
  TCloudItems* listed = nullptr;
  TCloudItems* found = nullptr;
  // Builds one ListingUnderTest: the route, a reply maker that wraps element text in a "value"
  // array, one valid element, the call run through ListingError, and a function naming what the
  // collection holds.
  const auto listing = [&](const char* Name, std::string Route, std::function<void()> List,
                           std::function<std::string()> Held) {
    return test::ListingUnderTest{Name,
                                  "GET",
                                  std::move(Route),
                                  [](const std::string& Values) {
                                    return FakeReply::Json(200, "{\"value\": [" + Values + "]}");
                                  },
                                  Entry("file", "f.txt", "F1"),
                                  [List = std::move(List)] { return test::ListingError(List); },
                                  std::move(Held)};
  };
  // The same check runs over the folder listing, the full drive load and search.
  test::ExpectWrongElementsFail(
      fake_,
      {listing(
           "GetFolderList", Children("root"), [&] { listed = drive_->GetFolderList(nullptr); },
           [&] { return test::HeldNames(listed); }),
       listing(
           "GetDriveInfo", Children("root"), [&] { drive_->GetDriveInfo(); },
           [&] { return test::HeldNames(drive_->SkyDrive()); }),
       listing(
           "SearchList", std::string(OneDrivePreset::Items) + "root/view.search",
           [&] { found = drive_->SearchList("f", false, nullptr); },
           [&] { return test::HeldNames(found); })});
}

TEST_F(OneDrive, FolderListingsFollowTheNextLinkWithinABound) {
  const std::string next = "https://api.onedrive.com/v1.0/drive/items/X/children?$skiptoken=n";
  // Each case gets a fresh FakeService on X's children route, and every listing may read at most
  // three pages.
  struct Case {
    const char* name;
    std::vector<FakeReply> pages;
    bool repeat;
    std::vector<std::string> names;
    std::size_t requests;
    const char* error;  // the listing ends with this error
  } const cases[] = {
      {"empty folder", {FakeReply::Json(200, Page({}))}, false, {}, 1, nullptr},
      {"two pages",
       {FakeReply::Json(200, Page({Entry("file", "1", "a")}, next)),
        FakeReply::Json(200, Page({Entry("folder", "2", "b")}))},
       false,
       {"1", "2"},
       2,
       nullptr},
      {"a next link that repeats",
       {FakeReply::Json(200, Page({Entry("file", "x", "a")}, next))},
       true,
       {},
       2,
       "Next page repeats an earlier one"},
      {"a next link to another host",
       {FakeReply::Json(200, Page({Entry("file", "1", "a")}, "https://files.onedrive.test/x"))},
       false,
       {},
       1,
       "Next page on another host: files.onedrive.test"},
      {"an error object",
       {FakeReply::Json(401, R"({"error":{"code":"unauthenticated"}})")},
       false,
       {},
       1,
       // The value of a credential name ("code") is masked, as in the log.
       R"(Listing refused (HTTP 401): {"error":{"code":"***"}})"},
  };
  // The bound is three pages for every case and for the endless listing after them.
  drive_->MaxListingPages = 3;
  TSkyDriveItem* folder = Folder("X");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(OneDrivePreset::Options());
    auto& route = fake.On("GET", Children("X"));
    for (const FakeReply& page : c.pages) route.Reply(page);
    // Repeat keeps serving the last reply, so the second page links to the same address as the
    // first and the listing stops after two requests.
    if (c.repeat) route.Repeat();
    if (c.error != nullptr) {
      try {
        drive_->GetFolderList(folder);
        ADD_FAILURE() << "no error";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
    } else {
      const TCloudItems* items = drive_->GetFolderList(folder);
      EXPECT_EQ(Names(items), c.names);
      // A listing with no entries returns null rather than an empty collection.
      if (c.names.empty()) {
        EXPECT_EQ(items, nullptr);
      }
    }
    EXPECT_EQ(fake.RequestCount(), c.requests);
    // The first request of every case asks for up to 30000 items with top.
    EXPECT_EQ(fake.Request(0).Target, "/v1.0/drive/items/X/children?top=30000");
  }

  // Next links that never end are followed up to the bound, where the listing fails.
  FakeService fake(OneDrivePreset::Options());
  int served = 0;
  // Each reply links to a new address ending in 1, 2, 3 and so on, so no repeat is seen and only
  // the bound ends it: three pages are read, and a fourth is refused.
  fake.On("GET", Children("X")).Serve([&](const nephora::test::RecordedRequest&) {
    return FakeReply::Json(200, Page({Entry("file", "x", "a")}, next + std::to_string(++served)));
  });
  try {
    drive_->GetFolderList(folder);
    ADD_FAILURE() << "no error";
  } catch (const EListingError& e) {
    EXPECT_EQ(e.Message(), "Listing stopped: it would read more than 3 pages");
  }
  EXPECT_EQ(fake.RequestCount(), 3u);
}

TEST_F(OneDrive, HierarchicalListingsAndSearch) {
  fake_.On("GET", Children("root")).Reply(FakeReply::Json(200, Page({Entry("folder", "D", "D1")})));
  fake_.On("GET", Children("D1"))
      .Reply(FakeReply::Json(200, Page({Entry("file", "x", "X1")})))
      .Reply(FakeReply::Json(200, Page({Entry("file", "y", "Y1")})));
  fake_.On("GET", std::string(OneDrivePreset::Items) + "D1/view.search")
      .Reply(FakeReply::Json(200, Page({})))
      .Reply(
          FakeReply::Json(200, Page({R"({"id":"p","name":"package"})", Entry("file", "x", "X1")})));
  EXPECT_EQ(Names(drive_->GetFolderListHierarchical(nullptr, true)), std::vector<std::string>{"D"});
  TCloudItem* d = drive_->SkyDrive()->Items(0);
  // The two D1 replies are served in order, so the second call puts y after x in D's collection.
  drive_->GetFolderListHierarchical(d, false);
  drive_->GetFolderListHierarchical(d, false);  // appended
  EXPECT_EQ(Names(d->Folder()), (std::vector<std::string>{"x", "y"}));

  // The search text is percent-encoded into q, space as %20 and & as %26, as Request(3) shows; the
  // first search reply is empty, so the result is null.
  EXPECT_EQ(drive_->SearchList("a b&c", false, d), nullptr);  // no match
  // The element with neither a "file" nor a "folder" facet is dropped, leaving only x.
  EXPECT_EQ(Names(drive_->SearchList("x", true, d)), std::vector<std::string>{"x"});
  EXPECT_EQ(fake_.Request(3).Target, "/v1.0/drive/items/D1/view.search?q=a%20b%26c");

  // An item with an empty ID makes both calls throw before sending anything, so the request count
  // stays at five.
  auto* noId = Folder("");
  // The unary plus turns each captureless lambda into a function pointer, so both have one type in
  // the initializer list.
  for (auto call : {+[](TWexOneDrive&o, TCloudItem*f) { o.GetFolderList(f); },
                    +[](TWexOneDrive&o, TCloudItem*f) { o.SearchList("q", false, f); }}) {
    try {
      call(*drive_, noId);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Missing Folder ID");
    }
  }
  EXPECT_EQ(fake_.RequestCount(), 5u);
}

TEST_F(OneDrive, TheItemReaderTakesFilesAndFolders) {
  fake_.On("GET", Children("root")).Reply(FakeReply::Json(200, R"({"value": [
        {"id": "1", "name": "doc.txt", "file": {}, "size": 12345678901, "description": "d",
         "webUrl": "https://x/1", "createdDateTime": "2015-01-02T03:04:05Z",
         "lastModifiedDateTime": "2016-06-07T08:09:10.5Z",
         "createdBy": {"user": {"id": "u1", "displayName": "Ann"}}},
        {"id": "2", "name": "both", "file": {}, "folder": {"childCount": 0}, "shared": {}},
        {"id": "3", "name": "neither", "package": {}},
        {"id": "4", "name": "app", "folder": {}, "createdBy": {"application": {"id": "a"}}}]})"));
  const TCloudItems* items = drive_->GetFolderList(nullptr);
  // "neither" has only a "package" facet and is skipped; "both" has file and folder facets and is
  // read as a folder.
  ASSERT_EQ(Names(items), (std::vector<std::string>{"doc.txt", "both", "app"}));
  const auto* doc = static_cast<const TSkyDriveItem*>(items->Items(0));
  EXPECT_EQ(doc->ItemType, ciFile);
  EXPECT_EQ(doc->ID, "1");
  // A size beyond the 32-bit range is kept whole.
  EXPECT_EQ(doc->Size, 12345678901);
  EXPECT_EQ(doc->Description, "d");
  EXPECT_EQ(doc->Link, "https://x/1");
  EXPECT_EQ(doc->User.ID, "u1");
  EXPECT_EQ(doc->User.Name, "Ann");
  EXPECT_FALSE(doc->Shared);
  EXPECT_DOUBLE_EQ(doc->CreationDate, EncodeDateTime(2015, 1, 2, 3, 4, 5, 0));
  // The fraction of a second in the modified time is dropped: the date equals one encoded with
  // zero milliseconds.
  EXPECT_DOUBLE_EQ(doc->ModifiedDate, EncodeDateTime(2016, 6, 7, 8, 9, 10, 0));
  const auto* both = static_cast<const TSkyDriveItem*>(items->Items(1));
  EXPECT_EQ(both->ItemType, ciFolder);
  // Shared is set only when a "shared" object is present.
  EXPECT_TRUE(both->Shared);
  // A creator that is an application, not a user, leaves User empty.
  EXPECT_EQ(static_cast<const TSkyDriveItem*>(items->Items(2))->User.ID, "");
}

TEST_F(OneDrive, CreateFolderSendsTheNameUnchangedInValidJSON) {
  // The names hold a slash and a backslash, quotes, a tab and multi-byte UTF-8, which the JSON
  // body must carry without change.
  const std::string names[] = {"a/b\\c", "say \"hi\"",
                               "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80", "tab\there"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    FakeService fake(OneDrivePreset::Options());
    fake.On("POST", Children("root"))
        .Reply(FakeReply::Json(201, R"({"id":"N1","name":"made","folder":{}})"));
    // With no parent the folder is created under root, and the returned item takes its name and ID
    // from the reply, not from the name sent.
    TCloudItem* item = drive_->CreateFolder(nullptr, name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FileName, "made");
    EXPECT_EQ(item->ItemType, ciFolder);
    EXPECT_NE(item->Folder(), nullptr);
    EXPECT_EQ(static_cast<TSkyDriveItem*>(item)->ID, "N1");
    EXPECT_EQ(item->Collection(), drive_->SkyDrive());
    const auto r = fake.Request(0);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    const std::string body = dir_.Path("body.json");
    // The body is written to a file and given to a Python script; its output must equal the name
    // and its exit status be zero.
    std::ofstream(body, std::ios::binary) << r.Body;
    int status = 0;
    EXPECT_EQ(test::RunPythonScript("onedrive/folder_name.py", body, status), name);
    EXPECT_EQ(status, 0);
  }
  // Under a folder: into its sub-collection. A file as parent: nothing sent.
  FakeService fake(OneDrivePreset::Options());
  fake.On("POST", Children("P1")).Reply(FakeReply::Json(201, R"({"id":"N2","name":"sub"})"));
  TSkyDriveItem* parent = Folder("P1");
  TCloudItem* sub = drive_->CreateFolder(parent, "sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Collection(), parent->Folder());
  // A file item as parent returns null without a request, so the fake still counts only the one
  // POST.
  EXPECT_EQ(drive_->CreateFolder(Folder("F1", ciFile), "x"), nullptr);
  EXPECT_EQ(fake.RequestCount(), 1u);
}

TEST_F(OneDrive, UploadPutsTheFileAndReusesAListedItem) {
  const std::string local = dir_.Path("r\xC3\xA9sum\xC3\xA9 1.txt");
  std::ofstream(local, std::ios::binary) << "content";
  const std::string meta =
      R"({"id":"U1","name":"résumé 1.txt","size":7,"webUrl":"https://x/u",
          "createdBy":{"user":{"id":"u","displayName":"Ann"}}})";
  // The PUT path carries the local file's name percent-encoded under root's children.
  const std::string put = "/v1.0/drive/items/root/children/r%C3%A9sum%C3%A9%201.txt/content";
  // Three successful PUTs answer only with an id, so the item is filled from the metadata GET that
  // follows each one; the fourth PUT fails with 413.
  fake_.On("PUT", put)
      .Reply(FakeReply::Json(201, R"({"id":"U1"})"))
      .Reply(FakeReply::Json(200, R"({"id":"U1"})"))
      .Reply(FakeReply::Json(200, R"({"id":"U1"})"))
      .Reply(FakeReply::Json(413, R"({"error":{"code":"tooBig","message":"Too large"}})"));
  fake_.On("GET", std::string(OneDrivePreset::Items) + "U1")
      .Reply(FakeReply::Json(200, meta))
      .Reply(FakeReply::Json(200, meta))
      .Reply(FakeReply::Json(200, meta));

  TCloudItem* first = drive_->Upload(static_cast<TCloudItem*>(nullptr), local);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->FileName, "r\xC3\xA9sum\xC3\xA9 1.txt");
  EXPECT_EQ(first->Size, 7);
  EXPECT_EQ(static_cast<TSkyDriveItem*>(first)->User.Name, "Ann");
  EXPECT_EQ(fake_.Request(0).Body, "content");
  // The .txt file is sent as text/plain.
  EXPECT_EQ(fake_.Request(0).Header("Content-Type"), "text/plain");
  // The same name again: the listed item is updated, not a second one added.
  EXPECT_EQ(drive_->Upload(static_cast<TCloudItem*>(nullptr), local), first);
  EXPECT_EQ(drive_->SkyDrive()->Count(), 1);
  // A file item as folder: the file goes to the root, its item to SkyDrive.
  TSkyDriveItem* file = Folder("F9", ciFile);
  EXPECT_EQ(drive_->Upload(file, local), first);
  // The file item gains no sub-collection.
  EXPECT_EQ(file->Folder(), nullptr);
  try {
    drive_->Upload(static_cast<TCloudItem*>(nullptr), local);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    // The error's "message" is appended to the fixed prefix.
    EXPECT_EQ(e.Message(), "Error uploading file: Too large");
  }
}

TEST_F(OneDrive, DeleteAndDownload) {
  TSkyDriveItem* item = Folder("I1", ciFile);
  item->Size = 5;
  fake_.On("DELETE", std::string(OneDrivePreset::Items) + "I1")
      .Reply(FakeReply::Text(204, ""))
      .Reply(FakeReply::Text(200, ""));
  EXPECT_TRUE(drive_->Delete(item));
  EXPECT_FALSE(drive_->Delete(item));  // anything but 204
  // Delete leaves the item in SkyDrive even after the 204.
  EXPECT_EQ(drive_->SkyDrive()->Count(), 1);

  const std::string content = std::string(OneDrivePreset::Items) + "I1/content";
  // Three content replies: a direct body, a 302 to the file host, and a 404.
  fake_.On("GET", content)
      .Reply(FakeReply::Text(200, "hello", "application/octet-stream"))
      .Reply(FakeReply::Redirect(302, "https://files.onedrive.test/blob/1"))
      .Reply(FakeReply::Text(404, R"({"error":{"code":"itemNotFound"}})"));
  fake_.On("GET", "/blob/1").Reply(FakeReply::Text(200, "moved", "application/octet-stream"));
  const std::string target = dir_.Path("t.bin");
  EXPECT_TRUE(drive_->Download(item, target));
  EXPECT_EQ(ReadFileBytes(target), "hello");
  // The redirect is followed to /blob/1, so six requests result: two DELETEs, three content GETs
  // and the blob GET at index 4.
  EXPECT_TRUE(drive_->Download(item, target));
  EXPECT_EQ(ReadFileBytes(target), "moved");
  // On a 404 the target keeps the contents of the earlier download.
  EXPECT_FALSE(drive_->Download(item, target));
  EXPECT_EQ(ReadFileBytes(target), "moved");
  const auto requests = fake_.Requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[4].Target, "/blob/1");
  // The token is not forwarded to the host the download was redirected to.
  EXPECT_FALSE(requests[4].HasHeader("Authorization"));
}

TEST_F(OneDrive, ShareLinksAreMadeOnlyByReadingShare) {
  const std::string link = std::string(OneDrivePreset::Items) + "S1/action.createLink";
  fake_.On("POST", link)
      .Reply(FakeReply::Json(201, R"({"link":{"type":"view","webUrl":"https://1drv.ms/x"}})"));
  TSkyDriveItem loose;
  loose.ID = "S1";
  // An item in no collection has no component to ask, so nothing is requested.
  EXPECT_EQ(loose.Share(), "");  // no collection: nothing sent

  TSkyDriveItem* item = Folder("S1", ciFile);
  TSkyDriveItem copy;
  copy.Assign(item);  // no link known: none made
  EXPECT_EQ(copy.ID, "S1");
  EXPECT_EQ(fake_.RequestCount(), 0u);

  EXPECT_EQ(item->Share(), "https://1drv.ms/x");
  EXPECT_EQ(item->Share(), "https://1drv.ms/x");  // stored
  copy.Assign(item);
  // Once the link is known, Assign copies it and the copy answers without a second request.
  EXPECT_EQ(copy.Share(), "https://1drv.ms/x");
  ASSERT_EQ(fake_.RequestCount(), 1u);
  // The createLink body asks for a view link, written with CRLF line ends and a one-space indent.
  EXPECT_EQ(fake_.Request(0).Body, "{\r\n \"type\": \"view\"\r\n}");
}

TEST_F(OneDrive, AccountInfoAndInfoCopies) {
  fake_.On("GET", "/v1.0/drive/")
      .Reply(FakeReply::Json(200, R"({"owner":{"user":{"id":"U","displayName":"Ann"}},
                                       "quota":{"total":1000,"remaining":600}})"));
  drive_->Info()->QuotaUsed = 7;
  drive_->GetAccountInfo();
  EXPECT_EQ(drive_->Info()->UserName, "Ann");
  EXPECT_EQ(drive_->Info()->UID, "U");
  // The quota's total and remaining map to Quota and QuotaAvailable.
  EXPECT_EQ(drive_->Info()->Quota, 1000);
  EXPECT_EQ(drive_->Info()->QuotaAvailable, 600);
  EXPECT_EQ(drive_->Info()->QuotaUsed, 7);  // absent: kept

  auto mine = std::make_unique<TSkyDriveInfo>();
  mine->UserName = "Bob";
  drive_->SetInfo(mine.get());
  // SetInfo copies the values into the component's own info object rather than adopting the
  // pointer.
  EXPECT_NE(drive_->Info(), mine.get());
  EXPECT_EQ(drive_->Info()->UserName, "Bob");
}

TEST_F(OneDrive, TokenTestRefreshAndLogout) {
  fake_.On("GET", std::string(OneDrivePreset::Items) + "root")
      .Reply(FakeReply::Json(200, R"({"id":"r","name":"root"})"))
      .Reply(FakeReply::Json(401, R"({"error":{"code":"unauthenticated"}})"));
  // TestTokens reads the root item: true on 200, false on 401.
  EXPECT_TRUE(drive_->TestTokens());
  EXPECT_FALSE(drive_->TestTokens());
  drive_->App()->SetKey("client id");
  drive_->App()->SetSecret("s&cret");
  // No client secret in the refresh.
  test::ExpectRefreshKeepsTheRefreshToken(
      *drive_, OneDrivePreset::Options(), OneDrivePreset::Token,
      "client_id=client%20id&code=4%2Fab%20c&redirect_uri=https%3A%2F%2Foauth.live.com%"
      "2Fdesktop&grant_type=refresh_token&refresh_token=R%2F1",
      drive_->LogFileName);

  FakeService fake(OneDrivePreset::Options());
  fake.On("GET", "/oauth20_logout.srf").Reply(FakeReply::Text(200, "bye"));
  drive_->SetTokens("T+/=", "R/1");
  // Logout calls the logout address once, yet the access token stays as set.
  drive_->Logout();
  EXPECT_EQ(drive_->Access(), "T+/=");
  EXPECT_EQ(fake.RequestCount(), 1u);
}

// The listings page by next link ("@odata.nextLink"), every page on the route of the first.
template <class Traits>
struct OneDrivePages : test::OneRoutePaging<Traits> {
  using Component = test::WithListed<test::WithTokens<TWexOneDrive>>;
  // NextLinks tells the conformance suite that pages chain by absolute next link.
  static constexpr bool NextLinks = true;
  static FakeService::Options Fake() { return OneDrivePreset::Options(); }
  static void SignIn(Component& Drive) { Drive.SetTokens("T+/="); }
  static constexpr const char* Method = "GET";
  static std::string Next() {
    // The next link is the route itself on the API host with a skip token, which keeps every page
    // on the first page's route.
    return "https://api.onedrive.com" + Traits::Route() + "?$skiptoken=2";
  }
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(200, onedrive::Page({Entry("file", Id, Id)}, Next));
  }
  // An answer of the service without "value".
  static FakeReply NotAListing() { return FakeReply::Json(200, R"({"id": "root"})"); }
  static constexpr const char* ItemsMember = "value";
};

// The folder listings of the root: "root/children".
struct OneDriveChildren : OneDrivePages<OneDriveChildren> {
  static std::string Route() { return Children("root"); }
};

struct OneDriveSearchPaging : OneDrivePages<OneDriveSearchPaging> {
  static std::string Route() { return std::string(OneDrivePreset::Items) + "root/view.search"; }
  static std::string Held(Component& Drive) { return test::HeldNames(Drive.Listed); }
  // The search result goes through Keep so that Held can read it from Listed after a failed
  // listing.
  static std::string List(Component& Drive) {
    return test::ListingError([&] { Drive.Keep(Drive.SearchList("x", false, nullptr)); });
  }
};

}  // namespace
}  // namespace nephora::onedrive

namespace nephora::test {
// Runs the paging conformance over the root folder listing, then the drive load and search on the
// same pages.
NEPHORA_CONFORMANCE(OneDrive, PagingConformance,
                    FolderListPaging<nephora::onedrive::OneDriveChildren>);
NEPHORA_CONFORMANCE(OneDriveDriveInfo, PagingConformance,
                    DriveInfoPaging<nephora::onedrive::OneDriveChildren>);
NEPHORA_CONFORMANCE(OneDriveSearch, PagingConformance, nephora::onedrive::OneDriveSearchPaging);
}  // namespace nephora::test
