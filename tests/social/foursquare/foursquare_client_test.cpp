#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "social/SocialPaging.h"
#include "social/foursquare/CloudCustomFourSquare.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/PagingConformance.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::foursquare {
namespace {

using test::FakeReply;
using FsqProbe = test::WithTokens<TWexCustomFourSquare>;

// A reply that every query reads as empty: each listing's array is there, without items.
constexpr const char* kFsqEmpty =
    R"({"meta":{"code":200},"response":{"categories":[],"venues":[],"venue":{},
        "similarVenues":{"items":[]},"photos":{"items":[]},"tips":{"items":[]},
        "checkins":{"items":[]}}})";

class FourSquareClient : public ::testing::Test {
 protected:
  void SetUp() override {
    fsq_->App()->SetKey("id 1");
    fsq_->App()->SetSecret("s&1");
  }
  // The fake's reply with "meta" code 200 and Response as "response".
  static FakeReply Ok(const std::string& Response) {
    return FakeReply::Json(200, R"({"meta":{"code":200},"response":)" + Response + "}");
  }

  test::FakeService fake_{test::FourSquarePreset::Options()};
  std::unique_ptr<FsqProbe> fsq_ = MakeComponent<FsqProbe>();
  TFourSquareVenues venues_;
  TFourSquareVenue* venue_ = venues_.Add();
};

TEST_F(FourSquareClient, Defaults) {
  EXPECT_EQ(fsq_->App()->Service, "FourSquare");
  EXPECT_EQ(fsq_->Version(), "4.2.2.0");
  EXPECT_EQ(fsq_->Scopes()->Count(), 0);
  EXPECT_EQ(fsq_->Venues()->Owner(), fsq_.get());
  EXPECT_EQ(fsq_->Categories()->Owner(), fsq_.get());
}

// The addresses of each query: without a user the client id and secret (encoded), with one
// the token and "intent=browse"; the clamps of the search, the place, the coordinates with
// points under a comma-decimal setting, the radius, the photo and tip limits and sort.
TEST_F(FourSquareClient, QueryAddresses) {
  test::TempFolder folder;
  fsq_->Logging = true;
  fsq_->LogFileName = folder.Path() + "/fsq.log";
  const std::string app = "client_id=id%201&client_secret=s%261&v=20140806";
  const std::string user = "oauth_token=T%2F1&v=20140806";
  venue_->ID = "v/1";
  struct Case {
    const char* token;
    std::string target;
    std::function<std::string(TWexCustomFourSquare&, TFourSquareVenue*)> call;
  } const cases[] = {
      {"", "/v2/venues/categories?" + app, [](auto& c, auto*) { return c.GetCategories(); }},
      {"", "/v2/venues/search?limit=10&ll=51.5,-0.12&radius=0&" + app,
       [](auto& c, auto*) { return c.GetNearbyVenues(51.5, -0.12, "", "", "", 0, -5); }},
      {"", "/v2/venues/search?limit=0&ll=1,2&" + app,
       [](auto& c, auto*) { return c.GetNearbyVenues(1, 2, "", "", "", -1, 0); }},
      {"T/1",
       "/v2/venues/search?limit=50&near=New%20York&query=cheap%20eats&radius=800"
       "&categoryId=4d4b%2C1&intent=browse&" +
           user,
       [](auto& c, auto*) {
         return c.GetNearbyVenues(51.5, -0.12, "New York", "cheap eats", "4d4b,1", 800, 80);
       }},
      {"T/1", "/v2/venues/v%2F1?sort=recent&" + user,
       [](auto& c, auto* v) { return c.GetVenue(v); }},
      {"", "/v2/venues/v%2F1/similar?" + app,
       [](auto& c, auto*) { return c.GetSimilarVenues("v/1"); }},
      {"", "/v2/venues/v%2F1/photos?group=venue&" + app + "&limit=200",
       [](auto& c, auto* v) { return c.GetPhotos(v, 200, 0, fs300px, fs300px); }},
      {"", "/v2/venues/v%2F1/photos?group=venue&" + app + "&offset=5",
       [](auto& c, auto* v) { return c.GetPhotos(v, 201, 5, fs300px, fs300px); }},
      {"", "/v2/venues/v%2F1/tips?" + app + "&limit=500&sort=popular",
       [](auto& c, auto* v) { return c.GetTips(v, ftPopular, 500, 0, fsOriginal, fs36px); }},
      {"", "/v2/venues/v%2F1/tips?" + app + "&offset=1&sort=friends",
       [](auto& c, auto* v) { return c.GetTips(v, ftFriends, 501, 1, fsOriginal, fs36px); }},
      {"", "/v2/venues/v%2F1/tips?" + app + "&sort=recent",
       [](auto& c, auto* v) { return c.GetTips(v, ftRecent, 0, 0, fsOriginal, fs36px); }},
      {"T/1", "/v2/users/self/checkins?v=20140806&sort=newestfirst&oauth_token=T%2F1",
       [](auto& c, auto*) { return c.GetCheckIns(); }},
      {"", "/v2/users/self/checkins?v=20140806&sort=newestfirst&oauth_token=",
       [](auto& c, auto*) { return c.GetCheckIns(); }},
  };
  {
    const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.target);
      fsq_->SetTokens(c.token);
      fake_.On("GET", c.target).Reply(FakeReply::Json(200, kFsqEmpty));
      EXPECT_EQ(c.call(*fsq_, venue_), "");
      EXPECT_EQ(fake_.Requests().back().Target, c.target);
    }
  }
  std::stringstream log;
  log << std::ifstream(fsq_->LogFileName).rdbuf();
  EXPECT_NE(log.str().find("/v2/venues/categories"), std::string::npos);
  for (const char* secret : {"s%261", "T%2F1"})
    EXPECT_EQ(log.str().find(secret), std::string::npos);
}

