#pragma once
// Palette registration of the Live calendar component.

namespace nephora::livecalendar {

/// Puts TWexLiveCalendar on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::livecalendar
