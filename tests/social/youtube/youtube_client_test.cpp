// The YouTube operations against the fake Google API: the requests they send (verb, target,
// headers in order, body) and what they make of the replies, errors included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YouTubeTest.h"
#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/Multipart.h"
#include "support/PagingConformance.h"
#include "support/ServiceTest.h"

namespace nephora::youtube {
namespace {

using test::FakeReply;
using test::YouTubePreset;

// The shared start of every search target. Each test appends the page size, an optional pageToken,
// alt=json and the key, which arrives percent-encoded, so "k&y" becomes "k%26y".
const std::string kYouTubeSearch =
    std::string(YouTubePreset::Search) + "?part=snippet&forMine=true&type=video&maxResults=";

// A search result as the list carries it.
std::string YouTubeSearchItem(int N) {
  // One search result whose videoId is "v" followed by N and whose title is "Video " followed by
  // N.
  return R"({"kind": "youtube#searchResult", "id": {"kind": "youtube#video", "videoId": "v)" +
         std::to_string(N) + R"("}, "snippet": {"title": "Video )" + std::to_string(N) + "\"}}";
}

// A page of the list: its kind, the next token when Next is not empty, "pageInfo" and Items.
std::string YouTubeListPage(const std::string& Items, const std::string& Next) {
  // nextPageToken is written only when Next is non-empty, and its absence marks the last page.
  // pageInfo always claims 120 results.
  return R"({"kind": "youtube#searchListResponse", )" +
         (Next.empty() ? std::string() : "\"nextPageToken\": \"" + Next + "\", ") +
         R"("pageInfo": {"totalResults": 120, "resultsPerPage": 50}, "items": [)" + Items + "]}";
}

std::string YouTubeSearchPage(int From, int To, const std::string& Next) {
  std::string items;
  // Joins items From through To - 1 with commas, so (100, 120) gives v100 to v119.
  for (int n = From; n < To; ++n) items += (items.empty() ? "" : ", ") + YouTubeSearchItem(n);
  return YouTubeListPage(items, Next);
}

// An account with 120 videos: pages of 50, 50 and 20; the last has no next token, after which
// nothing more is asked.
TEST_F(YouTubeTest, AllVideosInPagesOfFifty) {
  // Chooses the page by the pageToken in the target. A request with neither p2 nor p3 gets the
  // first page.
  FFake.On("GET", YouTubePreset::Search).Serve([](const test::RecordedRequest& R) {
    if (R.Target.find("pageToken=p3") != std::string::npos)
      return FakeReply::Json(200, YouTubeSearchPage(100, 120, ""));
    if (R.Target.find("pageToken=p2") != std::string::npos)
      return FakeReply::Json(200, YouTubeSearchPage(50, 100, "p3"));
    return FakeReply::Json(200, YouTubeSearchPage(0, 50, "p2"));
  });
  // A record held before the listing. The final count of 120 shows that GetAllVideos replaces what
  // was held.
  Video("from before");
  EXPECT_EQ(FTube->GetAllVideos(), 120);
  ASSERT_EQ(FFake.RequestCount(), 3u);
  // maxResults is 50 on every page, and pageToken comes before alt and key.
  EXPECT_EQ(FFake.Request(0).Target, kYouTubeSearch + "50&alt=json&key=k%26y");
  EXPECT_EQ(FFake.Request(1).Target, kYouTubeSearch + "50&pageToken=p2&alt=json&key=k%26y");
  EXPECT_EQ(FFake.Request(2).Target, kYouTubeSearch + "50&pageToken=p3&alt=json&key=k%26y");
  for (const test::RecordedRequest& r : FFake.Requests()) {
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
  }
  const TYouTubeVideo* last = FTube->Videos()->Items(119);
  EXPECT_EQ(last->ID, "v119");
  EXPECT_EQ(last->Title, "Video 119");
  // Link is built from the video id.
  EXPECT_EQ(last->Link, "http://youtu.be/v119");

  // After the last page the stored token marks the end, so GetNextVideos sends nothing and returns
  // the number held.
  EXPECT_EQ(FTube->GetNextVideos(10), 120) << "after the last page";
  EXPECT_EQ(FFake.RequestCount(), 3u);
}

// The stored token: empty at first (the next page is then the first, which replaces what is
// held), "nil" after a page without a next token. A page refused raises and changes neither
// the videos nor the token, so that the same page can be asked again.
TEST_F(YouTubeTest, TheStoredPageTokenDecidesWhatIsAsked) {
  // The next token "a b" is sent percent-encoded as a%20b.
  FFake.On("GET", kYouTubeSearch + "2&alt=json&key=k%26y")
      .Reply(FakeReply::Json(200, YouTubeSearchPage(1, 2, "a b")));
  // Replies are served in order: first a 503 HTML page, then the list page.
  FFake.On("GET", kYouTubeSearch + "2&pageToken=a%20b&alt=json&key=k%26y")
      .Reply(FakeReply::Text(503, "<html>busy</html>", "text/html"))
      .Reply(FakeReply::Json(200, YouTubeSearchPage(2, 3, "")));
  FFake.On("GET", kYouTubeSearch + "3&alt=json&key=k%26y")
      .Reply(FakeReply::Json(401, R"({"error": {"code": 401, "message": "Invalid"}})"));
  Video("from before");

  // With no stored token, GetNextVideos asks for the first page and replaces "from before" instead
  // of appending to it.
  EXPECT_EQ(FTube->GetNextVideos(2), 1) << "the first page, not appended to what was held";
  EXPECT_EQ(FTube->Videos()->Items(0)->ID, "v1");
  // An HTML reply is no JSON, so the call raises and keeps both the held videos and the token "a
  // b".
  EXPECT_THROW(FTube->GetNextVideos(2), EListingError) << "a reply that is no JSON";
  EXPECT_EQ(FTube->Videos()->Count(), 1);
  EXPECT_EQ(FTube->GetNextVideos(2), 2) << "the same page asked again";
  EXPECT_EQ(FTube->Videos()->Items(1)->ID, "v2");
  // The third success was the last page, so this call sends nothing and the count of requests
  // stays at 3.
  EXPECT_EQ(FTube->GetNextVideos(2), 2) << "after the last page nothing is sent";
  EXPECT_EQ(FFake.RequestCount(), 3u);

  try {
    // GetFirstVideos asks again despite the end mark. Its 401 reply raises with that code and
    // keeps the videos held.
    FTube->GetFirstVideos(3);
    ADD_FAILURE() << "an error reply read as an empty list";
  } catch (const EListingError& e) {
    EXPECT_EQ(e.Code(), 401);
  }
  EXPECT_EQ(FTube->Videos()->Count(), 2) << "the videos held before";
  // The end mark survived the failed first page, so nothing more is sent. The four requests are
  // the three above plus the refused one.
  EXPECT_EQ(FTube->GetNextVideos(3), 2) << "and their list's end";
  EXPECT_EQ(FFake.RequestCount(), 4u);
}

// GetAllVideos fails whole at a page refused, and a token that comes back fails it instead of
// asking the same page for ever; either way Videos keeps what it held.
TEST_F(YouTubeTest, AllVideosFailWholeOnARefusedPageOrARepeatedToken) {
  // The first page is served twice, each time naming t1 as the next token.
  FFake.On("GET", kYouTubeSearch + "50&alt=json&key=k%26y")
      .Reply(FakeReply::Json(200, YouTubeSearchPage(0, 1, "t1")))
      .Reply(FakeReply::Json(200, YouTubeSearchPage(0, 1, "t1")));
  FFake.On("GET", kYouTubeSearch + "50&pageToken=t1&alt=json&key=k%26y")
      .Reply(FakeReply::Text(500, "oops"))
      .Reply(FakeReply::Json(200, YouTubeSearchPage(1, 2, "t1")));
  Video("held");

  // The first run gets page one, then a 500 on page t1, so it raises after two requests.
  EXPECT_THROW(FTube->GetAllVideos(), EListingError);
  EXPECT_EQ(FFake.RequestCount(), 2u);
  try {
    // The second run's page t1 names t1 again. The listing stops with this message instead of
    // asking the same page again.
    FTube->GetAllVideos();
    ADD_FAILURE() << "a repeated token must end the list";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Next page repeats an earlier one");
  }
  EXPECT_EQ(FFake.RequestCount(), 4u);
  // Both failed runs leave Videos as it was, holding only "held", with no partial results kept.
  ASSERT_EQ(FTube->Videos()->Count(), 1);
  EXPECT_EQ(FTube->Videos()->Items(0)->ID, "held");
}

// A page that is not the list's (no "kind", "pageInfo" or "items", another resource's kind,
// "items" of the wrong kind, an item that is no object) is no last page: GetNextVideos
// raises, keeps the videos and the token, and asks the same page again; GetAllVideos fails
// whole with page 2 so answered.
TEST_F(YouTubeTest, APageThatIsNotTheListsFailsAndKeepsTheToken) {
  // Each page breaks one check: an empty object, no pageInfo, another resource's kind, no kind,
  // items as an object, items as text, or an item that is a number.
  const std::string item = YouTubeSearchItem(2);
  const std::string pages[] = {
      "{}",
      R"({"kind": "youtube#searchListResponse", "items": [)" + item + "]}",
      R"({"kind": "youtube#videoListResponse", "pageInfo": {}, "items": [)" + item + "]}",
      R"({"pageInfo": {}, "items": [)" + item + "]}",
      R"({"kind": "youtube#searchListResponse", "pageInfo": {}, "items": {"id": "v2"}})",
      R"({"kind": "youtube#searchListResponse", "pageInfo": {}, "items": "v2"})",
      R"({"kind": "youtube#searchListResponse", "pageInfo": {}, "items": [)" + item + ", 7]}",
  };
  const std::string first = kYouTubeSearch + "5&alt=json&key=k%26y";
  const std::string second = kYouTubeSearch + "5&pageToken=t2&alt=json&key=k%26y";
  FFake.On("GET", first).Reply(FakeReply::Json(200, YouTubeSearchPage(1, 2, "t2")));
  ASSERT_EQ(FTube->GetFirstVideos(5), 1);
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    // One reply is queued for the second page per case, and each GetNextVideos uses it up.
    FFake.On("GET", second).Reply(FakeReply::Json(200, page));
    // ListingError runs the call and gives the message of the listing error it raised, or an empty
    // text when none was raised.
    const std::string error = test::ListingError([&] { FTube->GetNextVideos(5); });
    EXPECT_FALSE(error.empty()) << "a page that is not the list's read as its last page";
    ASSERT_EQ(FTube->Videos()->Count(), 1);
    EXPECT_EQ(FTube->Videos()->Items(0)->ID, "v1");
  }
  FFake.On("GET", second).Reply(FakeReply::Json(200, YouTubeSearchPage(2, 3, "")));
  // The token t2 survived all seven refusals, so the same page is asked again and its video is
  // appended, making two.
  EXPECT_EQ(FTube->GetNextVideos(5), 2) << "the same page asked again";

