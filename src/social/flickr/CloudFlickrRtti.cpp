// Class registration and published properties of the Flickr component.

#include "platform/objects/Rtti.h"
#include "social/flickr/CloudFlickr.h"

namespace nephora::flickr {
namespace {

[[maybe_unused]] const TClass* const WexFlickrClass =
    RegisterClass<TWexFlickr, TWexCustomFlickr>("TWexFlickr")
        .Property("ExternalBrowser", &TWexFlickr::ExternalBrowser)
        .Default(false);

}  // namespace
}  // namespace nephora::flickr
