#pragma once
// Palette registration of the TWexMSEmotion component.

namespace nephora::mscognitive {

/// Puts TWexMSEmotion on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void RegisterMSEmotion();

}  // namespace nephora::mscognitive
