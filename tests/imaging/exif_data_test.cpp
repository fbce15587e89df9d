// EXIF data: the getters against exiftool and the edge cases of their derivations, and the
// GPS setters as exiftool and the exiv2 command read what they write.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "exif_support.h"
#include "imaging/exif/CloudExifData.h"
#include "platform/values/DateUtils.h"

namespace nephora::exif {
namespace {

using test::ExifCopies;
using test::ExifFixture;
using test::ExifTool;

// The rational at Offset of the item, as numerator and denominator.
std::pair<std::int32_t, std::int32_t> RationalAt(TCloudExifData& Data, std::uint32_t Tag,
                                                 std::uint32_t Offset) {
  // A missing item, or one too short to hold eight bytes at Offset, gives {0, -1}. That pair
  // differs from the {0, 0} of a part that was never written, so a missing item fails the equality
  // checks instead of passing as zeros. Offsets 0, 8 and 16 are the degrees, minutes and seconds
  // of a three-rational GPS item.
  const TPropertyItemPtr item = Data.FindValueByTagId(Tag);
  if (!item || item->length < Offset + 8) return {0, -1};
  std::int32_t v[2];
  // memcpy copies the two 32-bit words in host byte order without depending on the alignment of
  // the value bytes at Offset.
  std::memcpy(v, static_cast<const char*>(item->value) + Offset, sizeof v);
  return {v[0], v[1]};
}

void SetText(TCloudExifData& Data, std::uint32_t Tag, const std::string& Text) {
  // The terminator is counted in the length, so the item has the same shape as the ASCII items
  // read from files.
  std::string bytes = Text + '\0';
  // Being a fatal gtest assertion inside a void helper, a failure here returns from SetText only;
  // the calling test goes on.
  ASSERT_EQ(Data.SetPropertyItem({Tag, static_cast<std::uint32_t>(bytes.size()),
                                  gdiplus::PropertyTagTypeASCII, bytes.data()}),
            Status::Ok);
}

// Each fixture is read twice, once by our getters and once by `exiftool -n`, and the two are
// compared tag by tag.
TEST(ExifData, GettersAgreeWithExiftool) {
  using Getter = std::function<double(TCloudExifData&)>;
  // Tags that exiftool prints in the same units as our getter pass through unchanged.
  const auto same = [](double V) { return V; };
  const struct Case {
    const char* Tag;  // as exiftool names it
    Getter Read;
    // exiftool's value conversion of ours (APEX values become f-numbers and seconds).
    std::function<double(double)> Convert;
    // Set for the destination tags, whose exiftool value is compared by its magnitude.
    bool Unsigned = false;
  } cases[] = {
      {"GPSLatitude", [](auto& d) { return d.GetLatitude(); }, same},
      {"GPSLongitude", [](auto& d) { return d.GetLongitude(); }, same},
      {"GPSAltitude", [](auto& d) { return d.GetAltitude(); }, same},
      {"GPSDestLatitude", [](auto& d) { return d.GetDestLatitude(); }, same, true},
      {"GPSDestLongitude", [](auto& d) { return d.GetDestLongitude(); }, same, true},
      {"GPSTrack", [](auto& d) { return d.GetTrackRef(); }, same},
      {"GPSImgDirection", [](auto& d) { return d.GetImgDir(); }, same},
      {"ApertureValue", [](auto& d) { return d.GetAperture(); },
       [](double V) { return std::pow(2, V / 2); }},
      {"ShutterSpeedValue", [](auto& d) { return d.GetShutterSpeed(); },
       [](double V) { return std::pow(2, -V); }},
      {"BrightnessValue", [](auto& d) { return d.GetBrightness(); }, same},
      {"ExposureCompensation", [](auto& d) { return d.GetExposureBias(); }, same},
      {"FocalLength", [](auto& d) { return d.GetFocalLength(); }, same},
      {"Flash", [](auto& d) { return d.GetFlash(); }, same},
      {"ISO", [](auto& d) { return d.GetISOSpeed(); }, same},
      {"LightSource", [](auto& d) { return d.GetLightSource(); }, same},
      {"Orientation", [](auto& d) { return d.GetOrientation(); }, same},
  };
  // no-gps.jpg has no GPS tags, so the GPS cases for it take the branch that expects 0.
  for (const char* file :
       {"north-east.jpg", "south-west-le.tif", "south-west-be.tif", "exif-chunk.png",
        "raw-profile.png", "no-gps.jpg"}) {
    SCOPED_TRACE(file);
    const ExifTool tool(ExifFixture(file));
    TCloudExifData data(ExifFixture(file));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Tag);
      const double ours = c.Read(data);
      // A tag that exiftool does not show must read as 0 through our getter.
      if (!tool.Find(c.Tag)) {
        EXPECT_EQ(ours, 0);
        continue;
      }
      // exiftool signs the destination longitude by its reference; ours carries no sign.
      const double theirs = tool.Number(c.Tag);
      // Convert works like this: an ApertureValue of 5 becomes 2^(5/2), about f/5.657, and a
      // ShutterSpeedValue of 7 becomes 2^-7, which is 1/128 s, before comparing within 1e-6.
      EXPECT_NEAR(c.Convert(ours), c.Unsigned ? std::fabs(theirs) : theirs, 1e-6);
    }
    const struct {
      const char* Tag;
      std::string Ours;
    } texts[] = {{"Make", data.GetEquipMake().substr(0, 255)},
                 {"Model", data.GetEquipModel()},
                 {"ExifVersion", data.GetExifVer()}};
    for (const auto& t : texts) {
      SCOPED_TRACE(t.Tag);
      // A tag exiftool lacks must give an empty string from our getter.
      EXPECT_EQ(t.Ours, tool.Find(t.Tag) ? tool.Text(t.Tag).substr(0, 255) : "");
    }
    // The stamp stays 0 when exiftool shows no ModifyDate, and GetDateTime must then be 0 as well.
    TDateTime stamp = 0;
    if (tool.Find("ModifyDate")) {
      const std::string text = tool.Text("ModifyDate");
      // The text is taken apart by fixed positions of "YYYY:MM:DD HH:MM:SS": year at 0, month at
      // 5, day at 8, hour at 11, minute at 14, second at 17.
      TryEncodeDateTime(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                        std::stoi(text.substr(8, 2)), std::stoi(text.substr(11, 2)),
                        std::stoi(text.substr(14, 2)), std::stoi(text.substr(17, 2)), 0, stamp);
    }
    EXPECT_DOUBLE_EQ(data.GetDateTime(), stamp);
  }
}

