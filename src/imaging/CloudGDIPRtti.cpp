// Type information of the drawing wrapper module: its enumerations, by the names of their
// values, and the GDI+ picture. The wrapper classes publish no properties.

#include "imaging/CloudGDIPBase.h"
#include "imaging/CloudGDIPPicture.h"
#include "imaging/CloudGDIPRoutines.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

[[maybe_unused]] const TTypeInfo* const ImageTypeType =
    RegisterEnum<TImageType>("TImageType", {"itPNG", "itBMP", "itJPEG", "itTIFF", "itGIF"});
[[maybe_unused]] const TTypeInfo* const GPImageFormatType = RegisterEnum<TGPImageFormat>(
    "TGPImageFormat", {"ifUndefined", "ifMemoryBMP", "ifBMP", "ifEMF", "ifWMF", "ifJPEG", "ifPNG",
                       "ifGIF", "ifTIFF", "ifEXIF", "ifIcon"});
[[maybe_unused]] const TTypeInfo* const AntiAliasType =
    RegisterEnum<TAntiAlias>("TAntiAlias", {"aaNone", "aaClearType", "aaAntiAlias"});

[[maybe_unused]] const TTypeInfo* const WexGradientTypeType = RegisterEnum<TWexGradientType>(
    "TWexGradientType",
    {"gtSolid", "gtRadial", "gtVertical", "gtHorizontal", "gtForwardDiagonal",
     "gtBackwardDiagonal", "gtAngle", "gtHatch", "gtPath", "gtTexture", "gtNone"});

[[maybe_unused]] const TClass* const WexGDIPPictureClass =
    RegisterClass<TWexGDIPPicture, TGraphic>("TWexGDIPPicture")
        .Property("OnClear", &TWexGDIPPicture::OnClear);

// Known to picture holders by name (form files), never chosen by content.
[[maybe_unused]] const bool WexGDIPPictureGraphicRegistered = [] {
  RegisterGraphicClass(
      {"TWexGDIPPicture",
       []() -> std::unique_ptr<TGraphic> { return std::make_unique<TWexGDIPPicture>(); }, nullptr});
  return true;
}();

}  // namespace
}  // namespace nephora
