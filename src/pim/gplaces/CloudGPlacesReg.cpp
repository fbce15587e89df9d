/*
 * Puts TWexGPlaces on the palette page, its class found from its typeid.
 */
#include "pim/gplaces/CloudGPlacesReg.h"

#include <typeinfo>

#include "pim/gplaces/CloudGPlaces.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::gplaces {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGPlaces))});
}

}  // namespace nephora::gplaces