// Neither a token nor a key: nothing is sent and nothing cleared; a query taking a venue
// needs one too.
TEST_F(FourSquareClient, TheGuardSendsNothing) {
  fsq_->App()->SetKey("");
  fsq_->Venues()->Add();
  fsq_->Categories()->Add();
  venue_->Photos()->Add();
  venue_->Tips()->Add();
  EXPECT_EQ(fsq_->GetCategories(), "");
  EXPECT_EQ(fsq_->GetNearbyVenues(1, 2, "", "", "", -1, 10), "");
  EXPECT_EQ(fsq_->GetSimilarVenues("v"), "");
  EXPECT_EQ(fsq_->GetVenue(venue_), "");
  EXPECT_EQ(fsq_->GetPhotos(venue_, 10, 0, fs100px, fs100px), "");
  EXPECT_EQ(fsq_->GetTips(venue_, ftRecent, 10, 0, fs100px, fs100px), "");
  EXPECT_EQ(fsq_->GetUserProfile(nullptr), "");  // no token
  fsq_->CheckIn("v", "hi");
  fsq_->App()->SetKey("k");
  EXPECT_EQ(fsq_->GetVenue(nullptr), "");
  EXPECT_EQ(fsq_->GetPhotos(nullptr, 10, 0, fs100px, fs100px), "");
  EXPECT_EQ(fsq_->GetTips(nullptr, ftRecent, 10, 0, fs100px, fs100px), "");
  fsq_->SetTokens("T");
  fsq_->CheckIn("", "hi");
  EXPECT_EQ(fake_.RequestCount(), 0u);
  EXPECT_EQ(fsq_->Venues()->Count(), 1);
  EXPECT_EQ(fsq_->Categories()->Count(), 1);
  EXPECT_EQ(venue_->Photos()->Count(), 1);
  EXPECT_EQ(venue_->Tips()->Count(), 1);
}

