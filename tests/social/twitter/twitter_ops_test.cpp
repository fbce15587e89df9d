// The operations of the Twitter client against the fake: the requests each one sends, paging,
// the checks made before any request, the tweet length, direct messages and media uploads.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/system/Files.h"
#include "social/SocialPaging.h"
#include "social/twitter/TwitterClientTest.h"
#include "support/FakePresets.h"
#include "support/Multipart.h"
#include "support/MultipartConformance.h"
#include "support/PagingConformance.h"
#include "support/PythonScript.h"

namespace nephora::test {
namespace {

using TwitterOps = TwitterClientTest;
using twitter::TProfileList;
using twitter::TTwitterProfile;

/// A status object with that ID.
std::string TwitterStatusJson(int ID) {
  // Builds one status whose text is "s" and its ID, so TwitterStatusJson(3) gives
  // {"id_str":"3","full_text":"s3"}, and the tests can check which status landed where by its
  // Text.
  return "{\"id_str\":\"" + std::to_string(ID) + "\",\"full_text\":\"s" + std::to_string(ID) +
         "\"}";
}

/// Runs a script of tests/data/twitter over a file holding Content; its output without the
/// final line break.
std::string TwitterPythonReads(const std::string& Script, const std::string& Content) {
  // The script takes a file path, not standard input, so Content is first written to a file in a
  // temporary folder.
  const TempFolder folder("twitter-python");
  const std::string file = folder.Path("input");
  // Binary mode keeps CR LF and other raw bytes exactly as given; the unnamed stream is closed at
  // the end of this statement, so the file is complete before the script runs.
  std::ofstream(file, std::ios::binary) << Content;
  int status = 0;
  // status receives the script's exit status; a nonzero status is reported along with the script's
  // output so that a failing parse shows why.
  std::string out = RunPythonScript("twitter/" + Script, file, status);
  EXPECT_EQ(status, 0) << out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // Trailing line breaks are stripped so that callers can compare against a one-line expected
  // value.
  return out;
}

TEST_F(TwitterOps, EachOperationSendsItsRequest) {
  auto& c = *client_;
  // The friends and followers requests name the signed-in user, so the expected targets below
  // carry screen_name=me.
  c.Profile()->ScreenName = "me";
  // One reply shared by every posting case: the client returns the id_str, so each of those cases
  // expects "55".
  const FakeReply id = FakeReply::Json(200, R"({"id_str":"55"})");
  // An empty JSON array is an empty timeline, so each timeline case expects a count of 0.
  const FakeReply list = FakeReply::Json(200, "[]");
  // Two media IDs, which the tweet case sends joined by a comma, encoded as media_ids=1%2C2.
  TStringList media;
  media.Add("1");
  media.Add("2");
  // Filled by the lookup case; its screen name is checked only after the loop, once every case has
  // run.
  TTwitterProfile looked(false);
  // Each case pairs a scripted reply with one client call, and the call's result is turned into
  // text so that counts, booleans and returned IDs share one column. The targets below show the
  // rules the client keeps: a count of 150 is sent as 100, a max_id asks one more (20 becomes 21,
  // search 10 becomes 11), mentions with -3 are sent as 101, and IDs past 32 bits (5000000000,
  // 12345678901) go out whole.
  struct Case {
    const char* name;
    FakeReply reply;
    std::function<std::string()> call;  // the result as text
    std::string method, target, body, result;
  } const cases[] = {
      {"configuration",
       FakeReply::Json(200, R"({"short_url_length":22,"short_url_length_https":23})"),
       [&] { return std::to_string(c.GetConfiguration()); }, "GET", "/1.1/help/configuration.json",
       "", "1"},
      {"count above 100", list, [&] { return std::to_string(c.GetStatuses(150, -1, -1, -1, "")); },
       "GET", "/1.1/statuses/home_timeline.json?count=100&tweet_mode=extended", "", "0"},
      {"max_id asks one more", list,
       [&] { return std::to_string(c.GetStatuses(20, -1, 1000, -1, "")); }, "GET",
       "/1.1/statuses/home_timeline.json?count=21&max_id=1000&tweet_mode=extended", "", "0"},
      {"user_id 0 reads the home timeline", list,
       [&] { return std::to_string(c.GetStatuses(20, -1, -1, 0, "")); }, "GET",
       "/1.1/statuses/home_timeline.json?count=20&user_id=0&tweet_mode=extended", "", "0"},
      {"user_id 5 reads the user timeline", list,
       [&] { return std::to_string(c.GetStatuses(20, 3, -1, 5, "")); }, "GET",
       "/1.1/statuses/user_timeline.json?count=20&since_id=3&user_id=5&tweet_mode=extended", "",
       "0"},
      {"screen name encoded", list,
       [&] { return std::to_string(c.GetStatuses(0, -1, -1, -1, "a b&c")); }, "GET",
       "/1.1/statuses/user_timeline.json?count=0&screen_name=a%20b%26c&tweet_mode=extended", "",
       "0"},
      {"mentions", list, [&] { return std::to_string(c.GetMentions(-3, 7, 8)); }, "GET",
       "/1.1/statuses/mentions_timeline.json?count=101&max_id=8&since_id=7&tweet_mode=extended", "",
       "0"},
      {"search", FakeReply::Json(200, R"({"statuses":[]})"),
       [&] { return std::to_string(c.Search("a b&#", 10, 3, 99, -1)->Count()); }, "GET",
       "/1.1/search/tweets.json?count=11&max_id=99&q=a%20b%26%23&include_entities=true"
       "&since_id=3&tweet_mode=extended",
       "", "0"},
      {"tweet with media IDs", id, [&] { return c.TweetWithMedia("hi & bye", &media); }, "POST",
       "/1.1/statuses/update.json", "media_ids=1%2C2&status=hi%20%26%20bye&trim_user=true", "55"},
      {"tweet", id, [&] { return c.Tweet("x=y"); }, "POST", "/1.1/statuses/update.json",
       "status=x%3Dy&trim_user=true", "55"},
      {"retweet", id, [&] { return c.Retweet(5000000000); }, "POST",
       "/1.1/statuses/retweet/5000000000.json", "", "55"},
      {"destroy", id, [&] { return c.DeleteTweet(12); }, "POST", "/1.1/statuses/destroy/12.json",
       "", "55"},
      {"friends", FakeReply::Json(200, R"({"ids":[],"next_cursor_str":"0"})"),
       [&] { return std::to_string(c.GetFriends()); }, "GET",
       "/1.1/friends/ids.json?cursor=-1&screen_name=me", "", "0"},
      {"followers", FakeReply::Json(200, R"({"ids":[],"next_cursor_str":"0"})"),
       [&] { return std::to_string(c.GetFollowers()); }, "GET",
       "/1.1/followers/ids.json?cursor=-1&screen_name=me", "", "0"},
      {"lookup by text ID", FakeReply::Json(200, R"([{"screen_name":"big"}])"),
       [&] { return std::to_string(c.GetProfileInfo(std::string("12345678901"), &looked)); }, "GET",
       "/1.1/users/lookup.json?user_id=12345678901", "", "1"},
      {"block", id, [&] { return c.BlockUser("bad guy"); }, "POST",
       "/1.1/blocks/create.json?screen_name=bad%20guy", "", "55"},
      {"unblock", id, [&] { return c.UnBlockUser(std::int64_t{9}); }, "POST",
       "/1.1/blocks/destroy.json?user_id=9", "", "55"},
      {"mute", id, [&] { return c.MuteUser("m"); }, "POST",
       "/1.1/mutes/users/create.json?screen_name=m", "", "55"},
      {"unmute", id, [&] { return c.UnMuteUser(std::int64_t{0}); }, "POST",
       "/1.1/mutes/users/destroy.json?user_id=0", "", "55"},
      {"message by screen name", id, [&] { return c.DirectMessage("hi there", "ann"); }, "POST",
       "/1.1/direct_messages/new.json", "text=hi%20there&screen_name=ann", "55"},
      {"message events", FakeReply::Json(200, R"({"events":[]})"),
       [&] { return std::to_string(c.GetDirectMessages()); }, "GET",
       "/1.1/direct_messages/events/list.json?count=20", "", "1"},
  };
  // Cases run in table order against the one fake, so each check reads the newest recorded request
  // rather than an index.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The fake routes by method and path, so the query is cut off:
    // "/1.1/blocks/create.json?screen_name=bad%20guy" becomes "/1.1/blocks/create.json".
    const std::string path = k.target.substr(0, k.target.find('?'));
    // A route is scripted just before its call, so each call meets the reply of its own case.
    fake_.On(k.method, path).Reply(k.reply);
    EXPECT_EQ(k.call(), k.result);
    const auto requests = fake_.Requests();
    // Stops the test before back() is used on an empty list when a call sent nothing.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Method, k.method);
    EXPECT_EQ(requests.back().Target, k.target);
    EXPECT_EQ(requests.back().Body, k.body);
  }
  // The lookup filled the profile passed in with the screen name from the reply.
  EXPECT_EQ(looked.ScreenName, "big");
  // One request per case in total, so no operation sent a second, hidden request.
  EXPECT_EQ(fake_.RequestCount(), std::size(cases));
  ExpectAllSigned();
  ExpectCleanLog();
}

TEST_F(TwitterOps, PagesAccumulateAndShareOneCursor) {
  auto& c = *client_;
  c.Profile()->ScreenName = "me";
  fake_.On("GET", "/1.1/statuses/home_timeline.json")
      .Reply(FakeReply::Json(200, "[" + TwitterStatusJson(1) + "," + TwitterStatusJson(2) + "]"))
      .Reply(FakeReply::Json(200, "[" + TwitterStatusJson(2) + "," + TwitterStatusJson(3) + "]"))
      .Reply(FakeReply::Json(200, R"({"errors":[]})"));
  // The first page holds statuses 1 and 2, so the count is 2.
  EXPECT_EQ(c.GetStatuses(2, -1, -1, -1, ""), 2);
  // Pages accumulate in the one Statuses list: the second page holds 2 and 3, status 2 is not
  // added again, and the total becomes 3.
  EXPECT_EQ(c.GetStatuses(2, -1, 2, -1, ""), 3);  // the status MaxID names is dropped
  // Index 2 is the third status held, so a later page is appended after the earlier ones.
  EXPECT_EQ(c.Statuses()->Items(2)->Text, "s3");
  // An object where a timeline array belongs fails the call with -1 and kInvalidServerResponse,
  // and the three statuses already held stay.
  EXPECT_EQ(c.GetStatuses(2, -1, -1, -1, ""), -1) << "an error object is no timeline";
  EXPECT_EQ(c.LastError(), kInvalidServerResponse);
  EXPECT_EQ(c.Statuses()->Count(), 3);

  // Before any page is fetched, HasNextFriends reports a next page.
  EXPECT_TRUE(c.HasNextFriends());  // before any page
  // The first friends page holds 1, 4294967297 (two to the 32nd plus one) and 0; the second holds
  // the largest signed 64-bit value, so IDs are kept in 64 bits.
  fake_.On("GET", "/1.1/friends/ids.json")
      .Reply(FakeReply::Json(200, R"({"ids":[1,4294967297,0],"next_cursor_str":"F1",
                                      "previous_cursor_str":"0"})"))
      .Reply(FakeReply::Json(200, R"({"ids":[9223372036854775807],"next_cursor_str":"0"})"));
  fake_.On("GET", "/1.1/followers/ids.json")
      .Reply(FakeReply::Json(200, R"({"ids":[7],"next_cursor_str":"G1"})"));
  // Of the three IDs, 0 is not added, which leaves 2.
  EXPECT_EQ(c.GetFriends(), 2);  // 0 is left out
  EXPECT_EQ(c.Friends()->Items(1)->ID, 4294967297u);
  EXPECT_EQ(c.GetFollowers(), 1);
  // Friends and followers share one cursor: after the followers page left G1, the next friends
  // call sends cursor=G1, and its return of 3 is the total friends held.
  EXPECT_EQ(c.GetNextFriends(), 3);  // continues with the followers' cursor
  EXPECT_EQ(fake_.Requests().back().Target, "/1.1/friends/ids.json?cursor=G1&screen_name=me");
  EXPECT_EQ(c.Friends()->Items(2)->ID, 9223372036854775807u);
  // That page's next_cursor_str of "0" ends the shared cursor, so neither listing reports a next
  // page.
  EXPECT_FALSE(c.HasNextFriends());
  EXPECT_FALSE(c.HasNextFollowers());

  // Three search answers in order: four statuses, a refusal with status 500, and an empty result.
  fake_.On("GET", "/1.1/search/tweets.json")
      .Reply(FakeReply::Json(200, "{\"statuses\":[" + TwitterStatusJson(1) + "," +
                                      TwitterStatusJson(2) + "," + TwitterStatusJson(3) + "," +
                                      TwitterStatusJson(4) + "]}"))
      .Reply(FakeReply::Text(500, "down"))
      .Reply(FakeReply::Json(200, R"({"statuses":[]})"));
  // With the last argument 3, only one of the four statuses is kept, although MaxID 9 is also
  // given.
  const twitter::TStatusList* found = c.Search("q", 5, -1, 9, 3);
  EXPECT_EQ(found->Count(), 1);  // the override wins over MaxID
  // A refused search raises EListingError instead of returning.
  EXPECT_THROW(c.Search("q", 5, -1, -1, -1), EListingError);
  // found still points at the client's list, which the refusal left holding its one status.
  EXPECT_EQ(found->Count(), 1) << "a refused search keeps the results";
  // The empty answer leaves 0 through the same list, so a search replaces its results on each
  // call, unlike the timeline, which accumulates.
  EXPECT_EQ(c.Search("q", 5, -1, -1, -1)->Count(), 0);  // refilled on every call
  ExpectAllSigned();
}

TEST_F(TwitterOps, ProfileListLookupsGoFortyToARequest) {
  auto& c = *client_;
  // 41 is one over a batch of 40, 40 fills exactly one batch, and 0 is the empty list.
  for (const int size : {41, 40, 0}) {
    SCOPED_TRACE(size);
    TProfileList list;
    // The item at index 3 gets ID 0, which is not sent, and the others get IDs from 1000 upward.
    for (int i = 0; i < size; ++i) list.Add()->ID = i == 3 ? 0 : 1000 + i;
    // The fake keeps every request across iterations, so only those after this mark belong to this
    // size.
    const std::size_t before = fake_.RequestCount();
    fake_.On("GET", "/1.1/users/lookup.json")
        .Reply(FakeReply::Json(200, R"([{"id":1000,"screen_name":"first"},{"id":5}])"));
    if (size > 40)
      fake_.On("GET", "/1.1/users/lookup.json")
          .Reply(FakeReply::Json(200, R"([{"id":1040,"screen_name":"last"}])"));
    EXPECT_TRUE(c.GetProfileListInfo(&list));
    const auto requests = fake_.Requests();
    // With 41 items, two requests go out; with 40 or 0, one.
    ASSERT_EQ(requests.size() - before, size > 40 ? 2u : 1u);
    const std::string first = requests[before].Target;
    if (size == 0) {
      // An empty list still sends one lookup, with an empty user_id.
      EXPECT_EQ(first, "/1.1/users/lookup.json?user_id=");
      continue;
    }
    // 40 items, the one with ID 0 left out: 39 IDs.
    EXPECT_EQ(std::count(first.begin(), first.end(), 'C'), 38) << first;  // %2C
    // Replies are matched to items by ID, so item 0 (ID 1000) gets "first".
    EXPECT_EQ(list.Items(0)->ScreenName, "first");
    if (size > 40) {
      // The 41st item, ID 1040 at index 40, goes alone in the second batch.
      EXPECT_EQ(requests.back().Target, "/1.1/users/lookup.json?user_id=1040");
      EXPECT_EQ(list.Items(40)->ScreenName, "last");
    }
  }
  ExpectAllSigned();
}

// A batch refused fails the whole lookup: false, the failure in LastError, and no profile
// filled, not even those of the batches before. A batch answered 404 names only users that
// no longer exist: it fills nothing and the lookup goes on.
TEST_F(TwitterOps, ProfileListLookupsFailWhole) {
  auto& c = *client_;
  struct Case {
    const char* name;
    FakeReply second;
    // Whether GetProfileListInfo returns true and the first batch's name is kept; error is the
    // LastError expected when it does not.
    bool whole;
    int error;
  } const cases[] = {
      {"second batch refused", FakeReply::Json(401, R"({"errors":[{"code":89}]})"), false, 401},
      {"second batch no array", FakeReply::Json(200, R"({"errors":[]})"), false,
       kInvalidServerResponse},
      {"second batch users gone", FakeReply::Json(404, R"({"errors":[{"code":17}]})"), true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TProfileList list;
    // 41 items make two batches, so the scripted failure falls on the second.
    for (int i = 0; i < 41; ++i) list.Add()->ID = 1000 + i;
    fake_.On("GET", "/1.1/users/lookup.json")
        .Reply(FakeReply::Json(200, R"([{"id":1000,"screen_name":"first"}])"))
        .Reply(k.second);
    EXPECT_EQ(c.GetProfileListInfo(&list), k.whole);
    // On a failure even the first batch, answered successfully, leaves its profile unnamed; on the
    // 404 case it keeps "first".
    EXPECT_EQ(list.Items(0)->ScreenName, k.whole ? "first" : "");
    if (!k.whole) {
      // A refusal puts its HTTP status (401) in LastError; an answer that is no array puts
      // kInvalidServerResponse.
      EXPECT_EQ(c.LastError(), k.error);
    }
  }
  ExpectAllSigned();
}

TEST_F(TwitterOps, ChecksComeBeforeAnyRequest) {
  auto& c = *client_;
  TStringList five;
  // Five media IDs, one more than the four the error message allows.
  for (const char* id : {"1", "2", "3", "4", "5"}) five.Add(id);
  try {
    // The media count is checked before anything is sent: the exception comes with no request
    // recorded.
    c.TweetWithMedia("hi", &five);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error: Tweet message must not have more than 4 media IDs");
  }
  // Without a signed-in user: nothing is sent.
  EXPECT_EQ(c.GetStatuses(20, -1, -1, -1, ""), -1);
  EXPECT_EQ(c.GetMentions(20, -1, -1), -1);
  EXPECT_EQ(c.Search("q", 20, -1, -1, -1), nullptr);
  EXPECT_EQ(c.GetFriends(), -1);
  EXPECT_EQ(c.GetNextFollowers(), -1);
  EXPECT_EQ(c.DirectMessage("hi", std::int64_t{0}), "");
  EXPECT_EQ(c.DirectMessageWithMedia("hi", -4, "m"), "");
  EXPECT_EQ(c.BlockUser(""), "");
  // No direct message page was fetched, so there is no cursor, and the call answers false without
  // sending.
  EXPECT_FALSE(c.GetNextDirectMessages());  // no cursor yet
  // None of the calls above reached the fake.
  EXPECT_EQ(fake_.RequestCount(), 0u);

  // The tweet length check needs the short address lengths, so the configuration is fetched before
  // the length is judged.
  fake_.On("GET", "/1.1/help/configuration.json")
      .Reply(FakeReply::Json(200, R"({"short_url_length":22,"short_url_length_https":23})"));
  try {
    // 281 characters, one over the 280 the message names.
    c.Tweet(std::string(281, 'x'));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error: Length of message exceeds Twitter limit of 280 chars");
  }
  // The configuration request was sent, but the over-long tweet was not.
  EXPECT_EQ(fake_.RequestCount(), 1u);  // the configuration only
  ExpectAllSigned();
}

TEST_F(TwitterOps, TweetLengthCountsAddressesAtTheirShortLength) {
  auto& c = *client_;
  // The first configuration fetch fails with 503 and the second succeeds, which shows that a
  // failed fetch is not kept.
  fake_.On("GET", "/1.1/help/configuration.json")
      .Reply(FakeReply::Text(503, "down"))
      .Reply(FakeReply::Json(200, R"({"short_url_length":22,"short_url_length_https":23,
                                      "characters_reserved_per_media":24})"));
  // With no configuration to hand, the length cannot be computed, and the answer is -1.
  EXPECT_EQ(c.GetTweetLength("hello", false), -1);
  const std::string address = "https://example.com/" + std::string(80, 'p');
  ASSERT_EQ(address.size(), 100u);
  struct Case {
    const char* name;
    std::string msg;
    bool image;
    int length;
  } const cases[] = {
      {"one https address", std::string(100, 'a') + " " + address + " " + std::string(98, 'b'),
       false, 200 + 23},
      {"line breaks", "ab\r\ncd\n", false, 4},
      {"UTF-16 code units", "\xC3\xA9\xF0\x9F\x98\x80", false, 3},
      {"http in capitals with an image", "see HTTP://x.y", true, 4 + 22 + 24},
      {"inside a word is no address", "xhttp://a", false, 9 + 22},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case reuses the configuration from the second fetch.
    EXPECT_EQ(c.GetTweetLength(k.msg, k.image), k.length);
  }
  // The failed fetch and the one that succeeded; the cases after them fetched nothing more.
  EXPECT_EQ(fake_.RequestCount(), 2u);  // fetched once, then reused
}

TEST_F(TwitterOps, DirectMessagePagesFollowTheCursor) {
  auto& c = *client_;
  // sender_id is a string above 32 bits, so the sender's ID is read as 64-bit (5000000000).
  const std::string event =
      R"({"id":"E1","created_timestamp":"1218114525500",
          "message_create":{"sender_id":"5000000000","message_data":{"text":"hey"}}})";
  // Three pages: two events naming cursor C1, no events naming C2, then one event with no cursor.
  fake_.On("GET", "/1.1/direct_messages/events/list.json")
      .Reply(
          FakeReply::Json(200, "{\"events\":[" + event + "," + event + "],\"next_cursor\":\"C1\"}"))
      .Reply(FakeReply::Json(200, R"({"events":[],"next_cursor":"C2"})"))
      .Reply(FakeReply::Json(200, "{\"events\":[" + event + "]}"));
  EXPECT_TRUE(c.HasNextDirectMessages() == false);
  // The first call takes the first page and holds its two events.
  EXPECT_TRUE(c.GetDirectMessages());
  EXPECT_EQ(c.DirectMessages()->Count(), 2);
  EXPECT_EQ(c.DirectMessages()->Items(0)->DirectMessage()->Sender()->ID, 5000000000u);
  // A page with no events still counts as fetched and moves the cursor on to C2.
  EXPECT_TRUE(c.GetNextDirectMessages());  // an empty page that names a next one
  EXPECT_EQ(c.DirectMessages()->Count(), 2);
  EXPECT_TRUE(c.HasNextDirectMessages());
  EXPECT_TRUE(c.GetNextDirectMessages());
  EXPECT_EQ(c.DirectMessages()->Count(), 3);
  // The third page named no next_cursor, so the paging ends.
  EXPECT_FALSE(c.HasNextDirectMessages());
  // Answers false past the end without a request, as the count of three requests below confirms.
  EXPECT_FALSE(c.GetNextDirectMessages());  // nothing sent
  const auto requests = fake_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // Later pages repeat count=20 and add the cursor the previous page named.
  EXPECT_EQ(requests[1].Target, "/1.1/direct_messages/events/list.json?count=20&cursor=C1");
  EXPECT_EQ(requests[2].Target, "/1.1/direct_messages/events/list.json?count=20&cursor=C2");
  ExpectAllSigned();
}

