#pragma once
// Palette registration of the image control.

namespace nephora {

/// Puts TWexCloudImage on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void RegisterCloudImage();

}  // namespace nephora
