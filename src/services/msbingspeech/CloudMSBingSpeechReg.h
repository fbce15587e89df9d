#pragma once
// Palette registration of the text-to-speech component.

namespace nephora::msbingspeech {

/// Puts TWexMSBingSpeech on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::msbingspeech
