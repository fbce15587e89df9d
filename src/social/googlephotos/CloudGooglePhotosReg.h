#pragma once
// Palette registration of the Google Photos component.

namespace nephora::googlephotos {

/// Puts TWexGooglePhotos on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::googlephotos