// The reply rule: a "meta" code other than 200 answers the error text with its lone CR; no
// "meta" (no JSON, JSON that is no object) is no listing and raises. Either way the venues
// and the place stay as they were.
TEST_F(FourSquareClient, TheReplyRule) {
  struct Case {
    const char* name;
    FakeReply reply;
    const char* answer;  // nullptr: raises "not a listing"
  } const cases[] = {
      {"meta 400", FakeReply::Json(400, R"({"meta":{"code":400,"errorType":"param_error",
                                  "errorDetail":"Must provide ll"},"response":{}})"),
       "Error 400 (param_error): \rMust provide ll"},
      {"meta 500 without details", FakeReply::Json(500, R"({"meta":{"code":500}})"),
       "Error 500 (): \r"},
      {"meta code as text", FakeReply::Json(200, R"({"meta":{"code":"403"}})"), "Error 403 (): \r"},
      {"no meta", FakeReply::Json(200, R"({"response":{"venues":[{"id":"x"}]}})"), nullptr},
      {"not JSON", FakeReply::Text(200, "<html>busy</html>"), nullptr},
      {"empty", FakeReply::Text(200, ""), nullptr},
      {"JSON that is no object", FakeReply::Json(200, "[1]"), nullptr},
  };
  fsq_->Venues()->Add()->ID = "held";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.On("GET", "/v2/venues/search").Reply(c.reply);
    if (c.answer != nullptr) {
      EXPECT_EQ(fsq_->GetNearbyVenues(1, 2, "", "", "", -1, 10), c.answer);
    } else {
      const std::string error =
          test::ListingError([&] { fsq_->GetNearbyVenues(1, 2, "", "", "", -1, 10); });
      EXPECT_NE(error.find("not a listing"), std::string::npos) << error;
    }
    ASSERT_EQ(fsq_->Venues()->Count(), 1);
    EXPECT_EQ(fsq_->Venues()->Items(0)->ID, "held");
  }
  EXPECT_EQ(MetaErrorText(nullptr), "Error  (): \r");
}

// What each query reads from "response": the search with its geocode (kept when a later
// search has none), similar venues, categories, photos and tips at the size asked, check-ins.
// GetVenue empties the tips even when the reply lists some.
TEST_F(FourSquareClient, ResponsesFillTheirRecords) {
  fake_.On("GET", "/v2/venues/search")
      .Reply(Ok(R"({"geocode":{"feature":{"name":"Leeds","cc":"GB"}},
                    "venues":[{"id":"a","name":"A"},{"id":"b","name":"B"}]})"))
      .Reply(Ok(R"({"venues":[{"id":"c"}]})"));
  EXPECT_EQ(fsq_->GetNearbyVenues(0, 0, "Leeds", "", "", -1, 10), "");
  ASSERT_EQ(fsq_->Venues()->Count(), 2);
  EXPECT_EQ(fsq_->Venues()->Items(1)->Summary, "B");
  EXPECT_EQ(fsq_->Location()->Summary(), "Leeds");
  EXPECT_EQ(fsq_->GetNearbyVenues(0, 0, "Leeds", "", "", -1, 10), "");
  EXPECT_EQ(fsq_->Venues()->Count(), 1);
  EXPECT_EQ(fsq_->Location()->Summary(), "Leeds");

  fake_.On("GET", "/v2/venues/a/similar")
      .Reply(Ok(R"({"similarVenues":{"count":1,"items":[{"id":"s","name":"S"}]}})"));
  EXPECT_EQ(fsq_->GetSimilarVenues("a"), "");
  ASSERT_EQ(fsq_->Venues()->Count(), 1);
  EXPECT_EQ(fsq_->Venues()->Items(0)->ID, "s");

  fake_.On("GET", "/v2/venues/categories")
      .Reply(Ok(R"({"categories":[{"id":"1","name":"Food","categories":[{"id":"2"}]}]})"));
  EXPECT_EQ(fsq_->GetCategories(), "");
  ASSERT_EQ(fsq_->Categories()->Count(), 1);
  EXPECT_EQ(fsq_->Categories()->Items(0)->SubCategories()->Owner(), fsq_.get());

  venue_->ID = "v";
  venue_->Tips()->Add();
  fake_.On("GET", "/v2/venues/v")
      .Reply(Ok(R"({"venue":{"id":"v","name":"Cafe","tips":{"count":1,"groups":[]}}})"));
  EXPECT_EQ(fsq_->GetVenue(venue_), "");
  EXPECT_EQ(venue_->Summary, "Cafe");
  EXPECT_EQ(venue_->Tips()->Count(), 0);

  fake_.On("GET", "/v2/venues/v/photos")
      .Reply(Ok(
          R"({"photos":{"count":1,"items":[{"id":"p","prefix":"https://p/","suffix":"/x.jpg"}]}})"));
  EXPECT_EQ(fsq_->GetPhotos(venue_, 0, 0, fs500px, fs300px), "");
  ASSERT_EQ(venue_->Photos()->Count(), 1);
  EXPECT_EQ(venue_->Photos()->Items(0)->ImageURL, "https://p/500x300/x.jpg");

  fake_.On("GET", "/v2/venues/v/tips")
      .Reply(Ok(R"({"tips":{"count":1,"items":[{"id":"t","text":"Go early",
                    "photo":{"prefix":"https://p/","suffix":"/t.jpg"}}]}})"));
  EXPECT_EQ(fsq_->GetTips(venue_, ftRecent, 0, 0, fsOriginal, fs300px), "");
  ASSERT_EQ(venue_->Tips()->Count(), 1);
  EXPECT_EQ(venue_->Tips()->Items(0)->ImageURL, "https://p/original/t.jpg");

  fsq_->SetTokens("T");
  fake_.On("GET", "/v2/users/self/checkins")
      .Reply(Ok(R"({"checkins":{"count":2,"items":[{"id":"k1","shout":"Hi",
                    "venue":{"id":"v","name":"Cafe"}},{"id":"k2"}]}})"));
  EXPECT_EQ(fsq_->GetCheckIns(), "");
  ASSERT_EQ(fsq_->UserProfile()->CheckIns()->Count(), 2);
  EXPECT_EQ(fsq_->UserProfile()->CheckIns()->Items(0)->Venue()->Summary, "Cafe");
}

