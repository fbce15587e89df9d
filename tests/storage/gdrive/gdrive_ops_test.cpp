// Google Drive operations: folder creation, rename, trash, sharing, file information,
// downloads, account, profile and the token requests.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "storage/gdrive/CloudCustomGDrive.h"
#include "storage/gdrive/GDriveTest.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::gdrive {
namespace {

using test::FakeReply;
using test::GDrivePreset;

using GDriveOpsTest = GDriveTest;

// The body parsed by Python's json module and written again in ASCII with sorted keys.
std::string GDriveJsonAsPythonSeesIt(const std::string& Body) {
  // Writes the body to a temporary file and runs the Python script on it. The failure message
  // carries the script's output. Trailing line breaks are trimmed, so the result compares equal
  // regardless of key order or escape style in the original.
  test::TempFolder dir("nephora-gdrive-json");
  std::ofstream(dir.Path("body.json"), std::ios::binary) << Body;
  int status = 0;
  std::string out = test::RunPythonScript("gdrive/json_members.py", dir.Path("body.json"), status);
  EXPECT_EQ(status, 0) << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Only the last element of the path is sent as the title, whether "\" or "/" separates the
// elements; quotes, controls and non-ASCII must still parse back to the same text.
TEST_F(GDriveOpsTest, CreateFolderSendsTheLastPathElementEscaped) {
  struct Case {
    const char* name;
    std::string folderName;
    std::string asPython;  // the title as Python's json.dumps writes it
  } const cases[] = {
      {"windows path", "C:\\data\\Reports", "\"Reports\""},
      {"posix path", "/data/Reports", "\"Reports\""},
      {"quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
      {"control characters", "a\tb\x01", "\"a\\tb\\u0001\""},
      {"non-ASCII", "Z\xC3\xBCrich \xF0\x9F\x98\x80", "\"Z\\u00fcrich \\ud83d\\ude00\""},
  };
  // One reply is queued per case, with IDs n0, n1 and so on in case order. The extra description,
  // etag and fileSize members show that a new folder ignores them.
  auto& route = FFake.On("POST", GDrivePreset::Files);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    route.Reply(FakeReply::Json(
        200, Resource("n" + std::to_string(i), "made",
                      "\"mimeType\": \"application/vnd.google-apps.folder\", \"description\": "
                      "\"d\", \"etag\": \"e\", \"fileSize\": \"5\", \"parents\": [{\"id\": "
                      "\"r0\", \"isRoot\": true}]")));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    auto* made = dynamic_cast<TGDriveItem*>(FDrive->CreateFolder(nullptr, c.folderName));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Collection(), FDrive->GDrive());
    EXPECT_EQ(made->ID, "n" + std::to_string(i));
    EXPECT_EQ(made->ItemType, ciFolder);
    EXPECT_EQ(made->Size, 0);
    EXPECT_EQ(made->Description, "") << "a new folder takes no description from the reply";
    EXPECT_EQ(made->ETag, "");
    EXPECT_TRUE(made->ParentRoot);
    // Each case sends exactly one request, so index i is this case's.
    const test::RecordedRequest r = FFake.Request(i);
    EXPECT_EQ(r.Target, "/drive/v2/files");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(
        GDriveJsonAsPythonSeesIt(r.Body),
        "{\"mimeType\": \"application/vnd.google-apps.folder\", \"title\": " + c.asPython + "}");
  }
}

TEST_F(GDriveOpsTest, CreateFolderUnderAFolderNamesTheParentAndNotUnderAFile) {
  // A file cannot hold a folder: CreateFolder gives nullptr and sends nothing.
  TGDriveItem* file = DriveItem("f");
  EXPECT_EQ(FDrive->CreateFolder(file, "x"), nullptr);
  EXPECT_EQ(FFake.RequestCount(), 0u);

  // The apostrophe in the parent ID shows that it is placed in the JSON as it is.
  TGDriveItem* parent = DriveItem("P'1", ciFolder);
  // Queued in order: a success, a reply without "title", and an error reply.
  FFake.On("POST", GDrivePreset::Files)
      .Reply(FakeReply::Json(200, Resource("n", "Sub")))
      .Reply(FakeReply::Json(200, "{\"id\": \"n2\"}"))
      .Reply(FakeReply::Json(400, "{\"error\": {\"code\": 400}, \"title\": \"t\"}"));
  TCloudItem* made = FDrive->CreateFolder(parent, "Sub");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Collection(), parent->Folder());
  EXPECT_EQ(GDriveJsonAsPythonSeesIt(FFake.Request(0).Body),
            "{\"mimeType\": \"application/vnd.google-apps.folder\", \"parents\": [{\"id\": "
            "\"P'1\", \"isRoot\": false, \"kind\": \"drive#parentReference\"}], \"title\": "
            "\"Sub\"}");
  EXPECT_EQ(FDrive->CreateFolder(parent, "t"), nullptr) << "no title in the reply";
  EXPECT_EQ(FDrive->CreateFolder(parent, "t"), nullptr) << "an error reply";
  // Only the successful folder was appended to the parent's collection.
  EXPECT_EQ(parent->Folder()->Count(), 1);
}