TEST_F(TwitterOps, DirectMessageBodiesAreJsonThatPythonReads) {
  auto& c = *client_;
  struct Case {
    const char* name;
    std::string msg;
    const char* media;
    std::string parsed;  // Python's canonical form
  } const cases[] = {
      {"quote and backslash", "say \"hi\" \\o/", "",
       R"({"event": {"message_create": {"message_data": {"text": "say \"hi\" \\o/"}, )"
       R"("target": {"recipient_id": "42"}}, "type": "message_create"}})"},
      {"letters beyond ASCII and CR LF", "\xC3\xA9t\xC3\xA9\r\nb", "",
       R"({"event": {"message_create": {"message_data": {"text": "\u00e9t\u00e9 b"}, )"
       R"("target": {"recipient_id": "42"}}, "type": "message_create"}})"},
      {"media attachment", "a", "710",
       R"({"event": {"message_create": {"message_data": {"attachment": {"media": {"id": "710"}, )"
       R"("type": "media"}, "text": "a"}, "target": {"recipient_id": "42"}}, )"
       R"("type": "message_create"}})"},
  };
  // Serve answers every request on the route with the same reply, so all three cases return "9"
  // without scripting a reply each.
  fake_.On("POST", "/1.1/direct_messages/events/new.json").Serve([](const RecordedRequest&) {
    return FakeReply::Json(200, R"({"id_str":"9"})");
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The recipient 42 is sent as the string "42" inside target.
    EXPECT_EQ(c.DirectMessageWithMedia(k.msg, 42, k.media), "9");
    const RecordedRequest r = fake_.Requests().back();
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    // Python parses the body and prints it in a fixed form, so any escaping error in the client's
    // JSON shows up as a mismatch.
    EXPECT_EQ(TwitterPythonReads("json_body.py", r.Body), k.parsed);
  }
  ExpectAllSigned();
}

