/*
 * Constructs and destroys the Google Photos component; it adds nothing to its base.
 */
#include "social/googlephotos/CloudGooglePhotos.h"

namespace nephora::googlephotos {

TWexGooglePhotos::TWexGooglePhotos(TComponent* AOwner) : TWexCustomGooglePhotos(AOwner) {}

TWexGooglePhotos::~TWexGooglePhotos() = default;

}  // namespace nephora::googlephotos
