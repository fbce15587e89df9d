// The Picasa operations against the fake web-albums service: the requests they send (verb,
// target, headers in order, body) and what they make of the replies, errors included.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PicasaTest.h"
#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "social/SocialPaging.h"
#include "support/Multipart.h"
#include "support/PagingConformance.h"
#include "support/TempFolder.h"

namespace nephora::picasa {
namespace {

using test::FakeReply;
using test::PicasaPreset;

// The lines ServiceHeaders picks out of a JSON read for the names in kServiceHeaders, in the order
// sent. T0K3N is the token SetUp stores, sent as a bearer token.
const std::vector<std::string> kJsonHeaders = {"Authorization: Bearer T0K3N",
                                               "Content-Type: application/json"};
// A delete carries no Content-Type but an If-Match of *, which in HTTP matches whatever version
// the service holds.
const std::vector<std::string> kDeleteHeaders = {"Authorization: Bearer T0K3N", "If-Match: *"};

// The recording answers the first listing and then the next link it names. Albums ends up with
// exactly the two recorded albums, so the album added beforehand is dropped and GetAlbums replaces
// the list rather than appending to it.
TEST_F(PicasaTest, GetAlbumsFollowsTheNextLinks) {
  FFake.Play(PicasaPreset::Data("albums-two-pages.txt"));
  Album("from before");
  EXPECT_TRUE(FPicasa->GetAlbums("me@example.com"));
  ASSERT_EQ(FPicasa->Albums()->Count(), 2);
  const TPicasaAlbum* first = FPicasa->Albums()->Items(0);
  EXPECT_EQ(first->ID, "A1");
  EXPECT_EQ(first->Title, "Caf\xC3\xA9");
  EXPECT_EQ(first->Summary, "Trip");
  EXPECT_EQ(first->ImageURL, "https://lh3.googleusercontent.com/a1.jpg");
  EXPECT_EQ(FPicasa->Albums()->Items(1)->ID, "A2");
  // Every request, the follow-up page included, carries the bearer header and the JSON content
  // type and no If-Match.
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
}

// A refused feed and a next link elsewhere answer false with the failure in LastError and
// LastErrorText, the albums held before kept; a user without albums is false and empty.
TEST_F(PicasaTest, GetAlbumsIsFalseWithoutEntriesAndRefusesANextLinkElsewhere) {
  // GetAlbums without a user asks for the default segment, and the key k&y from SetUp appears
  // percent-encoded as k%26y. The three replies answer the three calls below in turn.
  const std::string target = std::string(PicasaPreset::UserFeed) + "default?alt=json&key=k%26y";
  FFake.On("GET", target)
      .Reply(FakeReply::Text(403, "<html>Forbidden feed</html>", "text/html"))
      .Reply(FakeReply::Json(200, R"({"feed": {"link": [{"rel": "next",
          "href": "https://evil.example/data/feed"}], "entry": [{"gphoto$id": {"$t": "A1"}}]}})"))
      .Reply(FakeReply::Json(200, R"({"feed": {"title": {"$t": "none"}}})"));
  // This album, held before every call, shows what each failing listing leaves in Albums.
  Album("held");
  EXPECT_FALSE(FPicasa->GetAlbums());
  EXPECT_EQ(FPicasa->LastError(), 403);
  // rfind at position 0 checks that LastErrorText starts with this text, so more detail may follow
  // it.
  EXPECT_EQ(FPicasa->LastErrorText().rfind("Listing refused (HTTP 403)", 0), 0u)
      << FPicasa->LastErrorText();
  ASSERT_EQ(FPicasa->Albums()->Count(), 1);

  // The second reply's next link points to another host. The listing fails and LastErrorText names
  // that host; no request goes there, as the final count of three shows.
  EXPECT_FALSE(FPicasa->GetAlbums()) << "a next link to another host was followed";
  EXPECT_NE(FPicasa->LastErrorText().find("evil.example"), std::string::npos)
      << FPicasa->LastErrorText();
  ASSERT_EQ(FPicasa->Albums()->Count(), 1);
  EXPECT_EQ(FPicasa->Albums()->Items(0)->ID, "held");

  // A feed without entries is false as well, but unlike the failures it empties Albums, the held
  // album included.
  EXPECT_FALSE(FPicasa->GetAlbums());
  EXPECT_EQ(FPicasa->Albums()->Count(), 0) << "the user has no albums";
  // One request per call: the refused reply is not retried and the foreign next link is not
  // followed.
  EXPECT_EQ(FFake.RequestCount(), 3u);
}

