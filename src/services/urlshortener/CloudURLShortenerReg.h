#pragma once
// Palette registration of the URL shortener.

namespace nephora::urlshortener {

/// Puts TWexURLShortener on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::urlshortener
