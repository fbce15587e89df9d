#pragma once
// Palette registration of the Live contacts component.

namespace nephora::livecontacts {

/// Puts TWexLiveContacts on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::livecontacts
