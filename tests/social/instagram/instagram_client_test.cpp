#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "social/SocialPaging.h"
#include "social/instagram/CloudCustomInstagram.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::instagram {
namespace {

using test::FakeReply;
using test::InstagramPreset;
// The client with the reads of a photo's comments and likes opened for the tests.
class InstaProbe : public test::WithTokens<TWexCustomInstagram> {
 public:
  using TWexCustomInstagram::GetComments;
  using TWexCustomInstagram::GetLikes;
  using WithTokens::WithTokens;
};

constexpr const char* kNoMedia = R"({"meta":{"code":200},"data":[]})";
constexpr const char* kAUser = R"({"meta":{"code":200},"data":{"id":"42","username":"ann"}})";

class InstagramClient : public ::testing::Test {
 protected:
  void SetUp() override { ig_->SetTokens("AT-1"); }
  test::FakeService fake_{InstagramPreset::Options()};
  std::unique_ptr<InstaProbe> ig_ = MakeComponent<InstaProbe>();
};

TEST_F(InstagramClient, Defaults) {
  EXPECT_EQ(ig_->Scopes()->CommaText(),
            "likes,comments,relationships,basic,public_content,follower_list");
  EXPECT_EQ(ig_->App()->Service, "Instagram");
  EXPECT_EQ(ig_->Version(), "1.0.3.1");
  EXPECT_EQ(ig_->Photos()->Owner(), ig_.get());
  EXPECT_EQ(ig_->Users()->Owner(), ig_.get());
}

// Each read asks for its path and query (arguments encoded, coordinates with points under a
// comma-decimal setting), with the token in the query only; the log masks it.
TEST_F(InstagramClient, ReadAddresses) {
  test::TempFolder folder;
  ig_->Logging = true;
  ig_->LogFileName = folder.Path() + "/ig.log";
  struct Case {
    const char* target;
    std::function<void(TWexCustomInstagram&)> call;
    const char* reply = kNoMedia;
  } const cases[] = {
      {"/v1/users/self/feed?access_token=AT-1", [](auto& c) { c.GetFeed(0, "", ""); }},
      {"/v1/users/self/feed?access_token=AT-1&count=20&max_id=9_1&min_id=a%26b",
       [](auto& c) { c.GetFeed(20, "9_1", "a&b"); }},
      {"/v1/users/self/media/recent/?access_token=AT-1",
       [](auto& c) { c.GetMediaByUser("", -1, "", ""); }},
      {"/v1/users/12%2F3/media/recent/?access_token=AT-1&count=5&min_id=7",
       [](auto& c) { c.GetMediaByUser("12/3", 5, "", "7"); }},
      {"/v1/media/search/?lat=51.5&lng=-0.12&access_token=AT-1",
       [](auto& c) { c.GetMediaByLocation(51.5, -0.12); }},
      {"/v1/tags/sun%20set/media/recent/?access_token=AT-1&max_tag_id=x&min_tag_id=y",
       [](auto& c) { c.GetMediaByTag("sun set", "x", "y"); }},
      {"/v1/users/self/follows/?access_token=AT-1", [](auto& c) { c.GetFollowing(""); }},
      {"/v1/users/self/followed-by/?access_token=AT-1", [](auto& c) { c.GetFollowers(""); }},
      {"/v1/users/search?q=jo%20doe&access_token=AT-1", [](auto& c) { c.SearchUsers("jo doe"); }},
      {"/v1/tags/search?q=caf%C3%A9%20au%20lait&access_token=AT-1",
       [](auto& c) { c.SearchTags("caf\xC3\xA9 au lait"); }},
      {"/v1/users/self/?access_token=AT-1", [](auto& c) { c.GetProfile("", nullptr); }, kAUser},
      {"/v1/users/42/?access_token=AT-1", [](auto& c) { c.GetProfile("42", c.Profile()); }, kAUser},
      {"/v1/users/self/?access_token=AT-1", [](auto& c) { c.TestTokens(); }, kAUser},
  };
  {
    const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.target);
      fake_.On("GET", c.target).Reply(FakeReply::Json(200, c.reply));
      c.call(*ig_);
      const auto r = fake_.Requests().back();
      EXPECT_EQ(r.Target, c.target);
      EXPECT_FALSE(r.HasHeader("Authorization"));
    }
  }
  std::stringstream log;
  log << std::ifstream(ig_->LogFileName).rdbuf();
  EXPECT_NE(log.str().find("/v1/users/self/feed"), std::string::npos);
  EXPECT_EQ(log.str().find("AT-1"), std::string::npos);
}

