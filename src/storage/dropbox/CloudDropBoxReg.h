#pragma once
// Palette registration of the Dropbox component.

namespace nephora::dropbox {

/// Puts TWexDropBox on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::dropbox