  const std::string all = kYouTubeSearch + "50&alt=json&key=k%26y";
  // Page one of GetAllVideos succeeds and page two is "{}", so the call raises and the two videos
  // held stay.
  FFake.On("GET", all).Reply(FakeReply::Json(200, YouTubeSearchPage(5, 6, "t2")));
  FFake.On("GET", kYouTubeSearch + "50&pageToken=t2&alt=json&key=k%26y")
      .Reply(FakeReply::Json(200, "{}"));
  EXPECT_THROW(FTube->GetAllVideos(), EListingError);
  EXPECT_EQ(FTube->Videos()->Count(), 2);
}

TEST_F(YouTubeTest, DetailsAndRatings) {
  // The id "a b/c" appears percent-encoded as a%20b%2Fc in both targets.
  const std::string details =
      std::string(YouTubePreset::Videos) + "?id=a%20b%2Fc&part=snippet&alt=json&key=k%26y";
  const std::string rating =
      std::string(YouTubePreset::GetRating) + "?id=a%20b%2Fc&alt=json&key=k%26y";
  FFake.On("GET", details)
      .Reply(FakeReply::Json(200, R"({"items": [{"id": "a b/c", "snippet": {"title": "T",)"
                                  R"( "categoryId": "10"}}]})"))
      .Reply(FakeReply::Json(404, R"({"error": {"code": 404}, "items": [{"id": "x"}]})"));
  FFake.On("GET", rating)
      .Reply(FakeReply::Json(200, R"({"items": [{"videoId": "other", "rating": "like"},)"
                                  R"( {"videoId": "a b/c", "rating": "none"}]})"))
      .Reply(FakeReply::Json(200, R"({"items": [{"videoId": "a b/c", "rating": "like"}]})"))
      .Reply(FakeReply::Json(200, R"({"items": [{"videoId": "a b/c", "rating": "great"}]})"))
      .Reply(FakeReply::Json(403, R"({"error": {"code": 403}})"));

  // A null video sends no request, and GetRating then answers yrUnspecified.
  FTube->GetDetails(nullptr);
  EXPECT_EQ(FTube->GetRating(nullptr), yrUnspecified);
  FTube->SetRating(nullptr, yrLike);
  EXPECT_EQ(FFake.RequestCount(), 0u);

  TYouTubeVideo* video = Video("a b/c");
  FTube->GetDetails(video);
  EXPECT_EQ(video->Title, "T");
  // The category arrives as the text "10" and is stored as the number 10.
  EXPECT_EQ(video->CategoryID, 10);
  FTube->GetDetails(video);
  // The 404 reply carries items, but they are not read.
  EXPECT_EQ(video->ID, "a b/c") << "an error reply changes nothing";

  // The element for "other" comes first and is passed over in favour of the one with the matching
  // videoId.
  EXPECT_EQ(FTube->GetRating(video), yrNone) << "only the element of the video counts";
  EXPECT_EQ(FTube->GetRating(video), yrLike);
  // "great" is no known rating, so the rating read before stays.
  EXPECT_EQ(FTube->GetRating(video), yrLike) << "an unknown text changes nothing";
  EXPECT_EQ(FTube->GetRating(video), yrLike) << "nor does an error";
  for (const test::RecordedRequest& r : FFake.Requests()) {
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
  }
}

TEST_F(YouTubeTest, SetRatingSendsEveryRatingButUnspecified) {
  // Repeat makes the one 204 reply answer every POST to the rate route.
  FFake.On("POST", YouTubePreset::Rate).Reply(FakeReply::Text(204, "")).Repeat();
  const struct Case {
    TYouTubeRating rating;
    const char* text;  // nullptr: nothing is sent
  } cases[] = {
      {yrLike, "like"}, {yrDislike, "dislike"}, {yrNone, "none"}, {yrUnspecified, nullptr}};
  TYouTubeVideo* video = Video("v&1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rating);
    const std::size_t before = FFake.RequestCount();
    FTube->SetRating(video, c.rating);
    // Rating is stored on the record in every case, including yrUnspecified, which sends nothing.
    EXPECT_EQ(video->Rating, c.rating);
    if (c.text == nullptr) {
      EXPECT_EQ(FFake.RequestCount(), before);
      continue;
    }
    ASSERT_EQ(FFake.RequestCount(), before + 1);
    const test::RecordedRequest r = FFake.Request(before);
    // The rating travels in the query and "v&1" becomes v%261. The rate target has no alt=json,
    // and the body is empty.
    EXPECT_EQ(r.Target,
              std::string(YouTubePreset::Rate) + "?id=v%261&rating=" + c.text + "&key=k%26y");
    EXPECT_EQ(r.Body, "");
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
  }
}

// A record without its category reads it first and sends the caller's texts with it; one
// whose category cannot be read sends nothing.
TEST_F(YouTubeTest, UpdateVideoReadsTheCategoryFirstWhenItIsUnknown) {
  const std::string videos = YouTubePreset::Videos;
  FFake.On("GET", videos + "?id=v1&part=snippet&alt=json&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"items": [{"id": "v1", "snippet": {"title": "Server",)"
                                  R"( "description": "theirs", "categoryId": "22"}}]})"));
  FFake.On("GET", videos + "?id=v2&part=snippet&alt=json&key=k%26y")
      .Reply(FakeReply::Json(404, R"({"error": {"code": 404}})"));
  FFake.On("PUT", videos + "?id=v1&part=snippet&alt=json&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"id": "v1"})"));
  FFake.On("PUT", videos + "?id=v3&part=snippet&alt=json&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"id": "v3"})"));

  TYouTubeVideo* first = Video("v1");
  first->Title = "Say \"hi\"";
  first->Description = "mine";
  // The record has no category, so UpdateVideo first GETs the video to learn it and then PUTs the
  // update, giving two requests.
  FTube->UpdateVideo(first);
  // The caller's title and description survive the read, and only the category is taken from the
  // reply.
  EXPECT_EQ(first->Title, "Say \"hi\"");
  EXPECT_EQ(first->Description, "mine");
  EXPECT_EQ(first->CategoryID, 22);
  ASSERT_EQ(FFake.RequestCount(), 2u);
  // The body carries kind and id, the quote in the title escaped, and the category as a text, and
  // it ends in CRLF.
  EXPECT_EQ(FFake.Request(1).Body,
            "{\"kind\": \"youtube#video\", \"id\": \"v1\", \"snippet\": {\"title\": \"Say "
            "\\\"hi\\\"\", \"description\": \"mine\", \"categoryId\": \"22\"}}\r\n");

  // Reading v2's category fails with 404, so no PUT follows and one request is added.
  FTube->UpdateVideo(Video("v2"));
  EXPECT_EQ(FFake.RequestCount(), 3u) << "no category, nothing sent";

  TYouTubeVideo* known = Video("v3");
  known->CategoryID = 5;
  // A record whose category is already set skips the read and sends the PUT at once, with empty
  // texts written as "".
  FTube->UpdateVideo(known);
  ASSERT_EQ(FFake.RequestCount(), 4u);
  EXPECT_EQ(FFake.Request(3).Method, "PUT");
  EXPECT_EQ(FFake.Request(3).Body,
            "{\"kind\": \"youtube#video\", \"id\": \"v3\", \"snippet\": {\"title\": \"\", "
            "\"description\": \"\", \"categoryId\": \"5\"}}\r\n");
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
}