TEST_F(TwitterOps, UploadsAreMultipartThatPythonReads) {
  auto& c = *client_;
  const std::string plain = folder_.Path("pic.png");
  // A few bytes, including control bytes, that must reach the file part unchanged.
  std::ofstream(plain, std::ios::binary) << "PNG\x01\x02";
  fake_.On("POST", TwitterPreset::MediaUpload)
      .Reply(FakeReply::Json(200, R"({"media_id_string":"710"})"))
      .Reply(FakeReply::Json(200, R"({"media_id_string":"711"})"));
  EXPECT_EQ(c.UploadMedia(plain), "710");
  RecordedRequest r = fake_.Requests().back();
  // Uploads go to the upload host, not the API host the other requests use.
  EXPECT_EQ(r.Header("Host"), "upload.twitter.com");
  // The boundary is read from the request itself, since the client picks its own;
  // IsRequestBoundary checks its form.
  std::string b = MultipartBoundary(r);
  EXPECT_TRUE(IsRequestBoundary(b)) << b;
  EXPECT_EQ(r.Header("Content-Type"), "multipart/form-data; boundary=" + b);
  // The expected body is written with AaB03x as its boundary, and WithBoundary sets it to b before
  // the comparison.
  EXPECT_EQ(r.Body, WithBoundary("--AaB03x\r\n"
                                 "Content-Disposition: form-data; name=\"media\"; "
                                 "filename=\"pic.png\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n"
                                 "PNG\x01\x02\r\n--AaB03x--\r\n",
                                 b));

  // A file name with letters beyond ASCII, double quotes and CR LF, so the filename parameter has
  // to be written in a way a multipart reader still accepts.
  const std::string odd = folder_.Path("\xC3\xA9t\xC3\xA9 \"q\"\r\nx.png");
  std::ofstream(odd, std::ios::binary) << "data";
  EXPECT_EQ(c.UploadMedia(odd), "711");
  r = fake_.Requests().back();
  // The script reads the Content-Type header and the body as one message; the name comes back with
  // its quotes but without the CR LF.
  EXPECT_EQ(TwitterPythonReads("multipart_parts.py",
                               "Content-Type: " + r.Header("Content-Type") + "\r\n\r\n" + r.Body),
            R"([["media", "\u00e9t\u00e9 \"q\"x.png", "data"]])");

  // The tweet with a picture posts to its own route, with one reply for each of its two calls.
  fake_.On("POST", "/1.1/statuses/update_with_media.json")
      .Reply(FakeReply::Json(200, R"({"id_str":"76"})"))
      .Reply(FakeReply::Json(200, R"({"id_str":"77"})"));
  EXPECT_EQ(c.TweetWithMedia("hi", plain), "76");
  r = fake_.Requests().back();
  b = MultipartBoundary(r);
  EXPECT_TRUE(IsRequestBoundary(b)) << b;
  EXPECT_EQ(r.Header("Content-Type"), "multipart/form-data; boundary=" + b);
  // The status part comes before the media[] file part, and the status part carries no filename.
  EXPECT_EQ(r.Body, WithBoundary("--AaB03x\r\n"
                                 "Content-Disposition: form-data; name=\"status\"\r\n\r\nhi\r\n"
                                 "--AaB03x\r\n"
                                 "Content-Disposition: form-data; name=\"media[]\"; "
                                 "filename=\"pic.png\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n"
                                 "PNG\x01\x02\r\n--AaB03x--\r\n",
                                 b));
  EXPECT_EQ(c.TweetWithMedia("caf\xC3\xA9", odd), "77");
  r = fake_.Requests().back();
  EXPECT_EQ(TwitterPythonReads("multipart_parts.py",
                               "Content-Type: " + r.Header("Content-Type") + "\r\n\r\n" + r.Body),
            R"([["status", null, "caf\u00e9"], ["media[]", "\u00e9t\u00e9 \"q\"x.png", "data"]])");
  ExpectAllSigned();
}

