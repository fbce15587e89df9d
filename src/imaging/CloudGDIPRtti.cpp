// Type information of the drawing wrapper module: its enumerations, by the names of their
// values. The wrapper classes publish no properties.

#include "imaging/CloudGDIPBase.h"
#include "platform/Rtti.h"

namespace nephora {
namespace {

[[maybe_unused]] const TTypeInfo* const ImageTypeType =
    RegisterEnum<TImageType>("TImageType", {"itPNG", "itBMP", "itJPEG", "itTIFF", "itGIF"});
[[maybe_unused]] const TTypeInfo* const GPImageFormatType = RegisterEnum<TGPImageFormat>(
    "TGPImageFormat", {"ifUndefined", "ifMemoryBMP", "ifBMP", "ifEMF", "ifWMF", "ifJPEG", "ifPNG",
                       "ifGIF", "ifTIFF", "ifEXIF", "ifIcon"});
[[maybe_unused]] const TTypeInfo* const AntiAliasType =
    RegisterEnum<TAntiAlias>("TAntiAlias", {"aaNone", "aaClearType", "aaAntiAlias"});

}  // namespace
}  // namespace nephora
