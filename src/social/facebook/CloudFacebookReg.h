#pragma once
// Palette registration of the Facebook component.

namespace nephora::facebook {

/// Puts TWexFacebook on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::facebook
