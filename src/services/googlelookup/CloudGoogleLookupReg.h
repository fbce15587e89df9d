#pragma once
// Palette registration of the Google lookup providers.

namespace nephora::googlelookup {

/// Puts TWexGoogleLookupProvider and TWexGoogleLocationLookupProvider on the palette page
/// kPalettePage. Called by the design-time plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::googlelookup
