#pragma once
// Palette registration of the Flickr component.

namespace nephora::flickr {

/// Puts TWexFlickr on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::flickr
