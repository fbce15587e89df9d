// Published properties of the EXIF image component.

#include "imaging/exif/CloudExif.h"
#include "platform/objects/Rtti.h"

namespace nephora::exif {
namespace {

// The pointer is kept only for the registration's side effect, which runs when this unit's
// namespace-scope objects are initialized. The orientation names are listed in the order of the
// enumerators.
[[maybe_unused]] const TTypeInfo* const ExifOrientationType = RegisterEnum<TExifOrientation>(
    "TExifOrientation",
    {"eoTopRowLeftColumn", "eoTopRowRightColumn", "eoBottomRowRightColumn",
     "eoBottomRowLeftColumn", "eoLeftColumnTopRow", "eoRightColumnTopRow",
     "eoRightColumnBottomRow", "eoLeftColumnBottomRow"});

using T = TWexCloudExifImage;

// Registers the component under TComponent. Each Default(true) belongs to the property just before
// it, AutoUpdate and AutoLoad, and TypeName gives DateTime the type name TDateTime. Only FileName,
// Altitude and the Latitude and Longitude families take a setter here; every other property is
// registered with its getter alone.
[[maybe_unused]] const TClass* const WexCloudExifImageClass =
    RegisterClass<T, TComponent>("TWexCloudExifImage")
        .Property("AutoUpdate", &T::AutoUpdate)
        .Default(true)
        .Property("AutoLoad", &T::AutoLoad)
        .Default(true)
        .Property("Aperture", &T::Aperture)
        .Property("FileName", &T::FileName, &T::SetFileName)
        .Property("Altitude", &T::Altitude, &T::SetAltitude)
        .Property("Brightness", &T::Brightness)
        .Property("DateTime", &T::DateTime)
        .TypeName("TDateTime")
        .Property("DestLatitude", &T::DestLatitude)
        .Property("DestLongitude", &T::DestLongitude)
        .Property("EquipMake", &T::EquipMake)
        .Property("EquipModel", &T::EquipModel)
        .Property("ExifVer", &T::ExifVer)
        .Property("ExposureBias", &T::ExposureBias)
        .Property("Flash", &T::Flash)
        .Property("FocalLength", &T::FocalLength)
        .Property("ImgDir", &T::ImgDir)
        .Property("ISOSpeed", &T::ISOSpeed)
        .Property("LightSource", &T::LightSource)
        .Property("Latitude", &T::Latitude, &T::SetLatitude)
        .Property("Longitude", &T::Longitude, &T::SetLongitude)
        .Property("LatitudeDegrees", &T::LatitudeDegrees, &T::SetLatitudeDegrees)
        .Property("LongitudeDegrees", &T::LongitudeDegrees, &T::SetLongitudeDegrees)
        .Property("LatitudeMinutes", &T::LatitudeMinutes, &T::SetLatitudeMinutes)
        .Property("LongitudeMinutes", &T::LongitudeMinutes, &T::SetLongitudeMinutes)
        .Property("LatitudeSeconds", &T::LatitudeSeconds, &T::SetLatitudeSeconds)
        .Property("LongitudeSeconds", &T::LongitudeSeconds, &T::SetLongitudeSeconds)
        .Property("Orientation", &T::Orientation)
        .Property("ShutterSpeed", &T::ShutterSpeed)
        .Property("SubjectDistance", &T::SubjectDistance)
        .Property("TrackRef", &T::TrackRef);

}  // namespace
}  // namespace nephora::exif
