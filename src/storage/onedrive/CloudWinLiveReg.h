#pragma once
// Palette registration of the OneDrive components.

namespace nephora::onedrive {

/// Puts TWexSkyDrive and TWexOneDrive on the palette page kPalettePage. Called by the
/// design-time plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::onedrive