// The first reply wraps the entry JSON in junk text and still yields the new ID, so the reader
// finds the entry inside the body. The second reply is an HTML 400 page.
TEST_F(PicasaTest, CreateAlbumSendsItsEntryAndReadsTheNewAlbum) {
  const std::string target = std::string(PicasaPreset::UserFeed) + "default?alt=json&key=k%26y";
  FFake.On("POST", target)
      .Reply(FakeReply::Json(201, R"(junk {"entry": {"gphoto$id": {"$t": "N1"},
          "title": {"$t": "Tom & Jerry"}}} junk)"))
      .Reply(FakeReply::Text(400, "<html>Bad entry</html>", "text/html"));
  TPicasaAlbum* album = FPicasa->Albums()->Add();
  album->Title = "Tom & Jerry";
  // The title holds & and the summary holds <, both of which the Atom body has to escape.
  album->Summary = "<b>";
  FPicasa->CreateAlbum(album);
  EXPECT_EQ(album->ID, "N1");
  const test::RecordedRequest create = FFake.Request(0);
  EXPECT_EQ(
      ServiceHeaders(create),
      (std::vector<std::string>{"Authorization: Bearer T0K3N",
                                "Content-Type: application/atom+xml; charset=UTF-8; type=feed"}));
  // The exact body: the three namespaces, the title and summary as text escaped for XML, and the
  // album category, each line ended by CRLF.
  EXPECT_EQ(
      create.Body,
      "<entry xmlns='http://www.w3.org/2005/Atom' xmlns:media='http://search.yahoo.com/mrss/' "
      "xmlns:gphoto='http://schemas.google.com/photos/2007'>\r\n"
      "<title type='text'>Tom &amp; Jerry</title>\r\n"
      "<summary type='text'>&lt;b&gt;</summary>\r\n"
      "<category scheme='http://schemas.google.com/g/2005#kind' "
      "term='http://schemas.google.com/photos/2007#album'></category>\r\n"
      "</entry>\r\n");

  // After the 400 reply the album keeps the ID from the earlier create and the title changed
  // locally; a failed create overwrites neither.
  album->Title = "kept";
  FPicasa->CreateAlbum(album);
  EXPECT_EQ(album->ID, "N1");
  EXPECT_EQ(album->Title, "kept");
}

// The deletes replace whatever version the service holds, and count only a 200.
TEST_F(PicasaTest, DeletesSendIfMatchAndAreTrueOnlyFor200) {
  // The slash and hash in the IDs must be percent-encoded in the path, as the targets show.
  // Unencoded, they would add a path segment or start a fragment.
  TPicasaAlbum* album = Album("A/1");
  TPicasaPhoto* photo = album->Photos()->Add();
  photo->AlbumID = "A/1";
  photo->ID = "P#2";
  const std::string albumTarget = std::string(PicasaPreset::Entry) + "A%2F1?key=k%26y";
  const std::string photoTarget =
      std::string(PicasaPreset::Entry) + "A%2F1/photoid/P%232?key=k%26y";
  // Each status is queued once for each delete. A 204, though a success in HTTP, counts as false,
  // just like the 412 precondition failure.
  for (const int status : {200, 204, 412}) {
    SCOPED_TRACE(status);
    FFake.On("DELETE", albumTarget).Reply(FakeReply::Text(status, ""));
    FFake.On("DELETE", photoTarget).Reply(FakeReply::Text(status, ""));
    EXPECT_EQ(FPicasa->DeleteAlbum(album), status == 200);
    EXPECT_EQ(FPicasa->DeletePhoto(photo), status == 200);
  }
  // None of the six deletes sends a Content-Type.
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(ServiceHeaders(r), kDeleteHeaders);
  // A delete on the service leaves the local album and photo in their lists, whatever the answer.
  EXPECT_EQ(FPicasa->Albums()->Count(), 1) << "the records stay";
  EXPECT_EQ(album->Photos()->Count(), 1);
}

