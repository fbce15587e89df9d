#pragma once
// The EXIF image component: the EXIF and GPS values of one picture file as properties, and
// its GPS position written back into the file's own metadata. With the module's image layer
// (CloudExifImage.h) and EXIF data (CloudExifData.h).

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/exif/CloudExifData.h"
#include "platform/objects/Classes.h"

namespace nephora::exif {

/// What an update writes: nothing (nothing set since creation), the decimal position
/// (Latitude, Longitude or Altitude set last) or its six parts (one of them set last).
enum TCloudExifdataMode { edmNone, edmDecimal, edmSeparate };

/// Shows the EXIF values of the file FileName. Setting FileName loads them (AutoLoad);
/// setting a GPS position property writes it into the file (AutoUpdate) and loads again.
/// Updates change only the file's metadata, in place: its format and image data stay, and a
/// failed write raises EFCreateError and leaves the file as it was. One thread at a time.
class TWexCloudExifImage : public TComponent {
 public:
  explicit TWexCloudExifImage(TComponent* AOwner);
  ~TWexCloudExifImage() override;

  std::string ClassName() const override { return "TWexCloudExifImage"; }

  /// Write the file whenever a GPS property is set.
  bool AutoUpdate = true;
  /// Load when FileName is set, and again after every update.
  bool AutoLoad = true;

  double Aperture() const noexcept { return FAperture; }
  const std::string& FileName() const noexcept { return FFileName; }
  /// Stores the name; with AutoLoad, loads, or raises "File not found" for a missing file
  /// (the name stays stored).
  void SetFileName(const std::string& Value);
  double Altitude() const noexcept { return FAltitude; }
  /// Selects the decimal mode; the update leaves the file's altitude as it is.
  void SetAltitude(double Value);
  double Brightness() const noexcept { return FBrightness; }
  TDateTime DateTime() const noexcept { return FDateTime; }
  double DestLatitude() const noexcept { return FDestLatitude; }
  double DestLongitude() const noexcept { return FDestLongitude; }
  const std::string& EquipMake() const noexcept { return FEquipMake; }
  const std::string& EquipModel() const noexcept { return FEquipModel; }
  const std::string& ExifVer() const noexcept { return FExifVer; }
  double ExposureBias() const noexcept { return FExposureBias; }
  std::int32_t Flash() const noexcept { return FFlash; }
  double FocalLength() const noexcept { return FFocalLength; }
  double ImgDir() const noexcept { return FImgDir; }
  std::int32_t ISOSpeed() const noexcept { return FISOSpeed; }
  std::int32_t LightSource() const noexcept { return FLightSource; }
  double Latitude() const noexcept { return FLatitude; }
  /// Negative for southern positions; selects the decimal mode.
  void SetLatitude(double Value);
  double Longitude() const noexcept { return FLongitude; }
  /// Negative for western positions; selects the decimal mode.
  void SetLongitude(double Value);
  double LatitudeDegrees() const noexcept { return FLatitudeDegrees; }
  void SetLatitudeDegrees(double Value);
  double LongitudeDegrees() const noexcept { return FLongitudeDegrees; }
  void SetLongitudeDegrees(double Value);
  double LatitudeMinutes() const noexcept { return FLatitudeMinutes; }
  void SetLatitudeMinutes(double Value);
  double LongitudeMinutes() const noexcept { return FLongitudeMinutes; }
  void SetLongitudeMinutes(double Value);
  double LatitudeSeconds() const noexcept { return FLatitudeSeconds; }
  void SetLatitudeSeconds(double Value);
  double LongitudeSeconds() const noexcept { return FLongitudeSeconds; }
  void SetLongitudeSeconds(double Value);
  /// Values outside 1 to 8 (a missing tag included) show as eoTopRowLeftColumn.
  TExifOrientation Orientation() const noexcept { return FOrientation; }
  double ShutterSpeed() const noexcept { return FShutterSpeed; }
  std::int32_t SubjectDistance() const noexcept { return FSubjectDistance; }
  double TrackRef() const noexcept { return FTrackRef; }
  /// Whether the file has a GPS latitude (tag 2) or longitude (tag 4).
  bool HasGPSData() const noexcept { return FHasGPSData; }

  /// Loads the file's values into the properties (the update mode stays).
  void LoadData();
  /// Writes what the update mode selects into the loaded file's metadata and releases the
  /// loaded data; then loads again when AutoLoad is on, also when the write failed. Without
  /// loaded data it writes nothing.
  void UpdateData();

  /// A file's position, read without a loaded component.
  static void GetFileGSPInfo(const std::string& FileName, double& Longitude, double& Latitude);
  static void GetFileGSPInfo(const std::string& FileName, double& LongitudeDegrees,
                             double& LongitudeMinutes, double& LongitudeSeconds,
                             double& LatitudeDegrees, double& LatitudeMinutes,
                             double& LatitudeSeconds);
  /// Writes a file's position without a loaded component.
  static void SetFileGSPInfo(const std::string& FileName, double Longitude, double Latitude);
  static void SetFileGSPInfo(const std::string& FileName, double LongitudeDegrees,
                             double LongitudeMinutes, double LongitudeSeconds,
                             double LatitudeDegrees, double LatitudeMinutes,
                             double LatitudeSeconds);

 private:
  /// Stores Value in Field, selects Mode and updates when AutoUpdate is on.
  void Changed(double& Field, double Value, TCloudExifdataMode Mode);
  /// Stages what the update mode selects on FData; false when that is nothing.
  bool StageUpdate();

  std::string FFileName;
  std::unique_ptr<TCloudExifData> FData;
  TCloudExifdataMode FMode = edmNone;
  bool FHasGPSData = false;
  double FAperture = 0;
  double FAltitude = 0;
  double FBrightness = 0;
  TDateTime FDateTime = 0;
  double FDestLatitude = 0;
  double FDestLongitude = 0;
  std::string FEquipMake;
  std::string FEquipModel;
  std::string FExifVer;
  double FExposureBias = 0;
  std::int32_t FFlash = 0;
  double FFocalLength = 0;
  double FImgDir = 0;
  std::int32_t FISOSpeed = 0;
  std::int32_t FLightSource = 0;
  double FLatitude = 0;
  double FLongitude = 0;
  double FLatitudeDegrees = 0;
  double FLongitudeDegrees = 0;
  double FLatitudeMinutes = 0;
  double FLongitudeMinutes = 0;
  double FLatitudeSeconds = 0;
  double FLongitudeSeconds = 0;
  TExifOrientation FOrientation = eoTopRowLeftColumn;
  double FShutterSpeed = 0;
  std::int32_t FSubjectDistance = 0;
  double FTrackRef = 0;
};

}  // namespace nephora::exif
