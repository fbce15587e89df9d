// The Picasa records read from the feeds' JSON form, the photo feed reader, the size values
// and the copies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pim/OutlookJsonObject.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "social/picasa/CloudCustomPicasa.h"
#include "support/FormatScope.h"

namespace nephora::picasa {
namespace {

// Copies a string list into a vector so gtest can compare it and print it.
std::vector<std::string> Lines(const TStrings& List) {
  std::vector<std::string> lines;
  for (int i = 0; i < List.Count(); ++i) lines.push_back(List.Strings(i));
  return lines;
}

// A photo entry in the feeds' JSON form, with each text under "$t". It has two authors, two
// thumbnails and a keyword string in which quotes keep "x y" together.
const char* const kPhotoEntry = R"({
  "gphoto$id": {"$t": "P1"}, "gphoto$albumid": {"$t": "A1"},
  "author": [{"name": {"$t": "First"}, "gphoto$user": {"$t": "u1"}},
             {"name": {"$t": "Last"}, "gphoto$nickname": {"$t": "nick"}, "gphoto$user": {"$t": "u2"}}],
  "title": {"$t": "IMG.JPG"}, "summary": {"$t": "Sea & sand"},
  "updated": {"$t": "2012-01-02T03:04:05.000Z"},
  "content": {"type": "image/jpeg", "src": "https://lh3.googleusercontent.com/p1.jpg"},
  "media$group": {"media$thumbnail": [{"url": "https://t/1"}, {"url": "https://t/2"}],
                  "media$keywords": {"$t": "a, b c, \"x y\""}},
  "georss$where": {"gml$Point": {"gml$pos": {"$t": "51.5 -0.12"}}}})";

TEST(PicasaRecords, APhotoReadsItsEntry) {
  // A comma-decimal setting of the process changes nothing: the position is written with ".".
  TPicasaPhotos photos;
  TPicasaPhoto* photo = photos.Add();
  {
    const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
    // The format scope closes before the checks run, so only the reading happens under comma
    // decimals.
    photo->FromJSON(test::JsonObjectOf(kPhotoEntry).get());
  }

  EXPECT_EQ(photo->ID, "P1");
  EXPECT_EQ(photo->AlbumID, "A1");
  EXPECT_EQ(photo->Author()->FullName, "Last") << "the last author wins";
  EXPECT_EQ(photo->Author()->NickName, "nick");
  EXPECT_EQ(photo->Author()->ID, "u2");
  EXPECT_EQ(photo->FileName, "IMG.JPG");
  EXPECT_EQ(photo->Summary, "Sea & sand");
  // When a summary is present, the display name is the summary rather than the file name.
  EXPECT_EQ(photo->GetDisplayName(), "Sea & sand");
  EXPECT_EQ(photo->Updated, EncodeDateTime(2012, 1, 2, 3, 4, 5, 0));
  EXPECT_EQ(photo->ImageURL, "https://lh3.googleusercontent.com/p1.jpg");
  // Of the two thumbnails, the first one is taken.
  EXPECT_EQ(photo->ThumbnailURL, "https://t/1");
  // Keywords split on commas and blanks, while quotes keep a phrase whole: "a, b c, \"x y\"" gives
  // four tags.
  EXPECT_EQ(Lines(*photo->Tags()), (std::vector<std::string>{"a", "b", "c", "x y"}));
  EXPECT_DOUBLE_EQ(photo->Latitude, 51.5);
  EXPECT_DOUBLE_EQ(photo->Longitude, -0.12);
}

// Table: a position is read only when gml$pos holds exactly two point-decimal numbers separated by
// whitespace. Any other gml$pos sets both values to -1, and an entry without georss$where leaves
// the prior 7 and 8 in place.
TEST(PicasaRecords, APositionNeedsTwoNumbers) {
  const struct {
    const char* entry;
    double latitude;
    double longitude;
  } cases[] = {
      {R"({"title": {"$t": "no where"}})", 7, 8},  // what the entry does not hold stays
      {R"({"georss$where": {"gml$Point": {"gml$pos": {"$t": " 1.25\t-2 "}}}})", 1.25, -2},
      {R"({"georss$where": {"gml$Point": {"gml$pos": {"$t": "51.5"}}}})", -1, -1},
      {R"({"georss$where": {"gml$Point": {"gml$pos": {"$t": ""}}}})", -1, -1},
      {R"({"georss$where": {"gml$Point": {"gml$pos": {"$t": "51,5 0,12"}}}})", -1, -1},
      {R"({"georss$where": {"gml$Point": {"gml$pos": {"$t": "north east"}}}})", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TPicasaPhoto photo;
    photo.Latitude = 7;
    photo.Longitude = 8;
    photo.FromJSON(test::JsonObjectOf(c.entry).get());
    EXPECT_DOUBLE_EQ(photo.Latitude, c.latitude);
    EXPECT_DOUBLE_EQ(photo.Longitude, c.longitude);
  }
}

// A member that should be an object but is a string, a list of strings, a list or a number throws
// EInvalidCast instead of being skipped.
TEST(PicasaRecords, AMemberThatShouldBeAnObjectAndIsNotIsRefused) {
  for (const char* entry : {R"({"title": "plain"})", R"({"author": ["x"]})",
                            R"({"georss$where": [1]})", R"({"media$group": 3})"}) {
    SCOPED_TRACE(entry);
    TPicasaPhoto photo;
    EXPECT_THROW(photo.FromJSON(test::JsonObjectOf(entry).get()), EInvalidCast);
  }
}

TEST(PicasaRecords, AnAlbumReadsItsEntry) {
  TPicasaAlbums albums(nullptr);
  TPicasaAlbum* album = albums.Add();
  // A newly added album starts at the original size.
  EXPECT_EQ(album->MaxPhotoSize, psOriginal);
  album->ImageURL = "kept";
  album->FromJSON(test::JsonObjectOf(R"({"gphoto$id": {"$t": "A1"}, "title": {"$t": "T"},
      "updated": {"$t": "2014-05-06T07:08:09Z"}, "media$group": {"media$content": []}})")
                      .get());
  EXPECT_EQ(album->ID, "A1");
  EXPECT_EQ(album->Title, "T");
  EXPECT_EQ(album->Updated, EncodeDateTime(2014, 5, 6, 7, 8, 9, 0));
  EXPECT_EQ(album->ImageURL, "kept") << "an empty media list names no image";
  // With no summary, the display name falls back to "Item 0" for this first album, even though it
  // has a title.
  EXPECT_EQ(album->GetDisplayName(), "Item 0");
  // The second reading supplies a summary, which then names the album. The first media$content url
  // becomes the ImageURL.
  album->FromJSON(test::JsonObjectOf(R"({"summary": {"$t": "S"}, "media$group": {"media$content":
      [{"url": "https://c/1"}]}})")
                      .get());
  EXPECT_EQ(album->ImageURL, "https://c/1");
  EXPECT_EQ(album->GetDisplayName(), "S");
}

