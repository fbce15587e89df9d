#pragma once
// Palette registration of the IP location component.

namespace nephora::iploc {

/// Puts TWexIPLocation on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::iploc
