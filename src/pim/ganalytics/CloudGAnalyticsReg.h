#pragma once
// Palette registration of the Google Analytics component.

namespace nephora::ganalytics {

/// Puts TWexGAnalytics on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::ganalytics
