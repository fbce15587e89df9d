// The Google Places operations against the fake Maps host: the requests they send (the key
// alone, no token), what the results reader makes of the replies, paging after each kind of
// search, details, completions and refused searches; the records' copies and the component.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "pim/DeclaredDefaults.h"
#include "pim/OneRequestListing.h"
#include "pim/PimRequests.h"
#include "pim/gplaces/CloudGPlaces.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/PagingConformance.h"

namespace nephora::gplaces {
namespace {

using test::FakeReply;
using test::GPlacesPreset;

// Each test gets a fresh fake host with the Places preset and a new component; the key "k&y" holds
// an ampersand, so every request must percent-encode it as "k%26y" to keep it a single query
// value.
class GPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override { FPlaces->App()->SetKey("k&y"); }

  // Every request carries the one header, no token, and the key.
  void TearDown() override {
    // TearDown runs after each test body, so these checks cover every request that the test sent,
    // failing ones included.
    for (const test::RecordedRequest& r : FFake.Requests()) {
      SCOPED_TRACE(r.Target);
      // Only the Authorization and Content-Type lines are compared, and only Content-Type may
      // appear, which proves that no token is sent.
      EXPECT_EQ(test::ServiceHeaderLines(r, {"Authorization", "Content-Type"}),
                std::vector<std::string>{"Content-Type: application/json"});
      EXPECT_NE(r.Target.find("&key=k%26y"), std::string::npos);
    }
  }

  test::FakeService FFake{GPlacesPreset::Options()};
  std::unique_ptr<TWexGPlaces> FPlaces = MakeComponent<TWexGPlaces>();
};

// The point's latitude goes first, with "." whatever the format settings; "&types=" always.
TEST_F(GPlacesTest, SearchNearbyAddress) {
  // SearchNearby takes the longitude first, yet the query writes the latitude first: (4.35, 50.85)
  // becomes "location=50.85,4.35".
  const std::string target =
      std::string(GPlacesPreset::Nearby) + "?location=50.85,4.35&radius=500&types=&key=k%26y";
  // Two replies are queued on one target, one for each of the next two calls; the first carries
  // status ZERO_RESULTS and the search still answers true.
  FFake.On("GET", target)
      .Reply(FakeReply::Json(200, R"({"results": [], "status": "ZERO_RESULTS"})"))
      .Reply(FakeReply::Json(200, R"({"results": []})"));
  FFake.On("GET", std::string(GPlacesPreset::Nearby) +
                      "?location=-33.8670522,151.1957362&radius=500&types=caf%C3%A9%20bar&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"results": []})"));
  EXPECT_TRUE(FPlaces->SearchNearby(4.35, 50.85, ""));
  {
    // Under decimal-comma settings the call must still match the target with ".", so the
    // coordinates are formatted apart from the format settings.
    const test::ScopedFormatSettings comma(test::DecimalCommaSettings());
    EXPECT_TRUE(FPlaces->SearchNearby(4.35, 50.85, ""));
  }
  // The type is sent UTF-8 and percent-encoded: é becomes %C3%A9 and the space becomes %20.
  EXPECT_TRUE(FPlaces->SearchNearby(151.1957362, -33.8670522, "caf\xC3\xA9 bar"));
}

TEST_F(GPlacesTest, SearchByTextSendsTheTypeOnlyWhenSet) {
  // "pizza & beer?" is encoded as "pizza%20%26%20beer%3F", and with no type the query ends at the
  // key.
  FFake.On("GET", std::string(GPlacesPreset::Text) + "?query=pizza%20%26%20beer%3F&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"results": [{"name": "A"}]})"));
  // A type is added after the key as "&type=", with "#" encoded as %23.
  FFake.On("GET", std::string(GPlacesPreset::Text) +
                      "?query=pizza%20%26%20beer%3F&key=k%26y&type=restaurant%23")
      .Reply(FakeReply::Json(200, R"({"results": [{"name": "B"}, {"name": "C"}]})"));
  EXPECT_TRUE(FPlaces->SearchByText("pizza & beer?", ""));
  EXPECT_EQ(FPlaces->Items()->Count(), 1);
  EXPECT_TRUE(FPlaces->SearchByText("pizza & beer?", "restaurant#"));
  EXPECT_EQ(FPlaces->Items()->Count(), 2) << "each search refills Items";
}

