// The YouTube records and component: reading a video from the service's objects, copies of
// videos (and so writing Videos), the defaults, the scopes and the registration.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pim/DeclaredDefaults.h"
#include "pim/OutlookJsonObject.h"
#include "platform/markup/Json.h"
#include "platform/values/DateUtils.h"
#include "social/youtube/CloudYouTube.h"

namespace nephora::youtube {
namespace {

// A video added to a fresh collection must hold the declared defaults before anything is set on
// it.
TEST(YouTubeRecords, ANewVideoHoldsItsDefaults) {
  TYouTubeVideos videos;
  // Only this first video's fields are checked below. The second Add exists only to show that a
  // video at index 1 is named "Item 1".
  const TYouTubeVideo* video = videos.Add();
  // Rating starts at yrDislike because a new record leaves the enumeration at its first value, not
  // at a neutral one.
  EXPECT_EQ(video->Rating, yrDislike) << "the enumeration's first value";
  EXPECT_EQ(video->CategoryID, 0);
  EXPECT_EQ(video->PublishDate, 0);
  EXPECT_EQ(videos.Add()->GetDisplayName(), "Item 1");
  test::ExpectDeclaredDefaultsHeld(*video);
}

// FromJSON changes only what the object holds: the record below starts filled, and each
// case lists what it must hold afterwards.
TEST(YouTubeRecords, FromJSONReadsOnlyWhatTheObjectHolds) {
  // Each case lists every field the video must hold after FromJSON. A value equal to the prefill
  // (ID "old", Link "stale", category 7, "Old", date 1, "old.jpg") means the JSON left that field
  // alone.
  struct Case {
    const char* name;
    const char* json;
    const char* id;
    const char* link;
    int category;
    const char* title;
    // A published value of 1 means the prefilled date survived. Only the video resource case
    // expects a decoded date.
    TDateTime published;
    const char* image;
  } const cases[] = {
      {"search result", R"({"id": {"kind": "youtube#video", "videoId": "v9"}})", "v9",
       "http://youtu.be/v9", 7, "Old", 1, "old.jpg"},
      {"video resource",
       R"({"id": "AbC", "snippet": {"categoryId": "22", "title": "T\u00e9", "description": "D",
           "publishedAt": "2015-06-01T09:30:05.000Z", "channelId": "ch", "channelTitle": "Ch",
           "thumbnails": {"default": {"url": "https://i/d.jpg"}, "high": {"url": "h"}}}})",
       "AbC", "http://youtu.be/AbC", 22, "T\xC3\xA9", EncodeDateTime(2015, 6, 1, 9, 30, 5, 0),
       "https://i/d.jpg"},
      {"id object without videoId rebuilds the link", R"({"id": {"kind": "youtube#channel"}})",
       "old", "http://youtu.be/old", 7, "Old", 1, "old.jpg"},
      {"no id leaves the link", R"({"snippet": {"title": ""}})", "old", "stale", 7, "", 1,
       "old.jpg"},
      {"category that is no integer", R"({"snippet": {"categoryId": "music", "title": "N"}})",
       "old", "stale", 7, "N", 1, "old.jpg"},
      {"date that is no date", R"({"snippet": {"publishedAt": "2015-13-45T99:00:00Z"}})", "old",
       "stale", 7, "Old", 1, "old.jpg"},
      {"snippet that is no object", R"({"snippet": "x"})", "old", "stale", 7, "Old", 1, "old.jpg"},
  };
  // All cases share one collection, each in a new video. So Items(1) below is the "video resource"
  // case, the second in the table.
  TYouTubeVideos videos;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TYouTubeVideo* video = videos.Add();
    video->ID = "old";
    video->Link = "stale";
    video->CategoryID = 7;
    video->Title = "Old";
    video->PublishDate = 1;
    video->ImageURL = "old.jpg";
    // Rating is set to a value that differs from its default so the check below shows FromJSON
    // never writes it.
    video->Rating = yrLike;
    // The unique_ptr keeps ownership of the parsed object. FromJSON only reads through the raw
    // pointer.
    const std::unique_ptr<TJSONObject> object = test::JsonObjectOf(c.json);
    video->FromJSON(object.get());
    EXPECT_EQ(video->ID, c.id);
    EXPECT_EQ(video->Link, c.link);
    EXPECT_EQ(video->CategoryID, c.category);
    EXPECT_EQ(video->Title, c.title);
    EXPECT_EQ(video->PublishDate, c.published);
    EXPECT_EQ(video->ImageURL, c.image);
    EXPECT_EQ(video->Rating, yrLike);
  }
  // In the video resource case the description and channel fields come from the snippet. The
  // default thumbnail URL wins over "high".
  const TYouTubeVideo* full = videos.Items(1);
  EXPECT_EQ(full->Description, "D");
  EXPECT_EQ(full->ChannelID, "ch");
  EXPECT_EQ(full->ChannelTitle, "Ch");
}

// A copy carries the identifier alone, and so does writing Videos.
TEST(YouTubeRecords, CopiesCarryOnlyTheIdentifier) {
  TYouTubeVideos source;
  TYouTubeVideo* video = source.Add();
  video->ID = "v1";
  video->Title = "T";
  video->CategoryID = 22;
  video->Link = "http://youtu.be/v1";
  video->Rating = yrLike;

  auto tube = MakeComponent<TWexYouTube>();
  // The component's collection holds an item before SetVideos. The count check then shows that
  // SetVideos replaces the contents instead of appending.
  tube->Videos()->Add()->ID = "from before";
  TYouTubeVideos* own = tube->Videos();
  tube->SetVideos(&source);
  // SetVideos copies into the collection the component already owns. The pointer taken before the
  // call stays valid.
  EXPECT_EQ(tube->Videos(), own) << "the component keeps its collection";
  ASSERT_EQ(own->Count(), 1);
  const TYouTubeVideo* copy = own->Items(0);
  EXPECT_EQ(copy->ID, "v1");
  // Every field except ID comes back at its default, so Rating is yrDislike even though the source
  // held yrLike.
  EXPECT_EQ(copy->Title, "");
  EXPECT_EQ(copy->CategoryID, 0);
  EXPECT_EQ(copy->Link, "");
  EXPECT_EQ(copy->Rating, yrDislike);

  TPersistent other;
  // Assign from a plain TPersistent, which is not a video, must leave the existing ID in place.
  own->Items(0)->Assign(&other);  // another source changes nothing
  EXPECT_EQ(copy->ID, "v1");
}

TEST(YouTubeComponent, DefaultsAndScopes) {
  auto tube = MakeComponent<TWexYouTube>();
  EXPECT_EQ(tube->Version(), "1.0.1.0");
  EXPECT_EQ(tube->App()->Service, "Google YouTube");
  EXPECT_EQ(tube->App()->CallBackPort, 8888);
  EXPECT_TRUE(tube->ExternalBrowser);
  // The scopes are checked in order as one comma-joined text, so reordering them fails this test.
  EXPECT_EQ(tube->Scopes()->CommaText(),
            "https://www.googleapis.com/auth/userinfo.profile,"
            "https://www.googleapis.com/auth/userinfo.email,"
            "https://www.googleapis.com/auth/gmail.send,"
            "https://www.googleapis.com/auth/youtube.upload,"
            "https://www.googleapis.com/auth/youtube,"
            "https://www.googleapis.com/auth/youtubepartner");
  // The Videos collection is owned by the component itself.
  EXPECT_EQ(tube->Videos()->Owner(), tube.get());
}

}  // namespace
}  // namespace nephora::youtube
