// The EXIF image component: loading, in-place updates in each mode, the one-call file
// operations, its session and its palette entry.

#include <gtest/gtest.h>

#include <string>

#include "exif_support.h"
#include "imaging/CloudGDIPBase.h"
#include "imaging/exif/CloudExif.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"

namespace nephora::exif {
namespace {

using test::ExifCopies;
using test::ExifTool;

// Setting the file name alone loads the data here. The AutoLoad test below shows this load can be
// switched off.
std::unique_ptr<TWexCloudExifImage> Loaded(const std::string& File) {
  auto image = MakeComponent<TWexCloudExifImage>();
  image->SetFileName(File);
  return image;
}

// 48°51'24" gives 48 + 51/60 + 24/3600 = 48.85667 and 2°21'54" gives 2 + 0.35 + 0.015 = 2.365. So
// the decimal and the degree, minute and second properties must agree with each other.
TEST(WexCloudExifImage, LoadsEveryProperty) {
  ExifCopies copies;
  const auto image = Loaded(copies.Copy("north-east.jpg"));
  EXPECT_TRUE(image->HasGPSData());
  EXPECT_NEAR(image->Latitude(), 48.85667, 5e-6);
  EXPECT_NEAR(image->Longitude(), 2.365, 1e-9);
  EXPECT_EQ(image->LatitudeDegrees(), 48);
  EXPECT_EQ(image->LatitudeMinutes(), 51);
  EXPECT_EQ(image->LatitudeSeconds(), 24);
  EXPECT_EQ(image->LongitudeSeconds(), 54);
  EXPECT_EQ(image->Altitude(), 35);
  EXPECT_DOUBLE_EQ(image->DateTime(), EncodeDateTime(2021, 6, 15, 13, 45, 30, 0));
  EXPECT_EQ(image->EquipMake(), "Nephora Optics");
  EXPECT_EQ(image->EquipModel(), "NX-1");
  EXPECT_NEAR(image->DestLatitude(), 40.44611, 5e-6);
  EXPECT_NEAR(image->DestLongitude(), 79.98222, 5e-6);
  EXPECT_EQ(image->TrackRef(), 180.25);
  EXPECT_EQ(image->ImgDir(), 90.5);
  EXPECT_EQ(image->ISOSpeed(), 400);
  EXPECT_EQ(image->Flash(), 25);
  EXPECT_EQ(image->FocalLength(), 35);
  EXPECT_EQ(image->LightSource(), 4);
  EXPECT_EQ(image->SubjectDistance(), 250);
  EXPECT_EQ(image->Aperture(), 4.97);
  EXPECT_EQ(image->ShutterSpeed(), 6.644);
  EXPECT_EQ(image->Brightness(), -1.5);
  // A third cannot be held exactly as a rational, so the exposure bias is compared within a
  // tolerance.
  EXPECT_NEAR(image->ExposureBias(), -1 / 3.0, 1e-12);
  EXPECT_EQ(image->Orientation(), eoRightColumnTopRow);
  EXPECT_EQ(image->ExifVer(), "0220");
}

// The file's date is a placeholder: DateTime reads 0, and the fields stored after it must still
// load. These include a 255-character make and a two-character version.
TEST(WexCloudExifImage, APlaceholderDateReadsZeroAndTheLoadGoesOn) {
  ExifCopies copies;
  const auto image = Loaded(copies.Copy("no-gps.jpg"));
  EXPECT_EQ(image->DateTime(), 0);
  // Loaded after the date.
  EXPECT_EQ(image->EquipMake(), std::string(255, 'M'));
  EXPECT_EQ(image->ExifVer(), "02");
  EXPECT_FALSE(image->HasGPSData());
  EXPECT_EQ(image->Latitude(), 0);
  EXPECT_EQ(image->Orientation(), eoTopRowLeftColumn);
}

// Values 1, 3 and 8 map to their orientations. The out-of-range 9 and 0 both fall back to
// eoTopRowLeftColumn, the same value a file without the tag gives.
TEST(WexCloudExifImage, OrientationValues) {
  const struct Case {
    const char* Value;
    TExifOrientation Expected;
  } cases[] = {{"1", eoTopRowLeftColumn}, {"3", eoBottomRowRightColumn},
               {"8", eoLeftColumnBottomRow}, {"9", eoTopRowLeftColumn},
               {"0", eoTopRowLeftColumn}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    ExifCopies copies;
    const std::string file = copies.Copy("north-east.jpg");
    int status = 0;
    // exiv2 rewrites only the orientation tag in the copy. A non-zero status means the fixture was
    // not changed, so the check below would prove nothing.
    const std::string out = test::RunBounded(
        {"exiv2", "-q", "-M", std::string("set Exif.Image.Orientation Short ") + c.Value, file},
        status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(Loaded(file)->Orientation(), c.Expected);
  }
}

// A missing file raises "File not found" from SetFileName and from the one-call reader, yet the
// component keeps the name. The one-call writer also raises, and it must not create the file.
TEST(WexCloudExifImage, MissingFiles) {
  ExifCopies copies;
  const std::string missing = copies.Folder.Path("missing.jpg");
  auto image = MakeComponent<TWexCloudExifImage>();
  try {
    image->SetFileName(missing);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "File not found");
  }
  EXPECT_EQ(image->FileName(), missing);
  double longitude = 1, latitude = 1;
  try {
    TWexCloudExifImage::GetFileGSPInfo(missing, longitude, latitude);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "File not found");
  }
  EXPECT_THROW(TWexCloudExifImage::SetFileGSPInfo(missing, 1, 2), Exception);
  EXPECT_FALSE(FileExists(missing));
}

// With AutoLoad off, SetFileName only stores the name. With nothing loaded, a setter has nothing
// to write, so the file stays byte-identical.
TEST(WexCloudExifImage, AutoLoadOffStoresTheNameOnly) {
  ExifCopies copies;
  const std::string file = copies.Copy("north-east.jpg");
  const std::string before = ReadFileBytes(file);
  auto image = MakeComponent<TWexCloudExifImage>();
  image->AutoLoad = false;
  image->SetFileName(file);
  EXPECT_EQ(image->FileName(), file);
  EXPECT_EQ(image->EquipMake(), "");
  EXPECT_FALSE(image->HasGPSData());
  // Nothing loaded: an update writes nothing.
  image->SetLatitude(10);
  EXPECT_EQ(ReadFileBytes(file), before);
}

// With AutoUpdate off, a setter changes only the value in memory, and the file stays unchanged
// until UpdateData. Only parts above zero are written: minutes 30 replace 51, the seconds set to 0
// do not. The reload then gives 48 + 30/60 + 24/3600 = 48.50667.
TEST(WexCloudExifImage, AutoUpdateOffWaitsForUpdateDataThenWritesThePartsAboveZero) {
  ExifCopies copies;
  const std::string file = copies.Copy("north-east.jpg");
  const std::string before = ReadFileBytes(file);
  auto image = Loaded(file);
  image->AutoUpdate = false;
  image->SetLatitudeMinutes(30);
  image->SetLongitudeSeconds(0);
  EXPECT_EQ(image->LatitudeMinutes(), 30);
  EXPECT_EQ(ReadFileBytes(file), before);
  image->UpdateData();
  // Each part is written as a rational over 100000, so 4800000/100000 is 48 degrees.
  EXPECT_EQ(test::Exiv2Value(file, "Exif.GPSInfo.GPSLatitude"),
            "4800000/100000 3000000/100000 2400000/100000");
  // The seconds set to 0 are not written: the file keeps its own.
  EXPECT_EQ(test::Exiv2Value(file, "Exif.GPSInfo.GPSLongitude"),
            "200000/100000 2100000/100000 5400/100");
  EXPECT_NEAR(image->Latitude(), 48.50667, 5e-6);  // loaded again
}

TEST(WexCloudExifImage, AfterAnUpdateWithoutAutoLoadTheNextWritesNothing) {
  ExifCopies copies;
  const std::string file = copies.Copy("north-east.jpg");
  auto image = Loaded(file);
  image->AutoLoad = false;
  image->SetLatitude(10.5);
  const std::string written = ReadFileBytes(file);
  EXPECT_NEAR(ExifTool(file).Number("GPSLatitude"), 10.5, 1e-9);
  image->SetLongitude(20.5);
  image->UpdateData();
  EXPECT_EQ(ReadFileBytes(file), written);
  image->LoadData();
  EXPECT_NEAR(image->Longitude(), 2.365, 1e-9);
}

// Negative values are accepted for both axes, and exiftool reads the signs back. Setting the
// longitude leaves the latitude as it was.
TEST(WexCloudExifImage, SouthernAndWesternPositionsAreWritten) {
  ExifCopies copies;
  const std::string file = copies.Copy("north-east.jpg");
  auto image = Loaded(file);
  image->SetLatitude(-33.9);
  EXPECT_NEAR(image->Latitude(), -33.9, 1e-7);
  image->SetLongitude(-70.25);
  EXPECT_NEAR(image->Longitude(), -70.25, 1e-7);
  EXPECT_NEAR(image->Latitude(), -33.9, 1e-7);
  const ExifTool tool(file);
  EXPECT_NEAR(tool.Number("GPSLatitude"), -33.9, 1e-6);
  EXPECT_NEAR(tool.Number("GPSLongitude"), -70.25, 1e-6);
  // The altitude is not written: the file's shows again.
  image->SetAltitude(99);
  EXPECT_EQ(image->Altitude(), 35);
}

// Writing a position must leave the pixel signature and each format's leading bytes unchanged.
// This holds for JPEG, big-endian TIFF, PNG with an EXIF chunk, and a JPEG that had no GPS data.
TEST(WexCloudExifImage, UpdatesKeepFormatAndPixels) {
  const struct Case {
    const char* File;
    const char* Leading;
  } cases[] = {{"north-east.jpg", "\xFF\xD8"},
               {"south-west-be.tif", "MM"},
               {"exif-chunk.png", "\x89PNG"},
               {"no-gps.jpg", "\xFF\xD8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    ExifCopies copies;
    const std::string file = copies.Copy(c.File);
    const std::string pixels = test::PixelSignature(file);
    // The longitude comes first and the latitude second, as the reads at the end of this case
    // confirm.
    TWexCloudExifImage::SetFileGSPInfo(file, 100.25, -12.5);
    EXPECT_EQ(test::PixelSignature(file), pixels);
    EXPECT_EQ(test::Leading(file, std::string(c.Leading).size()), c.Leading);
    double longitude = 0, latitude = 0;
    TWexCloudExifImage::GetFileGSPInfo(file, longitude, latitude);
    EXPECT_NEAR(latitude, -12.5, 1e-7);
    EXPECT_NEAR(longitude, 100.25, 1e-7);
    const ExifTool tool(file);
    EXPECT_NEAR(tool.Number("GPSLatitude"), -12.5, 1e-6);
    EXPECT_NEAR(tool.Number("GPSLongitude"), 100.25, 1e-6);
  }
}

TEST(WexCloudExifImage, SevenValueFileOperations) {
  ExifCopies copies;
  const std::string file = copies.Copy("no-gps.jpg");
  // Every part starts at 1, so reading zeros from a file without GPS data proves each out
  // parameter is written.
  double parts[6] = {1, 1, 1, 1, 1, 1};
  TWexCloudExifImage::GetFileGSPInfo(file, parts[0], parts[1], parts[2], parts[3], parts[4],
                                     parts[5]);
  for (double p : parts) EXPECT_EQ(p, 0);
  // The longitude's degrees, minutes and seconds come first, then the latitude's: 2,21,54 is 2.365
  // and 48,51,24 is 48.85667.
  TWexCloudExifImage::SetFileGSPInfo(file, 2, 21, 54, 48, 51, 24);
  TWexCloudExifImage::GetFileGSPInfo(file, parts[0], parts[1], parts[2], parts[3], parts[4],
                                     parts[5]);
  const double expected[6] = {2, 21, 54, 48, 51, 24};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(parts[i], expected[i], 1e-9) << i;
  const ExifTool tool(file);
  EXPECT_NEAR(tool.Number("GPSLatitude"), 48.85667, 5e-6);
  EXPECT_NEAR(tool.Number("GPSLongitude"), 2.365, 1e-9);
}

// Files whose directories hold a damaged entry (tests/data/exif/make-fixtures.sh): entries of
// a type no directory holds are dropped by the write, entries exiv2 reads past are written
// whole, and damage a write cannot mend (a thumbnail's compression of an unknown type)
// raises and leaves the file as it was. A position that is written reads back in exiftool
// without a warning.
TEST(WexCloudExifImage, PositionsWrittenIntoDamagedFilesReadBackOrRaise) {
  const struct Case {
    const char* File;
    bool Written;
  } cases[] = {
      {"gps-first-type0.jpg", true},  // exiftool drops the whole directory for this one
      {"gps-type14.jpg", true},
      {"gps-latitude-type200.jpg", true},
      {"gps-count.jpg", true},
      {"gps-offset.jpg", true},
      {"gps-first-type0-be.tif", true},
      {"thumbnail-unit-type0.jpg", true},
      {"thumbnail-compression-type0.jpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    ExifCopies copies;
    const std::string file = copies.Copy(c.File);
    const std::string before = ReadFileBytes(file);
    // Only an EFCreateError clears the flag. An exception of any other type leaves the test and
    // fails it.
    bool written = true;
    try {
      TWexCloudExifImage::SetFileGSPInfo(file, 100.25, -12.5);
    } catch (const EFCreateError& e) {
      written = false;
      EXPECT_NE(e.Message().find("metadata"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(written, c.Written);
    if (!written) {
      EXPECT_EQ(ReadFileBytes(file), before);
      continue;
    }
    const ExifTool tool(file);
    // Find returns null when exiftool reported no warning for the written file.
    EXPECT_EQ(tool.Find("Warning"), nullptr) << tool.Text("Warning");
    EXPECT_NEAR(tool.Number("GPSLatitude"), -12.5, 1e-6);
    EXPECT_NEAR(tool.Number("GPSLongitude"), 100.25, 1e-6);
    EXPECT_EQ(tool.Text("GPSLongitudeRef"), "E");
    double longitude = 0, latitude = 0;
    TWexCloudExifImage::GetFileGSPInfo(file, longitude, latitude);
    EXPECT_NEAR(latitude, -12.5, 1e-7);
    EXPECT_NEAR(longitude, 100.25, 1e-7);
  }
}

// The file is replaced after the load, so the write has no picture to update. It must raise
// EFCreateError naming the file and leave the file as it is. The component reloads afterwards and
// then finds no GPS data.
TEST(WexCloudExifImage, AFailedWriteRaisesAndLeavesTheFile) {
  ExifCopies copies;
  const std::string file = copies.Copy("north-east.jpg");
  auto image = Loaded(file);
  // The file is replaced by one that holds no picture after the load.
  WriteFileAtomic(file, "replaced");
  try {
    image->SetLatitude(5);
    ADD_FAILURE() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find(file), std::string::npos) << e.Message();
  }
  EXPECT_EQ(ReadFileBytes(file), "replaced");
  // Loaded again: nothing to show.
  EXPECT_FALSE(image->HasGPSData());
  EXPECT_EQ(image->Latitude(), 0);
}

// The two initialisations share one token and count two users. The first finalisation keeps the
// session, and only the second resets the token to 0. The token also differs from the session of
// the base library.
TEST(WexCloudExifImage, ItsSessionIsItsOwn) {
  InitializeCloudExif();
  InitializeCloudExif();
  const std::uintptr_t token = exif::GdiplusSession().Token();
  EXPECT_NE(token, 0u);
  EXPECT_NE(token, nephora::GdiplusSession().Token());
  EXPECT_EQ(exif::GdiplusSession().Users(), 2);
  FinalizeCloudExif();
  EXPECT_EQ(exif::GdiplusSession().Token(), token);
  FinalizeCloudExif();
  EXPECT_EQ(exif::GdiplusSession().Token(), 0u);
}

}  // namespace
}  // namespace nephora::exif