// The reader, one result at a time: what is absent, the opening hours, photos and types.
TEST_F(GPlacesTest, ResultsReader) {
  std::string result;
  // Serve answers every nearby search with the current contents of result spliced into the results
  // array, so each case only sets result before it searches.
  FFake.On("GET", GPlacesPreset::Nearby).Serve([&](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"results": [)" + result + "]}");
  });
  const struct Case {
    const char* name;
    std::string json;
    std::function<void(const TGPlacesItem&)> check;
  } cases[] = {
      {"all members",
       R"({"name": "Caf\u00e9", "icon": "https://i/x.png", "place_id": "P1", "vicinity": "Here",
           "rating": 4.5, "geometry": {"location": {"lat": 50.8503, "lng": -4.3517}}})",
       [](const TGPlacesItem& p) {
         EXPECT_EQ(p.Title, "Caf\xC3\xA9");
         EXPECT_EQ(p.Icon, "https://i/x.png");
         EXPECT_EQ(p.PlaceId, "P1");
         EXPECT_EQ(p.Vicinity, "Here");
         // The numeric rating 4.5 is kept as the string "4.5".
         EXPECT_EQ(p.Rating, "4.5");
         EXPECT_DOUBLE_EQ(p.Lat, 50.8503);
         EXPECT_DOUBLE_EQ(p.Long, -4.3517);
         EXPECT_FALSE(p.Open);
       }},
      {"no rating", R"({"name": "x"})",
       [](const TGPlacesItem& p) {
         // A missing rating reads as "/", while a record that was never read holds "".
         EXPECT_EQ(p.Rating, "/");
         EXPECT_EQ(p.Lat, 0);
         EXPECT_EQ(p.Photos()->Count(), 0);
         EXPECT_EQ(p.Types()->Count(), 0);
       }},
      {"hours without open_now", R"({"opening_hours": {"weekday_text": []}})",
       [](const TGPlacesItem& p) { EXPECT_FALSE(p.Open); }},
      {"open now", R"({"opening_hours": {"open_now": true}})",
       [](const TGPlacesItem& p) { EXPECT_TRUE(p.Open); }},
      {"closed now", R"({"opening_hours": {"open_now": false}})",
       [](const TGPlacesItem& p) { EXPECT_FALSE(p.Open); }},
      {"photos", R"({"photos": [{"photo_reference": "r1"}, {"height": 3}, {"photo_reference": "r3"}]})",
       [](const TGPlacesItem& p) {
         ASSERT_EQ(p.Photos()->Count(), 3);
         EXPECT_EQ(p.Photos()->Items(0)->Reference, "r1");
         // A photo without a reference still counts as a photo, with an empty reference.
         EXPECT_EQ(p.Photos()->Items(1)->Reference, "");
         EXPECT_EQ(p.Photos()->Items(2)->Reference, "r3");
       }},
      {"types with escapes", R"({"types": ["cafe", "say \"hi\"", "caf\u00e9\\bar"]})",
       [](const TGPlacesItem& p) {
         ASSERT_EQ(p.Types()->Count(), 3);
         EXPECT_EQ(p.Types()->Strings(0), "cafe");
         EXPECT_EQ(p.Types()->Strings(1), "say \"hi\"");
         EXPECT_EQ(p.Types()->Strings(2), "caf\xC3\xA9\\bar");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    result = c.json;
    ASSERT_TRUE(FPlaces->SearchNearby(1, 2, ""));
    ASSERT_EQ(FPlaces->Items()->Count(), 1);
    c.check(*FPlaces->Items()->Items(0));
  }
  // A coordinate that is no number fails the whole search: no place of it is kept.
  result = R"({"name": "first"}, {"geometry": {"location": {"lat": "north", "lng": 1}}})";
  EXPECT_FALSE(FPlaces->SearchNearby(1, 2, ""));
  EXPECT_EQ(FPlaces->TCloudBase::LastError(), kInvalidServerResponse);
  EXPECT_NE(FPlaces->LastErrorText().find("north"), std::string::npos) << FPlaces->LastErrorText();
  // The single place kept is the one from the last case, "types with escapes", which is why it has
  // three types.
  ASSERT_EQ(FPlaces->Items()->Count(), 1) << "the places of the search before stay";
  EXPECT_EQ(FPlaces->Items()->Items(0)->Types()->Count(), 3);
}