TEST(ExifData, PositionDerivations) {
  TCloudExifData north(ExifFixture("north-east.jpg"));
  // 48/1, 51/1, 2400/100 with "N".
  EXPECT_NEAR(north.GetLatitude(), 48.85667, 5e-6);
  EXPECT_EQ(north.GetLatitudeRef(), 'N');
  // Tag 1 is the latitude reference. Changing it to "S" flips the sign of the result without
  // touching the rationals in tag 2.
  SetText(north, 1, "S");
  EXPECT_NEAR(north.GetLatitude(), -48.85667, 5e-6);
  // Destination positions carry no sign (their reference is "W" here); tag 20 holds all
  // three parts of the destination latitude.
  EXPECT_NEAR(north.GetDestLongitude(), 79 + 58 / 60.0 + 56 / 3600.0, 1e-9);
  // The part getters read the degrees, minutes and seconds of tag 20 one by one.
  EXPECT_EQ(north.GetDestLatitudeDegrees(), 40);
  EXPECT_EQ(north.GetDestLatitudeMinutes(), 26);
  EXPECT_EQ(north.GetDestLatitudeSeconds(), 46);

  // Minutes 5130/100 with seconds 0/1: 51 minutes and 18 seconds.
  TCloudExifData south(ExifFixture("south-west-le.tif"));
  EXPECT_EQ(south.GetLatitudeDegrees(), 33);
  // 5130/100 is 51.3 minutes, so the whole minutes are 51 and the remaining 0.3 minute becomes 18
  // seconds.
  EXPECT_EQ(south.GetLatitudeMinutes(), 51);
  EXPECT_NEAR(south.GetLatitudeSeconds(), 18, 1e-9);
  // 33 + 51.3/60 = 33.855, made negative by the "S" reference.
  EXPECT_NEAR(south.GetLatitude(), -33.855, 1e-9);
  EXPECT_NEAR(south.GetLongitude(), -70.6575, 1e-9);

  TCloudExifData none(ExifFixture("no-gps.jpg"));
  // Every position getter, the part getters included, must read 0 on a file without GPS.
  const std::function<double()> positions[] = {
      [&] { return none.GetLatitude(); },           [&] { return none.GetLongitude(); },
      [&] { return none.GetLatitudeDegrees(); },    [&] { return none.GetLatitudeMinutes(); },
      [&] { return none.GetLatitudeSeconds(); },    [&] { return none.GetLongitudeSeconds(); },
      [&] { return none.GetDestLatitude(); },       [&] { return none.GetDestLongitude(); },
      [&] { return none.GetDestLatitudeSeconds(); }};
  for (const auto& read : positions) EXPECT_EQ(read(), 0);
  // A missing reference reads as a space, not as a zero character.
  EXPECT_EQ(none.GetLatitudeRef(), ' ');
  EXPECT_EQ(none.GetLongitudeRef(), ' ');
}

