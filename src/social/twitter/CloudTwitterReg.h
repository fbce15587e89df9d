#pragma once
// Palette registration of the Twitter component.

namespace nephora::twitter {

/// Puts TWexTwitter on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::twitter
