// The Google Photos operations against the fake Photos Library: the requests they send
// (verb, target, headers in order, body) and what they make of the replies, errors included.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GooglePhotosTest.h"
#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "social/SocialPaging.h"
#include "support/PagingConformance.h"
#include "support/TempFolder.h"

namespace nephora::googlephotos {
namespace {

using test::FakeReply;
using test::GooglePhotosPreset;

const std::vector<std::string> kJsonHeaders = {"Authorization: Bearer T0K3N",
                                               "Content-Type: application/json"};

// The album added before the call would be item 0 if it were kept; item 0 being A1 shows that
// GetAlbums empties the list before it reads the first page.
TEST_F(GooglePhotosTest, GetAlbumsReadsEveryPage) {
  FFake.Play(GooglePhotosPreset::Script("albums-two-pages.txt"));
  Album("from before");

  EXPECT_TRUE(FPhotos->GetAlbums());
  ASSERT_EQ(FPhotos->Albums()->Count(), 3);
  const TGooglePhotosAlbum* first = FPhotos->Albums()->Items(0);
  EXPECT_EQ(first->ID, "A1");
  EXPECT_EQ(first->Title, "Caf\xC3\xA9");
  EXPECT_EQ(first->URL, "https://photos.example/a1");
  EXPECT_EQ(first->ImageURL, "https://lh3.googleusercontent.com/c1");
  EXPECT_EQ(first->ItemsCount, 3);
  // The second album's count reads as 0, so a count sent as a JSON string is not taken as a number
  // here.
  EXPECT_EQ(FPhotos->Albums()->Items(1)->ItemsCount, 0) << "a count written as a string";
  EXPECT_EQ(FPhotos->Albums()->Items(2)->Title, "Home");
  // The loop checks every recorded request of both pages, so each page is asked for with the
  // bearer token first and the plain JSON content type, in that order.
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
}

// A refused listing answers false with the failure in LastError and LastErrorText and keeps
// the albums held before; an empty library answers false and empty.
TEST_F(GooglePhotosTest, GetAlbumsIsFalseForAnErrorOrAnEmptyLibrary) {
  // The two replies are used in order: the first GetAlbums gets the refusal and the second gets
  // the empty object.
  FFake.On("GET", GooglePhotosPreset::Albums)
      .Reply(FakeReply::Json(401, R"({"error": {"code": 401, "status": "UNAUTHENTICATED"}})"))
      .Reply(FakeReply::Json(200, "{}"));
  Album("from before");
  EXPECT_FALSE(FPhotos->GetAlbums());
  // LastError holds the HTTP status of the refused reply, and LastErrorText holds its body.
  EXPECT_EQ(FPhotos->LastError(), 401);
  EXPECT_NE(FPhotos->LastErrorText().find("UNAUTHENTICATED"), std::string::npos)
      << FPhotos->LastErrorText();
  // A count of 1 shows that the refused call kept the album added before it.
  EXPECT_EQ(FPhotos->Albums()->Count(), 1);
  // The empty object has no albums member and no next token, so it is an empty last page: the call
  // answers false and still empties the list, taking the count from 1 to 0.
  EXPECT_FALSE(FPhotos->GetAlbums());
  EXPECT_EQ(FPhotos->Albums()->Count(), 0);
}

// The service may answer empty pages (no items member) that name a next page: they are
// followed to the items behind them, for the albums and for the search.
TEST_F(GooglePhotosTest, EmptyPagesThatNameANextPageAreFollowed) {
  // The first reply has no albums member and the second has an empty array, but each names a next
  // token, so GetAlbums must make three GETs to reach A1.
  FFake.On("GET", GooglePhotosPreset::Albums)
      .Reply(FakeReply::Json(200, R"({"nextPageToken": "a2"})"))
      .Reply(FakeReply::Json(200, R"({"albums": [], "nextPageToken": "a3"})"))
      .Reply(FakeReply::Json(200, R"({"albums": [{"id": "A1"}]})"));
  FFake.On("POST", GooglePhotosPreset::Search)
      .Reply(FakeReply::Json(200, R"({"nextPageToken": "t2"})"))
      .Reply(FakeReply::Json(200, R"({"mediaItems": [{"id": "m1"}]})"));
  EXPECT_TRUE(FPhotos->GetAlbums());
  ASSERT_EQ(FPhotos->Albums()->Count(), 1);
  EXPECT_EQ(FPhotos->Albums()->Items(0)->ID, "A1");
  // SearchPhotos with an empty album searches the whole library and returns the SearchResults
  // list, which is why its count is read from the return value.
  ASSERT_EQ(FPhotos->SearchPhotos("")->Count(), 1);
  EXPECT_EQ(FPhotos->SearchResults()->Items(0)->ID, "m1");
  // The five requests are the three album GETs and the two search POSTs.
  EXPECT_EQ(FFake.RequestCount(), 5u);
  // Request 2 is the third album GET; the token from the second reply, a3, goes in the query as
  // pageToken, whereas the search sends its token in the POST body.
  EXPECT_EQ(FFake.Request(2).Target, std::string(GooglePhotosPreset::Albums) + "?pageToken=a3");
}

TEST_F(GooglePhotosTest, CreateAlbumSendsTheTitleEscapedAndReadsTheNewAlbum) {
  FFake
      .On("POST", GooglePhotosPreset::Albums)
      // Text around the object is cut away before it is read.
      .Reply(
          FakeReply::Json(200, ")]}'\n{\"id\": \"N1\", \"title\": \"x\", \"productUrl\": \"u\"}\n"))
      .Reply(FakeReply::Json(400, R"({"error": {"code": 400}, "id": "bad"})"));
  // The album is added to the list first and then given to CreateAlbum, which fills that same
  // object from the reply.
  TGooglePhotosAlbum* album = FPhotos->Albums()->Add();
  album->Title = "My \"best\" \\ album\n";
  FPhotos->CreateAlbum(album);
  EXPECT_EQ(album->ID, "N1");
  EXPECT_EQ(album->URL, "u");
  const test::RecordedRequest create = FFake.Request(0);
  EXPECT_EQ(create.Body, R"({"album": {"title": "My \"best\" \\ album\n"}})");
  // Album creation sends a longer content type than the listings, with charset and type=feed after
  // the media type.
  EXPECT_EQ(ServiceHeaders(create),
            (std::vector<std::string>{"Authorization: Bearer T0K3N",
                                      "Content-Type: application/json; charset=UTF-8; type=feed"}));

