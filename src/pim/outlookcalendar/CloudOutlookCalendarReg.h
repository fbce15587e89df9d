#pragma once
// Palette registration of the Outlook calendar component.

namespace nephora::outlookcalendar {

/// Puts TWexOutlookCalendar on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::outlookcalendar
