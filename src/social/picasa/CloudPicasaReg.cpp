/*
 * Registers the Picasa component class so the design-time plug-in can show it on its palette page.
 */
#include "social/picasa/CloudPicasaReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/picasa/CloudPicasa.h"

namespace nephora::picasa {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexPicasa))});
}

}  // namespace nephora::picasa
