#pragma once
// EXIF data: an image whose getters read a fixed set of EXIF and GPS tags, and whose setters
// stage GPS positions as property items (written out by SavePropertyItems).

#include <cstdint>
#include <string>

#include "imaging/exif/CloudExifImage.h"
#include "platform/values/DateUtils.h"

namespace nephora::exif {

/// The eight EXIF orientations, in EXIF order (values 1 to 8).
enum TExifOrientation {
  eoTopRowLeftColumn,
  eoTopRowRightColumn,
  eoBottomRowRightColumn,
  eoBottomRowLeftColumn,
  eoLeftColumnTopRow,
  eoRightColumnTopRow,
  eoRightColumnBottomRow,
  eoLeftColumnBottomRow
};

/// Tags the getters and setters use.
enum TExifTag : std::uint32_t {
  etGpsVersion = 0,
  etLatitudeRef = 1,
  etLatitude = 2,
  etLongitudeRef = 3,
  etLongitude = 4,
  etAltitude = 6,
  etTrack = 15,
  etImgDirection = 17,
  etDestLatitudeRef = 19,
  etDestLatitude = 20,
  etDestLongitudeRef = 21,
  etDestLongitude = 22,
  etMake = 271,
  etModel = 272,
  etOrientation = 274,
  etDateTime = 306,
  etISOSpeed = 34855,
  etExifVersion = 36864,
  etShutterSpeed = 37377,
  etAperture = 37378,
  etBrightness = 37379,
  etExposureBias = 37380,
  etSubjectDistance = 37382,
  etLightSource = 37384,
  etFlash = 37385,
  etFocalLength = 37386
};

/// A picture file's EXIF data. A getter whose tag the image lacks reads 0, an empty text or a
/// blank reference; a rational with denominator 0 reads 0. Texts read one character per byte
/// up to the first zero byte, at most 255 and never beyond the item.
class TCloudExifData : public TGPImage {
 public:
  using TGPImage::TGPImage;

  std::string ClassName() const override { return "TCloudExifData"; }

  double GetAltitude();
  double GetAperture();
  double GetBrightness();
  /// Tag 306 ("YYYY:MM:DD HH:MM:SS"); 0 when it is missing or forms no valid date and time.
  TDateTime GetDateTime();
  double GetDestLatitudeDegrees();
  double GetDestLatitudeMinutes();
  double GetDestLatitudeSeconds();
  /// Unsigned: the reference is not read.
  double GetDestLatitude();
  double GetDestLongitudeDegrees();
  double GetDestLongitudeMinutes();
  double GetDestLongitudeSeconds();
  double GetDestLongitude();
  std::string GetEquipMake();
  std::string GetEquipModel();
  /// At most 4 characters.
  std::string GetExifVer();
  double GetExposureBias();
  std::int32_t GetFlash();
  double GetFocalLength();
  double GetImgDir();
  std::int32_t GetISOSpeed();
  /// The reference's first character; a blank when missing.
  char GetLatitudeRef();
  double GetLatitudeDegrees();
  /// Truncated to whole minutes when the seconds are 0 (they are then derived from the
  /// minutes' fraction).
  double GetLatitudeMinutes();
  double GetLatitudeSeconds();
  /// Degrees + minutes / 60 + seconds / 3600, negative when the reference is "S".
  double GetLatitude();
  std::int32_t GetLightSource();
  char GetLongitudeRef();
  double GetLongitudeDegrees();
  double GetLongitudeMinutes();
  double GetLongitudeSeconds();
  /// Negative when the reference is "W".
  double GetLongitude();
  /// As stored (1 to 8 in a valid file).
  std::int32_t GetOrientation();
  double GetShutterSpeed();
  /// The first 16-bit word of the item.
  std::int32_t GetSubjectDistance();
  /// Tag 15, the GPS track.
  double GetTrackRef();

  /// Each writes one rational (value x 100000 rounded, halves to even, over 100000) into the
  /// position item, made with zeros when missing.
  void SetLatitudeDegrees(double Value);
  void SetLatitudeMinutes(double Value);
  void SetLatitudeSeconds(double Value);
  void SetLongitudeDegrees(double Value);
  void SetLongitudeMinutes(double Value);
  void SetLongitudeSeconds(double Value);
  /// The magnitude as degrees, minutes and seconds, the reference "N" or "S" (tag 1), and the
  /// GPS version when missing.
  void SetLatitude(double Value);
  /// The same with "E" or "W" (tag 3).
  void SetLongitude(double Value);
  /// The same on tags 20 and 19, and 22 and 21.
  void SetDestLatitude(double Value);
  void SetDestLongitude(double Value);
  /// Tag 15, one rational.
  void SetTrackRef(double Value);
  /// Adds an empty item (undefined, no bytes) when the image has none of Tag.
  void EnsureTag(std::uint32_t Tag);

  /// The item of Tag in a buffer the caller frees; null when the image has none.
  TPropertyItemPtr FindValueByTagId(std::uint32_t Tag);

 private:
  double Rational(std::uint32_t Tag, std::uint32_t Offset);
  std::int32_t Word(std::uint32_t Tag);
  std::string Text(std::uint32_t Tag, std::size_t Limit);
  double PositionMinutes(std::uint32_t Tag);
  double PositionSeconds(std::uint32_t Tag);
  double Position(std::uint32_t Tag);
  void SetPositionPart(std::uint32_t Tag, std::uint32_t Offset, double Value);
  void SetPosition(std::uint32_t Tag, std::uint32_t RefTag, double Value, char Positive,
                   char Negative);
  void SetText(std::uint32_t Tag, const std::string& Value);
};

}  // namespace nephora::exif
