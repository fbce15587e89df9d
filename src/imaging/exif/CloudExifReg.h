#pragma once
// Palette registration of the EXIF image component.

namespace nephora::exif {

/// Puts TWexCloudExifImage on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::exif
