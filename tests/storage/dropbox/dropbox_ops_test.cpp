/*
 * Exercises the Dropbox component's file operations, account calls and token refresh against the
 * scripted fake service, reading each recorded request back to check paths, headers and bodies.
 * The fixture turns on RecordSaves, so token saves land in the Saved vector instead of storage,
 * and it sets both an access and a refresh token. Most tests queue several replies on one route
 * and consume one per call, so the order of calls decides which reply each call sees. Listing
 * failures run through shared test helpers. The last tests check date parsing and the published
 * properties, with their defaults, through RTTI.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/TypInfo.h"
#include "platform/values/DateUtils.h"
#include "storage/StoragePaging.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::dropbox {
namespace {

using test::FakeReply;
using test::FakeService;

using TTestDropBox = test::WithTokens<TWexCustomDropBox>;

// Parses Body as JSON and returns the named member's value. A body that is not an object, or that
// lacks the member, gives "<absent>", so a missing key fails an equality check instead of
// dereferencing null.
std::string BodyValue(const std::string& Body, const std::string& Name) {
  auto v = ParseJSONValue(Body);
  auto* o = dynamic_cast<TJSONObject*>(v.get());
  if (o == nullptr || o->GetValue(Name) == nullptr) return "<absent>";
  return o->GetValue(Name)->Value();
}

class DropBoxOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FBox->RecordSaves = true;  // saves are recorded, not stored
    FBox->SetTokens("tok", "ref");
  }

  // Adds a folder to the drive root whose Path is "/" plus Name; for example, "Docs" gets "/Docs".
  TDropBoxItem* RootFolder(const std::string& Name) {
    TDropBoxItem* f = FBox->DDrive()->Add();
    f->FileName = Name;
    f->Path = "/" + Name;
    f->ItemType = ciFolder;
    return f;
  }

  FakeService FFake{test::DropBoxPreset::Options()};
  std::unique_ptr<TTestDropBox> FBox = MakeComponent<TTestDropBox>();
};

TEST_F(DropBoxOpsTest, FileInfo) {
  FFake.On("POST", "/2/files/get_metadata")
      .Reply(FakeReply::Json(200,
                             "{\".tag\": \"file\", \"name\": \"c.txt\", \"path_display\": "
                             "\"/A/c.txt\", \"size\": 7}"))
      .Reply(FakeReply::Json(409, "{\"error\": {}}"));
  // The backslash becomes a slash and a leading slash is added, so the request path is /A/c.txt.
  TDropBoxItem* info = FBox->GetFileInfo("A\\c.txt");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Path, "/A/c.txt");
  EXPECT_EQ(info->Size, 7);
  EXPECT_EQ(BodyValue(FFake.Request(0).Body, "path"), "/A/c.txt");
  // The queued 409 reply makes GetFileInfo answer nullptr rather than raise.
  EXPECT_EQ(FBox->GetFileInfo("missing"), nullptr);
}

TEST_F(DropBoxOpsTest, CreateFolderUnderAFolderAndNotUnderAFile) {
  TDropBoxItem* file = FBox->DDrive()->Add();
  file->FileName = "f.txt";
  // A file item cannot hold a folder: CreateFolder answers nullptr without sending any request.
  EXPECT_EQ(FBox->CreateFolder(file, "x"), nullptr);
  EXPECT_EQ(FFake.RequestCount(), 0u);

  TDropBoxItem* a = RootFolder("A");
  FFake.On("POST", "/2/files/create_folder")
      .Reply(
          FakeReply::Json(200, "{\"name\": \"N\", \"path_display\": \"/A/N\", \"id\": \"id:N\"}"))
      .Reply(FakeReply::Json(200, "{\"name\": \"n\", \"path_display\": \"/other\"}"));
  // The new folder is added to a's sub-collection and takes its id from the reply.
  TCloudItem* made = FBox->CreateFolder(a, "N");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Collection(), a->Folder());
  EXPECT_EQ(made->ItemType, ciFolder);
  EXPECT_EQ(static_cast<TDropBoxItem*>(made)->ID, "id:N");
  EXPECT_EQ(BodyValue(FFake.Requests().back().Body, "path"), "/A/N");
  // The second reply names /other, not the path asked for, so CreateFolder answers nullptr.
  EXPECT_EQ(FBox->CreateFolder(nullptr, "n"), nullptr);  // the service answered another path
}

TEST_F(DropBoxOpsTest, DeleteSucceedsOnlyWhenTheEntryComesBack) {
  // Delete succeeds only on a successful JSON reply whose path_display, at the top level or under
  // metadata, matches the path sent. /A.TXT passes against /a.txt, so the match ignores case. An
  // error status fails even when the path matches.
  struct Case {
    const char* name;
    FakeReply reply;
    bool expected;
  } const cases[] = {
      {"entry", FakeReply::Json(200, "{\"path_display\": \"/A.TXT\"}"), true},
      {"entry in metadata", FakeReply::Json(200, "{\"metadata\": {\"path_display\": \"/a.txt\"}}"),
       true},
      {"error", FakeReply::Json(400, "{\"error\": \"x\", \"path_display\": \"/a.txt\"}"), false},
      {"no entry", FakeReply::Json(200, "{}"), false},
      {"not json", FakeReply::Text(200, "/a.txt"), false},
  };
  auto& route = FFake.On("POST", "/2/files/delete");
  // The five replies queue on one route and are consumed one per Delete call, in table order.
  for (const auto& c : cases) route.Reply(c.reply);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FBox->Delete("a.txt"), c.expected);
  }
  EXPECT_EQ(BodyValue(FFake.Request(0).Body, "path"), "/a.txt");
}

TEST_F(DropBoxOpsTest, SearchKeepsOnlyTheLatestMatches) {
  // Builds one search_v2 match, with the file record nested under two metadata keys.
  auto match = [](const std::string& name) {
    return "{\"metadata\": {\".tag\": \"metadata\", \"metadata\": {\".tag\": \"file\", \"name\": "
           "\"" +
           name + "\", \"path_display\": \"/" + name + "\"}}}";
  };
  // The first reply adds an element without the nested metadata; it is skipped, leaving a count of
  // 1. The third reply has no matches key at all.
  FFake.On("POST", "/2/files/search_v2")
      .Reply(FakeReply::Json(200, "{\"matches\": [" + match("one") + ", {\"x\": 1}]}"))
      .Reply(FakeReply::Json(200, "{\"matches\": [" + match("two") + "]}"))
      .Reply(FakeReply::Json(200, "{\"nothing\": 1}"));
  // The query keeps its quotes, and the JSON body escapes them, so parsing gives the same text
  // back.
  TDropBoxItems* first = FBox->Search("", "q \"1\"");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Count(), 1);
  EXPECT_EQ(BodyValue(FFake.Request(0).Body, "query"), "q \"1\"");

  TDropBoxItem* docs = RootFolder("Docs");
  // The results collection is replaced by the second reply's single match, not added to, and the
  // body carries the folder path /Docs.
  TCloudItems* second = FBox->SearchList("q", false, docs);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->Count(), 1);
  EXPECT_EQ(second->Items(0)->FileName, "two");
  // Checked as a substring of the raw body, so this depends on the exact spacing of the written
  // JSON.
  EXPECT_NE(FFake.Request(1).Body.find("\"path\": \"/Docs\""), std::string::npos);
  // A reply without matches is no search result: it raises and the results stay.
  EXPECT_THROW(FBox->Search("x", "q"), EListingError);
  // After the failed search, the earlier results are still there.
  ASSERT_EQ(second->Count(), 1);
  EXPECT_EQ(second->Items(0)->FileName, "two");
}

// The search reads one reply, the folder listing each of its pages: a reply refused, cut,
// not a listing, an empty object, or one with an element that is no object fails the listing,
// and the collection keeps what it held.
TEST_F(DropBoxOpsTest, AListingReplyThatIsNotWholeKeepsTheCollection) {
  // These hold each call's return value, so HeldNames can read what the collection holds after a
  // failed call.
  TCloudItems* results = nullptr;
  TCloudItems* folder = nullptr;
  // Each entry gives the call's name, its method and route, a builder that wraps elements in a
  // whole reply, one valid element, the call wrapped in test::ListingError, and a reader of the
  // held names.
  const test::ListingUnderTest search{
      "Search",
      "POST",
      "/2/files/search_v2",
      [](const std::string& Matches) {
        return FakeReply::Json(200, "{\"matches\": [" + Matches + "], \"has_more\": false}");
      },
      R"({"metadata": {".tag": "metadata", "metadata": {".tag": "file", "name": "found",
          "path_display": "/found"}}})",
      [&] { return test::ListingError([&] { results = FBox->Search("", "q"); }); },
      [&] { return test::HeldNames(results); }};
  const test::ListingUnderTest list{
      "GetFolderList",
      "POST",
      "/2/files/list_folder",
      [](const std::string& Entries) {
        return FakeReply::Json(200, "{\"entries\": [" + Entries + "], \"has_more\": false}");
      },
      R"({".tag": "file", "name": "listed", "path_display": "/listed"})",
      [&] { return test::ListingError([&] { folder = FBox->GetFolderList(nullptr); }); },
      [&] { return test::HeldNames(folder); }};
  // Reply-level failures are run for search only; element-level failures are run for both search
  // and the folder listing.
  test::ExpectListingRepliesFail(FFake, {search});
  test::ExpectWrongElementsFail(FFake, {search, list});
}

TEST_F(DropBoxOpsTest, LinksAreFetchedOnceAndSharedLinksReused) {
  // Only one temporary-link reply is queued. The final count of four requests shows that the
  // second Link() call was answered from the item's cache.
  FFake.On("POST", "/2/files/get_temporary_link")
      .Reply(FakeReply::Json(200, "{\"link\": \"https://dl.example/t\"}"));
  // With links u1 and u2, Share() takes u2, the last one. The empty list on the second call makes
  // GetShare create a link.
  FFake.On("POST", "/2/sharing/list_shared_links")
      .Reply(FakeReply::Json(200, "{\"links\": [{\"url\": \"u1\"}, {\"url\": \"u2\"}]}"))
      .Reply(FakeReply::Json(200, "{\"links\": []}"));
  FFake.On("POST", "/2/sharing/create_shared_link_with_settings")
      .Reply(FakeReply::Json(200, "{\"url\": \"made\"}"));

  TDropBoxItem* a = RootFolder("A");
  EXPECT_EQ(a->Link(), "https://dl.example/t");
  EXPECT_EQ(a->Link(), "https://dl.example/t");
  EXPECT_EQ(a->Share(), "u2");
  TDropBoxItem* b = RootFolder("B");
  // b has no shared link, so create_shared_link_with_settings is called and its url returned. The
  // four requests are one link, two list calls and one create.
  EXPECT_EQ(FBox->GetShare(b), "made");
  EXPECT_EQ(FFake.RequestCount(), 4u);

  TDropBoxItem copy;
  copy.Assign(a);  // copies the cached links without asking the service
  EXPECT_EQ(copy.Link(), "https://dl.example/t");
  EXPECT_EQ(copy.Share(), "u2");
  EXPECT_EQ(FFake.RequestCount(), 4u);
}

TEST_F(DropBoxOpsTest, AccountInfoAndTokenTest) {
  // Three account replies: a full one for GetAccountInfo, a bare one for the first TestTokens, and
  // a 401 for the second.
  FFake.On("POST", "/2/users/get_current_account")
      .Reply(FakeReply::Json(200,
                             "{\"account_id\": \"dbid:1\", \"country\": \"NL\", \"name\": "
                             "{\"display_name\": \"J\xC3\xB8rn\"}}"))
      .Reply(FakeReply::Json(200, "{\"account_id\": \"dbid:1\"}"))
      .Reply(FakeReply::Json(401, "{\"error\": \"expired\"}"));
  FFake.On("POST", "/2/users/get_space_usage")
      .Reply(FakeReply::Json(200, "{\"used\": 100, \"allocation\": {\"allocated\": 2000}}"));
  // Set beforehand, since the space-usage reply has no field for it, to show that absent fields
  // stay as they were.
  FBox->Info()->QuotaShared = 9;
  FBox->GetAccountInfo();
  EXPECT_EQ(FBox->Info()->UserName, "J\xC3\xB8rn");
  EXPECT_EQ(FBox->Info()->Country, "NL");
  EXPECT_EQ(FBox->Info()->UID, "dbid:1");
  // QuotaNormal comes from used, and Quota from allocation.allocated.
  EXPECT_EQ(FBox->Info()->QuotaNormal, 100);
  EXPECT_EQ(FBox->Info()->Quota, 2000);
  EXPECT_EQ(FBox->Info()->QuotaShared, 9);  // absent: left as it was
  // get_current_account is sent without a Content-Type header.
  EXPECT_FALSE(FFake.Request(0).HasHeader("Content-Type"));

  EXPECT_TRUE(FBox->TestTokens());
  // Requests 0 and 1 were the account and space-usage calls, so Request(2) is the first TestTokens
  // call, and its body is the text null.
  EXPECT_EQ(FFake.Request(2).Body, "null");
  // The 401 reply makes TestTokens answer false.
  EXPECT_FALSE(FBox->TestTokens());
  FBox->SetTokens("", "ref");
  // With an empty access token, TestTokens answers false without a request, so the count stays at
  // four.
  EXPECT_FALSE(FBox->TestTokens());
  EXPECT_EQ(FFake.RequestCount(), 4u);
}

TEST_F(DropBoxOpsTest, RefreshSetsBothTokensThenSavesAndFiresNothing) {
  int connected = 0;
  FBox->OnConnected = [&](TObject*) { ++connected; };
  // The key and secret hold & and =, which the form body must percent-encode as %26 and %3D.
  FBox->App()->SetKey("k&y");
  FBox->App()->SetSecret("s=t");
  FFake.On("POST", "/oauth2/token")
      .Reply(FakeReply::Json(200, "{\"access_token\": \"new1\", \"refresh_token\": \"ref2\"}"))
      .Reply(FakeReply::Json(200, "{\"access_token\": \"new2\"}"))
      .Reply(FakeReply::Json(400, "{\"error\": \"invalid_grant\"}"));

  // The first refresh gets both tokens, and the second only an access token, so ref2 is kept. The
  // third is refused with 400.
  ASSERT_TRUE(FBox->RefreshAccess());
  EXPECT_EQ(FFake.Request(0).Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(FFake.Request(0).Body,
            "grant_type=refresh_token&refresh_token=ref&client_id=k%26y&client_secret=s%3Dt");
  ASSERT_TRUE(FBox->RefreshAccess());  // no new refresh token: the old one stays
  // Each successful refresh saves access|refresh once. The failed third adds no entry and leaves
  // Access at new2.
  EXPECT_EQ(FBox->Saved, (std::vector<std::string>{"new1|ref2", "new2|ref2"}));
  EXPECT_FALSE(FBox->RefreshAccess());
  EXPECT_EQ(FBox->Access(), "new2");
  // A refresh never fires OnConnected.
  EXPECT_EQ(connected, 0);

  FBox->SetTokens("a", "");
  // An empty refresh token fails at once without a request, so the count stays at three.
  EXPECT_FALSE(FBox->RefreshAccess());
  EXPECT_EQ(FFake.RequestCount(), 3u);
}

TEST_F(DropBoxOpsTest, DriveTreeListsEachFolderDepthFirst) {
  // The first reply lists A and z at the root, and the second lists A's contents. GetDriveInfo
  // descends into folder A after the root, so requests go to the root and then to /A.
  FFake.On("POST", "/2/files/list_folder")
      .Reply(FakeReply::Json(200,
                             "{\"entries\": [{\".tag\": \"folder\", \"name\": \"A\", "
                             "\"path_display\": \"/A\"}, {\".tag\": \"file\", \"name\": "
                             "\"z\", \"path_display\": \"/z\"}]}"))
      .Reply(FakeReply::Json(200,
                             "{\"entries\": [{\".tag\": \"file\", \"name\": \"in\", "
                             "\"path_display\": \"/A/in\"}]}"));
  FBox->GetDriveInfo();
  ASSERT_EQ(FBox->DDrive()->Count(), 2);
  TCloudItem* a = FBox->DDrive()->Items(0);
  ASSERT_NE(a->Folder(), nullptr);
  ASSERT_EQ(a->Folder()->Count(), 1);
  EXPECT_EQ(a->Folder()->Items(0)->FileName, "in");
  EXPECT_EQ(BodyValue(FFake.Request(0).Body, "path"), "");
  EXPECT_EQ(BodyValue(FFake.Request(1).Body, "path"), "/A");
  // Both queued replies are used up, and GetFolderInfo for the root then answers false.
  EXPECT_FALSE(FBox->GetFolderInfo("", nullptr));
}

// A tree loads whole or not at all: a folder deep in it that the service refuses fails the
// load (raised, or false with LastError), and the collection holds what it held before.
TEST_F(DropBoxOpsTest, ARefusedFolderFailsTheWholeTree) {
  const FakeReply root = FakeReply::Json(
      200, "{\"entries\": [{\".tag\": \"folder\", \"name\": \"A\", \"path_display\": \"/A\"}]}");
  const FakeReply refused = FakeReply::Json(409, "{\"error_summary\": \"path/not_found/\"}");
  // Root, refusal, root, refusal: GetDriveInfo consumes the first pair and GetFolderInfo the
  // second, and each fails on folder A.
  FFake.On("POST", "/2/files/list_folder").Reply(root).Reply(refused).Reply(root).Reply(refused);
  // An existing drive entry that the failed load must leave in place.
  RootFolder("kept");
  EXPECT_THROW(FBox->GetDriveInfo(), EListingError);
  ASSERT_EQ(FBox->DDrive()->Count(), 1);
  EXPECT_EQ(FBox->DDrive()->Items(0)->FileName, "kept");

  // A collection owned by the test, with one item, given to GetFolderInfo as the target.
  TDropBoxItems items(FBox.get(), nullptr);
  items.Add()->FileName = "mine";
  EXPECT_FALSE(FBox->GetFolderInfo("", &items));
  // Here the failure is reported by the return value: LastError holds the HTTP status, and
  // LastErrorText begins with the same refusal text the exception carries.
  EXPECT_EQ(FBox->LastError(), 409);
  EXPECT_EQ(FBox->LastErrorText().rfind("Listing refused (HTTP 409): ", 0), 0u)
      << FBox->LastErrorText();
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items(0)->FileName, "mine");
}

TEST(DropBoxDate, ReadsTheServiceDateForm) {
  // The second case shows that the +0100 offset is not applied, since it still yields 00:00:05,
  // and that the unknown month name Xyz falls back to January.
  struct Case {
    const char* text;
    TDateTime expected;
  } const cases[] = {
      {"Sat, 21 Aug 2010 22:31:20 +0000", EncodeDate(2010, 8, 21) + EncodeTime(22, 31, 20, 0)},
      {"Mon, 1 Xyz 2001 00:00:05 +0100", EncodeDate(2001, 1, 1) + EncodeTime(0, 0, 5, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(TWexCustomDropBox::DropBoxDate(c.text), c.expected);
  }
}

TEST(DropBoxRtti, PublishedSettingsWithTheirDefaults) {
  // Made without the token wrapper, to read its published properties by name through RTTI.
  auto box = MakeComponent<TWexCustomDropBox>();
  EXPECT_EQ(GetEnumProp(box.get(), GetPropInfo(box.get(), "Language")), "dlDefault");
  EXPECT_EQ(GetEnumProp(box.get(), GetPropInfo(box.get(), "UploadMode")), "umAdd");
  const TPropInfo* limit = GetPropInfo(box.get(), "FileLimit");
  ASSERT_NE(limit, nullptr);
  // The published default matches the 10000 that FileLimit falls back to.
  EXPECT_EQ(limit->Default(), 10000);
  SetOrdProp(box.get(), limit, 30000);  // the setter's range check applies
  EXPECT_EQ(box->FileLimit(), 10000);
  SetOrdProp(box.get(), limit, 20);
  EXPECT_EQ(box->FileLimit(), 20);

  TDropBoxInfo info;
  info.Country = "DE";
  EXPECT_EQ(GetStrProp(&info, GetPropInfo(&info, "Country")), "DE");
  // FindClass finds TDropBoxItem only if the class is registered under that name.
  EXPECT_NE(FindClass("TDropBoxItem"), nullptr);
}

}  // namespace
}  // namespace nephora::dropbox
