/*
 * Tests the Instagram record readers and copiers with no network client involved. Each reading
 * test parses a JSON text with InstaJson, hands the object to a record's FromJSON and checks the
 * fields that result. Photos live in a TInstagramPhotos collection built without a client, so
 * reading never sends a request. Fields set before a read show which members leave the old value
 * in place. Other tests cover the errors raised for a member of the wrong kind, decimal
 * coordinates under a comma setting, Assign copying values into the target's own records, and the
 * "Item N" display name taken from the index.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/values/DateUtils.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "social/instagram/CloudInstagramRecords.h"
#include "support/FormatScope.h"

namespace nephora::instagram {
namespace {

// Parses Text and returns the parsed value as a TJSONObject; a text that is not a JSON object is
// recorded as a test failure.
std::unique_ptr<TJSONObject> InstaJson(const std::string& Text) {
  std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  auto* object = dynamic_cast<TJSONObject*>(value.get());
  EXPECT_NE(object, nullptr) << Text;
  // The cast pointer is the same object as the value, so releasing the value first hands ownership
  // to the returned pointer and the object is deleted only once.
  value.release();
  return std::unique_ptr<TJSONObject>(object);
}

// A media object read into a photo of a collection without a client (so no request is made);
// members that are null, missing or not integers leave what the photo held.
TEST(InstagramRecords, PhotoReader) {
  // Each case pairs a media object with checks that run after the read; "as before" in a check
  // means the values preset on the photo before reading.
  struct Case {
    const char* name;
    const char* json;
    std::function<void(TInstagramPhoto&)> check;
  } const cases[] = {
      {"location null", R"({"id":"1_2","location":null})",
       [](TInstagramPhoto& p) {
         EXPECT_EQ(p.ID, "1_2");
         // A null location leaves the default location in place, with an empty ID and summary and
         // zero coordinates.
         EXPECT_EQ(p.Location()->ID, "");
         EXPECT_EQ(p.Location()->Summary, "");
         EXPECT_EQ(p.Location()->Latitude, 0);
         EXPECT_EQ(p.Location()->Longitude, 0);
       }},
      {"location", R"({"location":{"latitude":51.5,"longitude":-0.12,"id":"77","name":"Park"}})",
       [](TInstagramPhoto& p) {
         EXPECT_DOUBLE_EQ(p.Location()->Latitude, 51.5);
         EXPECT_DOUBLE_EQ(p.Location()->Longitude, -0.12);
         EXPECT_EQ(p.Location()->ID, "77");
         EXPECT_EQ(p.Location()->Summary, "Park");
       }},
      {"caption absent", R"({"filter":"Valencia","user":{"id":"5","username":"ann"}})",
       [](TInstagramPhoto& p) {
         EXPECT_EQ(p.Filter, "Valencia");
         EXPECT_EQ(p.Caption, "");
         // The "user" member does not set From; From comes from "caption"."from", and with no
         // caption the display name falls back to the index.
         EXPECT_EQ(p.From()->ID, "");
         EXPECT_EQ(p.GetDisplayName(), "Item 0");
       }},
      {"caption null", R"({"caption":null,"link":"https://x/p/1"})",
       [](TInstagramPhoto& p) {
         EXPECT_EQ(p.Caption, "");
         EXPECT_EQ(p.Link, "https://x/p/1");
       }},
      {"caption", R"({"caption":{"text":"Sun, sea","from":{"id":"9","username":"bob"}}})",
       [](TInstagramPhoto& p) {
         EXPECT_EQ(p.Caption, "Sun, sea");
         EXPECT_EQ(p.From()->ID, "9");
         EXPECT_EQ(p.From()->UserName, "bob");
         EXPECT_EQ(p.GetDisplayName(), "Sun, sea");
       }},
      {"created_time 0", R"({"created_time":"0"})",
       [](TInstagramPhoto& p) {
         // created_time is Unix seconds held in a string, so "0" is the epoch.
         EXPECT_EQ(p.CreatedTime, EncodeDateTime(1970, 1, 1, 0, 0, 0, 0));
       }},
      {"created_time", R"({"created_time":"1279340983"})",
       [](TInstagramPhoto& p) {
         // 1279340983 s is 14807 days plus 16183 s; counting 14807 days from 1970-01-01 gives
         // 2010-07-17, and 16183 s gives 04:29:43.
         EXPECT_EQ(p.CreatedTime, EncodeDateTime(2010, 7, 17, 4, 29, 43, 0));
       }},
      {"a time and counts that are not integers",
       R"({"created_time":"12x","comments":{"count":null},"likes":{"count":"many"}})",
       [](TInstagramPhoto& p) {
         // "12x", null and "many" are not integers, so the preset 1.5, 4 and 6 survive. A string
         // that is an integer does count, as "12" shows in the next case.
         EXPECT_EQ(p.CreatedTime, 1.5);  // as before
         EXPECT_EQ(p.CommentsCount, 4);
         EXPECT_EQ(p.LikesCount, 6);
       }},
      {"counts", R"({"comments":{"count":0},"likes":{"count":"12"},"user_has_liked":true})",
       [](TInstagramPhoto& p) {
         EXPECT_EQ(p.CommentsCount, 0);
         EXPECT_EQ(p.LikesCount, 12);
         EXPECT_TRUE(p.UserLikes);
       }},
      {"liked only for the literal true", R"({"user_has_liked":"true"})",
       [](TInstagramPhoto& p) { EXPECT_FALSE(p.UserLikes); }},
      {"images",
       R"({"images":{"thumbnail":{"url":"t.jpg","width":150,"height":150},
                     "low_resolution":{"url":"l.jpg","width":306,"height":"x"},
                     "standard_resolution":{"url":"s.jpg","width":612,"height":612}}})",
       [](TInstagramPhoto& p) {
         EXPECT_EQ(p.Images()->Thumbnail()->URL, "t.jpg");
         EXPECT_EQ(p.Images()->Thumbnail()->Width, 150);
         EXPECT_EQ(p.Images()->LowRes()->URL, "l.jpg");
         EXPECT_EQ(p.Images()->LowRes()->Width, 306);
         EXPECT_EQ(p.Images()->LowRes()->Height, 0);  // not an integer: as before
         EXPECT_EQ(p.Images()->StandardRes()->URL, "s.jpg");
         EXPECT_EQ(p.Images()->StandardRes()->Height, 612);
       }},
      {"tags empty", R"({"tags":[]})", [](TInstagramPhoto& p) { EXPECT_EQ(p.Tags()->Count(), 0); }},
      {"tags", R"({"tags":["a","b"]})",
       [](TInstagramPhoto& p) { EXPECT_EQ(p.Tags()->Text(), "a\r\nb\r\n"); }},
      {"tags with escapes, commas and blanks",
       R"({"tags":["caf\u00e9","say \"hi\"","a,b","two words","back\\slash"]})",
       [](TInstagramPhoto& p) {
         EXPECT_EQ(p.Tags()->Text(),
                   "caf\xC3\xA9\r\nsay \"hi\"\r\na,b\r\ntwo words\r\nback\\slash\r\n");
       }},
      {"tags null", R"({"tags":null})",
       [](TInstagramPhoto& p) { EXPECT_EQ(p.Tags()->Text(), "old\r\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TInstagramPhotos photos;  // no client: no requests
    TInstagramPhoto* photo = photos.Add();
    // Values that no case's JSON can produce, so a check can tell a kept value from one that was
    // read.
    photo->CreatedTime = 1.5;
    photo->CommentsCount = 4;
    photo->LikesCount = 6;
    photo->Tags()->Add("old");
    photo->FromJSON(InstaJson(c.json).get());
    c.check(*photo);
  }
}

// A member read as an object that holds another kind still raises the invalid cast.
TEST(InstagramRecords, AnObjectMemberOfAnotherKindRaises) {
  // Every member here has a known name but the wrong JSON kind where an object (or, for tags, an
  // array) is read, and each raises EInvalidCast.
  for (const char* json : {R"({"caption":["x"]})", R"({"images":{"thumbnail":"t"}})",
                           R"({"comments":7})", R"({"tags":"a,b"})"}) {
    SCOPED_TRACE(json);
    TInstagramPhotos photos;
    EXPECT_THROW(photos.Add()->FromJSON(InstaJson(json).get()), EInvalidCast);
  }
}

TEST(InstagramRecords, CoordinatesReadWithPointsUnderACommaDecimalSetting) {
  // JSON numbers are still read with points under a comma-decimal setting. A latitude given as
  // text is converted and raises EConvertError.
  const test::ScopedFormatSettings comma(test::DecimalCommaSettings());
  TInstagramPhotos photos;
  TInstagramPhoto* photo = photos.Add();
  photo->FromJSON(InstaJson(R"({"location":{"latitude":51.5,"longitude":-0.12}})").get());
  EXPECT_DOUBLE_EQ(photo->Location()->Latitude, 51.5);
  EXPECT_DOUBLE_EQ(photo->Location()->Longitude, -0.12);
  EXPECT_THROW(photo->FromJSON(InstaJson(R"({"location":{"latitude":"north"}})").get()),
               EConvertError);
}

TEST(InstagramRecords, UserCommentAndTagReaders) {
  TInstagramUser user;
  // Photos is preset to 3 because counts.media is "x", not an integer; Following and Followers
  // come from "follows" and "followed_by".
  user.Photos = 3;
  user.FromJSON(InstaJson(R"({"id":"1","username":"ann","full_name":"Ann A","bio":null,
      "profile_picture":"p.jpg","website":"w","counts":{"media":"x","follows":2,"followed_by":30}})")
                    .get());
  EXPECT_EQ(user.ID, "1");
  EXPECT_EQ(user.UserName, "ann");
  EXPECT_EQ(user.FullName, "Ann A");
  // A null bio reads as empty text.
  EXPECT_EQ(user.Bio, "");
  EXPECT_EQ(user.ProfilePicture, "p.jpg");
  EXPECT_EQ(user.Website, "w");
  EXPECT_EQ(user.Photos, 3);
  EXPECT_EQ(user.Following, 2);
  EXPECT_EQ(user.Followers, 30);

  TInstagramComments comments;
  TInstagramComment* comment = comments.Add();
  comment->FromJSON(InstaJson(R"({"id":"c1","text":"nice","created_time":"86400",
      "from":{"id":"2","full_name":"Bo"}})")
                        .get());
  EXPECT_EQ(comment->ID, "c1");
  EXPECT_EQ(comment->Text, "nice");
  // 86400 s is exactly one day, so the time is 1970-01-02 at midnight.
  EXPECT_EQ(comment->CreatedTime, EncodeDateTime(1970, 1, 2, 0, 0, 0, 0));
  EXPECT_EQ(comment->From()->FullName, "Bo");
  EXPECT_EQ(comment->GetDisplayName(), "Item 0");

  TInstagramTags tags;
  tags.Add();
  TInstagramTag* tag = tags.Add();
  tag->FromJSON(InstaJson(R"({"name":"sun","media_count":42})").get());
  EXPECT_EQ(tag->Summary, "sun");
  EXPECT_EQ(tag->MediaCount, 42);
  // The tag is the second one added, so without a caption its display name uses index 1.
  EXPECT_EQ(tag->GetDisplayName(), "Item 1");
}

// Assign copies values into the target's own records, so freeing the source loses nothing;
// fields Assign leaves out keep the target's own values.
TEST(InstagramRecords, AssignCopiesValuesNotReferences) {
  // The source is filled with every kind of member so the copy can be checked after the source is
  // deleted.
  TInstagramPhotos photos;
  TInstagramPhoto* source = photos.Add();
  source->FromJSON(InstaJson(R"({"id":"m1","caption":{"text":"Hi","from":{"id":"u"}},
      "link":"L","filter":"F","created_time":"60","tags":["t"],
      "location":{"id":"p","name":"Park","latitude":1.5,"longitude":2.5},
      "images":{"thumbnail":{"url":"t","width":1,"height":2},
                "low_resolution":{"url":"l","width":3,"height":4},
                "standard_resolution":{"url":"s","width":5,"height":6}}})")
                       .get());
  source->CommentsCount = 3;
  source->Comments()->Add()->Text = "c";
  TInstagramPhoto* target = photos.Add();
  target->Assign(source);
  // Deleting the source first proves the target holds its own records rather than references into
  // the source.
  photos.Delete(0);
  ASSERT_EQ(photos.Count(), 1);
  EXPECT_EQ(target->ID, "m1");
  EXPECT_EQ(target->Caption, "Hi");
  EXPECT_EQ(target->Link, "L");
  EXPECT_EQ(target->Filter, "F");
  // created_time "60" is one minute after the epoch.
  EXPECT_EQ(target->CreatedTime, EncodeDateTime(1970, 1, 1, 0, 1, 0, 0));
  EXPECT_EQ(target->Location()->Summary, "Park");
  EXPECT_DOUBLE_EQ(target->Location()->Longitude, 2.5);
  EXPECT_EQ(target->Images()->Thumbnail()->Height, 2);
  EXPECT_EQ(target->Images()->LowRes()->URL, "l");
  EXPECT_EQ(target->Images()->StandardRes()->Width, 5);
  // Tags, comments, CommentsCount and From are not copied, so the target keeps its own empty
  // defaults.
  EXPECT_EQ(target->Tags()->Count(), 0);
  EXPECT_EQ(target->Comments()->Count(), 0);
  EXPECT_EQ(target->CommentsCount, 0);
  EXPECT_EQ(target->From()->ID, "");

  TInstagramUser from;
  from.ID = "7";
  from.Followers = 9;
  TInstagramComments comments;
  TInstagramComment* a = comments.Add();
  a->ID = "c";
  a->Text = "t";
  // SetFrom gives the comment a From that carries an ID and a follower count, so the copy can show
  // which of the two travels with Assign.
  a->SetFrom(&from);
  TInstagramComment* b = comments.Add();
  b->Assign(a);
  comments.Delete(0);
  EXPECT_EQ(b->ID, "c");
  EXPECT_EQ(b->Text, "t");
  EXPECT_EQ(b->From()->ID, "7");
  EXPECT_EQ(b->From()->Followers, 0);  // counts are not copied

  TInstagramTag tag;
  tag.Summary = "x";
  tag.Assign(&from);  // another class: ignored
  EXPECT_EQ(tag.Summary, "x");
}

// The display name is the caption when one is set, otherwise "Item" followed by the index in the
// collection.
TEST(InstagramRecords, DisplayNameIsTheCaptionOrTheIndex) {
  TInstagramPhotos photos;
  for (int i = 0; i < 4; ++i) photos.Add();
  EXPECT_EQ(photos.Items(3)->GetDisplayName(), "Item 3");
  photos.Items(3)->Caption = "Beach";
  EXPECT_EQ(photos.Items(3)->GetDisplayName(), "Beach");
}

}  // namespace
}  // namespace nephora::instagram
