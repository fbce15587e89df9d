/*
 * Drives the Facebook component's Graph operations against FacebookGraphFake and checks both sides
 * of each call: the request it sends (method, address, bearer token, form body) and what it
 * returns or leaves in its collections. The fixture gives every test a component with the user
 * token UT and profile ID 42, plus a page p1 holding token PT and a group g1, each read from JSON
 * the way the operations read records. Each test scripts its replies before calling. The fake's
 * destructor fails the test for any scripted reply left unused. The fake answers 400 to any
 * address carrying access_token= (except /logout.php), so the expected targets also show that
 * tokens travel only in headers and bodies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FacebookGraphFake.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/values/DateUtils.h"
#include "social/SocialPaging.h"
#include "social/facebook/CloudFacebook.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/PagingConformance.h"
#include "support/WithTokens.h"

namespace nephora::facebook {
namespace {

using test::FakeReply;
using FacebookTestComponent = test::WithTokens<TWexFacebook>;

// Fields the user feed asks for. Unlike kPageFeedSelector, it has no likes; the group feed case
// expects the page selector too.
constexpr const char* kUserFeedSelector =
    "message,id,picture,link,name,caption,description,created_time,updated_time,story,object_id,"
    "comments,to,from";
constexpr const char* kPageFeedSelector =
    "message,id,picture,link,name,caption,description,created_time,updated_time,story,object_id,"
    "likes,comments,to,from";

// A feed reply with two items, the first with nested likes, comments and addressees.
constexpr const char* kTwoFeedItems =
    R"({"data":[{"id":"a","message":"one","from":{"id":"5","name":"Ann"},
       "likes":{"data":[{"id":"6","name":"Bo"}]},"comments":{"data":[{"id":"c1","message":"ok"}]},
       "to":{"data":[{"id":"7"}]}},{"id":"b","story":"two"}]})";

// Joins the feed's item IDs with commas, in feed order. An empty feed gives the empty string, so a
// result ending in "0:" means the feed was cleared.
std::string FacebookFeedIDs(const TFeed& Feed) {
  std::string ids;
  for (const TFeedItem* item : Feed) ids += (ids.empty() ? "" : ",") + item->FeedItem()->ID;
  return ids;
}

// A record read from JSON, the way the operations fill them.
template <class R>
std::unique_ptr<R> FacebookRecord(const std::string& Json) {
  // Fills a fresh record through FromJSON from the parsed text; the caller owns the returned
  // record.
  auto record = std::make_unique<R>();
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Json);
  record->FromJSON(dynamic_cast<const TJSONObject*>(value.get()));
  return record;
}

class FacebookOps : public ::testing::Test {
 protected:
  void SetUp() override {
    // Routes in these tests are built on these two values: UT is the expected bearer, and 42 is
    // the ID in paths such as /42/feed.
    fb_->SetTokens("UT");
    fb_->Profile()->ID = "42";
  }

 public:  // the request table's cases reach them
  // Public so the lambdas in the case table can reach page_ and group_ through their FacebookOps
  // reference; the request table's loop replaces fb_ for every case.
  std::unique_ptr<FacebookTestComponent> fb_ = MakeComponent<FacebookTestComponent>();
  std::unique_ptr<TFacebookPage> page_ =
      FacebookRecord<TFacebookPage>(R"({"id":"p1","access_token":"PT","name":"Shop"})");
  std::unique_ptr<TFacebookGroup> group_ = FacebookRecord<TFacebookGroup>(R"({"id":"g1"})");
};

// One request per case: its address, its bearer token, its body, and what the call gave.
TEST_F(FacebookOps, RequestsCarryTheirAddressTokenAndBody) {
  // The since case converts a local time to Unix seconds, so the zone fixes the number it expects.
  test::ScopedTimeZone zone("Europe/Brussels");
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::string reply;
    // Runs the operation on the component and the fixture, and folds what it gave into one string
    // that is compared with result.
    std::function<std::string(FacebookTestComponent&, FacebookOps&)> run;
    std::string target;
    std::string bearer;
    std::string body;
    std::string result;
  } const cases[] = {
      {"user feed", "GET", "/42/feed", kTwoFeedItems,
       [](FacebookTestComponent& c, FacebookOps&) {
         // The old item must be gone afterwards: a read from offset 0 replaces the feed, which
         // gives "2:a,b".
         c.Profile()->Feed()->Add()->ID = "old";
         const int n = c.GetFeed(c.Profile(), 25, 0, 0);
         const TFacebookFeedItem* first = c.Profile()->Feed()->GetFeedItem(0);
         // Checks the first item's nested members. The sender name Ann, liker 6, comment text ok
         // and addressee 7 concatenate to Ann6ok7.
         return IntToStr(n) + ":" + FacebookFeedIDs(*c.Profile()->Feed()) + ":" +
                first->User()->FullName + first->Likes()->GetItemProfile(0)->ID +
                first->Comments()->GetObjectItem(0)->Text + first->ToUsers()->GetItemProfile(0)->ID;
       },
       std::string("/42/feed?fields=") + kUserFeedSelector + "&limit=25", "UT", "",
       "2:a,b:Ann6ok7"},
      {"page feed from an offset", "GET", "/p1/feed", kTwoFeedItems,
       [](FacebookTestComponent& c, FacebookOps& t) {
         t.page_->Feed()->Add()->ID = "old";
         // Asking 25 items from offset 50 is expected to send limit=75&offset=50. The read appends
         // to the page's feed instead of replacing it, so old stays first.
         const int n = c.GetFeed(t.page_.get(), 25, 50, 0);
         return IntToStr(n) + ":" + FacebookFeedIDs(*t.page_->Feed());
       },
       std::string("/p1/feed?fields=") + kPageFeedSelector + "&limit=75&offset=50", "UT", "",
       "2:old,a,b"},
      {"group feed", "GET", "/g1/feed", R"({"data":[{"id":"x"}]})",
       [](FacebookTestComponent& c, FacebookOps& t) {
         // The group's own feed is replaced. The profile's feed must not be touched by a group
         // read, so it keeps mine.
         t.group_->Feed()->Add()->ID = "old";
         c.Profile()->Feed()->Add()->ID = "mine";
         const int n = c.GetFeed(t.group_.get(), 10, 0, 0);
         return IntToStr(n) + ":" + FacebookFeedIDs(*t.group_->Feed()) + ":" +
                FacebookFeedIDs(*c.Profile()->Feed());
       },
       std::string("/g1/feed?fields=") + kPageFeedSelector + "&limit=10", "UT", "", "1:x:mine"},
      {"empty data clears", "GET", "/42/feed", R"({"data":[]})",
       [](FacebookTestComponent& c, FacebookOps&) {
         c.Profile()->Feed()->Add()->ID = "old";
         // A count of 0 sends no limit parameter, and an empty data array still clears the feed.
         const int n = c.GetFeed(c.Profile(), 0, 0, 0);
         return IntToStr(n) + ":" + FacebookFeedIDs(*c.Profile()->Feed());
       },
       std::string("/42/feed?fields=") + kUserFeedSelector, "UT", "", "0:"},
      {"an error raises and keeps the feed", "GET", "/42/feed", R"({"error":{"code":190}})",
       [](FacebookTestComponent& c, FacebookOps&) {
         c.Profile()->Feed()->Add()->ID = "old";
         // An error object in a 200 reply raises. Only the message up to its first closing
         // parenthesis is compared, and the old item survives.
         const std::string error = test::ListingError([&] { c.GetFeed(c.Profile(), 0, 0, 0); });
         return error.substr(0, error.find(')') + 1) + ":" + FacebookFeedIDs(*c.Profile()->Feed());
       },
       std::string("/42/feed?fields=") + kUserFeedSelector, "UT", "",
       "Listing refused (HTTP 200):old"},
      // 2021-01-02 04:04:05 in Brussels is 03:04:05 UTC.
      {"since as Unix seconds", "GET", "/42/feed", R"({"data":[]})",
       [](FacebookTestComponent& c, FacebookOps&) {
         // Worked number: 1609459200 (the start of 2021 UTC) plus 86400 for one day plus 11045 for
         // 03:04:05 gives since=1609556645.
         return IntToStr(c.GetFeed(c.Profile(), 5, 0, EncodeDateTime(2021, 1, 2, 4, 4, 5, 0)));
       },
       std::string("/42/feed?fields=") + kUserFeedSelector + "&limit=5&since=1609556645", "UT", "",
       "0"},
      {"comments", "GET", "/a_1/comments", R"({"data":[{"id":"c","message":"hi"}]})",
       [](FacebookTestComponent& c, FacebookOps&) {
         TFacebookFeedItem item;
         // The bare item carries only its ID, which becomes the path segment of /a_1/comments.
         item.ID = "a_1";
         const bool ok = c.GetComments(&item);  // before the lists are read
         return std::string(ok ? "true:" : "false:") + item.Comments()->GetObjectItem(0)->Text;
       },
       "/a_1/comments?fields=id,message,created_time,user_likes,from", "UT", "", "true:hi"},
      {"a user's likes are objects", "GET", "/42/likes", R"({"data":[{"id":"o","name":"Tea"}]})",
       [](FacebookTestComponent& c, FacebookOps&) {
         // A user's likes come back as objects read through GetObjectItem, while a comment's likes
         // below are profiles.
         const bool ok = c.GetLikes(c.Profile());  // before the lists are read
         return std::string(ok ? "true:" : "false:") + c.Profile()->Likes()->GetObjectItem(0)->Name;
       },
       "/42/likes?fields=id,name", "UT", "", "true:Tea"},
      {"a comment's likes are profiles", "GET", "/c9/likes", R"({"data":[{"id":"6","name":"Bo"}]})",
       [](FacebookTestComponent& c, FacebookOps&) {
         TFacebookComment comment;
         comment.ID = "c9";
         const bool ok = c.GetLikes(&comment);  // before the lists are read
         return std::string(ok ? "true:" : "false:") + comment.Likes()->GetItemProfile(0)->FullName;
       },
       "/c9/likes?fields=id,name", "UT", "", "true:Bo"},
      {"a page's fans with the page's token", "GET", "/p1/insights/page_fans",
       R"({"data":[{"values":[{"value":5},{"value":7}]},{"values":[]},
                   {"values":[{"value":"9"}]},{"values":[{"end_time":"x"}]},{"name":"n"}]})",
       [](FacebookTestComponent& c, FacebookOps& t) {
         // The insights request carries the page's own token PT as bearer and no query. The
         // expected 9 is the last value present, read from the string "9"; the empty values list
         // and the entries without a value do not override it.
         const bool ok = c.GetLikes(t.page_.get());  // before the lists are read
         return std::string(ok ? "true:" : "false:") + IntToStr(t.page_->Likes());
       },
       "/p1/insights/page_fans", "PT", "", "true:9"},
      {"post a message", "POST", "/me/feed", R"({"id":"42_1"})",
       [](FacebookTestComponent& c, FacebookOps&) { return c.Post("a b&c", "", ""); }, "/me/feed",
       "UT", "access_token=UT&message=a%20b%26c", "42_1"},
      {"post all fields as a page", "POST", "/me/feed", R"({"id":"p1_1"})",
       [](FacebookTestComponent& c, FacebookOps& t) {
         // Posting as a page still goes to /me/feed, but with PT as bearer and as body token. Link
         // and picture are percent-encoded in the form body, just as the plain post turns a space
         // into %20 and & into %26.
         return c.Post("m", "https://x.test/?a=1", "https://x.test/i.png", t.page_.get());
       },
       "/me/feed", "PT",
       "access_token=PT&message=m&link=https%3A%2F%2Fx.test%2F%3Fa%3D1&picture=https%3A%2F%2Fx."
       "test%2Fi.png",
       "p1_1"},
      {"post to no group", "POST", "/me/feed", R"({"id":"42_2"})",
       [](FacebookTestComponent& c, FacebookOps&) { return c.PostGroup("m", "l", nullptr); },
       "/me/feed", "UT", "access_token=UT&message=m&link=l", "42_2"},
      {"post to a group", "POST", "/g1/feed", R"({"error":{"code":200}})",
       [](FacebookTestComponent& c, FacebookOps& t) {
         // A null group posts to /me/feed; a group posts to its own /g1/feed. An empty message is
         // left out of the body, and an error object instead of an id gives the empty result,
         // shown as [].
         return "[" + c.PostGroup("", "l", t.group_.get()) + "]";
       },
       "/g1/feed", "UT", "access_token=UT&link=l", "[]"},
      {"profile info", "GET", "/77", R"({"id":"77","name":"Cy"})",
       [](FacebookTestComponent& c, FacebookOps&) {
         TFacebookProfile p;
         const bool ok = c.GetProfileInfo("77", &p);  // before the lists are read
         return std::string(ok ? "true:" : "false:") + p.FullName;
       },
       "/77?fields=email,name,first_name,last_name,middle_name,link,id,gender,birthday,website,"
       "relationship_status,timezone,locale,verified,updated_time,location,hometown,"
       "significant_other",
       "UT", "", "true:Cy"},
      {"friends of me", "GET", "/me/friends",
       R"({"data":[{"id":"6","name":"Bo","gender":"male"}],"summary":{"total_count":300}})",
       [](FacebookTestComponent& c, FacebookOps&) {
         // Reads the friends and takes the summary's total_count, 300, into FriendsCount. Gender
         // male is expected as 2 once cast to int.
         c.GetFriends("");
         const TFacebookProfile* f = c.FriendList()->GetItemProfile(0);
         return f->ID + f->FullName + IntToStr(static_cast<int>(f->Gender)) + ":" +
                IntToStr(c.FriendsCount);
       },
       "/me/friends?fields=id,name", "UT", "", "6Bo2:300"},
      {"albums of me", "GET", "/me/albums", R"({"data":[{"id":"a1","name":"Trip"}]})",
       [](FacebookTestComponent& c, FacebookOps&) {
         const bool ok = c.GetAlbums("");  // before the lists are read
         return std::string(ok ? "true:" : "false:") + c.Albums()->GetAlbumItem(0)->Title;
       },
       "/me/albums?fields=id,name,cover_photo,link,description,created_time,updated_time", "UT", "",
       "true:Trip"},
      {"image address", "GET", "/p9", R"({"id":"p9","source":"https://cdn.test/p9.jpg"})",
       [](FacebookTestComponent& c, FacebookOps&) { return c.GetImageURL("p9"); },
       "/p9?fields=id,source", "UT", "", "https://cdn.test/p9.jpg"},
      {"groups of the profile", "GET", "/42/groups",
       R"({"data":[{"id":"g","name":"G","privacy":"OPEN"}]})",
       [](FacebookTestComponent& c, FacebookOps&) {
         // GetGroups and GetPages put the fixture's profile ID 42 into the path and send no field
         // selector.
         const bool ok = c.GetGroups();  // before the lists are read
         return std::string(ok ? "true:" : "false:") + c.GroupList()->GetItemGroup(0)->Summary();
       },
       "/42/groups", "UT", "", "true:G"},
      {"pages of the profile", "GET", "/42/accounts",
       R"({"data":[{"id":"p","access_token":"PT2","tasks":["MANAGE"]}]})",
       [](FacebookTestComponent& c, FacebookOps&) {
         const bool ok = c.GetPages();  // before the lists are read
         // The page item keeps the access_token of its own element, PT2, not the user's UT.
         return std::string(ok ? "true:" : "false:") + c.PageList()->GetItemPage(0)->AccessToken();
       },
       "/42/accounts", "UT", "", "true:PT2"},
  };
  // Each case gets a fresh component and fake, so the fake's destructor checks at the end of the
  // iteration that the one scripted reply was used.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fb = MakeComponent<FacebookTestComponent>();
    fb->SetTokens("UT");
    fb->Profile()->ID = "42";
    // The swap puts the fresh component into fb_, where the lambda reaches it both directly and
    // through *this. The previous component stays in fb until the iteration ends.
    std::swap(fb_, fb);
    FacebookGraphFake graph;
    graph.On(c.method, c.path, FakeReply::Json(200, c.reply));
    EXPECT_EQ(c.run(*fb_, *this), c.result);
    // Every operation must send exactly one request; ASSERT stops the case before Request(0) could
    // read past the end.
    ASSERT_EQ(graph.RequestCount(), 1u);
    const test::RecordedRequest r = graph.Request(0);
    EXPECT_EQ(r.Method, c.method);
    EXPECT_EQ(r.Target, c.target);
    // The fake refuses any address carrying access_token=. The token is therefore checked here, in
    // the Authorization header, and for posts also in the body.
    EXPECT_EQ(r.Header("Authorization"), "Bearer " + c.bearer);
    EXPECT_EQ(r.Body, c.body);
    // Only requests that carry a body are expected to declare the form content type.
    if (!c.body.empty()) {
      EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    }
    // Cases add items to the feeds of the page and the group, so both are rebuilt to let the next
    // case see them as the fixture made them.
    page_ = FacebookRecord<TFacebookPage>(R"({"id":"p1","access_token":"PT","name":"Shop"})");
    group_ = FacebookRecord<TFacebookGroup>(R"({"id":"g1"})");
  }
}

// A feed page from an offset that is refused, cut short or not a feed is no end of the feed:
// it raises, and the feed keeps the items read before.
TEST_F(FacebookOps, AFailedFeedPageRaisesAndKeepsTheFeed) {
  // For each failing reply, a fresh fake scripts a good two-item page first and the failing one
  // second, so the second GetFeed call receives the failure.
  for (const test::FailingPage& failing : test::FailingPages()) {
    SCOPED_TRACE(failing.Name);
    FacebookGraphFake graph;
    graph.OnJson("GET", "/42/feed", kTwoFeedItems);
    graph.On("GET", "/42/feed", failing.Reply);
    // The first read fills the feed with a and b, which must survive the failed read that follows.
    ASSERT_EQ(fb_->GetFeed(fb_->Profile(), 2, 0, 0), 2);
    EXPECT_ANY_THROW(fb_->GetFeed(fb_->Profile(), 2, 2, 0));
    // The failing request is the second one, asking for two items from offset 2.
    EXPECT_EQ(graph.Request(1).Target,
              std::string("/42/feed?fields=") + kUserFeedSelector + "&limit=2&offset=2");
    EXPECT_EQ(FacebookFeedIDs(*fb_->Profile()->Feed()), "a,b");
  }
}

// Every listing of one request fails whole: a reply refused, cut short or that is not the
// listing (an empty object, a "data" that is no array, an element that is no object; the
// pictures pass such an element over) is reported (raised, false, or in LastError for the
// friends), and the collection keeps what the listing before left in it.
TEST_F(FacebookOps, EveryListingFailsWholeAndKeepsItsItems) {
  // These records outlive the loops and are captured by reference. Every iteration first reads a
  // one-item listing into them, so leftovers from the previous iteration are replaced before the
  // checks.
  TFacebookFeedItem item;
  item.ID = "f1";
  TFacebookComment comment;
  comment.ID = "c1";
  TFacebookAlbum album;
  album.ID = "a1";
  struct Listing {
    const char* name;
    const char* path;
    // Reads the listing: true when it ended whole.
    std::function<bool(FacebookTestComponent&)> read;
    std::function<int(FacebookTestComponent&)> count;
    // Set for the pictures only. They pass a non-object element over instead of failing, so the
    // element case is skipped for them.
    bool skipsOtherElements = false;
  } const listings[] = {
      {"feed", "/42/feed", [](auto& c) { return c.GetFeed(c.Profile(), 1, 0, 0) >= 0; },
       [](auto& c) { return c.Profile()->Feed()->Count(); }},
      {"comments", "/f1/comments", [&](auto& c) { return c.GetComments(&item); },
       [&](auto&) { return item.Comments()->Count(); }},
      {"likes of a user", "/42/likes", [](auto& c) { return c.GetLikes(c.Profile()); },
       [](auto& c) { return c.Profile()->Likes()->Count(); }},
      {"likes of a feed item", "/f1/likes", [&](auto& c) { return c.GetLikes(&item); },
       [&](auto&) { return item.Likes()->Count(); }},
      {"likes of a comment", "/c1/likes", [&](auto& c) { return c.GetLikes(&comment); },
       [&](auto&) { return comment.Likes()->Count(); }},
      {"friends", "/me/friends",
       [](auto& c) {
         // GetFriends reports through LastError rather than through a return value, so a zero
         // error code stands for a whole listing.
         c.GetFriends("");
         return c.LastError() == 0;
       },
       [](auto& c) { return c.FriendList()->Count(); }},
      {"groups", "/42/groups", [](auto& c) { return c.GetGroups(); },
       [](auto& c) { return c.GroupList()->Count(); }},
      {"pages", "/42/accounts", [](auto& c) { return c.GetPages(); },
       [](auto& c) { return c.PageList()->Count(); }},
      {"albums", "/me/albums", [](auto& c) { return c.GetAlbums(""); },
       [](auto& c) { return c.Albums()->Count(); }},
      {"pictures", "/a1/photos", [&](auto& c) { return c.GetPictures(&album); },
       [&](auto&) { return album.Pictures()->Count(); }, true},
  };
  std::vector<test::FailingPage> replies = test::FailingPages();
  // These extra replies are well-formed JSON with status 200 that still are no listing.
  replies.push_back({"an empty object", FakeReply::Json(200, "{}"), 0});
  replies.push_back({"data as an object", FakeReply::Json(200, R"({"data":{"id":"x"}})"), 0});
  replies.push_back(
      {"an element that is no object", FakeReply::Json(200, R"({"data":[{"id":"x"},7]})"), 0});
  for (const Listing& listing : listings) {
    for (const test::FailingPage& reply : replies) {
      // Recognises the non-object element reply by the text ,7] in its body.
      if (listing.skipsOtherElements && reply.Reply.Body.find(",7]") != std::string::npos) continue;
      SCOPED_TRACE(std::string(listing.name) + ", " + reply.Name);
      auto fb = MakeComponent<FacebookTestComponent>();
      fb->SetTokens("UT");
      fb->Profile()->ID = "42";
      FacebookGraphFake graph;
      // The first, good reply leaves one item named kept; the second reply is the failing one.
      graph.OnJson("GET", listing.path, R"({"data":[{"id":"kept"}]})");
      graph.On("GET", listing.path, reply.Reply);
      // whole stays false when the read throws, so a throw and a false return both count as a
      // failed listing.
      bool whole = false;
      ASSERT_TRUE(listing.read(*fb));
      ASSERT_EQ(listing.count(*fb), 1);
      try {
        whole = listing.read(*fb);
      } catch (const Exception&) {
      }
      EXPECT_FALSE(whole) << "a failed listing read as a whole one";
      // The failed read must neither clear nor add to the one item the good read left.
      EXPECT_EQ(listing.count(*fb), 1);
    }
  }
}

// The fake has no routes but still counts what reaches it, so the final count of 0 shows that
// every call returned before sending anything.
TEST_F(FacebookOps, CallsThatSendNothing) {
  FacebookGraphFake graph;
  // A null profile gives false, and an empty image ID gives the empty string.
  EXPECT_EQ(fb_->GetAlbums(static_cast<TFacebookProfile*>(nullptr)), false);
  EXPECT_EQ(fb_->GetImageURL(""), "");
  // With an empty user token no post is sent, even for a page that holds PT.
  fb_->SetTokens("");
  EXPECT_EQ(fb_->Post("m", "", ""), "");
  EXPECT_EQ(fb_->Post("m", "", "", page_.get()), "");  // a page's token alone is not enough
  EXPECT_EQ(fb_->PostGroup("m", "", group_.get()), "");
  // An empty profile ID makes GetGroups and GetPages throw. The inner catch checks the message,
  // then rethrows so that EXPECT_THROW still sees the exception.
  fb_->Profile()->ID = "";
  EXPECT_THROW(
      {
        try {
          fb_->GetGroups();
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), "No profile ID set. Call GetUserInfo first");
          throw;
        }
      },
      Exception);
  EXPECT_THROW(fb_->GetPages(), Exception);
  EXPECT_EQ(graph.RequestCount(), 0u);
}

TEST_F(FacebookOps, GetPagesWorksOnceGetUserInfoFilledTheProfile) {
  // Clears the fixture's ID so GetPages first throws without sending. The /42/accounts reply is
  // used only after GetUserInfo fills ID 42 from /me, and both replies must be used or the fake's
  // destructor fails the test.
  fb_->Profile()->ID = "";
  FacebookGraphFake graph;
  graph.On("GET", "/me", FakeReply::Json(200, R"({"id":"42","name":"Ann"})"));
  graph.On("GET", "/42/accounts", FakeReply::Json(200, R"({"data":[{"id":"p"}]})"));
  EXPECT_THROW(fb_->GetPages(), Exception);
  fb_->GetUserInfo();
  EXPECT_EQ(fb_->Profile()->FullName, "Ann");
  EXPECT_TRUE(fb_->GetPages());
  EXPECT_EQ(fb_->PageList()->Count(), 1);
}

TEST_F(FacebookOps, ErrorRepliesChangeNothing) {
  FacebookGraphFake graph;
  fb_->Profile()->FullName = "Ann";
  // A 400 reply makes GetProfileInfo return false and leaves the profile's name as it was.
  graph.On("GET", "/nope", FakeReply::Json(400, R"({"error":{"message":"Unknown path"}})"));
  TFacebookProfile* profile = fb_->Profile();
  EXPECT_FALSE(fb_->GetProfileInfo("nope", profile));
  EXPECT_EQ(profile->FullName, "Ann");

  fb_->FriendList()->Add()->ID = "kept";
  fb_->FriendsCount = 3;
  // Four replies served as JSON text, none of them a listing: an error object, an empty body, a
  // listing preceded by a space, and an array. Each must leave the kept friend and the count 3,
  // and must set LastError to kInvalidServerResponse.
  for (const char* reply : {R"({"error":{"code":1}})", "", " {\"data\":[]}", "[1]"}) {
    SCOPED_TRACE(reply);
    graph.On("GET", "/me/friends", FakeReply::Text(200, reply, "application/json"));
    fb_->GetFriends("");
    EXPECT_EQ(fb_->FriendList()->Count(), 1);
    EXPECT_EQ(fb_->FriendsCount, 3);
    EXPECT_EQ(fb_->LastError(), kInvalidServerResponse);
  }
  // A summary without a decimal total fails the listing whole: the friends stay too.
  graph.On(
      "GET", "/me/friends",
      FakeReply::Json(200, R"({"data":[{"id":"1"},{"id":"2"}],"summary":{"total_count":"x"}})"));
  // The two good items do not count: a non-decimal total_count fails the whole listing, and
  // LastErrorText names the bad value x.
  fb_->GetFriends("");
  EXPECT_EQ(fb_->FriendList()->Count(), 1);
  EXPECT_EQ(fb_->FriendsCount, 3);
  EXPECT_NE(fb_->LastErrorText().find("x"), std::string::npos) << fb_->LastErrorText();

  // A page-fan value that is not a decimal integer raises as well.
  graph.On("GET", "/p1/insights/page_fans",
           FakeReply::Json(200, R"({"data":[{"values":[{"value":"1.5"}]}]})"));
  // A fan value of "1.5" makes GetLikes raise EConvertError.
  EXPECT_THROW(fb_->GetLikes(page_.get()), EConvertError);
}

TEST_F(FacebookOps, ProfilePictureSizesAndNoToken) {
  struct Case {
    TFaceBookProfilePicture size;
    const char* type;
  } const cases[] = {
      {ppSquare, "square"}, {ppSmall, "small"}, {ppNormal, "normal"}, {ppLarge, "large"}};
  FacebookGraphFake graph;
  // One reply is scripted per size because each read uses one up; the latest recorded request is
  // the one just sent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    graph.On("GET", "/42/picture",
             FakeReply::Json(200, R"({"data":{"url":"https://cdn.test/42.jpg","width":50}})"));
    EXPECT_EQ(fb_->GetProfilePicture("42", c.size), "https://cdn.test/42.jpg");
    const test::RecordedRequest r = graph.Request(graph.RequestCount() - 1);
    // The picture request asks for JSON instead of a redirect and carries no bearer header, even
    // though UT is set.
    EXPECT_EQ(r.Target, std::string("/42/picture?redirect=false&type=") + c.type);
    EXPECT_FALSE(r.HasHeader("Authorization"));
  }
  // A data member that is not an object gives the empty address.
  graph.On("GET", "/42/picture", FakeReply::Json(200, R"({"data":"none"})"));
  EXPECT_EQ(fb_->GetProfilePicture("42", ppSmall), "");
}

TEST_F(FacebookOps, AnAlbumListsAtMostAHundredPicturesFromOneRequest) {
  // Builds 101 picture objects, p0 to p100, followed by a string element and a paging next link.
  std::string reply = R"({"data":[)";
  for (int i = 0; i < 101; ++i) reply += R"({"id":"p)" + IntToStr(i) + R"("},)";
  reply += R"("not an object"],"paging":{"next":"https://graph.facebook.com/a1/photos?after=x"}})";
  FacebookGraphFake graph;
  graph.On("GET", "/a1/photos", FakeReply::Json(200, reply));
  TFacebookAlbum album;
  album.ID = "a1";
  album.Pictures()->Add()->ID = "old";
  // One request yields 100 pictures, p0 to p99, and replaces old. The next link is not followed,
  // so the fake counts a single request.
  EXPECT_TRUE(fb_->GetPictures(&album));
  ASSERT_EQ(album.Pictures()->Count(), 100);
  EXPECT_EQ(album.Pictures()->GetPictureItem(99)->ID, "p99");
  EXPECT_EQ(graph.RequestCount(), 1u);
}

}  // namespace
}  // namespace nephora::facebook