  // The second reply is a 400 that also carries an id member; the ID stays N1, so an error body is
  // never read as the new album.
  album->Title = "kept";
  FPhotos->CreateAlbum(album);
  EXPECT_EQ(album->ID, "N1") << "an error reply leaves the album as it was";
  EXPECT_EQ(album->Title, "kept");
}

// A real file whose name has a space, plus before and after handlers that log each event; FAllow
// decides what the before event answers.
class GooglePhotosUploadTest : public GooglePhotosTest {
 protected:
  void SetUp() override {
    GooglePhotosTest::SetUp();
    FFile = FFolder.Path("pic 1.jpg");
    WriteFileAtomic(FFile, "JPEG bytes");
    // Only the file name is logged, not the full path, so the expected events do not depend on
    // where the temporary folder is.
    FPhotos->OnBeforeAddPhoto = [this](TObject*, const std::string& name, bool& allow) {
      FEvents.push_back("before " + ExtractFileName(name));
      allow = FAllow;
    };
    // The after event is logged with nil when the upload produced no photo.
    FPhotos->OnAfterAddPhoto = [this](TObject*, const std::string& name, TGooglePhotosPhoto* p) {
      FEvents.push_back("after " + ExtractFileName(name) + " " + (p ? p->ID : "nil"));
    };
  }

  test::TempFolder FFolder;
  std::string FFile;
  bool FAllow = true;
  std::vector<std::string> FEvents;
};

