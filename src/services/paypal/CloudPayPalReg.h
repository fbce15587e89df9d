#pragma once
// Palette registration of the payment component.

namespace nephora::paypal {

/// Puts TWexPayPal on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::paypal
