// The EXIF image component: loading the values, writing the GPS position in place, and the
// one-call file operations.

#include "imaging/exif/CloudExif.h"

#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"

namespace nephora::exif {

namespace {

// Why a metadata write failed, for the file error's text.
std::string WriteFailure(Status S) {
  // Any status not listed here gets the generic text; UpdateData calls this only after a write
  // that did not return Ok.
  switch (S) {
    case gdiplus::FileNotFound:
      return "The file does not exist.";
    case gdiplus::AccessDenied:
      return "The file cannot be read.";
    case gdiplus::UnknownImageFormat:
      return "The file is not a JPEG, TIFF or PNG picture with readable metadata.";
    case gdiplus::PropertyNotSupported:
      return "The metadata cannot hold the values.";
    default:
      return "The file cannot be written.";
  }
}

// For example a stored 6 maps to index 5, eoRightColumnTopRow, and a stored 9 to
// eoTopRowLeftColumn.
TExifOrientation OrientationOf(std::int32_t Value) {
  // EXIF values 1 to 8 in order; anything else (0 for a missing tag) shows as the first.
  return Value >= 1 && Value <= 8 ? static_cast<TExifOrientation>(Value - 1) : eoTopRowLeftColumn;
}

}  // namespace

TWexCloudExifImage::TWexCloudExifImage(TComponent* AOwner) : TComponent(AOwner) {}

TWexCloudExifImage::~TWexCloudExifImage() = default;

// The name is stored before the existence check, so after the exception FileName reports the new
// name while FData and every property still hold the previously loaded file's values.
void TWexCloudExifImage::SetFileName(const std::string& Value) {
  FFileName = Value;
  if (!AutoLoad) return;
  if (!FileExists(FFileName)) throw Exception("File not found");
  LoadData();
}

// FMode records only the group set last: with AutoUpdate off, setting Latitude and then
// LatitudeDegrees makes the next UpdateData write only the six parts, not the decimal latitude.
void TWexCloudExifImage::Changed(double& Field, double Value, TCloudExifdataMode Mode) {
  Field = Value;
  FMode = Mode;
  if (AutoUpdate) UpdateData();
}

// Altitude only selects the decimal mode; StageUpdate never reads FAltitude, so the update writes
// FLatitude and FLongitude instead.
void TWexCloudExifImage::SetAltitude(double Value) { Changed(FAltitude, Value, edmDecimal); }
void TWexCloudExifImage::SetLatitude(double Value) { Changed(FLatitude, Value, edmDecimal); }
void TWexCloudExifImage::SetLongitude(double Value) { Changed(FLongitude, Value, edmDecimal); }

void TWexCloudExifImage::SetLatitudeDegrees(double Value) {
  Changed(FLatitudeDegrees, Value, edmSeparate);
}

void TWexCloudExifImage::SetLongitudeDegrees(double Value) {
  Changed(FLongitudeDegrees, Value, edmSeparate);
}

void TWexCloudExifImage::SetLatitudeMinutes(double Value) {
  Changed(FLatitudeMinutes, Value, edmSeparate);
}

void TWexCloudExifImage::SetLongitudeMinutes(double Value) {
  Changed(FLongitudeMinutes, Value, edmSeparate);
}

void TWexCloudExifImage::SetLatitudeSeconds(double Value) {
  Changed(FLatitudeSeconds, Value, edmSeparate);
}

void TWexCloudExifImage::SetLongitudeSeconds(double Value) {
  Changed(FLongitudeSeconds, Value, edmSeparate);
}

// Each load replaces FData with data opened on FFileName and releases any earlier one; FMode is
// left alone, so the reload after an update keeps the mode of the last setter.
void TWexCloudExifImage::LoadData() {
  FData = std::make_unique<TCloudExifData>(FFileName);
  TCloudExifData& d = *FData;
  // Only the sizes of tags 2 and 4 count: a file holding just the references (tags 1 and 3)
  // reports no GPS data.
  FHasGPSData = d.GetPropertyItemSize(etLatitude) != 0 || d.GetPropertyItemSize(etLongitude) != 0;
  FLatitudeDegrees = d.GetLatitudeDegrees();
  FLatitudeMinutes = d.GetLatitudeMinutes();
  FLatitudeSeconds = d.GetLatitudeSeconds();
  FLongitudeDegrees = d.GetLongitudeDegrees();
  FLongitudeMinutes = d.GetLongitudeMinutes();
  FLongitudeSeconds = d.GetLongitudeSeconds();
  FLatitude = d.GetLatitude();
  FLongitude = d.GetLongitude();
  FAltitude = d.GetAltitude();
  FDateTime = d.GetDateTime();
  FEquipModel = d.GetEquipModel();
  FEquipMake = d.GetEquipMake();
  FDestLongitude = d.GetDestLongitude();
  FDestLatitude = d.GetDestLatitude();
  FTrackRef = d.GetTrackRef();
  FImgDir = d.GetImgDir();
  FISOSpeed = d.GetISOSpeed();
  FFlash = d.GetFlash();
  FFocalLength = d.GetFocalLength();
  FLightSource = d.GetLightSource();
  FSubjectDistance = d.GetSubjectDistance();
  FAperture = d.GetAperture();
  FShutterSpeed = d.GetShutterSpeed();
  FBrightness = d.GetBrightness();
  FExposureBias = d.GetExposureBias();
  FOrientation = OrientationOf(d.GetOrientation());
  FExifVer = d.GetExifVer();
}

bool TWexCloudExifImage::StageUpdate() {
  TCloudExifData& d = *FData;
  bool staged = false;
  // In decimal mode a latitude or longitude of exactly 0 is not staged, so the file keeps what it
  // held for that axis; each nonzero axis is written with its reference.
  if (FMode == edmDecimal) {
    // Southern and western positions are negative: anything but 0 is a position.
    if (FLatitude != 0) d.SetLatitude(FLatitude), staged = true;
    if (FLongitude != 0) d.SetLongitude(FLongitude), staged = true;
  } else if (FMode == edmSeparate) {
    // Each part is staged only when above 0, so a part set to 0 or below leaves the file's stored
    // part: degrees 48, minutes 0 and seconds 30 keep the file's old minutes.
    const struct {
      double Value;
      void (TCloudExifData::*Set)(double);
    } parts[] = {{FLatitudeDegrees, &TCloudExifData::SetLatitudeDegrees},
                 {FLatitudeMinutes, &TCloudExifData::SetLatitudeMinutes},
                 {FLatitudeSeconds, &TCloudExifData::SetLatitudeSeconds},
                 {FLongitudeDegrees, &TCloudExifData::SetLongitudeDegrees},
                 {FLongitudeMinutes, &TCloudExifData::SetLongitudeMinutes},
                 {FLongitudeSeconds, &TCloudExifData::SetLongitudeSeconds}};
    for (const auto& part : parts)
      if (part.Value > 0) (d.*part.Set)(part.Value), staged = true;
  }
  // False tells UpdateData to skip SavePropertyItems, so nothing is written and no error can
  // follow.
  return staged;
}

void TWexCloudExifImage::UpdateData() {
  // Starting at Ok means no exception when FData is absent or nothing was staged.
  Status written = gdiplus::Ok;
  if (FData) {
    // Only the metadata is rewritten, in place; the loaded data is released either way.
    if (StageUpdate()) written = FData->SavePropertyItems(FFileName);
    FData.reset();
  }
  // Reloading before the throw lets the properties show what the file holds after a failed write.
  if (AutoLoad) LoadData();
  if (written != gdiplus::Ok)
    throw EFCreateError("Cannot create file \"" + FFileName + "\". " + WriteFailure(written));
}

// ---- One-call file operations ---------------------------------------------------------------

void TWexCloudExifImage::GetFileGSPInfo(const std::string& FileName, double& Longitude,
                                        double& Latitude) {
  // A new component has AutoLoad on, so SetFileName already loads and raises "File not found" for
  // a missing file; LoadData then reads the file again.
  auto image = MakeComponent<TWexCloudExifImage>();
  image->SetFileName(FileName);
  image->LoadData();
  Longitude = image->Longitude();
  Latitude = image->Latitude();
}

void TWexCloudExifImage::GetFileGSPInfo(const std::string& FileName, double& LongitudeDegrees,
                                        double& LongitudeMinutes, double& LongitudeSeconds,
                                        double& LatitudeDegrees, double& LatitudeMinutes,
                                        double& LatitudeSeconds) {
  auto image = MakeComponent<TWexCloudExifImage>();
  image->SetFileName(FileName);
  image->LoadData();
  LongitudeDegrees = image->LongitudeDegrees();
  LongitudeMinutes = image->LongitudeMinutes();
  LongitudeSeconds = image->LongitudeSeconds();
  LatitudeDegrees = image->LatitudeDegrees();
  LatitudeMinutes = image->LatitudeMinutes();
  LatitudeSeconds = image->LatitudeSeconds();
}

void TWexCloudExifImage::SetFileGSPInfo(const std::string& FileName, double Longitude,
                                        double Latitude) {
  // AutoUpdate is on, so SetLatitude already writes the file and reloads, SetLongitude writes
  // again with the reloaded latitude, and the closing UpdateData writes both once more.
  auto image = MakeComponent<TWexCloudExifImage>();
  image->SetFileName(FileName);
  image->LoadData();
  image->SetLatitude(Latitude);
  image->SetLongitude(Longitude);
  image->UpdateData();
}

void TWexCloudExifImage::SetFileGSPInfo(const std::string& FileName, double LongitudeDegrees,
                                        double LongitudeMinutes, double LongitudeSeconds,
                                        double LatitudeDegrees, double LatitudeMinutes,
                                        double LatitudeSeconds) {
  // Each of the six setters writes the file and reloads in turn, so every later write stages all
  // parts then above 0, those already written included.
  auto image = MakeComponent<TWexCloudExifImage>();
  image->SetFileName(FileName);
  image->LoadData();
  image->SetLatitudeDegrees(LatitudeDegrees);
  image->SetLatitudeMinutes(LatitudeMinutes);
  image->SetLatitudeSeconds(LatitudeSeconds);
  image->SetLongitudeDegrees(LongitudeDegrees);
  image->SetLongitudeMinutes(LongitudeMinutes);
  image->SetLongitudeSeconds(LongitudeSeconds);
  image->UpdateData();
}

}  // namespace nephora::exif
