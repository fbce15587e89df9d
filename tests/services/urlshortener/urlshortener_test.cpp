/*
 * Tests for the URL shortener component against a fake service. They cover which setting supplies
 * the "key" query parameter, that the JSON body carries the long URL unchanged, that error replies
 * give empty text without raising, and that the key never appears in the log file. Each test in
 * the fixture gets a fresh fake and component.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/system/Files.h"
#include "services/urlshortener/CloudURLShortener.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::urlshortener {
namespace {

using test::FakeReply;
using test::URLShortenerPreset;

class URLShortenerTest : public ::testing::Test {
 protected:
  test::FakeService fake_{URLShortenerPreset::Options()};
  std::unique_ptr<TWexURLShortener> shortener_ = MakeComponent<TWexURLShortener>();
};

// Which key goes: APIKey over App.Key, either alone, none without a query; the body is one
// "longUrl" pair that a JSON parser reads back whole.
TEST_F(URLShortenerTest, TheKeyAndTheBody) {
  // apiKey and appKey set the two possible key sources; query is the expected query suffix, empty
  // when neither is set.
  struct Case {
    const char* name;
    std::string apiKey, appKey, query;
  } const cases[] = {
      {"no key", "", "", ""},
      {"APIKey", "a k&y", "", "?key=a%20k%26y"},
      {"App.Key", "", "app", "?key=app"},
      {"both: APIKey wins", "api", "app", "?key=api"},
  };
  // Quotes, a backslash, a non-ASCII letter and a query string all need care in JSON, so a round
  // trip that comes back equal shows the encoding is right.
  const std::string url = R"(https://example.com/a "quoted" \path?q=ü&x=1)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shortener_->APIKey = c.apiKey;
    shortener_->App()->SetKey(c.appKey);
    // The expected query is part of the scripted route, and Target is then checked to equal it
    // exactly.
    fake_.On("POST", std::string(URLShortenerPreset::Shorten) + c.query)
        .Reply(FakeReply::Json(200, R"({"kind":"urlshortener#url","id":"https://goo.example/x",)"
                                    R"("longUrl":"https://example.com/"})"));
    EXPECT_EQ(shortener_->ShortenURL(url), "https://goo.example/x");
    const test::RecordedRequest r = fake_.Requests().back();
    EXPECT_EQ(r.Target, std::string(URLShortenerPreset::Shorten) + c.query);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    int status = 0;
    // Python parses the body as JSON, asserts that "longUrl" is its only key and prints the value
    // for comparison with the URL sent.
    const std::string parsed =
        test::RunBounded({"/usr/bin/python3", "-c",
                          "import json,sys; d=json.loads(sys.argv[1].encode('utf-8')); "
                          "assert list(d)==['longUrl']; sys.stdout.write(d['longUrl'])",
                          r.Body},
                         status);
    EXPECT_EQ(status, 0) << parsed;
    EXPECT_EQ(parsed, url);
  }
}

// Error answers give empty text and raise nothing: an object without "id", an error status
// with an object, a body that is no JSON, an empty body.
TEST_F(URLShortenerTest, ErrorAnswersGiveEmptyText) {
  for (const FakeReply& reply : {
           FakeReply::Json(200, R"({"error":{"code":400,"message":"Required"}})"),
           FakeReply::Json(403, R"({"id":"https://goo.example/x","error":{"code":403}})"),
           FakeReply::Text(200, "<html>busy</html>"),
           FakeReply::Text(200, ""),
       }) {
    SCOPED_TRACE(reply.Body);
    fake_.On("POST", URLShortenerPreset::Shorten).Reply(reply);
    EXPECT_EQ(shortener_->ShortenURL("https://example.com/"), "");
  }
}

// The key reaches no log line, whichever setting holds it, also where a reply echoes it.
TEST_F(URLShortenerTest, TheKeyReachesNoLogLine) {
  test::TempFolder folder("nephora-shortener-log");
  shortener_->Logging = true;
  shortener_->LogLevel = llDetail;
  shortener_->LogFileName = folder.Path("shortener.log");
  // Both replies echo their key in the body, so the check also covers logged reply text, not just
  // the request URL.
  fake_.On("POST", std::string(URLShortenerPreset::Shorten) + "?key=S3CRET1")
      .Reply(FakeReply::Json(200, R"({"id":"x","note":"made with key S3CRET1"})"));
  fake_.On("POST", std::string(URLShortenerPreset::Shorten) + "?key=S3CRET2")
      .Reply(FakeReply::Json(400, R"({"error":{"message":"Bad key S3CRET2"}})"));
  shortener_->APIKey = "S3CRET1";
  EXPECT_EQ(shortener_->ShortenURL("https://example.com/"), "x");
  // With APIKey cleared, the App key is used, so the second secret travels by the other setting.
  shortener_->APIKey.clear();
  shortener_->App()->SetKey("S3CRET2");
  EXPECT_EQ(shortener_->ShortenURL("https://example.com/"), "");
  const std::string log = ReadFileText(shortener_->LogFileName);
  // Finding the request path shows the log really holds request lines, so the absence checks below
  // mean something.
  EXPECT_NE(log.find("/urlshortener/v1/url"), std::string::npos) << log;
  EXPECT_EQ(log.find("S3CRET1"), std::string::npos) << log;
  EXPECT_EQ(log.find("S3CRET2"), std::string::npos) << log;
}

TEST(URLShortenerComponent, Version) {
  auto shortener = MakeComponent<TWexURLShortener>();
  EXPECT_EQ(shortener->Version(), "1.0.1.0");
}

}  // namespace
}  // namespace nephora::urlshortener