// A page of three media items costs seven requests: the page, then each item's comments and
// likes, in order; every record is filled.
TEST_F(InstagramClient, AFeedOfThreeItemsCostsSevenRequests) {
  fake_.Play(InstagramPreset::Script("feed-three-items.txt"));
  EXPECT_TRUE(ig_->GetFeed(3, "", ""));
  ASSERT_EQ(fake_.RequestCount(), 7u);
  EXPECT_EQ(fake_.Request(1).Target, "/v1/media/m1/comments/?access_token=AT-1");
  EXPECT_EQ(fake_.Request(2).Target, "/v1/media/m1/likes/?access_token=AT-1");
  ASSERT_EQ(ig_->Photos()->Count(), 3);
  const TInstagramPhoto* first = ig_->Photos()->Items(0);
  EXPECT_EQ(first->Caption, "Beach day");
  EXPECT_EQ(first->From()->FullName, "Ann Example");
  EXPECT_EQ(first->Location()->Summary, "Brighton Beach");
  EXPECT_EQ(first->Tags()->CommaText(), "sun,sea");
  EXPECT_EQ(first->Images()->StandardRes()->URL, "https://scontent.cdninstagram.com/s1.jpg");
  EXPECT_TRUE(first->UserLikes);
  EXPECT_EQ(first->CommentsCount, 1);
  ASSERT_EQ(first->Comments()->Count(), 1);
  EXPECT_EQ(first->Comments()->Items(0)->Text, "Lovely & warm");
  EXPECT_EQ(first->Comments()->Items(0)->From()->UserName, "bo");
  ASSERT_EQ(first->Likes()->Count(), 2);
  EXPECT_EQ(first->Likes()->Items(1)->User()->UserName, "di");
  EXPECT_EQ(ig_->Photos()->Items(1)->Caption, "");
  EXPECT_EQ(ig_->Photos()->Items(1)->GetDisplayName(), "Item 1");
  EXPECT_EQ(ig_->Photos()->Items(2)->Likes()->Count(), 1);
}