TEST(ExifData, TextsDatesAndWords) {
  TCloudExifData north(ExifFixture("north-east.jpg"));
  EXPECT_EQ(north.GetExifVer(), "0220");
  EXPECT_DOUBLE_EQ(north.GetDateTime(), EncodeDateTime(2021, 6, 15, 13, 45, 30, 0));
  EXPECT_EQ(north.GetSubjectDistance(), 250);  // the first word of 250/100

  TCloudExifData none(ExifFixture("no-gps.jpg"));
  EXPECT_EQ(none.GetExifVer(), "02");
  // The fixture's 255-character make is returned in full.
  EXPECT_EQ(none.GetEquipMake(), std::string(255, 'M'));
  // "0000:00:00 00:00:00" forms no date.
  EXPECT_EQ(none.GetDateTime(), 0);
  // These texts are refused: 30 February, hour 25, a date with dashes and no time, and a year
  // holding a letter. Only the last, well-formed text encodes.
  const struct {
    const char* Text;
    TDateTime Expected;
  } dates[] = {{"2020:02:30 10:00:00", 0},
               {"2020:01:02 25:00:00", 0},
               {"2020-01-02", 0},
               {"20x0:01:02 10:00:00", 0},
               {"2020:01:02 10:11:12", EncodeDateTime(2020, 1, 2, 10, 11, 12, 0)}};
  for (const auto& d : dates) {
    SCOPED_TRACE(d.Text);
    // Tag 306 is the date GetDateTime reads. Each SetText replaces the value set before it, so
    // every case is read on its own.
    SetText(none, 306, d.Text);
    EXPECT_DOUBLE_EQ(none.GetDateTime(), d.Expected);
  }
  // Bytes above 127 are one character each.
  SetText(none, 272, "Caf\xE9");
  // The single byte 0xE9 comes back as the two-byte UTF-8 sequence C3 A9.
  EXPECT_EQ(none.GetEquipModel(), "Caf\xC3\xA9");
}