// ps800 is the album's size for this listing. The call returns the album's own Photos list, which
// now holds the three recorded photos from both pages in place of the old one.
TEST_F(PicasaTest, AnAlbumsPhotosComeAtItsSizeOverEveryPage) {
  FFake.Play(PicasaPreset::Data("photos-two-pages.txt"));
  TPicasaAlbum* album = Album("A 1");
  album->MaxPhotoSize = ps800;
  album->Photos()->Add()->ID = "old";
  EXPECT_EQ(album->GetPhotos(), album->Photos());
  ASSERT_EQ(album->Photos()->Count(), 3);
  EXPECT_EQ(album->Photos()->Items(2)->FileName, "three.jpg");
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);

  // With psOriginal the size is sent as imgmax=d. A user passed to GetPhotos takes the place of
  // default in the path, percent-encoded, as does the space in the album ID.
  FFake
      .On("GET",
          std::string(PicasaPreset::UserFeed) + "u%2Fx/albumid/A%201?imgmax=d&alt=json&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"feed": {"entry": [{"gphoto$id": {"$t": "P9"}}]}})"));
  album->MaxPhotoSize = psOriginal;
  album->GetPhotos("u/x");
  ASSERT_EQ(album->Photos()->Count(), 1);

  // An album in a list with no owning component cannot reach the service, so GetPhotos raises
  // EInvalidCast.
  TPicasaAlbums loose(nullptr);
  EXPECT_THROW(loose.Add()->GetPhotos(), EInvalidCast);
}

// Each case gives a page number counted from zero, a page size, the one target expected, the
// reply, and the expected paging flag and result count.
TEST_F(PicasaTest, SearchPhotosAsksForOnePage) {
  const struct {
    const char* name;
    int page;
    int pageSize;
    const char* target;
    const char* reply;
    bool more;
    int count;
  } cases[] = {
      {"third page of twenty", 2, 20,
       "/data/feed/api/all?alt=json&kind=photo&q=red%20%26%20blue&max-results=20&start-index=41",
       R"({"feed": {"link": [{"rel": "next"}], "entry": [{}, {}]}})", true, 2},
      {"first page", 0, 5,
       "/data/feed/api/all?alt=json&kind=photo&q=red%20%26%20blue&max-results=5&start-index=1",
       R"({"feed": {"entry": [{}]}})", false, 1},
      {"service's paging", 3, -1, "/data/feed/api/all?alt=json&kind=photo&q=red%20%26%20blue",
       R"({"feed": {"link": [{"rel": "next"}]}})", true, 0},
  };
  // start-index counts from one: page 2 of size 20 starts at 2*20+1 = 41, and page 0 of size 5 at
  // 1. A negative page size drops max-results and start-index and leaves the paging to the
  // service. A next link alone sets more, even one without an href. more starts opposite the
  // expected value, so each case proves it gets written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", c.target).Reply(FakeReply::Json(200, c.reply));
    bool more = !c.more;
    EXPECT_EQ(FPicasa->SearchPhotos("red & blue", more, c.page, c.pageSize), c.count);
    EXPECT_EQ(more, c.more);
    EXPECT_EQ(FPicasa->SearchResults()->Count(), c.count);
    // Only the last request is checked, the one this case sent.
    EXPECT_EQ(ServiceHeaders(FFake.Request(FFake.RequestCount() - 1)), kJsonHeaders);
  }
}

