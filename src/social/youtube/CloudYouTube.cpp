/*
 * Defines the YouTube component's constructor and destructor, which add nothing to the base.
 */
#include "social/youtube/CloudYouTube.h"

namespace nephora::youtube {

TWexYouTube::TWexYouTube(TComponent* AOwner) : TWexCustomYouTube(AOwner) {}

TWexYouTube::~TWexYouTube() = default;

}  // namespace nephora::youtube