// Only a delete the service confirmed frees the record.
TEST_F(YouTubeTest, DeleteVideoFreesTheRecordOnlyWhenTheServiceDeleted) {
  const std::string videos = YouTubePreset::Videos;
  FFake.On("DELETE", videos + "?id=v1&alt=json&key=k%26y").Reply(FakeReply::Text(204, ""));
  FFake.On("DELETE", videos + "?id=v2&alt=json&key=k%26y")
      .Reply(FakeReply::Json(403, R"({"error": {"code": 403}})"));
  FFake.On("DELETE", videos + "?id=a%2Fb&alt=json&key=k%26y").Reply(FakeReply::Text(204, ""));
  TYouTubeVideo* deleted = Video("v1");
  TYouTubeVideo* refused = Video("v2");

  // The cast selects the record overload. A null record sends nothing and returns false.
  EXPECT_FALSE(FTube->DeleteVideo(static_cast<TYouTubeVideo*>(nullptr)));
  EXPECT_TRUE(FTube->DeleteVideo(deleted));
  ASSERT_EQ(FTube->Videos()->Count(), 1);
  // A refused delete returns false and leaves the record in Videos.
  EXPECT_FALSE(FTube->DeleteVideo(refused));
  ASSERT_EQ(FTube->Videos()->Count(), 1);
  EXPECT_EQ(FTube->Videos()->Items(0), refused);
  // Deleting by id text encodes "a/b" as a%2Fb.
  EXPECT_TRUE(FTube->DeleteVideo("a/b"));
  for (const test::RecordedRequest& r : FFake.Requests()) {
    EXPECT_EQ(r.Body, "");
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
  }
}

