#pragma once
// Palette registration of the Gmail component.

namespace nephora::gmail {

/// Puts TWexGMail on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::gmail