TEST_F(GDriveOpsTest, RenameAndDeleteLeaveTheItemAsItIs) {
  // The space in the ID becomes %20 in the routes below.
  TGDriveItem* item = DriveItem("id 1");
  FFake.On("PATCH", "/drive/v2/files/id%201")
      .Reply(FakeReply::Json(200, Resource("id 1", "new \xC3\xA9")))
      .Reply(FakeReply::Json(404, "{\"error\": {\"code\": 404}}"));
  // Only the first trash reply counts as success; an error object inside a 200 reply and a
  // non-JSON body both fail.
  FFake.On("POST", "/drive/v2/files/id%201/trash")
      .Reply(FakeReply::Json(200, Resource("id 1", "id 1.txt")))
      .Reply(FakeReply::Json(200, "{\"error\": {\"code\": 500}}"))
      .Reply(FakeReply::Text(200, "not json"));

  EXPECT_TRUE(FDrive->Rename(item, "new \xC3\xA9"));
  EXPECT_EQ(GDriveJsonAsPythonSeesIt(FFake.Request(0).Body), "{\"title\": \"new \\u00e9\"}");
  EXPECT_EQ(FFake.Request(0).Header("Content-Type"), "application/json");
  EXPECT_FALSE(FDrive->Rename(item, "other"));
  EXPECT_FALSE(FDrive->Rename(nullptr, "other"));
  // Even the successful rename leaves the item's local name unchanged.
  EXPECT_EQ(item->FileName, "id 1.txt");

  EXPECT_TRUE(FDrive->Delete(item));
  EXPECT_EQ(FFake.Requests().back().Body, "");
  EXPECT_FALSE(FDrive->Delete(item));
  EXPECT_FALSE(FDrive->Delete(item));
  EXPECT_EQ(FDrive->GDrive()->Count(), 1) << "a trashed item stays in its collection";

  // An item from a Dropbox collection is not a Drive item: Delete and Download answer false, while
  // Rename throws EInvalidCast.
  auto box = MakeComponent<dropbox::TWexCustomDropBox>();
  TCloudItem* other = box->Drive()->Add();
  EXPECT_FALSE(FDrive->Delete(other));
  EXPECT_FALSE(FDrive->Download(other, "x"));
  EXPECT_THROW(FDrive->Rename(other, "x"), EInvalidCast);
}

// Two replies for two grants show that the second SetPublicShare(true) sends again instead of
// relying on a cached state; false sends the DELETE of the "anyone" permission.
TEST_F(GDriveOpsTest, PublicShareSendsItsRequestEveryTime) {
  TGDriveItem* item = DriveItem("s1");
  FFake.On("POST", "/drive/v2/files/s1/permissions/")
      .Reply(FakeReply::Json(200, "{}"))
      .Reply(FakeReply::Json(200, "{}"));
  FFake.On("DELETE", "/drive/v2/files/s1/permissions/anyone/").Reply(FakeReply::Text(204, ""));
  item->SetPublicShare(true);
  item->SetPublicShare(true);
  item->SetPublicShare(false);
  EXPECT_FALSE(item->PublicShare());
  ASSERT_EQ(FFake.RequestCount(), 3u);
  EXPECT_EQ(GDriveJsonAsPythonSeesIt(FFake.Request(0).Body),
            "{\"role\": \"reader\", \"type\": \"anyone\", \"value\": \"me\"}");
  EXPECT_EQ(FFake.Request(1).Body, FFake.Request(0).Body);
  EXPECT_EQ(FFake.Request(2).Header("Content-Type"), "application/json");

  // With no collection there is no component to send through: only the local flag changes.
  TGDriveItem loose;  // in no collection: nothing to send through
  loose.ID = "s1";
  loose.SetPublicShare(true);
  EXPECT_TRUE(loose.PublicShare());
  EXPECT_EQ(FFake.RequestCount(), 3u);
}