// The next page is asked on the path of the search that gave its token.
TEST_F(GPlacesTest, NextPageAfterEachKindOfSearch) {
  // SearchNearby(1, 2) is longitude 1 and latitude 2, hence "location=2,1".
  FFake.On("GET", std::string(GPlacesPreset::Nearby) + "?location=2,1&radius=500&types=&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"next_page_token": "n/1", "results": [{"name": "a"}]})"));
  // The next page carries only the token and the key, on the Nearby path that gave the token;
  // "n/1" is encoded as "n%2F1".
  FFake.On("GET", std::string(GPlacesPreset::Nearby) + "?pagetoken=n%2F1&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"results": [{"name": "b"}]})"));
  FFake.On("GET", std::string(GPlacesPreset::Text) + "?query=q&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"next_page_token": "t1", "results": [{"name": "c"}]})"));
  // This page names "t1" again, the token that asked for it, so the paging stops with an error
  // here.
  FFake.On("GET", std::string(GPlacesPreset::Text) + "?pagetoken=t1&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"next_page_token": "t1", "results": [{"name": "d"}]})"));

  EXPECT_TRUE(FPlaces->SearchNearby(1, 2, ""));
  EXPECT_TRUE(FPlaces->HasNextPage());
  FPlaces->GetNextPlacesPage();
  // A next page adds its places to those already held rather than replacing them.
  ASSERT_EQ(FPlaces->Items()->Count(), 2);
  EXPECT_EQ(FPlaces->Items()->Items(1)->Title, "b");
  EXPECT_FALSE(FPlaces->HasNextPage());

  // A token that repeats ends the paging with an error; the page naming it is not kept.
  EXPECT_TRUE(FPlaces->SearchByText("q", ""));
  EXPECT_TRUE(FPlaces->HasNextPage());
  EXPECT_THROW(FPlaces->GetNextPlacesPage(), EListingError);
  ASSERT_EQ(FPlaces->Items()->Count(), 1);
  EXPECT_EQ(FPlaces->Items()->Items(0)->Title, "c");
}

// A next page refused, cut short or not read raises; the places and the next page stay as
// they were, so the page can be asked for again.
TEST_F(GPlacesTest, AFailingNextPageRaisesAndKeepsThePlaces) {
  const std::string next = std::string(GPlacesPreset::Text) + "?pagetoken=t1&key=k%26y";
  FakeReply cut = FakeReply::Json(200, R"({"results": [{"name": "cut"}]})");
  // CloseAfter makes this 200 reply end early, which is the "cut short" case.
  cut.CloseAfter = 12;
  const struct Case {
    const char* name;
    FakeReply reply;
  } cases[] = {
      {"refused", FakeReply::Json(200, R"({"error_message": "Invalid request.", "results": []})")},
      {"cut short", cut},
      {"a coordinate that is no number",
       FakeReply::Json(200, R"({"results": [{"name": "d"}, {"geometry": {"location":)"
                            R"( {"lat": "north", "lng": 1}}}]})")},
  };
  FFake.On("GET", std::string(GPlacesPreset::Text) + "?query=q&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"next_page_token": "t1", "results": [{"name": "c"}]})"));
  // The three failing replies are consumed in order by the three failing calls below, and the good
  // reply is served only on the fourth call.
  auto& route = FFake.On("GET", next);
  for (const Case& c : cases) route.Reply(c.reply);
  route.Reply(FakeReply::Json(200, R"({"results": [{"name": "d"}]})"));
  ASSERT_TRUE(FPlaces->SearchByText("q", ""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each failure raises, yet the one place and the token survive, so the same page can be asked
    // for again.
    EXPECT_THROW(FPlaces->GetNextPlacesPage(), Exception);
    ASSERT_EQ(FPlaces->Items()->Count(), 1);
    EXPECT_TRUE(FPlaces->HasNextPage());
  }
  // The fourth call gets the good page, which has no token, so the paging ends there.
  FPlaces->GetNextPlacesPage();
  ASSERT_EQ(FPlaces->Items()->Count(), 2);
  EXPECT_EQ(FPlaces->Items()->Items(1)->Title, "d");
  EXPECT_FALSE(FPlaces->HasNextPage());
}

