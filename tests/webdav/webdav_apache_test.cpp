// The WebDAV HTTP client against a real server: Apache httpd with mod_dav over HTTPS.

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "support/ApacheDav.h"
#include "webdav/CloudWebDavHttp.h"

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

}  // namespace
}  // namespace nephora::webdav