TEST_F(GooglePhotosUploadTest, UploadsTheBytesThenCreatesTheItemInTheAlbum) {
  // The raw upload's reply is plain text, and its whole body is the upload token that the batch
  // create then sends.
  FFake.On("POST", GooglePhotosPreset::Uploads).Reply(FakeReply::Text(200, "UPL0AD:T0K"));
  FFake.On("POST", GooglePhotosPreset::BatchCreate)
      .Reply(FakeReply::Json(200, R"({"newMediaItemResults": [{"uploadToken": "UPL0AD:T0K",
          "status": {"message": "OK"}, "mediaItem": {"id": "M1", "description": "sum",
          "filename": "pic 1.jpg", "mimeType": "image/jpeg",
          "mediaMetadata": {"creationTime": "2018-03-04T05:06:07Z", "width": "640", "height": "480"}}}]})"));
  // An album ID that contains a quote shows that albumId is escaped in the batch body.
  TGooglePhotosAlbum* album = Album("A\"1");

  TGooglePhotosPhoto* photo = FPhotos->UploadPhoto(album, FFile, "sum");
  ASSERT_NE(photo, nullptr);
  ASSERT_EQ(album->Photos()->Count(), 1);
  EXPECT_EQ(album->Photos()->Items(0), photo);
  EXPECT_EQ(photo->ID, "M1");
  // The width and height arrive as the strings "640" and "480" and are read as numbers.
  EXPECT_EQ(photo->Width, 640);
  EXPECT_EQ(photo->Height, 480);
  // The creationTime in ISO form with a Z suffix is read as 2018-03-04 05:06:07.
  EXPECT_EQ(photo->Created, EncodeDateTime(2018, 3, 4, 5, 6, 7, 0));
  EXPECT_EQ(FEvents, (std::vector<std::string>{"before pic 1.jpg", "after pic 1.jpg M1"}));

  // Exactly two requests: first the raw bytes, then the batch create.
  ASSERT_EQ(FFake.RequestCount(), 2u);
  const test::RecordedRequest raw = FFake.Request(0);
  EXPECT_EQ(raw.Body, "JPEG bytes");
  EXPECT_EQ(ServiceHeaders(raw),
            (std::vector<std::string>{
                "Authorization: Bearer T0K3N", "Content-Type: application/octet-stream",
                "X-Goog-Upload-File-Name: pic 1.jpg", "X-Goog-Upload-Protocol: raw"}));
  const test::RecordedRequest batch = FFake.Request(1);
  // The batch create uses the JSON content type with a charset but without the type=feed of album
  // creation.
  EXPECT_EQ(ServiceHeaders(batch),
            (std::vector<std::string>{"Authorization: Bearer T0K3N",
                                      "Content-Type: application/json; charset=UTF-8"}));
  EXPECT_EQ(batch.Body, R"({"albumId": "A\"1", "newMediaItems": [{"description": "sum", )"
                        R"("simpleMediaItem": {"uploadToken": "UPL0AD:T0K"}}]})");
}

// What stops an upload, and which events fire then.
TEST_F(GooglePhotosUploadTest, StopsWithoutAnAlbumAPermissionAFileOrAToken) {
  // In every case UploadPhoto answers null and no photo is added. The "no album" case fires no
  // event at all, and "no file" fires both events without sending anything, so the album is
  // checked before the before event and the file after it.
  struct Case {
    const char* name;
    bool album;
    bool allow;
    bool missingFile;
    std::optional<FakeReply> raw;  // the raw upload's reply; none: nothing is sent
    std::vector<std::string> events;
  } const cases[] = {
      {"no album", false, true, false, std::nullopt, {}},
      {"refused", true, false, false, std::nullopt, {"before pic 1.jpg"}},
      {"no file", true, true, true, std::nullopt, {"before gone.jpg", "after gone.jpg nil"}},
      {"error page",
       true,
       true,
       false,
       FakeReply::Text(500, "<html><body>Server Error</body></html>", "text/html"),
       {"before pic 1.jpg", "after pic 1.jpg nil"}},
      {"empty token",
       true,
       true,
       false,
       FakeReply::Text(200, ""),
       {"before pic 1.jpg", "after pic 1.jpg nil"}},
  };
  // All cases share one fake, so the request count is read before each case, and a raw reply is
  // queued only for the cases that reach the network.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FEvents.clear();
    FAllow = c.allow;
    const std::size_t before = FFake.RequestCount();
    if (c.raw) FFake.On("POST", GooglePhotosPreset::Uploads).Reply(*c.raw);
    // Each case that has an album gets a new "A1", so the Photos count below sees only that case's
    // upload.
    TGooglePhotosAlbum* album = c.album ? Album("A1") : nullptr;
    EXPECT_EQ(FPhotos->UploadPhoto(album, c.missingFile ? FFolder.Path("gone.jpg") : FFile, ""),
              nullptr);
    EXPECT_EQ(FEvents, c.events);
    // A difference of 1 rather than 2 shows that no batch create follows an error page or an empty
    // token.
    EXPECT_EQ(FFake.RequestCount() - before, c.raw ? 1u : 0u) << "no batch create";
    if (album != nullptr) {
      EXPECT_EQ(album->Photos()->Count(), 0);
    }
  }
}

