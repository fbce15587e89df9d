// IP location against a fake of the service on loopback: the address of each lookup (the
// text as one encoded path segment, "check" for the caller's own), the place read from the
// reply, the failures that give false with an empty place, the key kept out of the log, and
// name resolution, which asks no name server from a test.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/net/NameResolution.h"
#include "platform/objects/TypInfo.h"
#include "services/iploc/CloudIPLoc.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/NetworkGuard.h"
#include "support/TempFolder.h"

namespace nephora::iploc {
namespace {

using test::FakeReply;
using test::IPLocPreset;

constexpr const char* kPlace =
    R"({"ip": "134.201.250.155", "type": "ipv4", "continent_code": "NA",
        "continent_name": "North America", "country_code": "US",
        "country_name": "United States", "region_code": "CA", "region_name": "California",
        "city": "Los Angeles", "zip": "90013", "latitude": 34.0453, "longitude": -118.2413,
        "metro_code": "803", "area_code": "213"})";

class IPLocationTest : public ::testing::Test {
 protected:
  void SetUp() override { FLocation->App()->SetKey("k&y"); }

  test::FakeService FFake{IPLocPreset::Options()};
  std::unique_ptr<TWexIPLocation> FLocation = MakeComponent<TWexIPLocation>();
};

TEST_F(IPLocationTest, EachLookupAsksForItsAddress) {
  struct Case {
    const char* name;
    std::function<bool()> call;
    const char* target;
  } const cases[] = {
      {"own address", [&] { return FLocation->GetIPLocation(); }, "/check?access_key=k%26y"},
      {"empty text", [&] { return FLocation->GetIPLocation(""); }, "/check?access_key=k%26y"},
      {"an address", [&] { return FLocation->GetIPLocation("134.201.250.155"); },
       "/134.201.250.155?access_key=k%26y"},
      {"a text that would change the path and the query",
       [&] { return FLocation->GetIPLocation("../admin?access_key=x#y"); },
       "/..%2Fadmin%3Faccess_key%3Dx%23y?access_key=k%26y"},
      {"a resolved name", [&] { return FLocation->GetIPLocationFromServer("localhost"); },
       "/127.0.0.1?access_key=k%26y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", c.target).Reply(FakeReply::Json(200, kPlace));
    EXPECT_TRUE(c.call());
    EXPECT_EQ(FFake.Requests().back().Target, c.target);
    EXPECT_EQ(FLocation->IPInfo()->City, "Los Angeles");
  }
  const TIPInfo& place = *FLocation->IPInfo();
  EXPECT_EQ(place.IP, "134.201.250.155");
  EXPECT_EQ(place.ContinentCode, "NA");
  EXPECT_EQ(place.ContinentName, "North America");
  EXPECT_EQ(place.CountryCode, "US");
  EXPECT_EQ(place.CountryName, "United States");
  EXPECT_EQ(place.RegionCode, "CA");
  EXPECT_EQ(place.RegionName, "California");
  EXPECT_EQ(place.ZIPCode, "90013");
  EXPECT_DOUBLE_EQ(place.Latitude, 34.0453);
  EXPECT_DOUBLE_EQ(place.Longitude, -118.2413);
  EXPECT_EQ(place.MetroCode, "803");
  EXPECT_EQ(place.AreaCode, "213");
}

// Every failure gives false and leaves no trace of the lookup before it; an error answer
// that is an object gives true with an empty place; a missing coordinate reads as 0.
TEST_F(IPLocationTest, FailuresLeaveAnEmptyPlace) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool result;
  } const cases[] = {
      {"error object",
       FakeReply::Json(200, R"({"success": false, "error": {"code": 101, "type": "invalid_access_key"}})"),
       true},
      {"not JSON", FakeReply::Text(200, "<html>busy</html>", "text/html"), false},
      {"a list", FakeReply::Json(200, "[1, 2]"), false},
      {"broken connection", [] {
         FakeReply r;
         r.Raw = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"ip\": \"1";
         return r;
       }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", "/check").Reply(FakeReply::Json(200, kPlace));
    ASSERT_TRUE(FLocation->GetIPLocation());
    ASSERT_EQ(FLocation->IPInfo()->City, "Los Angeles");
    FFake.On("GET", "/check").Reply(c.reply);
    EXPECT_EQ(FLocation->GetIPLocation(), c.result);
    const TIPInfo& place = *FLocation->IPInfo();
    EXPECT_EQ(place.IP, "");
    EXPECT_EQ(place.City, "");
    EXPECT_EQ(place.ZIPCode, "");
    EXPECT_EQ(place.Latitude, 0);
  }

  FFake.On("GET", "/check").Reply(FakeReply::Json(200, R"({"ip": "1.2.3.4", "longitude": 2.5})"));
  EXPECT_TRUE(FLocation->GetIPLocation());
  EXPECT_EQ(FLocation->IPInfo()->Latitude, 0);
  EXPECT_EQ(FLocation->IPInfo()->Longitude, 2.5);

  // Nothing is asked without a key, or for a name that does not resolve.
  const std::size_t asked = FFake.RequestCount();
  EXPECT_FALSE(FLocation->GetIPLocationFromServer("no-such-host.invalid"));
  EXPECT_EQ(FLocation->IPInfo()->IP, "");
  EXPECT_FALSE(FLocation->GetIPLocationFromServer(""));
  FLocation->App()->SetKey("");
  EXPECT_FALSE(FLocation->GetIPLocation("1.2.3.4"));
  EXPECT_EQ(FFake.RequestCount(), asked);
}

TEST_F(IPLocationTest, TheKeyNeverReachesTheLog) {
  const test::TempFolder folder("iploc-log");
  FLocation->App()->SetKey("s3cr3tKey");
  FLocation->Logging = true;
  FLocation->LogLevel = llDetail;
  FLocation->LogFileName = folder.Path("iploc.log");
  FFake.On("GET", "/8.8.8.8").Reply(FakeReply::Json(200, kPlace));
  FFake.On("GET", "/check").Reply(FakeReply::Text(500, "refused"));
  EXPECT_TRUE(FLocation->GetIPLocation("8.8.8.8"));
  EXPECT_FALSE(FLocation->GetIPLocation());
  std::stringstream log;
  log << std::ifstream(FLocation->LogFileName).rdbuf();
  EXPECT_NE(log.str().find("/8.8.8.8"), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("s3cr3tKey"), std::string::npos) << log.str();
}

// Special-use names are answered without a name server; in a test, any other name is
// refused without a query (the loopback guard sees it).
TEST(NameResolution, AnswersSpecialNamesAndAsksNoServerFromATest) {
  struct Case {
    const char* name;
    const char* address;
  } const cases[] = {
      {"", ""},
      {"localhost", "127.0.0.1"},
      {"LocalHost.", "127.0.0.1"},
      {"192.0.2.7", "192.0.2.7"},
      {"no-such-host.invalid", ""},
      {"INVALID", ""},
      {".", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveHostIPv4(c.name), c.address);
  }
  EXPECT_EQ(ResolveHostIPv4(std::string("localhost\0.example.com", 22)), "");
  const test::ExpectRefusedHost refused("www.example.com");
  EXPECT_EQ(ResolveHostIPv4("www.example.com"), "");
  EXPECT_EQ(refused.Count(), 1);
}

TEST(IPLocationComponent, Defaults) {
  auto fresh = MakeComponent<TWexIPLocation>();
  EXPECT_EQ(fresh->BaseURL, "https://api.ipstack.com/");
  EXPECT_EQ(fresh->Version(), "1.0.0.0");
}

}  // namespace
}  // namespace nephora::iploc
