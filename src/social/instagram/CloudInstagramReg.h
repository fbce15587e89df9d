#pragma once
// Palette registration of the Instagram component.

namespace nephora::instagram {

/// Puts TWexInstagram on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::instagram