// Serves a library of Total items, 100 a page: page n has the token "t<n>" and its items are
// "m<index>"; with Repeat, every page names the same next token.
FakeReply SearchPage(const test::RecordedRequest& R, int Total, bool Repeat) {
  // The marker takes in the opening "t" of the token, so stoi reads the digits after it and stops
  // at the closing quote; a body holding "t2" gives page 2.
  const std::string marker = "\"pageToken\": \"t";
  const auto at = R.Body.find(marker);
  // A body with no pageToken is the first request, page 0.
  const int page = at == std::string::npos ? 0 : std::stoi(R.Body.substr(at + marker.size()));
  std::vector<TJSONBody> items;
  // Page n holds indexes n*100 up to min(Total, n*100+100)-1; with Total 250, page 2 holds m200 to
  // m249.
  for (int i = page * 100; i < std::min(Total, page * 100 + 100); ++i)
    items.push_back(TJSONBody().Add("id", "m" + std::to_string(i)).Add("filename", "f.jpg"));
  TJSONBody reply;
  reply.Add("mediaItems", items);
  // With Repeat every page names t1, so the request that sends t1 gets t1 back.
  if (Repeat)
    reply.Add("nextPageToken", "t1");
  else if ((page + 1) * 100 < Total)
    reply.Add("nextPageToken", "t" + std::to_string(page + 1));
  return FakeReply::Json(200, reply.Text());
}

TEST_F(GooglePhotosTest, SearchPhotosReadsEveryPageOfAnAlbumOrTheLibrary) {
  // OnPrefix sends every search POST to SearchPage however many arrive, and the 250 items give
  // three pages.
  FFake.OnPrefix("POST", GooglePhotosPreset::Search).Serve([](const test::RecordedRequest& r) {
    return SearchPage(r, 250, false);
  });
  // "A 1" has a space and must be sent as albumId unchanged; "" searches the library and sends no
  // albumId.
  for (const std::string album : {"A 1", ""}) {
    SCOPED_TRACE(album);
    const std::size_t first = FFake.RequestCount();
    // A leftover item goes in before each search, and the count of exactly 250 shows the results
    // are emptied first.
    FPhotos->SearchResults()->Add()->ID = "from before";
    TGooglePhotosPhotos* found = FPhotos->SearchPhotos(album);
    EXPECT_EQ(found, FPhotos->SearchResults());
    ASSERT_EQ(found->Count(), 250);
    // The indexes checked are 0, 83 and 166, and the next line checks the last; together they show
    // the order of all three pages is kept.
    for (int i = 0; i < 250; i += 83) EXPECT_EQ(found->Items(i)->ID, "m" + std::to_string(i));
    EXPECT_EQ(found->Items(249)->ID, "m249");
    ASSERT_EQ(FFake.RequestCount() - first, 3u);
    const std::string albumMember = album.empty() ? "" : ", \"albumId\": \"A 1\"";
    // The members come in the order pageSize, albumId, pageToken; the first request has no
    // pageToken.
    EXPECT_EQ(FFake.Request(first).Body, "{\"pageSize\": 100" + albumMember + "}");
    EXPECT_EQ(FFake.Request(first + 1).Body,
              "{\"pageSize\": 100" + albumMember + ", \"pageToken\": \"t1\"}");
    EXPECT_EQ(FFake.Request(first + 2).Body,
              "{\"pageSize\": 100" + albumMember + ", \"pageToken\": \"t2\"}");
    for (std::size_t i = first; i < first + 3; ++i)
      EXPECT_EQ(ServiceHeaders(FFake.Request(i)), kJsonHeaders);
  }
}

