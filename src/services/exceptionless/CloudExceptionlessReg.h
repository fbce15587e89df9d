#pragma once
// Palette registration of the error-reporting component.

namespace nephora::exceptionless {

/// Puts TWexExceptionLess on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::exceptionless
