#pragma once
// Palette registration of the Google Places component.

namespace nephora::gplaces {

/// Puts TWexGPlaces on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::gplaces
