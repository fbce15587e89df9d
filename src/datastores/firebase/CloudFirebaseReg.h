#pragma once
// Palette registration of the database components.

namespace nephora::firebase {

/// Puts TWexFirebase and TWexFirebaseObjectDatabase on the palette page kPalettePage.
/// Called by the design-time plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::firebase