// Every listing (one request each; photos and tips from an offset) fails whole: a reply
// refused, cut short, that is not the listing (no "meta", an empty object, a "response"
// without the listing's array or with an object where the array belongs) or that holds an
// element that is no object raises, the service's error answers its text, and the
// collection keeps what the listing before left in it.
TEST_F(FourSquareClient, EveryListingFailsWholeAndKeepsItsItems) {
  venue_->ID = "v";
  fsq_->SetTokens("T");
  struct Listing {
    const char* route;
    const char* member;  // the listing's member of "response"
    const char* page;    // a "response" holding one item
    std::function<std::string(TWexCustomFourSquare&, TFourSquareVenue*)> read;
    std::function<int(const TWexCustomFourSquare&, const TFourSquareVenue*)> count;
  } const listings[] = {
      {"/v2/venues/categories", "categories", R"({"categories":[{"id":"c"}]})",
       [](auto& c, auto*) { return c.GetCategories(); },
       [](const auto& c, const auto*) { return c.Categories()->Count(); }},
      {"/v2/users/self/checkins", "checkins", R"({"checkins":{"items":[{"id":"k"}]}})",
       [](auto& c, auto*) { return c.GetCheckIns(); },
       [](const auto& c, const auto*) { return c.UserProfile()->CheckIns()->Count(); }},
      {"/v2/venues/search", "venues", R"({"venues":[{"id":"a"}]})",
       [](auto& c, auto*) { return c.GetNearbyVenues(1, 2, "", "", "", -1, 10); },
       [](const auto& c, const auto*) { return c.Venues()->Count(); }},
      {"/v2/venues/v/similar", "similarVenues", R"({"similarVenues":{"items":[{"id":"s"}]}})",
       [](auto& c, auto*) { return c.GetSimilarVenues("v"); },
       [](const auto& c, const auto*) { return c.Venues()->Count(); }},
      {"/v2/venues/v/photos", "photos", R"({"photos":{"count":9,"items":[{"id":"p"}]}})",
       [](auto& c, auto* v) { return c.GetPhotos(v, 1, 1, fs36px, fs36px); },
       [](const auto&, const auto* v) { return v->Photos()->Count(); }},
      {"/v2/venues/v/tips", "tips", R"({"tips":{"count":9,"items":[{"id":"t"}]}})",
       [](auto& c, auto* v) { return c.GetTips(v, ftRecent, 1, 1, fs36px, fs36px); },
       [](const auto&, const auto* v) { return v->Tips()->Count(); }},
  };
  for (const Listing& listing : listings) {
    const std::string member = listing.member;
    // The member as a "response" holding Value where the listing's array (or the object
    // holding it) belongs.
    const auto with = [&](const std::string& Value) {
      return Ok("{\"" + member + "\":" + Value + "}");
    };
    const bool nested =
        member == "checkins" || member == "similarVenues" || member == "photos" || member == "tips";
    std::vector<test::FailingPage> pages =
        test::FailingPages(FakeReply::Json(200, R"({"meta":{"code":200}})"));
    pages.push_back({"an empty object", FakeReply::Json(200, "{}"), 0});
    pages.push_back({"an empty response", Ok("{}"), 0});
    pages.push_back(
        {"the array as an object", with(nested ? R"({"items":{"id":"x"}})" : R"({"id":"x"})"), 0});
    pages.push_back({"an element that is no object",
                     with(nested ? R"({"items":[{"id":"x"},5]})" : R"([{"id":"x"},5])"), 0});
    pages.push_back({"the service's error",
                     FakeReply::Json(200, R"({"meta":{"code":500,"errorType":"server_error"}})"),
                     0});
    for (const test::FailingPage& page : pages) {
      SCOPED_TRACE(std::string(listing.route) + ", " + page.Name);
      fake_.On("GET", listing.route).Reply(Ok(listing.page)).Reply(page.Reply);
      ASSERT_EQ(listing.read(*fsq_, venue_), "");
      ASSERT_EQ(listing.count(*fsq_, venue_), 1);
      std::string answer;
      try {
        answer = listing.read(*fsq_, venue_);
      } catch (const Exception& e) {
        answer = e.Message();
      }
      EXPECT_FALSE(answer.empty()) << "a failed listing read as a whole one";
      EXPECT_EQ(listing.count(*fsq_, venue_), 1);
    }
  }
}