// A refused search answers false and changes nothing but the service's message: the places,
// the next page and its path stay those of the search before.
TEST_F(GPlacesTest, RefusedSearchKeepsThePlacesAndTheToken) {
  // Four replies for the four searches below, in order: a success with a token, a refusal, a 502
  // HTML page and an empty success.
  FFake.On("GET", std::string(GPlacesPreset::Text) + "?query=q&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"next_page_token": "t1", "results": [{"name": "c"}]})"))
      .Reply(FakeReply::Json(200, R"({"error_message": "The provided API key is invalid.",)"
                                  R"( "results": [{"name": "x"}], "status": "REQUEST_DENIED"})"))
      .Reply(FakeReply::Text(502, "<html>Bad gateway</html>", "text/html"))
      .Reply(FakeReply::Json(200, R"({"results": []})"));
  EXPECT_TRUE(FPlaces->SearchByText("q", ""));
  EXPECT_TRUE(FPlaces->HasNextPage());
  // The refusal comes with HTTP 200 and even lists a place "x", but that place is not kept.
  EXPECT_FALSE(FPlaces->SearchByText("q", ""));
  // The member LastError holds the service's error_message, while TCloudBase::LastError() holds
  // the code, which is kInvalidServerResponse for a refusal sent with HTTP 200.
  EXPECT_EQ(FPlaces->LastError, "The provided API key is invalid.");
  EXPECT_EQ(FPlaces->TCloudBase::LastError(), kInvalidServerResponse);
  // rfind with position 0 tests only whether the error text starts with this prefix.
  EXPECT_EQ(FPlaces->LastErrorText().rfind("Listing refused (HTTP 200): {\"error_message\"", 0), 0u)
      << FPlaces->LastErrorText();
  ASSERT_EQ(FPlaces->Items()->Count(), 1);
  EXPECT_EQ(FPlaces->Items()->Items(0)->Title, "c");
  EXPECT_TRUE(FPlaces->HasNextPage());
  // The 502 body is HTML, so there is no error_message to read: the member keeps the previous
  // message and the code becomes 502.
  EXPECT_FALSE(FPlaces->SearchByText("q", ""));
  EXPECT_EQ(FPlaces->LastError, "The provided API key is invalid.") << "no object: kept";
  EXPECT_EQ(FPlaces->TCloudBase::LastError(), 502);
  EXPECT_EQ(FPlaces->Items()->Count(), 1);
  // A successful empty search clears the message, replaces the places with none and drops the
  // token.
  EXPECT_TRUE(FPlaces->SearchByText("q", ""));
  EXPECT_EQ(FPlaces->LastError, "");
  EXPECT_EQ(FPlaces->Items()->Count(), 0);
  EXPECT_FALSE(FPlaces->HasNextPage());
}

TEST_F(GPlacesTest, DetailsTwiceReplaceTheAddressParts) {
  FFake.On("GET", std::string(GPlacesPreset::Text) + "?query=q&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"results": [{"place_id": "P 1"}, {"place_id": "P2"}]})"));
  const FakeReply details = FakeReply::Json(
      200, R"({"result": {"formatted_address": "Grand-Place 1, Bruxelles", "address_components":)"
           R"( [{"long_name": "1"}, {"long_name": "Grand-Place"}], "international_phone_number":)"
           R"( "+32 2 000", "website": "https://x.test/"}, "status": "OK"})");
  FFake.On("GET", std::string(GPlacesPreset::Details) + "?placeid=P%201&key=k%26y")
      .Reply(details)
      .Reply(details)
      .Reply(FakeReply::Json(200, R"({"error_message": "gone", "status": "NOT_FOUND"})"));
  ASSERT_TRUE(FPlaces->SearchByText("q", ""));
  TGPlacesItem* place = FPlaces->Items()->Items(0);
  TGPlacesItem* other = FPlaces->Items()->Items(1);
  // GetDetails fills the place it is given and returns it, whatever item it is called on; these
  // two calls consume the two details replies.
  EXPECT_EQ(other->GetDetails(place), place);
  EXPECT_EQ(place->GetDetails(place), place);
  EXPECT_EQ(place->Address()->FormattedAddress, "Grand-Place 1, Bruxelles");
  EXPECT_EQ(place->Address()->Parts()->Count(), 2);
  EXPECT_EQ(place->Address()->Parts()->Strings(1), "Grand-Place");
  EXPECT_EQ(place->Phone, "+32 2 000");
  EXPECT_EQ(place->Website, "https://x.test/");
  // The third reply is NOT_FOUND, and there are still 2 parts, not 4, so the second details call
  // replaced the parts rather than appending to them.
  place->GetDetails(place);
  EXPECT_EQ(place->Address()->Parts()->Count(), 2) << "an error reply changes nothing";

  TGPlacesItems loose;  // held by no component
  // A place in a list held by no component has no component to send through, and GetDetails raises
  // EInvalidCast.
  EXPECT_THROW(loose.Add()->GetDetails(place), EInvalidCast);
}

