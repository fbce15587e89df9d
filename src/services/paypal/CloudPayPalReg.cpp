#include "services/paypal/CloudPayPalReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "services/paypal/CloudPayPal.h"

namespace nephora::paypal {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexPayPal))});
}

}  // namespace nephora::paypal
