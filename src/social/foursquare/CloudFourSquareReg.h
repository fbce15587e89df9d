#pragma once
// Palette registration of the FourSquare component.

namespace nephora::foursquare {

/// Puts TWexFourSquare on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::foursquare