TEST_F(GPlacesTest, AutocompleteGivesTheFirstDescription) {
  FFake.On("GET", std::string(GPlacesPreset::Autocomplete) + "?input=pizza%20near%20par&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"predictions": [{"description": "pizza near Paris"},)"
                                  R"( {"description": "pizza near Parma"}]})"))
      .Reply(FakeReply::Json(200, R"({"predictions": [], "status": "ZERO_RESULTS"})"))
      .Reply(FakeReply::Json(200, R"({"predictions": [{"description": "x"}, 7]})"));
  // Only the first prediction's description is returned.
  EXPECT_EQ(FPlaces->Autocomplete("pizza near par"), "pizza near Paris");
  // No predictions gives an empty string.
  EXPECT_EQ(FPlaces->Autocomplete("pizza near par"), "");
  // A prediction that is not an object, here 7, raises EConvertError.
  EXPECT_THROW(FPlaces->Autocomplete("pizza near par"), EConvertError);
}

// The requests that read one reply report a reply refused, cut short, no listing or an empty
// object: the search answers false with LastError and keeps the places, the next page and its
// path; the completion raises.
TEST_F(GPlacesTest, OneRequestListingsFailWhole) {
  using Listing = test::OneRequestListing<TWexGPlaces>;
  // Each listing names a call and its route, an action that returns the error text, and a summary
  // of what the component holds, so the harness can compare that summary before and after each
  // failure.
  const std::vector<Listing> listings = {
      {"search", "GET", GPlacesPreset::Text,
       [](TWexGPlaces& C) {
         const bool listed = C.SearchByText("q", "");
         // Either the search listed, or it left a nonzero code in the base's LastError.
         EXPECT_TRUE(listed || C.TCloudBase::LastError() != 0);
         return test::FalseListingError(C, listed);
       },
       [](TWexGPlaces& C) {
         // The "more:" prefix puts the next-page state into the summary, so a lost token shows up
         // as a change.
         std::string held = C.HasNextPage() ? "more:" : "";
         for (const TGPlacesItem* place : *C.Items()) held += place->Title + ";";
         return held;
       }},
      {"completion", "GET", GPlacesPreset::Autocomplete,
       [](TWexGPlaces& C) { return test::ListingError([&] { C.Autocomplete("q"); }); },
       [](TWexGPlaces&) { return std::string("nothing held"); }},
  };
  FFake.On("GET", std::string(GPlacesPreset::Nearby) + "?location=2,1&radius=500&types=&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"next_page_token": "n", "results": [{"name": "held"}]})"));
  ASSERT_TRUE(FPlaces->SearchNearby(1, 2, ""));
  test::ExpectOneRequestListingsFailWhole(*FPlaces, FFake, listings);
  // The next page is still that of the search before, on its path.
  FFake.On("GET", std::string(GPlacesPreset::Nearby) + "?pagetoken=n&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"results": [{"name": "next"}]})"));
  // It succeeds against the Nearby route, so neither the token nor its path was replaced by the
  // failed text search.
  FPlaces->GetNextPlacesPage();
  EXPECT_EQ(FPlaces->Items()->Count(), 2);
}