TEST_F(GooglePhotosTest, AnAlbumsPhotosComeFromTheSearch) {
  FFake.OnPrefix("POST", GooglePhotosPreset::Search).Serve([](const test::RecordedRequest& r) {
    return SearchPage(r, 120, false);
  });
  TGooglePhotosAlbum* album = Album("A1");
  album->Photos()->Add()->ID = "old";
  // GetPhotos runs the search for the album's ID; with 120 items that takes two pages.
  album->GetPhotos();
  ASSERT_EQ(album->Photos()->Count(), 120);
  EXPECT_EQ(album->Photos()->Items(119)->ID, "m119");
  EXPECT_EQ(FPhotos->SearchResults()->Count(), 120);
  // The search results hold their own 120 items, and the album's photos are separate objects
  // copied from them.
  EXPECT_NE(album->Photos()->Items(0), FPhotos->SearchResults()->Items(0)) << "copies";

  // An album whose list was made with a null owner has no component to search with, and GetPhotos
  // then raises EInvalidCast.
  TGooglePhotosAlbums loose(nullptr);
  EXPECT_THROW(loose.Add()->GetPhotos(), EInvalidCast);
}

// The first request gets t1 and the request sending t1 gets t1 again; the search raises instead of
// sending that token a third time.
TEST_F(GooglePhotosTest, SearchEndsWhenAPageTokenRepeats) {
  FFake.OnPrefix("POST", GooglePhotosPreset::Search).Serve([](const test::RecordedRequest& r) {
    return SearchPage(r, 1000, true);
  });
  EXPECT_THROW(FPhotos->SearchPhotos(""), EListingError);
  EXPECT_EQ(FFake.RequestCount(), 2u) << "the repeated token is never sent again";
  EXPECT_EQ(FPhotos->SearchResults()->Count(), 0);
}

// A later page refused fails the whole search: it raises, and the album's photos and the
// results keep what they held.
TEST_F(GooglePhotosTest, SearchFailsWholeAtAnErrorPage) {
  // The second page is a 500 whose body still has items and a token; neither may be taken, so x is
  // never read and t2 is never asked for.
  FFake.On("POST", GooglePhotosPreset::Search)
      .Reply(FakeReply::Json(200, R"({"mediaItems": [{"id": "m0"}], "nextPageToken": "t1"})"))
      .Reply(FakeReply::Json(500, R"({"mediaItems": [{"id": "x"}], "nextPageToken": "t2"})"));
  TGooglePhotosAlbum* album = Album("A1");
  album->Photos()->Add()->ID = "held";
  FPhotos->SearchResults()->Add()->ID = "held too";
  // The search raises, and both lists keep only their held items: nothing from the good first page
  // reaches either list.
  EXPECT_THROW(album->GetPhotos(), EListingError);
  ASSERT_EQ(album->Photos()->Count(), 1);
  EXPECT_EQ(album->Photos()->Items(0)->ID, "held");
  ASSERT_EQ(FPhotos->SearchResults()->Count(), 1);
  EXPECT_EQ(FPhotos->SearchResults()->Items(0)->ID, "held too");
}

