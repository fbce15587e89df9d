#pragma once
// Palette registration of the Hubic component.

namespace nephora::hubic {

/// Puts TWexHubic on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::hubic
