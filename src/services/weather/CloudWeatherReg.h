#pragma once
// Palette registration of the weather client and its location lookup provider.

namespace nephora::weather {

/// Puts TWexWeather and TWexWeatherLocationLookupProvider on the palette page kPalettePage.
/// Called by the design-time plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::weather
