// Class registration of the Google Photos component.

#include "platform/objects/Rtti.h"
#include "social/googlephotos/CloudGooglePhotos.h"

namespace nephora::googlephotos {
namespace {

[[maybe_unused]] const TClass* const WexGooglePhotosClass =
    RegisterClass<TWexGooglePhotos, TWexCustomGooglePhotos>("CloudGooglePhotos.TWexGooglePhotos");

}  // namespace
}  // namespace nephora::googlephotos
