// The WebDAV HTTP client against a real server: Apache httpd with mod_dav over HTTPS.

#include <gtest/gtest.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/Classes.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Streams.h"
#include "support/ApacheDav.h"
#include "webdav/CloudWebDavClient.h"
#include "webdav/CloudWebDavHttp.h"
#include "webdav/CloudWebDavItems.h"

namespace nephora::webdav {
namespace {

using test::ApacheDav;

class ApacheDavTest : public ::testing::Test {
 protected:
  // One server for the suite; its absence fails every test with the reason.
  static void SetUpTestSuite() {
    try {
      FServer = new ApacheDav();
    } catch (const std::exception& e) {
      FStartFailure = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete FServer;
    FServer = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(FServer, nullptr) << FStartFailure;
    FHttp->Username = "alice";
    FHttp->Password = "wonderland";
  }

  // DoRequest into FResponse; the failure's message, "" on success.
  std::string Request(const std::string& Method, const std::string& Path,
                      const std::string& Body = std::string()) {
    TStringStream source(Body);
    FResponse.SetSize(0);
    try {
      FHttp->DoRequest(Method, FServer->Url(Path), Body.empty() ? nullptr : &source, &FResponse);
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string();
  }

  static ApacheDav* FServer;
  static std::string FStartFailure;
  std::unique_ptr<TProxyHttp> FHttp = MakeComponent<TProxyHttp>();
  TStringStream FResponse;
};

ApacheDav* ApacheDavTest::FServer = nullptr;
std::string ApacheDavTest::FStartFailure;

TEST_F(ApacheDavTest, PutsAndGetsWithTheRightCredentials) {
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:J\xC3\xBCrgen\r\nEND:VCARD\r\n";
  FHttp->ContentType = "text/vcard";
  EXPECT_EQ(Request("PUT", "/dav/j%C3%BCrgen card.vcf", card), "");
  FHttp->ContentType = "";
  EXPECT_EQ(Request("GET", "/dav/j\xC3\xBCrgen card.vcf"), "");
  EXPECT_EQ(FResponse.DataString(), card);

  // The Redirect rule's 302 leads to the same file.
  EXPECT_EQ(Request("GET", "/old/j%C3%BCrgen%20card.vcf"), "");
  EXPECT_EQ(FResponse.DataString(), card);
  EXPECT_EQ(FHttp->ResponseHeaders.Strings(0).substr(9, 3), "200");
}

TEST_F(ApacheDavTest, ReportsAWrongPasswordAndAMissingResource) {
  EXPECT_EQ(Request("GET", "/dav/nothing-here.txt"), "HTTP Error 404") << FServer->ErrorLog();
  FHttp->Password = "looking-glass";
  EXPECT_EQ(Request("GET", "/dav/"), "Invalid Username or password");
  EXPECT_EQ(FHttp->ResponseHeaders.Strings(0).substr(9, 3), "401");
}

TEST_F(ApacheDavTest, InflatesTheGzipRepliesOfModDeflate) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of a long text\n";
  FServer->Seed("long.txt", text);

  FHttp->RequestHeaders.SetValue("Accept-Encoding", "gzip");
  EXPECT_EQ(Request("GET", "/dav/long.txt"), "");
  EXPECT_EQ(FHttp->ResponseContentEncoding, "gzip");
  EXPECT_EQ(FResponse.DataString(), text);

  FHttp->RequestHeaders.SetValue("Accept-Encoding", "gzip");
  FHttp->RequestHeaders.SetValue("Depth", "1");
  FHttp->ContentType = "application/xml";
  EXPECT_EQ(Request("PROPFIND", "/dav/",
                    "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><allprop/></propfind>"),
            "");
  EXPECT_EQ(FHttp->ResponseContentEncoding, "gzip");
  const std::string listing = FResponse.DataString();
  EXPECT_NE(listing.find("multistatus"), std::string::npos) << listing;
  EXPECT_NE(listing.find("/dav/long.txt"), std::string::npos) << listing;
}

// The generic client through its verbs and items.
class ApacheClientTest : public ApacheDavTest {
 protected:
  void SetUp() override {
    ApacheDavTest::SetUp();
    FDav->SetUrl(FServer->Url());
    FDav->SetUsername("alice");
    FDav->SetPassword("wonderland");
    FDav->SetActive(true);
    ASSERT_TRUE(FDav->Active());
  }
  std::unique_ptr<TWexWebDav> FDav = MakeComponent<TWexWebDav>();
};

TEST_F(ApacheClientTest, ReadsTheServerOptions) {
  TWebDavOptions options;
  FDav->Options("/dav/", &options);
  EXPECT_TRUE(options.WebDavSupports().Contains(wdsFirst));
  EXPECT_TRUE(options.WebDavSupports().Contains(wdsSecond));
  for (TWebDavMethod m : {wdoOptions, wdoGet, wdoDelete, wdoPropFind, wdoLock})
    EXPECT_TRUE(options.SupportedMethods().Contains(m)) << WebDavMethodText(m);
}

TEST_F(ApacheClientTest, ListsAFolderAndWorksThroughItsItems) {
  const std::string folder = "/dav/list\xC3\xA9 dir/";
  FDav->CreateDir(folder);
  FDav->CreateDir(folder + "sub/");
  TStringStream one("first file"), two("two");
  FDav->Upload(folder + "a b.txt", &one, "text/plain");
  FDav->Upload(folder + "gr\xC3\xBC\xC3\x9F.txt", &two, "text/plain");

  FDav->SetBasePath(folder);  // active: lists at once
  TWebDavItemCollection& items = *FDav->Items();
  ASSERT_EQ(items.Count(), 4) << FDav->Result();
  EXPECT_EQ(items.Items(0)->ItemType(), wiFolder);  // the collection itself comes first
  EXPECT_EQ(items.Items(0)->FileName(), "list\xC3\xA9 dir");
  ASSERT_NE(items.FindByFileName("sub"), nullptr);
  EXPECT_EQ(items.FindByFileName("sub")->ItemType(), wiFolder);
  TWebDavItem* a = items.FindByFileName("a b.txt");
  TWebDavItem* g = items.FindByFileName("gr\xC3\xBC\xC3\x9F.txt");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(a->Size(), 10);
  EXPECT_EQ(g->Size(), 3);
  EXPECT_FALSE(a->ETag().empty());
  EXPECT_GT(a->ModifiedDate(), 40000.0);
  EXPECT_GT(a->CreationDate(), 40000.0);

  // GET in its three forms, through the component and through the item.
  EXPECT_EQ(FDav->Download(folder + "a b.txt"), "first file");
  a->Download();
  EXPECT_EQ(a->StringData(), "first file");
  TStringStream got;
  g->Download(&got);
  EXPECT_EQ(got.DataString(), "two");
  const std::string local = testing::TempDir() + "apache-dl-" + std::to_string(::getpid());
  { std::ofstream(local) << "a much longer old content"; }
  a->Download(local);
  std::stringstream read;
  read << std::ifstream(local).rdbuf();
  EXPECT_EQ(read.str(), "first file");
  DeleteFile(local);

  // Changes posted through items, then the listing again.
  g->SetStringData("changed");
  g->SetItemState(wdisUpdatedInClient);
  a->SetItemState(wdisDeletedInClient);
  items.SyncToServer();
  EXPECT_EQ(FDav->Download(folder + "gr\xC3\xBC\xC3\x9F.txt"), "changed");
  FDav->RemoveDir(folder + "sub/");  // Apache moves a folder without "/" (301)
  FDav->Refresh();
  EXPECT_EQ(items.Count(), 2) << FDav->Result();
  EXPECT_EQ(items.FindByFileName("a b.txt"), nullptr);
  FDav->Delete(folder);
}

}  // namespace
}  // namespace nephora::webdav
