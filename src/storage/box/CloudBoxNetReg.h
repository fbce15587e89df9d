#pragma once
// Palette registration of the Box component.

namespace nephora::box {

/// Puts TWexBoxNetDrive on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::box