// A page per call: a page that fails (refused, cut short, not the listing) is reported by the
// answer and LastError and leaves the list and the cursor as they were, so that the next call
// asks for the same page again, naming its cursor; past the last page nothing is sent.
TEST_F(TwitterOps, AFailedPageIsAskedForAgainAndNothingIsSentPastTheEnd) {
  auto& c = *client_;
  c.Profile()->ScreenName = "me";
  // Renders the IDs a profile list holds as "1;2;", so that a whole list can be compared with one
  // string.
  const auto ids = [](TProfileList* List) {
    std::string held;
    for (int i = 0; i < List->Count(); ++i) held += std::to_string(List->Items(i)->ID) + ";";
    return held;
  };
  struct Paging {
    const char* name;
    const char* route;
    const char* first;  // names the cursor of the second page
    const char* last;   // the second page, the last
    const char* retry;  // the request of the second page
    std::function<int()> first_call, next_call;
    std::function<bool()> has_next;
    std::function<std::string()> held;
    // What a failed page answers: false, that is 0, for direct messages and -1 for the ID pages.
    // past_end is what a call after the last page answers: false again, or 2, the count the ID
    // list holds.
    int failed;    // what a failed page answers
    int past_end;  // what a call past the last page answers
  } const pagings[] = {
      {"direct messages", "/1.1/direct_messages/events/list.json",
       R"({"events":[{"id":"m1"}],"next_cursor":"C1"})", R"({"events":[{"id":"m2"}]})",
       "/1.1/direct_messages/events/list.json?count=20&cursor=C1",
       [&] { return int(c.GetDirectMessages()); }, [&] { return int(c.GetNextDirectMessages()); },
       [&] { return c.HasNextDirectMessages(); },
       [&] {
         std::string held;
         for (int i = 0; i < c.DirectMessages()->Count(); ++i)
           held += c.DirectMessages()->Items(i)->DirectMessage()->ID + ";";
         return held;
       },
       0, 0},
      {"friends", "/1.1/friends/ids.json", R"({"ids":[1],"next_cursor_str":"F1"})",
       R"({"ids":[2],"next_cursor_str":"0"})", "/1.1/friends/ids.json?cursor=F1&screen_name=me",
       [&] { return c.GetFriends(); }, [&] { return c.GetNextFriends(); },
       [&] { return c.HasNextFriends(); }, [&] { return ids(c.Friends()); }, -1, 2},
      {"followers", "/1.1/followers/ids.json", R"({"ids":[1],"next_cursor_str":"G1"})",
       R"({"ids":[2],"next_cursor_str":"0"})", "/1.1/followers/ids.json?cursor=G1&screen_name=me",
       [&] { return c.GetFollowers(); }, [&] { return c.GetNextFollowers(); },
       [&] { return c.HasNextFollowers(); }, [&] { return ids(c.Followers()); }, -1, 2},
  };
  // Each paging meets each failing page in turn; the failing pages come from the helper, which is
  // given a reply that is a listing of another shape.
  for (const Paging& p : pagings)
    for (const FailingPage& failing : FailingPages(FakeReply::Json(200, R"({"data":[]})"))) {
      SCOPED_TRACE(std::string(p.name) + ", " + failing.Name);
      // Three replies: the first page, the failing second page, then the second page once more as
      // its retry.
      fake_.On("GET", p.route)
          .Reply(FakeReply::Json(200, p.first))
          .Reply(failing.Reply)
          .Reply(FakeReply::Json(200, p.last));
      // The first page must succeed, or the retry checks below mean nothing.
      ASSERT_NE(p.first_call(), p.failed);
      const std::string held = p.held();
      // The number of requests sent so far, used below to find the failed request and its retry.
      const std::size_t sent = fake_.RequestCount();

      EXPECT_EQ(p.next_call(), p.failed);
      EXPECT_NE(c.LastError(), 0);
      // Status is 0 for failures that are not an HTTP refusal, so only refusals are checked
      // against a status.
      if (failing.Status != 0) {
        EXPECT_EQ(c.LastError(), failing.Status);
      }
      EXPECT_EQ(p.held(), held);
      EXPECT_TRUE(p.has_next()) << "the failed page can be asked for again";

      // The retry takes the good second page; the error text is printed if it fails.
      EXPECT_NE(p.next_call(), p.failed) << c.LastErrorText();
      ASSERT_EQ(fake_.RequestCount(), sent + 2);
      // The failed request and its retry both name the second page's cursor, so the failure did
      // not move the cursor.
      EXPECT_EQ(fake_.Request(sent).Target, p.retry);
      EXPECT_EQ(fake_.Request(sent + 1).Target, p.retry) << "the same page asked for again";
      // failed is 0 only for direct messages, so their new item renders as "m2;" and an ID renders
      // as "2;".
      EXPECT_EQ(p.held(), held + (p.failed == 0 ? "m2;" : "2;"));
      EXPECT_FALSE(p.has_next());

      // Called twice past the end, and neither call sends a request or changes the list.
      EXPECT_EQ(p.next_call(), p.past_end);
      EXPECT_EQ(p.next_call(), p.past_end);
      EXPECT_EQ(fake_.RequestCount(), sent + 2) << "a request past the last page";
      EXPECT_EQ(p.held(), held + (p.failed == 0 ? "m2;" : "2;"));
    }
  ExpectAllSigned();
}