// Replies in order: a live file, a trashed file and a 404.
TEST_F(GDriveOpsTest, FileInfoHandsALiveItemToTheCaller) {
  FFake.On("GET", "/drive/v2/files/x1")
      .Reply(FakeReply::Json(200, Resource("x1", "x.txt", "\"fileSize\": \"42\"")))
      .Reply(FakeReply::Json(
          200, "{\"id\": \"x1\", \"title\": \"x.txt\", \"labels\": {\"trashed\": true}}"))
      .Reply(FakeReply::Json(404, "{\"error\": {\"code\": 404}}"));
  // The item comes back owned by the caller and outside any collection; the string "42" of
  // fileSize is read as a number.
  std::unique_ptr<TGDriveItem> info = FDrive->GetFileInfo("x1");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->FileName, "x.txt");
  EXPECT_EQ(info->Size, 42);
  EXPECT_EQ(info->Collection(), nullptr);
  EXPECT_EQ(FDrive->GetFileInfo("x1"), nullptr) << "trashed";
  EXPECT_EQ(FDrive->GetFileInfo("x1"), nullptr) << "unknown";
}

// The target starts as "old" to show that a failed download leaves it untouched.
TEST_F(GDriveOpsTest, DownloadKeepsOnlyAWhole2xxReplyAndKeepsTheTokenOnItsHost) {
  test::TempFolder dir("nephora-gdrive");
  const std::string target = dir.Path("t.bin");
  std::ofstream(target, std::ios::binary) << "old";
  TGDriveItem* item = DriveItem("d1");
  struct Case {
    const char* name;
    std::string url;
    bool ok;
    std::string content;
  } const cases[] = {
      {"not found", "https://www.googleapis.com/missing", false, "old"},
      {"moved to the content host", "https://www.googleapis.com/moved", true, "moved content"},
      {"found", "https://www.googleapis.com/d1", true, "content \xE2\x82\xAC"},
  };
  // The "moved" route answers with a 302 that points to the content host, where "/c/d1" serves the
  // file.
  FFake.On("GET", "/missing").Reply(FakeReply::Text(404, "missing"));
  FFake.On("GET", "/moved")
      .Reply(FakeReply::Redirect(302, "https://doc-0s.googleusercontent.com/c/d1"));
  FFake.On("GET", "/c/d1").Reply(FakeReply::Text(200, "moved content"));
  FFake.On("GET", "/d1").Reply(FakeReply::Text(200, "content \xE2\x82\xAC"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    item->DownloadURL = c.url;
    EXPECT_EQ(FDrive->Download(item, target), c.ok);
    EXPECT_EQ(ReadFileBytes(target), c.content);
  }
  const std::vector<test::RecordedRequest> requests = FFake.Requests();
  // Four requests: missing, moved, the redirect's target and d1.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[2].Header("Host"), "doc-0s.googleusercontent.com");
  // The redirect's target is on another host and must not receive the bearer token.
  EXPECT_FALSE(requests[2].HasHeader("Authorization")) << "no token for another host";

  // An empty download address throws, and the message ends with the empty address after "URL ".
  item->DownloadURL.clear();  // as Google documents have
  try {
    FDrive->Download(item, target);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot open URL ");
  }
}

TEST_F(GDriveOpsTest, TitlesBeyondASCIIRoundTripThroughListingAndDownload) {
  FFake.Play(GDrivePreset::Script("listing-two-pages.txt"));
  FFake.On("GET", "/d/f5").Reply(FakeReply::Text(200, "twelve bytes"));
  TCloudItems* items = FDrive->GetFolderList(nullptr);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->Count(), 2);
  TCloudItem* file = items->Items(1);
  test::TempFolder dir("nephora-gdrive");
  // The listed non-ASCII title is used as the local file name.
  const std::string target = dir.Path(file->FileName);
  EXPECT_TRUE(FDrive->Download(file, target));
  EXPECT_EQ(ReadFileBytes(dir.Path("Z\xC3\xBCrich \xE2\x82\xAC.txt")), "twelve bytes");
}

