#pragma once
// Palette registration of the Google Drive component.

namespace nephora::gdrive {

/// Puts TWexGDrive on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::gdrive