TEST(ExifData, PartSettersMakeNewItemsOfZeros) {
  TCloudExifData data(ExifFixture("no-gps.jpg"));
  // On a file without tag 2, setting one part creates the whole three-rational item. Degrees are
  // written over 100000: 12.5 × 100000 = 1250000.
  data.SetLatitudeDegrees(12.5);
  EXPECT_EQ(RationalAt(data, 2, 0), std::make_pair(1250000, 100000));
  // The parts not written are left as 0/0.
  EXPECT_EQ(RationalAt(data, 2, 8), std::make_pair(0, 0));
  // Unwritten parts (denominator 0) read 0.
  EXPECT_EQ(data.GetLatitudeMinutes(), 0);
  EXPECT_EQ(data.GetLatitudeSeconds(), 0);
  // The latitude is 12.5 + 0 + 0, since zero-denominator parts add nothing.
  EXPECT_EQ(data.GetLatitude(), 12.5);
  // 0.000005 × 100000 = 0.5, which rounds to the even value 0. Tag 4 is the longitude item.
  data.SetLongitudeSeconds(0.000005);  // a half rounds to even: 0
  // 0.000025 × 100000 = 2.5, which rounds to even, giving 2.
  data.SetLongitudeMinutes(0.000025);  // 2, not 3
  EXPECT_EQ(RationalAt(data, 4, 16), std::make_pair(0, 100000));
  EXPECT_EQ(RationalAt(data, 4, 8), std::make_pair(2, 100000));
  // Values beyond the 32-bit numerator are held at its ends.
  data.SetLatitudeMinutes(1e12);
  data.SetLatitudeSeconds(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(RationalAt(data, 2, 8).first, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(RationalAt(data, 2, 16).first, std::numeric_limits<std::int32_t>::min());
}

TEST(ExifData, DecimalSettersWriteMagnitudeAndReference) {
  TCloudExifData data(ExifFixture("no-gps.jpg"));
  // 48.8566 splits into 48 degrees; 0.8566 × 60 = 51.396, giving 51 minutes; 0.396 × 60 = 23.76
  // seconds, which is 2376000/100000.
  data.SetLatitude(48.8566);
  EXPECT_EQ(RationalAt(data, 2, 0), std::make_pair(4800000, 100000));
  EXPECT_EQ(RationalAt(data, 2, 8), std::make_pair(5100000, 100000));
  const auto [seconds, denominator] = RationalAt(data, 2, 16);
  // A tolerance of one unit absorbs floating-point error in the seconds.
  EXPECT_NEAR(seconds, 2376000, 1);
  EXPECT_EQ(denominator, 100000);
  EXPECT_EQ(data.GetLatitudeRef(), 'N');
  // The first GPS write also creates tag 0, the GPS version, with the bytes 2 2 0 0.
  const TPropertyItemPtr version = data.FindValueByTagId(0);
  ASSERT_TRUE(version);
  EXPECT_EQ(std::string(static_cast<const char*>(version->value), version->length),
            std::string("\2\2\0\0", 4));

  const struct Case {
    double Latitude, Longitude;
    char LatitudeRef, LongitudeRef;
  } cases[] = {{-33.9, -70.25, 'S', 'W'}, {12.5, 151.125, 'N', 'E'}, {-0.5, 0.75, 'S', 'E'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Latitude);
    data.SetLatitude(c.Latitude);
    data.SetLongitude(c.Longitude);
    EXPECT_EQ(data.GetLatitudeRef(), c.LatitudeRef);
    EXPECT_EQ(data.GetLongitudeRef(), c.LongitudeRef);
    // Seconds are kept in units of 1e-5, which is about 2.8e-9 degrees, well inside 1e-7.
    EXPECT_NEAR(data.GetLatitude(), c.Latitude, 1e-7);
    EXPECT_NEAR(data.GetLongitude(), c.Longitude, 1e-7);
    // The sign goes only into the reference; the numerator holds the magnitude.
    EXPECT_GE(RationalAt(data, 2, 0).first, 0);  // never a signed numerator
  }
}

TEST(ExifData, OtherSettersAndEnsureTag) {
  TCloudExifData data(ExifFixture("no-gps.jpg"));
  // -40.5 is written as 40 degrees and 30 minutes, with the sign carried by the reference item.
  data.SetDestLatitude(-40.5);
  data.SetDestLongitude(79.25);
  EXPECT_EQ(RationalAt(data, 20, 0), std::make_pair(4000000, 100000));
  EXPECT_EQ(data.GetDestLatitude(), 40.5);  // destinations read without sign
  EXPECT_EQ(data.GetDestLongitude(), 79.25);
  // Tag 19, the destination latitude reference, takes "S" from the negative input.
  const TPropertyItemPtr ref = data.FindValueByTagId(19);
  ASSERT_TRUE(ref);
  EXPECT_EQ(*static_cast<const char*>(ref->value), 'S');

  // The track is written to tag 15 as one rational of 8 bytes.
  data.SetTrackRef(123.45);
  EXPECT_NEAR(data.GetTrackRef(), 123.45, 1e-9);
  EXPECT_EQ(data.FindValueByTagId(15)->length, 8u);

  EXPECT_EQ(data.FindValueByTagId(0x9286), nullptr);
  // EnsureTag adds a missing tag as an empty Undefined item.
  data.EnsureTag(0x9286);
  const TPropertyItemPtr added = data.FindValueByTagId(0x9286);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->length, 0u);
  EXPECT_EQ(added->type, gdiplus::PropertyTagTypeUndefined);
  // For a tag already present (271, the make), EnsureTag leaves its value as it was.
  data.EnsureTag(271);
  EXPECT_EQ(data.GetEquipMake(), std::string(255, 'M'));
}

TEST(ExifData, WhatWeWriteOthersReadAndBack) {
  ExifCopies copies;
  const std::string file = copies.Copy("no-gps.jpg");
  {
    TCloudExifData data(file);
    data.SetLatitude(-33.9);
    data.SetLongitude(-70.25);
    ASSERT_EQ(data.SavePropertyItems(file), Status::Ok);
  }
  const ExifTool tool(file);
  EXPECT_NEAR(tool.Number("GPSLatitude"), -33.9, 1e-6);
  EXPECT_NEAR(tool.Number("GPSLongitude"), -70.25, 1e-6);
  EXPECT_EQ(test::Exiv2Value(file, "Exif.GPSInfo.GPSLatitudeRef"), "S");
  EXPECT_EQ(test::Exiv2Value(file, "Exif.GPSInfo.GPSLongitudeRef"), "W");
  // -70.25 is written as 70 degrees, 15 minutes and 0 seconds, each over 100000, with "W" as the
  // reference.
  EXPECT_EQ(test::Exiv2Value(file, "Exif.GPSInfo.GPSLongitude"),
            "7000000/100000 1500000/100000 0/100000");

  // exiftool writes; our getters read.
  int status = 0;
  // exiftool writes unsigned rationals plus a reference, so "S" must turn 12.345 into -12.345 when
  // our getter reads it.
  const std::string out = test::RunBounded(
      {"exiftool", "-q", "-overwrite_original", "-GPSLatitude=12.345", "-GPSLatitudeRef=S",
       "-GPSLongitude=98.765", "-GPSLongitudeRef=E", file},
      status);
  ASSERT_EQ(status, 0) << out;
  TCloudExifData data(file);
  EXPECT_NEAR(data.GetLatitude(), -12.345, 1e-6);
  EXPECT_NEAR(data.GetLongitude(), 98.765, 1e-6);
}

}  // namespace
}  // namespace nephora::exif