// The listings of one request, a page of a search and a photo's comments, fail whole: a reply
// refused, cut short or that is not a feed (no JSON, an empty object, "entry" of the wrong
// kind, an entry that is no object) raises, and the results, the paging flag and the
// comments stay as they were.
TEST_F(PicasaTest, AOneRequestListingFailsWhole) {
  // The search asks for page 1 of size 1, so start-index is 1*1+1 = 2.
  const std::string search =
      "/data/feed/api/all?alt=json&kind=photo&q=red&max-results=1&start-index=2";
  const std::string comments = std::string(PicasaPreset::UserFeed) +
                               "default/albumid/A1/photoid/P1?kind=comment&alt=json&key=k%26y";
  // A held comment and a held search result show that a failing listing leaves both lists as they
  // were.
  TPicasaPhoto* photo = Album("A1")->Photos()->Add();
  photo->AlbumID = "A1";
  photo->ID = "P1";
  photo->Comments()->Add()->Title = "held";
  FPicasa->SearchResults()->Add()->ID = "held";
  // FailingPages supplies the shared refused and cut-short replies. The four pages added here are
  // readable JSON that is not a usable feed.
  std::vector<test::FailingPage> replies = test::FailingPages();
  for (const char* page : {"{}", R"({"feed": {"entry": {"title": {"$t": "x"}}}})",
                           R"({"feed": {"entry": "x"}})", R"({"feed": {"entry": [{}, 5]}})"})
    replies.push_back({page, FakeReply::Json(200, page), 0});
  // Each reply is queued once for each route. Each call must raise, and more must keep the true it
  // starts with.
  for (const test::FailingPage& reply : replies) {
    SCOPED_TRACE(reply.Name);
    FFake.On("GET", search).Reply(reply.Reply);
    FFake.On("GET", comments).Reply(reply.Reply);
    bool more = true;
    EXPECT_ANY_THROW(FPicasa->SearchPhotos("red", more, 1, 1));
    EXPECT_TRUE(more);
    ASSERT_EQ(FPicasa->SearchResults()->Count(), 1);
    EXPECT_EQ(FPicasa->SearchResults()->Items(0)->ID, "held");
    EXPECT_ANY_THROW(FPicasa->GetComments(photo));
    ASSERT_EQ(photo->Comments()->Count(), 1);
    EXPECT_EQ(photo->Comments()->Items(0)->Title, "held");
  }
}

// The comment entry maps gphoto$id to ID, title to Title and display name, content to Text,
// published to PublishDate, and the author's name and gphoto$user to Author.
TEST_F(PicasaTest, GetCommentsReadsThePhotosComments) {
  TPicasaPhoto* photo = Album("A1")->Photos()->Add();
  photo->AlbumID = "A1";
  photo->ID = "P1";
  photo->Comments()->Add()->Title = "old";
  FFake
      .On("GET", std::string(PicasaPreset::UserFeed) +
                     "default/albumid/A1/photoid/P1?kind=comment&alt=json&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"feed": {"entry": [{"gphoto$id": {"$t": "C1"},
          "title": {"$t": "Ann wrote"}, "content": {"$t": "Lovely"},
          "published": {"$t": "2013-02-03T04:05:06.000Z"},
          "author": [{"name": {"$t": "Ann"}, "gphoto$user": {"$t": "ann"}}]}]}})"));
  TPicasaComments* comments = FPicasa->GetComments(photo);
  EXPECT_EQ(comments, photo->Comments());
  ASSERT_EQ(comments->Count(), 1);
  const TPicasaComment* c = comments->Items(0);
  EXPECT_EQ(c->ID, "C1");
  EXPECT_EQ(c->Title, "Ann wrote");
  EXPECT_EQ(c->GetDisplayName(), "Ann wrote");
  EXPECT_EQ(c->Text, "Lovely");
  EXPECT_EQ(c->PublishDate, EncodeDateTime(2013, 2, 3, 4, 5, 6, 0));
  EXPECT_EQ(c->Author()->FullName, "Ann");
  EXPECT_EQ(c->Author()->ID, "ann");

  // The photo's author names the user segment; a feed without entries has no comments.
  photo->Author()->ID = "bob smith";
  // Once the photo has an author, its ID, percent-encoded, takes the place of default in the
  // comment feed path. A feed without entry gives an empty list rather than raising, unlike the
  // wrong-kind feeds.
  FFake
      .On("GET", std::string(PicasaPreset::UserFeed) +
                     "bob%20smith/albumid/A1/photoid/P1?kind=comment&alt=json&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"feed": {"title": {"$t": "P1"}}})"));
  EXPECT_EQ(FPicasa->GetComments(photo)->Count(), 0);
}

