// The Twitter records read from small reply fixtures, their Assign tables and the lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/values/DateUtils.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "social/twitter/CloudTwitterRecords.h"

namespace nephora::twitter {
namespace {

// Parses Text and returns it only when the top value is a JSON object. For any other value the
// test is marked failed and nullptr comes back, and the parsed value is freed when its unique_ptr
// goes out of scope.
std::unique_ptr<TJSONObject> TwitterFixture(const std::string& Text) {
  std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  auto* object = dynamic_cast<TJSONObject*>(value.get());
  EXPECT_NE(object, nullptr) << Text;
  if (object == nullptr) return nullptr;
  // The value must give up ownership before the object pointer is wrapped again, or two
  // unique_ptrs would delete the same object.
  value.release();
  return std::unique_ptr<TJSONObject>(object);
}

// Each case reads one fixture into a fresh status whose point was set beforehand to (1.5, 2.5).
// That lets a case tell a point reset to zero from a point left alone.
TEST(TwitterRecords, StatusesReadFromFixtures) {
  struct Case {
    const char* name;
    const char* json;
    std::function<void(const TTWitterStatus&)> check;
  } const cases[] = {
      {"no geo gives (0, 0)", R"({"full_text":"hi"})",
       [](const TTWitterStatus& s) {
         // An absent "geo" resets the point to zero despite the preset, whereas an explicit null
         // and a point with three coordinates keep (1.5, 2.5).
         EXPECT_EQ(s.GeoCoordinate()->Latitude, 0);
         EXPECT_EQ(s.GeoCoordinate()->Longitude, 0);
         EXPECT_EQ(s.Text, "hi");
       }},
      {"a point sets both", R"({"geo":{"type":"Point","coordinates":[52.5,13.4]}})",
       [](const TTWitterStatus& s) {
         EXPECT_DOUBLE_EQ(s.GeoCoordinate()->Latitude, 52.5);
         EXPECT_DOUBLE_EQ(s.GeoCoordinate()->Longitude, 13.4);
       }},
      {"null geo leaves the point", R"({"geo":null})",
       [](const TTWitterStatus& s) {
         EXPECT_DOUBLE_EQ(s.GeoCoordinate()->Latitude, 1.5);
         EXPECT_DOUBLE_EQ(s.GeoCoordinate()->Longitude, 2.5);
       }},
      {"a point of three leaves the point", R"({"geo":{"type":"Point","coordinates":[1,2,3]}})",
       [](const TTWitterStatus& s) { EXPECT_DOUBLE_EQ(s.GeoCoordinate()->Latitude, 1.5); }},
      {"the last entities medium wins",
       R"({"entities":{"media":[{"media_url":"http://a/1"},{"x":1},{"media_url":"http://a/2"}]}})",
       [](const TTWitterStatus& s) {
         // Of the three "entities" media, the object without "media_url" is passed over and the
         // last URL wins. MediaURLs stays empty because only "extended_entities" fills it.
         EXPECT_EQ(s.MediaURL, "http://a/2");
         EXPECT_EQ(s.MediaURLs()->Count(), 0);
       }},
      {"every extended medium is a line",
       R"({"extended_entities":{"media":[{"media_url":"u1"},{"media_url":"u2"},{"media_url":"u3"}]}})",
       [](const TTWitterStatus& s) {
         // Each extended medium becomes one CRLF-terminated line. MediaURL stays empty because
         // "entities" is absent.
         EXPECT_EQ(s.MediaURLs()->Text(), "u1\r\nu2\r\nu3\r\n");
         EXPECT_EQ(s.MediaURL, "");
       }},
      {"ids, counts and flags",
       R"({"id_str":"123abc","in_reply_to_status_id_str":"18446744073709551615",
           "in_reply_to_user_id_str":"9","retweet_count":5,"favorite_count":"6",
           "favorited":true,"source":"web","created_at":"Wed Aug 27 13:08:45 +0000 2008"})",
       [](const TTWitterStatus& s) {
         // "123abc" reads as 123, so an id is taken from its leading digits. The reply-to id is
         // the largest uint64 value, so ids are read unsigned and that value fits.
         EXPECT_EQ(s.ID, 123u);
         EXPECT_EQ(s.InReplyToStatusID, 18446744073709551615u);
         EXPECT_EQ(s.InReplyToID, 9u);
         // A JSON number is read as a count. The quoted "6" for favorites gives 0.
         EXPECT_EQ(s.Retweets(), 5);
         EXPECT_EQ(s.Favorites(), 0);  // a string is not a count
         EXPECT_TRUE(s.Favorited);
         EXPECT_EQ(s.Source, "web");
         // created_at in the "Wed Aug 27 ... +0000 yyyy" layout must decode to exactly the encoded
         // date and time, to the millisecond.
         EXPECT_EQ(s.CreatedAt, EncodeDateTime(2008, 8, 27, 13, 8, 45, 0));
       }},
      {"a user without a status",
       R"({"user":{"screen_name":"ann","status":{"full_text":"nested"}}})",
       [](const TTWitterStatus& s) {
         // The nested user is read without a status of its own, so its "status" object is skipped
         // and the tree stops one level down.
         EXPECT_EQ(s.User()->ScreenName, "ann");
         EXPECT_EQ(s.User()->Status(), nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTWitterStatus status;
    // Non-zero coordinates are set before each read so that the cases can see whether FromJSON
    // reset the point or left it.
    status.GeoCoordinate()->Latitude = 1.5;
    status.GeoCoordinate()->Longitude = 2.5;
    // jo keeps the parsed fixture alive across both FromJSON and the check.
    const auto jo = TwitterFixture(c.json);
    status.FromJSON(jo.get());
    c.check(status);
  }
}

TEST(TwitterRecords, ProfilesReadFromFixtures) {
  const auto jo = TwitterFixture(
      R"({"id_str":"42x7","screen_name":"ann","name":"Ann","location":"Berlin",
          "description":"d","profile_image_url":"http://i","listed_count":"3",
          "friends_count":4,"statuses_count":"x","url":"http://u","geo_enabled":"true",
          "protected":true,"time_zone":"Europe/Berlin","created_at":"not a date",
          "status":{"full_text":"latest","user":{"screen_name":"ann"}}})");
  TTwitterProfile profile;
  // FollowersCount is preset to 9 to show that a count absent from the reply is reset to 0, not
  // kept.
  profile.FollowersCount = 9;
  profile.FromJSON(jo.get());
  EXPECT_EQ(profile.ID, 42u);
  EXPECT_EQ(profile.ScreenName, "ann");
  EXPECT_EQ(profile.Location, "Berlin");
  EXPECT_EQ(profile.FollowersCount, 0);  // absent
  // Here the quoted "3" is read as 3, while "x" for statuses_count gives 0.
  EXPECT_EQ(profile.ListedCount, 3);
  EXPECT_EQ(profile.FriendsCount, 4);
  EXPECT_EQ(profile.StatusCount, 0);
  EXPECT_FALSE(profile.GeoEnabled);  // the string "true" is not the literal
  EXPECT_TRUE(profile.IsProtected);
  // A created_at that does not parse gives 0 and raises nothing.
  EXPECT_EQ(profile.CreatedAt, 0);
  ASSERT_NE(profile.Status(), nullptr);
  EXPECT_EQ(profile.Status()->Text, "latest");
  // The profile's status reads its own user without a status, which ends the nesting.
  EXPECT_EQ(profile.Status()->User()->Status(), nullptr);

  // A profile constructed with true has no status object. FromJSON then skips "status" but still
  // reads the other fields.
  TTwitterProfile reference(true);
  reference.FromJSON(jo.get());  // the status is read over
  EXPECT_EQ(reference.Status(), nullptr);
  EXPECT_EQ(reference.ScreenName, "ann");
}

TEST(TwitterRecords, DirectMessagesReadFromFixtures) {
  struct Case {
    const char* name;
    const char* json;
    TDateTime created;
    std::uint64_t sender;
    const char* text;
  } const cases[] = {
      {"without a time stamp",
       R"({"id":"7","message_create":{"sender_id":"99","message_data":{"text":"hi"}}})", 0, 99,
       "hi"},
      {"milliseconds to UTC",
       R"({"id":"8","created_timestamp":"1218114525500","message_create":{}})",
       EncodeDateTime(2008, 8, 7, 13, 8, 45, 500), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTWitterDirectMessage dm;
    const auto jo = TwitterFixture(c.json);
    dm.FromJSON(jo.get());
    // The time is compared within 1e-9 because the 500 trailing milliseconds of the stamp become a
    // fraction of the time value.
    EXPECT_NEAR(dm.CreatedAt, c.created, 1e-9);
    // An empty "message_create" leaves the sender id 0 and the text empty. A sender_id given as
    // digits in a string is read as a number.
    EXPECT_EQ(dm.Sender()->ID, c.sender);
    EXPECT_EQ(dm.Text, c.text);
    // The sender is read as a profile without a status, in every case.
    EXPECT_EQ(dm.Sender()->Status(), nullptr);
  }
}

TEST(TwitterRecords, MistypedValuesRaiseTheNamedErrors) {
  struct Case {
    const char* name;
    const char* json;
    bool convert;  // EConvertError, else EInvalidCast
    int record;    // 0 status, 1 profile, 2 direct message
  } const cases[] = {
      {"entities not an object", R"({"entities":[1]})", false, 0},
      {"media not an array", R"({"extended_entities":{"media":{}}})", false, 0},
      {"user not an object", R"({"user":"ann"})", false, 0},
      {"status not an object", R"({"status":3})", false, 1},
      {"time stamp not a number", R"({"created_timestamp":"12a"})", true, 2},
      {"sender not a number", R"({"message_create":{"sender_id":"12z"}})", true, 2},
      {"message data not an object", R"({"message_create":{"message_data":"t"}})", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // jo is owned outside the lambda, so it outlives each record the lambda makes.
    const auto jo = TwitterFixture(c.json);
    auto read = [&] {
      // Each branch makes a temporary record of one kind, and only the branch named by the case
      // runs.
      if (c.record == 0) TTWitterStatus().FromJSON(jo.get());
      if (c.record == 1) TTwitterProfile().FromJSON(jo.get());
      if (c.record == 2) TTWitterDirectMessage().FromJSON(jo.get());
    };
    // Text that should be a number but does not convert raises EConvertError. A value of the wrong
    // JSON kind, where an object or array is needed, raises EInvalidCast.
    if (c.convert)
      EXPECT_THROW(read(), EConvertError);
    else
      EXPECT_THROW(read(), EInvalidCast);
  }
}

TEST(TwitterRecords, AssignCopiesWhatTheTablesName) {
  TTWitterStatus source;
  const auto jo = TwitterFixture(
      R"({"full_text":"t","favorited":true,"id_str":"5","source":"s",
          "in_reply_to_user_id_str":"6","in_reply_to_screen_name":"n",
          "in_reply_to_status_id_str":"7","retweet_count":3,"favorite_count":4,
          "geo":{"type":"Point","coordinates":[1,2]},"user":{"screen_name":"u"},
          "entities":{"media":[{"media_url":"m"}]},
          "extended_entities":{"media":[{"media_url":"a"},{"media_url":"b"}]},
          "created_at":"Wed Aug 27 13:08:45 +0000 2008"})");
  source.FromJSON(jo.get());
  TTWitterStatus copy;
  // Assign copies only the fields its class's table names, as the checks below and under "Not
  // copied" show.
  copy.Assign(&source);
  EXPECT_EQ(copy.Text, "t");
  EXPECT_TRUE(copy.Favorited);
  EXPECT_EQ(copy.ID, 5u);
  EXPECT_EQ(copy.Source, "s");
  EXPECT_EQ(copy.InReplyToID, 6u);
  EXPECT_EQ(copy.InReplyToScreenName, "n");
  EXPECT_EQ(copy.InReplyToStatusID, 7u);
  EXPECT_EQ(copy.CreatedAt, source.CreatedAt);
  EXPECT_EQ(copy.MediaURL, "m");
  EXPECT_EQ(copy.MediaURLs()->Text(), "a\r\nb\r\n");
  // The copy has its own media list filled line by line, not the source's list object.
  EXPECT_NE(copy.MediaURLs(), source.MediaURLs());
  // Not copied:
  EXPECT_EQ(copy.User()->ScreenName, "");
  EXPECT_EQ(copy.Retweets(), 0);
  EXPECT_EQ(copy.Favorites(), 0);
  // The user, both counts and the point keep their defaults, although the source read them all.
  EXPECT_EQ(copy.GeoCoordinate()->Latitude, 0);

  TTwitterProfile owner;
  owner.ScreenName = "o";
  owner.FavoritesCount = 3;
  // A default-constructed profile has a status object, so its text can be set directly.
  owner.Status()->Text = "own";
  TTwitterProfile target;
  target.Assign(&owner);
  EXPECT_EQ(target.ScreenName, "o");
  EXPECT_EQ(target.FavoritesCount, 3);
  EXPECT_EQ(target.Status()->Text, "own");
  // The status is copied into the target's own status object, which stays a separate object.
  EXPECT_NE(target.Status(), owner.Status());
  TTwitterProfile reference(true);
  reference.Assign(&owner);  // has no status to copy into
  EXPECT_EQ(reference.ScreenName, "o");
  target.Assign(&source);  // another class: ignored
  EXPECT_EQ(target.ScreenName, "o");

  TTWitterDirectMessage dm;
  dm.ID = "1";
  dm.Text = "x";
  dm.CreatedAt = 3;
  dm.Sender()->ID = 8;
  TTWitterDirectMessage dmCopy;
  dmCopy.Assign(&dm);
  EXPECT_EQ(dmCopy.ID, "1");
  EXPECT_EQ(dmCopy.Text, "x");
  EXPECT_EQ(dmCopy.CreatedAt, 3);
  EXPECT_EQ(dmCopy.Sender()->ID, 8u);

  TTwitterConfiguration fresh;
  // A configuration reports -1 for each length until one is read. Assign then takes every length
  // from the read one, and lengths absent from its JSON arrive as 0.
  EXPECT_EQ(fresh.MediaLength(), -1);
  EXPECT_EQ(fresh.ShortURLLengthHTTPS(), -1);
  const auto config = TwitterFixture(R"({"short_url_length_https":23,"short_url_length":22})");
  TTwitterConfiguration read;
  read.FromJSON(config.get());
  fresh.Assign(&read);
  EXPECT_EQ(fresh.ShortURLLengthHTTPS(), 23);
  EXPECT_EQ(fresh.ShortURLLengthHTTP(), 22);
  EXPECT_EQ(fresh.MediaLength(), 0);
  EXPECT_EQ(fresh.DMMaxLength(), 0);
}

TEST(TwitterRecords, ListsOwnTheirRecordsAndWritesCopy) {
  TProfileList profiles;
  // Add returns a profile held by the list, and it comes with a status object.
  TTwitterProfile* first = profiles.Add();
  first->ID = 10;
  ASSERT_NE(first->Status(), nullptr);
  // -5 cast to uint64 wraps to the maximum minus 4. Neither Find with the signed -5 nor Find with
  // the text "-5" matches it.
  profiles.Add()->ID = static_cast<std::uint64_t>(-5);
  struct Case {
    const char* name;
    std::function<TTwitterProfile*()> find;
    int index;  // -1: nil
  } const cases[] = {
      {"number", [&] { return profiles.Find(std::int64_t{10}); }, 0},
      {"text", [&] { return profiles.Find(std::string("10 ")); }, 0},
      {"negative number", [&] { return profiles.Find(std::int64_t{-5}); }, -1},
      {"negative text", [&] { return profiles.Find(std::string("-5")); }, -1},
      {"absent", [&] { return profiles.Find(std::int64_t{11}); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.find(), c.index < 0 ? nullptr : profiles.Items(c.index));
  }

  TTwitterProfile given;
  given.ScreenName = "given";
  // SetItems copies the given profile into the list's own record and does not store the pointer.
  profiles.SetItems(1, &given);
  EXPECT_EQ(profiles.Items(1)->ScreenName, "given");
  EXPECT_NE(profiles.Items(1), &given);
  profiles.SetItems(1, nullptr);  // ignored
  EXPECT_EQ(profiles.Items(1)->ScreenName, "given");

  TStatusList statuses;
  TTWitterStatus status;
  status.Text = "s";
  statuses.Add();
  statuses.SetItems(0, &status);
  EXPECT_EQ(statuses.Items(0)->Text, "s");
  EXPECT_NE(statuses.Items(0), &status);

  TDirectMessageList messages;
  messages.Add()->Text = "one";
  messages.Add()->Text = "two";
  // Setting an item from another item of the same list copies the message, and the two records
  // stay distinct.
  messages.SetItems(0, messages.Items(1));
  EXPECT_EQ(messages.Items(0)->DirectMessage()->Text, "two");
  EXPECT_NE(messages.Items(0)->DirectMessage(), messages.Items(1)->DirectMessage());
  // Items with an index equal to Count raises EListError, not nullptr.
  EXPECT_THROW(messages.Items(2), EListError);
  messages.Clear();
  EXPECT_EQ(messages.Count(), 0);
}

TEST(TwitterRecords, ItemAssignFollowsEachItemsRule) {
  TProfileList profiles;
  profiles.Add()->ScreenName = "a";
  profiles.Add()->ScreenName = "b";
  // The base collection's Items returns collection items that wrap the records, so the cast is
  // needed to reach the profile item.
  auto* first = static_cast<TProfileItem*>(static_cast<TCollection&>(profiles).Items(0));
  auto* second = static_cast<TProfileItem*>(static_cast<TCollection&>(profiles).Items(1));
  // A profile item's Assign leaves its profile alone, while SetProfile copies the given profile
  // into it.
  first->Assign(second);  // does nothing
  EXPECT_EQ(first->Profile()->ScreenName, "a");
  first->SetProfile(second->Profile());
  EXPECT_EQ(first->Profile()->ScreenName, "b");

  TStatusList statuses;
  statuses.Add();
  statuses.Add();
  auto* s0 = static_cast<TStatusItem*>(static_cast<TCollection&>(statuses).Items(0));
  auto* s1 = static_cast<TStatusItem*>(static_cast<TCollection&>(statuses).Items(1));
  EXPECT_THROW(s0->Assign(s1), EConvertError);  // the collection item's own rule

  TDirectMessageList messages;
  messages.Add()->Text = "x";
  messages.Add();
  // A direct message item's Assign copies the other item's message, but an item of another class
  // is ignored.
  messages.Items(1)->Assign(messages.Items(0));
  EXPECT_EQ(messages.Items(1)->DirectMessage()->Text, "x");
  messages.Items(1)->Assign(s0);  // another class: ignored
  EXPECT_EQ(messages.Items(1)->DirectMessage()->Text, "x");
}

}  // namespace
}  // namespace nephora::twitter
