#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/CloudBase.h"
#include "core/CloudLog.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/FixedClock.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

class TLoggingService : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TLoggingService"; }
  using TCloudBase::CheckLog;
  using TCloudBase::Log;
  using TCloudBase::LogBody;
  using TCloudBase::TWithholdLogBodies;
  void SetTokens(const std::string& Access, const std::string& Refresh) {
    FToken_Access = Access;
    FToken_Refresh = Refresh;
  }
};

// A temporary documents folder, a fixed clock at 2015-03-08 07:05:09 local and a zone.
class LogTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& name) { return ReadFileBytes(FDir + "/" + name); }

  test::TempFolder FTemp{"nephora-log"};
  const std::string FDir = FTemp.Path();
  test::ScopedEnv FDocuments{"XDG_DOCUMENTS_DIR", FDir.c_str()};
  test::ScopedTimeZone FZone{"Europe/Brussels"};
  test::FixedClock FClock{EncodeDateTime(2015, 3, 8, 6, 5, 9, 0)};  // 07:05:09 in Brussels
};

TEST_F(LogTest, DefaultFileInTheDocumentsFolderWithTheExactLineFormat) {
  auto service = MakeComponent<TLoggingService>();
  EXPECT_FALSE(service->CheckLog());
  service->Logging = true;
  EXPECT_TRUE(service->CheckLog());
  service->Log("HTTPS GET: https://example.com/a");
  service->Log("reply\r\nsecond line");
  EXPECT_EQ(Read("TLoggingService.LOG"),
            "20150308T070509:HTTPS GET: https://example.com/a\r\n"
            "20150308T070509:reply\r\nsecond line\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((FDir + "/TLoggingService.LOG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogTest, NamesWithAFolderAreUsedAsTheyStand) {
  auto service = MakeComponent<TLoggingService>();
  service->Logging = true;
  ASSERT_TRUE(ForceDirectories(FDir + "/sub"));
  struct Case {
    std::string name;
    std::string path;
  } const cases[] = {
      {FDir + "/sub/a.log", FDir + "/sub/a.log"},
      {FDir + "\\sub\\b.log", FDir + "/sub/b.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->LogFileName = c.name;
    service->Log("x");
    EXPECT_EQ(ReadFileBytes(c.path), "20150308T070509:x\r\n");
  }
}

TEST_F(LogTest, NothingIsWrittenWhenOffOrWhenTheFileCannotBeOpened) {
  auto service = MakeComponent<TLoggingService>();
  service->Log("off");
  service->Logging = true;
  service->LogFileName.clear();
  EXPECT_FALSE(service->CheckLog());
  service->Log("no name");
  EXPECT_TRUE(std::filesystem::is_empty(FDir));

  // A folder in the way, and a folder that does not exist: silently skipped.
  ASSERT_TRUE(ForceDirectories(FDir + "/blocked.log"));
  service->LogFileName = FDir + "/blocked.log";
  EXPECT_NO_THROW(service->Log("x"));
  service->LogFileName = FDir + "/missing/x.log";
  EXPECT_NO_THROW(service->Log("x"));
  EXPECT_FALSE(FileExists(FDir + "/missing/x.log"));
}

TEST_F(LogTest, StreamContentIsLoggedAndTheStreamLeftAtItsEnd) {
  auto service = MakeComponent<TLoggingService>();
  TStringStream stream("{\"name\":\"a\"}");
  stream.SetPosition(3);
  service->Log("HTTPS GET RESULT:", stream);  // logging off: not read, still moved
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_TRUE(std::filesystem::is_empty(FDir));

  service->Logging = true;
  stream.SetPosition(3);
  service->Log("HTTPS GET RESULT:", stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(Read("TLoggingService.LOG"), "20150308T070509:HTTPS GET RESULT:{\"name\":\"a\"}\r\n");
}

TEST_F(LogTest, BodiesOfTokenRepliesAreWithheld) {
  auto service = MakeComponent<TLoggingService>();
  service->Logging = true;
  TStringStream stream("{\"access_token\":\"abc\",\"expires_in\":3600}");
  {
    TLoggingService::TWithholdLogBodies withhold(*service);
    service->LogBody("HTTPS POST RESULT:", "{\"expires_in\":3600}");
    service->Log("HTTPS GET RESULT:", stream);
    service->Log("HTTPS POST RES:200");
  }
  EXPECT_EQ(stream.Position(), stream.Size());
  service->LogBody("HTTPS POST RESULT:", "{\"expires_in\":3600}");
  EXPECT_EQ(Read("TLoggingService.LOG"),
            "20150308T070509:HTTPS POST RESULT:<not logged>\r\n"
            "20150308T070509:HTTPS GET RESULT:<not logged>\r\n"
            "20150308T070509:HTTPS POST RES:200\r\n"
            "20150308T070509:HTTPS POST RESULT:{\"expires_in\":3600}\r\n");
}

TEST_F(LogTest, LinesAreMaskedAndInvalidTextReplaced) {
  auto service = MakeComponent<TLoggingService>();
  service->Logging = true;
  service->Log("HTTPS GET: api.example.com/1/me?access_token=abc&x=\xFF");
  EXPECT_EQ(Read("TLoggingService.LOG"),
            "20150308T070509:HTTPS GET: api.example.com/1/me?access_token=***&x=\xEF\xBF\xBD\r\n");
}

// Every secret the component holds is masked by its value wherever it stands: echoed in a
// reply, in a header line under any name, in a camelCase member, percent- or JSON-encoded.
TEST_F(LogTest, SecretsHeldAreMaskedByValue) {
  auto service = MakeComponent<TLoggingService>();
  service->Logging = true;
  service->App()->SetKey("K3Y-abc");
  service->App()->SetSecret("s&cret/9");
  service->SetTokens("ya29.ACCESS", "1//REFRESH");
  service->Log(R"(HTTPS POST RESULT:{"error":{"message":"Bad key K3Y-abc"}})");
  service->Log("HTTPS POST RESULT:{\"sessionInfo\":{\"bearer\":\"ya29.ACCESS\"}}");
  service->Log("Authorization: Bearer ya29.ACCESS\r\nX-Goog-Trace: 1//REFRESH");
  service->Log("HTTPS GET: api.example.com/x?state=s%26cret%2F9&a=1");
  service->Log(R"(reply: {"note":"s&cret\/9 and s&cret/9"})");
  service->Log("short values are left to the names: abc");
  const std::string log = Read("TLoggingService.LOG");
  for (const char* secret : {"K3Y", "ya29", "REFRESH", "cret"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
  }
  EXPECT_NE(log.find(R"({"error":{"message":"Bad key ***"}})"), std::string::npos) << log;
  EXPECT_NE(log.find("Authorization: ***\r\nX-Goog-Trace: ***"), std::string::npos) << log;
  EXPECT_NE(log.find("?state=***&a=1"), std::string::npos) << log;
  EXPECT_NE(log.find("left to the names: abc"), std::string::npos) << log;
}

TEST_F(LogTest, TwoThreadsOnOneFileWriteWholeLines) {
  constexpr int kLines = 300;
  const std::string a(500, 'a'), b(700, 'b');
  auto first = MakeComponent<TLoggingService>();
  auto second = MakeComponent<TLoggingService>();
  for (auto* s : {first.get(), second.get()}) {
    s->Logging = true;
    s->LogFileName = "shared.log";
  }
  std::thread t1([&] {
    for (int i = 0; i < kLines; ++i) first->Log(a);
  });
  std::thread t2([&] {
    for (int i = 0; i < kLines; ++i) second->Log(b);
  });
  t1.join();
  t2.join();
  const std::string text = Read("shared.log");
  int as = 0, bs = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(pos, end - pos);
    if (line == "20150308T070509:" + a)
      ++as;
    else if (line == "20150308T070509:" + b)
      ++bs;
    else
      FAIL() << "mixed line at " << pos;
    pos = end + 2;
  }
  EXPECT_EQ(as, kLines);
  EXPECT_EQ(bs, kLines);
}

TEST(LogMasking, CredentialValuesBecomeAsterisks) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  } const cases[] = {
      {"query string", "GET /x?access_token=ya29.abc&alt=json", "GET /x?access_token=***&alt=json"},
      {"several names, any case", "?Client_Secret=s3&CODE=4/xyz&refresh_token=1//r",
       "?Client_Secret=***&CODE=***&refresh_token=***"},
      {"value up to a blank", "url?oauth_token=t1 next", "url?oauth_token=*** next"},
      {"value up to a quote", "href=\"/cb?code=abc\">", "href=\"/cb?code=***\">"},
      {"quoted value", "oauth_signature=\"sig%3D\", oauth_nonce=\"n\"",
       "oauth_signature=\"***\", oauth_nonce=\"n\""},
      {"form body at the start", "code=abc&grant_type=authorization_code",
       "code=***&grant_type=authorization_code"},
      {"OAuth 1.0a names", "oauth_token_secret=s&oauth_verifier=v&oauth_token=t",
       "oauth_token_secret=***&oauth_verifier=***&oauth_token=***"},
      {"keys and passwords", "?key=AIza&api_key=k&password=p&ckSession=c",
       "?key=***&api_key=***&password=***&ckSession=***"},
      {"names that only end in a masked name", "?pageToken=p2&nextcode=c&my_key=k",
       "?pageToken=p2&nextcode=c&my_key=k"},
      {"empty value", "?token=&a=1", "?token=***&a=1"},
      {"JSON without blanks", "{\"access_token\":\"ya29\",\"token_type\":\"Bearer\"}",
       "{\"access_token\":\"***\",\"token_type\":\"Bearer\"}"},
      {"JSON with blanks and line breaks",
       "{\r\n  \"Refresh_Token\" : \"1//x\",\r\n  \"id_token\":\r\n \"eyJ\"\r\n}",
       "{\r\n  \"Refresh_Token\" : \"***\",\r\n  \"id_token\":\r\n \"***\"\r\n}"},
      {"JSON value with escaped quotes", "{\"token\":\"a\\\"b\",\"x\":1}",
       "{\"token\":\"***\",\"x\":1}"},
      {"JSON number is no secret", "{\"code\":401,\"message\":\"bad\"}",
       "{\"code\":401,\"message\":\"bad\"}"},
      {"JSON name that only ends in a masked name", "{\"nextPageToken\":\"p\"}",
       "{\"nextPageToken\":\"p\"}"},
      {"JSON value holding a query", "{\"next\":\"https://x/?access_token=t&a=b\"}",
       "{\"next\":\"https://x/?access_token=***&a=b\"}"},
      {"cut-off JSON value", "{\"access_token\":\"ya29", "{\"access_token\":\"***"},
      {"nothing to mask", "HTTPS POST RES:200", "HTTPS POST RES:200"},
      {"camelCase and hyphenated names", "{\"idToken\":\"eyJ\",\"accessToken\":\"a\"}&api-key=k",
       "{\"idToken\":\"***\",\"accessToken\":\"***\"}&api-key=***"},
      {"the Pryv token", "/cb?prYvtoken=ck1&prYvusername=u", "/cb?prYvtoken=***&prYvusername=u"},
      {"header lines", "Authorization: Bearer ya29.x\r\nX-Auth-Token:  AUTH_tk\r\nAccept: */*",
       "Authorization: ***\r\nX-Auth-Token:  ***\r\nAccept: */*"},
      {"a credential name inside a line is no header", "Error code: 404", "Error code: 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(internal::MaskCredentials(c.text), c.expected);
  }
}

}  // namespace
}  // namespace nephora