TEST(GPlacesRecords, CopiesOfPlacesAndWritingItems) {
  TGPlacesItems source;
  TGPlacesItem* place = source.Add();
  // A new item must hold its declared defaults before any member is set.
  test::ExpectDeclaredDefaultsHeld(*place);
  EXPECT_EQ(place->Rating, "");
  place->PlaceId = "P";
  place->Title = "T";
  place->Lat = 1.5;
  place->Long = -2.5;
  place->Icon = "i";
  place->Open = true;
  place->Vicinity = "v";
  place->Rating = "4";
  place->Phone = "p";
  place->Website = "w";
  place->Photos()->Add()->Reference = "r";
  place->Types()->Add("cafe");
  place->Address()->FormattedAddress = "f";
  place->Address()->Parts()->Add("part");

  auto places = MakeComponent<TWexGPlaces>();
  // SetItems copies each source item into the component's own list; the copy below belongs to the
  // component, as GPlaces() shows.
  places->SetItems(&source);
  ASSERT_EQ(places->Items()->Count(), 1);
  const TGPlacesItem* copy = places->Items()->Items(0);
  EXPECT_EQ(copy->PlaceId, "P");
  EXPECT_EQ(copy->Title, "T");
  EXPECT_EQ(copy->Lat, 1.5);
  EXPECT_EQ(copy->Long, -2.5);
  EXPECT_EQ(copy->Icon, "i");
  EXPECT_TRUE(copy->Open);
  EXPECT_EQ(copy->Vicinity, "v");
  EXPECT_EQ(copy->Rating, "4");
  EXPECT_EQ(copy->Phone, "p");
  EXPECT_EQ(copy->Website, "w");
  ASSERT_EQ(copy->Photos()->Count(), 1);
  EXPECT_EQ(copy->Photos()->Items(0)->Reference, "r");
  // String lists are compared through their Text.
  EXPECT_EQ(copy->Types()->Text(), place->Types()->Text());
  EXPECT_EQ(copy->Address()->FormattedAddress, "f");
  EXPECT_EQ(copy->Address()->Parts()->Text(), place->Address()->Parts()->Text());
  EXPECT_EQ(copy->GPlaces(), places.get());
}

TEST(GPlacesComponent, Defaults) {
  auto places = MakeComponent<TWexGPlaces>();
  EXPECT_EQ(places->Version(), "1.0.2.0");
  EXPECT_EQ(places->Scopes()->Count(), 3) << "the account base's scopes";
  EXPECT_EQ(places->LastError, "");
}

// A search pages by cursor, one page per call: the caller asks for the next page while
// HasNextPage. The search reads the first page whole and keeps it, so the suite's first page
// holds the place of its whole listing: the failing later page must add nothing to it and
// take nothing from it.
struct GPlacesPaging : test::OneRoutePaging<GPlacesPaging> {
  using Component = TWexGPlaces;
  static test::FakeService::Options Fake() { return GPlacesPreset::Options(); }
  static void SignIn(Component&) {}
  static constexpr const char* Method = "GET";
  static constexpr const char* ItemsMember = "results";
  static std::string Route() { return GPlacesPreset::Text; }
  // Builds a one-result page named Id, with a next_page_token only when Next is not empty.
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(
        200, R"({"results": [{"name": ")" + Id + R"("}])" +
                 (Next.empty() ? "" : R"(, "next_page_token": ")" + Next + "\"") + "}");
  }
  static void ScriptLaterPage(test::FakeService& F, const std::string& Next, FakeReply Later) {
    // The first search gets the page "kept" with the token Next, and the request for the next page
    // gets Later.
    F.On(Method, Route()).Reply(Page("kept", Next)).Reply(std::move(Later));
  }
  static std::string Next() { return "p2"; }
  static std::string List(Component& C) {
    return test::ListingError([&] {
      // A false search is turned into an exception carrying LastErrorText, so that ListingError
      // reports it like a failed page.
      if (!C.SearchByText("q", "")) throw Exception(C.LastErrorText());
      // At most ten more pages, so a token that never ends cannot loop without end.
      for (int i = 0; C.HasNextPage() && i < 10; ++i) C.GetNextPlacesPage();
    });
  }
  static std::string Held(Component& C) {
    std::string names;
    for (const TGPlacesItem* place : *C.Items()) names += place->Title + ";";
    return names;
  }
};

}  // namespace
}  // namespace nephora::gplaces

namespace nephora::test {
// Runs the shared paging conformance suite against the Places component through the GPlacesPaging
// traits.
NEPHORA_CONFORMANCE(GPlaces, PagingConformance, gplaces::GPlacesPaging);
}  // namespace nephora::test