// The more-pages flag needs a "pagination" object with "next_max_id"; a tag listing answers
// "next_max_tag_id". The photos are read either way.
TEST_F(InstagramClient, PagingFlagsAndTheNextTagPage) {
  struct Case {
    const char* name;
    const char* pagination;
    bool more;
    const char* nextTag;
  } const cases[] = {
      {"next page", R"(,"pagination":{"next_max_id":"9","next_max_tag_id":"T2"})", true, "T2"},
      {"no pagination", "", false, ""},
      {"pagination without next", R"(,"pagination":{"next_url":"x"})", false, ""},
      {"pagination null", R"(,"pagination":null)", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = std::string(R"({"data":[{"id":"a"}])") + c.pagination + "}";
    fake_.On("GET", "/v1/users/self/feed").Reply(FakeReply::Json(200, body));
    fake_.On("GET", "/v1/tags/x/media/recent/").Reply(FakeReply::Json(200, body));
    EXPECT_EQ(ig_->GetFeed(0, "", ""), c.more);
    EXPECT_EQ(ig_->Photos()->Count(), 1);
    EXPECT_EQ(ig_->GetMediaByTag("x", "", ""), c.nextTag);
  }
}

// Error objects (any status) and bodies that are not JSON fill nothing: the profile and the
// token test read nothing from them.
TEST_F(InstagramClient, ErrorRepliesFillNothing) {
  const char* error =
      R"({"meta":{"error_type":"OAuthAccessTokenException","code":400,"error_message":"bad"}})";
  for (const FakeReply& reply :
       {FakeReply::Json(400, error), FakeReply::Text(200, "<html>oops</html>"),
        FakeReply::Json(200, R"({"data":null})"), FakeReply::Json(200, R"([1,2])")}) {
    SCOPED_TRACE(reply.Body);
    ig_->Profile()->ID = "kept";
    fake_.On("GET", "/v1/users/self/").Reply(reply).Reply(reply);
    EXPECT_FALSE(ig_->TestTokens());
    ig_->GetProfile("", ig_->Profile());
    EXPECT_EQ(ig_->Profile()->ID, "kept");
  }
  fake_.On("GET", "/v1/users/self/").Reply(FakeReply::Json(200, R"({"data":[]})"));
  EXPECT_FALSE(ig_->TestTokens());
}

// Every listing of one request fails whole: a reply refused (an error object, any status),
// cut short, that is not the listing (no "data", an empty object, a "data" that is no array)
// or that holds an element that is no object raises, and the collection keeps what the
// listing before left in it.
TEST_F(InstagramClient, EveryListingFailsWholeAndKeepsItsItems) {
  const auto one = [](const char* Id) {
    return FakeReply::Json(200, R"({"meta":{"code":200},"data":[{"id":")" + std::string(Id) +
                                    R"(","name":")" + Id + R"("}]})");
  };
  TInstagramPhoto* photo = nullptr;
  struct Listing {
    const char* name;
    const char* route;
    std::function<void()> read;
    std::function<int()> count;
  } const listings[] = {
      {"feed", "/v1/users/self/feed", [&] { ig_->GetFeed(0, "", ""); },
       [&] { return ig_->Photos()->Count(); }},
      {"media by place", "/v1/media/search/", [&] { ig_->GetMediaByLocation(1, 2); },
       [&] { return ig_->Photos()->Count(); }},
      {"following", "/v1/users/self/follows/", [&] { ig_->GetFollowing(""); },
       [&] { return ig_->Users()->Count(); }},
      {"followers", "/v1/users/self/followed-by/", [&] { ig_->GetFollowers(""); },
       [&] { return ig_->Users()->Count(); }},
      {"user search", "/v1/users/search", [&] { ig_->SearchUsers("ann"); },
       [&] { return ig_->Users()->Count(); }},
      {"tag search", "/v1/tags/search", [&] { ig_->SearchTags("sea"); },
       [&] { return ig_->Tags()->Count(); }},
      {"a photo's comments", "/v1/media/p/comments/", [&] { ig_->GetComments(photo); },
       [&] { return photo->Comments()->Count(); }},
      {"a photo's likes", "/v1/media/p/likes/", [&] { ig_->GetLikes(photo); },
       [&] { return photo->Likes()->Count(); }},
  };
  std::vector<test::FailingPage> replies = test::FailingPages();
  replies.push_back({"an empty object", FakeReply::Json(200, "{}"), 0});
  replies.push_back({"data as an object", FakeReply::Json(200, R"({"data":{"id":"x"}})"), 0});
  replies.push_back(
      {"an element that is no object", FakeReply::Json(200, R"({"data":[{"id":"x"},"x2"]})"), 0});
  for (const Listing& listing : listings) {
    for (const test::FailingPage& reply : replies) {
      SCOPED_TRACE(std::string(listing.name) + ", " + reply.Name);
      photo = ig_->Photos()->Add();
      photo->ID = "p";
      fake_.On("GET", listing.route).Reply(one("a")).Reply(reply.Reply);
      listing.read();
      ASSERT_EQ(listing.count(), 1);
      EXPECT_ANY_THROW(listing.read());
      EXPECT_EQ(listing.count(), 1);
    }
  }
}