// The token test passes only for an accepted JSON object, whatever text the reply holds.
TEST_F(GooglePhotosTest, TestTokensNeedsA2xxObject) {
  // Only a 2xx JSON object passes; the word albums in an error body, in plain text or in an HTML
  // error page does not.
  struct Case {
    const char* name;
    FakeReply reply;
    bool passes;
  } const cases[] = {
      {"albums", FakeReply::Json(200, R"({"albums": [{"id": "A1"}]})"), true},
      {"no albums yet", FakeReply::Json(200, "{}"), true},
      {"error naming albums", FakeReply::Json(401, R"({"error": {"message": "albums"}})"), false},
      {"text naming albums", FakeReply::Text(200, "albums"), false},
      {"server error", FakeReply::Text(503, "<html>albums</html>", "text/html"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One reply per case, used up by that case's single TestTokens call.
    FFake.On("GET", GooglePhotosPreset::Albums).Reply(c.reply);
    EXPECT_EQ(FPhotos->TestTokens(), c.passes);
    // The last recorded request is the one this case just made.
    EXPECT_EQ(ServiceHeaders(FFake.Request(FFake.RequestCount() - 1)), kJsonHeaders);
  }
}

TEST_F(GooglePhotosTest, AccessTokenLifeTimeAsksWithTheTokenInTheBody) {
  // The first reply gives a lifetime of 3599 seconds and the second is a refusal.
  FFake.On("POST", GooglePhotosPreset::TokenInfo)
      .Reply(FakeReply::Json(200, R"({"audience": "x", "expires_in": 3599})"))
      .Reply(FakeReply::Json(400, R"({"error": "invalid_token"})"));
  EXPECT_EQ(FPhotos->AccessTokenLifeTime(), 3599);
  // A refused token-info reply gives a lifetime of 0.
  EXPECT_EQ(FPhotos->AccessTokenLifeTime(), 0);
  // The token info is asked of another host, with the token as a form field in the body.
  EXPECT_EQ(FFake.Request(0).Header("Host"), "www.googleapis.com");
  EXPECT_EQ(FFake.Request(0).Body, "access_token=T0K3N");
}

// Texts JSON must escape, in every text member of the four bodies: the fake receives strict
// JSON (Python's parser reads it) that gives back each text unchanged.
TEST_F(GooglePhotosUploadTest, BodiesCarryAnyTextUnchanged) {
  const std::string hostile[] = {
      "double \" quote",    "back\\slash \\u0041",          std::string("ctl \x01\x1f and \x7f"),
      "line\r\nbreak\ttab", "caf\xC3\xA9 \xF0\x9F\x98\x80", "</script>&<>'%{}[]"};
  // Each text is used as the album ID, title, upload token, description, search album and next
  // page token.
  for (const std::string& text : hostile) {
    // Refused, so that the album keeps its identifier for the other bodies.
    FFake.On("POST", GooglePhotosPreset::Albums).Reply(FakeReply::Json(409, "{}"));
    // The raw upload's reply becomes the upload token, so the text reaches the batch body as
    // uploadToken.
    FFake.On("POST", GooglePhotosPreset::Uploads).Reply(FakeReply::Text(200, text));
    FFake.On("POST", GooglePhotosPreset::BatchCreate).Reply(FakeReply::Json(200, "{}"));
    // The first search reply names the text as the next token, so the second search POST carries
    // it as pageToken; "{}" then ends the search.
    FFake.On("POST", GooglePhotosPreset::Search)
        .Reply(FakeReply::Json(200, TJSONBody().Add("nextPageToken", text).Text()))
        .Reply(FakeReply::Json(200, "{}"));
    TGooglePhotosAlbum* album = Album(text);
    album->Title = text;
    FPhotos->CreateAlbum(album);
    FPhotos->UploadPhoto(album, FFile, text);
    FPhotos->SearchPhotos(text);
  }

  // The raw upload bodies are file bytes, not JSON, so they are skipped; each text then leaves
  // four bodies: create album, batch create and two searches.
  std::vector<std::string> bodies;
  for (const test::RecordedRequest& r : FFake.Requests())
    if (r.Path() != GooglePhotosPreset::Uploads) bodies.push_back(r.Body);
  // JsonBodyStrings gives each body's text members by dotted path, compared with hex-encoded
  // expectations, so the check is byte for byte.
  const auto read = test::JsonBodyStrings(bodies);
  // Six texts times four bodies gives 24.
  ASSERT_EQ(read.size(), std::size(hostile) * 4);
  for (std::size_t i = 0; i < std::size(hostile); ++i) {
    const std::string hex = HexEncode(hostile[i], true);
    SCOPED_TRACE(hostile[i]);
    using Strings = std::map<std::string, std::string>;
    EXPECT_EQ(read[4 * i], (Strings{{"album.title", hex}}));
    EXPECT_EQ(read[4 * i + 1], (Strings{{"albumId", hex},
                                        {"newMediaItems.0.description", hex},
                                        {"newMediaItems.0.simpleMediaItem.uploadToken", hex}}));
    EXPECT_EQ(read[4 * i + 2], (Strings{{"albumId", hex}}));
    // The second search body holds both albumId and pageToken; pageSize is a number and is not
    // among the text members.
    EXPECT_EQ(read[4 * i + 3], (Strings{{"albumId", hex}, {"pageToken", hex}}));
  }
}

// A page of one item named Id under Member, with a page token when Next is not empty.
FakeReply GooglePhotosPage(const char* Member, const std::string& Id, const std::string& Next) {
  // The item list is built from a single element, and nextPageToken is added only when Next is not
  // empty.
  TJSONBody page;
  page.Add(Member, std::vector<TJSONBody>{TJSONBody().Add("id", Id)});
  if (!Next.empty()) page.Add("nextPageToken", Next);
  return FakeReply::Json(200, page.Text());
}

// The service leaves an empty array out, so that "{}" is an empty last page and no member
// is on every page; a reply whose members are none of the listing's (an album where the page
// belongs) is not its page.
struct GooglePhotosPaging {
  // The reply is an album object alone, with none of the listing's members, so the shared suite
  // can check that it is not taken as a page.
  static FakeReply OtherPage() {
    return FakeReply::Json(200, R"({"id": "a2", "title": "Trip", "productUrl": "https://p/a2"})");
  }
};

// GetAlbums pages by token and answers a Boolean.
struct GooglePhotosAlbumPaging : GooglePhotosPaging, test::OneRoutePaging<GooglePhotosAlbumPaging> {
  using Component = TTestGooglePhotos;
  static constexpr const char* ItemsMember = "albums";
  // GetAlbums reports failure by its return value, so List passes that result through
  // FalseListingError.
  static constexpr bool Boolean = true;
  static constexpr const char* Method = "GET";
  static test::FakeService::Options Fake() { return GooglePhotosPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("T", "ref"); }
  static std::string Route() { return GooglePhotosPreset::Albums; }
  static std::string Next() { return "p2"; }
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return GooglePhotosPage("albums", Id, Next);
  }
  // The held IDs are joined as "A1;A2;", so the suite can compare what remains after a failed
  // listing.
  static std::string Held(Component& C) {
    std::string ids;
    for (const TGooglePhotosAlbum* album : *C.Albums()) ids += album->ID + ";";
    return ids;
  }
  static std::string List(Component& C) { return test::FalseListingError(C, C.GetAlbums()); }
};

// SearchPhotos pages by a token in its POST body and raises.
struct GooglePhotosSearchPaging : GooglePhotosPaging,
                                  test::OneRoutePaging<GooglePhotosSearchPaging> {
  using Component = TTestGooglePhotos;
  // Search pages carry their items under mediaItems; there is no Boolean member because
  // SearchPhotos raises on failure.
  static constexpr const char* ItemsMember = "mediaItems";
  static constexpr const char* Method = "POST";
  static test::FakeService::Options Fake() { return GooglePhotosPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("T", "ref"); }
  static std::string Route() { return GooglePhotosPreset::Search; }
  static std::string Next() { return "t2"; }
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return GooglePhotosPage("mediaItems", Id, Next);
  }
  static std::string Held(Component& C) {
    std::string ids;
    for (const TGooglePhotosPhoto* photo : *C.SearchResults()) ids += photo->ID + ";";
    return ids;
  }
  static std::string List(Component& C) {
    // ListingError runs the search for album A1 and reports what it raised.
    return test::ListingError([&] { C.SearchPhotos("A1"); });
  }
};

}  // namespace
}  // namespace nephora::googlephotos

namespace nephora::test {
// Both sets of traits are run through the same paging suite.
NEPHORA_CONFORMANCE(GooglePhotosAlbums, PagingConformance, googlephotos::GooglePhotosAlbumPaging);
NEPHORA_CONFORMANCE(GooglePhotosSearch, PagingConformance, googlephotos::GooglePhotosSearchPaging);
}  // namespace nephora::test
