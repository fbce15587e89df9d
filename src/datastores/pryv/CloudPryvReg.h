#pragma once
// Palette registration of the personal-data component.

namespace nephora::pryv {

/// Puts TWexPryv on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::pryv
