#pragma once
// Palette registration of the TWexMSComputerVision component.

namespace nephora::mscognitive {

/// Puts TWexMSComputerVision on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void RegisterMSComputerVision();

}  // namespace nephora::mscognitive