TEST_F(GDriveOpsTest, AccountInfo) {
  // Replies in order: a full answer, a 401 and an unreadable quota.
  FFake.On("GET", GDrivePreset::About)
      .Reply(FakeReply::Json(200,
                             "{\"name\": \"Ann\", \"user\": {\"displayName\": \"Ann \xC3\x85\"}, "
                             "\"quotaBytesTotal\": \"16106127360\", \"quotaBytesUsed\": \"1024\"}"))
      .Reply(FakeReply::Json(401, "{\"error\": {\"code\": 401}}"))
      .Reply(FakeReply::Json(200, "{\"quotaBytesTotal\": \"lots\"}"));
  FDrive->GetAccountInfo();
  // The user name comes from user.displayName, not the top-level "name"; the quota strings become
  // doubles.
  EXPECT_EQ(FDrive->Info()->UserName, "Ann \xC3\x85");
  EXPECT_EQ(FDrive->Info()->Quota, 16106127360.0);
  EXPECT_EQ(FDrive->Info()->QuotaUsed, 1024.0);
  FDrive->GetAccountInfo();
  EXPECT_EQ(FDrive->Info()->UserName, "Ann \xC3\x85") << "an error reply changes nothing";
  // A quota that is not a number throws EConvertError.
  EXPECT_THROW(FDrive->GetAccountInfo(), EConvertError);

  TGDriveInfo given;
  given.UserName = "Bo";
  given.Quota = 1;
  given.QuotaUsed = 2;
  TGDriveInfo* owned = FDrive->Info();
  // SetInfo copies the given values into the component's own object; the pointer does not change.
  FDrive->SetInfo(&given);
  EXPECT_EQ(FDrive->Info(), owned);
  EXPECT_EQ(owned->UserName, "Bo");
  EXPECT_EQ(owned->Quota, 1);
  EXPECT_EQ(owned->QuotaUsed, 2);
}

TEST_F(GDriveOpsTest, UserInfoFillsTheProfile) {
  struct Case {
    const char* name;
    FakeReply reply;
    TGoogleGender gender;
    bool verified;
    std::string email;
  } const cases[] = {
      {"male, verified",
       FakeReply::Json(200,
                       "{\"id\": \"1\", \"email\": \"a@b.c\", \"gender\": \"male\", "
                       "\"verified_email\": true, \"name\": \"A B\"}"),
       ggMale, true, "a@b.c"},
      {"no gender, no verified_email", FakeReply::Json(200, "{\"id\": \"2\", \"email\": \"x\"}"),
       ggFemale, true, "x"},
      {"not verified", FakeReply::Json(200, "{\"verified_email\": false}"), ggFemale, false, ""},
      {"error reply", FakeReply::Json(401, "{\"error\": {\"code\": 401}, \"email\": \"e\"}"),
       ggFemale, false, ""},
  };
  // All four replies are queued on one route. The cases run in order on one profile, so an
  // expectation may rest on what the previous case left. The error reply's "email" is not taken.
  auto& route = FFake.On("GET", "/oauth2/v1/userinfo");
  for (const auto& c : cases) route.Reply(c.reply);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FDrive->GetUserInfo();
    EXPECT_EQ(FDrive->Profile()->Gender, c.gender);
    EXPECT_EQ(FDrive->Profile()->Verified, c.verified);
    EXPECT_EQ(FDrive->Profile()->Email, c.email);
  }
}