// The multipart/related body: the preamble, the metadata with the texts given, the file's
// part and the closing boundary, all with the request's own boundary; the file holds lines of
// the fixed boundary and still reaches the service whole.
TEST_F(YouTubeTest, UploadVideoSendsTheMetadataAndTheFile) {
  FFake.On("POST", YouTubePreset::Upload)
      .Reply(FakeReply::Json(200, R"({"kind": "youtube#video", "id": "new1",)"
                                  R"( "snippet": {"title": "Mine", "categoryId": "22"}})"))
      .Repeat();
  // The file holds lines with the fixed boundary AaB03x. Because the request uses a boundary of
  // its own, those lines stay inside the file part.
  const std::string content =
      "vid\r\n--AaB03x\r\nContent-Type: text/plain\r\n\r\nx\r\n--AaB03x--\r\n";
  const std::string file = FFolder.Path("clip.mp4");
  WriteFileAtomic(file, content, 0600);
  std::vector<std::string> after;
  // The after-event gets the component, the file name and the new record.
  FTube->OnAfterAddVideo = [&](TObject* Sender, const std::string& Name, TYouTubeVideo* V) {
    EXPECT_EQ(Sender, FTube.get());
    after.push_back(Name + "|" + (V == nullptr ? "nil" : V->ID));
  };
  // An empty title or description is left out of the snippet, and with both empty the snippet is
  // an empty object.
  const struct Case {
    const char* title;
    const char* description;
    const char* metadata;
  } cases[] = {
      {"My video", "About it",
       R"({"kind": "youtube#video", "snippet": {"title": "My video", "description": "About it"}})"},
      {"", "About it", R"({"kind": "youtube#video", "snippet": {"description": "About it"}})"},
      {"Only", "", R"({"kind": "youtube#video", "snippet": {"title": "Only"}})"},
      {"", "", R"({"kind": "youtube#video", "snippet": {}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metadata);
    const std::size_t before = FFake.RequestCount();
    TYouTubeVideo* video = FTube->UploadVideo(file, c.title, c.description);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->ID, "new1");
    EXPECT_EQ(video->Link, "http://youtu.be/new1");
    EXPECT_EQ(video->CategoryID, 22);
    // The new record is appended as the last of Videos.
    EXPECT_EQ(FTube->Videos()->Items(FTube->Videos()->Count() - 1), video);

    ASSERT_EQ(FFake.RequestCount(), before + 1);
    const test::RecordedRequest r = FFake.Request(before);
    // The boundary is taken from the request's Content-Type header and must have the form of a
    // boundary made for the request.
    const std::string b = test::MultipartBoundary(r);
    EXPECT_TRUE(test::IsRequestBoundary(b)) << b;
    EXPECT_EQ(r.Target, std::string(YouTubePreset::Upload) + "?part=snippet&alt=json&key=k%26y");
    EXPECT_EQ(ServiceHeaders(r),
              (std::vector<std::string>{"Authorization: Bearer T0K3N",
                                        "Content-Type: multipart/related; boundary=" + b}));
    // WithBoundary puts b in place of the fixed boundary in the template. The file content is
    // appended unchanged, so its AaB03x lines remain as they were.
    EXPECT_EQ(r.Body, test::WithBoundary("\r\nMedia multipart posting\r\n--AaB03x\r\n"
                                         "Content-Type: application/json\r\n\r\n" +
                                             std::string(c.metadata) +
                                             "\r\n--AaB03x\r\nContent-Type: video/*, "
                                             "application/octet-stream\r\n\r\n",
                                         b) +
                          content + "\r\n--" + b + "--\r\n");
    const std::vector<test::ParsedPart> parts = test::ParseMultipart(r);
    // Exactly two parts come out, so the file's boundary-like lines did not split it.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].Payload, c.metadata);
    EXPECT_EQ(parts[1].Payload, content);
  }
  // The after-event fired once per upload, each time with the new record "new1".
  EXPECT_EQ(after, std::vector<std::string>(4, file + "|new1"));
  EXPECT_EQ(FTube->Videos()->Count(), 4);
}

// A refusal of the before-event sends nothing and fires nothing more; a reply that is no
// video, and a file that is not there, give no record and an after-event without one.
TEST_F(YouTubeTest, UploadVideoRefusedOrFailed) {
  // The two allowed uploads get a 400 error object and then a 502 HTML page.
  FFake.On("POST", YouTubePreset::Upload)
      .Reply(FakeReply::Json(400, R"({"error": {"code": 400, "message": "Bad"}})"))
      .Reply(FakeReply::Text(502, "<html>gateway</html>", "text/html"));
  const std::string file = FFolder.Path("clip.mp4");
  WriteFileAtomic(file, "bytes", 0600);
  int before = 0;
  std::vector<std::string> after;
  bool allow = false;
  // The before-event sees Allow as true, and setting it false cancels the upload.
  FTube->OnBeforeAddVideo = [&](TObject*, const std::string& Name, bool& Allow) {
    EXPECT_EQ(Name, file);
    EXPECT_TRUE(Allow);
    ++before;
    Allow = allow;
  };
  FTube->OnAfterAddVideo = [&](TObject*, const std::string&, TYouTubeVideo* V) {
    after.push_back(V == nullptr ? "nil" : V->ID);
  };
  // The refused upload returns nullptr, sends no request and fires no after-event.
  EXPECT_EQ(FTube->UploadVideo(file, "t", "d"), nullptr);
  EXPECT_EQ(FFake.RequestCount(), 0u);
  EXPECT_TRUE(after.empty());

  allow = true;
  EXPECT_EQ(FTube->UploadVideo(file, "t", "d"), nullptr) << "an error object";
  EXPECT_EQ(FTube->UploadVideo(file, "t", "d"), nullptr) << "no JSON";
  FTube->OnBeforeAddVideo = nullptr;
  // The before-event is cleared first. A missing file sends no request but still fires the
  // after-event without a record.
  EXPECT_EQ(FTube->UploadVideo(FFolder.Path("missing.mp4"), "t", "d"), nullptr);
  EXPECT_EQ(FFake.RequestCount(), 2u);
  // Three before-events fired: the refused call and the two allowed ones. The missing-file call
  // had no handler.
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, (std::vector<std::string>{"nil", "nil", "nil"}));
  EXPECT_EQ(FTube->Videos()->Count(), 0);
}

// The token test passes for a service answer whatever the videos' texts say, and fails for
// an error or an answer that is no object; the key never reaches the log.
TEST_F(YouTubeTest, TestTokensAsksTheSearchAndReadsTheAnswer) {
  // Whether the token test passes depends on the status and on the reply being an object without a
  // top-level "error" member, not on "error" appearing in the videos' texts.
  const struct Case {
    const char* name;
    int status;
    const char* body;
    bool passes;
  } cases[] = {
      {"a title holding error", 200,
       R"({"items": [{"snippet": {"title": "my error", "description": "\"error\": 1"}}]})", true},
      {"no videos", 200, R"({"kind": "youtube#searchListResponse", "items": []})", true},
      {"empty reply", 200, "", false},
      {"an array", 200, "[]", false},
      {"error object", 401, R"({"error": {"code": 401, "message": "Invalid Credentials"}})", false},
      {"error member in a 2xx reply", 200, R"({"error": {"code": 403}})", false},
  };
  test::TempFolder logs;
  FTube->LogFileName = logs.Path("youtube.log");
  FTube->Logging = true;
  // This key holds a slash, which is sent as %2F, and the log lines are checked for its readable
  // part.
  FTube->App()->SetKey("s3cret/key");
  const std::string target = std::string(YouTubePreset::Search) +
                             "?part=snippet&forMine=true&type=video&alt=json&key=s3cret%2Fkey";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case queues one reply on the search target with no paging members.
    FFake.On("GET", target).Reply(FakeReply::Json(c.status, c.body));
    EXPECT_EQ(FTube->TestTokens(), c.passes);
  }
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
  const std::vector<std::string> log = test::LogLinesWithoutStamps(logs.Path("youtube.log"));
  ASSERT_FALSE(log.empty());
  for (const std::string& line : log) {
    // Neither the key nor the bearer token appears on any log line.
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  }
}

