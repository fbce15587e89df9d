#pragma once
// Palette registration of the Tabulo component.

namespace nephora::tabulo {

/// Puts TWexTabulo on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::tabulo
