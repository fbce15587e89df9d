// Class registration and published properties of the payment component.

#include "platform/objects/Rtti.h"
#include "services/paypal/CloudPayPal.h"

namespace nephora::paypal {
namespace {

[[maybe_unused]] const TClass* const WexPayPalClass =
    RegisterClass<TWexPayPal, TWexCustomPayPal>("TWexPayPal")
        .Property("ExternalBrowser", &TWexPayPal::ExternalBrowser)
        .Default(false);

}  // namespace
}  // namespace nephora::paypal
