/*
 * Registers the YouTube component on the palette page kPalettePage, passing the class found from
 * its type information.
 */
#include "social/youtube/CloudYouTubeReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/youtube/CloudYouTube.h"

namespace nephora::youtube {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexYouTube))});
}

}  // namespace nephora::youtube
