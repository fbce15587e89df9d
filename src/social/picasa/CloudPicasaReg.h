#pragma once
// Palette registration of the Picasa component.

namespace nephora::picasa {

/// Puts TWexPicasa on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::picasa