TEST_F(GDriveOpsTest, TokenLifetimeAndTokenTest) {
  FFake.On("POST", "/oauth2/v1/tokeninfo")
      .Reply(FakeReply::Json(200, "{\"expires_in\": 3599}"))
      .Reply(FakeReply::Json(400, "{\"error\": \"invalid_token\"}"));
  // The lifetime is read from "expires_in"; the token goes in a form body, not in the address.
  EXPECT_EQ(FDrive->AccessTokenLifeTime(), 3599);
  EXPECT_EQ(FFake.Request(0).Body, "access_token=T0K3N");
  EXPECT_EQ(FFake.Request(0).Header("Content-Type"), "application/x-www-form-urlencoded");
  // An error reply gives a lifetime of 0.
  EXPECT_EQ(FDrive->AccessTokenLifeTime(), 0);

  // Token test replies in order: an about answer with "name", one without it, and a 401.
  FFake.On("GET", "/drive/v2/about/")
      .Reply(FakeReply::Json(200, "{\"name\": \"Ann\"}"))
      .Reply(FakeReply::Json(200, "{\"kind\": \"drive#about\"}"))
      .Reply(FakeReply::Json(401, "{\"error\": {\"code\": 401}, \"name\": \"x\"}"));
  // Only a successful reply that carries "name" passes.
  EXPECT_TRUE(FDrive->TestTokens());
  EXPECT_FALSE(FDrive->TestTokens());
  EXPECT_FALSE(FDrive->TestTokens());
}

TEST_F(GDriveOpsTest, RefreshReplacesOnlyTheAccessToken) {
  // The key, secret and refresh token contain &, space, / and +, so the body below shows each
  // form-encoded.
  FDrive->App()->SetKey("key &1");
  FDrive->App()->SetSecret("sec/2");
  FDrive->SetTokens(kToken, "ref+3");
  FFake.On("POST", GDrivePreset::Token)
      .Reply(FakeReply::Json(200, "{\"access_token\": \"fresh\", \"expires_in\": 3600}"))
      .Reply(FakeReply::Json(400, "{\"error\": \"invalid_grant\"}"));
  EXPECT_TRUE(FDrive->RefreshAccess());
  EXPECT_EQ(FFake.Request(0).Body,
            "client_id=key%20%261&client_secret=sec%2F2&refresh_token=ref%2B3&grant_type="
            "refresh_token");
  // The refresh token is kept, and a later failed refresh leaves the new access token in place.
  EXPECT_EQ(FDrive->Refresh(), "ref+3");
  EXPECT_FALSE(FDrive->RefreshAccess());
  EXPECT_EQ(FDrive->Access(), "fresh");
  // RecordSaves is on, yet the refresh saved nothing.
  EXPECT_TRUE(FDrive->Saved.empty()) << "nothing is saved here";

  // Without a refresh token, RefreshAccess answers false and sends nothing; the request count
  // stays at two.
  FDrive->SetTokens(kToken);
  EXPECT_FALSE(FDrive->RefreshAccess());
  EXPECT_EQ(FFake.RequestCount(), 2u);
}

TEST_F(GDriveOpsTest, LogoutEndsTheWebSessionAndKeepsTheTokens) {
  // The logout request goes to the accounts host, not the API host.
  FFake.On("GET", "/logout").Reply(FakeReply::Text(200, "bye"));
  FDrive->Logout();
  EXPECT_EQ(FFake.Request(0).Header("Host"), "accounts.google.com");
  EXPECT_EQ(FDrive->Access(), kToken);
}

TEST_F(GDriveOpsTest, Defaults) {
  EXPECT_EQ(FDrive->Scopes()->Count(), 4);
  EXPECT_EQ(FDrive->Scopes()->Strings(0), "https://www.googleapis.com/auth/drive");
  EXPECT_EQ(FDrive->Scopes()->Strings(3), "https://www.googleapis.com/auth/userinfo.email");
  // The callback address is built from the local address and CallBackPort.
  EXPECT_EQ(FDrive->App()->CallBackURL(), "http://127.0.0.1:8889/");
  EXPECT_EQ(FDrive->App()->CallBackPort, 8889);
  EXPECT_EQ(FDrive->App()->Service, "Google Drive");
  EXPECT_EQ(FDrive->Version(), "1.2.3.0");
  EXPECT_EQ(FDrive->Locale, lcDefault);
}

}  // namespace
}  // namespace nephora::gdrive
