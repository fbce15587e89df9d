#pragma once
// Palette registration of the Tabulo components.

namespace nephora::tabulo {

/// Puts TWexTabulo, the Tabulo data set and the connection on the palette page
/// kPalettePage. Called by the design-time plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::tabulo
