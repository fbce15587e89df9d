/*
 * Checks how the Facebook records fill themselves from Graph JSON through FromJSON, how their
 * lists find and copy items, and which records refuse Assign. Every record is built directly from
 * JSON text through FacebookJson, so no service takes part. The time zone and the numeric locale
 * are pinned wherever a reading depends on them. Dates with an offset are expected in the pinned
 * local zone, and a fractional timezone must read the same under a comma decimal separator.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>

#include "platform/values/DateUtils.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "social/facebook/CloudFacebookRecords.h"
#include "support/FixedClock.h"

namespace nephora::facebook {
namespace {

// Parses the text and hands over ownership as an object. A text that is not an object is reported
// as a test failure.
std::unique_ptr<TJSONObject> FacebookJson(const std::string& Text) {
  std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  EXPECT_NE(dynamic_cast<TJSONObject*>(value.get()), nullptr) << Text;
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release()));
}

// A locale whose decimal separator is a comma, while it lives (when the machine has one).
class FacebookCommaLocale {
 public:
  // Keeps a copy of the current numeric locale's name, because the pointer setlocale returns may
  // be overwritten by the next call. It then tries the listed comma locales until one is accepted;
  // if none is, the locale stays as it was.
  FacebookCommaLocale() : FOld(std::setlocale(LC_NUMERIC, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) break;
  }
  ~FacebookCommaLocale() { std::setlocale(LC_NUMERIC, FOld.c_str()); }

 private:
  std::string FOld;
};

TEST(FacebookRecords, ProfilesReadFromReplies) {
  // UTC makes the +0000 update time equal the encoded 03:04:05. The comma locale checks that
  // timezone 5.5 still reads as 5.5.
  test::ScopedTimeZone utc("UTC");
  FacebookCommaLocale comma;
  struct Case {
    const char* name;
    const char* json;
    std::function<void(const TFacebookProfile&)> check;
  } const cases[] = {
      {"a full profile",
       R"({"id":"42","name":"Ann Lee","first_name":"Ann","last_name":"Lee","gender":"female",
           "verified":true,"timezone":5.5,"updated_time":"2020-01-02T03:04:05+0000",
           "locale":"en_GB","relationship_status":"Single","website":"w",
           "location":{"id":"7","name":"Ghent"},"hometown":{"id":"8","name":"Bruges"},
           "significant_other":{"id":"9","name":"Bo"}})",
       [](const TFacebookProfile& p) {
         EXPECT_EQ(p.ID, "42");
         EXPECT_EQ(p.FullName, "Ann Lee");
         EXPECT_EQ(p.Gender, fbFemale);
         EXPECT_TRUE(p.Verified);
         EXPECT_DOUBLE_EQ(p.TimeZone, 5.5);
         EXPECT_EQ(p.UpdatedTime, EncodeDateTime(2020, 1, 2, 3, 4, 5, 0));
         // The picture address is built from the ID; without an ID, the earlier value kept stays.
         EXPECT_EQ(p.ImageURL, "http://graph.facebook.com/42/picture");
         EXPECT_EQ(p.Location()->Name, "Ghent");
         EXPECT_EQ(p.HomeTown()->ID, "8");
         EXPECT_EQ(p.SignificantOther()->Name, "Bo");
         EXPECT_EQ(p.RelationShip, "Single");
       }},
      {"no gender, no timezone, no id", R"({"name":"X","verified":"yes"})",
       [](const TFacebookProfile& p) {
         // An absent gender reads as fbUnknown and an absent timezone as -1. The string "yes" does
         // not set Verified.
         EXPECT_EQ(p.Gender, fbUnknown);
         EXPECT_EQ(p.TimeZone, -1);
         EXPECT_EQ(p.ImageURL, "kept");
         EXPECT_FALSE(p.Verified);
         EXPECT_EQ(p.Location()->Name, "kept");  // absent objects are left alone
       }},
      {"gender in capitals", R"({"gender":"Male","timezone":-3})",
       [](const TFacebookProfile& p) {
         // Gender is matched case-sensitively, so Male is not male; an integer timezone reads as
         // given.
         EXPECT_EQ(p.Gender, fbUnknown);
         EXPECT_EQ(p.TimeZone, -3);
       }},
      {"gender male", R"({"gender":"male"})",
       [](const TFacebookProfile& p) { EXPECT_EQ(p.Gender, fbMale); }},
      // Guarded members: a name found only in a nested object reads as empty.
      {"name only nested", R"({"location":{"name":"Ghent"}})",
       [](const TFacebookProfile& p) {
         // FullName is emptied when the top level has no name, so old does not survive. Only the
         // location reads the nested name.
         EXPECT_EQ(p.FullName, "");
         EXPECT_EQ(p.Location()->Name, "Ghent");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from old and kept, so each check shows whether a member was overwritten,
    // cleared or left alone.
    TFacebookProfile p;
    p.FullName = "old";
    p.ImageURL = "kept";
    p.Location()->Name = "kept";
    p.FromJSON(FacebookJson(c.json).get());
    c.check(p);
  }
}

TEST(FacebookRecords, FeedItemsReadTheirListsOnlyWhenPresent) {
  // Brussels is two hours ahead of UTC in June, so 10:00 at +0000 becomes 12:00 local.
  test::ScopedTimeZone zone("Europe/Brussels");
  TFacebookFeedItem item;
  item.FromJSON(
      FacebookJson(R"({"id":"1_2","message":"hi","created_time":"2021-06-01T10:00:00+0000",
      "updated_time":"2021-06-01T10:00:00","from":{"id":"5","name":"Ann"},
      "likes":{"data":[{"id":"6","name":"Bo"},{"id":"7","name":"Cy"}]},
      "comments":{"data":[{"id":"c1","message":"yes","user_likes":true,"from":{"id":"6"}}]},
      "to":{"data":[{"id":"8"}]}})")
          .get());
  EXPECT_EQ(item.ID, "1_2");
  EXPECT_EQ(item.Text, "hi");
  EXPECT_EQ(item.User()->FullName, "Ann");
  // Zoned: the UTC instant in local time (summer time in Brussels); plain: as written.
  EXPECT_EQ(item.CreatedTime, EncodeDateTime(2021, 6, 1, 12, 0, 0, 0));
  // The update time, written without an offset, is expected at 12:00 as well.
  EXPECT_EQ(item.UpdatedTime, EncodeDateTime(2021, 6, 1, 12, 0, 0, 0));
  ASSERT_EQ(item.Likes()->Count(), 2);
  EXPECT_EQ(item.Likes()->GetItemProfile(1)->FullName, "Cy");
  ASSERT_EQ(item.Comments()->Count(), 1);
  EXPECT_TRUE(item.Comments()->GetObjectItem(0)->UserLikes);
  EXPECT_EQ(item.Comments()->GetObjectItem(0)->User()->ID, "6");
  EXPECT_EQ(item.ToUsers()->Count(), 1);

  // Without the members the lists stay; a member without "data" clears its list.
  item.FromJSON(FacebookJson(R"({"id":"1_3","comments":{"summary":{}}})").get());
  EXPECT_EQ(item.Likes()->Count(), 2);
  EXPECT_EQ(item.ToUsers()->Count(), 1);
  EXPECT_EQ(item.Comments()->Count(), 0);
  // An absent message empties Text, while an absent date keeps its value.
  EXPECT_EQ(item.Text, "");
  EXPECT_EQ(item.CreatedTime, EncodeDateTime(2021, 6, 1, 12, 0, 0, 0));  // absent: kept

  // An element that is no object is not read as a blank record: the list stays as it was.
  try {
    // The non-object 5 after a valid element raises EConvertError, which names the element. The
    // likes list keeps its two earlier entries.
    item.FromJSON(FacebookJson(R"({"likes":{"data":[{"id":"9"},5]}})").get());
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Facebook likes list holds an element that is no object: 5");
  }
  EXPECT_EQ(item.Likes()->Count(), 2);
}

TEST(FacebookRecords, AlbumsPicturesCommentsPagesAndGroups) {
  TFacebookAlbum album;
  album.FromJSON(
      FacebookJson(
          R"({"id":"a1","name":"Trip","cover_photo":{"id":"p9"},"created_time":"2019-05-06T07:08:09+0000"})")
          .get());
  EXPECT_EQ(album.Title, "Trip");
  // cover_photo is read here from an object's id, and below from a plain string.
  EXPECT_EQ(album.CoverPhotoID, "p9");
  EXPECT_EQ(album.CreatedTime, EncodeDateTime(2019, 5, 6, 7, 8, 9, 0));
  // Without a from member, From() stays null.
  EXPECT_EQ(album.From(), nullptr);
  album.FromJSON(FacebookJson(R"({"cover_photo":"p10"})").get());
  EXPECT_EQ(album.CoverPhotoID, "p10");

  TFacebookPicture picture;
  picture.FromJSON(FacebookJson(R"({"id":"p1","name":"Sea","source":"https://x/y.jpg"})").get());
  // name fills Caption, and source fills ImageURL.
  EXPECT_EQ(picture.Caption, "Sea");
  EXPECT_EQ(picture.ImageURL, "https://x/y.jpg");

  TFacebookComment comment;
  comment.UserLikes = true;
  // UserLikes starts true to show that the string "true" resets it.
  comment.FromJSON(FacebookJson(R"({"id":"c","user_likes":"true"})").get());
  EXPECT_FALSE(comment.UserLikes);  // only the literal true counts

  TFacebookPage page;
  page.FromJSON(
      FacebookJson(
          R"({"id":"pg","access_token":"PT","name":"Shop","tasks":["ANALYZE","ADVERTISE"]})")
          .get());
  EXPECT_EQ(page.AccessToken(), "PT");
  // The tasks array becomes Permissions, in order.
  ASSERT_EQ(page.Permissions()->Count(), 2);
  EXPECT_EQ(page.Permissions()->Strings(0), "ANALYZE");
  EXPECT_EQ(page.Permissions()->Strings(1), "ADVERTISE");
  // With no insights read, the page's likes are 0.
  EXPECT_EQ(page.Likes(), 0);

  struct Case {
    const char* privacy;
    TFacebookGroupPrivacy expected;
  } const cases[] = {
      {"OPEN", gpOpen},   {"closed", gpOpen},   {"SECRET", gpSecret},
      {"Open", gpSecret}, {"CLOSED", gpClosed},
  };
  // A group that has not been read is gpClosed. The same group is read once per case, each privacy
  // overwriting the last. Per the table, OPEN and closed give gpOpen, SECRET and Open give
  // gpSecret, and CLOSED gives gpClosed.
  TFacebookGroup group;
  EXPECT_EQ(group.Privacy(), gpClosed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.privacy);
    group.FromJSON(FacebookJson(std::string(R"({"id":"g","privacy":")") + c.privacy + "\"}").get());
    EXPECT_EQ(group.Privacy(), c.expected);
  }
}

TEST(FacebookRecords, FindByTextAndNumber) {
  TFacebookProfileList list;
  list.Add()->ID = "7";
  list.Add()->ID = "";
  list.Add()->ID = "42";
  list.Add()->ID = "";
  // Find("") returns the first of the two empty IDs, at index 1. Find(42) matches "42", while the
  // text "042" matches nothing.
  EXPECT_EQ(list.Find(""), list.GetItemProfile(1));
  EXPECT_EQ(list.Find(42), list.GetItemProfile(2));
  EXPECT_EQ(list.Find("042"), nullptr);
  TFacebookAlbumList albums;
  albums.Add()->ID = "Ab";
  EXPECT_EQ(albums.Find("ab"), nullptr);  // case-sensitive
  EXPECT_EQ(albums.Find("Ab"), albums.GetAlbumItem(0));
}

TEST(FacebookRecords, AssignCopiesAsEachRecordAllows) {
  TFacebookFeedItem from, to;
  from.ID = "1";
  from.Text = "t";
  from.Story = "s";
  // A feed item's Assign copies ID and Text but not Story; a null source throws.
  to.Assign(&from);
  EXPECT_EQ(to.ID, "1");
  EXPECT_EQ(to.Text, "t");
  EXPECT_EQ(to.Story, "");
  EXPECT_THROW(to.Assign(nullptr), EConvertError);

  TFacebookProfile source, target;
  source.ID = "9";
  // A profile's Assign copies nothing, so target keeps its empty ID.
  target.Assign(&source);
  EXPECT_EQ(target.ID, "");

  // The profile, page and group items copy nothing; indexed writes go through the records.
  TFacebookProfileList profiles;
  profiles.Add()->ID = "1";
  // SetItemProfile leaves item 0 unchanged. A copied profile list gets as many items as the
  // source, but blank ones.
  profiles.SetItemProfile(0, &source);
  EXPECT_EQ(profiles.GetItemProfile(0)->ID, "1");
  TFacebookProfileList copy;
  copy.Assign(&profiles);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.GetItemProfile(0)->ID, "");
  TFacebookPageList pages;
  pages.Add();
  // Assigning a page item to itself, and a group item from null, both pass without an exception.
  pages.Items(0)->Assign(pages.Items(0));
  TFacebookGroupList groups;
  groups.Add();
  groups.Items(0)->Assign(nullptr);

  // The other records and items refuse.
  TFeed feed;
  feed.Add()->ID = "f";
  // The feed's indexed write goes through the feed item's Assign, so the item's ID becomes 1.
  feed.SetFeedItem(0, &from);
  EXPECT_EQ(feed.GetFeedItem(0)->ID, "1");
  const std::function<void()> refused[] = {
      [] {
        TFacebookObject a, b;
        a.Assign(&b);
      },
      [] {
        TFacebookAlbum a, b;
        a.Assign(&b);
      },
      [] {
        TFacebookPicture a, b;
        a.Assign(&b);
      },
      [] {
        TFacebookComment a, b;
        a.Assign(&b);
      },
      [] {
        TFacebookPage a, b;
        a.Assign(&b);
      },
      [] {
        TFacebookGroup a, b;
        a.Assign(&b);
      },
      [&feed] { feed.Items(0)->Assign(feed.Items(0)); },
      [] {
        TFacebookObjectList l;
        l.Add();
        l.SetObjectItem(0, nullptr);
      },
  };
  // Each call above must raise EConvertError. These are the plain records, the feed's own item
  // assigned to itself, and a null object written into an object list.
  for (const auto& f : refused) EXPECT_THROW(f(), EConvertError);
}

}  // namespace
}  // namespace nephora::facebook
