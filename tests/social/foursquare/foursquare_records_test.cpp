/*
 * Tests that the Foursquare record classes read their members from parsed JSON objects and copy
 * one another with Assign. Each test adds records to their collections, feeds them objects built
 * by FsqJson and checks the members that result. Several tests fill fields first, so they can show
 * which members a read leaves alone when a key is absent, null or of another type, and which lists
 * it empties. The table-driven cases run under SCOPED_TRACE, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/values/DateUtils.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "social/foursquare/CloudFourSquareRecords.h"
#include "support/FormatScope.h"

namespace nephora::foursquare {
namespace {

// Parses Text and returns it typed as an object. The generic pointer is released only after the
// cast, so the parsed value ends up owned by the returned pointer alone. Text that is not a JSON
// object records a test failure and yields an empty pointer.
std::unique_ptr<TJSONObject> FsqJson(const std::string& Text) {
  std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  auto* object = dynamic_cast<TJSONObject*>(value.get());
  EXPECT_NE(object, nullptr) << Text;
  value.release();
  return std::unique_ptr<TJSONObject>(object);
}

// Picture addresses: a size pair, "original" when either side is fsOriginal, nothing without
// a suffix; a tip reads its "photo" by the same rule.
TEST(FourSquareRecords, PictureAddresses) {
  // A case gives the picture's JSON and the requested width and height, and expects one address.
  // The same picture is read both as a photo and as a tip's "photo".
  struct Case {
    const char* name;
    const char* json;
    TFourSquareSize width, height;
    const char* url;
  } const cases[] = {
      {"size pair", R"({"prefix":"https://p/","suffix":"/a.jpg"})", fs300px, fs500px,
       "https://p/300x500/a.jpg"},
      {"36 by 100", R"({"prefix":"https://p/","suffix":"/a.jpg"})", fs36px, fs100px,
       "https://p/36x100/a.jpg"},
      {"original", R"({"prefix":"https://p/","suffix":"/a.jpg"})", fs36px, fsOriginal,
       "https://p/original/a.jpg"},
      {"no suffix", R"({"prefix":"https://p/"})", fs300px, fs300px, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFourSquarePhotos photos;
    TFourSquarePhoto* photo = photos.Add();
    // Splices id and createdAt in front of the case's keys; c.json + 1 skips the case's opening
    // brace, giving {"id":"p1","createdAt":0,"prefix":...}.
    photo->FromJSON(FsqJson(std::string(R"({"id":"p1","createdAt":0,)") + (c.json + 1)).get(),
                    c.width, c.height);
    EXPECT_EQ(photo->ID, "p1");
    EXPECT_EQ(photo->ImageURL, c.url);
    // A createdAt of 0 seconds reads as the Unix epoch, 1 January 1970.
    EXPECT_EQ(photo->Created, EncodeDate(1970, 1, 1));
    TFourSquareTips tips;
    TFourSquareTip* tip = tips.Add();
    // Wraps the same picture object under the tip's "photo" key, so both readers are held to one
    // rule.
    tip->FromJSON(FsqJson(std::string(R"({"text":"Try it","photo":)") + c.json + "}").get(),
                  c.width, c.height);
    EXPECT_EQ(tip->ImageURL, c.url);
  }
  TFourSquareTips tips;
  TFourSquareTip* tip = tips.Add();
  tip->FromJSON(FsqJson(R"({"id":"t","text":"","likes":{"count":3},"like":true,
                            "user":{"id":"u","firstName":"Ann","gender":"female"}})")
                    .get(),
                fs300px, fs300px);
  // With no "photo" key the tip's address stays empty.
  EXPECT_EQ(tip->ImageURL, "");
  EXPECT_EQ(tip->LikesCount, 3);
  // "like":true sets Liked, and likes.count gives LikesCount.
  EXPECT_TRUE(tip->Liked);
  EXPECT_EQ(tip->User()->FirstName, "Ann");
  EXPECT_EQ(tip->User()->Gender, fgFemale);
  // The text is empty, so the display name falls back to "Item" and the tip's index in its
  // collection, which is 0 here.
  EXPECT_EQ(tip->GetDisplayName(), "Item 0");
}

// A user: the picture at 100x100, the contact members, gender by text, counts that are not
// integers leaving what was there.
TEST(FourSquareRecords, UserProfileReader) {
  // Each case pairs a profile's JSON with checks run against the profile after it is read.
  struct Case {
    const char* name;
    const char* json;
    std::function<void(const TFourSquareUserProfile&)> check;
  } const cases[] = {
      {"whole",
       R"({"id":"7","firstName":"Ann","lastName":"Lee","homeCity":"Leeds","bio":"Hi",
           "gender":"male","photo":{"prefix":"https://i/","suffix":"/u.jpg"},
           "friends":{"count":12},"checkins":{"count":"40"},
           "contact":{"email":"a@x","phone":"+44","facebook":"fb1","twitter":"tw1"}})",
       [](const TFourSquareUserProfile& u) {
         EXPECT_EQ(u.ID, "7");
         EXPECT_EQ(u.LastName, "Lee");
         EXPECT_EQ(u.HomeCity, "Leeds");
         EXPECT_EQ(u.Bio, "Hi");
         // A user's picture is always built at 100x100: prefix, size, then suffix.
         EXPECT_EQ(u.ImageURL, "https://i/100x100/u.jpg");
         EXPECT_EQ(u.FriendsCount, 12);
         // The check-in count is given as the text "40" and still reads as 40.
         EXPECT_EQ(u.CheckInsCount, 40);
         EXPECT_EQ(u.Gender, fgMale);
         // The contact object supplies email, phone, Facebook and Twitter members.
         EXPECT_EQ(u.Email, "a@x");
         EXPECT_EQ(u.PhoneNumber, "+44");
         EXPECT_EQ(u.FacebookID, "fb1");
         EXPECT_EQ(u.TwitterID, "tw1");
       }},
      {"gender none", R"({"gender":"none"})",
       [](const TFourSquareUserProfile& u) { EXPECT_EQ(u.Gender, fgUndefined); }},
      {"no gender", R"({"id":"8"})",
       [](const TFourSquareUserProfile& u) { EXPECT_EQ(u.Gender, fgMale); }},
      {"photo without suffix", R"({"photo":{"prefix":"https://i/"}})",
       [](const TFourSquareUserProfile& u) { EXPECT_EQ(u.ImageURL, "https://i/100x100"); }},
      {"counts not integers", R"({"friends":{"count":null},"checkins":{"count":"many"}})",
       [](const TFourSquareUserProfile& u) {
         // A null count and the text "many" both leave the 5 and 6 set before the read.
         EXPECT_EQ(u.FriendsCount, 5);
         EXPECT_EQ(u.CheckInsCount, 6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFourSquareUserProfile user;
    // These values are set before the read so the "counts not integers" case can show that they
    // are kept.
    user.FriendsCount = 5;
    user.CheckInsCount = 6;
    user.FromJSON(FsqJson(c.json).get());
    c.check(user);
  }
}

// A venue: what it empties whatever the object holds, the first photo group only, opening
// hours, specials, the rating under a comma-decimal setting, and the counts.
TEST(FourSquareRecords, VenueReader) {
  // Reads the venue with a comma as the decimal separator for the rest of the test. The rating 8.7
  // and the coordinates must still come out as 8.7, 51.5 and -0.12.
  const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
  struct Case {
    const char* name;
    const char* json;
    std::function<void(const TFourSquareVenue&)> check;
  } const cases[] = {
      {"whole",
       R"({"id":"v1","name":"Cafe","canonicalUrl":"https://fs/v1","url":"https://cafe",
           "location":{"address":"1 High St","crossStreet":"Low St","postalCode":"N1",
                       "city":"London","state":"LDN","country":"UK","countrycode":"GB",
                       "lat":51.5,"lng":-0.12},
           "contact":{"phone":"020"},"rating":8.7,
           "stats":{"checkinsCount":10,"usersCount":"4","tipCount":2},"hereNow":{"count":1},
           "categories":[{"id":"c1","name":"Coffee","primary":true}]})",
       [](const TFourSquareVenue& v) {
         // The venue's "name" goes to Summary, and "canonicalUrl", not "url", goes to URL.
         EXPECT_EQ(v.Summary, "Cafe");
         EXPECT_EQ(v.URL, "https://fs/v1");
         EXPECT_EQ(v.Website, "https://cafe");
         EXPECT_EQ(v.Address, "1 High St");
         EXPECT_EQ(v.CrossStreet, "Low St");
         EXPECT_EQ(v.PostalCode, "N1");
         EXPECT_EQ(v.City, "London");
         EXPECT_EQ(v.State, "LDN");
         EXPECT_EQ(v.Country, "UK");
         EXPECT_EQ(v.CountryCode, "GB");
         EXPECT_DOUBLE_EQ(v.Latitude, 51.5);
         EXPECT_DOUBLE_EQ(v.Longitude, -0.12);
         EXPECT_EQ(v.Phone, "020");
         EXPECT_DOUBLE_EQ(v.Rating, 8.7);
         EXPECT_EQ(v.CheckInsCount, 10);
         // usersCount is given as the text "4" and reads as 4.
         EXPECT_EQ(v.UsersCount, 4);
         EXPECT_EQ(v.TipCount, 2);
         EXPECT_EQ(v.HereNowCount, 1);
         ASSERT_EQ(v.Categories()->Count(), 1);
         // A category's name is stored in its Summary.
         EXPECT_EQ(v.Categories()->Items(0)->Summary, "Coffee");
         EXPECT_TRUE(v.Categories()->Items(0)->Primary);
         EXPECT_EQ(v.Categories()->Items(0)->GetOwner(), nullptr);  // not a TFourSquareCategories
       }},
      {"no photos: emptied, tips kept", R"({"id":"v2"})",
       [](const TFourSquareVenue& v) {
         // Only "id" is given, yet photos, categories, specials and time frames are all emptied
         // from the one entry each held before.
         EXPECT_EQ(v.Photos()->Count(), 0);
         EXPECT_EQ(v.Categories()->Count(), 0);
         EXPECT_EQ(v.Specials()->Count(), 0);
         EXPECT_EQ(v.Hours()->TimeFrames()->Count(), 0);
         // Tips are not emptied; the entry added before the read survives.
         EXPECT_EQ(v.Tips()->Count(), 1);
         EXPECT_EQ(v.Hours()->IsOpen, fiClosed);  // no "hours": as it was
         // With no "name" key, the Summary set before the read stays.
         EXPECT_EQ(v.Summary, "old");
       }},
      {"two photo groups",
       R"({"photos":{"groups":[
             {"items":[{"id":"a","prefix":"https://p/","suffix":"/a.jpg"},{"id":"b"}]},
             {"items":[{"id":"c"}]}]}})",
       [](const TFourSquareVenue& v) {
         // Only the first group's two items are read; item "c" in the second group is dropped.
         ASSERT_EQ(v.Photos()->Count(), 2);
         // Venue photos are addressed at 100x100.
         EXPECT_EQ(v.Photos()->Items(0)->ImageURL, "https://p/100x100/a.jpg");
         EXPECT_EQ(v.Photos()->Items(1)->ID, "b");
       }},
      {"hours",
       R"({"hours":{"status":"Open until 6pm","isOpen":true,"timeframes":[
             {"days":"Mon-Fri","includesToday":true,
              "open":[{"renderedTime":"8am-6pm"},{"renderedTime":"7pm-9pm"}]},
             {"days":"Sat","includesToday":"true"}]}})",
       [](const TFourSquareVenue& v) {
         EXPECT_EQ(v.Hours()->Status, "Open until 6pm");
         // "isOpen":true gives fiOpen. In the cases below, false gives fiClosed, null gives
         // fiUnknown, and an absent key keeps the fiClosed set before the read.
         EXPECT_EQ(v.Hours()->IsOpen, fiOpen);
         ASSERT_EQ(v.Hours()->TimeFrames()->Count(), 2);
         const TFourSquareTimeFrame* weekdays = v.Hours()->TimeFrames()->Items(0);
         EXPECT_EQ(weekdays->Days, "Mon-Fri");
         EXPECT_TRUE(weekdays->IncludesToday);
         // Each "open" entry becomes one item, with its renderedTime stored in Time.
         ASSERT_EQ(weekdays->Open()->Count(), 2);
         EXPECT_EQ(weekdays->Open()->Items(1)->Time, "7pm-9pm");
         EXPECT_FALSE(v.Hours()->TimeFrames()->Items(1)->IncludesToday);  // text, not true
       }},
      {"isOpen false", R"({"hours":{"isOpen":false}})",
       [](const TFourSquareVenue& v) { EXPECT_EQ(v.Hours()->IsOpen, fiClosed); }},
      {"isOpen null", R"({"hours":{"isOpen":null}})",
       [](const TFourSquareVenue& v) { EXPECT_EQ(v.Hours()->IsOpen, fiUnknown); }},
      {"isOpen absent", R"({"hours":{"status":"s"}})",
       [](const TFourSquareVenue& v) { EXPECT_EQ(v.Hours()->IsOpen, fiClosed); }},
      {"specials",
       R"({"specials":{"items":[
             {"id":"s1","title":"T","type":"flash","message":"M","description":"D",
              "finePrint":"F"},
             {"type":"Flash"},{"type":"swarm"}]}})",
       [](const TFourSquareVenue& v) {
         ASSERT_EQ(v.Specials()->Count(), 3);
         const TFourSquareSpecialItem* s = v.Specials()->Items(0);
         // The type "flash" maps to fpFlash. "Flash" in the next item gives fpOther, so the match
         // is case-sensitive.
         EXPECT_EQ(s->SpecialType, fpFlash);
         // A special's Summary comes from "message", not "title".
         EXPECT_EQ(s->Summary, "M");
         EXPECT_EQ(s->Description, "D");
         EXPECT_EQ(s->FinePrint, "F");
         EXPECT_EQ(v.Specials()->Items(1)->SpecialType, fpOther);
         EXPECT_EQ(v.Specials()->Items(2)->SpecialType, fpSwarm);
         // This special has neither message nor title, so its display name is its index, 2.
         EXPECT_EQ(v.Specials()->Items(2)->GetDisplayName(), "Item 2");
       }},
      {"counts and rating of other kinds",
       R"({"stats":{"checkinsCount":null,"usersCount":"lots"},"rating":"high"})",
       [](const TFourSquareVenue& v) {
         // A null count, the text "lots" and the text "high" all leave the 3, 3 and 1.5 set before
         // the read.
         EXPECT_EQ(v.CheckInsCount, 3);
         EXPECT_EQ(v.UsersCount, 3);
         EXPECT_DOUBLE_EQ(v.Rating, 1.5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFourSquareVenues venues;
    TFourSquareVenue* venue = venues.Add();
    // Each member and list is filled first, so every case can show what a read replaces, empties
    // or keeps.
    venue->Summary = "old";
    venue->CheckInsCount = 3;
    venue->UsersCount = 3;
    venue->Rating = 1.5;
    venue->Hours()->IsOpen = fiClosed;
    venue->Photos()->Add();
    venue->Categories()->Add();
    venue->Specials()->Add();
    venue->Hours()->TimeFrames()->Add();
    // One tip is added here; the "no photos" case expects it to survive.
    venue->Tips()->Add();
    venue->FromJSON(FsqJson(c.json).get());
    c.check(*venue);
  }
}

// The category tree three levels deep, owned by the client's component; inside a venue's
// list the sub-categories have no owner. An empty "categories" array makes none.
TEST(FourSquareRecords, CategoryTree) {
  // Three levels deep: Food holds Cafe and an unnamed item, Cafe holds Espresso, and Espresso
  // holds an empty array.
  const char* tree = R"({"id":"1","name":"Food","pluralName":"Foods","shortName":"F",
      "icon":{"prefix":"https://ic/","suffix":".png"},
      "categories":[{"id":"2","name":"Cafe","categories":[{"id":"3","name":"Espresso",
                     "categories":[]}]},
                    {"id":"4","name":"","icon":{"prefix":"https://ic/"}}]})";
  // A bare TPersistent stands in for the client that owns the top collection.
  TPersistent client;
  TFourSquareCategories categories(&client);
  TFourSquareCategoryItem* food = categories.Add();
  food->FromJSON(FsqJson(tree).get());
  // The icon address is the prefix, then "bg_32", then the suffix.
  EXPECT_EQ(food->IconURL, "https://ic/bg_32.png");
  EXPECT_EQ(food->PluralName, "Foods");
  EXPECT_EQ(food->GetOwner(), &categories);
  ASSERT_NE(food->SubCategories(), nullptr);
  // Sub-category collections take the owner of the top collection, the client, at every depth.
  EXPECT_EQ(food->SubCategories()->Owner(), &client);
  ASSERT_EQ(food->SubCategories()->Count(), 2);
  const TFourSquareCategoryItem* cafe = food->SubCategories()->Items(0);
  ASSERT_NE(cafe->SubCategories(), nullptr);
  EXPECT_EQ(cafe->SubCategories()->Owner(), &client);
  const TFourSquareCategoryItem* espresso = cafe->SubCategories()->Items(0);
  EXPECT_EQ(espresso->Summary, "Espresso");
  EXPECT_EQ(espresso->SubCategories(), nullptr);  // an empty array makes none
  const TFourSquareCategoryItem* unnamed = food->SubCategories()->Items(1);
  // With no suffix, the address ends at "bg_32".
  EXPECT_EQ(unnamed->IconURL, "https://ic/bg_32");
  // The name is empty, so the display name is the item's index, 1.
  EXPECT_EQ(unnamed->GetDisplayName(), "Item 1");

  // Read again: the earlier sub-categories are replaced.
  food->FromJSON(FsqJson(R"({"categories":[{"id":"9"}]})").get());
  // The second read leaves one sub-category, "9", in place of the two read before.
  ASSERT_EQ(food->SubCategories()->Count(), 1);
  EXPECT_EQ(food->SubCategories()->Items(0)->ID, "9");

  TFourSquareVenues venues;
  TFourSquareVenue* venue = venues.Add();
  // The same tree, read as the one entry of a venue's "categories" list.
  venue->FromJSON(FsqJson(std::string(R"({"categories":[)") + tree + "]}").get());
  ASSERT_EQ(venue->Categories()->Count(), 1);
  const TFourSquareCategoryItem* listed = venue->Categories()->Items(0);
  ASSERT_NE(listed->SubCategories(), nullptr);
  // A category reached through a venue has no client, so its sub-category collections have no
  // owner at any depth.
  EXPECT_EQ(listed->SubCategories()->Owner(), nullptr);
  EXPECT_EQ(listed->SubCategories()->Items(0)->SubCategories()->Owner(), nullptr);
}

// A check-in owns a venue in no collection; a search's geocode fills the location.
TEST(FourSquareRecords, CheckInAndLocation) {
  TFourSquareCheckIns checkIns;
  TFourSquareCheckIn* checkIn = checkIns.Add();
  checkIn->FromJSON(FsqJson(R"({"id":"k","createdAt":1279340983,"shout":"Hello",
                                "venue":{"id":"v","name":""}})")
                        .get());
  // 1279340983 seconds is 14807 days plus 16183 seconds after the epoch, which is 17 July 2010 at
  // 04:29:43.
  EXPECT_EQ(checkIn->Created, EncodeDateTime(2010, 7, 17, 4, 29, 43, 0));
  EXPECT_EQ(checkIn->Comment, "Hello");
  EXPECT_EQ(checkIn->Venue()->ID, "v");
  // The check-in's venue is in no collection, so its index is -1. With an empty name, that index
  // becomes its display name.
  EXPECT_EQ(checkIn->Venue()->GetDisplayName(), "Item -1");
  EXPECT_EQ(checkIn->GetDisplayName(), "Item 0");
  checkIn->FromJSON(FsqJson(R"({"createdAt":null})").get());
  // A null createdAt keeps the time read before.
  EXPECT_EQ(checkIn->Created, EncodeDateTime(2010, 7, 17, 4, 29, 43, 0));

  TFourSquareLocation location;
  location.FromJSON(FsqJson(R"({"feature":{"name":"Leeds","cc":"GB","geometry":{
      "center":{"lat":53.8,"lng":-1.55},
      "bounds":{"ne":{"lat":53.9,"lng":-1.4},"sw":{"lat":53.7,"lng":-1.7}}}}})")
                        .get());
  // The location's Summary and CountryCode come from the feature's "name" and "cc".
  EXPECT_EQ(location.Summary(), "Leeds");
  EXPECT_EQ(location.CountryCode(), "GB");
  EXPECT_DOUBLE_EQ(location.Center()->Longitude, -1.55);
  EXPECT_DOUBLE_EQ(location.Bounds()->NorthEast()->Latitude, 53.9);
  // The bounds hold a north-east corner and a south-west corner, each with its own latitude and
  // longitude.
  EXPECT_DOUBLE_EQ(location.Bounds()->SouthWest()->Longitude, -1.7);
  location.FromJSON(FsqJson(R"({"feature":{"name":"York"}})").get());
  EXPECT_EQ(location.Summary(), "York");
  EXPECT_DOUBLE_EQ(location.Center()->Latitude, 53.8);  // no geometry: kept
}

// Assign copies what each class lists, refuses other classes, and copies opening times.
TEST(FourSquareRecords, AssignCopiesAndRefusals) {
  TFourSquareVenues from, to;
  TFourSquareVenue* source = from.Add();
  source->FromJSON(FsqJson(R"({"id":"v","name":"Cafe","rating":9,
      "location":{"address":"1 High St","city":"Leeds","lat":1.5},
      "stats":{"tipCount":4},"photos":{"groups":[{"items":[{"id":"p"}]}]}})")
                       .get());
  source->Tips()->Add();
  TFourSquareVenue* target = to.Add();
  target->Rating = 2;
  target->Assign(source);
  EXPECT_EQ(target->ID, "v");
  EXPECT_EQ(target->Address, "1 High St");
  EXPECT_EQ(target->City, "Leeds");
  EXPECT_DOUBLE_EQ(target->Latitude, 1.5);
  EXPECT_EQ(target->TipCount, 4);
  // Rating is not copied, so the target keeps its own value of 2.
  EXPECT_DOUBLE_EQ(target->Rating, 2);
  // Photos and tips are not copied; the target's lists stay empty even though the source has one
  // of each.
  EXPECT_EQ(target->Photos()->Count(), 0);
  EXPECT_EQ(target->Tips()->Count(), 0);
  from.Clear();
  // Clearing the source's collection frees the source, yet the target keeps its own copy of the
  // name.
  EXPECT_EQ(target->Summary, "Cafe");

  TFourSquarePhotos photos;
  TFourSquareTips tips;
  // A tip refuses a photo as its source and raises EConvertError.
  EXPECT_THROW(tips.Add()->Assign(photos.Add()), EConvertError);
  TFourSquareCheckIns checkIns;
  TFourSquareCheckIn* checkIn = checkIns.Add();
  checkIn->Venue()->Summary = "Bar";
  TFourSquareCheckIn* copy = checkIns.Add();
  copy->Assign(checkIn);
  // Copying a check-in copies its venue's members too.
  EXPECT_EQ(copy->Venue()->Summary, "Bar");

  // Opening times copy their fields, so hours with content can be written.
  TFourSquareHours hours;
  TFourSquareTimeFrame* frame = hours.TimeFrames()->Add();
  frame->Days = "Mon";
  frame->IncludesToday = true;
  frame->Open()->Add()->Time = "9-5";
  TFourSquareHours other;
  // SetTimeFrames copies the frames and their open times into the other hours.
  other.SetTimeFrames(hours.TimeFrames());
  ASSERT_EQ(other.TimeFrames()->Count(), 1);
  EXPECT_EQ(other.TimeFrames()->Items(0)->Days, "Mon");
  EXPECT_TRUE(other.TimeFrames()->Items(0)->IncludesToday);
  ASSERT_EQ(other.TimeFrames()->Items(0)->Open()->Count(), 1);
  EXPECT_EQ(other.TimeFrames()->Items(0)->Open()->Items(0)->Time, "9-5");
  frame->Open()->Items(0)->Time = "changed";
  // The change to the source's time is not seen, so the copy is deep.
  EXPECT_EQ(other.TimeFrames()->Items(0)->Open()->Items(0)->Time, "9-5");
  // A time frame refuses a venue, and a user refuses hours, with EConvertError.
  EXPECT_THROW(frame->Assign(target), EConvertError);
  TFourSquareUserProfile user;
  EXPECT_THROW(user.Assign(&other), EConvertError);
}

}  // namespace
}  // namespace nephora::foursquare
