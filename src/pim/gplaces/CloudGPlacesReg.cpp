#include "pim/gplaces/CloudGPlacesReg.h"

#include <typeinfo>

#include "pim/gplaces/CloudGPlaces.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::gplaces {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGPlaces))});
}

}  // namespace nephora::gplaces