// An element of an ID page that is not a user ID (a JSON number written as a whole number)
// fails the page, first or later, before any profile is added: the answer is -1 with
// LastError and LastErrorText naming what was found, and the list stays as it was.
TEST_F(TwitterOps, AnIDPageElementThatIsNoIDFailsThePage) {
  auto& c = *client_;
  c.Profile()->ScreenName = "me";
  struct Case {
    const char* element;
    const char* found;  // as the error text shows it
  } const cases[] = {
      {R"("x")", R"("x")"}, {R"("12")", R"("12")"}, {"{}", "{}"},
      {"null", "null"},     {"[12]", "[12]"},       {"-7", "-7"},
      {"12.5", "12.5"},     {"1e3", "1e3"},         {"true", "true"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.element);
    // The element under test sits between two valid IDs, so any ID before it must not have been
    // added when the page fails.
    const std::string odd =
        std::string(R"({"ids":[12,)") + k.element + R"(,13],"next_cursor_str":"0"})";
    // One good first page, then the odd page twice: once for the next-page call and once for the
    // first-page call.
    fake_.On("GET", "/1.1/friends/ids.json")
        .Reply(FakeReply::Json(200, R"({"ids":[11],"next_cursor_str":"F1"})"))
        .Reply(FakeReply::Json(200, odd))
        .Reply(FakeReply::Json(200, odd));
    ASSERT_EQ(c.GetFriends(), 1);
    // false runs first, so GetNextFriends gets the second reply and GetFriends gets the third.
    for (const bool first : {false, true}) {
      SCOPED_TRACE(first ? "first page" : "next page");
      EXPECT_EQ(first ? c.GetFriends() : c.GetNextFriends(), -1);
      EXPECT_EQ(c.LastError(), kInvalidServerResponse);
      EXPECT_EQ(c.LastErrorText(),
                std::string("Twitter ID page holds an element that is no user ID: ") + k.found);
      // Both failures leave the one ID from the first page, so a failed first-page call does not
      // clear the list either.
      ASSERT_EQ(c.Friends()->Count(), 1);
      EXPECT_EQ(c.Friends()->Items(0)->ID, 11u);
    }
  }
}

