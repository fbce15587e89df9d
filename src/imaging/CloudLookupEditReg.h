#pragma once
// Palette registration of the lookup edit.

namespace nephora {

/// Puts TWexCloudLookupEdit on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void RegisterCloudLookupEdit();

}  // namespace nephora