// The space in the album ID is encoded in the path and v=2 is requested. The 200 and then the 409
// reply make the two calls true and then false.
TEST_F(PicasaTest, UpdatePhotoWritesTheEntryBack) {
  TPicasaPhoto* photo = Album("A1")->Photos()->Add();
  photo->AlbumID = "A 1";
  photo->ID = "P1";
  photo->FileName = "dir/x.jpg";
  photo->Summary = "S";
  // The quoted tag b c keeps its space and comes back in the keywords with its quotes.
  photo->Tags()->SetCommaText("a,\"b c\"");
  photo->Latitude = 52.1;
  photo->Longitude = 4.3;
  const std::string target = std::string(PicasaPreset::Entry) + "A%201/photoid/P1?v=2&key=k%26y";
  FFake.On("PUT", target).Reply(FakeReply::Text(200, "")).Reply(FakeReply::Text(409, ""));
  EXPECT_TRUE(FPicasa->UpdatePhoto(photo));
  EXPECT_FALSE(FPicasa->UpdatePhoto(photo));
  const test::RecordedRequest put = FFake.Request(0);
  EXPECT_EQ(ServiceHeaders(put),
            (std::vector<std::string>{
                "Authorization: Bearer T0K3N",
                "Content-Type: application/atom+xml; charset=UTF-8; type=entry", "If-Match: *"}));
  // The body must equal what PicasaPhotoEntry builds from file name, summary, tags and position;
  // the searches that follow pin the keywords and the gml position within it.
  EXPECT_EQ(put.Body, internal::PicasaPhotoEntry("dir/x.jpg", "S", *photo->Tags(), 52.1, 4.3));
  EXPECT_NE(put.Body.find("<media:keywords>a,\"b c\"</media:keywords>"), std::string::npos);
  EXPECT_NE(put.Body.find("<gml:pos>52.1 4.3</gml:pos>"), std::string::npos);
}

// Writes a real file to upload and records the before and after events. FAllow decides what the
// before handler answers.
class PicasaUploadTest : public PicasaTest {
 protected:
  void SetUp() override {
    PicasaTest::SetUp();
    FFile = FFolder.Path("holiday pic.png");
    WriteFileAtomic(FFile, "PNG bytes");
    // Each event records the file name without its folder. The after event adds the new photo's
    // ID, or nil when no photo came back.
    FPicasa->OnBeforeAddPhoto = [this](TObject*, const std::string& name, bool& allow) {
      FEvents.push_back("before " + ExtractFileName(name));
      allow = FAllow;
    };
    FPicasa->OnAfterAddPhoto = [this](TObject*, const std::string& name, TPicasaPhoto* p) {
      FEvents.push_back("after " + ExtractFileName(name) + " " + (p ? p->ID : "nil"));
    };
  }

