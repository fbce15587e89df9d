#pragma once
// Palette registration of the LinkedIn component.

namespace nephora::linkedin {

/// Puts TWexLinkedIn on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::linkedin
