// The WebDAV HTTP client against a real server: Apache httpd with mod_dav over HTTPS.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/ApacheDav.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDavItems.h"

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
    if (HasFatalFailure()) return;  // no server: nothing to set up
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

// A path the application gives is made of names: each file is created under exactly its
// name (none cut at "#" or "?", no "%" taken for an escape) and lists back with it.
TEST_F(ApacheClientTest, NamesReachExactlyTheirFile) {
  const std::string folder = "/dav/names/";
  FDav->CreateDir(folder);
  const std::string names[] = {
      "hash#tag.txt",        "q?mark.txt",     "per%cent.txt", "per%41.txt",
      "plus+sign.txt",       "semi;colon.txt", "amp&er=x.txt", "a blank.txt",
      "caf\xC3\xA9.txt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt",
      std::string(196, 'n') + ".txt",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TStringStream body("content of " + name);
    ASSERT_NO_THROW(FDav->Upload(folder + name, &body, "text/plain")) << FServer->ErrorLog();
    std::ifstream onDisk(FServer->DavFolder() + "/names/" + name, std::ios::binary);
    std::stringstream read;
    read << onDisk.rdbuf();
    EXPECT_EQ(read.str(), "content of " + name);
    EXPECT_EQ(FDav->Download(folder + name), "content of " + name);
  }
  FDav->SetBasePath(folder);
  TWebDavItemCollection& items = *FDav->Items();
  ASSERT_EQ(items.Count(), static_cast<int>(std::size(names)) + 1) << FDav->Result();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TWebDavItem* item = items.FindByFileName(name);
    ASSERT_NE(item, nullptr);
    // The href as the server wrote it reaches the same file.
    item->Download();
    EXPECT_EQ(item->StringData(), "content of " + name);
  }
}

// A file changed by another client since it was listed is not overwritten: the write is
// refused, nothing is written, and the change stays to be sent.
TEST_F(ApacheClientTest, AChangeByAnotherClientIsNotOverwritten) {
  FDav->CreateDir("/dav/guard/");
  FServer->Seed("guard/shared.txt", "first");
  // Older than a second: Apache gives it a strong entity tag.
  const std::string file = FServer->DavFolder() + "/guard/shared.txt";
  const timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  FDav->SetBasePath("/dav/guard/");
  TWebDavItem* item = FDav->Items()->FindByFileName("shared.txt");
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->ETag().rfind("W/", 0), std::string::npos) << item->ETag();

  auto other = MakeComponent<TWexWebDav>();
  other->SetUrl(FServer->Url());
  other->SetUsername("alice");
  other->SetPassword("wonderland");
  other->SetActive(true);
  TStringStream theirs("theirs");
  other->Upload("/dav/guard/shared.txt", &theirs, "text/plain");

  item->SetStringData("mine");
  item->SetItemState(wdisUpdatedInClient);
  EXPECT_THROW(item->Post(), EWebDavConflict);
  EXPECT_EQ(item->ItemState(), wdisUpdatedInClient);
  EXPECT_EQ(item->StringData(), "mine");
  EXPECT_EQ(FDav->Download("/dav/guard/shared.txt"), "theirs");
}

// MOVE, LOCK and UNLOCK as RFC 4918 has them: a move never replaces a file, a lock keeps
// other clients out until it is released, and its token goes with this client's writes.
TEST_F(ApacheClientTest, MovesLocksAndUnlocks) {
  const std::string folder = "/dav/ml/";
  FDav->CreateDir(folder);
  TStringStream a("a"), c("c");
  FDav->Upload(folder + "a#1.txt", &a, "text/plain");
  FDav->Upload(folder + "c.txt", &c, "text/plain");

  FDav->Move(folder + "a#1.txt", folder + "b 2.txt");
  EXPECT_EQ(FDav->Download(folder + "b 2.txt"), "a");
  EXPECT_THROW(FDav->Download(folder + "a#1.txt"), EWebDavHttpError);
  try {
    FDav->Move(folder + "b 2.txt", folder + "c.txt");
    ADD_FAILURE() << "no exception";
  } catch (const EWebDavHttpError& e) {
    EXPECT_EQ(e.Message(), "HTTP Error 412: /dav/ml/c.txt already exists");
  }
  EXPECT_EQ(FDav->Download(folder + "c.txt"), "c");

  auto other = MakeComponent<TWexWebDav>();
  other->SetUrl(FServer->Url());
  other->SetUsername("alice");
  other->SetPassword("wonderland");
  other->SetActive(true);
  FDav->Lock(folder + "c.txt", TWebDavLockType::Write, 60);
  TStringStream theirs("theirs"), mine("mine");
  try {
    other->Upload(folder + "c.txt", &theirs, "text/plain");
    ADD_FAILURE() << "a locked file was written";
  } catch (const EWebDavHttpError& e) {
    EXPECT_EQ(e.StatusCode(), 423);
  }
  EXPECT_NO_THROW(FDav->Upload(folder + "c.txt", &mine, "text/plain"));  // with the token
  FDav->UnLock(folder + "c.txt");
  EXPECT_NO_THROW(other->Upload(folder + "c.txt", &theirs, "text/plain"));
  EXPECT_EQ(FDav->Download(folder + "c.txt"), "theirs");
  EXPECT_THROW(FDav->UnLock(folder + "c.txt"), Exception);  // no lock held any more
  EXPECT_THROW(FDav->Lock(folder + "c.txt", TWebDavLockType::Read, 60), ENotSupportedException);

  // The item forms: the lock described on the item, the move followed by its address.
  FDav->CreateDir(folder + "sub/");
  FDav->SetBasePath(folder);
  TWebDavItem* item = FDav->Items()->FindByFileName("b 2.txt");
  TWebDavItem* sub = FDav->Items()->FindByFileName("sub");
  ASSERT_NE(item, nullptr);
  ASSERT_NE(sub, nullptr);
  item->Lock(TWebDavLockType::Write, 0);
  EXPECT_EQ(item->LockInfo()->Token.rfind("opaquelocktoken:", 0), 0u) << item->LockInfo()->Token;
  EXPECT_EQ(item->LockInfo()->Timeout, "Infinite");
  item->UnLock();
  EXPECT_EQ(item->LockInfo()->Token, "");
  item->Move(sub);
  EXPECT_EQ(item->Referer(), "/dav/ml/sub/b%202.txt");
  EXPECT_EQ(FDav->Download(folder + "sub/b 2.txt"), "a");
  item->Move("/dav/ml/moved back.txt");
  EXPECT_EQ(item->FileName(), "moved back.txt");
  EXPECT_EQ(FDav->Download(folder + "moved back.txt"), "a");
}

}  // namespace
}  // namespace nephora::webdav