// A later page of the feed, or the comments or likes of one of its photos, that is refused,
// cut short or not a listing fails the whole page: it raises and Photos keeps the page before.
TEST_F(InstagramClient, AFailedPageOrItemRequestFailsTheWholeMediaPage) {
  const auto page = [](const char* Id) {
    return FakeReply::Json(200, R"({"data":[{"id":")" + std::string(Id) +
                                    R"(","comments":{"count":0},"likes":{"count":0}}],)"
                                    R"("pagination":{"next_max_id":"x"}})");
  };
  const FakeReply empty = FakeReply::Json(200, R"({"data":[]})");
  // The requests of a page of photo Id, each answered with its reply until Failing (0 the
  // page, 1 its comments, 2 its likes), which is answered with Reply; none after it.
  const auto script = [&](const char* Id, int Failing, const FakeReply& Reply) {
    const std::string media = std::string("/v1/media/") + Id;
    const FakeReply replies[] = {page(Id), empty, empty};
    const std::string routes[] = {"/v1/users/self/feed", media + "/comments/", media + "/likes/"};
    for (int i = 0; i <= std::min(Failing, 2); ++i)
      fake_.On("GET", routes[i]).Reply(i == Failing ? Reply : replies[i]);
  };
  for (const int failing : {0, 1, 2}) {
    for (const test::FailingPage& reply : test::FailingPages()) {
      SCOPED_TRACE(std::to_string(failing) + ", " + reply.Name);
      script("m1", 3, empty);
      ASSERT_TRUE(ig_->GetFeed(1, "", ""));
      const std::size_t sent = fake_.RequestCount();
      script("m2", failing, reply.Reply);
      EXPECT_ANY_THROW(ig_->GetFeed(1, "x", ""));
      EXPECT_EQ(fake_.RequestCount(), sent + 1 + failing);
      ASSERT_EQ(ig_->Photos()->Count(), 1);
      EXPECT_EQ(ig_->Photos()->Items(0)->ID, "m1");
    }
  }
}