// Texts JSON must escape, in the update's body and in the upload's metadata: the service
// gets strict JSON (Python's parser reads it) that gives back each text unchanged.
TEST_F(YouTubeTest, BodiesCarryAnyTextUnchanged) {
  // OnPrefix answers a PUT to any target under the videos path, whatever the id and query.
  FFake.OnPrefix("PUT", YouTubePreset::Videos).Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"id": "v"})");
  });
  FFake.On("POST", YouTubePreset::Upload).Reply(FakeReply::Json(200, R"({"id": "v"})")).Repeat();
  const std::string file = FFolder.Path("clip.mp4");
  WriteFileAtomic(file, "bytes", 0600);
  // The third text is built with an explicit length so that its embedded NUL is kept. Others hold
  // quotes, backslashes, line breaks, a line like the fixed boundary, a tab, multi-byte characters
  // and markup characters.
  const std::string hostile[] = {"double \" quote",
                                 "back\\slash and /slash",
                                 std::string("nul \0 one \x01 \x1c\x1f", 14),
                                 "line\r\nbreak\rand\nmore",
                                 "\r\n--AaB03x\r\nContent-Type: text/plain\r\n\r\n",
                                 "tab\there",
                                 "caf\xC3\xA9 \xE2\x80\xA8 sep",
                                 "smile \xF0\x9F\x98\x80",
                                 "</script>&<>'%"};
  std::vector<std::string> bodies;
  for (const std::string& text : hostile) {
    TYouTubeVideo* video = Video("v");
    video->CategoryID = 1;
    video->Title = text;
    video->Description = text;
    FTube->UpdateVideo(video);
    // Each text is sent twice: by an update PUT and by an upload POST, giving two bodies per text
    // in that order.
    FTube->UploadVideo(file, text, text);
  }
  for (const test::RecordedRequest& r : FFake.Requests()) {
    if (r.Method == "PUT") {
      bodies.push_back(r.Body);
    } else {
      // For an upload, only the metadata part is checked as JSON, and the file part must still be
      // the bytes written.
      const std::vector<test::ParsedPart> parts = test::ParseMultipart(r);
      ASSERT_EQ(parts.size(), 2u);
      EXPECT_EQ(parts[1].Payload, "bytes");
      bodies.push_back(parts[0].Payload);
    }
  }
  // Gives, for each body, its strings keyed by member path. An "invalid" entry fails the case, and
  // its first entry is printed.
  const auto strings = test::JsonBodyStrings(bodies);
  ASSERT_EQ(strings.size(), 2 * std::size(hostile));
  for (std::size_t body = 0; body < strings.size(); ++body) {
    // There are two bodies per text, so body / 2 finds the text both came from.
    const std::string& text = hostile[body / 2];
    SCOPED_TRACE("body " + std::to_string(body) + ": " + text);
    EXPECT_EQ(strings[body].count("invalid"), 0u) << strings[body].begin()->second;
    // The helper's strings are compared with HexEncode of the text, so every byte must come back
    // unchanged.
    EXPECT_EQ(strings[body].at("snippet.title"), HexEncode(text, true));
    EXPECT_EQ(strings[body].at("snippet.description"), HexEncode(text, true));
  }
}

