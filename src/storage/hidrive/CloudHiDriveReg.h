#pragma once
// Palette registration of the HiDrive component.

namespace nephora::hidrive {

/// Puts TWexHiDrive on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::hidrive
