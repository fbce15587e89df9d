/*
 * Registers the TWexFlickr class on the kPalettePage palette page for design-time use.
 */
#include "social/flickr/CloudFlickrReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/flickr/CloudFlickr.h"

namespace nephora::flickr {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexFlickr))});
}

}  // namespace nephora::flickr
