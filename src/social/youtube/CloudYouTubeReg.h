#pragma once
// Palette registration of the YouTube component.

namespace nephora::youtube {

/// Puts TWexYouTube on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::youtube
