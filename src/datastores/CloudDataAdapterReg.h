#pragma once
// Palette registration of TCloudDataStoreAdapter.

namespace nephora {

/// Puts TCloudDataStoreAdapter on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void RegisterCloudDataAdapter();

}  // namespace nephora
