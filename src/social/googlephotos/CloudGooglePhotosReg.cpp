/*
 * Puts the Google Photos component on the design-time palette.
 */
#include "social/googlephotos/CloudGooglePhotosReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/googlephotos/CloudGooglePhotos.h"

namespace nephora::googlephotos {

void Register() {
  // The class is looked up from the type's runtime type info, which its Rtti registration
  // supplies.
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGooglePhotos))});
}

}  // namespace nephora::googlephotos