  // The upload target for an album ID that is passed in already encoded.
  std::string Target(const std::string& AlbumID) const {
    return std::string(PicasaPreset::UserFeed) + "default/albumid/" + AlbumID +
           "?alt=json&key=k%26y";
  }

  test::TempFolder FFolder;
  std::string FFile;
  bool FAllow = true;
  std::vector<std::string> FEvents;
};

// The reply's gphoto$albumid sets the photo's AlbumID. The photo joins the album's Photos, and the
// after event sees its ID.
TEST_F(PicasaUploadTest, SendsTheEntryAndTheImageInOneRelatedBody) {
  FFake.On("POST", Target("A%2F1"))
      .Reply(FakeReply::Json(201, R"({"entry": {"gphoto$id": {"$t": "P7"},
          "gphoto$albumid": {"$t": "A/1"}, "title": {"$t": "holiday pic.png"}}})"));
  TPicasaAlbum* album = Album("A/1");
  TPicasaPhoto* photo = FPicasa->UploadPhoto(album, FFile, "Sun", "a,b", 52.1, 4.3);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->ID, "P7");
  EXPECT_EQ(photo->AlbumID, "A/1");
  EXPECT_EQ(album->Photos()->Count(), 1);
  EXPECT_EQ(FEvents,
            (std::vector<std::string>{"before holiday pic.png", "after holiday pic.png P7"}));

  const test::RecordedRequest upload = FFake.Request(0);
  // The boundary is read from the request, must look like one the request code makes, and has to
  // match the one named in the Content-Type header.
  const std::string boundary = test::MultipartBoundary(upload);
  EXPECT_TRUE(test::IsRequestBoundary(boundary)) << boundary;
  EXPECT_EQ(ServiceHeaders(upload),
            (std::vector<std::string>{"Authorization: Bearer T0K3N", "MIME-version: 1.0",
                                      "Content-Type: multipart/related; boundary=" + boundary}));
  TStringList tags;
  tags.SetCommaText("a,b");
  // The title is the file's name without its folder; the image part names the file's type.
  const std::string entry = internal::PicasaPhotoEntry("holiday pic.png", "Sun", tags, 52.1, 4.3);
  // The expected body is written with a fixed marker, which WithBoundary is given together with
  // the real boundary. It holds a preamble line, the Atom entry part, the image part typed
  // image/png after the file's extension, and the closing delimiter.
  EXPECT_EQ(upload.Body, test::WithBoundary(
                             "\r\nMedia multipart posting\r\n--AaB03x\r\n"
                             "Content-Type: application/atom+xml\r\n\r\n" + entry +
                                 "\r\n--AaB03x\r\nContent-Type: image/png\r\n\r\nPNG bytes"
                                 "\r\n--AaB03x--\r\n",
                             boundary));
  // Parsing the body as multipart confirms that the two parts carry the entry and the file's bytes
  // unchanged.
  const std::vector<test::ParsedPart> parts = test::ParseMultipart(upload);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].Payload, entry);
  EXPECT_EQ(parts[1].Payload, "PNG bytes");
  // The entry indents the keywords by two blanks and the position by four, and ends each line with
  // CRLF.
  EXPECT_NE(entry.find("  <media:keywords>a,b</media:keywords>\r\n"), std::string::npos);
  EXPECT_NE(entry.find("    <gml:pos>52.1 4.3</gml:pos>\r\n"), std::string::npos);
}