// Follows a paging page by page while HasNext answers true (ten pages at most); the answer
// of its last page tells whether it ended with an error: the component's LastErrorText then.
template <class HasNext, class Next>
std::string PageToTheEnd(const TwitterFrameProbe& C, bool FirstOk, HasNext HasNextPage,
                         Next NextPage) {
  // Trace for two pages: pages is 1, HasNextPage is true, NextPage succeeds and pages becomes 2,
  // then HasNextPage is false and the answer is "". After nine NextPage calls pages reaches 10 and
  // the loop stops.
  bool ok = FirstOk;
  int pages = 1;
  for (; ok && HasNextPage() && pages < 10; ++pages) ok = NextPage();
  if (pages == 10) return "the paging did not end";
  if (ok) return "";
  // A failure whose LastErrorText is empty still yields a non-empty answer, so the caller can tell
  // it from a whole listing.
  return C.LastErrorText().empty() ? "its last page failed" : C.LastErrorText();
}

// The pagings the caller drives, one page a call, by a cursor on one route. The whole listing
// and the listing whose later page fails begin with the same page: the first page's call ends
// whole and keeps its page, so the suite sees that the failed page changes nothing.
template <class Traits>
struct TwitterCursorPaging {
  using Component = TwitterFrameProbe;
  static constexpr bool Boolean = true;
  static FakeService::Options Fake() { return TwitterPreset::Options(); }
  // Gives the component an app key and secret and its tokens, and names the user "me", whom the ID
  // routes name.
  static void SignIn(Component& C) {
    C.App()->SetKey(kFrameKey);
    C.App()->SetSecret(kFrameSecret);
    C.SetTokens(kFrameToken);
    C.SetAccessSecret(kFrameTokenSecret);
    C.Profile()->ScreenName = "me";
  }
  // With Repeat, every request on the route gets the same page naming Next; without it, the page
  // is given once.
  static void ScriptPages(FakeService& Fake, const std::string& Next, bool Repeat) {
    auto& route = Fake.On("GET", Traits::Route);
    if (Repeat)
      route.Serve(RepeatedPage(Traits::Page(Next)));
    else
      route.Reply(Traits::Page(Next));
  }
  // The first page names Next, and Later answers the request for that next page.
  static void ScriptLaterPage(FakeService& Fake, const std::string& Next, FakeReply Later) {
    Fake.On("GET", Traits::Route).Reply(Traits::Page(Next)).Reply(std::move(Later));
  }
  // A single page whose cursor is the traits' LastCursor, which ends the listing after one page.
  static void ScriptWhole(FakeService& Fake) {
    Fake.On("GET", Traits::Route).Reply(Traits::Page(Traits::LastCursor));
  }
};

