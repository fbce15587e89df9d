#pragma once
// Palette registration of TCloudDataSet.

namespace nephora {

/// Puts TCloudDataSet on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void RegisterCloudDataSet();

}  // namespace nephora