// Each case is one way the upload ends with nullptr and no photo added. The events show how far it
// got, and the request count whether it sent anything.
TEST_F(PicasaUploadTest, StopsWithoutAnAlbumAPermissionOrAnEntry) {
  struct Case {
    const char* name;
    bool album;
    bool allow;
    bool missingFile;
    std::optional<FakeReply> reply;  // none: nothing is sent
    std::vector<std::string> events;
  } const cases[] = {
      {"no album", false, true, false, std::nullopt, {}},
      {"refused", true, false, false, std::nullopt, {"before holiday pic.png"}},
      {"no file", true, true, true, std::nullopt, {"before gone.jpg", "after gone.jpg nil"}},
      {"HTML error page",
       true,
       true,
       false,
       FakeReply::Text(500, "<html>{\"entry\": {\"gphoto$id\": {\"$t\": \"X\"}}}</html>",
                       "text/html"),
       {"before holiday pic.png", "after holiday pic.png nil"}},
      {"no entry",
       true,
       true,
       false,
       FakeReply::Json(201, R"({"feed": {}})"),
       {"before holiday pic.png", "after holiday pic.png nil"}},
  };
  // No album sends nothing and fires no event. A refused before handler stops before the after
  // event. A missing file fires both events with nil but sends nothing. An HTML 500 whose body
  // holds entry-like text, and a 201 without an entry, are each sent once and end in nil.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FEvents.clear();
    FAllow = c.allow;
    const std::size_t before = FFake.RequestCount();
    // Only the cases that send get a queued reply.
    if (c.reply) FFake.On("POST", Target("A1")).Reply(*c.reply);
    // Each case gets a fresh album, so earlier cases add nothing to it.
    TPicasaAlbum* album = c.album ? Album("A1") : nullptr;
    EXPECT_EQ(FPicasa->UploadPhoto(album, c.missingFile ? FFolder.Path("gone.jpg") : FFile, "", "",
                                   -1, -1),
              nullptr);
    EXPECT_EQ(FEvents, c.events);
    EXPECT_EQ(FFake.RequestCount() - before, c.reply ? 1u : 0u);
    if (album != nullptr) {
      EXPECT_EQ(album->Photos()->Count(), 0);
    }
  }
}

// The token test passes only for an accepted JSON object with a feed.
TEST_F(PicasaTest, TestTokensNeedsA2xxFeed) {
  // Only a 2xx JSON object with a feed member passes. An object without one, a 401 whose body has
  // a feed, and plain text holding the word feed all fail.
  struct Case {
    const char* name;
    FakeReply reply;
    bool passes;
  } const cases[] = {
      {"feed", FakeReply::Json(200, R"({"feed": {"entry": []}})"), true},
      {"no feed", FakeReply::Json(200, R"({"version": "1.0"})"), false},
      {"error naming feed", FakeReply::Json(401, R"({"feed": {}})"), false},
      {"text naming feed", FakeReply::Text(200, "feed"), false},
  };
  const std::string target = std::string(PicasaPreset::UserFeed) + "default?alt=json&key=k%26y";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", target).Reply(c.reply);
    EXPECT_EQ(FPicasa->TestTokens(), c.passes);
    // The token test is sent as a JSON read with the bearer header.
    EXPECT_EQ(ServiceHeaders(FFake.Request(FFake.RequestCount() - 1)), kJsonHeaders);
  }
}

// The first reply's expires_in of 1200 becomes the lifetime, and the 400 reply gives 0. The
// request goes to the Google APIs host with the token form-encoded in the body.
TEST_F(PicasaTest, AccessTokenLifeTimeAsksWithTheTokenInTheBody) {
  FFake.On("POST", PicasaPreset::TokenInfo)
      .Reply(FakeReply::Json(200, R"({"audience": "x", "expires_in": 1200})"))
      .Reply(FakeReply::Text(400, "invalid"));
  EXPECT_EQ(FPicasa->AccessTokenLifeTime(), 1200);
  EXPECT_EQ(FPicasa->AccessTokenLifeTime(), 0);
  EXPECT_EQ(FFake.Request(0).Header("Host"), "www.googleapis.com");
  EXPECT_EQ(FFake.Request(0).Body, "access_token=T0K3N");
}