// GetAllVideos pages by token and raises.
struct YouTubePaging : test::OneRoutePaging<YouTubePaging> {
  using Component = test::WithTokens<TWexYouTube>;
  // Traits for the shared paging suite: one GET route whose pages follow the next token.
  static constexpr const char* Method = "GET";
  static test::FakeService::Options Fake() { return YouTubePreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("T", "ref"); }
  static std::string Route() { return YouTubePreset::Search; }
  static std::string Next() { return "p2"; }
  // A list page with one item of the given id and, when Next is non-empty, a next token.
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(200, YouTubeListPage(R"({"id": {"videoId": ")" + Id + R"("}})", Next));
  }
  static constexpr const char* ItemsMember = "items";
  // Joins the held ids, each followed by ';', so the suite can see what Videos kept after a
  // listing.
  static std::string Held(Component& C) {
    std::string ids;
    for (const TYouTubeVideo* video : *C.Videos()) ids += video->ID + ";";
    return ids;
  }
  static std::string List(Component& C) {
    // Runs GetAllVideos and returns the message of the listing error it raised, or an empty text
    // on success.
    return test::ListingError([&] { C.GetAllVideos(); });
  }
};

}  // namespace
}  // namespace nephora::youtube

namespace nephora::test {
// Instantiates the shared paging suite for the YouTube component with these traits.
NEPHORA_CONFORMANCE(YouTube, PagingConformance, youtube::YouTubePaging);
}  // namespace nephora::test