// The profile of "self" goes to UserProfile, a given profile's ID fills that profile.
TEST_F(FourSquareClient, GetUserProfile) {
  fsq_->SetTokens("T");
  fake_.On("GET", "/v2/users/self?oauth_token=T&v=20140806")
      .Reply(Ok(R"({"user":{"id":"1","firstName":"Me"}})"))
      .Reply(Ok(R"({"user":{"id":"1","firstName":"Me again"}})"));
  fake_.On("GET", "/v2/users/42%2B1?oauth_token=T&v=20140806")
      .Reply(Ok(R"({"user":{"id":"42+1","firstName":"Them"}})"));
  TFourSquareUserProfile given;
  EXPECT_EQ(fsq_->GetUserProfile(nullptr), "");
  EXPECT_EQ(fsq_->UserProfile()->FirstName, "Me");
  EXPECT_EQ(fsq_->GetUserProfile(&given), "");
  EXPECT_EQ(fsq_->UserProfile()->FirstName, "Me again");
  EXPECT_EQ(given.FirstName, "");
  given.ID = "42+1";
  EXPECT_EQ(fsq_->GetUserProfile(&given), "");
  EXPECT_EQ(given.FirstName, "Them");
  EXPECT_EQ(fsq_->UserProfile()->FirstName, "Me again");
}

// The check-in POSTs with the token in the query and the header, the comment encoded; its
// reply is not looked at.
TEST_F(FourSquareClient, CheckIn) {
  fsq_->SetTokens("T");
  fake_.On("POST", "/v2/checkins/add").Reply(FakeReply::Json(400, R"({"meta":{"code":400}})"));
  fsq_->CheckIn("v 1", "Tom & Jerry");
  const auto r = fake_.Request(0);
  EXPECT_EQ(r.Target,
            "/v2/checkins/add?oauth_token=T&v=20140806&venueId=v%201&shout=Tom%20%26%20Jerry");
  EXPECT_EQ(r.Body, "");
  EXPECT_EQ(r.Header("Authorization"), "Bearer T");
}

TEST_F(FourSquareClient, TestTokens) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool valid;
  } const cases[] = {
      {"user", Ok(R"({"user":{"id":"1"}})"), true},
      {"no user", Ok("{}"), false},
      {"error", FakeReply::Json(401, R"({"meta":{"code":401,"errorType":"invalid_auth"}})"), false},
      {"not JSON", FakeReply::Text(200, "oops"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.On("GET", "/v2/users/self?oauth_token=&v=20140806").Reply(c.reply);
    EXPECT_EQ(fsq_->TestTokens(), c.valid);
  }
}

}  // namespace
}  // namespace nephora::foursquare
