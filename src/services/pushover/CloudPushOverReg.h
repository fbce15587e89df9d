#pragma once
// Palette registration of the push notification client.

namespace nephora::pushover {

/// Puts TWexPushOver on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::pushover