// Each size maps to the value the service takes: a pixel count followed by "u", or "d" for the
// original.
TEST(PicasaRecords, SizeRequestValues) {
  const struct {
    TPicasaPhotoSize size;
    const char* value;
  } cases[] = {{ps32, "32u"},   {ps160, "160u"}, {ps94, "94u"},     {ps128, "128u"},
               {ps200, "200u"}, {ps800, "800u"}, {ps1600, "1600u"}, {psOriginal, "d"}};
  for (const auto& c : cases) EXPECT_EQ(PicasaPhotoSizeValue(c.size), c.value);
}

// ParseJSONPhotos drops what the list held, since "old" is gone in every case, and adds one photo
// per entry. It returns true only when some link has rel "next"; an href is not required. Text
// that is not JSON gives false and an empty list without throwing.
TEST(PicasaRecords, TheFeedReaderTellsWhetherANextPageExists) {
  const struct {
    const char* name;
    const char* text;
    bool next;
    int photos;
  } cases[] = {
      {"next link and entries",
       R"({"feed": {"link": [{"rel": "self"}, {"rel": "next", "href": "h"}],
           "entry": [{"title": {"$t": "a"}}, {"title": {"$t": "b"}}]}})",
       true, 2},
      {"next link without entries", R"({"feed": {"link": [{"href": "h"}, {"rel": "next"}]}})", true,
       0},
      {"last page", R"({"feed": {"link": [{"rel": "self"}], "entry": [{}]}})", false, 1},
      {"no feed", R"({"error": "x"})", false, 0},
      {"no JSON", "<html>Error</html>", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPicasaPhotos photos;
    photos.Add()->ID = "old";
    EXPECT_EQ(internal::ParseJSONPhotos(c.text, &photos), c.next);
    EXPECT_EQ(photos.Count(), c.photos);
  }
}

TEST(PicasaRecords, CopiesOwnWhatTheyHoldAndLeaveTheNamedFieldsBehind) {
  auto source = std::make_unique<TPicasaAlbums>(nullptr);
  TPicasaAlbum* album = source->Add();
  album->ID = "A";
  album->Title = "T";
  album->Summary = "S";
  album->Updated = 5;
  album->ImageURL = "I";
  // ps64 is set here so that the copy's psOriginal shows the size was not carried over.
  album->MaxPhotoSize = ps64;
  TPicasaPhoto* photo = album->Photos()->Add();
  photo->FromJSON(test::JsonObjectOf(kPhotoEntry).get());
  TPicasaComment* comment = photo->Comments()->Add();
  comment->Title = "nice";
  comment->Author()->FullName = "Ann";

  TPicasaAlbums copies(nullptr);
  TPicasaAlbum* copy = copies.Add();
  copy->Assign(album);
  // Destroying the source proves that the copy's photos and comments do not point into it.
  source.reset();  // the copy holds its own photos and comments

  EXPECT_EQ(copy->ID, "A");
  EXPECT_EQ(copy->Title, "T");
  EXPECT_EQ(copy->Summary, "S");
  EXPECT_EQ(copy->Updated, 5);
  EXPECT_EQ(copy->ImageURL, "I");
  EXPECT_EQ(copy->MaxPhotoSize, psOriginal) << "not copied";
  ASSERT_EQ(copy->Photos()->Count(), 1);
  // The photo was read from kPhotoEntry, so these values show which of its fields Assign carries
  // over.
  const TPicasaPhoto* p = copy->Photos()->Items(0);
  EXPECT_EQ(p->ID, "P1");
  EXPECT_EQ(p->FileName, "IMG.JPG");
  EXPECT_EQ(p->Summary, "Sea & sand");
  EXPECT_EQ(p->ImageURL, "https://lh3.googleusercontent.com/p1.jpg");
  EXPECT_DOUBLE_EQ(p->Latitude, 51.5);
  ASSERT_EQ(p->Comments()->Count(), 1);
  EXPECT_EQ(p->Comments()->Items(0)->Title, "nice");
  EXPECT_EQ(p->Comments()->Items(0)->Author()->FullName, "Ann");
  // Not copied: the album, the date, the thumbnail, the tags and the author.
  EXPECT_EQ(p->AlbumID, "");
  EXPECT_EQ(p->Updated, 0);
  EXPECT_EQ(p->ThumbnailURL, "");
  EXPECT_EQ(p->Tags()->Count(), 0);
  EXPECT_EQ(p->Author()->ID, "");
}

}  // namespace
}  // namespace nephora::picasa
