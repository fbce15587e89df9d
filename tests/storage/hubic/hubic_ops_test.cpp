// The Hubic storage's own behaviour: the Swift credentials, the token refresh with the
// client's Basic authentication, public links, and the Swift operations through the
// credentials' endpoint.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/convert/CloudEncoders.h"
#include "storage/hubic/CloudCustomHubic.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/OpenStackFake.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::hubic {
namespace {

using test::FakeReply;
using test::FakeService;
using test::HubicPreset;

using THubicUnderTest = test::WithTokens<TWexCustomHubic>;

// Builds the JSON the account service answers with: Swift token, endpoint and an expiry.
std::string CredentialsReply(const std::string& Endpoint, const std::string& Token) {
  return R"({"token": ")" + Token + R"(", "endpoint": ")" + Endpoint +
         R"(", "expires": "2026-12-15T00:00:00+01:00"})";
}

// Each test gets its own fake with the Hubic preset and a fresh storage; FFake is declared first,
// so it is built before FHubic and destroyed after it.
class HubicOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Key and secret are non-ASCII and the secret holds a colon, so the refresh test checks that
    // they are joined raw with one colon before Base64 encoding.
    FHubic->App()->SetKey("cl\xC3\xA9");
    FHubic->App()->SetSecret("s\xC3\xBC:cret");
  }

  FakeService FFake{HubicPreset::Options()};
  std::unique_ptr<THubicUnderTest> FHubic = MakeComponent<THubicUnderTest>();
};

TEST_F(HubicOpsTest, Defaults) {
  EXPECT_EQ(FHubic->Version(), "1.0.1.0");
  EXPECT_EQ(FHubic->App()->Service, "Hubic");
  EXPECT_EQ(FHubic->App()->CallBackURL(), "http://127.0.0.1:8888/");
  EXPECT_EQ(FHubic->App()->CallBackPort, 8888);
  EXPECT_NE(FHubic->HubicDrive(), nullptr);
}

TEST_F(HubicOpsTest, CredentialsAreFetchedOnceAndOnlyWithAnAccessToken) {
  // Without tokens, TestTokens fails and sends no request.
  EXPECT_FALSE(FHubic->TestTokens());
  EXPECT_EQ(FFake.RequestCount(), 0u);

  FHubic->SetTokens("AT", "RT");
  FFake.On("GET", HubicPreset::Credentials)
      .Reply(FakeReply::Json(200, CredentialsReply("https://storage.swift.test/v1/A", "st")));
  EXPECT_TRUE(FHubic->TestTokens());
  // The second call uses the kept credentials: only one request is counted.
  EXPECT_TRUE(FHubic->TestTokens());
  ASSERT_EQ(FFake.RequestCount(), 1u);
  // The credentials request carries the access token as a bearer and asks for JSON.
  EXPECT_EQ(FFake.Request(0).Header("Authorization"), "Bearer AT");
  EXPECT_EQ(FFake.Request(0).Header("Accept"), "application/json");
  FFake.Verify();
}

