#pragma once
// Palette registration of the Imgur component.

namespace nephora::imgur {

/// Puts TWexImgur on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::imgur
