#include "social/picasa/CloudPicasaReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "social/picasa/CloudPicasa.h"

namespace nephora::picasa {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexPicasa))});
}

}  // namespace nephora::picasa
