#pragma once
// Palette registration of the file conversion component.

namespace nephora::convert {

/// Puts TWexCloudConvert on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::convert
