// Class registration of the YouTube component.

#include "platform/objects/Rtti.h"
#include "social/youtube/CloudYouTube.h"

namespace nephora::youtube {
namespace {

[[maybe_unused]] const TClass* const WexYouTubeClass =
    RegisterClass<TWexYouTube, TWexCustomYouTube>("CloudYouTube.TWexYouTube");

}  // namespace
}  // namespace nephora::youtube