// The derived traits pass themselves to the base, which reads Route, Page and LastCursor from
// them.
struct TwitterMessagePaging : TwitterCursorPaging<TwitterMessagePaging> {
  static constexpr const char* Route = "/1.1/direct_messages/events/list.json";
  static constexpr const char* ItemsMember = "events";
  // A page that names an empty next_cursor ends the direct message listing.
  static constexpr const char* LastCursor = "";
  static std::string Next() { return "C1"; }
  static FakeReply Page(const std::string& Next) {
    // Each page holds one event, with ID m1, and names Next as its cursor.
    return FakeReply::Json(200, R"({"events":[{"id":"m1"}],"next_cursor":")" + Next + "\"}");
  }
  static std::string Held(Component& C) {
    std::string ids;
    for (int i = 0; i < C.DirectMessages()->Count(); ++i)
      ids += C.DirectMessages()->Items(i)->DirectMessage()->ID + ";";
    return ids;
  }
  static std::string List(Component& C) {
    // GetDirectMessages already answers true or false, so it serves as the success of each page.
    return PageToTheEnd(
        C, C.GetDirectMessages(), [&] { return C.HasNextDirectMessages(); },
        [&] { return C.GetNextDirectMessages(); });
  }
};

// Friends and followers share their reading: each is a listing of its own.
template <class Traits>
struct TwitterIDPaging : TwitterCursorPaging<Traits> {
  using Component = TwitterFrameProbe;
  // next_cursor_str "0" ends an ID listing, as the paging test above shows with HasNextFriends.
  static constexpr const char* LastCursor = "0";
  static constexpr const char* ItemsMember = "ids";
  static FakeReply Page(const std::string& Next) {
    // Each ID page holds the one ID 7 and names Next as its cursor.
    return FakeReply::Json(200, R"({"ids":[7],"next_cursor_str":")" + Next + "\"}");
  }
  static std::string Held(Component& C) {
    std::string ids;
    // Traits::Profiles picks the friends or the followers list, so one reading serves both.
    for (int i = 0; i < Traits::Profiles(C)->Count(); ++i)
      ids += std::to_string(Traits::Profiles(C)->Items(i)->ID) + ";";
    return ids;
  }
};

struct TwitterFriendPaging : TwitterIDPaging<TwitterFriendPaging> {
  static constexpr const char* Route = "/1.1/friends/ids.json";
  static std::string Next() { return "F1"; }
  // Friends is the list that this paging's pages fill.
  static twitter::TProfileList* Profiles(Component& C) { return C.Friends(); }
  static std::string List(Component& C) {
    // A count of 0 or more is a page that succeeded; -1 is a failure.
    return PageToTheEnd(
        C, C.GetFriends() >= 0, [&] { return C.HasNextFriends(); },
        [&] { return C.GetNextFriends() >= 0; });
  }
};

struct TwitterFollowerPaging : TwitterIDPaging<TwitterFollowerPaging> {
  static constexpr const char* Route = "/1.1/followers/ids.json";
  static std::string Next() { return "G1"; }
  static twitter::TProfileList* Profiles(Component& C) { return C.Followers(); }
  static std::string List(Component& C) {
    return PageToTheEnd(
        C, C.GetFollowers() >= 0, [&] { return C.HasNextFollowers(); },
        [&] { return C.GetNextFollowers() >= 0; });
  }
};

// A timeline page (max_id) and a search page the caller asks for: a page refused, cut short
// or not the listing (an empty object too) is reported (-1 with LastError, or raised) and
// leaves the list as it was.
TEST_F(TwitterOps, AFailedTimelineOrSearchPageLeavesTheList) {
  auto& c = *client_;
  c.Profile()->ScreenName = "me";
  // The failing pages, plus a 200 answer that is an empty object, which is no timeline and no
  // search result either.
  std::vector<FailingPage> pages = FailingPages(FakeReply::Json(200, R"({"data":[]})"));
  pages.push_back({"an empty object", FakeReply::Json(200, "{}"), 0});
  for (const FailingPage& page : pages) {
    SCOPED_TRACE(page.Name);
    fake_.On("GET", "/1.1/statuses/home_timeline.json")
        .Reply(FakeReply::Json(200, "[" + TwitterStatusJson(1) + "]"))
        .Reply(page.Reply);
    fake_.On("GET", "/1.1/search/tweets.json")
        .Reply(FakeReply::Json(200, "{\"statuses\":[" + TwitterStatusJson(2) + "]}"))
        .Reply(page.Reply);
    // Timeline pages accumulate, so the list is emptied for each failing page to start from a
    // count of 0.
    c.Statuses()->Clear();
    ASSERT_EQ(c.GetStatuses(5, -1, -1, -1, ""), 1);
    // A max_id makes this a later page, and it receives the failing reply.
    EXPECT_EQ(c.GetStatuses(5, -1, 1, -1, ""), -1);
    EXPECT_NE(c.LastError(), 0);
    if (page.Status != 0) {
      EXPECT_EQ(c.LastError(), page.Status);
    }
    EXPECT_EQ(c.Statuses()->Count(), 1);
    const twitter::TStatusList* found = c.Search("q", 5, -1, -1, -1);
    ASSERT_EQ(found->Count(), 1);
    // The search reports its failure by raising, and the exception's kind depends on the failure,
    // so any kind is accepted.
    EXPECT_ANY_THROW(c.Search("q", 5, -1, 2, -1));
    // The results list from the first search is still there after the failed one.
    EXPECT_EQ(found->Count(), 1);
  }
}