// What is refused sends nothing: a user id for the follow lists (Users emptied first), an
// empty hashtag or keyword (the collections left as they were).
TEST_F(InstagramClient, RefusedReadsSendNothing) {
  ig_->Users()->Add();
  try {
    ig_->GetFollowers("123");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The UserID parameter is no longer supported by the service.");
  }
  EXPECT_EQ(ig_->Users()->Count(), 0);
  EXPECT_THROW(ig_->GetFollowing("123"), Exception);
  ig_->Users()->Add();
  ig_->Photos()->Add();
  ig_->Tags()->Add();
  EXPECT_EQ(ig_->GetMediaByTag("", "x", ""), "");
  ig_->SearchUsers("");
  ig_->SearchTags("");
  EXPECT_EQ(ig_->Users()->Count(), 1);
  EXPECT_EQ(ig_->Photos()->Count(), 1);
  EXPECT_EQ(ig_->Tags()->Count(), 1);
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

// The writes: verb, address, body and headers exact, the reply's text handed back.
TEST_F(InstagramClient, WriteRequests) {
  struct Case {
    const char* verb;
    const char* target;
    const char* body;
    bool form;
    std::function<std::string(TWexCustomInstagram&)> call;
  } const cases[] = {
      {"POST", "/v1/users/12/relationship/?access_token=AT-1", "action=follow", false,
       [](auto& c) { return c.Follow("12"); }},
      {"POST", "/v1/users/12/relationship/?access_token=AT-1", "action=unfollow", false,
       [](auto& c) { return c.UnFollow("12"); }},
      {"POST", "/v1/media/m%201/likes/?access_token=AT-1", "", false,
       [](auto& c) { return c.Like("m 1"); }},
      {"DELETE", "/v1/media/m1/likes/?access_token=AT-1", "", false,
       [](auto& c) { return c.UnLike("m1"); }},
      {"POST", "/v1/media/m1/comments/?access_token=AT-1", "text=Tom+%26+Jerry%3A+100%25+%C3%A9",
       true, [](auto& c) { return c.PostComment("m1", "Tom & Jerry: 100% \xC3\xA9"); }},
      {"DELETE", "/v1/media/m1/comments/c%232?access_token=AT-1", "", false,
       [](auto& c) { return c.DeleteComment("m1", "c#2"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " " + c.target);
    fake_.On(c.verb, c.target).Reply(FakeReply::Json(200, R"({"meta":{"code":200},"data":null})"));
    EXPECT_EQ(c.call(*ig_), R"({"meta":{"code":200},"data":null})");
    const auto r = fake_.Requests().back();
    EXPECT_EQ(r.Method, c.verb);
    EXPECT_EQ(r.Body, c.body);
    EXPECT_EQ(r.Header("Authorization"), "Bearer AT-1");
    EXPECT_EQ(r.Header("Content-Type"), c.form ? "application/x-www-form-urlencoded" : "");
  }
}

// A POST hands back the reply only for the statuses the core's POST reads; a DELETE always.
// Without a token or an argument nothing is sent.
TEST_F(InstagramClient, WriteRepliesAndGuards) {
  fake_.On("POST", "/v1/media/m1/likes/")
      .Reply(FakeReply::Json(400, R"({"meta":{"code":400}})"))
      .Reply(FakeReply::Json(404, R"({"meta":{"code":404}})"));
  fake_.On("DELETE", "/v1/media/m1/likes/").Reply(FakeReply::Json(404, R"({"meta":{"code":404}})"));
  EXPECT_EQ(ig_->Like("m1"), R"({"meta":{"code":400}})");
  EXPECT_EQ(ig_->Like("m1"), "");
  EXPECT_EQ(ig_->UnLike("m1"), R"({"meta":{"code":404}})");
  EXPECT_EQ(fake_.RequestCount(), 3u);
  EXPECT_EQ(ig_->PostComment("m1", ""), "");
  EXPECT_EQ(ig_->DeleteComment("", "c"), "");
  EXPECT_EQ(ig_->Follow(""), "");
  ig_->SetTokens("");
  EXPECT_EQ(ig_->Like("m1"), "");
  EXPECT_EQ(ig_->UnFollow("12"), "");
  EXPECT_EQ(fake_.RequestCount(), 3u);
}

// A download writes the file only from a whole 2xx reply; otherwise the target stays as it was
// and the answer is false.
TEST_F(InstagramClient, DownloadPhotoWritesOnlyWhatArrived) {
  test::TempFolder folder;
  const std::string target = folder.Path() + "/p.jpg";
  fake_.On("GET", "/s1.jpg").Reply(FakeReply::Text(200, "JPEGDATA", "image/jpeg"));
  fake_.On("GET", "/gone.jpg")
      .Reply(FakeReply::Text(404, "not found"))
      .Reply(FakeReply::Text(404, "not found"));
  EXPECT_TRUE(ig_->DownloadPhoto(target, "https://scontent.cdninstagram.com/s1.jpg"));
  EXPECT_EQ(ReadFileText(target), "JPEGDATA");
  EXPECT_FALSE(ig_->DownloadPhoto(target, "https://scontent.cdninstagram.com/gone.jpg"));
  EXPECT_EQ(ReadFileText(target), "JPEGDATA");
  EXPECT_FALSE(
      ig_->DownloadPhoto(folder.Path() + "/new.jpg", "https://scontent.cdninstagram.com/gone.jpg"));
  EXPECT_FALSE(FileExists(folder.Path() + "/new.jpg"));
  EXPECT_FALSE(fake_.Request(0).HasHeader("Authorization"));
}

TEST_F(InstagramClient, TestTokensNeedsAUserObject) {
  fake_.On("GET", "/v1/users/self/?access_token=AT-1")
      .Reply(FakeReply::Json(200, R"({"data":{"id":"1","username":"ann"}})"));
  EXPECT_TRUE(ig_->TestTokens());
}

}  // namespace
}  // namespace nephora::instagram
