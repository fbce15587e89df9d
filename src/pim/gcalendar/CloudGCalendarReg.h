#pragma once
// Palette registration of the Google Calendar component.

namespace nephora::gcalendar {

/// Puts TWexGCalendar on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::gcalendar