// A page holding an element that is no status object, whatever its kind, fails whole before
// any status is added: the timeline answers -1 with LastError naming what it found, the
// search and the direct messages report it as well, and each list stays as it was.
TEST_F(TwitterOps, AnElementOfAnotherKindFailsThePage) {
  auto& c = *client_;
  c.Profile()->ScreenName = "me";
  const std::string status = TwitterStatusJson(1);
  // A number, a string, null and an array, none of them a status object.
  for (const char* element : {"5", "\"x\"", "null", "[]"}) {
    SCOPED_TRACE(element);
    fake_.On("GET", "/1.1/statuses/home_timeline.json")
        .Reply(FakeReply::Json(200, "[" + status + "]"))
        .Reply(FakeReply::Json(200, "[" + TwitterStatusJson(2) + "," + element + "]"));
    c.Statuses()->Clear();
    ASSERT_EQ(c.GetStatuses(5, -1, -1, -1, ""), 1);
    // The page also holds a valid status 2, but the whole page fails, so status 2 is not added.
    EXPECT_EQ(c.GetStatuses(5, -1, 1, -1, ""), -1);
    EXPECT_EQ(c.LastError(), kInvalidServerResponse);
    EXPECT_EQ(c.LastErrorText(),
              std::string("Twitter timeline holds an element that is no object: ") + element);
    ASSERT_EQ(c.Statuses()->Count(), 1);
    EXPECT_EQ(c.Statuses()->Items(0)->Text, "s1");

    fake_.On("GET", "/1.1/search/tweets.json")
        .Reply(FakeReply::Json(200, "{\"statuses\":[" + status + "]}"))
        .Reply(FakeReply::Json(200, "{\"statuses\":[" + status + "," + element + "]}"));
    const twitter::TStatusList* found = c.Search("q", 5, -1, -1, -1);
    ASSERT_EQ(found->Count(), 1);
    // For search, the same element raises EConvertError.
    EXPECT_THROW(c.Search("q", 5, -1, -1, -1), EConvertError);
    EXPECT_EQ(found->Count(), 1);

    fake_.On("GET", "/1.1/direct_messages/events/list.json")
        .Reply(FakeReply::Json(200, R"({"events":[{"id":"m1"}]})"))
        .Reply(FakeReply::Json(200, std::string(R"({"events":[{"id":"m2"},)") + element + "]}"));
    ASSERT_TRUE(c.GetDirectMessages());
    // A second first-page call gets the page with the bad element, answers false, and keeps the
    // event m1 already held.
    EXPECT_FALSE(c.GetDirectMessages());
    EXPECT_EQ(
        c.LastErrorText(),
        std::string("Twitter direct messages holds an element that is no object: ") + element);
    ASSERT_EQ(c.DirectMessages()->Count(), 1);
    EXPECT_EQ(c.DirectMessages()->Items(0)->DirectMessage()->ID, "m1");
  }
}

// The media upload and the tweet with a picture are multipart POSTs.
struct TwitterMediaUpload {
  using Component = TwitterFrameProbe;
  static FakeService::Options Fake() { return TwitterPreset::Options(); }
  // Uses the same sign-in as the paging traits.
  static void SignIn(Component& C) { TwitterMessagePaging::SignIn(C); }
  static void ScriptUpload(FakeService& Fake) {
    Fake.On("POST", TwitterPreset::MediaUpload)
        .Reply(FakeReply::Json(200, R"({"media_id_string":"710"})"));
  }
  // A plain upload has no caption, so the caption argument is not used.
  static void Upload(Component& C, const std::string& File, const std::string&) {
    EXPECT_EQ(C.UploadMedia(File), "710");
  }
  // The form field that carries the file in a plain upload.
  static std::string FilePart() { return "media"; }
};

struct TwitterTweetWithMedia {
  using Component = TwitterFrameProbe;
  static FakeService::Options Fake() { return TwitterPreset::Options(); }
  static void SignIn(Component& C) { TwitterMessagePaging::SignIn(C); }
  static void ScriptUpload(FakeService& Fake) {
    Fake.On("POST", "/1.1/statuses/update_with_media.json")
        .Reply(FakeReply::Json(200, R"({"id_str":"76"})"));
  }
  static void Upload(Component& C, const std::string& File, const std::string& Caption) {
    EXPECT_EQ(C.TweetWithMedia(Caption, File), "76");
  }
  // The tweet with a picture sends its file as media[] and its caption as status, as the upload
  // test above shows.
  static std::string FilePart() { return "media[]"; }
  static std::string CaptionPart() { return "status"; }
};

}  // namespace

// Runs MultipartConformance with TwitterMediaUpload as its traits, under the name TwitterMedia;
// the lines below do the same for the tweet with a picture and the three cursor pagings.
NEPHORA_CONFORMANCE(TwitterMedia, MultipartConformance, TwitterMediaUpload);
NEPHORA_CONFORMANCE(TwitterTweet, MultipartConformance, TwitterTweetWithMedia);
NEPHORA_CONFORMANCE(TwitterMessages, PagingConformance, TwitterMessagePaging);
NEPHORA_CONFORMANCE(TwitterFriends, PagingConformance, TwitterFriendPaging);
NEPHORA_CONFORMANCE(TwitterFollowers, PagingConformance, TwitterFollowerPaging);

}  // namespace nephora::test