TEST_F(HubicOpsTest, CredentialsThatAreIncompleteOrNoObjectFail) {
  struct Case {
    const char* name;
    FakeReply reply;
  } const cases[] = {
      {"no token", FakeReply::Json(200, R"({"endpoint": "https://storage.swift.test/v1/A"})")},
      {"an array", FakeReply::Json(200, R"([{"endpoint": "e", "token": "t"}])")},
      {"not JSON", FakeReply::Text(200, "endpoint=e&token=t")},
      {"an error status", FakeReply::Json(401, R"({"endpoint": "e", "token": "t"})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake and storage for each case, so no kept credentials or request count carries
    // over.
    FakeService fake{HubicPreset::Options()};
    auto hubic = MakeComponent<THubicUnderTest>();
    hubic->SetTokens("AT");
    // Repeat lets the same reply answer both calls.
    fake.On("GET", HubicPreset::Credentials).Reply(c.reply).Repeat();
    EXPECT_FALSE(hubic->TestTokens());
    EXPECT_FALSE(hubic->TestTokens());  // asks again: nothing usable was kept
    // Two requests show that a failed fetch kept nothing.
    EXPECT_EQ(fake.RequestCount(), 2u);
  }
}

TEST_F(HubicOpsTest, RefreshWithoutARefreshTokenSendsNothingAndKeepsTheAccessToken) {
  FHubic->SetTokens("AT");
  // With no refresh token, RefreshAccess fails before any request and leaves the access token
  // alone.
  EXPECT_FALSE(FHubic->RefreshAccess());
  EXPECT_EQ(FHubic->Access(), "AT");
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

TEST_F(HubicOpsTest, RefreshAuthenticatesTheClientAndClearsTheSwiftCredentials) {
  // The refresh token holds a space and a slash, which the form body must encode as R%20T%2F1.
  FHubic->SetTokens("AT", "R T/1");
  // Two queued replies: the first for TestTokens now, the second for the fetch after the refresh.
  FFake.On("GET", HubicPreset::Credentials)
      .Reply(FakeReply::Json(200, CredentialsReply("https://storage.swift.test/v1/A", "st1")))
      .Reply(FakeReply::Json(200, CredentialsReply("https://storage.swift.test/v1/A", "st2")));
  ASSERT_TRUE(FHubic->TestTokens());
  FFake.On("POST", HubicPreset::Token)
      .Reply(FakeReply::Json(200, R"(junk {"access_token": "AT2", "expires_in": 21600} junk)"));
  FHubic->RecordSaves = true;
  EXPECT_TRUE(FHubic->RefreshAccess());
  EXPECT_EQ(FHubic->Access(), "AT2");
  EXPECT_EQ(FHubic->Refresh(), "R T/1");
  // Saved stays empty: the refresh records no save.
  EXPECT_TRUE(FHubic->Saved.empty());

  // Request 1 is the refresh POST; request 0 was the credentials GET.
  const test::RecordedRequest refresh = FFake.Request(1);
  EXPECT_EQ(refresh.Header("Authorization"), "Basic " + Base64Encode("cl\xC3\xA9:s\xC3\xBC:cret"));
  EXPECT_EQ(refresh.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(refresh.Body, "refresh_token=R%20T%2F1&grant_type=refresh_token");

  // The Swift credentials were dropped with the old access token: fetched again.
  EXPECT_TRUE(FHubic->TestTokens());
  // Three requests: credentials, refresh, then credentials again under the new token.
  ASSERT_EQ(FFake.RequestCount(), 3u);
  EXPECT_EQ(FFake.Request(2).Header("Authorization"), "Bearer AT2");
  FFake.Verify();
}

TEST_F(HubicOpsTest, ARefreshThatBringsNoTokenFails) {
  struct Case {
    const char* name;
    FakeReply reply;
  } const cases[] = {
      {"no access token", FakeReply::Json(200, R"({"refresh_token": "x"})")},
      {"not JSON", FakeReply::Text(200, "access_token=x")},
      {"an error", FakeReply::Json(400, R"({"error": "invalid_grant"})")},
      {"a broken reply",
       [] {
         FakeReply r;
         // A raw reply skips HTTP framing, so the storage gets an answer it cannot parse.
         r.Raw = "not http\r\n\r\n";
         return r;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake{HubicPreset::Options()};
    auto hubic = MakeComponent<THubicUnderTest>();
    hubic->SetTokens("AT", "RT");
    fake.On("POST", HubicPreset::Token).Reply(c.reply);
    EXPECT_FALSE(hubic->RefreshAccess());
    // Every failed refresh empties the access token but keeps the refresh token.
    EXPECT_EQ(hubic->Access(), "");
    EXPECT_EQ(hubic->Refresh(), "RT");
  }
}

class HubicShareTest : public HubicOpsTest {
 protected:
  void SetUp() override {
    HubicOpsTest::SetUp();
    // Only an access token, so link requests carry a bearer without a refresh.
    FHubic->SetTokens("AT");
  }
  /// An item of the storage's drive.
  THubicItem* Item(const std::string& ID, TCloudItemType Type) {
    // Add puts the item in the storage's drive, which owns it; a drive item is what lets Share
    // send a request.
    THubicItem* item = FHubic->HubicDrive()->Add();
    item->ID = ID;
    item->ItemType = Type;
    return item;
  }
};

// Reading the Share property and calling GetShare each post a new link request, so the two reads
// give different links.
TEST_F(HubicShareTest, EveryReadAsksForANewReadOnlyLink) {
  FFake.On("POST", HubicPreset::Links)
      .Reply(FakeReply::Json(200, R"({"indirectUrl": "https://hubic.test/l/1"})"))
      .Reply(FakeReply::Json(200, R"({"indirectUrl": "https://hubic.test/l/2"})"));
  THubicItem* folder = Item("a/b", ciFolder);
  EXPECT_EQ(folder->Share(), "https://hubic.test/l/1");
  EXPECT_EQ(FHubic->GetShare(folder), "https://hubic.test/l/2");
  const test::RecordedRequest first = FFake.Request(0);
  // For ID "a/b": comment and uri are the ID with a leading slash, mode ro, ttl 30, type dir for a
  // folder; the text is compared exactly, spacing included.
  EXPECT_EQ(first.Body,
            R"({  "comment": "/a/b",  "container": "default",  "mode": "ro",  "ttl": "30",)"
            R"(  "type": "dir",  "uri": "/a/b"})");
  EXPECT_EQ(first.Header("Authorization"), "Bearer AT");
  EXPECT_EQ(first.Header("Accept"), "application/json");
  EXPECT_EQ(first.Header("Content-Type"), "application/json;charset=utf-8");
  // A null item gives empty text.
  EXPECT_EQ(FHubic->GetShare(nullptr), "");
  FFake.Verify();
}

TEST_F(HubicShareTest, ANameWithJsonSyntaxStaysValidJson) {
  FFake.On("POST", HubicPreset::Links).Reply(FakeReply::Json(200, "{}"));
  // The ID holds a quote, a backslash, a newline and a non-ASCII letter, each of which must be
  // escaped in the body.
  const std::string id = "x\"y\\z\n\xC3\xA9.txt";
  // The "{}" reply has no indirectUrl, so the link is empty; only the body sent matters here.
  EXPECT_EQ(Item(id, ciFile)->Share(), "");
  test::TempFolder dir{"nephora-hubic-share"};
  std::ofstream(dir.Path("body.json"), std::ios::binary) << FFake.Request(0).Body;
  int status = -1;
  // The script reads the saved body as JSON; status 0 and the expected output show it parsed back
  // to the same ID.
  const std::string out =
      test::RunPythonScript("hubic/share_body.py", dir.Path("body.json"), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "/" + id + "|/" + id + "|file");
}

TEST_F(HubicShareTest, NoLinkGivesEmptyText) {
  // A 404 carrying a link and a 200 with plain text both count as no link.
  FFake.On("POST", HubicPreset::Links)
      .Reply(FakeReply::Json(404, R"({"indirectUrl": "https://hubic.test/l/1"})"))
      .Reply(FakeReply::Text(200, "https://hubic.test/l/1"));
  THubicItem* file = Item("f.txt", ciFile);
  EXPECT_EQ(file->Share(), "");
  EXPECT_EQ(file->Share(), "");
  THubicItem loose;
  loose.ID = "f.txt";
  // A loose item belongs to no storage, so Share sends nothing.
  EXPECT_EQ(loose.Share(), "");  // in no storage: nothing sent
  // Only the two drive items' reads reached the fake.
  EXPECT_EQ(FFake.RequestCount(), 2u);
}

// The Swift operations run in the container "default" of the credentials' endpoint; the
// share folder stays out of the tree.
TEST_F(HubicOpsTest, FileOperationsGoToTheDefaultContainer) {
  test::OpenStackFake swift(FFake, HubicPreset::Account, HubicPreset::Container, "st", 100);
  swift.Put("Docs", "", "application/directory");
  swift.Put("Docs/a.txt", "alpha");
  // The .ovhPub folder and its object are in the container but must stay out of the drive's tree.
  swift.Put(".ovhPub", "", "application/directory");
  swift.Put(".ovhPub/link", "x");
  FFake.On("GET", HubicPreset::Credentials)
      .Reply(FakeReply::Json(200, CredentialsReply(swift.Endpoint(), "st")));
  FHubic->SetTokens("AT");

  FHubic->GetDriveInfo();
  // Only Docs appears at the top level: .ovhPub was left out.
  ASSERT_EQ(FHubic->HubicDrive()->Count(), 1);
  THubicItem* docs = FHubic->HubicDrive()->Items(0);
  EXPECT_EQ(docs->ID, "Docs");
  ASSERT_NE(docs->Folder(), nullptr);
  // A subfolder's items are THubicItems too.
  auto* sub = dynamic_cast<THubicItems*>(docs->Folder());
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->Count(), 1);

  test::TempFolder dir{"nephora-hubic-ops"};
  ASSERT_TRUE(FHubic->Download(sub->Items(0), dir.Path("a.txt")));
  std::ifstream in(dir.Path("a.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alpha");

  std::ofstream(dir.Path("b.txt"), std::ios::binary) << "beta";
  // The upload goes under Docs, so the object lands at Docs/b.txt in the container.
  TCloudItem* uploaded = FHubic->Upload(docs, dir.Path("b.txt"));
  ASSERT_NE(uploaded, nullptr);
  EXPECT_NE(dynamic_cast<THubicItem*>(uploaded), nullptr);
  EXPECT_EQ(swift.Content("Docs/b.txt"), "beta");
  EXPECT_TRUE(FHubic->Delete(uploaded));
  // Content reports "<absent>" once the delete removed the object.
  EXPECT_EQ(swift.Content("Docs/b.txt"), "<absent>");
}

}  // namespace
}  // namespace nephora::hubic
