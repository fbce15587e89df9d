#pragma once
// Palette registration of the Amazon Cloud Drive component.

namespace nephora::amazon {

/// Puts TWexAmazonCloudDrive on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::amazon
