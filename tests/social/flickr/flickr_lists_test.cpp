/*
 * Tests how the Flickr component turns its calls into signed REST requests and how it reads the
 * replies into its photo, set, gallery, size, tag and comment collections. Each test runs the
 * component against a fake service. The fake either plays a scripted reply sequence or answers
 * each REST method from a per-method body table. The tests then decode the recorded request
 * targets to check the method, the verb and the parameters. They also check that a failed or
 * malformed reply leaves every collection and out-count as the last good call left it. TearDown
 * checks the OAuth signatures of all recorded requests with the two secrets set in SetUp.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <locale>
#include <map>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth1_p.h"
#include "platform/objects/SysUtils.h"
#include "social/SocialPaging.h"
#include "social/flickr/CloudFlickr.h"
#include "social/flickr/CloudFlickrRecords_p.h"
#include "social/flickr/FlickrSignatures.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/OAuth1Oracle.h"
#include "support/WithTokens.h"

namespace nephora::flickr {
namespace {

using test::FakeReply;
using test::FlickrPreset;
using Access = internal::TFlickrRecordAccess;
using Params = std::map<std::string, std::string>;

/// The decoded query parameters of a request target that are not OAuth or frame fields.
Params CallParams(const std::string& Target) {
  // Repeated parameter names collapse into one entry, because assigning through std::map's
  // operator[] keeps the last value.
  Params out;
  for (const auto& [name, value] : nephora::internal::OAuthQueryParams(Target))
    if (!name.starts_with("oauth_") && name != "format" && name != "nojsoncallback")
      out[name] = value;
  return out;
}

/// The component against the fake. A test plays a script of tests/data/flickr/ (the replies
/// in the order of its calls) or, with ServeByMethod, has each REST method answer the body
/// set for it (default {"stat":"ok"}). Every request is checked by the OAuth oracle at the
/// end.
class FlickrLists : public ::testing::Test {
 protected:
  // The app secret and access secret here must stay equal to the pair TearDown passes to the
  // signature check, or every test fails there.
  void SetUp() override {
    flickr_ = MakeComponent<test::WithTokens<TWexFlickr>>();
    flickr_->App()->SetKey("app key");
    flickr_->App()->SetSecret("app&secret");
    flickr_->SetTokens("72157-token");
    flickr_->SetAccessSecret("token~secret");
  }
  // Runs after each test body, so signature failures are reported even for tests that stopped
  // early on an ASSERT.
  void TearDown() override { test::ExpectFlickrSignatures(fake_, {"app&secret", "token~secret"}); }
  void ServeByMethod() {
    // The same handler is registered for both verbs, so a test checks the verb through Last() and
    // not through which route answered.
    for (const char* verb : {"GET", "POST"})
      fake_.On(verb, FlickrPreset::Rest).Serve([this](const test::RecordedRequest& r) {
        // bodies_ is read when each request arrives, not when the route is registered. An Answer
        // made after ServeByMethod therefore changes the next reply. A target without "method"
        // looks up the empty name and gets the default body.
        const auto it = bodies_.find(CallParams(r.Target)["method"]);
        return FakeReply::Json(200, it == bodies_.end() ? R"({"stat":"ok"})" : it->second);
      });
  }
  // A second Answer for the same method replaces the first, which is how a test switches one
  // method from success to failure mid-test.
  void Answer(const std::string& Method, const std::string& Body) { bodies_[Method] = Body; }
  /// The REST methods called so far, in order.
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    // A request without a "method" parameter shows up here as an empty string, because operator[]
    // inserts a blank value.
    for (const auto& r : fake_.Requests()) out.push_back(CallParams(r.Target)["method"]);
    return out;
  }
  /// The verb and parameters of the last request.
  std::pair<std::string, Params> Last() const {
    // Needs at least one recorded request.
    const test::RecordedRequest r = fake_.Request(fake_.RequestCount() - 1);
    return {r.Method, CallParams(r.Target)};
  }
  // The ID is written through the record-access helper, since tests otherwise only read it through
  // ID().
  TFlickrSet* AddSet(const std::string& ID, const std::string& Title = "") {
    TFlickrSet* s = flickr_->Sets()->Add();
    Access::ID(*s) = ID;
    s->Title = Title;
    return s;
  }
  // Static because it touches only the given collection, so it serves the stream, a set or a
  // gallery alike.
  static TFlickrPhoto* AddPhoto(TFlickrPhotos* To, const std::string& ID) {
    TFlickrPhoto* p = To->Add();
    Access::ID(*p) = ID;
    return p;
  }

  // Declared before flickr_, so the component is destroyed before the fake service it talks to.
  test::FakeService fake_{FlickrPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexFlickr>> flickr_;
  // Keyed by REST method name, for example "flickr.people.getPhotos". A missing key means the
  // default ok body.
  std::map<std::string, std::string> bodies_;
};

TEST_F(FlickrLists, EachOperationSendsItsMethodVerbAndParameters) {
  ServeByMethod();
  // With a UserID set, an empty user argument falls back to it: the first case sends "me@N01".
  flickr_->UserID = "me@N01";
  TFlickrSet* set = AddSet("set1");
  set->Primary = "p9";
  set->Description = "about";
  set->Title = "T";
  // Checked before the table: with a non-empty description and title, both are sent as given. They
  // are cleared below so the table's editMeta case shows the single blank sent for an empty
  // description.
  ASSERT_TRUE(set->SetMeta());
  EXPECT_EQ(Last().second["description"], "about");
  EXPECT_EQ(Last().second["title"], "T");
  set->Description.clear();
  set->Title.clear();
  TFlickrGallery* gallery = flickr_->Galleries()->Add();
  Access::ID(*gallery) = "gal1";
  // Each case must cause exactly one request. Its verb and full parameter map must match, so an
  // extra parameter, such as an empty description, fails the case.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* verb;
    Params sent;
  } const cases[] = {
      {"stream of the signed-in user",
       [&] { flickr_->GetPhotoStream(""); },
       "GET",
       {{"method", "flickr.people.getPhotos"}, {"user_id", "me@N01"}}},
      {"stream of another user",
       [&] { flickr_->GetPhotoStream("you"); },
       "GET",
       {{"method", "flickr.people.getPhotos"}, {"user_id", "you"}}},
      {"create set, empty description left out",
       [&] { flickr_->CreateSet("Trip", "", "p1"); },
       "POST",
       {{"method", "flickr.photosets.create"}, {"title", "Trip"}, {"primary_photo_id", "p1"}}},
      {"create gallery",
       [&] { flickr_->CreateGallery("G", "d"); },
       "POST",
       {{"method", "flickr.galleries.create"}, {"title", "G"}, {"description", "d"}}},
      {"set photos",
       [&] { set->GetPhotos(); },
       "GET",
       {{"method", "flickr.photosets.getPhotos"}, {"photoset_id", "set1"}}},
      {"set comments",
       [&] { set->GetComments(); },
       "GET",
       {{"method", "flickr.photosets.comments.getList"}, {"photoset_id", "set1"}}},
      {"set meta, blank for an empty description",
       [&] { set->SetMeta(); },
       "POST",
       {{"method", "flickr.photosets.editMeta"}, {"photoset_id", "set1"}, {"description", " "}}},
      {"set cover",
       [&] { set->SetPrimaryPhoto(); },
       "POST",
       {{"method", "flickr.photosets.setPrimaryPhoto"},
        {"photoset_id", "set1"},
        {"photo_id", "p9"}}},
      {"add to set",
       [&] { set->AddPhoto("p2", false); },
       "POST",
       {{"method", "flickr.photosets.addPhoto"}, {"photoset_id", "set1"}, {"photo_id", "p2"}}},
      {"remove from set",
       [&] { set->RemovePhoto("p2"); },
       "POST",
       {{"method", "flickr.photosets.removePhoto"}, {"photoset_id", "set1"}, {"photo_id", "p2"}}},
      {"gallery photos",
       [&] { gallery->GetPhotos(); },
       "GET",
       {{"method", "flickr.galleries.getPhotos"}, {"gallery_id", "gal1"}}},
      {"add to gallery",
       [&] { gallery->AddPhoto("p3", true); },
       "POST",
       {{"method", "flickr.galleries.addPhoto"}, {"gallery_id", "gal1"}, {"photo_id", "p3"}}},
      // Last: these listings free the records above.
      {"sets",
       [&] { flickr_->GetSets(""); },
       "GET",
       {{"method", "flickr.photosets.getlist"}, {"user_id", "me@N01"}}},
      {"galleries",
       [&] { flickr_->GetGalleries("x"); },
       "GET",
       {{"method", "flickr.galleries.getlist"}, {"user_id", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counting before and after catches a call that sends nothing or sends twice. Last() alone
    // would still show the previous case's request.
    const std::size_t before = fake_.RequestCount();
    c.call();
    ASSERT_EQ(fake_.RequestCount(), before + 1);
    EXPECT_EQ(Last(), std::make_pair(std::string(c.verb), c.sent));
  }

  flickr_->UserID.clear();
  // The default {"stat":"ok"} has no "photos" object and would make the listing fail. A reply with
  // an empty photo array lets the call succeed, so its parameters can be checked.
  Answer("flickr.people.getPhotos", R"({"photos":{"photo":[]},"stat":"ok"})");
  ASSERT_TRUE(flickr_->GetPhotoStream(""));
  EXPECT_EQ(Last().second.count("user_id"), 0u);  // no user at all: none is sent
}

TEST_F(FlickrLists, ListingsSkipNonObjectsAndReadContentObjects) {
  fake_.Play(FlickrPreset::Script("listings.txt"));
  // After the listing, the count of 2 with IDs "1" and "2" shows this "old" record is not kept
  // alongside the new ones.
  AddPhoto(flickr_->PhotoStream(), "old");
  ASSERT_TRUE(flickr_->GetPhotoStream(""));
  ASSERT_EQ(flickr_->PhotoStream()->Count(), 2);
  const TFlickrPhoto* p = flickr_->PhotoStream()->Items(0);
  EXPECT_EQ(std::vector<std::string>({p->ID(), p->Secret(), p->Server(), p->Owner(), p->Title}),
            std::vector<std::string>({"1", "s", "7", "o", "A"}));
  EXPECT_EQ(flickr_->PhotoStream()->Items(1)->ID(), "2");

  // The second scripted reply: one set with its secret, server, primary photo, title and
  // description read from the reply.
  ASSERT_TRUE(flickr_->GetSets(""));
  ASSERT_EQ(flickr_->Sets()->Count(), 1);
  const TFlickrSet* s = flickr_->Sets()->Items(0);
  EXPECT_EQ(std::vector<std::string>(
                {s->ID(), s->Secret(), s->Server(), s->Primary, s->Title, s->Description}),
            std::vector<std::string>({"S", "s", "3", "1", "Trip", "Sea"}));

  // The gallery's description comes back empty here, while the other five fields are filled.
  ASSERT_TRUE(flickr_->GetGalleries(""));
  ASSERT_EQ(flickr_->Galleries()->Count(), 1);
  const TFlickrGallery* g = flickr_->Galleries()->Items(0);
  EXPECT_EQ(std::vector<std::string>(
                {g->ID(), g->URL(), g->Owner(), g->DateCreate(), g->Title, g->Description}),
            std::vector<std::string>({"G", "u", "o", "17", "Best", ""}));

  // A failed reply, and a reply without the listing's object: false, the failure in
  // LastError, and the collection as it was.
  EXPECT_FALSE(flickr_->GetPhotoStream(""));
  EXPECT_EQ(flickr_->PhotoStream()->Count(), 2);
  // rfind with position 0 is a starts-with check: the text must begin with the refusal and its
  // HTTP status.
  EXPECT_EQ(flickr_->LastErrorText().rfind("Listing refused (HTTP 200)", 0), 0u);
  EXPECT_FALSE(flickr_->GetSets(""));
  EXPECT_EQ(flickr_->Sets()->Count(), 1);
  EXPECT_NE(flickr_->LastErrorText().find("not a listing"), std::string::npos);
  // The two failed listings still appear, so a failure comes from the reply, not from a request
  // left unsent.
  EXPECT_EQ(Methods(),
            (std::vector<std::string>{"flickr.people.getPhotos", "flickr.photosets.getlist",
                                      "flickr.galleries.getlist", "flickr.people.getPhotos",
                                      "flickr.photosets.getlist"}));
}

TEST_F(FlickrLists, SetAndGalleryListings) {
  fake_.Play(FlickrPreset::Script("set-and-gallery-listings.txt"));
  TFlickrSet* set = AddSet("S");
  // Set "S" is added locally, so the photos listing needs only the set's ID, not a prior sets
  // listing.
  ASSERT_TRUE(set->GetPhotos());
  ASSERT_EQ(set->Photos()->Count(), 1);
  const TFlickrPhoto* p = set->Photos()->Items(0);
  EXPECT_EQ(std::vector<std::string>({p->ID(), p->Server(), p->Secret(), p->Title}),
            std::vector<std::string>({"1", "2", "3", "t"}));
  ASSERT_TRUE(set->GetComments());
  ASSERT_EQ(set->Comments()->Count(), 1);
  const TFlickrComment* c = set->Comments()->Items(0);
  EXPECT_EQ(
      std::vector<std::string>({c->ID(), c->Author(), c->AuthorName(), c->DateCreate(), c->Value}),
      std::vector<std::string>({"c", "a", "An", "9", "nice"}));
  TFlickrGallery* g = flickr_->Galleries()->Add();
  Access::ID(*g) = "G";
  // A gallery photo gets its owner from the reply; its title stays empty.
  ASSERT_TRUE(g->GetPhotos());
  ASSERT_EQ(g->Photos()->Count(), 1);
  EXPECT_EQ(g->Photos()->Items(0)->Owner(), "o");
  EXPECT_EQ(g->Photos()->Items(0)->Title, "");

  // Without an ID nothing is sent.
  const std::size_t before = fake_.RequestCount();
  // An empty ID on a set or a gallery must stop the call before any request, so the count and the
  // Methods list below stay at three.
  TFlickrSet* empty = AddSet("");
  TFlickrGallery* emptyGallery = flickr_->Galleries()->Add();
  EXPECT_FALSE(empty->GetPhotos());
  EXPECT_FALSE(empty->GetComments());
  EXPECT_FALSE(emptyGallery->GetPhotos());
  EXPECT_EQ(fake_.RequestCount(), before);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"flickr.photosets.getPhotos",
                                                 "flickr.photosets.comments.getList",
                                                 "flickr.galleries.getPhotos"}));
}

// One reply serves every row of the table: inline, by method, rather than a script that
// repeats it once per row.
TEST_F(FlickrLists, PagingOfThePhotoStream) {
  // ServeByMethod is used so Answer can change the reply between rows without a script.
  ServeByMethod();
  struct Case {
    int page, perPage;
    const char* sentPage;
    const char* sentPerPage;
  } const cases[] = {
      {1, 501, "1", "100"}, {0, -1, "0", "100"}, {-3, 0, "-3", "0"}, {2, 500, "2", "500"}};
  // "total" is a string in the reply yet comes back as the int 41, while "pages" is a JSON number.
  Answer("flickr.people.getPhotos",
         R"({"photos":{"pages":3,"total":"41","photo":[{"id":"1"}]},"stat":"ok"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perPage);
    // Starting at -1 proves each call writes both out-values.
    int pages = -1, total = -1;
    ASSERT_TRUE(flickr_->GetPhotoStreamEx("u", c.page, c.perPage, pages, total));
    EXPECT_EQ(Last().second, (Params{{"method", "flickr.people.getPhotos"},
                                     {"user_id", "u"},
                                     {"page", c.sentPage},
                                     {"per_page", c.sentPerPage}}));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(total, 41);
    // Each page replaces the stream, so the count stays 1 across all four rows instead of growing.
    EXPECT_EQ(flickr_->PhotoStream()->Count(), 1);
  }
  // Zero pages: true, no records even though the reply lists some.
  Answer("flickr.people.getPhotos",
         R"({"photos":{"pages":0,"total":"x","photo":[{"id":"1"}]},"stat":"ok"})");
  int pages = -1, total = -1;
  ASSERT_TRUE(flickr_->GetPhotoStreamEx("u", 1, 10, pages, total));
  EXPECT_EQ(pages, 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(flickr_->PhotoStream()->Count(), 0);
  // No reply: false with the failure in LastError, counts untouched.
  Answer("flickr.people.getPhotos", "not json");
  // Seeding 7 shows a failed call does not write the out-values at all, rather than resetting
  // them.
  pages = total = 7;
  EXPECT_FALSE(flickr_->GetPhotoStreamEx("u", 1, 10, pages, total));
  EXPECT_EQ(flickr_->LastError(), kInvalidServerResponse);
  EXPECT_EQ(pages, 7);
  EXPECT_EQ(total, 7);
  // No user at all: no "user_id".
  EXPECT_FALSE(flickr_->GetPhotoStreamEx("", 1, 10, pages, total));
  EXPECT_EQ(Last().second,
            (Params{{"method", "flickr.people.getPhotos"}, {"page", "1"}, {"per_page", "10"}}));
}

// A page of the stream refused, cut short or without "photos" is no page: false with the
// failure in LastError and LastErrorText, the stream and the counts as the page before left
// them.
TEST_F(FlickrLists, AFailedPageOfTheStreamChangesNothing) {
  // The shared failing-page list is built around an ok reply. An entry whose Status is 0 expects
  // some error without naming which.
  std::vector<test::FailingPage> pages =
      test::FailingPages(FakeReply::Json(200, R"({"stat":"ok"})"));
  pages.push_back({"an empty object", FakeReply::Json(200, "{}"), 0});
  for (const test::FailingPage& failing : pages) {
    SCOPED_TRACE(failing.Name);
    // Two replies are queued per round: a good page 1, then the failing reply for page 2.
    fake_.On("GET", FlickrPreset::Rest)
        .Reply(FakeReply::Json(
            200, R"({"photos":{"pages":3,"total":"41","photo":[{"id":"1"}]},"stat":"ok"})"))
        .Reply(failing.Reply);
    int pages = -1, total = -1;
    ASSERT_TRUE(flickr_->GetPhotoStreamEx("u", 1, 1, pages, total));
    EXPECT_FALSE(flickr_->GetPhotoStreamEx("u", 2, 1, pages, total));
    EXPECT_NE(flickr_->LastError(), 0);
    if (failing.Status != 0) {
      EXPECT_EQ(flickr_->LastError(), failing.Status);
    }
    EXPECT_FALSE(flickr_->LastErrorText().empty());
    // Pages and total still hold page 1's 3 and 41, and the stream keeps page 1's single photo
    // "1".
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(total, 41);
    ASSERT_EQ(flickr_->PhotoStream()->Count(), 1);
    EXPECT_EQ(flickr_->PhotoStream()->Items(0)->ID(), "1");
  }
}

// Every listing (one request each) fails whole: a reply refused (an error status, "stat"
// fail), cut short or that is not the listing (an empty object, no listing object, its array
// of the wrong kind) answers false with LastError, and the collection keeps what the listing
// before left in it.
TEST_F(FlickrLists, EveryListingFailsWholeAndKeepsItsItems) {
  TFlickrSet* set = nullptr;
  TFlickrGallery* gallery = nullptr;
  TFlickrPhoto* photo = nullptr;
  struct Listing {
    const char* name;
    // The same template yields both the good page and the wrong-kind page, so only the array
    // differs between them.
    const char* page;  // the reply, its array written where "@" stands
    std::function<bool()> read;
    std::function<int()> count;
  } const listings[] = {
      {"stream", R"({"photos":{"pages":1,"total":1,"photo":@},"stat":"ok"})",
       [&] { return flickr_->GetPhotoStream(""); },
       [&] { return flickr_->PhotoStream()->Count(); }},
      {"sets", R"({"photosets":{"photoset":@},"stat":"ok"})", [&] { return flickr_->GetSets(""); },
       [&] { return flickr_->Sets()->Count(); }},
      {"galleries", R"({"galleries":{"gallery":@},"stat":"ok"})",
       [&] { return flickr_->GetGalleries(""); }, [&] { return flickr_->Galleries()->Count(); }},
      {"a set's photos", R"({"photoset":{"photo":@},"stat":"ok"})",
       [&] { return set->GetPhotos(); }, [&] { return set->Photos()->Count(); }},
      {"a set's comments", R"({"comments":{"comment":@},"stat":"ok"})",
       [&] { return set->GetComments(); }, [&] { return set->Comments()->Count(); }},
      {"a gallery's photos", R"({"photos":{"photo":@},"stat":"ok"})",
       [&] { return gallery->GetPhotos(); }, [&] { return gallery->Photos()->Count(); }},
      {"a photo's sizes", R"({"sizes":{"size":@},"stat":"ok"})", [&] { return photo->GetSizes(); },
       [&] { return photo->Sizes()->Count(); }},
      {"a photo's tags", R"({"photo":{"tags":{"tag":@}},"stat":"ok"})",
       [&] { return photo->GetTags(); }, [&] { return photo->Tags()->Count(); }},
      {"a photo's comments", R"({"comments":{"comment":@},"stat":"ok"})",
       [&] { return photo->GetComments(); }, [&] { return photo->Comments()->Count(); }},
  };
  for (const Listing& listing : listings) {
    // Replaces the first "@" only; every template has exactly one.
    const auto with = [&](const std::string& Array) {
      std::string page = listing.page;
      return page.replace(page.find('@'), 1, Array);
    };
    // The base reply here is a "stat":"fail" with code 1. The three entries added after it are
    // replies that carry no error status, so their Status of 0 checks only that some error was
    // set.
    std::vector<test::FailingPage> replies = test::FailingPages(
        FakeReply::Json(200, R"({"stat":"fail","code":1,"message":"Not found"})"));
    replies.push_back({"an empty object", FakeReply::Json(200, "{}"), 0});
    replies.push_back({"no listing object", FakeReply::Json(200, R"({"stat":"ok"})"), 0});
    replies.push_back({"the array as an object", FakeReply::Json(200, with(R"({"id":"x"})")), 0});
    for (const test::FailingPage& reply : replies) {
      SCOPED_TRACE(std::string(listing.name) + ", " + reply.Name);
      // Fresh records are made every round, so the lambdas never use a record that an earlier
      // sets, galleries or stream listing may have freed.
      set = AddSet("s1");
      gallery = flickr_->Galleries()->Add();
      Access::ID(*gallery) = "g1";
      photo = AddPhoto(flickr_->PhotoStream(), "p1");
      // One item with both "id" and "label" lets the same array feed every listing kind, including
      // sizes read by label, so each good read yields a count of 1.
      fake_.On("GET", FlickrPreset::Rest)
          .Reply(FakeReply::Json(200, with(R"([{"id":"k","label":"k"}])")))
          .Reply(reply.Reply);
      ASSERT_TRUE(listing.read());
      ASSERT_EQ(listing.count(), 1);
      EXPECT_FALSE(listing.read());
      EXPECT_NE(flickr_->LastError(), 0);
      if (reply.Status != 0) {
        EXPECT_EQ(flickr_->LastError(), reply.Status);
      }
      // The failed second read must leave the one item from the good read, not an empty
      // collection.
      EXPECT_EQ(listing.count(), 1);
    }
  }
}

TEST_F(FlickrLists, CreatingAppendsOnlyWhenTheServiceAnswered) {
  fake_.Play(FlickrPreset::Script("create.txt"));
  // The created set keeps the title, description and primary photo passed in. ID, server and
  // secret come from the reply.
  TFlickrSet* s = flickr_->CreateSet("T", "D", "p1");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(flickr_->Sets()->Count(), 1);
  EXPECT_EQ(std::vector<std::string>(
                {s->ID(), s->Server(), s->Secret(), s->Title, s->Description, s->Primary}),
            std::vector<std::string>({"S1", "4", "z", "T", "D", "p1"}));
  TFlickrGallery* g = flickr_->CreateGallery("GT", "GD");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(std::vector<std::string>({g->ID(), g->URL(), g->Title, g->Description}),
            std::vector<std::string>({"G1", "http://g", "GT", "GD"}));
  // The script's second pair of replies makes both creates fail. The service was asked, as Methods
  // shows, but nothing was appended.
  EXPECT_EQ(flickr_->CreateSet("T", "D", "p1"), nullptr);
  EXPECT_EQ(flickr_->CreateGallery("T", "D"), nullptr);
  EXPECT_EQ(flickr_->Sets()->Count(), 1);
  EXPECT_EQ(flickr_->Galleries()->Count(), 1);
  EXPECT_EQ(Methods(),
            (std::vector<std::string>{"flickr.photosets.create", "flickr.galleries.create",
                                      "flickr.photosets.create", "flickr.galleries.create"}));
}

TEST_F(FlickrLists, LookupsMatchExactlyInOrderAndSendNothing) {
  TFlickrPhoto* inStream = AddPhoto(flickr_->PhotoStream(), "p1");
  TFlickrSet* a = AddSet("A", "Trip");
  TFlickrSet* b = AddSet("B", "Trip");
  a->Description = "Sea";
  TFlickrPhoto* inSet = AddPhoto(a->Photos(), "p1");
  TFlickrPhoto* onlyInB = AddPhoto(b->Photos(), "p2");
  TFlickrGallery* g = flickr_->Galleries()->Add();
  Access::ID(*g) = "G";
  g->Title = "Best";
  TFlickrPhoto* inGallery = AddPhoto(g->Photos(), "p3");
  AddPhoto(g->Photos(), "p2");

  // The stream is searched before sets, so "p1" finds the stream record, not the one in set A.
  EXPECT_EQ(flickr_->FindPhotoByID("p1"), inStream);
  EXPECT_EQ(flickr_->FindPhotoInSetByID("p1"), inSet);
  // "p2" is in set B and in the gallery. The set's record wins, so sets are searched before
  // galleries.
  EXPECT_EQ(flickr_->FindPhotoByID("p2"), onlyInB);
  EXPECT_EQ(flickr_->FindPhotoByID("p3"), inGallery);
  EXPECT_EQ(flickr_->FindPhotoInGalleryByID("p1"), nullptr);
  // IDs and titles match case-sensitively: "P1" and "trip" find nothing.
  EXPECT_EQ(flickr_->FindPhotoByID("P1"), nullptr);
  // Two sets share "Trip"; the first added, A, is returned.
  EXPECT_EQ(flickr_->FindSetByTitle("Trip"), a);
  EXPECT_EQ(flickr_->FindSetByTitle("trip"), nullptr);
  EXPECT_EQ(flickr_->FindSetByDescription("Sea"), a);
  EXPECT_EQ(flickr_->FindSetByID("B"), b);
  EXPECT_EQ(flickr_->FindGalleryByID("G"), g);
  EXPECT_EQ(flickr_->FindGalleryByTitle("Best"), g);
  EXPECT_EQ(flickr_->FindGalleryByDescription("x"), nullptr);
  EXPECT_EQ(b->FindPhoto("p1"), nullptr);
  // None of the lookups contacts the service.
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

TEST_F(FlickrLists, RemovingFreesOnlyWhatTheServiceDeleted) {
  fake_.Play(FlickrPreset::Script("remove.txt"));
  AddPhoto(flickr_->PhotoStream(), "p1");
  TFlickrSet* set = AddSet("S");
  AddPhoto(set->Photos(), "p1");
  AddSet("S2");

  // Not loaded: false without a request.
  EXPECT_FALSE(flickr_->RemovePhoto("nope"));
  EXPECT_FALSE(flickr_->RemoveSet("nope"));
  EXPECT_EQ(fake_.RequestCount(), 0u);

  // The stream's record goes; the set's record of the same photo stays.
  ASSERT_TRUE(flickr_->RemovePhoto("p1"));
  EXPECT_EQ(Last().second, (Params{{"method", "flickr.photos.delete"}, {"photo_id", "p1"}}));
  EXPECT_EQ(flickr_->PhotoStream()->Count(), 0);
  // Deleting from the stream removes only the stream's record; the set keeps its own record with
  // the same ID.
  EXPECT_EQ(set->Photos()->Count(), 1);

  ASSERT_TRUE(flickr_->RemoveSet("S2"));
  EXPECT_EQ(Last().second, (Params{{"method", "flickr.photosets.delete"}, {"photoset_id", "S2"}}));
  ASSERT_EQ(flickr_->Sets()->Count(), 1);

  // The set answers false when its list did not hold the photo, true and deletes when it did.
  EXPECT_FALSE(set->RemovePhoto("other"));
  EXPECT_TRUE(set->RemovePhoto("p1"));
  EXPECT_EQ(set->Photos()->Count(), 0);

  // The script's last reply refuses the delete, so the set stays loaded.
  EXPECT_FALSE(flickr_->RemoveSet("S"));
  EXPECT_EQ(flickr_->Sets()->Count(), 1);
  EXPECT_EQ(Methods(),
            (std::vector<std::string>{"flickr.photos.delete", "flickr.photosets.delete",
                                      "flickr.photosets.removePhoto",
                                      "flickr.photosets.removePhoto", "flickr.photosets.delete"}));
}

TEST_F(FlickrLists, AddingToSetsAndGalleries) {
  fake_.Play(FlickrPreset::Script("add-to-sets.txt"));
  TFlickrSet* set = AddSet("S");
  TFlickrGallery* g = flickr_->Galleries()->Add();
  Access::ID(*g) = "G";
  TFlickrPhoto* photo = AddPhoto(flickr_->PhotoStream(), "p1");

  // With a true second argument a record with the given ID is made. With false, below, the call
  // returns nullptr and the count stays 1, though a request is sent.
  TFlickrPhoto* made = set->AddPhoto("p5", true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ID(), "p5");
  EXPECT_EQ(set->AddPhoto("p6", false), nullptr);
  EXPECT_EQ(set->Photos()->Count(), 1);
  // Passing an existing record returns that same record. The count of 1 at the end shows it is not
  // appended to the set's list.
  EXPECT_EQ(set->AddPhoto(photo), photo);
  // A null record returns nullptr without a request: only three set requests precede the gallery
  // ones.
  EXPECT_EQ(set->AddPhoto(nullptr), nullptr);

  // Galleries make a record only from the reply's "photo".
  EXPECT_EQ(g->AddPhoto("p7", true), nullptr);
  TFlickrPhoto* fromReply = g->AddPhoto("p7", true);
  ASSERT_NE(fromReply, nullptr);
  EXPECT_EQ(fromReply->Owner(), "o");
  EXPECT_EQ(g->AddPhoto(photo), photo);

  // No reply: nothing added, and the record forms answer nullptr.
  EXPECT_EQ(set->AddPhoto("p8", true), nullptr);
  EXPECT_EQ(set->AddPhoto(photo), nullptr);
  EXPECT_EQ(g->AddPhoto(photo), nullptr);
  EXPECT_EQ(set->Photos()->Count(), 1);
  EXPECT_EQ(g->Photos()->Count(), 1);
  const std::string toSet = "flickr.photosets.addPhoto", toGallery = "flickr.galleries.addPhoto";
  EXPECT_EQ(Methods(), (std::vector<std::string>{toSet, toSet, toSet, toGallery, toGallery,
                                                 toGallery, toSet, toSet, toGallery}));
}

TEST_F(FlickrLists, PhotoChangesSendTheirParameters) {
  ServeByMethod();
  // The photo is in the stream, so the table's calls act on a loaded record with ID "p1".
  TFlickrPhoto* p = AddPhoto(flickr_->PhotoStream(), "p1");
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<bool()> call;
    Params sent;
  } const cases[] = {
      {"meta, blanks for empty texts",
       [&] { p->Title.clear(), p->Description.clear(); },
       [&] { return p->SetMeta(); },
       {{"method", "flickr.photos.setMeta"},
        {"photo_id", "p1"},
        {"title", " "},
        {"description", " "}}},
      {"meta",
       [&] { p->Title = "T", p->Description = "a & b"; },
       [&] { return p->SetMeta(); },
       {{"method", "flickr.photos.setMeta"},
        {"photo_id", "p1"},
        {"title", "T"},
        {"description", "a & b"}}},
      {"no tags, no parameter",
       [&] { p->Tags()->Clear(); },
       [&] { return p->SetTags(); },
       {{"method", "flickr.photos.setTags"}, {"photo_id", "p1"}}},
      {"tags joined by blanks",
       [&] {
         // Tags are joined with single blanks in list order, and a quoted multi-word tag is sent
         // with its quotes.
         p->Tags()->Add()->Value = "sea";
         p->Tags()->Add()->Value = "\"new york\"";
       },
       [&] { return p->SetTags(); },
       {{"method", "flickr.photos.setTags"}, {"photo_id", "p1"}, {"tags", "sea \"new york\""}}},
      {"location with a dot and 15 digits",
       [&] { p->Latitude = 48.858370123456789, p->Longitude = -2.5; },
       [&] { return p->SetGeoLocation(); },
       {{"method", "flickr.photos.geo.setLocation"},
        {"photo_id", "p1"},
        {"lat", "48.8583701234568"},
        {"lon", "-2.5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    ASSERT_TRUE(c.call());
    EXPECT_EQ(Last(), std::make_pair(std::string("POST"), c.sent));
  }
  // A "stat":"fail" reply makes SetMeta return false even with HTTP 200.
  Answer("flickr.photos.setMeta", R"({"stat":"fail"})");
  EXPECT_FALSE(p->SetMeta());
}

/// A process locale whose decimal separator is a comma, while it lives: the C++ global
/// locale always, the C one when the machine has such a locale installed.
class FlickrCommaLocale {
 public:
  // std::locale::global returns the previous global locale, which is saved for the destructor. The
  // new locale takes ownership of the facet allocated with new.
  FlickrCommaLocale()
      : FOldGlobal(std::locale::global(std::locale(std::locale::classic(), new Punct))) {
    // setlocale with a null name only queries the current setting. If it returns null, FOldC keeps
    // "C".
    if (const char* old = std::setlocale(LC_NUMERIC, nullptr)) FOldC = old;
    // The first name the machine accepts wins. If none is installed, the C numeric locale is left
    // unchanged.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) break;
  }
  // Restores the C locale and then the C++ global locale, undoing the constructor in reverse
  // order.
  ~FlickrCommaLocale() {
    std::setlocale(LC_NUMERIC, FOldC.c_str());
    std::locale::global(FOldGlobal);
  }

 private:
  struct Punct : std::numpunct<char> {
    // Only the decimal point is overridden; grouping and other punctuation stay the classic ones.
    char do_decimal_point() const override { return ','; }
  };
  std::locale FOldGlobal;
  std::string FOldC = "C";
};

// The service writes and reads coordinates with "." whatever the process locale says.
TEST_F(FlickrLists, CoordinatesIgnoreACommaLocale) {
  ServeByMethod();
  // Latitude comes as a string and longitude as a JSON number, so both forms are read with "."
  // under the comma locale.
  Answer("flickr.photos.geo.getLocation",
         R"({"photo":{"location":{"latitude":"-33.8567844","longitude":151.213108}},"stat":"ok"})");
  // Installed after the reply is set and before any call, so both reading and writing run under
  // it.
  const FlickrCommaLocale comma;
  TFlickrPhoto* p = AddPhoto(flickr_->PhotoStream(), "p1");
  ASSERT_TRUE(p->GetGeoLocation());
  EXPECT_DOUBLE_EQ(p->Latitude, -33.8567844);
  EXPECT_DOUBLE_EQ(p->Longitude, 151.213108);
  p->Latitude = 0.5;
  ASSERT_TRUE(p->SetGeoLocation());
  // "0.5" rather than "0,5" shows the comma locale did not reach the formatting. The longitude
  // read back is sent unchanged.
  EXPECT_EQ(Last().second["lat"], "0.5");
  EXPECT_EQ(Last().second["lon"], "151.213108");
}

TEST_F(FlickrLists, PhotoReads) {
  fake_.Play(FlickrPreset::Script("photo-reads.txt"));
  TFlickrPhoto* p = AddPhoto(flickr_->PhotoStream(), "p1");
  // The largest size is taken from the second of the two sizes the script returns.
  EXPECT_EQ(p->URLLargest(), "http://i/l");  // loads the sizes
  ASSERT_EQ(p->Sizes()->Count(), 2);
  const TFlickrSize* small = p->Sizes()->Items(0);
  EXPECT_EQ(std::vector<std::string>({small->Size(), small->URL(), small->DownloadURL()}),
            std::vector<std::string>({"Square", "http://p/s", "http://i/s"}));
  EXPECT_EQ(std::make_pair(small->Width(), small->Height()), std::make_pair(75, 75));
  // The second size has no usable width and reads as 0.
  EXPECT_EQ(p->Sizes()->Items(1)->Width(), 0);
  // Once the sizes are loaded, URLSmallest and FindSizeByLabel answer from them without another
  // request.
  const std::size_t loaded = fake_.RequestCount();
  EXPECT_EQ(p->URLSmallest(), "http://i/s");
  // Labels match case-insensitively but whole: "LARGE" finds the size, "Larg" does not.
  EXPECT_EQ(p->FindSizeByLabel("LARGE"), p->Sizes()->Items(1));
  EXPECT_EQ(p->FindSizeByLabel("Larg"), nullptr);
  EXPECT_EQ(fake_.RequestCount(), loaded);

  ASSERT_TRUE(p->GetInfo());
  EXPECT_EQ(p->Title + "/" + p->Description, "Sun/set");
  ASSERT_TRUE(p->GetTags());
  ASSERT_EQ(p->Tags()->Count(), 1);
  // Concatenates ID, author and value of the one tag: "t1", "a" and "sea".
  EXPECT_EQ(p->Tags()->Items(0)->ID() + p->Tags()->Items(0)->Author() + p->Tags()->Items(0)->Value,
            "t1asea");
  ASSERT_TRUE(p->GetComments());
  ASSERT_EQ(p->Comments()->Count(), 1);
  EXPECT_EQ(p->Comments()->Items(0)->AuthorName() + p->Comments()->Items(0)->Value, "Ahi");
  ASSERT_TRUE(p->GetGeoLocation());
  EXPECT_DOUBLE_EQ(p->Latitude, 48.85837);
  EXPECT_DOUBLE_EQ(p->Longitude, -2.294481);
  EXPECT_EQ(Last().second,
            (Params{{"method", "flickr.photos.geo.getLocation"}, {"photo_id", "p1"}}));

  // A coordinate that is not a number raises and leaves both values.
  EXPECT_THROW(p->GetGeoLocation(), EConvertError);
  EXPECT_DOUBLE_EQ(p->Latitude, 48.85837);

  // A failed reply: false; the listing stays as it was.
  EXPECT_FALSE(p->GetSizes());
  EXPECT_EQ(p->Sizes()->Count(), 2);

  // Without an ID nothing is sent.
  TFlickrPhoto* blank = flickr_->PhotoStream()->Add();
  const std::size_t before = fake_.RequestCount();
  for (const auto& read : std::vector<std::function<bool()>>{
           [&] { return blank->GetSizes(); }, [&] { return blank->GetInfo(); },
           [&] { return blank->GetTags(); }, [&] { return blank->GetComments(); },
           [&] { return blank->GetGeoLocation(); }, [&] { return blank->SetMeta(); },
           [&] { return blank->SetTags(); }, [&] { return blank->SetGeoLocation(); }})
    EXPECT_FALSE(read());
  EXPECT_EQ(fake_.RequestCount(), before);
  const std::string sizes = "flickr.photos.getSizes", info = "flickr.photos.getInfo",
                    where = "flickr.photos.geo.getLocation";
  // GetTags sends "flickr.photos.getInfo", which is why info appears twice. The second getLocation
  // is the one that threw, and the final getSizes is the failed reply.
  EXPECT_EQ(Methods(),
            (std::vector<std::string>{sizes, info, info, "flickr.photos.comments.getList", where,
                                      where, sizes}));
}

}  // namespace
}  // namespace nephora::flickr
