// Class registrations of the type module's picture and geometry classes.

#include "persistence/CloudTypes.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// Registers the enumeration's value names in ordinal order, pfBMP first and pfNone last. The
// constant exists only so the registration runs during static initialization, hence
// [[maybe_unused]].
[[maybe_unused]] const TTypeInfo* const CloudPictureFormatType = RegisterEnum<TCloudPictureFormat>(
    "TCloudPictureFormat",
    {"pfBMP", "pfGIF", "pfJPG", "pfPNG", "pfICO", "pfTiff", "pfMetaFile", "pfNone"});

// Registered with its parent class only and no published properties of its own.
[[maybe_unused]] const TClass* const CloudBitmapClass =
    RegisterClass<TCloudBitmap, TPicture>("TCloudBitmap");

// ViewRect, a rectangle record, is a public member only: published properties hold ordinals,
// numbers, texts, objects and handlers.
[[maybe_unused]] const TClass* const CloudSVGImportClass =
    RegisterClass<TCloudSVGImport, TPersistent>("TCloudSVGImport")
        .Property("RotationAngle", &TCloudSVGImport::RotationAngle)
        .Property("GrayScale", &TCloudSVGImport::GrayScale)
        .Property("CustomFillColor", &TCloudSVGImport::CustomFillColor)
        .TypeName("TColor")
        .Property("CustomStrokeColor", &TCloudSVGImport::CustomStrokeColor)
        .TypeName("TColor")
        .Property("TintColor", &TCloudSVGImport::TintColor)
        .TypeName("TColor")
        .Property("CustomOpacity", &TCloudSVGImport::CustomOpacity);

// Registered here with no properties; it is also registered as a graphic class by name at the end
// of this file.
[[maybe_unused]] const TClass* const CloudSVGBitmapClass =
    RegisterClass<TCloudSVGBitmap, TGraphic>("TCloudSVGBitmap");

// Each Stored call follows the property its test is named for, so Scale is written only when
// IsScaleStored allows it, while Bitmap and BitmapName have no such test.
[[maybe_unused]] const TClass* const CloudScaledBitmapClass =
    RegisterClass<TCloudScaledBitmap, TCollectionItem>("TCloudScaledBitmap")
        .Property("Bitmap", &TCloudScaledBitmap::Bitmap, &TCloudScaledBitmap::SetBitmap)
        .Property("BitmapName", &TCloudScaledBitmap::BitmapName, &TCloudScaledBitmap::SetBitmapName)
        .Property("Scale", &TCloudScaledBitmap::Scale, &TCloudScaledBitmap::SetScale)
        .Stored(&TCloudScaledBitmap::IsScaleStored);

// Registered with no published properties, like TCloudBitmap and TCloudSVGBitmap.
[[maybe_unused]] const TClass* const CloudScaledBitmapsClass =
    RegisterClass<TCloudScaledBitmaps, TCollection>("TCloudScaledBitmaps");

// Each side has its own stored test, so the JSON can hold any subset of Left, Top, Right and
// Bottom. OnChange, a handler, is published without a setter.
[[maybe_unused]] const TClass* const CloudMarginsClass =
    RegisterClass<TCloudMargins, TPersistent>("TCloudMargins")
        .Property("Left", &TCloudMargins::Left, &TCloudMargins::SetLeft)
        .Stored(&TCloudMargins::IsLeftStored)
        .Property("Top", &TCloudMargins::Top, &TCloudMargins::SetTop)
        .Stored(&TCloudMargins::IsTopStored)
        .Property("Right", &TCloudMargins::Right, &TCloudMargins::SetRight)
        .Stored(&TCloudMargins::IsRightStored)
        .Property("Bottom", &TCloudMargins::Bottom, &TCloudMargins::SetBottom)
        .Stored(&TCloudMargins::IsBottomStored)
        .Property("OnChange", &TCloudMargins::OnChange);

// The same pattern as TCloudMargins, applied to the two coordinates.
[[maybe_unused]] const TClass* const CloudPointClass =
    RegisterClass<TCloudPoint, TPersistent>("TCloudPoint")
        .Property("X", &TCloudPoint::X, &TCloudPoint::SetX)
        .Stored(&TCloudPoint::IsXStored)
        .Property("Y", &TCloudPoint::Y, &TCloudPoint::SetY)
        .Stored(&TCloudPoint::IsYStored)
        .Property("OnChange", &TCloudPoint::OnChange);

// Known to pictures by name (form files, TCloudBitmap), but chosen by content only by
// TCloudBitmap: a plain picture still refuses bytes no raster class reads.
[[maybe_unused]] const bool CloudSVGBitmapGraphicRegistered = [] {
  // The factory builds a fresh TCloudSVGBitmap on each call and hands it to the caller through the
  // unique_ptr.
  RegisterGraphicClass(
      {"TCloudSVGBitmap",
       []() -> std::unique_ptr<TGraphic> { return std::make_unique<TCloudSVGBitmap>(); }, nullptr});
  // The immediately invoked lambda runs once, during this file's static initialization; the stored
  // true only gives the registration a variable to live in.
  return true;
}();

}  // namespace
}  // namespace nephora
