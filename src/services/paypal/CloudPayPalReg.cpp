/*
 * Registers the payment component TWexPayPal on the design-time palette page kPalettePage.
 */
#include "services/paypal/CloudPayPalReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/paypal/CloudPayPal.h"

namespace nephora::paypal {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexPayPal))});
}

}  // namespace nephora::paypal
