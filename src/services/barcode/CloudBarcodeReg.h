#pragma once
// Palette registration of the barcode component.

namespace nephora::barcode {

/// Puts TWexBarcode on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::barcode