// The feeds page by next links. A page holding one entry named Id, with a next link when
// Next is not empty.
FakeReply PicasaFeedPage(const std::string& Id, const std::string& Next) {
  // The link member is left out when Next is empty, so the last page has no next link; otherwise
  // the page names Next verbatim as its href.
  const std::string link =
      Next.empty() ? std::string() : R"("link": [{"rel": "next", "href": ")" + Next + R"("}], )";
  return FakeReply::Json(
      200, R"({"feed": {)" + link + R"("entry": [{"gphoto$id": {"$t": ")" + Id + R"("}}]}})");
}

// What both paging suites share: the component type, next-link paging over GET, the fake's
// options, the page builder and the pages whose entry is of the wrong kind.
struct PicasaPagingBase {
  using Component = TTestPicasa;
  static constexpr bool NextLinks = true;
  static constexpr const char* Method = "GET";
  static test::FakeService::Options Fake() { return PicasaPreset::Options(); }
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return PicasaFeedPage(Id, Next);
  }
  // The entries lie in the feed: an object or a text there, or a feed that is no object.
  static std::vector<FakeReply> WrongKindPages() {
    return {FakeReply::Json(200, R"({"feed": {"entry": {"gphoto$id": {"$t": "x"}}}})"),
            FakeReply::Json(200, R"({"feed": {"entry": "x"}})"),
            FakeReply::Json(200, R"({"feed": [{"entry": []}]})")};
  }
};

// GetAlbums answers a Boolean.
struct PicasaAlbumPaging : PicasaPagingBase, test::OneRoutePaging<PicasaAlbumPaging> {
  // Only the album traits set Boolean. The photo traits leave it out, and their List wraps a call
  // that raises in ListingError.
  static constexpr bool Boolean = true;
  static void SignIn(Component& C) {
    C.SetTokens("T", "ref");
    C.App()->SetKey("k");
  }
  // The next link is an absolute address on the service host with start-index 2, which the suite's
  // second page answers.
  static std::string Route() { return std::string(PicasaPreset::UserFeed) + "default"; }
  static std::string Next() {
    return "https://picasaweb.google.com" + Route() + "?alt=json&key=k&start-index=2";
  }
  // Lists the album IDs, each followed by a semicolon, so the suite can compare what a listing
  // leaves in Albums.
  static std::string Held(Component& C) {
    std::string ids;
    for (const TPicasaAlbum* album : *C.Albums()) ids += album->ID + ";";
    return ids;
  }
  static std::string List(Component& C) { return test::FalseListingError(C, C.GetAlbums()); }
};

// An album's GetPhotos raises.
struct PicasaPhotoPaging : PicasaPagingBase, test::OneRoutePaging<PicasaPhotoPaging> {
  // Signs in as the album traits do and adds the album A1 whose photos are listed.
  static void SignIn(Component& C) {
    PicasaAlbumPaging::SignIn(C);
    C.Albums()->Add()->ID = "A1";
  }
  static std::string Route() { return std::string(PicasaPreset::UserFeed) + "default/albumid/A1"; }
  // Unlike the album traits, the next link is a path and query only, and it carries the imgmax=d
  // the photo listing sends.
  static std::string Next() { return Route() + "?imgmax=d&alt=json&key=k&start-index=2"; }
  static std::string Held(Component& C) {
    std::string ids;
    for (const TPicasaPhoto* photo : *C.Albums()->Items(0)->Photos()) ids += photo->ID + ";";
    return ids;
  }
  static std::string List(Component& C) {
    return test::ListingError([&] { C.Albums()->Items(0)->GetPhotos(); });
  }
};

}  // namespace
}  // namespace nephora::picasa

namespace nephora::test {
// Each line runs the shared PagingConformance suite over one traits struct, under the names
// PicasaAlbums and PicasaPhotos.
NEPHORA_CONFORMANCE(PicasaAlbums, PagingConformance, picasa::PicasaAlbumPaging);
NEPHORA_CONFORMANCE(PicasaPhotos, PagingConformance, picasa::PicasaPhotoPaging);
}  // namespace nephora::test
